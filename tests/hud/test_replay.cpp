// The replay recorder on a headless scene graph: capture at 16 ms steps and
// playback between recorded frames.
#include "ReplayTestUtil.h"

namespace {

using namespace replaytest;

TEST_F(ReplayTest, CapturesEvery16MsAndPlaysBetweenFrames)
{
    // The ball moves 1 m a millisecond: a sample's place is its time.
    CKEMSceneNode* ball = AddNode("Boule", Ogre::Vector3::ZERO);
    ASSERT_TRUE(mReplay.AddEntity(ball, 0));

    mReplay.StartCapture(1000);   // slot 0: the start, 0 ms
    EXPECT_TRUE(mReplay.mCapturing);
    EXPECT_EQ(mReplay.mWriteIndex, 1u);
    Move(ball, 5);
    mReplay.CaptureFrame(1005);   // no sample falls before it
    EXPECT_EQ(mReplay.mWriteIndex, 1u);
    mReplay.CaptureFrame(1005);   // the same frame twice: nothing
    Move(ball, 32);
    mReplay.CaptureFrame(1032);   // 16 between two frames, 32 on one
    Move(ball, 80, false);
    mReplay.CaptureFrame(1080);   // 48 and 64 still visible, 80 hidden
    Move(ball, 100, false);
    mReplay.EndCapture(1100);     // 96, taken at the rest
    EXPECT_FALSE(mReplay.mCapturing);
    EXPECT_EQ(mReplay.mWriteIndex, 7u);
    EXPECT_EQ(mReplay.mDuration, 100u);
    const ReplayFrameRecord* records = mReplay.mEntities.GetHead()->mRecords;
    for (uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mReplay.FrameTime(i), i * 16);
        EXPECT_NEAR(records[i].position[0], float(i * 16), 1e-3f);
        EXPECT_EQ(records[i].visible, i < 5 ? 1 : 0);
    }

    Move(ball, 100, true);
    mReplay.StartReplay(5000);
    EXPECT_TRUE(mReplay.mReplaying);

    struct Step {
        uint32_t elapsed;
        float x;
        bool visible;   // always the earlier frame's
    };
    const Step steps[] = {
        {10, 100.0f, true},   // earlier frame is slot 0: nothing moves
        {40, 40.0f, true},    // between slot 2 and slot 3
        {64, 64.0f, true},    // t = 1: the later frame's pose
        {70, 70.0f, true},
        {85, 85.0f, false},
        {98, 96.0f, false},   // past the last frame: the pose stays
        {100, 96.0f, false},  // elapsed equal to the duration still plays
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        ASSERT_TRUE(mReplay.Replay(5000 + step.elapsed));
        updateSceneGraph();
        EXPECT_NEAR(WorldPosition(ball).x, step.x, 1e-3f);
        EXPECT_EQ(ball->IsVisible(), step.visible);
    }

    // One millisecond later the stream is over: back at the final pose,
    // visible as when the replay started.
    EXPECT_FALSE(mReplay.Replay(5101));
    EXPECT_FALSE(mReplay.mReplaying);
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(ball).x, 100.0f, 1e-4f);
    EXPECT_TRUE(ball->IsVisible());

    // The match stops "any replay" at every turn: with none running, the
    // balls stay where the game has put them since.
    Move(ball, 70, false);
    mReplay.stopReplay();
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(ball).x, 70.0f, 1e-4f);
    EXPECT_FALSE(ball->IsVisible());
}

// A throw longer than the ring is kept whole on a coarser grid: "Revoir"
// starts at the launch and shows every moment at its time.
TEST_F(ReplayTest, ALongThrowIsReplayedWholeFromItsLaunch)
{
    // The ball's x is the throw's time in seconds; game frames 20 ms apart.
    CKEMSceneNode* ball = AddNode("Boule", Ogre::Vector3::ZERO);
    ASSERT_TRUE(mReplay.AddEntity(ball, 0));
    const uint32_t start = 7000, thrown = 20000;
    mReplay.StartCapture(start);
    for (uint32_t t = 20; t <= thrown; t += 20) {
        Move(ball, t / 1000.0f);
        mReplay.CaptureFrame(start + t);
    }
    mReplay.EndCapture(start + thrown);
    EXPECT_EQ(mReplay.mDuration, thrown);
    ASSERT_LE(mReplay.mWriteIndex, CReplayMgr::CAPACITY);
    const ReplayFrameRecord* records = mReplay.mEntities.GetHead()->mRecords;
    const uint32_t period = mReplay.FrameTime(1);
    for (uint32_t k = 0; k < mReplay.mWriteIndex; ++k) {
        ASSERT_EQ(mReplay.FrameTime(k), k * period) << k;
        ASSERT_NEAR(records[k].position[0], k * period / 1000.0f, 1e-3f) << k;
    }
    EXPECT_GT(mReplay.FrameTime(mReplay.mWriteIndex - 1) + period, thrown);

    mReplay.StartReplay(100000);
    for (uint32_t e = period + 1; e <= thrown; e += 47) {
        ASSERT_TRUE(mReplay.Replay(100000 + e)) << e;
        updateSceneGraph();
        ASSERT_NEAR(WorldPosition(ball).x, e / 1000.0f, 2e-3f) << "shown at " << e << " ms";
    }
    EXPECT_TRUE(mReplay.Replay(100000 + thrown));
    EXPECT_FALSE(mReplay.Replay(100000 + thrown + 1));

    // A stall of hours in one frame keeps the grid from the start too, and
    // ends on the sample last due.
    mReplay.StartCapture(0);
    mReplay.CaptureFrame(10'000'000);
    const uint32_t kept = mReplay.mWriteIndex;
    ASSERT_GE(kept, 2u);
    ASSERT_LE(kept, CReplayMgr::CAPACITY);
    const uint32_t grid = mReplay.FrameTime(1);
    EXPECT_EQ(mReplay.FrameTime(0), 0u);
    EXPECT_EQ(mReplay.FrameTime(kept - 1), (kept - 1) * grid);
    EXPECT_GT((kept - 1) * grid + grid, 10'000'000u);
}

}  // namespace
