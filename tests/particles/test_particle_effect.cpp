// The particle-effect node and the particle manager on OGRE without a
// display: loading through the resource groups, the play / stop / finish
// cycle, shared texture slots, scene loading and shutdown.
#include "OgreHeadless.h"

#include "CKEMSceneParticleEffect.h"
#include "CParticleMgr.h"
#include "ParticleModifier.h"
#include "ParticleSystem.h"

#include <CKEMSceneGraph.h>
#include <CSceneMgr.h>
#include <HalTimer.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Directory of the staged demo particle files; effects are loaded by bare file name, so they
// resolve only through the "General" resource group this directory is added to.
const std::string kStageParticles = std::string(KEM_STAGE_DIR) + "/mediaDemo/Particles";
// Scratch directory under the test build tree where SetUp writes the unreadable particle files
// used by the failure test.
const std::string kBrokenFiles = std::string(KEM_TEST_BINARY_DIR) + "/broken_pfx";

// Adds dir to the "General" group only when it is not there yet, so SetUp can run before every
// test without registering the same location twice.
void AddLocation(const std::string& dir) {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceLocationExists(dir, "General"))
        groups.addResourceLocation(dir, "FileSystem", "General");
}

// Each test gets a freshly initialised particle manager and owns its effect nodes in mNodes, so
// the nodes can be destroyed while the manager still exists.
class EffectTest : public OgreWrapTest {
protected:
    // Order matters: both resource locations must exist before any effect loads, and the random
    // seed is fixed before Init so emission repeats from run to run.
    void SetUp() override {
        OgreWrapTest::SetUp();
        std::filesystem::create_directories(kBrokenFiles);
        // The ofstreams truncate, so broken.pfx always holds text that is not particle data and
        // empty.pfx always has zero bytes.
        std::ofstream(kBrokenFiles + "/broken.pfx") << "not a particle file";
        std::ofstream(kBrokenFiles + "/empty.pfx");
        AddLocation(kStageParticles);
        AddLocation(kBrokenFiles);
        KemSrand(3);
        gParticleMgr.Init();
    }
    // Nodes go first so each gives back its system and texture slot while the manager is alive;
    // Term follows, then the base teardown.
    void TearDown() override {
        mNodes.clear();
        gParticleMgr.Term();
        OgreWrapTest::TearDown();
    }

    // Ownership passes to mNodes; the returned pointer stays valid until the node is popped or the
    // fixture tears down, and tests that pop_back rely on the newest node being last.
    CKEMSceneParticleEffect* Effect(const std::string& file) {
        mNodes.emplace_back(new CKEMSceneParticleEffect(file, nullptr));
        return static_cast<CKEMSceneParticleEffect*>(mNodes.back().get());
    }

    // Walks the manager's list from GetFirstSystem through getNext; two loaded nodes give 2.
    static int Systems() {
        int n = 0;
        for (ParticleSystem* s = gParticleMgr.GetFirstSystem(); s; s = s->getNext())
            ++n;
        return n;
    }

    // Dead records can sit among live ones in the first getParticleCount pool entries, so each is
    // tested with IsParticleAlive.
    static int Alive(const ParticleSystem* s) {
        int n = 0;
        for (uint32_t i = 0; i < s->getParticleCount(); ++i)
            n += IsParticleAlive(s->getPool()[i]) ? 1 : 0;
        return n;
    }

    // Held through the base node type; popping an entry destroys that node.
    std::vector<std::unique_ptr<CKEMSceneNode>> mNodes;
};

}  // namespace

// With an empty name the node reports the plain scene-node type, start and stop both fail with -1,
// and Manage leaves it in STATE_LOADED.
TEST_F(EffectTest, AnEmptyNameLoadsNothing) {
    CKEMSceneParticleEffect* effect = Effect("");
    EXPECT_EQ(effect->LoadResource(""), 0);
    EXPECT_EQ(effect->getKEM_NodeType(), CKEMSceneNode::KEM_SCENENODE);
    EXPECT_EQ(effect->GetSystem(), nullptr);
    EXPECT_EQ(effect->StartEffect(), -1);
    EXPECT_EQ(effect->StopEffect(), -1);
    effect->Manage();
    EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_LOADED);
}

// A missing file, one holding non-particle text and a zero-byte one; none may leave a system
// registered with the manager, which is checked after the loop.
TEST_F(EffectTest, FilesThatCannotBeHadLeaveTheNodeWithoutASystem) {
    for (const char* file : {"no_such.pfx", "broken.pfx", "empty.pfx"}) {
        SCOPED_TRACE(file);
        CKEMSceneParticleEffect* effect = Effect(file);
        EXPECT_EQ(effect->getKEM_NodeType(), CKEMSceneNode::KEM_SCENE_PARTICLEEFFECT);
        EXPECT_EQ(effect->GetSystem(), nullptr);
        EXPECT_EQ(effect->LoadResource(file), -1);
        EXPECT_EQ(effect->StartEffect(), -1);
        EXPECT_TRUE(effect->GetTextureSlots().empty());
    }
    EXPECT_EQ(gParticleMgr.GetFirstSystem(), nullptr);
}

TEST_F(EffectTest, LoadedSystemsJoinTheManagerInactiveAndShareTheirTextureSlot) {
    CKEMSceneParticleEffect* impact = Effect("dust_impact.pfx");
    CKEMSceneParticleEffect* roll = Effect("dust_roll.pfx");
    for (CKEMSceneParticleEffect* effect : {impact, roll}) {
        EXPECT_EQ(effect->getKEM_NodeType(), CKEMSceneNode::KEM_SCENE_PARTICLEEFFECT);
        ASSERT_NE(effect->GetSystem(), nullptr);
        EXPECT_TRUE(gParticleMgr.Contains(effect->GetSystem()));
        EXPECT_FALSE(effect->GetSystem()->isActive());
        EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_LOADED);
        // Both files use texture slot 0, so the slot's use count equals the number of nodes
        // holding it.
        EXPECT_EQ(effect->GetTextureSlots(), std::vector<uint32_t>{0});
    }
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 2u);

    // Reloading the same node keeps one system and one use of the slot.
    EXPECT_EQ(Systems(), 2);
    // Reloading the same file returns 0 and must neither register a second system nor take a
    // second use of slot 0.
    EXPECT_EQ(impact->LoadResource("dust_impact.pfx"), 0);
    EXPECT_EQ(Systems(), 2);
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 2u);

    // The pointer is kept only so Contains can show that destroying the node unregistered its
    // system; it is not dereferenced afterwards.
    ParticleSystem* rollSystem = roll->GetSystem();
    // Pops roll, created last, taking slot 0 from 2 uses to 1; the next pop removes impact,
    // bringing it to 0 and freeing the texture.
    mNodes.pop_back();
    EXPECT_FALSE(gParticleMgr.Contains(rollSystem));
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 1u);
    mNodes.pop_back();
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 0u);
    EXPECT_FALSE(gParticleMgr.GetTexture(0));
    EXPECT_EQ(gParticleMgr.GetFirstSystem(), nullptr);
}

TEST_F(EffectTest, StartPlaysAtTheNodeSleepLetsItRunOutAndStartPlaysAgain) {
    CKEMSceneParticleEffect* effect = Effect("dust_roll.pfx");
    // The node sits at (1, 2, 3) with scale (2, 3, 4) in OGRE axes; the checks below expect the
    // second and third components swapped in the system.
    effect->setPosition(Ogre::Vector3(1, 2, 3), false);
    effect->SetScale(Ogre::Vector3(2, 3, 4));
    ParticleSystem* system = effect->GetSystem();
    ASSERT_NE(system, nullptr);

    // Not started: the follow-up keeps it switched off.
    system->setActive(true);
    effect->Manage();
    EXPECT_FALSE(system->isActive());

    EXPECT_EQ(effect->SendEvent(CKEMSceneNode::EVENT_WAKEUP, nullptr, 0), 0);
    EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_PLAYING);
    EXPECT_TRUE(system->isActive());
    EXPECT_FALSE(system->isStopping());
    const float* t = system->getTransform();
    // Transform entries 9 to 11 hold the position with y and z swapped: (1, 2, 3) becomes (1, 3,
    // 2).
    EXPECT_FLOAT_EQ(t[9], 1.0f);
    EXPECT_FLOAT_EQ(t[10], 3.0f);   // the engine's vertical is its third coordinate
    EXPECT_FLOAT_EQ(t[11], 2.0f);
    // Right after the wakeup the second scale component equals the node's z scale, 4; once Manage
    // has run it equals the node's y scale, 3.
    EXPECT_FLOAT_EQ(system->getScale()[1], 4.0f);
    effect->Manage();
    EXPECT_FLOAT_EQ(system->getScale()[1], 3.0f);

    // One frame at 30 fps emits the first particles; the seed fixed in SetUp makes this
    // repeatable.
    gParticleMgr.Update(1.0f / 30.0f);
    ASSERT_GT(Alive(system), 0);
    // The particles start at the node.
    EXPECT_NEAR(system->getPool()[0].position[0], 1.0f, 0.1f);
    EXPECT_NEAR(system->getPool()[0].position[1], 3.0f, 0.1f);
    // Another second of frames; the effect must still have live particles.
    for (int frame = 0; frame < 30; ++frame)
        gParticleMgr.Update(1.0f / 30.0f);
    EXPECT_GT(Alive(system), 0);

    // Sleep only sets the system stopping: emission ends but live particles run on until the
    // remaining time reaches zero.
    effect->SendEvent(CKEMSceneNode::EVENT_SLEEP, nullptr, 0);
    EXPECT_TRUE(system->isStopping());
    int frames = 0;
    // Capped at 600 frames, 20 s at 30 fps, so a system that never drains fails the checks instead
    // of hanging the test.
    while (system->getRemainingTime() > 0.0f && frames < 600) {
        gParticleMgr.Update(1.0f / 30.0f);
        effect->Manage();
        ++frames;
    }
    EXPECT_EQ(Alive(system), 0);
    EXPECT_EQ(system->getRemainingTime(), 0.0f);
    // The node moves to STATE_FINISHED only when Manage sees the system has run out.
    effect->Manage();
    EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_FINISHED);

    // A finished effect restarts from an empty pool; particles appear only after the next update.
    EXPECT_EQ(effect->StartEffect(), 0);
    EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_PLAYING);
    EXPECT_EQ(Alive(system), 0);   // the pool starts empty
    gParticleMgr.Update(1.0f / 30.0f);
    EXPECT_GT(Alive(system), 0);
}

// After 60 frames, 2 s of a 1.5 s effect, Manage reports STATE_FINISHED yet the system is left
// active.
TEST_F(EffectTest, AFinishedDurationLeavesTheSystemRunning) {
    CKEMSceneParticleEffect* effect = Effect("dust_impact.pfx");
    ASSERT_EQ(effect->StartEffect(), 0);
    for (int frame = 0; frame < 60; ++frame)
        gParticleMgr.Update(1.0f / 30.0f);   // 2 s of a 1.5 s effect
    effect->Manage();
    EXPECT_EQ(effect->GetState(), CKEMSceneParticleEffect::STATE_FINISHED);
    EXPECT_TRUE(effect->GetSystem()->isActive());
}

namespace {

// A modifier that does nothing, of the kind that may read dead records: a
// system holding one never skips work, which makes it the reference.
class ReadsDeadRecords : public ParticleModifierOf<ParticleParamsHeader> {
public:
    // Setting the enabled flag makes the system count this modifier; with no channels and empty
    // update and init it changes no particle.
    ReadsDeadRecords() { mParams.flags = PARTICLE_MODIFIER_ENABLED; }
    int32_t getChannelCount() const override { return 0; }
    int32_t getChannelId(int32_t) const override { return -1; }
    void update(ParticleChannel**, Particle*, ParticleSystem*) override {}
    void initParticles(int32_t, ParticleChannel**, ParticleSystem*) override {}
};

}  // namespace

// Each effect runs twice from the same seed, plain and with ReadsDeadRecords in the last slot, and
// every frame's remaining time and live particles (index, position, elapsed) must match.
TEST_F(EffectTest, AnEffectAtRestSkipsItsWorkWithoutChangingWhatItShows) {
    // Each effect plays, stops or runs out, rests with nothing alive, and
    // plays again; every live particle must be where the reference has it.
    for (const char* file : {"dust_impact.pfx", "graviers.pfx", "dust_roll.pfx", "poussiere.pfx"}) {
        // frames[0] holds the plain run, frames[1] the reference run.
        std::vector<std::vector<float>> frames[2];
        for (int reference = 0; reference < 2; ++reference) {
            CKEMSceneParticleEffect* effect = Effect(file);
            ParticleSystem* system = effect->GetSystem();
            ASSERT_NE(system, nullptr) << file;
            if (reference) {
                ASSERT_TRUE(system->setModifier(ParticleSystem::MAX_SLOTS - 1, new ReadsDeadRecords, nullptr, false));
            }
            // Reseeding before each run makes both emit identical particles.
            KemSrand(11);
            effect->StartEffect();
            // Over 150 frames, 5 s, the effect plays from frame 0, stops at 20 and restarts at 90,
            // leaving time to drain and rest in between.
            for (int frame = 0; frame < 150; ++frame) {
                if (frame == 20)
                    effect->StopEffect();
                if (frame == 90)
                    effect->StartEffect();
                gParticleMgr.Update(1.0f / 30.0f);
                effect->Manage();
                // Read through a const view: handing out the pool for writing
                // would take the system out of its rest.
                const ParticleSystem* seen = system;
                // Every record starts with the remaining time, so a record of size 1 means nothing
                // was alive.
                std::vector<float> shown{seen->getRemainingTime()};
                for (uint32_t i = 0; i < seen->getParticleCount(); ++i) {
                    const Particle& q = seen->getPool()[i];
                    if (IsParticleAlive(q))
                        shown.insert(shown.end(), {float(i), q.position[0], q.position[1], q.position[2], q.elapsed});
                }
                frames[reference].push_back(shown);
            }
            // Destroying this run's node leaves the manager without it before the next run starts.
            mNodes.pop_back();
        }
        size_t quiet = 0;
        for (size_t frame = 0; frame < frames[0].size(); ++frame) {
            EXPECT_EQ(frames[0][frame], frames[1][frame]) << file << " frame " << frame;
            quiet += frames[0][frame].size() == 1 ? 1 : 0;
        }
        // At least one frame must be at rest and fewer than 120 of the 150 may be, so the effect
        // really played.
        EXPECT_GT(quiet, 0u) << file << ": never rested";
        EXPECT_LT(quiet, frames[0].size() - 30) << file << ": hardly played";
    }
}

// The frame hook reads the game delta from gTimer; with 0.5 s, dust_impact's remaining time drops
// from 1.5 to 1.0.
TEST_F(EffectTest, TheRunStateDrivesTheManagerFrame) {
    CKEMSceneParticleEffect* effect = Effect("dust_impact.pfx");
    effect->StartEffect();
    ASSERT_NE(CSceneMgr::Services().particleFrame, nullptr);
    gTimer.mGameDeltaS = 0.5f;
    CSceneMgr::Services().particleFrame();
    EXPECT_FLOAT_EQ(effect->GetSystem()->getRemainingTime(), 1.0f);
    // gTimer is global, so the delta is cleared to keep it from reaching later tests.
    gTimer.mGameDeltaS = 0.0f;
}

// The varlist below must yield a particle-effect node named dust under the root, loaded from
// dust_roll.pfx.
TEST_F(EffectTest, SceneFilesBuildEffectNodesThroughTheNodeFactory) {
    // The root must exist first, since the loaded node names KEM_ROOT as its parent.
    CKEMSceneGraph::CreateRootNode();
    const std::string text =
        "<ROOT>\n<KEM_SCENE_NODE_VARLIST>\n"
        "<CKEMSCENENODE_CLASSTYPE value=\"11\" />\n"
        "<CKEMSCENENODE_NAME value=\"dust\"/>\n"
        "<CKEMSCENENODE_PARENTNAME value=\"KEM_ROOT\"/>\n"
        "<CKEMSCENENODE_POSITION_IC x=\"4\" y=\"0\" z=\"1\" />\n"
        "<CKEMSCENEPFX_MRESSOURCE value=\"dust_roll.pfx\"/>\n"
        "</KEM_SCENE_NODE_VARLIST>\n</ROOT>\n";
    ASSERT_TRUE(CKEMSceneGraph::LoadNodes(text.c_str()));
    auto* effect = dynamic_cast<CKEMSceneParticleEffect*>(CKEMSceneGraph::FindNode("dust"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetResourceName(), "dust_roll.pfx");
    ASSERT_NE(effect->GetSystem(), nullptr);
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 1u);   // loaded once, by the variables' name
    effect->StartEffect();
    // Position (4, 0, 1) puts x, 4, at transform entry 9.
    EXPECT_FLOAT_EQ(effect->GetSystem()->getTransform()[9], 4.0f);

    // The factory, given the type and a file name, builds the same node class; it is destroyed
    // before the root so the last check sees no systems.
    std::unique_ptr<CKEMSceneNode> direct(
        CKEMSceneGraph::CreateNodeByType(CKEMSceneNode::KEM_SCENE_PARTICLEEFFECT, nullptr, "dust_impact.pfx"));
    ASSERT_NE(dynamic_cast<CKEMSceneParticleEffect*>(direct.get()), nullptr);
    direct.reset();
    CKEMSceneGraph::DestroyRootNode();
    EXPECT_EQ(gParticleMgr.GetFirstSystem(), nullptr);
}

// Term while a node still plays must take the system from the node, free slot 0, clear the scene
// frame hook and stop the factory making effect nodes.
TEST_F(EffectTest, ShutdownTakesTheSystemsFromLiveNodes) {
    CKEMSceneParticleEffect* effect = Effect("dust_impact.pfx");
    effect->StartEffect();
    gParticleMgr.Term();
    EXPECT_EQ(effect->GetSystem(), nullptr);
    EXPECT_EQ(gParticleMgr.GetFirstSystem(), nullptr);
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(0), 0u);
    EXPECT_EQ(CSceneMgr::Services().particleFrame, nullptr);
    EXPECT_EQ(CKEMSceneGraph::CreateNodeByType(CKEMSceneNode::KEM_SCENE_PARTICLEEFFECT, nullptr, "dust_impact.pfx"),
              nullptr);
    effect->Manage();
    EXPECT_EQ(effect->StartEffect(), -1);
    mNodes.clear();   // the node goes after the manager without harm
    // Init again so TearDown has a live manager to terminate.
    gParticleMgr.Init();
}

TEST_F(EffectTest, TextureSlotsCountTheirUsersEvenWhenATextureCannotBeLoaded) {
    // Slot 256 is refused and gets no use count.
    EXPECT_FALSE(gParticleMgr.AcquireTexture(256, "x.png"));
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(256), 0u);
    // A slot counts every acquire even when its texture cannot be loaded, so two acquires give 2.
    gParticleMgr.AcquireTexture(9, "no_such_texture.png");
    gParticleMgr.AcquireTexture(9, "another.png");
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(9), 2u);
    gParticleMgr.ReleaseTexture(9);
    gParticleMgr.ReleaseTexture(9);
    gParticleMgr.ReleaseTexture(9);   // one release too many is ignored
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(9), 0u);
    // Once the count is back at zero the slot can be taken again, starting from 1.
    gParticleMgr.AcquireTexture(9, "no_such_texture.png");
    EXPECT_EQ(gParticleMgr.GetTextureUseCount(9), 1u);
    gParticleMgr.ReleaseTexture(9);
}
