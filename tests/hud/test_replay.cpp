// The replay recorder on a headless scene graph: capture at 16 ms steps,
// playback between recorded frames, the end of a playback, and the LAN body
// of a throw's ball positions (round trip, and bodies a peer must not trust).
#include "ReplayTestUtil.h"

#include <COdeWorld.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <CPhysicsSystemODE.h>
#include <LaunchSet.h>

#include <cstring>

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

TEST_F(ReplayTest, BallPositionsRoundTrip)
{
    CKEMSceneNode* a = AddBall("BouleA", 0);
    CKEMSceneNode* b = AddBall("BouleB", 5);
    SetUpMatch(mReplay, {a, b});
    mReplay.StartCapture(0);
    for (uint32_t i = 0; i < 3; ++i) {
        Move(a, float(i), i != 1);
        mReplay.CaptureFrame(20 + 30 * i);   // times the receiver does not get
    }
    mReplay.EndCapture(100);
    mBalls[0]->mState = CBall::STATE_LAUNCHED;
    mBalls[1]->mState = CBall::STATE_OUT;
    b->setToVisible(false);

    CObjnet sent;
    sent.Start(kTypeId);
    // The start and samples at 16 to 96 ms.
    EXPECT_EQ(mReplay.SerializePositions(sent, Balls()), 7u);
    // count, then per ball 1 + (4 + 6) + 24 + 7 * 13 bytes; no sound was heard
    EXPECT_EQ(sent.GetSize(), 4 + 4 + 2 * (1 + 10 + 24 + 7 * 13));

    CReplayMgr receiver;
    ASSERT_TRUE(receiver.Init());
    SetUpMatch(receiver, {a, b});
    // A previous throw's frame times must not survive the transfer.
    receiver.StartCapture(0);
    for (uint32_t i = 1; i <= 6; ++i)
        receiver.CaptureFrame(i * 100);
    CObjnet in;
    Received(sent, in);
    ASSERT_EQ(receiver.UnserializePositions(in), 7u);
    ASSERT_EQ(receiver.mEntities.GetCount(), 2);
    EXPECT_EQ(receiver.mDuration, 112u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(receiver.FrameTime(i), i < 7 ? i * 16 : 0u) << i;

    CReplayEntity* ra = receiver.mEntities.GetHead();
    CReplayEntity* rb = ra->mNext;
    EXPECT_EQ(ra->mNode, a);
    EXPECT_EQ(rb->mNode, b);
    EXPECT_EQ(rb->mBallIndex, 1);
    EXPECT_EQ(ra->mRecvState, CBall::STATE_LAUNCHED);
    EXPECT_EQ(rb->mRecvState, CBall::STATE_OUT);
    EXPECT_EQ(rb->mRecvVisible, 0);
    EXPECT_NEAR(ra->mRecvPosition.x, 2.0f, 1e-5f);
    // Frames at 20, 50 (hidden) and 80 ms, sampled between them.
    const float x[] = {0.0f, 0.0f, 0.4f, 0.9333f, 1.4667f, 2.0f, 2.0f};
    const uint8_t visible[] = {1, 1, 1, 1, 0, 1, 1};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(ra->mRecords[i].position[0], x[i], 1e-3f) << i;
        EXPECT_EQ(ra->mRecords[i].visible, visible[i]) << i;
        EXPECT_FLOAT_EQ(ra->mRecords[i].orientation[0], 1.0f);
    }

    // The receiver puts its own balls into the sender's final state.
    Move(a, -3);
    mBalls[0]->mState = CBall::STATE_NONE;
    b->setToVisible(true);
    receiver.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(a).x, 2.0f, 1e-5f);
    EXPECT_EQ(mBalls[0]->mState, CBall::STATE_LAUNCHED);
    EXPECT_FALSE(b->IsVisible());
    receiver.DeleteAllEntities();
}

// A thrower at any frame rate: the peer's replay shows every ball where it
// was at the same moment of the throw, and lasts as long as the throw.
TEST_F(ReplayTest, APeersReplayKeepsTheThrowersPaceAtAnyFrameRate)
{
    // A ball rolling to a stop in 2 s, another in a lob the whole time.
    auto roll = [](float t) {
        t = std::min(t, 2.0f);
        return Ogre::Vector3(4.0f * t - t * t, 0.0375f, 0.5f * t);
    };
    auto lob = [](float t) { return Ogre::Vector3(-1.0f, 1.0f + 9.81f * t - 4.905f * t * t, -3.0f * t); };
    for (uint32_t step : {100u, 33u, 16u, 7u}) {
        SCOPED_TRACE(testing::Message() << "frames " << step << " ms apart");
        CKEMSceneNode* a = AddBall("roll" + std::to_string(step), 0);
        CKEMSceneNode* b = AddBall("lob" + std::to_string(step), 0);
        mBalls[mBalls.size() - 2]->mState = CBall::STATE_LAUNCHED;
        mBalls.back()->mState = CBall::STATE_LAUNCHED;
        CReplayMgr sender, receiver;
        ASSERT_TRUE(sender.Init());
        ASSERT_TRUE(receiver.Init());
        SetUpMatch(sender, {a, b});
        SetUpMatch(receiver, {a, b});
        auto place = [&](uint32_t ms) {
            a->setPosition(roll(ms / 1000.0f), false);
            b->setPosition(lob(ms / 1000.0f), false);
            updateSceneGraph();
        };
        const uint32_t start = 5000;
        place(0);
        sender.StartCapture(start);
        uint32_t now = 0;
        while (now < 2100) {
            now += step;
            place(now);
            sender.CaptureFrame(start + now);
        }
        sender.EndCapture(start + now);
        const uint32_t thrown = now;

        CObjnet sent;
        sent.Start(kTypeId);
        sender.SerializePositions(sent, {mBalls[mBalls.size() - 2].get(), mBalls.back().get()});
        CObjnet in;
        Received(sent, in);
        ASSERT_GT(receiver.UnserializePositions(in), 0u);
        EXPECT_GE(receiver.mDuration, thrown);
        EXPECT_LE(receiver.mDuration, thrown + CReplayMgr::PERIOD_MS);

        place(0);
        receiver.StartReplay(100);
        // Up to the last sample; after it the ball lies at its final place.
        const uint32_t last = (receiver.mWriteIndex - 1) * CReplayMgr::PERIOD_MS;
        EXPECT_GT(last + CReplayMgr::PERIOD_MS, thrown);
        for (uint32_t e = CReplayMgr::PERIOD_MS + 1; e <= last; e += 5) {
            ASSERT_TRUE(receiver.Replay(100 + e)) << e;
            updateSceneGraph();
            ASSERT_LT(WorldPosition(a).distance(roll(e / 1000.0f)), 0.03f) << e << " ms";
            ASSERT_LT(WorldPosition(b).distance(lob(e / 1000.0f)), 0.03f) << e << " ms";
        }
        receiver.DeleteAllEntities();
        sender.DeleteAllEntities();
    }
}

// What the thrower heard travels with the places: every impact at its moment
// of the replay, of its ball, at its level.
TEST_F(ReplayTest, TheThrowersImpactsTravelWithTheirMomentsAndLevels)
{
    CKEMSceneNode* a = AddBall("boule A", 0);
    CKEMSceneNode* b = AddBall("boule B", 5);
    CKEMSceneNode* stranger = AddNode("terrain", Ogre::Vector3::ZERO);
    for (auto& ball : mBalls)
        ball->mState = CBall::STATE_LAUNCHED;
    SetUpMatch(mReplay, {a, b});
    mReplay.RecordSound(a, ReplaySound::GROUND, 0.5f, 0.9f, 1000);   // not capturing: not kept
    mReplay.StartCapture(1000);
    // Boule A comes down by 1300 ms and rolls into boule B at 1600 ms,
    // which rolls on.
    for (uint32_t t = 1100; t <= 2000; t += 100) {
        const float s = float(t - 1000) / 1000.0f;
        a->setPosition(Ogre::Vector3(std::min(10.0f * s, 6.0f), std::max(0.0f, 0.3f - s), 0.0f), false);
        b->setPosition(Ogre::Vector3(6.075f + std::max(0.0f, s - 0.6f), 0.0f, 0.0f), false);
        updateSceneGraph();
        mReplay.CaptureFrame(t);
        if (t == 1300)
            mReplay.RecordSound(a, ReplaySound::GROUND, 0.81f, 0.95f, t);
        if (t == 1600) {
            mReplay.RecordSound(a, ReplaySound::BALL, 0.7f, 1.05f, t);
            mReplay.RecordSound(b, ReplaySound::BALL, 0.7f, 1.05f, t);
            mReplay.RecordSound(stranger, ReplaySound::GROUND, 0.9f, 1.0f, t);   // no ball: not kept
        }
    }
    // A flood of contacts keeps the first MAX_SOUNDS.
    for (uint32_t i = 0; i < 2 * CReplayMgr::MAX_SOUNDS; ++i)
        mReplay.RecordSound(b, ReplaySound::WALL, 0.5f, 1.0f, 1900);
    EXPECT_EQ(mReplay.Sounds().size(), CReplayMgr::MAX_SOUNDS);
    mReplay.EndCapture(2000);

    CObjnet sent;
    sent.Start(kTypeId);
    mReplay.SerializePositions(sent, Balls());
    CReplayMgr receiver;
    ASSERT_TRUE(receiver.Init());
    SetUpMatch(receiver, {a, b});
    receiver.SetVenueWall(true);   // the training ground's
    CObjnet in;
    Received(sent, in);
    std::string why;
    ASSERT_TRUE(receiver.CheckPositionsBody(in, &why)) << why;
    ASSERT_GT(receiver.UnserializePositions(in), 0u);
    // Of the flood's wall sounds, all at one moment, as many play as the
    // game's pace takes at once: two loudest impacts' worth.
    const std::vector<ReplaySound>& heard = receiver.Sounds();
    ASSERT_EQ(heard.size(), 7u);
    struct Expected {
        uint32_t time;
        ReplaySound::Kind kind;
        uint8_t ball;
        float gain, pitch;
    };
    const Expected first[] = {{300, ReplaySound::GROUND, 0, 0.81f, 0.95f},
                              {600, ReplaySound::BALL, 0, 0.7f, 1.05f},
                              {600, ReplaySound::BALL, 1, 0.7f, 1.05f},
                              {900, ReplaySound::WALL, 1, 0.5f, 1.0f}};
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t k = std::min<size_t>(i, 3);
        EXPECT_EQ(heard[i].time, first[k].time);
        EXPECT_EQ(heard[i].kind, first[k].kind);
        EXPECT_EQ(heard[i].ball, first[k].ball);
        EXPECT_FLOAT_EQ(heard[i].gain, first[k].gain);
        EXPECT_FLOAT_EQ(heard[i].pitch, first[k].pitch);
    }
    // The next capture starts silent.
    mReplay.StartCapture(3000);
    EXPECT_TRUE(mReplay.Sounds().empty());
    receiver.DeleteAllEntities();
}

// A long throw of every ball reaches the peer whole: from the launch, each
// kept moment at its time, its landing heard; the message fits one network
// frame, and no more than up to the settle limit is ever sent.
TEST_F(ReplayTest, ALongThrowReachesThePeerWholeFromItsLaunch)
{
    struct Case {
        int balls;
        uint32_t thrown;   // ms
    };
    const Case cases[] = {{2, 20000}, {13, 20000}, {13, 30100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balls << " balls, " << c.thrown << " ms");
        // Ball 0's x is the throw's time in seconds, coming down onto the
        // ground over the first second; game frames 20 ms apart.
        std::vector<CKEMSceneNode*> nodes;
        std::vector<CBall*> balls;
        for (int i = 0; i < c.balls; ++i) {
            nodes.push_back(AddBall("Boule_" + std::to_string(c.thrown) + "_" + std::to_string(i), 0.0f));
            balls.push_back(mBalls.back().get());
            balls.back()->mState = CBall::STATE_LAUNCHED;   // in play: its sounds are taken
        }
        CReplayMgr sender, receiver;
        ASSERT_TRUE(sender.Init());
        ASSERT_TRUE(receiver.Init());
        SetUpMatch(sender, nodes);
        SetUpMatch(receiver, nodes);
        sender.StartCapture(0);
        for (uint32_t t = 20; t <= c.thrown; t += 20) {
            nodes[0]->setPosition(Ogre::Vector3(t / 1000.0f, std::max(0.0f, 1.0f - t / 1000.0f), 0), false);
            updateSceneGraph();
            sender.CaptureFrame(t);
            if (t == 1000)
                sender.RecordSound(nodes[0], ReplaySound::GROUND, 0.8f, 1.0f, t);   // the landing
        }
        sender.EndCapture(c.thrown);

        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt(1);   // the message's own leading fields
        sent.WriteInt(8);
        const uint32_t count = sender.SerializePositions(sent, balls);
        EXPECT_LE(sent.GetSize(), CReplayMgr::MAX_MESSAGE_BYTES);
        EXPECT_FALSE(sent.IsFailed());
        ASSERT_GT(count, 50u);

        CObjnet in;
        Received(sent, in);
        in.ReadUInt();
        in.ReadInt();
        std::string why;
        ASSERT_TRUE(receiver.CheckPositionsBody(in, &why)) << why;
        ASSERT_EQ(receiver.UnserializePositions(in), count);
        const uint32_t spacing = receiver.FrameTime(1);
        const uint32_t length = std::min(c.thrown, CReplayMgr::MAX_STREAM_MS);
        // Up to the frame at or before the settle limit, and one spacing on.
        EXPECT_LE(receiver.mDuration, CReplayMgr::MAX_STREAM_MS + spacing);
        EXPECT_GE(receiver.mDuration + spacing, length);
        EXPECT_LE(receiver.mDuration, length + 2 * spacing);
        ASSERT_EQ(receiver.Sounds().size(), 1u);
        EXPECT_EQ(receiver.Sounds()[0].time, 1000u);

        receiver.StartReplay(0);
        const uint32_t last = (count - 2) * spacing;   // the last frame sent may be the rest
        for (uint32_t e = spacing + 1; e <= last; e += 37) {
            ASSERT_TRUE(receiver.Replay(e)) << e;
            updateSceneGraph();
            ASSERT_NEAR(WorldPosition(nodes[0]).x, e / 1000.0f, 2e-3f) << "shown at " << e << " ms";
        }
        receiver.stopReplay();
        receiver.DeleteAllEntities();
        sender.DeleteAllEntities();
    }
}

// The reader takes a body's sounds from its check and reads through them to
// the body's end: nothing of the sound section is taken for a ball block,
// and nothing is left unread.
TEST_F(ReplayTest, TheReaderReadsThroughABodysSoundsToItsEnd)
{
    const std::vector<CKEMSceneNode*> balls = {AddBall("boule x", 0), AddBall("boule y", 0), AddBall("boule z", 0)};
    SetUpMatch(mReplay, balls);
    const std::vector<SentSound> sounds = {{100, 1, 0, 1.0f, 1.0f}, {100, 1, 1, 0.5f, 1.0f}, {300, 0, 2, 0.9f, 0.9f}};
    CObjnet sent;
    sent.Start(kTypeId);
    sent.WriteUInt(40);
    for (size_t i = 0; i < balls.size(); ++i)
        WriteRolling(sent, uint8_t(i), balls[i]->getName(), 40);
    WriteSounds(sent, sounds);
    CObjnet in;
    Received(sent, in);
    ASSERT_EQ(mReplay.UnserializePositions(in), 40u);
    EXPECT_FALSE(in.IsFailed());
    EXPECT_FALSE(in.HasMoreData());
    EXPECT_EQ(in.GetPosition(), in.GetSize());
    EXPECT_EQ(mReplay.mEntities.GetCount(), 3);
    ASSERT_EQ(mReplay.Sounds().size(), sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(mReplay.Sounds()[i].time, sounds[i].time);
        EXPECT_EQ(mReplay.Sounds()[i].ball, sounds[i].ball);
        EXPECT_EQ(mReplay.Sounds()[i].gain, sounds[i].gain);
    }
}

TEST_F(ReplayTest, LongNamesAreCutAndOnlyOneMeansVisible)
{
    CKEMSceneNode* longName = AddBall(std::string(127, 'n'), 0);
    CKEMSceneNode* b = AddBall("BouleB", 0);
    mReplay.SetVenueBounds(kVenue);
    ASSERT_TRUE(mReplay.AddEntity(longName, 3));
    ASSERT_TRUE(mReplay.AddEntity(b, 4));
    mReplay.SetKnownBalls([] {
        CReplayMgr::KnownBalls known;
        known.states.assign(5, CBall::STATE_LAUNCHED);
        return known;
    });
    CObjnet sent;
    sent.Start(kTypeId);
    sent.WriteUInt(1);
    WriteBlock(sent, 3, std::string(130, 'n'), 1.0f, {2});
    WriteBlock(sent, 4, "BouleB", 2.0f, {1});

    CObjnet in;
    Received(sent, in);
    ASSERT_EQ(mReplay.UnserializePositions(in), 1u);
    ASSERT_EQ(mReplay.mEntities.GetCount(), 2);
    CReplayEntity* first = mReplay.mEntities.GetHead();
    CReplayEntity* second = first->mNext;
    EXPECT_EQ(first->mNode, longName);   // its first 127 characters name it
    EXPECT_EQ(first->mRecords[0].visible, 0);
    EXPECT_EQ(second->mBallIndex, 4);
    ASSERT_NE(second->mNode, nullptr);
    EXPECT_EQ(second->mNode->getName(), "BouleB");
    EXPECT_FLOAT_EQ(second->mRecords[0].position[0], 2.0f);
    EXPECT_EQ(second->mRecords[0].visible, 1);
}

// The LAN receiver of ball positions: a body for a controller the match does
// not have, or one that does not read whole, leaves the last throw's replay
// and the controller's flag alone.
TEST_F(ReplayTest, TheNetworkReceiverChecksTheControllerAndTheBodyFirst)
{
    CMainApp::Hooks().initReplay();
    ASSERT_NE(g_NetMgr.GameServices().ballsPositions, nullptr);
    SetUpMatch(gReplayMgr, {AddBall("x", 0)});
    AddNode("terrain_collision", Ogre::Vector3::ZERO);
    ResetControlers();
    ControlerTable[0].mType = e_lan2;
    ControlerTable[0].mLaunchSetReceived = true;   // its throw is in flight
    auto message = [](int32_t controller, bool whole, const char* name = "x") {
        auto m = std::make_unique<CObjnet>();
        m->Start(kTypeId);
        m->WriteUInt(1);
        m->WriteInt(controller);
        m->WriteUInt(2);
        WriteBlock(*m, 0, name, 3.0f, {1, 1});
        if (!whole)
            m->WriteByte(0);   // a second block cut short
        m->End();
        m->Rewind();
        m->ReadUInt();
        m->ReadInt();
        return m;
    };
    auto good = message(e_lan2, true);
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan2, *good), NetBodyVerdict::Taken);
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    ControlerTable[0].mBallPositionsReceived = false;
    ASSERT_EQ(gReplayMgr.mEntities.GetCount(), 1);

    // A body for no controller of the match is only dropped; a body the game
    // never makes is refused, which ends the match with its sender.
    struct Case {
        const char* what;
        int32_t controller;
        bool whole;
        const char* name;
        NetBodyVerdict verdict;
    };
    for (const Case& c : {Case{"unknown controller", e_lan5, true, "x", NetBodyVerdict::Dropped},
                          Case{"unfilled controller", e_undefined, true, "x", NetBodyVerdict::Dropped},
                          Case{"body cut short", e_lan2, false, "x", NetBodyVerdict::Refused},
                          Case{"the ground's node", e_lan2, true, "terrain_collision", NetBodyVerdict::Refused}}) {
        SCOPED_TRACE(c.what);
        auto bad = message(c.controller, c.whole, c.name);
        EXPECT_EQ(g_NetMgr.GameServices().ballsPositions(c.controller, *bad), c.verdict);
        EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);
        EXPECT_EQ(gReplayMgr.mEntities.GetCount(), 1);
        EXPECT_EQ(gReplayMgr.mWriteIndex, 2u);
    }
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A well-formed body is taken only from the machine that threw, once a
// throw: another peer's body sent at any time, or a second body for the same
// throw, would replace the places this machine ranks the mene from.
TEST_F(ReplayTest, BallPositionsAreTakenOnlyFromTheThrowerAndOnceAThrow)
{
    CMainApp::Hooks().initReplay();
    SetUpMatch(gReplayMgr, {AddBall("x", 0)});
    ResetControlers();
    ControlerTable[0].mType = e_lan2;   // throws now
    ControlerTable[1].mType = e_lan3;   // waits for its turn
    auto body = [](int32_t controller, float z) {
        auto m = std::make_unique<CObjnet>();
        m->Start(kTypeId);
        m->WriteUInt(1);
        m->WriteInt(controller);
        m->WriteUInt(1);
        WriteBlock(*m, 0, "x", 1, Ogre::Vector3(0.1f, 0.04f, z), {Ogre::Vector3(0.1f, 0.04f, z)});
        m->End();
        m->Rewind();
        m->ReadUInt();
        m->ReadInt();
        return m;
    };
    auto take = [](int32_t controller, CObjnet& m) { return g_NetMgr.GameServices().ballsPositions(controller, m); };

    // Nobody has thrown yet: nothing is taken.
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 2.0f)), NetBodyVerdict::Dropped);
    EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);

    ControlerTable[0].mLaunchSetReceived = true;
    EXPECT_EQ(take(e_lan3, *body(e_lan3, 4.0f)), NetBodyVerdict::Dropped) << "a peer whose turn it is not";
    EXPECT_FALSE(ControlerTable[1].mBallPositionsReceived);
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 2.0f)), NetBodyVerdict::Taken);
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 5.0f)), NetBodyVerdict::Dropped) << "a second body for the same throw";

    // What is replayed is the thrower's one body.
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[0]->GetNode()).z, 2.0f, 1e-4f);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A machine held up (a stall, swap, a closed lid) is still at its own
// throw when the next thrower's body comes: the body is held until this
// machine reaches that throw and judged against the balls as they stand
// there, as its launch set waits for it. A body that lies at its own throw
// is refused then, and the recorder keeps what it held.
// This machine alone in a match stands for a LAN peer, one throw behind
// another machine's: its signal of the next throw sent, the throw not yet
// passed, controller 0 the other machine's. Whatever a test's assertions
// do, the match, the recorder and the controllers are left as they were
// found: a failing test leaves nothing to the next.
class PeerMatch {
public:
    PeerMatch() : mSavedState(g_NetMgr.mState)
    {
        g_NetMgr.mState = CNetMgr::e_connected;
        g_NetMgr.BeginMatch();
        g_NetMgr.SendNextStepSignal();
        mStarted = g_NetMgr.TakeNextStep();
        g_NetMgr.SendNextStepSignal();
        ResetControlers();
        ControlerTable[0].mType = e_lan1;
    }
    ~PeerMatch()
    {
        g_NetMgr.EndMatch();
        g_NetMgr.mState = mSavedState;
        gReplayMgr.DeleteAllEntities();
        ResetControlers();
        if (CMainApp::Hooks().freeReplay)
            CMainApp::Hooks().freeReplay();
    }
    PeerMatch(const PeerMatch&) = delete;
    PeerMatch& operator=(const PeerMatch&) = delete;
    bool Started() const { return mStarted && g_NetMgr.GetStepsPassed() == 1u; }

private:
    int32_t mSavedState;
    bool mStarted = false;
};

// The ball-position body of throw 1 by controller e_lan1 as it arrives, ball
// 1 left at z, ball 2 in play or waiting.
std::unique_ptr<CObjnet> PeerBody(bool thirdInPlay, float z = 3.0f)
{
    auto m = std::make_unique<CObjnet>();
    m->Start(kTypeId);
    m->WriteUInt(1);
    m->WriteInt(e_lan1);
    m->WriteUInt(1);
    const Ogre::Vector3 x(0, 0.04f, 0), y(0.5f, 0.04f, z), w(2, 0.04f, 0);
    WriteBlock(*m, 0, "x", CBall::STATE_LAUNCHED, x, {x});
    WriteBlock(*m, 1, "y", CBall::STATE_LAUNCHED, y, {y});
    WriteBlock(*m, 2, "z", thirdInPlay ? CBall::STATE_LAUNCHED : CBall::STATE_NONE, w, {w});
    m->End();
    m->Rewind();
    m->ReadUInt();
    m->ReadInt();
    return m;
}

TEST_F(ReplayTest, ABodyAheadOfThisMachineIsJudgedAtItsOwnThrow)
{
    CMainApp::Hooks().initReplay();
    PeerMatch match;
    ASSERT_TRUE(match.Started());
    ASSERT_NE(LaunchSet::sReplay.takeHeld, nullptr);
    SetUpMatch(gReplayMgr, {AddBall("x", 0), AddBall("y", 1), AddBall("z", 2)});
    // Ball 0 was this machine's throw; the next launches ball 1; ball 2 waits.
    int current = 0;
    gReplayMgr.SetKnownBalls([&current] {
        CReplayMgr::KnownBalls known;
        known.states = {CBall::STATE_LAUNCHED, CBall::STATE_NONE, CBall::STATE_NONE};
        known.thrown = current;
        return known;
    });
    ControlerEntry& entry = ControlerTable[0];
    const uint32_t next = ControlerMessageStep(e_lan1);
    ASSERT_EQ(next, 2u);

    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "a ball still waiting claimed in play" : "the next throw's honest body");
        current = 0;
        entry.mLaunchSetReceived = true;
        entry.mLaunchSetStep = next;
        entry.mBallPositionsReceived = false;
        const uint32_t heldBefore = gReplayMgr.mWriteIndex;
        ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(lies)), NetBodyVerdict::Held);
        EXPECT_TRUE(entry.mBallPositionsReceived);
        EXPECT_EQ(entry.mBallPositionsStep, next);
        EXPECT_EQ(gReplayMgr.mWriteIndex, heldBefore) << "read before its throw";
        // This machine reaches the throw: its referee's current ball is the
        // one the body launches.
        current = 1;
        EXPECT_EQ(LaunchSet::sReplay.takeHeld(e_lan1, next), !lies);
        EXPECT_EQ(gReplayMgr.mWriteIndex, lies ? heldBefore : 1u);
        // Asked again for the same throw, nothing is held any more.
        EXPECT_TRUE(LaunchSet::sReplay.takeHeld(e_lan1, next));
    }
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[1]->GetNode()).z, 3.0f, 1e-4f) << "the honest body is what is replayed";
}

// A body held for a throw this machine had not reached (an earlier match's
// last throw, say) is superseded by the controller's body that comes for
// that throw once this machine is there: reaching the throw takes nothing
// held, and the places replayed are the later body's.
TEST_F(ReplayTest, AThrowsOwnBodySupersedesOneHeldForIt)
{
    CMainApp::Hooks().initReplay();
    PeerMatch match;
    ASSERT_TRUE(match.Started());
    SetUpMatch(gReplayMgr, {AddBall("x", 0), AddBall("y", 1), AddBall("z", 2)});
    gReplayMgr.SetKnownBalls([] {
        CReplayMgr::KnownBalls known;
        known.states = {CBall::STATE_LAUNCHED, CBall::STATE_NONE, CBall::STATE_NONE};
        known.thrown = 1;
        return known;
    });
    ControlerEntry& entry = ControlerTable[0];
    const uint32_t next = ControlerMessageStep(e_lan1);
    entry.mLaunchSetReceived = true;
    entry.mLaunchSetStep = next;
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(false, 3.0f)), NetBodyVerdict::Held);
    ASSERT_EQ(gReplayMgr.mWriteIndex, 0u) << "held, not read";
    // This machine reaches the throw before the held body is asked for, and
    // a body for it comes now: read at once.
    ASSERT_TRUE(g_NetMgr.TakeNextStep());
    ASSERT_EQ(g_NetMgr.GetStepsPassed(), next);
    entry.mBallPositionsReceived = false;
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(false, 5.0f)), NetBodyVerdict::Taken);
    ASSERT_EQ(gReplayMgr.mWriteIndex, 1u);
    EXPECT_TRUE(LaunchSet::sReplay.takeHeld(e_lan1, next));
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[1]->GetNode()).z, 5.0f, 1e-4f) << "the held body replaced the throw's own";
}

// The lines the game logged while a test listened.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
void CollectLog(const char* line)
{
    Logged().push_back(line);
}

// Peers of a LAN match on loopback: a host with the game's own receiver
// of ball positions, a client that sends hostile ones for its own throw's
// controller, and a well-behaved client that counts what the host relays.
// Every hostile body is refused by the host, with one log line, reaches no
// other machine and leaves the scene as it was; and its sender's throw will
// never come whole, so the host parts from it: the sender's session ends,
// the other client hears it leave, nobody waits for it. A thrower that
// joins after it sends a genuine body, which is taken, relayed and replayed.
TEST_F(ReplayTest, TheHostRefusesHostileBallPositionsOnceRelaysNothingAndPartsFromTheirSender)
{
    using namespace nettest;
    CMainApp::Hooks().initReplay();
    CKEMSceneNode* target = AddBall("cochonnet", 0.5f);
    CKEMSceneNode* ball = AddBall("boule 1", 1.0f);
    SetUpMatch(gReplayMgr, {target, ball});
    struct Bystander {
        CKEMSceneNode* node;
        Ogre::Vector3 at;
    };
    const std::vector<Bystander> bystanders = {{AddNode("terrain", Ogre::Vector3::ZERO), Ogre::Vector3::ZERO},
                                               {AddNode("terrain_collision", Ogre::Vector3::ZERO), Ogre::Vector3::ZERO},
                                               {AddNode("venue_cam", Ogre::Vector3(0, 8, 14)), Ogre::Vector3(0, 8, 14)}};
    ResetControlers();
    g_ControlerTableFilled = 1;
    ControlerTable[0].mType = e_lan2;   // the throw of the client in slot 1
    ControlerTable[0].mLaunchSetReceived = true;

    ClockNow() = 1000;
    HalSetTimeSource(&TestClock);
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    Node host(port), fair(port);
    ASSERT_TRUE(host.mgr.Init());
    CNetGameDesc desc(kLoopback, host.mgr.GetPort());
    desc.mMaxPlayers = 6;
    // A game is named after its host; a client refuses one without a name.
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(host.mgr.HostGame(desc));
    host.mgr.GameServices().ballsPositions = g_NetMgr.GameServices().ballsPositions;
    static int relayed;
    relayed = 0;
    fair.mgr.GameServices().ballsPositions = [](int32_t, CObjnet&) {
        ++relayed;
        return NetBodyVerdict::Taken;
    };
    // The thrower of slot 1 joins before the other client, and again after
    // each parting.
    std::unique_ptr<Node> thrower;
    auto join = [&](Node& client) {
        ASSERT_TRUE(client.mgr.JoinGame(kLoopback, host.mgr.GetPort(), "peer"));
        ASSERT_TRUE(PumpUntil({&host.mgr, &client.mgr, &fair.mgr}, [&] { return client.listener.Has("login"); }));
        PumpRounds({&host.mgr, &client.mgr, &fair.mgr}, 20);
        ASSERT_EQ(client.mgr.GetOwnIndex(), 1);
    };
    thrower.reset(new Node(port));
    ASSERT_NO_FATAL_FAILURE(join(*thrower));
    ASSERT_TRUE(fair.mgr.JoinGame(kLoopback, host.mgr.GetPort(), "fair"));
    ASSERT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr}, [&] { return fair.listener.Has("login"); }));
    PumpRounds({&host.mgr, &thrower->mgr, &fair.mgr}, 20);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Ogre::Vector3 inside(0.2f, 0.04f, 3.0f);
    auto send = [&](const std::function<void(CObjnet&)>& body) {
        CObjnet& out = thrower->mgr.GetOutgoingMessage();
        out.StartSignature(NETSIG_E_BALLS_POSITIONS);
        out.WriteUInt(1);
        out.WriteInt(e_lan2);
        body(out);
        out.End();
        return thrower->mgr.TCPSendAction(out);
    };
    struct Case {
        const char* what;
        std::function<void(CObjnet&)> body;
    };
    const Case cases[] = {
        {"NaN places", [&](CObjnet& out) {
             out.WriteUInt(2);
             WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(nan, nan, nan), {inside, Ogre::Vector3(nan, 0, 0)});
         }},
        {"places of 1e30", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(1e30f, 0, 0), {Ogre::Vector3(0, 1e30f, 0)});
         }},
        {"the ground's collision node", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "terrain_collision", 1, inside, {inside});
         }},
        {"the venue and its camera", [&](CObjnet& out) {
             out.WriteUInt(0);
             WriteBlock(out, 0, "terrain", 3, Ogre::Vector3(0, -50, 0), {});
             WriteBlock(out, 1, "venue_cam", 3, Ogre::Vector3(0, -50, 0), {});
         }},
        {"one ball of the match only", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 1, "boule 1", 1, inside, {inside});
         }},
        {"a good ball block before a bad one", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "cochonnet", 1, inside, {inside});
             WriteBlock(out, 1, "boule 1", 1, inside, {Ogre::Vector3(0, 0, -1e30f)});
         }},
    };
    PlatSetLogSink(&CollectLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!thrower) {
            thrower.reset(new Node(port));
            ASSERT_NO_FATAL_FAILURE(join(*thrower));
        }
        Logged().clear();
        host.listener.events.clear();
        fair.listener.events.clear();
        ASSERT_TRUE(send(c.body));
        EXPECT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr},
                              [&] { return !thrower->mgr.IsConnected() && fair.listener.Has("left:1"); }));
        PumpRounds({&host.mgr, &thrower->mgr, &fair.mgr}, 20);
        int drops = 0, partings = 0;
        for (const std::string& line : Logged()) {
            drops += line.find("dropped") != std::string::npos;
            partings += line.find("the match with it ends") != std::string::npos;
        }
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(partings, 1);
        EXPECT_EQ(relayed, 0);
        EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);
        // Every machine of the match hears that the thrower is gone.
        EXPECT_EQ(host.listener.Count("refused:1"), 1);
        EXPECT_EQ(host.listener.Count("left:1"), 1);
        EXPECT_FALSE(thrower->mgr.IsConnected()) << "the refused sender's session goes on";
        EXPECT_TRUE(thrower->listener.Has("hostlost"));
        EXPECT_TRUE(fair.mgr.IsConnected());
        EXPECT_FALSE(fair.mgr.GetSlot(1).mActive);
        thrower.reset();
    }
    PlatSetLogSink(nullptr);

    // A genuine thrower's places come through, to every machine.
    thrower.reset(new Node(port));
    ASSERT_NO_FATAL_FAILURE(join(*thrower));
    ASSERT_TRUE(send([&](CObjnet& out) {
        out.WriteUInt(2);
        WriteBlock(out, 0, "cochonnet", 1, inside, {inside, inside});
        WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(-0.3f, 0.04f, 2.0f),
                   {Ogre::Vector3(-0.29f, 0.04f, 2.01f), Ogre::Vector3(-0.3f, 0.04f, 2.0f)});
    }));
    EXPECT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr}, [] { return relayed == 1; }));
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    EXPECT_TRUE(thrower->mgr.IsConnected());
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    for (uint32_t t = 0; gReplayMgr.Replay(t); t += 8)
        updateSceneGraph();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_TRUE(WorldPosition(ball).positionEquals(Ogre::Vector3(-0.3f, 0.04f, 2.0f), 1e-4f));
    for (const Bystander& b : bystanders) {
        SCOPED_TRACE(b.node->getName());
        EXPECT_TRUE(b.node->IsVisible());
        EXPECT_EQ(WorldPosition(b.node), b.at);
    }
    HalSetTimeSource(nullptr);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A client that sends its step's signal, its launch set and its body in one
// burst is ahead of every machine, its host included. The host passes on no
// body it has not judged: it holds it, unseen by the others, until it
// reaches that throw, then takes it and passes it on, or refuses it and
// parts from its sender alone. The other client stays with its host.
TEST_F(ReplayTest, ABodyAheadOfEveryMachineIsJudgedByTheHostBeforeAnyOtherMachineSeesIt)
{
    using namespace nettest;
    CMainApp::Hooks().initReplay();
    SetUpMatch(gReplayMgr, {AddBall("cochonnet", 0.5f), AddBall("boule 1", 1.0f)});
    ResetControlers();
    g_ControlerTableFilled = 1;
    ControlerEntry& entry = ControlerTable[0];
    entry.mType = e_lan2;   // the throw of the client in slot 1

    // This process's own manager is the host: the receiver reads its steps.
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    const uint16_t savedPort = g_NetMgr.GetBasePort();
    g_NetMgr.SetBasePort(port);
    ASSERT_TRUE(g_NetMgr.Init());
    Recorder hostHeard;
    g_NetMgr.SetListener(&hostHeard);
    CNetGameDesc desc(kLoopback, g_NetMgr.GetPort());
    desc.mMaxPlayers = 6;
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(g_NetMgr.HostGame(desc));
    static int relayed;
    relayed = 0;
    Node thrower(port), fair(port);
    fair.mgr.GameServices().ballsPositions = [](int32_t, CObjnet&) {
        ++relayed;
        return NetBodyVerdict::Taken;
    };
    std::vector<CNetMgr*> all{&g_NetMgr, &thrower.mgr, &fair.mgr};
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int round = 0; round < 3000; ++round) {
            for (CNetMgr* m : all)
                m->Manage();
            if (done())
                return true;
            usleep(1000);
        }
        return false;
    };
    ASSERT_TRUE(thrower.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "peer"));
    ASSERT_TRUE(pumpUntil([&] { return thrower.listener.Has("login"); }));
    ASSERT_EQ(thrower.mgr.GetOwnIndex(), 1);
    ASSERT_TRUE(fair.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "fair"));
    ASSERT_TRUE(pumpUntil([&] { return fair.listener.Has("login") && thrower.mgr.GetPlayerCount() == 3; }));

    const Ogre::Vector3 inside(0.2f, 0.04f, 3.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "a body with NaN places" : "an honest body sent at once");
        relayed = 0;
        for (CNetMgr* m : all)
            m->BeginMatch();
        // The burst: the thrower's signal of the next throw, its launch set
        // (as the game's receiver marks it), then its places.
        thrower.mgr.SendNextStepSignal();
        entry.mLaunchSetReceived = true;
        entry.mLaunchSetStep = 1;
        entry.mBallPositionsReceived = false;
        CObjnet& out = thrower.mgr.GetOutgoingMessage();
        out.StartSignature(NETSIG_E_BALLS_POSITIONS);
        out.WriteUInt(1);
        out.WriteInt(e_lan2);
        out.WriteUInt(2);
        WriteBlock(out, 0, "cochonnet", 1, inside, {inside, inside});
        WriteBlock(out, 1, "boule 1", 1, lies ? Ogre::Vector3(nan, nan, nan) : Ogre::Vector3(-0.3f, 0.04f, 2.0f),
                   {Ogre::Vector3(-0.29f, 0.04f, 2.01f), Ogre::Vector3(-0.3f, 0.04f, 2.0f)});
        out.End();
        ASSERT_TRUE(thrower.mgr.TCPSendAction(out));
        ASSERT_TRUE(pumpUntil([&] { return entry.mBallPositionsReceived; }));
        for (int round = 0; round < 30; ++round)
            for (CNetMgr* m : all)
                m->Manage();
        EXPECT_EQ(relayed, 0) << "passed on before the host judged it";
        EXPECT_FALSE(fair.listener.Has("hostlost"));

        // Every machine comes to the throw; the host reaches it and judges.
        g_NetMgr.SendNextStepSignal();
        fair.mgr.SendNextStepSignal();
        ASSERT_TRUE(pumpUntil([&] { return g_NetMgr.TakeNextStep(); }));
        EXPECT_EQ(LaunchSet::sReplay.takeHeld(e_lan2, 1), !lies);
        if (lies) {
            ASSERT_TRUE(pumpUntil([&] { return fair.listener.Has("left:1") && !thrower.mgr.IsConnected(); }));
            EXPECT_EQ(hostHeard.Count("refused:1"), 1);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return relayed == 1; }));
            EXPECT_TRUE(thrower.mgr.IsConnected());
        }
        for (int round = 0; round < 30; ++round)
            for (CNetMgr* m : all)
                m->Manage();
        EXPECT_EQ(relayed, lies ? 0 : 1);
        EXPECT_TRUE(fair.mgr.IsConnected()) << "the honest client stays with its host";
        EXPECT_FALSE(fair.listener.Has("hostlost"));
        for (CNetMgr* m : all)
            m->EndMatch();
    }
    g_NetMgr.SetListener(nullptr);
    g_NetMgr.Shutdown();
    g_NetMgr.SetBasePort(savedPort);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// The ball-position body is part of the wire: a throw written the same way
// (two balls, their frames, a landing, a knock and a roll) hashes to the
// fingerprint pinned beside the message revision. A block, a frame, a sound
// or a roll written otherwise without the revision raised fails here.
TEST_F(ReplayTest, TheBallPositionBodysLayoutIsPinnedToTheMessageRevision)
{
    CKEMSceneNode* a = AddBall("BouleA", 0);
    CKEMSceneNode* b = AddBall("BouleB", 5);
    for (auto& ball : mBalls)
        ball->mState = CBall::STATE_LAUNCHED;
    SetUpMatch(mReplay, {a, b});
    mReplay.StartCapture(1000);
    for (uint32_t t = 1016; t <= 1096; t += 16) {
        Move(a, float(t - 1000) / 100.0f, t != 1048);
        mReplay.CaptureFrame(t);
        if (t == 1032)
            mReplay.RecordSound(a, ReplaySound::GROUND, 0.5f, 0.9f, t);
        if (t == 1080)
            mReplay.RecordSound(a, ReplaySound::BALL, 0.7f, 1.0f, t);
        if (t == 1064)
            mReplay.RecordRoll(a, ReplayRoll::LEVEL, 0.3f, 1.0f, t);
    }
    mReplay.RecordRoll(a, ReplayRoll::END, 0.0f, 0.0f, 1096);
    mReplay.EndCapture(1100);
    CObjnet sent;
    sent.Start(kTypeId);
    ASSERT_GT(mReplay.SerializePositions(sent, Balls()), 0u);
    const uint32_t fingerprint = nettest::LayoutCrc(sent.GetData(), size_t(sent.GetSize()));
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08xu", fingerprint);
    EXPECT_EQ(fingerprint, NET_LAYOUT_BALLS_BODY)
        << "the ball-position body changed (now " << hex << "): raise NET_PROTOCOL_REVISION, pin the new "
        << "fingerprint beside it and add its line to NetLayoutPins.h";
    const nettest::NetLayoutPin* pin = nettest::PinOfThisRevision();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->ballsBody, NET_LAYOUT_BALLS_BODY) << "a revision's line may not be re-pinned: raise the revision";

    // The pinned body's balls have no physics body: the same throw with
    // ball A's body taking part in the simulation differs in A's physics
    // word alone, which reads 1 (the word after its state and visible).
    COdeWorld* world = CPhysicsSystemODE().CreateWorld();
    gPhysicMgr.CreateWorld(world);
    CPhysicObject* body = new CPhysicObject(CPhysicObject::MOVABLE_ACTOR);
    a->attachPhysicObject(body);
    body->SetSphereShape(0.0375f);
    body->BuildShapes(CPhysicObject::SHAPE_SPHERE, nullptr);
    body->SetActive(true);
    ASSERT_TRUE(body->IsActive());
    CObjnet active;
    active.Start(kTypeId);
    const int at = active.GetSize();
    ASSERT_GT(mReplay.SerializePositions(active, Balls()), 0u);
    ASSERT_EQ(active.GetSize(), sent.GetSize());
    std::vector<int> differ;
    for (int i = 0; i < sent.GetSize(); ++i)
        if (sent.GetData()[i] != active.GetData()[i])
            differ.push_back(i);
    const int physicsWord = at + 4 + 1 + 4 + int(std::strlen("BouleA")) + 4 + 4;
    EXPECT_EQ(differ, std::vector<int>{physicsWord + 3});
    EXPECT_EQ(active.GetData()[physicsWord + 3], 1);
    a->detachPhysicObject();
    delete body;
    gPhysicMgr.Clear();
    delete world;
    gPhysicMgr.CreateWorld(nullptr);
}

}  // namespace
// A throw that runs to the settle limit (a boule jiggling on others): the
// body's frames reach the limit whatever its thinning, and a knock just
// before it travels with them.
TEST_F(ReplayTest, AThrowAtTheSettleLimitIsSentUpToTheLimit)
{
    for (size_t n : {size_t(2), size_t(13)}) {
        SCOPED_TRACE(testing::Message() << n << " balls");
        std::vector<CKEMSceneNode*> balls;
        for (size_t i = 0; i < n; ++i)
            balls.push_back(AddBall("boule " + std::to_string(n) + "-" + std::to_string(i), 0));
        for (auto& ball : mBalls)
            ball->mState = CBall::STATE_LAUNCHED;
        CReplayMgr sender, receiver;
        ASSERT_TRUE(sender.Init());
        ASSERT_TRUE(receiver.Init());
        SetUpMatch(sender, balls);
        SetUpMatch(receiver, balls);
        // Balls 0 and 1 side by side, touching, creeping along x at 0.3 m/s.
        auto place = [&](uint32_t ms) {
            const float x = 0.3f * float(ms) / 1000.0f - 5.0f;
            balls[0]->setPosition(Ogre::Vector3(x, 0.0f, 0.0f), false);
            balls[1]->setPosition(Ogre::Vector3(x, 0.0f, 0.075f), false);
            for (size_t i = 2; i < n; ++i)
                balls[i]->setPosition(Ogre::Vector3(2.0f, 0.0f, 0.2f * float(i)), false);
            updateSceneGraph();
        };
        place(0);
        const uint32_t start = 1000, limit = BallsRest::kSettleLimitMs, knock = 29973;
        sender.StartCapture(start);
        uint32_t now = 0;
        while (now < limit + 17) {
            now += 17;
            place(now);
            sender.CaptureFrame(start + now);
            if (now >= knock && now - 17 < knock)
                sender.RecordSound(balls[0], ReplaySound::BALL, 0.5f, 1.0f, start + knock);
        }
        sender.EndCapture(start + now);
        CObjnet sent;
        sent.Start(kTypeId);
        const std::vector<CBall*> all = Balls();
        sender.SerializePositions(sent, std::vector<CBall*>(all.end() - long(n), all.end()));
        CObjnet in;
        Received(sent, in);
        bool refused = true;
        ASSERT_GT(receiver.UnserializePositions(in, &refused), 0u);
        ASSERT_FALSE(refused);
        EXPECT_GE(receiver.mDuration, limit);
        ASSERT_EQ(receiver.Sounds().size(), 1u) << "the knock before the limit was dropped";
        EXPECT_EQ(receiver.Sounds()[0].time, knock);
        receiver.DeleteAllEntities();
        sender.DeleteAllEntities();
    }
}
