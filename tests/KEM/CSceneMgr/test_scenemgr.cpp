/*
 * Checks that CSceneMgr::Manage drives a frame through the service callbacks in
 * CSceneMgr::Services(), and how pause, resume and the player's hold change which callbacks run.
 * SetUp swaps every service for a lambda that records its name in gCalls, fixes the timer step at
 * 20 ms and starts the manager. TearDown restores the saved services and the global timer, so
 * later tests see neither.
 */
#include <CSceneMgr.h>
#include <HalTimer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
// The last frame time handed to render; SetUp does not reset it.
float gRenderedMs = -1.0f;
// The camera service's answer; while false, Manage never calls setSoundListener.
bool gHasCamera = false;
int gListenerSets = 0;

void Record(const char* name) { gCalls.push_back(name); }

class SceneMgrRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before being overwritten, so TearDown can put back the real services.
        saved = CSceneMgr::Services();
        CSceneMgrServices& s = CSceneMgr::Services();
        s.physicsStep = [] { Record("physics"); };
        s.scenaricUpdate = [] { Record("scenaric"); };
        s.aiRunFrame = [] { Record("ai"); };
        s.particleFrame = [] { Record("particles"); };
        s.currentCameraMatrix = [](Ogre::Matrix4& m) {
            m = Ogre::Matrix4::IDENTITY;
            return gHasCamera;
        };
        s.setSoundListener = [](int, const Ogre::Matrix4&) { Record("listener"); ++gListenerSets; };
        s.soundUpdate = [] { Record("sound"); };
        s.guiUpdate = [] { Record("gui"); };
        s.renderFrame = [](float ms) { Record("render"); gRenderedMs = ms; };
        gCalls.clear();
        gHasCamera = false;
        gListenerSets = 0;
        // With a fixed 20 ms step, an unpaused frame after gTimer.Update renders with exactly
        // 20.0f.
        gTimer.SetFixedStep(20.0f);
        mgr.Start();
    }
    void TearDown() override {
        gTimer.SetFixedStep(0.0f);
        gTimer.SetPause(false);
        CSceneMgr::Services() = saved;
    }
    CSceneMgrServices saved;
    CSceneMgr mgr;
};

TEST_F(SceneMgrRun, ManageRunsServicesInFrameOrderUnderTheLock) {
    gHasCamera = true;
    gTimer.Update();
    // Start alone leaves IsRunning false; the first Manage sets it.
    EXPECT_FALSE(mgr.IsRunning());
    mgr.Manage();
    EXPECT_TRUE(mgr.IsRunning());
    EXPECT_FALSE(mgr.IsLocked());
    // One Manage takes the lock once and releases it before returning.
    EXPECT_EQ(mgr.GetLockCount(), 1u);
    const std::vector<std::string> expected = {"physics", "scenaric", "ai", "particles", "listener",
                                               "sound", "gui", "render"};
    EXPECT_EQ(gCalls, expected);
    EXPECT_FLOAT_EQ(gRenderedMs, 20.0f);
}

TEST_F(SceneMgrRun, NoCurrentCameraLeavesTheListenerAlone) {
    mgr.Manage();
    EXPECT_EQ(gListenerSets, 0);
}

TEST_F(SceneMgrRun, PausedRunStillRendersWithZeroFrameTime) {
    gHasCamera = true;
    mgr.Pause();
    // A second Pause adds no depth: the single Resume below lifts both.
    mgr.Pause();   // pauses do not nest
    gTimer.Update();
    mgr.Manage();
    // While paused, physics, scenaric, AI, particles and the listener are skipped, and render gets
    // 0 ms.
    const std::vector<std::string> expected = {"sound", "gui", "render"};
    EXPECT_EQ(gCalls, expected);
    EXPECT_FLOAT_EQ(gRenderedMs, 0.0f);
    EXPECT_TRUE(gTimer.IsPaused());

    mgr.Resume();
    EXPECT_FALSE(mgr.IsPaused());
    EXPECT_FALSE(gTimer.IsPaused());
    gTimer.Update();
    gCalls.clear();
    mgr.Manage();
    EXPECT_EQ(gCalls.front(), "physics");
    EXPECT_FLOAT_EQ(gRenderedMs, 20.0f);
}

TEST_F(SceneMgrRun, StartAndStopClearTheRunningFlag) {
    mgr.Manage();
    mgr.Stop();
    EXPECT_FALSE(mgr.IsRunning());
    mgr.Manage();
    mgr.Pause();
    // Start clears both the running flag and the pause left by Pause.
    mgr.Start();
    EXPECT_FALSE(mgr.IsRunning());
    EXPECT_FALSE(mgr.IsPaused());
}

// The player's pause is lifted by the player alone: a Resume (a state
// change, a network step) leaves the scene paused and the sounds held; a
// frame still waiting keeps the scene paused after it.
TEST_F(SceneMgrRun, OnlyThePlayerLiftsThePlayersPause) {
    CSceneMgr::Services().holdSounds = [](bool hold) { Record(hold ? "hold" : "go on"); };
    CSceneMgr::Services().stopHeldSounds = [] { Record("stop held"); };
    mgr.Pause(true);
    mgr.Resume();
    EXPECT_TRUE(mgr.IsPaused());
    EXPECT_TRUE(gTimer.IsPaused());
    mgr.Pause();   // a frame opens under it
    // Releasing the hold with true resumes the sounds ("go on") but leaves the frame's own pause
    // in place.
    mgr.ReleaseHold(true);
    EXPECT_TRUE(mgr.IsPaused()) << "the frame still waits";
    mgr.Resume();
    EXPECT_FALSE(mgr.IsPaused());
    EXPECT_FALSE(gTimer.IsPaused());
    mgr.Pause(true);
    // Releasing with false stops the held sounds and lifts the pause at once.
    mgr.ReleaseHold(false);
    EXPECT_FALSE(mgr.IsPaused());
    const std::vector<std::string> expected = {"hold", "go on", "hold", "stop held"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(SceneMgrRun, UnsetServicesAreSkipped) {
    // Every service left empty: Manage must still run and set the running flag.
    CSceneMgr::Services() = CSceneMgrServices();
    mgr.Manage();
    EXPECT_TRUE(mgr.IsRunning());
}

}  // namespace
