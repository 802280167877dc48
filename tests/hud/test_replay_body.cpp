// The LAN body of a throw's ball positions as the recorder writes and reads
// it: round trip, pace, sounds, long throws, long names and the wire pin.
#include "ReplayTestUtil.h"

#include <COdeWorld.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <CPhysicsSystemODE.h>

#include <cstring>

namespace {

using namespace replaytest;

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
