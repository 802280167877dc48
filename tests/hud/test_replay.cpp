// The replay recorder on a headless scene graph: capture at 16 ms steps,
// playback between recorded frames, the end of a playback, and the LAN body
// of a throw's ball positions (round trip, and bodies a peer must not trust).
#include "NetLayoutPins.h"
#include "NetTestHelpers.h"
#include "SceneGraphTest.h"

#include <CBall.h>
#include <CMainApp.h>
#include <CNetMgr.h>
#include <ControlerTable.h>
#include <DefaultContextSound.h>
#include <CObjnet.h>
#include <CReplayMgr.h>
#include <NetMessages.h>
#include <Platform.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const uint32_t kTypeId = 7;

class ReplayTest : public SceneGraphTest {
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        ASSERT_TRUE(mReplay.Init());
        // The shipped levels of the impacts, which a peer's sounds are held to.
        HitBallGainMin = 0.3f;
        HitBallGainMax = 1.0f;
        HitBallPitchMin = 0.9f;
        HitBallPitchMax = 1.1f;
        HitGroundGainMin = 0.2f;
        HitGroundGainMax = 0.9f;
        HitGroundPitchMin = 0.8f;
        HitGroundPitchMax = 1.0f;
    }
    void TearDown() override
    {
        mReplay.DeleteAllEntities();
        mBalls.clear();
        SceneGraphTest::TearDown();
    }

    CKEMSceneNode* AddNode(const std::string& name, const Ogre::Vector3& position)
    {
        CKEMSceneNode* node = CKEMSceneGraph::CreateNodeByType(9, nullptr, "");
        node->setName(name);
        node->setPosition(position, false);
        updateSceneGraph();
        return node;
    }
    void Move(CKEMSceneNode* node, float x, bool visible = true)
    {
        node->setPosition(Ogre::Vector3(x, 0, 0), false);
        node->setToVisible(visible);
        updateSceneGraph();
    }
    static Ogre::Vector3 WorldPosition(const CKEMSceneNode* node)
    {
        Ogre::Vector3 position;
        node->GetPosition(position, 2);
        return position;
    }
    std::vector<CBall*> Balls()
    {
        std::vector<CBall*> list;
        for (auto& ball : mBalls)
            list.push_back(ball.get());
        return list;
    }
    CKEMSceneNode* AddBall(const std::string& name, float x)
    {
        CKEMSceneNode* node = AddNode(name, Ogre::Vector3(x, 0, 0));
        mBalls.emplace_back(new CBall(CBall::KIND_BALL, node));
        return node;
    }
    // As the match's set-up does it: the balls under their indices, the
    // venue (x and z -10..10, y 0..5, no wall) and the throw limits.
    static void SetUpMatch(CReplayMgr& replay, const std::vector<CKEMSceneNode*>& balls)
    {
        for (size_t i = 0; i < balls.size(); ++i)
            ASSERT_TRUE(replay.AddEntity(balls[i], uint8_t(i)));
        replay.SetVenueBounds(kVenue);
        replay.SetThrowLimits(kTopLaunch, kGravity);
    }
    static const Ogre::AxisAlignedBox kVenue;
    // About what the shipped throw limits give (m/s), and the venues' gravity.
    static constexpr float kTopLaunch = 18.0f;
    static constexpr float kGravity = 9.81f;
    // A body read back as the network layer hands it over.
    static void Received(const CObjnet& sent, CObjnet& in)
    {
        ASSERT_EQ(in.SetData(sent.GetData(), sent.GetSize()), 0);
    }

    CReplayMgr mReplay;
    std::vector<std::unique_ptr<CBall>> mBalls;
};

const Ogre::AxisAlignedBox ReplayTest::kVenue(-10, 0, -10, 10, 5, 10);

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
    Move(a, 7);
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
    EXPECT_NEAR(ra->mRecvPosition.x, 7.0f, 1e-5f);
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
    EXPECT_NEAR(WorldPosition(a).x, 7.0f, 1e-5f);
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
    for (uint32_t t = 1100; t <= 2000; t += 100) {
        Move(a, float(t - 1000) / 100.0f);
        Move(b, 5.0f - float(t - 1000) / 1000.0f);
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
// frame, and no more than the settle limit is ever sent.
TEST_F(ReplayTest, ALongThrowReachesThePeerWholeFromItsLaunch)
{
    struct Case {
        int balls;
        uint32_t thrown;   // ms
    };
    const Case cases[] = {{2, 20000}, {13, 20000}, {13, 30100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balls << " balls, " << c.thrown << " ms");
        // Ball 0's x is the throw's time in seconds; game frames 20 ms apart.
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
            nodes[0]->setPosition(Ogre::Vector3(t / 1000.0f, 0, 0), false);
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
        EXPECT_LE(receiver.mDuration, CReplayMgr::MAX_STREAM_MS);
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

// Writes one ball block by hand: its state and final place, then one frame
// per entry of `frames` (visible byte 1).
void WriteBlock(CObjnet& out, uint8_t index, const std::string& name, int32_t state, const Ogre::Vector3& place,
                const std::vector<Ogre::Vector3>& frames)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(1);
    out.WriteInt(0);
    out.WriteFloat(place.x);
    out.WriteFloat(place.y);
    out.WriteFloat(place.z);
    for (const Ogre::Vector3& frame : frames) {
        out.WriteByte(1);
        out.WriteFloat(frame.x);
        out.WriteFloat(frame.y);
        out.WriteFloat(frame.z);
    }
}

// The same with every place at (x, 0, 0) and the given frame visible bytes.
void WriteBlock(CObjnet& out, uint8_t index, const std::string& name, float x,
                const std::vector<uint8_t>& frameVisible)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(1);
    out.WriteInt(1);
    out.WriteInt(0);
    out.WriteFloat(x);
    out.WriteFloat(0);
    out.WriteFloat(0);
    for (uint8_t v : frameVisible) {
        out.WriteByte(v);
        out.WriteFloat(x);
        out.WriteFloat(0);
        out.WriteFloat(0);
    }
}

// A ball thrown and shown, rolling along x at 0.625 m/s over `frames`
// frames 16 ms apart, on a line of its own.
void WriteRolling(CObjnet& out, uint8_t index, const std::string& name, uint32_t frames)
{
    std::vector<Ogre::Vector3> places;
    for (uint32_t k = 0; k < frames; ++k)
        places.emplace_back(0.01f * float(k), 0.04f, float(index));
    WriteBlock(out, index, name, 1, places.empty() ? Ogre::Vector3(0, 0.04f, 0) : places.back(), places);
}

// Blocks for the balls from `first` on, at rest where they stand, with
// `frames` frames each: a body carries every ball of the match.
void WriteRest(CObjnet& out, const std::vector<CKEMSceneNode*>& balls, size_t first, uint32_t frames)
{
    for (size_t i = first; i < balls.size(); ++i) {
        Ogre::Vector3 at;
        balls[i]->GetPosition(at, 2);
        WriteBlock(out, uint8_t(i), balls[i]->getName(), 1, at, std::vector<Ogre::Vector3>(frames, at));
    }
}

// A sound section as a thrower writes it after the blocks; `count` other
// than the sounds' own for a lying one.
struct SentSound {
    uint32_t time;
    uint8_t kind, ball;
    float gain, pitch;
};
void WriteSounds(CObjnet& out, const std::vector<SentSound>& sounds, uint32_t count = UINT32_MAX)
{
    out.WriteByte(CReplayMgr::SOUNDS_MARK);
    out.WriteUInt(count == UINT32_MAX ? uint32_t(sounds.size()) : count);
    for (const SentSound& s : sounds) {
        out.WriteUInt(s.time);
        out.WriteByte(s.kind);
        out.WriteByte(s.ball);
        out.WriteFloat(s.gain);
        out.WriteFloat(s.pitch);
    }
}

// Two frames of every ball, ball 0 named "x".
void GoodBody(CObjnet& out, const std::vector<CKEMSceneNode*>& balls)
{
    out.WriteUInt(2);
    WriteBlock(out, 0, "x", 1, {1, 1});
    WriteRest(out, balls, 1, 2);
}

// A block at (1, 0, 0) in the given state, its frames shown as given.
void WriteBlockAs(CObjnet& out, uint8_t index, const std::string& name, int32_t state,
                  const std::vector<uint8_t>& frameVisible)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(frameVisible.empty() ? 0 : frameVisible.back());
    out.WriteInt(0);
    for (int k = 0; k < 3; ++k)
        out.WriteFloat(k == 0 ? 1.0f : 0.0f);
    for (uint8_t v : frameVisible) {
        out.WriteByte(v);
        for (int k = 0; k < 3; ++k)
            out.WriteFloat(k == 0 ? 1.0f : 0.0f);
    }
}

// Two frames of a target-ball throw: ball 0 thrown and shown, every other
// ball not thrown yet and hidden.
void TargetThrowBody(CObjnet& out, const std::vector<CKEMSceneNode*>& balls)
{
    out.WriteUInt(2);
    WriteBlock(out, 0, "x", 1, {1, 1});
    for (size_t i = 1; i < balls.size(); ++i)
        WriteBlockAs(out, uint8_t(i), balls[i]->getName(), CBall::STATE_NONE, {0, 0});
}

TEST_F(ReplayTest, LongNamesAreCutAndOnlyOneMeansVisible)
{
    CKEMSceneNode* longName = AddBall(std::string(127, 'n'), 0);
    CKEMSceneNode* b = AddBall("BouleB", 0);
    mReplay.SetVenueBounds(kVenue);
    ASSERT_TRUE(mReplay.AddEntity(longName, 3));
    ASSERT_TRUE(mReplay.AddEntity(b, 4));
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

// Bodies a peer must not be trusted with: each is refused for its own
// reason and the replay of the last good body stays whole. The first group
// does not read whole; the second reads whole but would touch what is not
// the match's ball or put a ball where no ball can be.
TEST_F(ReplayTest, UntrustworthyBodiesAreRejected)
{
    std::vector<CKEMSceneNode*> balls = {AddBall("x", 0), AddBall("y", 0)};
    for (int i = 2; i < int(CReplayMgr::MAX_BALL_BLOCKS); ++i)
        balls.push_back(AddBall("b" + std::to_string(i), 0));
    CKEMSceneNode* ground = AddNode("terrain_collision", Ogre::Vector3::ZERO);
    AddNode("venue_cam", Ogre::Vector3(0, 8, 14));
    SetUpMatch(mReplay, balls);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Ogre::Vector3 inside(1, 0.04f, 2);
    const float edge = kVenue.getMaximum().x + CReplayMgr::BALL_REACH_M;

    struct Case {
        const char* what;
        const char* why;   // part of the reason given
        std::function<void(CObjnet&)> write;
    };
    const Case cases[] = {
        {"count cut short", "no record count", [](CObjnet& out) { out.WriteByte(0); out.WriteByte(0); }},
        {"count beyond the ring", "larger than the ring",
         [](CObjnet& out) { out.WriteUInt(CReplayMgr::CAPACITY); WriteBlock(out, 0, "x", 0, {}); }},
        {"count beyond the frames received", "larger than the frames received",
         [](CObjnet& out) { out.WriteUInt(5); WriteBlock(out, 0, "x", 0, {1}); }},
        {"huge count", "larger than the ring",
         [](CObjnet& out) { out.WriteUInt(0xFFFFFFFFu); WriteBlock(out, 0, "x", 0, {1}); }},
        {"name length beyond the body", "truncated ball block",
         [](CObjnet& out) { out.WriteUInt(0); out.WriteByte(0); out.WriteUInt(0x7FFFFFFF); out.WriteInt(0); }},
        {"block cut in its position", "truncated ball block",
         [](CObjnet& out) {
             out.WriteUInt(0);
             out.WriteByte(0);
             out.WriteString("x");
             out.WriteInt(0);
             out.WriteInt(0);
             out.WriteInt(0);
             out.WriteFloat(0);
         }},
        {"second block cut in its frames", "larger than the frames received",
         [](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "x", 0, {1});
             WriteBlock(out, 1, "y", 0, {});
             out.WriteByte(1);
             out.WriteFloat(0);
         }},
        {"more ball blocks than a match has balls", "more ball blocks",
         [](CObjnet& out) {
             out.WriteUInt(0);
             for (uint32_t i = 0; i <= CReplayMgr::MAX_BALL_BLOCKS; ++i)
                 WriteBlock(out, uint8_t(i), i == 0 ? "x" : i == 1 ? "y" : "b" + std::to_string(i), 0, {});
         }},
        {"frames spaced so that the throw outlasts the settle limit", "longer than a throw lasts",
         [](CObjnet& out) { out.WriteUInt((976u << 16) | 2u); WriteBlock(out, 0, "x", 0, {1, 1}); }},
        {"the widest spacing the word holds", "longer than a throw lasts",
         [](CObjnet& out) { out.WriteUInt(0xFFFF0001u); WriteBlock(out, 0, "x", 0, {1}); }},

        {"NaN final place", "not finite",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(nan, 0, 0), {}); }},
        {"infinite frame place", "not finite",
         [&](CObjnet& out) { out.WriteUInt(1); WriteBlock(out, 0, "x", 1, inside, {Ogre::Vector3(0, -inf, 0)}); }},
        {"a place of 1e30", "out of the venue's reach",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(0, 0, 1e30f), {}); }},
        {"just outside the venue's reach", "out of the venue's reach",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(edge + 1, 0, 0), {}); }},
        {"a bad frame among good ones of the match's balls", "a frame's place",
         [&](CObjnet& out) {
             out.WriteUInt(3);
             WriteBlock(out, 0, "x", 1, inside, {inside, inside, inside});
             WriteBlock(out, 1, "y", 1, inside, {inside, Ogre::Vector3(0, nan, 0), inside});
         }},
        {"the ground's collision node", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "terrain_collision", 1, inside, {}); }},
        {"a camera", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "venue_cam", 1, inside, {}); }},
        {"a ball of the match under another's index", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "x", 1, inside, {}); }},
        {"an index past the match's balls", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 200, "x", 1, inside, {}); }},
        {"a ball named twice", "named twice",
         [&](CObjnet& out) {
             out.WriteUInt(0);
             WriteBlock(out, 0, "x", 1, inside, {});
             WriteBlock(out, 0, "x", 1, inside, {});
         }},
        {"an unknown ball state", "unknown ball state",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 77, inside, {}); }},
        {"one ball of the match only", "ball 0 of the match is missing",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "y", 1, inside, {}); }},
        {"every ball of the match but the last", "is missing",
         [&](CObjnet& out) {
             out.WriteUInt(0);
             for (size_t i = 0; i + 1 < balls.size(); ++i)
                 WriteBlock(out, uint8_t(i), balls[i]->getName(), 1, inside, {});
         }},
        // The sounds after the blocks of a good two-frame body (32 ms of
        // stream), held to what the game's own listener plays: a knock at
        // gain 0.3-1.0 and pitch 0.9-1.1, a landing at 0.2-0.9 and 0.8-1.0.
        {"a sound with a NaN gain", "gain is not finite",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, nan, 1.0f}}); }},
        {"a knock at gain 4", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 4.0f, 1.0f}}); }},
        {"a knock just above the tuning's top", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 1.01f, 1.0f}}); }},
        {"a landing at a knock's top", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, 1.0f, 1.0f}}); }},
        {"a knock at gain 1e30", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 1e30f, 1.0f}}); }},
        {"a knock at pitch 1e-6", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 1e-6f}}); }},
        {"a knock below the click's floor", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 0.85f}}); }},
        {"a landing above its top pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, 0.5f, 1.05f}}); }},
        {"a sound with a pitch of 1e30", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 1e30f}}); }},
        {"a sound with a NaN pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, nan}}); }},
        {"a sound with no pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 0.0f}}); }},
        {"a knock in a target-ball throw of a ball not yet thrown", "not in play",
         [&](CObjnet& out) { TargetThrowBody(out, balls); WriteSounds(out, {{10, 1, 1, 0.5f, 1.0f}}); }},
        {"128 knocks in a target-ball throw of balls not yet thrown", "not in play",
         [&](CObjnet& out) {
             TargetThrowBody(out, balls);
             std::vector<SentSound> knocks;
             for (uint32_t k = 0; k < CReplayMgr::MAX_SOUNDS; ++k)
                 knocks.push_back({10, 1, uint8_t(1 + k % (balls.size() - 1)), 1.0f, 1.0f});
             WriteSounds(out, knocks);
         }},
        {"a landing of a ball out of play, hidden all along", "not in play",
         [&](CObjnet& out) {
             out.WriteUInt(2);
             WriteBlockAs(out, 0, "x", CBall::STATE_OUT, {0, 0});
             WriteRest(out, balls, 1, 2);
             WriteSounds(out, {{20, 0, 0, 0.5f, 1.0f}});
         }},
        {"a sound of a ball the match does not have", "a ball the match does not have",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 200, 0.5f, 1.0f}}); }},
        {"an unknown sound kind", "unknown sound kind",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 9, 0, 0.5f, 1.0f}}); }},
        {"a sound after the end of the throw", "after the end of the throw",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{33, 0, 0, 0.5f, 1.0f}}); }},
        {"a flood of sounds", "more sounds than a throw keeps",
         [&](CObjnet& out) {
             GoodBody(out, balls);
             WriteSounds(out, std::vector<SentSound>(CReplayMgr::MAX_SOUNDS + 1, {10, 0, 0, 0.5f, 1.0f}));
         }},
        {"a sound count beyond the sounds received", "sound count larger",
         [&](CObjnet& out) {
             GoodBody(out, balls);
             WriteSounds(out, {{10, 0, 0, 0.5f, 1.0f}}, 5);
         }},
        {"a ball block after the sounds", "data after the sounds",
         [&](CObjnet& out) {
             out.WriteUInt(2);   // ball 0 rolling, so that its landing is one the game makes
             WriteBlock(out, 0, "x", 1, inside, {Ogre::Vector3(1, 0.04f, 0), inside});
             WriteSounds(out, {{10, 0, 0, 0.5f, 1.0f}});
             WriteRest(out, balls, 1, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good transfer first: a rejected body must leave it whole.
        CObjnet good;
        good.Start(kTypeId);
        good.WriteUInt(2);
        WriteBlock(good, 0, "x", 1, {1, 1});
        WriteRest(good, balls, 1, 2);
        CObjnet in;
        Received(good, in);
        ASSERT_EQ(mReplay.UnserializePositions(in), 2u);

        CObjnet bad;
        bad.Start(kTypeId);
        c.write(bad);
        Received(bad, in);
        std::string why;
        EXPECT_FALSE(mReplay.CheckPositionsBody(in, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(mReplay.UnserializePositions(in), 0u);
        ASSERT_EQ(mReplay.mEntities.GetCount(), int(balls.size()));
        EXPECT_EQ(mReplay.mEntities.GetHead()->mNode, balls[0]);
        EXPECT_EQ(mReplay.mEntities.GetHead()->mRecvPosition.x, 1.0f);
        EXPECT_EQ(mReplay.mWriteIndex, 2u);
        EXPECT_EQ(mReplay.mDuration, 32u);
    }
    EXPECT_EQ(WorldPosition(ground), Ogre::Vector3::ZERO);

    // A long throw on a coarse grid is taken, up to the settle limit: 15
    // frames 1.92 s apart, the ball creeping on all along.
    CObjnet longThrow;
    longThrow.Start(kTypeId);
    longThrow.WriteUInt((119u << 16) | 15u);
    std::vector<Ogre::Vector3> creeping;
    for (int k = 0; k < 15; ++k)
        creeping.emplace_back(1.0f + 0.01f * float(k), 0.04f, 0.0f);
    WriteBlock(longThrow, 0, "x", 1, creeping.back(), creeping);
    WriteRest(longThrow, balls, 1, 15);
    CObjnet longIn;
    Received(longThrow, longIn);
    std::string longWhy;
    EXPECT_TRUE(mReplay.CheckPositionsBody(longIn, &longWhy)) << longWhy;
    EXPECT_EQ(mReplay.UnserializePositions(longIn), 15u);
    EXPECT_EQ(mReplay.mDuration, 15u * 120 * CReplayMgr::PERIOD_MS);

    // The far edge of the reach itself is a place a ball can be.
    CObjnet edgeBody;
    edgeBody.Start(kTypeId);
    edgeBody.WriteUInt(0);
    WriteBlock(edgeBody, 0, "x", 1, Ogre::Vector3(edge, 0, 0), {});
    WriteRest(edgeBody, balls, 1, 0);
    CObjnet in;
    Received(edgeBody, in);
    EXPECT_TRUE(mReplay.CheckPositionsBody(in));

    // Once the match is over its balls are forgotten: nothing is taken.
    mReplay.DeleteAllEntities();
    CObjnet late;
    late.Start(kTypeId);
    late.WriteUInt(0);
    WriteBlock(late, 0, "x", 1, inside, {});
    Received(late, in);
    EXPECT_FALSE(mReplay.CheckPositionsBody(in));
}

// A ball's frames as given, with its state and shown flags; its final place
// is its last frame.
void WriteTrack(CObjnet& out, uint8_t index, const std::string& name, int32_t state,
                const std::vector<Ogre::Vector3>& places, const std::vector<uint8_t>& shown)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(shown.empty() ? 0 : shown.back());
    out.WriteInt(0);
    const Ogre::Vector3 last = places.empty() ? Ogre::Vector3::ZERO : places.back();
    out.WriteFloat(last.x);
    out.WriteFloat(last.y);
    out.WriteFloat(last.z);
    for (size_t k = 0; k < places.size(); ++k) {
        out.WriteByte(shown[k]);
        out.WriteFloat(places[k].x);
        out.WriteFloat(places[k].y);
        out.WriteFloat(places[k].z);
    }
}

// The motion a peer's frames show is held to what the game's throws make:
// only balls in play move, no faster than the fastest launch (twice it for
// a struck ball, plus what gravity adds since the start); an impact needs
// its ball moving, a knock a second boule in play, a wall sound a wall. Such
// bodies are refused whole; one whose balls stand still is played only to
// its rest, as the thrower's throw ends. Real throws, the fastest among
// them, are taken whole.
TEST_F(ReplayTest, APeersFramesMoveOnlyBallsInPlayNoFasterThanAThrow)
{
    const std::vector<std::string> names = {"cochonnet", "boule 1", "boule 2", "boule 3",
                                            "boule 7",   "boule 8", "boule 9"};
    std::vector<CKEMSceneNode*> balls;
    for (size_t i = 0; i < names.size(); ++i)
        balls.push_back(AddBall(names[i], float(i)));
    SetUpMatch(mReplay, balls);

    // Frames 128 ms apart (the spacing of a long throw's body), 242 of them:
    // 31 s, just within the longest stream taken.
    const uint32_t spacing = 128, frames = 242;
    const float dt = spacing / 1000.0f;
    const Ogre::Vector3 pig(0.0f, 0.03f, 0.0f);
    struct Track {
        int32_t state;
        std::vector<Ogre::Vector3> places;
        std::vector<uint8_t> shown;
    };
    // Every ball where it lies, thrown or not, for the whole stream; a
    // rolling one moves for its first second (to frame 8).
    auto lying = [&](size_t i, int32_t state) {
        const Ogre::Vector3 at = i == 0 ? pig : Ogre::Vector3(float(i), 0.04f, 2.0f);
        return Track{state, std::vector<Ogre::Vector3>(frames, at),
                     std::vector<uint8_t>(frames, state == CBall::STATE_LAUNCHED)};
    };
    auto rolling = [&](size_t i, float speed) {
        Track t = lying(i, CBall::STATE_LAUNCHED);
        for (uint32_t k = 0; k < frames; ++k)
            t.places[k].z -= std::min(float(k) * dt, 1.0f) * speed;   // rolls for a second
        return t;
    };
    // The target ball and boule 1 in play, every other boule in the hand.
    auto inPlay = [&]() {
        std::vector<Track> tracks;
        for (size_t i = 0; i < balls.size(); ++i)
            tracks.push_back(lying(i, i <= 1 ? CBall::STATE_LAUNCHED : CBall::STATE_NONE));
        return tracks;
    };
    struct Case {
        const char* what;
        const char* why;   // part of the reason; null: taken
        std::vector<Track> tracks;
        std::vector<SentSound> sounds;
        bool wall = false;
        uint32_t played = frames;   // frames played when taken
    };
    std::vector<Case> cases;

    {
        // Six boules circling the target ball at 4 m/s: they move as balls
        // of a throw can (what the receiver hears of them is held apart).
        Case c{"six boules circling the target ball at 4 m/s for 31 s", nullptr, inPlay(), {}};
        for (size_t i = 1; i <= 6; ++i) {
            c.tracks[i] = lying(i, CBall::STATE_LAUNCHED);
            for (uint32_t k = 0; k < frames; ++k) {
                const float a = 8.0f * float(k) * dt + float(i);   // 4 m/s on a 0.5 m circle
                c.tracks[i].places[k] = pig + Ogre::Vector3(0.5f * std::cos(a), 0.01f, 0.5f * std::sin(a));
            }
        }
        cases.push_back(c);
    }
    {
        Case c{"a boule shown moving before it is thrown", "a ball not thrown moves", inPlay(), {}};
        c.tracks[2] = rolling(2, 3.0f);
        c.tracks[2].state = CBall::STATE_NONE;
        cases.push_back(c);
    }
    {
        Case c{"a boule out of play moving hidden", "a ball out of play moves", inPlay(), {}};
        c.tracks[1] = rolling(1, 3.0f);
        c.tracks[1].state = CBall::STATE_OUT;
        c.tracks[1].shown.assign(frames, 0);
        cases.push_back(c);
    }
    {
        Case c{"a boule leaving at 60 m/s", "faster than a throw can", inPlay(), {}};
        c.tracks[1] = rolling(1, 60.0f);
        cases.push_back(c);
    }
    {
        Case c{"a boule one frame away across the venue", "faster than a throw can", inPlay(), {}};
        c.tracks[1].places[100] = Ogre::Vector3(9.0f, 0.04f, -9.0f);
        cases.push_back(c);
    }
    {
        // 122 knocks of gain 1 every 250 ms while boule 1 is the only boule in play.
        Case c{"knocks of the only boule in play", "a knock without a second boule", inPlay(), {}};
        c.tracks[1] = rolling(1, 0.5f);
        for (uint32_t k = 0; k < 4; ++k)
            c.sounds.push_back({k * 250, ReplaySound::BALL, 1, 1.0f, 1.0f});
        cases.push_back(c);
    }
    {
        Case c{"a knock of the target ball", "a knock without a second boule", inPlay(), {}};
        c.tracks[0] = rolling(0, 2.0f);
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({500, ReplaySound::BALL, 0, 1.0f, 1.0f});
        cases.push_back(c);
    }
    {
        Case c{"a wall impact in a match venue", "a wall sound in a venue without a wall", inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({500, ReplaySound::WALL, 1, 0.5f, 1.0f});
        cases.push_back(c);
    }
    {
        Case c{"a landing of a boule standing still", "does not move around its moment", inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({2000, ReplaySound::GROUND, 1, 0.9f, 1.0f});   // at rest since 1 s
        cases.push_back(c);
    }
    {
        Case c{"a still body of 31 s", nullptr, inPlay(), {}};
        c.played = 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;
        cases.push_back(c);
    }
    {
        // What the game makes: a knock between two boules rolling, a
        // landing of the one thrown, a wall sound on the training ground.
        Case c{"a knock, a landing and a wall sound on the training ground", nullptr, inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.tracks[2] = rolling(2, 1.0f);
        c.sounds = {{300, ReplaySound::GROUND, 1, 0.9f, 1.0f},
                    {700, ReplaySound::BALL, 1, 1.0f, 1.0f},
                    {700, ReplaySound::BALL, 2, 0.5f, 1.0f},
                    {900, ReplaySound::WALL, 2, 0.5f, 1.0f}};
        c.wall = true;
        c.played = 8 + 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;   // rolled to frame 8
        cases.push_back(c);
    }
    {
        // The fastest launch, a head-on shot that sends the target ball off
        // at twice that, and a boule that leaves the venue and falls until
        // the settle limit.
        Case c{"the fastest shot, its struck target ball, a fall of 30 s", nullptr, inPlay(), {}};
        for (uint32_t k = 0; k < frames; ++k) {
            const float t = float(k) * dt;
            c.tracks[1].places[k] = Ogre::Vector3(1.0f, 1.2f, 12.0f - kTopLaunch * std::min(t, 0.5f));
            if (t > 0.5f)
                c.tracks[1].places[k].y -= 0.5f * kGravity * (t - 0.5f) * (t - 0.5f);
            c.tracks[0].places[k].z -= 2.0f * kTopLaunch * std::max(0.0f, std::min(t, 0.6f) - 0.5f);
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mReplay.SetVenueWall(c.wall);
        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt((uint32_t(spacing / CReplayMgr::PERIOD_MS - 1) << 16) | frames);
        for (size_t i = 0; i < balls.size(); ++i)
            WriteTrack(sent, uint8_t(i), names[i], c.tracks[i].state, c.tracks[i].places, c.tracks[i].shown);
        if (!c.sounds.empty())
            WriteSounds(sent, c.sounds);
        CObjnet in;
        Received(sent, in);
        std::string why;
        const bool taken = mReplay.CheckPositionsBody(in, &why);
        if (c.why) {
            EXPECT_FALSE(taken);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(mReplay.UnserializePositions(in), 0u);
            continue;
        }
        ASSERT_TRUE(taken) << why;
        EXPECT_EQ(mReplay.UnserializePositions(in), c.played);
        EXPECT_EQ(mReplay.mDuration, c.played * spacing);
        EXPECT_EQ(mReplay.Sounds().size(), c.sounds.size());
    }
}

// What a throw makes is taken whole, as the thrower's listeners played it;
// what the game never plays is left out, not refused (the rest of the throw
// is still the thrower's): one ball's knocks 50 ms apart or closer, more at
// once than two of the loudest impacts, more within a sample's length than
// three (128 full knocks at one moment play as two).
TEST_F(ReplayTest, APeersSoundsComeNoOftenerThanTheGameMakesThem)
{
    const std::vector<CKEMSceneNode*> balls = {AddBall("boule x", 0), AddBall("boule y", 0), AddBall("boule z", 0)};
    SetUpMatch(mReplay, balls);
    std::vector<SentSound> flood;
    for (uint32_t k = 0; k < CReplayMgr::MAX_SOUNDS; ++k)
        flood.push_back({100, 1, uint8_t(k % 3), 1.0f, 1.0f});
    // A shot into a cluster at 60 frames a second: the striker's knock, the
    // struck balls' knocks on the next ones and their landings, eight
    // impacts within 150 ms summing 2.17, past two loudest.
    const std::vector<SentSound> shot = {{500, 1, 0, 0.62f, 1.0f},  {517, 1, 1, 0.31f, 0.9f},
                                         {533, 0, 0, 0.2f, 0.8f},   {550, 1, 2, 0.33f, 0.9f},
                                         {583, 1, 1, 0.25f, 0.9f},  {600, 0, 2, 0.21f, 0.8f},
                                         {633, 1, 0, 0.05f, 0.9f},  {650, 0, 1, 0.2f, 0.8f}};
    std::vector<std::pair<uint32_t, uint8_t>> wholeShot;
    for (const SentSound& s : shot)
        wholeShot.push_back({s.time, s.ball});
    struct Case {
        const char* what;
        std::vector<SentSound> sent;
        std::vector<std::pair<uint32_t, uint8_t>> kept;   // time, ball
    };
    const Case cases[] = {
        // Real throws: every sound kept.
        {"a knock heard at both balls, a landing, a later knock",
         {{100, 1, 0, 0.96f, 1.0f}, {100, 1, 1, 0.3f, 0.9f}, {350, 0, 2, 0.9f, 0.8f}, {500, 1, 0, 0.5f, 1.1f}},
         {{100, 0}, {100, 1}, {350, 2}, {500, 0}}},
        {"a landing, then a knock heard at both balls over the struck ball's landing",
         {{1188, 0, 1, 0.9f, 0.95f}, {1287, 1, 1, 0.336f, 0.9f}, {1287, 1, 0, 0.3f, 0.9f}, {1287, 0, 1, 0.203f, 0.8f}},
         {{1188, 1}, {1287, 1}, {1287, 0}, {1287, 1}}},
        {"a landing and its bounce two physics steps later",
         {{1023, 0, 1, 0.9f, 1.0f}, {1056, 0, 1, 0.42f, 0.85f}}, {{1023, 1}, {1056, 1}}},
        {"a shot into a cluster", shot, wholeShot},
        {"a full knock while a full knock and landing still play",
         {{100, 1, 0, 1.0f, 0.9f}, {200, 0, 1, 0.9f, 0.8f}, {300, 1, 2, 1.0f, 0.9f}, {360, 1, 2, 1.0f, 0.9f}},
         {{100, 0}, {200, 1}, {300, 2}, {360, 2}}},
        // What the game never plays: left out.
        {"a ball's knocks 20 ms apart",
         {{100, 1, 0, 1.0f, 1.0f}, {120, 1, 0, 1.0f, 1.0f}, {140, 1, 0, 1.0f, 1.0f}, {160, 1, 0, 1.0f, 1.0f}},
         {{100, 0}, {160, 0}}},
        {"128 knocks of every ball at one moment", flood, {{100, 0}, {100, 1}}},
        {"full landings of every ball three at once and every 60 ms",
         {{100, 0, 0, 0.9f, 0.8f}, {100, 0, 1, 0.9f, 0.8f}, {100, 0, 2, 0.9f, 0.8f}, {160, 0, 0, 0.9f, 0.8f},
          {220, 0, 1, 0.9f, 0.8f}, {280, 0, 2, 0.9f, 0.8f}, {360, 0, 0, 0.9f, 0.8f}},
         {{100, 0}, {100, 1}, {160, 0}, {360, 0}}},
        {"sounds out of order", {{400, 1, 0, 1.0f, 1.0f}, {100, 1, 0, 1.0f, 1.0f}, {110, 1, 0, 1.0f, 1.0f}},
         {{100, 0}, {400, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt(100);   // 1.6 s, every ball thrown, shown and rolling
        for (size_t i = 0; i < balls.size(); ++i)
            WriteRolling(sent, uint8_t(i), balls[i]->getName(), 100);
        WriteSounds(sent, c.sent);
        CObjnet in;
        Received(sent, in);
        ASSERT_EQ(mReplay.UnserializePositions(in), 100u);
        std::vector<std::pair<uint32_t, uint8_t>> kept;
        for (const ReplaySound& sound : mReplay.Sounds())
            kept.push_back({sound.time, sound.ball});
        EXPECT_EQ(kept, c.kept);
    }
}

// A body that leaves a ball of the match out is dropped whole: the recorder
// keeps the last whole body, so that what this machine sends for its own
// next throw still carries every ball, and the next whole body is taken.
TEST_F(ReplayTest, ABodyWithoutEveryBallIsDroppedAndLaterBodiesStayWhole)
{
    const std::vector<CKEMSceneNode*> balls = {AddBall("cochonnet", 0.5f), AddBall("boule 1", 1.0f),
                                               AddBall("boule 7", 2.0f)};
    SetUpMatch(mReplay, balls);
    auto receive = [&](const std::function<void(CObjnet&)>& write) {
        CObjnet sent;
        sent.Start(kTypeId);
        write(sent);
        CObjnet in;
        Received(sent, in);
        std::string why;
        const bool taken = mReplay.CheckPositionsBody(in, &why);
        mReplay.UnserializePositions(in);
        return taken ? std::string() : why;
    };
    auto namedInOwnBody = [&]() {
        CObjnet out;
        out.Start(kTypeId);
        mReplay.SerializePositions(out, Balls());
        CObjnet in;
        Received(out, in);
        std::vector<std::string> names;
        const uint32_t count = in.ReadUInt() & 0xFFFFu;
        while (in.HasMoreData() && !in.IsFailed()) {
            char name[CReplayMgr::NAME_SIZE];
            in.ReadByte();
            in.ReadStringInto(name, sizeof(name));
            for (int k = 0; k < 3; ++k)
                in.ReadInt();   // state, visible, physics
            for (uint32_t k = 0; k < 3 + count * 4; ++k)
                (k >= 3 && (k - 3) % 4 == 0) ? (void)in.ReadByte() : (void)in.ReadFloat();   // place, frames
            names.push_back(name);
        }
        return names;
    };
    const std::vector<std::string> all = {"cochonnet", "boule 1", "boule 7"};

    EXPECT_EQ(receive([&](CObjnet& out) { out.WriteUInt(1); WriteRest(out, balls, 0, 1); }), "");
    EXPECT_EQ(namedInOwnBody(), all);

    // A peer's body naming only "boule 7".
    const std::string why = receive([&](CObjnet& out) {
        out.WriteUInt(1);
        WriteBlock(out, 2, "boule 7", 1, Ogre::Vector3(3, 0, 0), {Ogre::Vector3(3, 0, 0)});
    });
    EXPECT_NE(why.find("ball 0 of the match is missing"), std::string::npos) << why;
    ASSERT_EQ(mReplay.mEntities.GetCount(), 3);
    EXPECT_EQ(namedInOwnBody(), all);

    // The next whole body is taken, and so are the ones after it.
    Move(balls[2], 4.0f);
    EXPECT_EQ(receive([&](CObjnet& out) { out.WriteUInt(2); WriteRest(out, balls, 0, 2); }), "");
    EXPECT_EQ(mReplay.mWriteIndex, 2u);
    EXPECT_EQ(namedInOwnBody(), all);
    int taken = 0;
    for (CReplayEntity* e = mReplay.mEntities.GetHead(); e; e = e->mNext)
        taken += e->mBallIndex == 2 && e->mRecvPosition.x == 4.0f;
    EXPECT_EQ(taken, 1);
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

// The ball-position body is part of the wire: a throw written the same way
// (two balls, their frames, a landing and a knock) hashes to the fingerprint
// pinned beside the message revision. A block, a frame or a sound written
// otherwise without the revision raised fails here.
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
    }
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
}

}  // namespace
