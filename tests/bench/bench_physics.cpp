// The cost of one rendered frame of physics: a 1/60 s frame fed to the
// world at the venues' 1/400 s step, with the target ball and 13 balls in a
// cluster on a triangle-mesh ground. The same scene is stepped through our
// wrappers and through plain ODE calls (same world settings, ground mesh,
// bodies, masses, materials and contact rules), so the cost of our layer is
// a ratio measured in one run (BM_LayerCost).
//
// The plain scene steps our contact model, not a cheaper one: the ground's
// rolling resistance below the same speed and the same fast-sphere catch
// before each collision pass. BM_LayerCost therefore measures the layer
// alone, and reports how far the two scenes' balls lie apart after its
// frames, in metres (0 when both step the same physics). It reports no
// ratio when our world's defaults (default material, rolling resistance)
// are no longer the values typed in here.
#include "COdeActor.h"
#include "COdeBody.h"
#include "COdeMaterial.h"
#include "COdeWorld.h"
#include "CPhysicsSystemODE.h"
#include "OdeTestScene.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// ---- through our wrappers ---------------------------------------------------------

struct WrapperScene {
    WrapperScene()
    {
        world.reset(system.CreateWorld());
        odetest::SetUpWorld(*world);
        cluster = odetest::MakeCluster(*world);
    }
    ~WrapperScene()
    {
        world.reset();
        system.Shutdown();
    }
    void Wake()
    {
        dBodyEnable(cluster.pig->getBody()->getBodyId());
        for (COdeActor* ball : cluster.balls)
            dBodyEnable(ball->getBody()->getBodyId());
    }
    void Frame() { odetest::FeedFrame(*world, odetest::kFrame); }

    CPhysicsSystemODE system;
    std::unique_ptr<COdeWorld> world;
    odetest::Cluster cluster;
};

// ---- the same through plain ODE -------------------------------------------------------

// The world's "default" material on both sides of every contact, as our
// world holds it (in float; BM_LayerCost checks that it still is).
const float kMu = 10.0f;
const float kBounce = 0.1f;
const float kBounceVel = 10.0f;
const int kMaxContacts = 10;
// Our world's defaults (BM_LayerCost checks that they still are): rolling
// resistance on a body touching static scenery below this speed, and the
// fast-sphere catch.
const float kRollingRho = 0.05f;
const float kRollingBelowSpeed = 0.15f;
const dReal kCatchShare = 0.5;
const dReal kCatchOverlap = 0.001;
const dReal kSweepLongest = 10.0;

struct PlainScene {
    PlainScene()
    {
        world = dWorldCreate();
        space = dSimpleSpaceCreate(nullptr);
        contacts = dJointGroupCreate(0);
        dWorldSetAutoDisableFlag(world, 0);
        dRandSetSeed(0);
        dWorldSetGravity(world, 0, -9.81, 0);
        dWorldSetQuickStepNumIterations(world, 20);
        dWorldSetCFM(world, 1e-5);
        dWorldSetERP(world, 0.2);

        // The ground of MakeCluster: 20 m square, 8 x 8 quads.
        const float half = 10.0f;
        const int cells = 8;
        const float cell = 2.0f * half / cells;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                vertices.insert(vertices.end(), {-half + x * cell, 0.0f, -half + z * cell});
        const dTriIndex row = cells + 1;
        for (dTriIndex z = 0; z < dTriIndex(cells); ++z)
            for (dTriIndex x = 0; x < dTriIndex(cells); ++x) {
                const dTriIndex a = z * row + x, b = a + 1, c = a + row, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh = dGeomTriMeshDataCreate();
        dGeomTriMeshDataBuildSingle(mesh, vertices.data(), 3 * sizeof(float), int(vertices.size() / 3),
                                    indices.data(), int(indices.size()), 3 * sizeof(dTriIndex));
        ground = dCreateTriMesh(space, mesh, nullptr, nullptr, nullptr);
        dGeomTriMeshEnableTC(ground, dSphereClass, 1);
        dGeomTriMeshEnableTC(ground, dBoxClass, 1);
        ray = dCreateRay(nullptr, 1);
        dGeomRaySetFirstContact(ray, 0);
        dGeomRaySetBackfaceCull(ray, 0);
        dGeomRaySetClosestHit(ray, 1);

        AddBall(0.0f, odetest::kPigRadius, 0.0f, odetest::kPigRadius, odetest::kPigMass);
        for (int i = 0; i < 13; ++i) {
            const float angle = i * 1.23f;
            const float r = 0.06f + 0.015f * i;
            AddBall(r * std::cos(angle), odetest::kBallRadius, r * std::sin(angle), odetest::kBallRadius,
                    odetest::kBallMass);
        }
    }
    ~PlainScene()
    {
        dGeomDestroy(ray);
        dJointGroupDestroy(contacts);
        dSpaceDestroy(space);   // destroys the geoms it holds
        dWorldDestroy(world);
        dGeomTriMeshDataDestroy(mesh);
    }

    void AddBall(float x, float y, float z, float radius, float total)
    {
        dBodyID body = dBodyCreate(world);
        dBodySetAutoDisableFlag(body, 1);
        dMass mass;
        dMassSetSphere(&mass, 1.0, 1.0);
        dMassAdjust(&mass, 0.0001);
        dMassAdjust(&mass, total);
        dBodySetMass(body, &mass);
        dBodySetPosition(body, x, y, z);
        dGeomID geom = dCreateSphere(space, radius);
        dGeomSetBody(geom, body);
        bodies.push_back(body);
        spheres.push_back(geom);
    }

    static void Near(void* data, dGeomID g1, dGeomID g2)
    {
        auto* scene = static_cast<PlainScene*>(data);
        const dBodyID b1 = dGeomGetBody(g1);
        const dBodyID b2 = dGeomGetBody(g2);
        if (!b1 && !b2)
            return;
        if (b1 && b2 && dAreConnected(b1, b2))
            return;
        dContact contact[kMaxContacts] = {};
        const int n = dCollide(g1, g2, kMaxContacts, &contact[0].geom, sizeof(dContact));
        const dBodyID onGround = b1 && !b2 ? b1 : !b1 && b2 ? b2 : nullptr;
        bool rolling = false;
        if (onGround) {
            const dReal* v = dBodyGetLinearVel(onGround);
            const dReal limit = kRollingBelowSpeed;
            rolling = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < limit * limit;
        }
        for (int i = 0; i < n; ++i) {
            dContact& c = contact[i];
            c.surface.mode = dContactApprox1_1 | dContactApprox1_2 | dContactBounce;
            c.surface.mu = kMu;
            c.surface.bounce = kBounce;
            c.surface.bounce_vel = kBounceVel;
            if (rolling) {
                c.surface.mode |= dContactRolling | dContactAxisDep | dContactApprox1_N;
                c.surface.mu2 = kMu;
                c.surface.rho = c.surface.rho2 = kRollingRho;
                c.surface.rhoN = 0;
            }
            if (b1 && !b2) {
                c.surface.mode |= dContactFDir1;
                const dReal* v = dBodyGetLinearVel(b1);
                const dReal len = std::sqrt(v[0] * v[0] + v[2] * v[2]);
                c.fdir1[0] = len > 0 ? v[0] / len : 0;
                c.fdir1[1] = 0;
                c.fdir1[2] = len > 0 ? v[2] / len : 0;
            }
            dJointID joint = dJointCreateContact(scene->world, scene->contacts, &c);
            dJointAttach(joint, b1, b2);
        }
    }

    struct Hit {
        bool found = false;
        dReal distance = 0;
        dReal normal[3] = {0, 0, 0};
    };

    static void SweepNear(void* data, dGeomID ray, dGeomID other)
    {
        if (dGeomGetBody(other))
            return;
        dContactGeom contact;
        if (dCollide(ray, other, 1, &contact, sizeof(dContactGeom)) < 1)
            return;
        auto* hit = static_cast<Hit*>(data);
        if (hit->found && !(contact.depth < hit->distance))
            return;
        hit->found = true;
        hit->distance = contact.depth;
        for (int i = 0; i < 3; ++i)
            hit->normal[i] = contact.normal[i];
    }

    // A sphere that this step would sink into the ground by half its radius
    // is moved to just inside the surface first.
    void CatchFastSpheres(dReal step)
    {
        for (size_t b = 0; b < bodies.size(); ++b) {
            const dBodyID body = bodies[b];
            if (!dBodyIsEnabled(body))
                continue;
            const dReal radius = dGeomSphereGetRadius(spheres[b]);
            const dReal* v = dBodyGetLinearVel(body);
            const dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const dReal travel = speed * step;
            if (!std::isfinite(travel) || !(travel > kCatchShare * radius) || travel > kSweepLongest)
                continue;
            const dReal dir[3] = {v[0] / speed, v[1] / speed, v[2] / speed};
            const dReal* centre = dGeomGetPosition(spheres[b]);
            dGeomRaySetLength(ray, travel + 2 * radius);
            dGeomRaySet(ray, centre[0], centre[1], centre[2], dir[0], dir[1], dir[2]);
            Hit hit;
            dSpaceCollide2(ray, reinterpret_cast<dGeomID>(space), &hit, &PlainScene::SweepNear);
            if (!hit.found)
                continue;
            const dReal cosine = std::fabs(hit.normal[0] * dir[0] + hit.normal[1] * dir[1] + hit.normal[2] * dir[2]);
            if (!(cosine > 1e-3))
                continue;
            const dReal gapBefore = hit.distance * cosine;
            const dReal gapAfter = (hit.distance - travel) * cosine;
            if (gapBefore <= radius || gapAfter >= (1 - kCatchShare) * radius)
                continue;
            const dReal advance = hit.distance - (radius - std::min(kCatchOverlap, radius * 0.1)) / cosine;
            const dReal* p = dBodyGetPosition(body);
            dBodySetPosition(body, p[0] + dir[0] * advance, p[1] + dir[1] * advance, p[2] + dir[2] * advance);
        }
    }

    void Wake()
    {
        for (dBodyID body : bodies)
            dBodyEnable(body);
    }
    // The same feed: whole steps strictly inside the time fed so far.
    void Frame()
    {
        const dReal step = odetest::kStep;
        overflow += odetest::kFrame;
        while (step < overflow) {
            overflow -= step;
            CatchFastSpheres(step);
            dSpaceCollide(space, this, &PlainScene::Near);
            dWorldStep(world, step);
            dJointGroupEmpty(contacts);
        }
    }

    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contacts = nullptr;
    dTriMeshDataID mesh = nullptr;
    dGeomID ground = nullptr;
    dGeomID ray = nullptr;
    std::vector<dGeomID> spheres;
    std::vector<float> vertices;
    std::vector<dTriIndex> indices;
    std::vector<dBodyID> bodies;
    float overflow = 0.0f;
};

template <class Scene>
void RunClusterFrames(benchmark::State& state, bool keepAwake)
{
    CPhysicsSystemODE::InitLibrary();
    Scene scene;
    for (int i = 0; i < 60; ++i)   // settled: resting bodies may fall asleep
        scene.Frame();
    for (auto _ : state) {
        if (keepAwake)
            scene.Wake();
        scene.Frame();
    }
}

void BM_PhysicsFrame_RestingCluster(benchmark::State& state) { RunClusterFrames<WrapperScene>(state, false); }
void BM_PhysicsFrame_ClusterAwake(benchmark::State& state) { RunClusterFrames<WrapperScene>(state, true); }
void BM_PlainOdeFrame_RestingCluster(benchmark::State& state) { RunClusterFrames<PlainScene>(state, false); }
void BM_PlainOdeFrame_ClusterAwake(benchmark::State& state) { RunClusterFrames<PlainScene>(state, true); }

// Each frame's time, s.
struct Timing {
    std::vector<double> walls;
    double MedianWall() const
    {
        std::vector<double> sorted = walls;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
};

template <class Scene>
void TimedFrame(Scene& scene, Timing& timing)
{
    const auto start = std::chrono::steady_clock::now();
    scene.Frame();
    timing.walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Both scenes side by side, frames alternating, each kept awake: the
// counters give each one's median time per frame and ours over plain ODE.
void BM_LayerCost(benchmark::State& state)
{
    CPhysicsSystemODE::InitLibrary();
    WrapperScene ours;
    if (ours.world->GetRollingRho() != kRollingRho || ours.world->GetRollingBelowSpeed() != kRollingBelowSpeed) {
        state.SkipWithError("our world's rolling resistance is no longer the plain scene's");
        return;
    }
    const COdeMaterial* material = ours.world->GetMaterial("default");
    if (!material || material->friction1 != kMu || material->bounce != kBounce || material->bounceVel != kBounceVel) {
        state.SkipWithError("our world's default material is no longer the plain scene's");
        return;
    }
    PlainScene plain;
    for (int i = 0; i < 60; ++i) {
        ours.Frame();
        plain.Frame();
    }
    Timing oursTime, plainTime;
    bool oursFirst = true;
    for (auto _ : state) {
        ours.Wake();
        plain.Wake();
        // Each goes first every other frame: neither always finds the caches
        // as the other left them.
        if (oursFirst) {
            TimedFrame(ours, oursTime);
            TimedFrame(plain, plainTime);
        } else {
            TimedFrame(plain, plainTime);
            TimedFrame(ours, oursTime);
        }
        oursFirst = !oursFirst;
    }
    // Medians, not means: on a loaded machine about one frame in twenty waits
    // milliseconds for a core, and those waits alone would set a mean ratio
    // anywhere between 0.8 and 1.8 from one run to the next.
    const double oursMedian = oursTime.MedianWall();
    const double plainMedian = plainTime.MedianWall();
    state.counters["ours_us"] = 1e6 * oursMedian;
    state.counters["plain_ode_us"] = 1e6 * plainMedian;
    state.counters["ratio"] = plainMedian > 0.0 ? oursMedian / plainMedian : 0.0;
    // Equal physics: the same balls in the same places, read from both
    // scenes' ODE bodies (our actors hand them out in float, which alone
    // rounds some nanometres off). In metres, so that the console's SI
    // suffix is the metre's prefix: "1.5u" is 1.5 micrometres.
    double apart = 0.0;
    for (size_t i = 0; i < plain.bodies.size(); ++i) {
        COdeActor* actor = i == 0 ? ours.cluster.pig : ours.cluster.balls[i - 1];
        const dReal* a = dBodyGetPosition(actor->getBody()->getBodyId());
        const dReal* b = dBodyGetPosition(plain.bodies[i]);
        apart = std::max(apart, std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                          (a[2] - b[2]) * (a[2] - b[2])));
    }
    state.counters["places_apart_m"] = apart;
}

} // namespace

BENCHMARK(BM_PhysicsFrame_RestingCluster)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsFrame_ClusterAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOdeFrame_RestingCluster)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOdeFrame_ClusterAwake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerCost)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
