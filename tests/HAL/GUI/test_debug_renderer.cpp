// Named debug shapes in the graphics world and the debug text, on OGRE
// without a display.
#include "OgreHeadless.h"

#include <CDebugRenderer.h>
#include <CKEMOrientedBox.h>
#include <CKEMSceneGraph.h>
#include <CWrapOgreNode.h>

#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Points lie on the x axis at 0, 1, …, count−1, so Points(3) gives three distinct vertices and a
// count of 0 gives an empty list.
std::vector<Ogre::Vector3> Points(int count)
{
    std::vector<Ogre::Vector3> points;
    for (int i = 0; i < count; ++i)
        points.push_back(Ogre::Vector3(float(i), 0.0f, 0.0f));
    return points;
}

// Counts every manual object the scene manager holds, not only the renderer's, so the tests
// compare against a count taken beforehand.
size_t ManualObjectCount(Ogre::SceneManager* sceneManager)
{
    return sceneManager->getMovableObjects(Ogre::ManualObjectFactory::FACTORY_TYPE_NAME).size();
}

// Vertex count, operation and material of a shape's one section.
struct Drawn {
    size_t vertices;
    Ogre::RenderOperation::OperationType operation;
    std::string material;
};
// Reads section 0 only, and at(0) throws when there are no sections, which is why callers assert
// the section count first.
Drawn DrawnOf(Ogre::ManualObject* object)
{
    Ogre::ManualObject::ManualObjectSection* section = object->getSections().at(0);
    return {section->getRenderOperation()->vertexData->vertexCount, section->getRenderOperation()->operationType,
            section->getMaterialName()};
}

}  // namespace

// The materials the shapes name exist (a missing one would draw "BaseWhite").
class DebugRendererTest : public OgreWrapTest {
protected:
    // The base set-up runs first and the materials are made after it. Only these two are checked
    // by name; shapes drawn with "m" or "lineMaterial" are checked by vertex count and operation
    // only.
    void SetUp() override
    {
        OgreWrapTest::SetUp();
        for (const char* material : {"aimMaterial", "debugMaterialB"})
            Ogre::MaterialManager::getSingleton().create(material, "General");
    }
    void TearDown() override
    {
        // Materials are removed before the base tear-down, while the material manager is still
        // there.
        for (const char* material : {"aimMaterial", "debugMaterialB"})
            Ogre::MaterialManager::getSingleton().remove(material, "General");
        OgreWrapTest::TearDown();
    }
};

// A new name gets a node in the world and an object on it; the same name
// again redraws that object.
TEST_F(DebugRendererTest, RedrawingANameReplacesItsPoints)
{
    CDebugRenderer renderer;
    // A baseline rather than zero, since the scene may already hold manual objects.
    const size_t before = ManualObjectCount(mSceneManager);
    renderer.DrawShape("aim", Points(3), Ogre::RenderOperation::OT_LINE_STRIP, "aimMaterial");
    Ogre::ManualObject* object = renderer.GetShapeObject("aim");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->getParentSceneNode(), nullptr);
    // The shape's node is a direct child of the world's root node.
    EXPECT_EQ(object->getParentSceneNode()->getParent(), mWorld->GetRootNode()->getOgreNode());
    ASSERT_EQ(object->getSections().size(), 1u);
    Drawn drawn = DrawnOf(object);
    EXPECT_EQ(drawn.vertices, 3u);
    EXPECT_EQ(drawn.operation, Ogre::RenderOperation::OT_LINE_STRIP);
    EXPECT_EQ(drawn.material, "aimMaterial");

    // The same name with 2 points and a line list keeps the same object and replaces its one
    // section.
    renderer.DrawShape("aim", Points(2), Ogre::RenderOperation::OT_LINE_LIST, "aimMaterial");
    EXPECT_EQ(renderer.GetShapeObject("aim"), object);
    ASSERT_EQ(object->getSections().size(), 1u);
    drawn = DrawnOf(object);
    EXPECT_EQ(drawn.vertices, 2u);
    EXPECT_EQ(drawn.operation, Ogre::RenderOperation::OT_LINE_LIST);
    // Two draws under one name add exactly one manual object.
    EXPECT_EQ(ManualObjectCount(mSceneManager), before + 1);

    // Empty points keep the name registered but leave no section, so DrawnOf must not be called on
    // such an object.
    renderer.DrawShape("aim", {}, Ogre::RenderOperation::OT_LINE_LIST, "aimMaterial");
    EXPECT_TRUE(renderer.HasShape("aim"));
    EXPECT_EQ(object->getSections().size(), 0u);
    // A name first drawn empty still gets an object.
    renderer.DrawShape("empty", {}, Ogre::RenderOperation::OT_LINE_LIST, "aimMaterial");
    EXPECT_TRUE(renderer.HasShape("empty"));
    ASSERT_NE(renderer.GetShapeObject("empty"), nullptr);
    EXPECT_EQ(renderer.GetShapeObject("empty")->getSections().size(), 0u);
}

// Drawn again as it is (the aim held still, every frame), a shape is left as
// it is: a rebuilt object allocates its buffers anew. Any change redraws it.
TEST_F(DebugRendererTest, AShapeDrawnAgainUnchangedIsLeftAsItIs)
{
    // Each row differs from the baseline (3 points, line strip, "aimMaterial") in exactly one of
    // point count, operation or material.
    const struct {
        size_t points;
        Ogre::RenderOperation::OperationType operation;
        const char* material;
    } kChanges[] = {{4, Ogre::RenderOperation::OT_LINE_STRIP, "aimMaterial"},
                    {3, Ogre::RenderOperation::OT_LINE_LIST, "aimMaterial"},
                    {3, Ogre::RenderOperation::OT_LINE_STRIP, "debugMaterialB"}};
    // A custom parameter index used as a marker: it survives only while the section is not
    // rebuilt.
    const int kMark = 7;
    CDebugRenderer renderer;
    for (const auto& change : kChanges) {
        // From the second pass on, this baseline draw follows the previous row's change, so it
        // rebuilds the section. The marker is then set afresh on the new section.
        renderer.DrawShape("aim", Points(3), Ogre::RenderOperation::OT_LINE_STRIP, "aimMaterial");
        Ogre::ManualObject* object = renderer.GetShapeObject("aim");
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->getSections().size(), 1u);
        object->getSections()[0]->setCustomParameter(kMark, Ogre::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        renderer.DrawShape("aim", Points(3), Ogre::RenderOperation::OT_LINE_STRIP, "aimMaterial");
        ASSERT_EQ(object->getSections().size(), 1u);
        // The marker still being there shows that the identical redraw left the section in place.
        EXPECT_TRUE(object->getSections()[0]->hasCustomParameter(kMark));

        renderer.DrawShape("aim", Points(change.points), change.operation, change.material);
        ASSERT_EQ(object->getSections().size(), 1u);
        // The row's points and material are streamed so that a failure names the row.
        EXPECT_FALSE(object->getSections()[0]->hasCustomParameter(kMark)) << change.points << " " << change.material;
        Drawn drawn = DrawnOf(object);
        EXPECT_EQ(drawn.vertices, change.points);
        EXPECT_EQ(drawn.operation, change.operation);
        EXPECT_EQ(drawn.material, change.material);
    }
}

TEST_F(DebugRendererTest, RemovingAShapeTakesItsObjectAndNodeAway)
{
    CDebugRenderer renderer;
    const size_t objects = ManualObjectCount(mSceneManager);
    const size_t nodes = mWorld->GetRootNode()->getChildren().size();
    renderer.DrawShape("trajectory", Points(4), Ogre::RenderOperation::OT_LINE_STRIP, "m");
    EXPECT_EQ(mWorld->GetRootNode()->getChildren().size(), nodes + 1);

    renderer.RemoveShape("trajectory");
    // Removing a name that was never drawn must change nothing and must not fail.
    renderer.RemoveShape("never drawn");
    EXPECT_FALSE(renderer.HasShape("trajectory"));
    EXPECT_EQ(ManualObjectCount(mSceneManager), objects);
    EXPECT_EQ(mWorld->GetRootNode()->getChildren().size(), nodes);
}

// Shapes whose world went are made afresh in the next world, and removing or
// destroying them does not touch what went.
TEST_F(DebugRendererTest, ShapesOfAGoneWorldAreNotTouchedAgain)
{
    {
        // The inner scope destroys the renderer before the final checks.
        CDebugRenderer renderer;
        for (const char* name : {"redrawn", "removed", "left"})
            renderer.DrawShape(name, Points(2), Ogre::RenderOperation::OT_LINE_LIST, "m");
        // Resetting destroys the old world while the renderer still lists all three shapes drawn
        // in it.
        mWorld.reset(CWrapOgreSystem::CreateWorld());

        renderer.DrawShape("redrawn", Points(3), Ogre::RenderOperation::OT_LINE_STRIP, "m");
        Ogre::ManualObject* object = renderer.GetShapeObject("redrawn");
        ASSERT_NE(object, nullptr);
        // The redrawn shape now hangs under the new world's root.
        EXPECT_EQ(object->getParentSceneNode()->getParent(), mWorld->GetRootNode()->getOgreNode());
        EXPECT_EQ(DrawnOf(object).vertices, 3u);
        renderer.RemoveShape("removed");
        EXPECT_FALSE(renderer.HasShape("removed"));
    }
    // The renderer went with "left" still registered; the world holds only what it made.
    EXPECT_TRUE(mWorld->GetRootNode()->getChildren().empty());
    // The check expects zero, not a baseline, so nothing else may hold a manual object here.
    EXPECT_EQ(ManualObjectCount(mSceneManager), 0u);
}

// The line and box helpers draw on the global renderer; the scene nodes'
// debug boxes reach it through the scene graph.
TEST_F(DebugRendererTest, LinesAndBoxesGoToTheGlobalRenderer)
{
    // The static helper draws a two-point line list on the global renderer.
    CDebugRenderer::AddLine("line", Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_X, "lineMaterial");
    ASSERT_NE(gDebugRenderer.GetShapeObject("line"), nullptr);
    Drawn drawn = DrawnOf(gDebugRenderer.GetShapeObject("line"));
    EXPECT_EQ(drawn.vertices, 2u);
    EXPECT_EQ(drawn.operation, Ogre::RenderOperation::OT_LINE_LIST);

    // The hooks are checked before they are called, so that a missing hook fails the test instead
    // of calling an empty target.
    ASSERT_NE(CKEMSceneGraph::Hooks().drawDebugBox, nullptr);
    ASSERT_NE(CKEMSceneGraph::Hooks().removeDebugShape, nullptr);
    CKEMSceneGraph::Hooks().drawDebugBox("box", CKEMOrientedBox());
    ASSERT_NE(gDebugRenderer.GetShapeObject("box"), nullptr);
    drawn = DrawnOf(gDebugRenderer.GetShapeObject("box"));
    // 16 vertices are the box strip checked in TheStripRunsAlongAllTwelveEdges.
    EXPECT_EQ(drawn.vertices, 16u);
    EXPECT_EQ(drawn.operation, Ogre::RenderOperation::OT_LINE_STRIP);
    EXPECT_EQ(drawn.material, "debugMaterialB");

    // The global renderer outlives the test, so both shapes are removed to keep them out of later
    // tests.
    CKEMSceneGraph::Hooks().removeDebugShape("box");
    gDebugRenderer.RemoveShape("line");
    EXPECT_FALSE(gDebugRenderer.HasShape("box"));
    EXPECT_FALSE(gDebugRenderer.HasShape("line"));
}

// The 16 corners of a turned box run along each of its twelve edges.
TEST(DebugBox, TheStripRunsAlongAllTwelveEdges)
{
    // BoxStrip is static and needs only vector maths, so this test has no OGRE fixture.
    CKEMOrientedBox box;
    Ogre::Matrix3 rotation;
    // Turning the box on all three axes keeps the check from passing on an axis-aligned layout.
    rotation.FromEulerAnglesXYZ(Ogre::Degree(30), Ogre::Degree(-20), Ogre::Degree(75));
    box.SetAxes(rotation);
    box.center = Ogre::Vector3(5.0f, -2.0f, 1.0f);
    box.halfExtents = Ogre::Vector3(1.0f, 2.0f, 3.0f);

    const std::vector<Ogre::Vector3> strip = CDebugRenderer::BoxStrip(box);
    ASSERT_EQ(strip.size(), 16u);
    // Each point as its corner's signs along the three axes.
    std::vector<int> corners;
    for (const Ogre::Vector3& point : strip) {
        // Projecting each point onto the box axes must land at ±halfExtent on every axis, which
        // proves it is a corner.
        const Ogre::Vector3 offset = point - box.center;
        int corner = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float along = offset.dotProduct(box.axes.GetColumn(axis));
            // The tolerance absorbs float rounding from the rotation.
            ASSERT_NEAR(std::fabs(along), box.halfExtents[axis], 1e-4f);
            // A positive side sets that axis's bit. For example, +x, −y, +z gives bits 1 and 4,
            // which is corner 5.
            corner |= (along > 0 ? 1 : 0) << axis;
        }
        corners.push_back(corner);
    }
    std::set<std::pair<int, int>> edges;
    for (size_t i = 1; i < corners.size(); ++i) {
        // Neighbouring corners that differ in exactly one bit share an edge of the box.
        const int differ = corners[i - 1] ^ corners[i];
        ASSERT_TRUE(differ == 1 || differ == 2 || differ == 4) << "segment " << i << " is not an edge";
        // The pair is stored smaller-first, so an edge run in either direction counts once.
        edges.insert({std::min(corners[i - 1], corners[i]), std::max(corners[i - 1], corners[i])});
    }
    // 15 segments cover 12 distinct edges. Every corner has three edges, an odd number, so no
    // strip can run each edge exactly once; at least three must be retraced.
    EXPECT_EQ(edges.size(), 12u);
}

// ---- debug text ----------------------------------------------------------------

namespace {

// The listener is attached to the default log for as long as the object lives, and it keeps only
// the message text.
class LogLines : public Ogre::LogListener {
public:
    LogLines() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
    ~LogLines() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool, const Ogre::String&, bool&) override
    {
        lines.push_back(message);
    }
    // Matches a whole logged message exactly, not a substring.
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

}  // namespace

class DebugTextTest : public ::testing::Test {
protected:
    // One overlay system is created for the whole suite. The overlay manager used below is reached
    // through its singleton.
    static void SetUpTestSuite() { sOverlaySystem = new Ogre::OverlaySystem(); }
    static void TearDownTestSuite()
    {
        delete sOverlaySystem;
        sOverlaySystem = nullptr;
    }
    // Destroying every overlay and element lets the next test create the same names again without
    // a clash.
    void TearDown() override
    {
        Ogre::OverlayManager::getSingleton().destroyAll();
        Ogre::OverlayManager::getSingleton().destroyAllOverlayElements();
    }
    // "Core/DebugOverlay" with its text element "Core/DebugText", hidden.
    void MakeDebugOverlay()
    {
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        mOverlay = overlays.create("Core/DebugOverlay");
        // The text area sits in a panel container, because an overlay takes 2D containers, not
        // bare elements.
        auto* panel = static_cast<Ogre::OverlayContainer*>(overlays.createOverlayElement("Panel", "Core/DebugPanel"));
        mText = overlays.createOverlayElement("TextArea", "Core/DebugText");
        panel->addChild(mText);
        mOverlay->add2D(panel);
    }
    // Returns the caption converted to UTF-8 for string comparison.
    std::string Caption() const { return mText->getCaption().asUTF8(); }

    static inline Ogre::OverlaySystem* sOverlaySystem = nullptr;
    Ogre::Overlay* mOverlay = nullptr;
    Ogre::OverlayElement* mText = nullptr;
};

TEST_F(DebugTextTest, TextIsLoggedAndShownOnlyWhenAsked)
{
    LogLines log;
    // Asking to show text before any overlay exists still logs it and must not fail.
    DebugPrintText("no overlay yet", false, true);
    EXPECT_TRUE(log.Has("no overlay yet"));

    MakeDebugOverlay();
    // With the third argument false, the text is only logged: the overlay stays hidden and the
    // caption is untouched.
    DebugPrintText("only logged", false, false);
    EXPECT_TRUE(log.Has("only logged"));
    EXPECT_FALSE(mOverlay->isVisible());
    EXPECT_EQ(Caption(), "");

    DebugPrintText("one", false, true);
    EXPECT_TRUE(mOverlay->isVisible());
    EXPECT_EQ(Caption(), "one");
    DebugPrintText("two", true, true);
    EXPECT_EQ(Caption(), "one\ntwo");
    DebugPrintText("fresh", false, true);
    EXPECT_EQ(Caption(), "fresh");

    mText->setCaption("");
    DebugPrintText("three", true, true);
    // Appending to an empty caption still puts the newline first.
    EXPECT_EQ(Caption(), "\nthree");

    // DebugPrintf logs "name : value" with the float shown as 1.5. Passing false leaves the
    // caption as it was.
    DebugPrintf("speed", 1.5f, false);
    EXPECT_TRUE(log.Has("speed : 1.5"));
    EXPECT_EQ(Caption(), "\nthree");
}
