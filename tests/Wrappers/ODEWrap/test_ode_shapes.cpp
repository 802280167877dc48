// Geoms, triangle-mesh data and material records against real ODE.
#include "OdeTestFixture.h"

#include "COdeMaterial.h"
#include "COdeShapes.h"
#include "KEMException.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, so the heap probe below switches to the
// sanitizer's allocator counter.
#define SANITIZED_HEAP 1
#endif
#endif
#if !defined(SANITIZED_HEAP) && defined(__SANITIZE_ADDRESS__)
// GCC has no __has_feature check for AddressSanitizer and defines __SANITIZE_ADDRESS__ instead;
// either route sets the same switch.
#define SANITIZED_HEAP 1
#endif
#ifdef SANITIZED_HEAP
#include <sanitizer/allocator_interface.h>
#endif

#include <regex>
#include <vector>

namespace {

// Runs f and returns the reason text of a CKEMException it throws. If f returns normally, the
// result is "<no exception>", so a test can compare one string whether or not a throw is expected.
// Exceptions of any other type pass through to the test.
template <typename F>
std::string ReasonOf(F&& f)
{
    try {
        f();
    } catch (const CKEMException& e) {
        return e.GetReason();
    }
    return "<no exception>";
}

// Each test gets a fixture whose static actor has no shapes, so constructors can be given a valid
// owner and the world's top-level space.
class OdeShapesTest : public OdeWorldTest {
protected:
    void SetUp() override
    {
        OdeWorldTest::SetUp();
        ActorDesc desc(ActorDesc::TYPE_STATIC);
        owner = world->CreateActor(nullptr, desc);
        space = world->GetSpaceId();
    }
    COdeActor* owner = nullptr;
    dSpaceID space = nullptr;
};

} // namespace

// Cases are checked against the plane ODE stores. The normal is normalised only when its squared
// length is large enough: 0.1²+0.2² = 0.05 is kept and normalised, while 0.1²+0.05² = 0.0125 is
// replaced by +Y. An exactly zero normal throws.
TEST_F(OdeShapesTest, PlaneEquationIsCheckedAndNormalised)
{
    struct Case {
        Ogre::Vector3 n;
        Ogre::Vector3 expected;
    };
    const Case cases[] = {
        {{0.1f, 0.0f, 0.2f}, Ogre::Vector3(0.1f, 0.0f, 0.2f).normalisedCopy()},   // squared length 0.05
        {{0.1f, 0.0f, 0.05f}, Ogre::Vector3::UNIT_Y},                              // 0.0125: too short to trust
        {{0.0f, 3.0f, 0.0f}, Ogre::Vector3::UNIT_Y},
    };
    for (const Case& c : cases) {
        COdePlane plane(space, owner, c.n.x, c.n.y, c.n.z, 2.5f);
        dVector4 p;
        dGeomPlaneGetParams(plane.getGeomId(), p);
        EXPECT_NEAR(p[0], c.expected.x, 1e-6) << c.n;
        EXPECT_NEAR(p[1], c.expected.y, 1e-6) << c.n;
        EXPECT_NEAR(p[2], c.expected.z, 1e-6) << c.n;
        // The offset stays 2.5 even when the normal is rescaled, e.g. (0,3,0) becomes (0,1,0) with
        // d still 2.5.
        EXPECT_NEAR(p[3], 2.5, 1e-6) << c.n;   // d is never rescaled
        EXPECT_EQ(plane.getShapeType(), ODE_SHAPE_PLANE);

        // A plane cannot be placed.
        plane.setPosition(Ogre::Vector3(1.0f, 2.0f, 3.0f));
        plane.setOrientation(Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_X));
        // The setters above are expected to be ignored, so position stays zero and orientation
        // stays identity.
        EXPECT_EQ(plane.getPosition(), Ogre::Vector3::ZERO);
        EXPECT_EQ(plane.getOrientation(), Ogre::Quaternion::IDENTITY);
    }
    // The temporary is built and destroyed inside the lambda only to reach the constructor's
    // check.
    EXPECT_EQ(ReasonOf([&] { COdePlane(space, owner, 0.0f, 0.0f, 0.0f, 1.0f); }), "Invalid plane equation!");
}

TEST_F(OdeShapesTest, ConstructorsRefuseWhatODECannotUse)
{
    EXPECT_EQ(ReasonOf([&] { COdeSphere(space, nullptr, 1.0f); }), "Owner (actor) must be defined!");
    EXPECT_EQ(ReasonOf([&] { COdeSphere(nullptr, owner, 1.0f); }), "Need a valid space");
    EXPECT_EQ(ReasonOf([&] { COdeSphere(space, owner, 0.0f); }), "Radius may be invalid!");
    EXPECT_EQ(ReasonOf([&] { COdeCylinder(space, owner, 0.0f, 1.0f); }), "Radius should be invalid!");
    EXPECT_EQ(ReasonOf([&] { COdeCylinder(space, owner, 1.0f, 0.0f); }), "Length should be positive!");
    EXPECT_EQ(ReasonOf([&] { COdeBox(nullptr, owner, 1.0f, 1.0f, 1.0f); }), "Need a valid space!");
    // A box with all sides zero is expected to be accepted, unlike a zero sphere radius or
    // cylinder size.
    EXPECT_EQ(ReasonOf([&] { COdeBox(space, owner, 0.0f, 0.0f, 0.0f); }), "<no exception>");
    // The transform geom is built without error; the throw comes only from attach(nullptr).
    EXPECT_EQ(ReasonOf([&] { COdeTransformGeom(space, owner).attach(nullptr); }),
              "Attachment failed due to invalid geom passed!");
}

// A sphere offset from its body is wrapped in a transform geom that reports the inner shape's type
// and its local offset.
TEST_F(OdeShapesTest, TransformPlacesItsInnerGeomRelativeToTheBody)
{
    ActorDesc desc(ActorDesc::TYPE_MOVABLE);
    desc.shapes.push_back(std::make_unique<SphereShapeDesc>(0.5f, "", Ogre::Vector3(1.0f, 0.0f, 0.0f)));
    COdeActor* actor = world->CreateActor(nullptr, desc);
    actor->setPosition(Ogre::Vector3(0.0f, 5.0f, 0.0f));
    actor->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));

    auto* geom = dynamic_cast<COdeTransformGeom*>(actor->getGeoms().front());
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(geom->getShapeType(), ODE_SHAPE_SPHERE);
    EXPECT_EQ(geom->getPosition(), Ogre::Vector3(1.0f, 0.0f, 0.0f));
    // The body sits at (0,5,0), turned 90° about +Y, which takes local +X to world -Z. The offset
    // (1,0,0) therefore lands at (0,5,-1).
    EXPECT_TRUE(geom->getWorldPosition().positionEquals(Ogre::Vector3(0.0f, 5.0f, -1.0f), 1e-5f));
    // Contacts reported on the inner geom lead back to the wrapper.
    EXPECT_EQ(dGeomGetData(geom->getInner()->getGeomId()), geom);
    EXPECT_EQ(geom->getOwner(), actor);

    ActorDesc bad(ActorDesc::TYPE_MOVABLE);
    bad.shapes.push_back(std::make_unique<PlaneShapeDesc>(Ogre::Vector3::UNIT_Y, 0.0f));
    // A plane shape on a movable actor is refused at CreateActor, before any geom is returned.
    EXPECT_EQ(ReasonOf([&] { world->CreateActor(nullptr, bad); }),
              "Attempted to attach immovable plane shape to movable actor!");
}

// With two shapes the actor gets a space of its own. The test expects the first geom to stay in
// the world space and the second to go to the actor's space, with collisions still reported across
// spaces.
TEST_F(OdeShapesTest, SecondShapeGoesToTheActorsOwnSpaceAndStillCollides)
{
    world->SetGravity(Ogre::Vector3(0.0f, -9.81f, 0.0f));
    RecordingReceiver rx;
    odetest::MakeGround(*world, nullptr);
    ActorDesc desc(ActorDesc::TYPE_MOVABLE);
    desc.shapes.push_back(std::make_unique<SphereShapeDesc>(0.05f, "", Ogre::Vector3(0.0f, 1.0f, 0.0f)));
    desc.shapes.push_back(std::make_unique<SphereShapeDesc>(0.05f));
    COdeActor* actor = world->CreateActor(&rx, desc);
    actor->setPosition(Ogre::Vector3(0.3f, 0.2f, 0.7f));

    ASSERT_NE(actor->getOwnSpace(), nullptr);
    EXPECT_EQ(dGeomGetSpace(actor->getGeoms()[0]->getGeomId()), world->GetSpaceId());
    EXPECT_EQ(dGeomGetSpace(actor->getGeoms()[1]->getGeomId()), actor->getOwnSpace());

    odetest::FeedFrames(*world, 30);
    EXPECT_EQ(rx.Count(RecordingReceiver::BEGIN), 1);
    // The body's origin carries the 0.05 m sphere, and the other sphere sits 1 m above it. Resting
    // on ground at y = 0 puts the body at y ≈ 0.05, and the test expects one begin for the pair.
    EXPECT_NEAR(actor->getPosition().y, 0.05f, 0.005f);   // resting on the lower sphere
}

TEST_F(OdeShapesTest, MeshDataKeepsWholeValidTrianglesOnly)
{
    const std::vector<Ogre::Vector3> quad = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<Ogre::Vector3> none;
    EXPECT_EQ(ReasonOf([&] { COdeTriMesh::buildData(none, {0, 1, 2}, none); }), "Wont create empty mesh!");
    EXPECT_EQ(ReasonOf([&] { COdeTriMesh::buildData(quad, {}, none); }), "Vertices without indices are meaningless!");
    // The only triangle names vertex 9 of a four-vertex array, so nothing is left to build.
    EXPECT_EQ(ReasonOf([&] { COdeTriMesh::buildData(quad, {0, 1, 9}, none); }), "Mesh has no valid triangle!");

    // A trailing pair of indices and a triangle naming vertex 7 are dropped.
    COdeMeshData data = COdeTriMesh::buildData(quad, {0, 2, 1, 1, 7, 3, 1, 2, 3, 0, 1}, none);
    // The index list {0,2,1, 1,7,3, 1,2,3, 0,1} gives (0,2,1) kept, (1,7,3) dropped because 7 ≥ 4
    // vertices, and (1,2,3) kept. The trailing (0,1) is not a whole triangle, which leaves 6
    // indices.
    ASSERT_EQ(data.indexCount, 6);
    const dTriIndex expected[] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data.indices[i], expected[i]);
    EXPECT_EQ(data.normals, nullptr);
    // buildData's arrays are released by hand here because no geom or world owns this data.
    COdeTriMesh::freeData(data);

    // One normal per kept triangle, or none at all.
    const std::vector<Ogre::Vector3> up2 = {Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Y};
    data = COdeTriMesh::buildData(quad, {0, 2, 1, 1, 2, 3}, up2);
    EXPECT_NE(data.normals, nullptr);
    COdeTriMesh::freeData(data);
    // One normal for two kept triangles does not match, so the normals are dropped instead of
    // partly used.
    data = COdeTriMesh::buildData(quad, {0, 2, 1, 1, 2, 3}, {Ogre::Vector3::UNIT_Y});
    EXPECT_EQ(data.normals, nullptr);
    COdeTriMesh::freeData(data);
}

TEST_F(OdeShapesTest, MeshDataIsFreedOnlyOnceNoGeomReadsIt)
{
    auto ground = odetest::MakeGroundShape(1.0f, 1, "");
    // The id from AddMeshData is the only handle; any other id throws in GetMeshData.
    const uint32_t id = world->AddMeshData(ground->vertices, ground->indices, ground->normals);
    EXPECT_EQ(ReasonOf([&] { world->GetMeshData(id + 1); }), "No mesh data matches supplied mesh id!");

    ActorDesc desc(ActorDesc::TYPE_STATIC);
    desc.shapes.push_back(std::make_unique<TriMeshShapeDesc>(id));
    COdeActor* actor = world->CreateActor(nullptr, desc);
    // Removal is refused while a geom of a live actor still reads the data.
    EXPECT_FALSE(world->RemoveMeshData(id));   // still in use
    world->RemoveActor(actor);
    EXPECT_TRUE(world->RemoveMeshData(id));    // a rebuilt collision mesh frees the old data
    EXPECT_FALSE(world->RemoveMeshData(id));
    EXPECT_EQ(world->GetMeshDataCount(), 0u);

    // Data built from a shape's own arrays goes with its geom.
    COdeActor* implicit = odetest::MakeGround(*world, nullptr);
    // MakeGround builds its mesh from the shape's own arrays, which adds one registry entry that
    // is removed along with the actor.
    EXPECT_EQ(world->GetMeshDataCount(), 1u);
    world->RemoveActor(implicit);
    EXPECT_EQ(world->GetMeshDataCount(), 0u);
}

// The bytes the program holds on the heap. Under AddressSanitizer the heap
// is the sanitizer's own and malloc's figures stand still: it is asked.
static long HeapInUse()
{
#ifdef SANITIZED_HEAP
    // Bytes currently held by the sanitizer's allocator.
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    // glibc's count of bytes in allocated chunks.
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

// ODE's trimesh keeps a temporal-coherence cache for every ball that touched
// it and its destructor does not free them: a venue's ground, built again at
// every load, would lose a little memory each time.
TEST_F(OdeShapesTest, AGroundTouchedByBallsGoesWithoutLeavingItsContactCaches)
{
    // One "load": build a ground, drop four balls on it, step until they touch, then remove the
    // balls and then the ground.
    auto groundWithBallsOnIt = [&] {
        COdeActor* ground = odetest::MakeGround(*world, nullptr);
        std::vector<COdeActor*> balls;
        for (int i = 0; i < 4; ++i)
            balls.push_back(odetest::MakeBall(*world, nullptr, Ogre::Vector3(0.2f * i, odetest::kBallRadius, 0.0f)));
        odetest::FeedFrames(*world, 5);
        for (COdeActor* ball : balls)
            world->RemoveActor(ball);
        world->RemoveActor(ground);
    };
    // ODE's per-thread collider buffers and the world's lists reach their size.
    for (int load = 0; load < 10; ++load)
        groundWithBallsOnIt();
    // The baseline is taken only after ten warm-up loads, so buffers that grow once and stay are
    // not counted as growth.
    const long before = HeapInUse();
    for (int load = 0; load < 100; ++load)
        groundWithBallsOnIt();
    // The caches of 100 grounds' balls come to some 14 KB (8 KB as the
    // sanitizer counts them).
    EXPECT_LT(HeapInUse() - before, 2048);
}

// ---- material records ------------------------------------------------------

TEST_F(OdeShapesTest, MaterialNamesAndDuplicates)
{
    COdeMaterial* unnamed = world->AddMaterial(MaterialDesc(), "");
    // An empty name gets a generated one of the form "ode.material_" plus digits, and it can be
    // looked up like any other name.
    EXPECT_TRUE(std::regex_match(unnamed->name, std::regex("ode\\.material_[0-9]+"))) << unnamed->name;
    EXPECT_EQ(world->GetMaterial(unnamed->name), unnamed);

    COdeMaterial* first = world->AddMaterial(MaterialDesc(), "clay");
    // A second record under a taken name is created separately, but lookup by name keeps returning
    // the first.
    COdeMaterial* second = world->AddMaterial(MaterialDesc(), "clay");
    EXPECT_NE(first, second);
    EXPECT_EQ(world->GetMaterial("clay"), first);

    // Removing the duplicate must not orphan the first record's entry.
    world->RemoveMaterial(second);
    EXPECT_EQ(world->GetMaterial("clay"), first);
    // The second call must leave the first record alone.
    world->RemoveMaterial(second);   // already gone: ignored, never freed twice
    world->RemoveMaterial(first);
    EXPECT_EQ(world->GetMaterial("clay"), nullptr);

    COdeMaterial* def = world->GetMaterial("default");
    ASSERT_NE(def, nullptr);
    EXPECT_FLOAT_EQ(def->friction1, 10.0f);
    EXPECT_FLOAT_EQ(def->bounce, 0.1f);
    EXPECT_FLOAT_EQ(def->bounceVel, 10.0f);
    world->RemoveMaterial(def);
    // The "default" record is expected to survive RemoveMaterial and stay registered.
    EXPECT_EQ(world->GetMaterial("default"), def);
}

TEST_F(OdeShapesTest, GeomsNeverKeepAPointerToADeletedMaterial)
{
    MaterialDesc clay;
    clay.friction1 = 0.5f;
    COdeMaterial* record = world->AddMaterial(clay, "clay");
    COdeActor* ball = odetest::MakeBall(*world, nullptr, Ogre::Vector3::ZERO, 0.1f, 1.0f, "clay");
    // A geom naming an unregistered material falls back to the "default" record.
    COdeActor* other = odetest::MakeBall(*world, nullptr, Ogre::Vector3::ZERO, 0.1f, 1.0f, "unknown");
    COdeGeom* geom = ball->getGeoms().front();
    EXPECT_EQ(geom->getMaterial(), record);
    EXPECT_EQ(other->getGeoms().front()->getMaterial(), world->GetMaterial("default"));

    // Registering again updates the record the geoms already use.
    clay.friction1 = 0.25f;
    // UpdateMaterial returns the same pointer, so geoms holding it see the new friction without
    // being touched.
    EXPECT_EQ(world->UpdateMaterial(record, clay, "clay"), record);
    EXPECT_EQ(geom->getMaterial(), record);
    EXPECT_FLOAT_EQ(geom->getMaterial()->friction1, 0.25f);

    // A new id moves the registry entry, not the geoms.
    world->UpdateMaterial(record, clay, "sand");
    EXPECT_EQ(world->GetMaterial("clay"), nullptr);
    EXPECT_EQ(world->GetMaterial("sand"), record);
    EXPECT_EQ(geom->getMaterial(), record);

    world->RemoveMaterial(record);
    // After removal the geom is expected to point at "default", not at the freed record.
    EXPECT_EQ(geom->getMaterial(), world->GetMaterial("default"));
}
