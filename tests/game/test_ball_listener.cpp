// The balls' contact listener on a scene without display: impact sounds by
// speed, braking by spin, one sound per ball-on-ball contact, the impact
// listener's notifications, balls brought to rest on a collision-mesh
// ground, and the rolling sound through a throw's contacts.
#include "BallListenerScene.h"

namespace {

// The test channel's clock moves on at every reading.
uint32_t gReadings = 0;
uint32_t MovingClock() { return gNow + ++gReadings; }

}  // namespace

TEST(BallListenerLevel, GainAndPitchFollowTheSquaredSpeed)
{
    const CPhysicBallListener::SoundFamily f{0.2f, 1.0f, 0.8f, 0.8f, 1.2f, 0.4f, 1.0f, 9.0f, 1.0f / 8.0f};
    struct Case {
        float s2, k, gain, pitch;
    } cases[] = {
        {0.0f, 1.0f, 0.2f, 0.8f},     // below the low speed
        {1.0f, 1.0f, 0.2f, 0.8f},     // at the low speed
        {5.0f, 1.0f, 0.6f, 1.0f},     // half way
        {9.0f, 1.0f, 1.0f, 1.2f},     // at the high speed
        {50.0f, 1.0f, 1.0f, 1.2f},    // beyond
        // A glancing ball-on-ball impact scales the level.
        {0.5f, 0.5f, 0.1f, 0.4f},
        {5.0f, 0.5f, 0.3f, 0.5f},
        {20.0f, 0.5f, 0.5f, 0.6f},
        {20.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s2 << " k " << c.k);
        const CPhysicBallListener::SoundLevel level = CPhysicBallListener::Level(f, c.s2, c.k);
        EXPECT_NEAR(level.gain, c.gain, 1e-6f);
        EXPECT_NEAR(level.pitch, c.pitch, 1e-6f);
    }
}

// The knock's level over 0 to 12 m/s with the tuning as shipped (0.3 to 1.0
// over 0.2 to 6 m/s): at every angle a harder knock is never quieter, the
// level does not jump where the range begins or ends, and never passes the top.
TEST(BallListenerLevel, AHarderKnockIsNeverQuieterAtAnyAngle)
{
    const CPhysicBallListener::SoundFamily f{0.3f, 1.0f, 0.7f, 0.9f, 1.1f, 0.2f, 0.04f, 36.0f, 1.0f / 35.96f};
    auto at = [&](float speed, float k) { return CPhysicBallListener::Level(f, speed * speed, k); };
    for (const float k : {0.1f, 0.5f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "k " << k);
        CPhysicBallListener::SoundLevel previous = at(0.0f, k);
        for (int step = 1; step <= 1200; ++step) {
            const float speed = 0.01f * float(step);
            const CPhysicBallListener::SoundLevel level = at(speed, k);
            EXPECT_GE(level.gain, previous.gain) << speed << " m/s";
            EXPECT_GE(level.pitch, previous.pitch) << speed << " m/s";
            EXPECT_LE(level.gain, f.gainMax) << speed << " m/s";
            previous = level;
        }
        for (const float edge : {0.2f, 6.0f}) {
            EXPECT_NEAR(at(edge - 0.001f, k).gain, at(edge + 0.001f, k).gain, 0.001f) << "at " << edge << " m/s";
            EXPECT_NEAR(at(edge - 0.001f, k).pitch, at(edge + 0.001f, k).pitch, 0.001f) << "at " << edge << " m/s";
        }
    }
}

// Landing: the sound by speed, the braking by spin, the impact listener told;
// a ball that lands without speed does nothing at all.
TEST_F(BallListenerTest, LandingSoundBrakingAndNotification)
{
    Ball& b = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    CKEMSceneNode* node = b.ball->mNode;
    struct Case {
        Ogre::Vector3 velocity;
        int effect;
        float value;
        float factor, gain;
    } cases[] = {
        {{0, -2, 0}, CBall::EFFECT_NONE, 1.0f, 1.0f, 0.5f},
        {{3, -1, 0}, CBall::EFFECT_NONE, 0.0f, 1.0f, 1.0f},
        {{0, -1, 0}, CBall::EFFECT_FORWARD, 1.0f, 0.4f, 0.2f},
        {{0, -1, 0}, CBall::EFFECT_FORWARD, 0.0f, 1.0f, 0.2f},
        {{0, -1, 0}, CBall::EFFECT_FORWARD, 0.5f, 0.7f, 0.2f},
        {{0, -1, 0}, CBall::EFFECT_SIDE_LEFT, 1.0f, 0.7f, 0.2f},
        {{0, -1, 0}, CBall::EFFECT_SIDE_RIGHT, 0.0f, 1.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity << " effect " << c.effect << " " << c.value);
        // Each landing a throw of its own.
        gNow += 1000;
        gTimer.mCurrentClock = gNow;
        b.listener->played.clear();
        mImpacts.ground.clear();
        b.ball->mEffect = c.effect;
        b.ball->mEffectValue = c.value;
        b.body->setLinearVelocity(c.velocity);
        ContactInfo info = Now();
        b.listener->OnContact(node, mGround, info);
        ASSERT_EQ(b.listener->played.size(), 1u);
        EXPECT_EQ(b.listener->played[0].name, "hit_ground.wav");
        EXPECT_NEAR(b.listener->played[0].gain, c.gain, 1e-5f);
        EXPECT_TRUE(b.body->getLinearVelocity().positionEquals(c.velocity * c.factor, 1e-4f));
        EXPECT_EQ(mImpacts.ground.size(), 1u);
    }

    b.listener->played.clear();
    mImpacts.ground.clear();
    b.ball->mEffect = CBall::EFFECT_FORWARD;
    b.body->setLinearVelocity(Ogre::Vector3::ZERO);
    ContactInfo info;
    b.listener->OnContact(node, mGround, info);
    EXPECT_TRUE(b.listener->played.empty());
    EXPECT_TRUE(mImpacts.ground.empty());

    // An invisible ball makes no sound but is still reported.
    node->setToVisible(false);
    b.body->setLinearVelocity(Ogre::Vector3(0, -2, 0));
    b.listener->OnContact(node, mGround, info);
    EXPECT_TRUE(b.listener->played.empty());
    EXPECT_EQ(mImpacts.ground.size(), 1u);
}

// Both balls get the same contact record: one sound and one notification,
// on the listener whose report comes first; sounds are at most one per 50 ms.
TEST_F(BallListenerTest, BallOnBallMakesOneSoundPerContact)
{
    Ball& a = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    Ball& c = AddListenedBall("boule 2", Ogre::Vector3(0.075f, 0.0375f, 0));
    CKEMSceneNode* na = a.ball->mNode;
    CKEMSceneNode* nc = c.ball->mNode;
    a.body->setLinearVelocity(Ogre::Vector3::ZERO);
    c.body->setLinearVelocity(Ogre::Vector3(-2, 0, 0));   // head on toward a

    ContactInfo info = InStep(100);
    a.listener->OnContact(na, nc, info);
    c.listener->OnContact(nc, na, info);
    ASSERT_EQ(a.listener->played.size(), 1u);
    EXPECT_TRUE(c.listener->played.empty());
    EXPECT_EQ(a.listener->played[0].name, "hit_ball.wav");
    EXPECT_NEAR(a.listener->played[0].gain, 0.2f + 0.8f * 3.0f / 8.0f, 1e-5f);   // s2 4, k 1
    ASSERT_EQ(mImpacts.balls.size(), 1u);
    EXPECT_EQ(mImpacts.balls[0].first, na);
    EXPECT_EQ(mImpacts.balls[0].second, nc);
    EXPECT_TRUE(info.handled);

    // The pair still touching in the next steps, handed over the other way
    // round (as the physics may): the same contact, neither heard nor told.
    for (uint64_t step : {101, 102}) {
        gNow += 25;
        gTimer.mCurrentClock = gNow;
        ContactInfo again = InStep(step);
        c.listener->OnContactContinue(nc, na, again);
        a.listener->OnContactContinue(na, nc, again);
        EXPECT_TRUE(again.handled);
    }
    EXPECT_EQ(a.listener->played.size() + c.listener->played.size(), 1u);
    EXPECT_EQ(mImpacts.balls.size(), 1u);
    // Another ball within 50 ms of the click: told, not heard; after 50 ms heard.
    Ball& e = AddListenedBall("boule 3", Ogre::Vector3(0, 0.0375f, 0.075f));
    Ball& f = AddListenedBall("boule 4", Ogre::Vector3(0, 0.0375f, -0.075f));
    e.body->setLinearVelocity(Ogre::Vector3(0, 0, -1));
    f.body->setLinearVelocity(Ogre::Vector3(0, 0, 1));
    CKEMSceneNode* ne = e.ball->mNode;
    CKEMSceneNode* nf = f.ball->mNode;
    ContactInfo third = InStep(102);
    a.listener->OnContact(na, ne, third);
    EXPECT_EQ(a.listener->played.size(), 1u);
    EXPECT_EQ(mImpacts.balls.size(), 2u);
    gNow += 1;
    gTimer.mCurrentClock = gNow;
    ContactInfo fourth = InStep(103);
    a.listener->OnContact(na, nf, fourth);
    EXPECT_EQ(a.listener->played.size(), 2u);
    // The first pair missed a step and touches again while the physics still
    // holds it as one contact (a long frame): they parted, a new knock.
    gNow += 60;
    gTimer.mCurrentClock = gNow;
    ContactInfo back = InStep(104);
    c.listener->OnContactContinue(nc, na, back);
    a.listener->OnContactContinue(na, nc, back);
    EXPECT_EQ(a.listener->played.size() + c.listener->played.size(), 3u);
    EXPECT_EQ(mImpacts.balls.size(), 4u);
    // Apart for a while, the first pair meets again: a new knock.
    gNow += 300;
    gTimer.mCurrentClock = gNow;
    ContactInfo later = InStep(400);
    a.listener->OnContact(na, nc, later);
    EXPECT_EQ(a.listener->played.size() + c.listener->played.size(), 4u);

    // Touching the death plate stops the ball.
    TestNode* plate = new TestNode(nullptr, "DeadPhysic");
    a.body->setLinearVelocity(Ogre::Vector3(1, 2, 3));
    a.body->setAngularVelocity(Ogre::Vector3(1, 0, 0));
    ContactInfo onPlate;
    a.listener->OnContact(na, plate, onPlate);
    EXPECT_EQ(a.body->getLinearVelocity(), Ogre::Vector3::ZERO);
    EXPECT_EQ(a.body->getAngularVelocity(), Ogre::Vector3::ZERO);
}

// One knock is one click and one notification, whichever ball's report comes
// first and whichever way round the physics hands the pair over from one
// step to the next (the order turns once the struck ball moves), at a fast
// and a slow machine's frame.
TEST_F(BallListenerTest, OneKnockIsOneClickHoweverThePairIsReported)
{
    const float r = 0.0375f;
    struct Case {
        const char* what;
        bool strikerMadeFirst;   // the bodies' order in the world
        int frameMs;
    } cases[] = {
        {"sent onto a lying ball", true, 17},
        {"sent onto a lying ball made first", false, 17},
        {"sent onto a lying ball, 5 frames a second", true, 200},
        {"sent onto a lying ball made first, 5 frames a second", false, 200},
    };
    int lane = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float z = -6.0f + 4.0f * float(lane);
        const std::string striker = "boule " + std::to_string(2 * lane + 1);
        const std::string lying = "boule " + std::to_string(2 * lane + 2);
        ++lane;
        Ball* s = nullptr;
        Ball* l = nullptr;
        if (c.strikerMadeFirst) {
            s = &AddListenedBall(striker, Ogre::Vector3(-0.5f, r, z));
            l = &AddListenedBall(lying, Ogre::Vector3(0.0f, r, z));
        } else {
            l = &AddListenedBall(lying, Ogre::Vector3(0.0f, r, z));
            s = &AddListenedBall(striker, Ogre::Vector3(-0.5f, r, z));
        }
        s->body->setLinearVelocity(Ogre::Vector3(3.0f, 0, 0));
        mImpacts.balls.clear();
        Play(c.frameMs, 2000);
        EXPECT_EQ(Clicks({s, l}), 1);
        EXPECT_EQ(mImpacts.balls.size(), 1u);
        EXPECT_GT(l->ball->GetWorldPosition().x, 0.1f) << "the lying ball was not reached";
        for (Ball* b : {s, l})
            gPhysicMgr.RemoveObject(b->body);
    }
}

// Two balls that part and meet again knock twice, however long the frames
// that hold both meetings, also when one frame holds both: a striker that
// catches up with the ball it struck once that ball has met another, and two
// balls meeting head on again off a wall 120 or 200 ms after their first
// knock. Each meeting has its own physics step's moment.
TEST_F(BallListenerTest, AKnockThatComesAgainClicksAgain)
{
    const float r = 0.0375f;
    struct Case {
        const char* what;
        float wallGap;   // from the struck ball to a wall behind it; 0: a second lying ball on the ground instead
        int frameMs;
        int againMs;     // from the first meeting to the second
        int leadMs;      // the first frame: where 200 ms frames begin
        bool oneFrame;   // both meetings fall in one frame
    } cases[] = {
        {"the striker catches its ball", 0.0f, 17, 135, 0, false},
        {"the striker catches its ball, 5 frames a second", 0.0f, 200, 135, 0, false},
        {"the striker catches its ball within one frame of 200 ms", 0.0f, 200, 135, 100, true},
        {"head on again 120 ms later", 0.18f, 17, 120, 0, false},
        {"head on again 120 ms later, 5 frames a second", 0.18f, 200, 120, 0, false},
        {"head on again 120 ms later within one frame of 200 ms", 0.18f, 200, 120, 100, true},
        {"head on again 200 ms later", 0.30f, 17, 200, 0, false},
        {"head on again 200 ms later, 5 frames a second", 0.30f, 200, 200, 0, false},
    };
    int lane = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool onGround = c.wallGap == 0.0f;
        // Off the ground and without gravity, a head-on pair meets only
        // itself and the wall.
        gPhysicMgr.SetGravity(onGround ? Ogre::Vector3(0, -9.81f, 0) : Ogre::Vector3::ZERO);
        const Ogre::Vector3 origin(0.0f, onGround ? r : 1.0f, -10.0f + 4.0f * float(lane));
        Ball& s = AddListenedBall("boule " + std::to_string(3 * lane + 1), origin + Ogre::Vector3(-0.5f, 0, 0));
        Ball& l = AddListenedBall("boule " + std::to_string(3 * lane + 2), origin);
        std::vector<CPhysicObject*> made = {s.body, l.body};
        if (onGround) {
            // A second lying ball 7.5 cm on: the struck ball stops against
            // it, and the striker, still rolling, catches it up.
            made.push_back(AddListenedBall("boule " + std::to_string(3 * lane + 3),
                                           origin + Ogre::Vector3(4.0f * r, 0, 0)).body);
        } else {
            // A wall that sends the struck ball straight back.
            made.push_back(AddWall("mur " + std::to_string(lane), origin + Ogre::Vector3(r + c.wallGap + 0.05f, 0, 0),
                                   Ogre::Vector3(0.1f, 1.0f, 1.0f), 1.0f));
        }
        ++lane;
        s.body->setLinearVelocity(Ogre::Vector3(3.0f, 0, 0));
        const uint64_t firstStep = mWorld->GetStepCount();
        Play(c.frameMs, 1400, c.leadMs);
        std::vector<uint64_t> knocks = s.listener->KnocksWith(l.ball->mNode);
        for (uint64_t step : l.listener->KnocksWith(s.ball->mNode))
            knocks.push_back(step);
        std::sort(knocks.begin(), knocks.end());
        EXPECT_EQ(knocks.size(), 2u);
        // The physics steps at 2.5 ms.
        if (knocks.size() == 2) {
            EXPECT_NEAR(double(knocks[1] - knocks[0]) * 2.5, c.againMs, 15.0) << "the meetings are not as meant";
            // The frame a step is run in: the first to feed past its end.
            const auto frameOf = [&](uint64_t step) {
                const double end = double(step - firstStep) * 2.5 - c.leadMs;
                return end <= 0.0 ? 0 : 1 + int((end - 1e-3) / c.frameMs);
            };
            EXPECT_EQ(frameOf(knocks[0]) == frameOf(knocks[1]), c.oneFrame) << "the meetings' frames are not as meant";
        }
        for (CPhysicObject* body : made)
            gPhysicMgr.RemoveObject(body);
    }
}

// The test channel's clock moves on at every reading: a contact read it
// per report, and under a heap of touching balls one frame lasted hours.
// A contact's time is its frame's, however many pairs touch; a row that
// lies pressed together is a knock a pair, not one a step.
TEST_F(BallListenerTest, AHeapOfTouchingBallsLeavesTheClockAlone)
{
    const float r = 0.0375f;
    // A row off the ground, pressed against a wall by a sideways pull.
    gPhysicMgr.SetGravity(Ogre::Vector3(9.81f, 0, 0));
    AddWall("mur", Ogre::Vector3(0.05f, 1.0f, 0), Ogre::Vector3(0.1f, 1.0f, 1.0f), 0.0f);
    std::vector<const Ball*> row;
    for (int i = 0; i < 6; ++i)
        row.push_back(&AddListenedBall("boule " + std::to_string(i + 1), Ogre::Vector3(-r - 2.0f * r * float(i), 1.0f, 0)));
    HalSetTimeSource(&MovingClock);
    gReadings = 0;
    const int frames = 60;
    Play(17, 17 * frames);
    HalSetTimeSource(&FakeClock);
    int reports = 0;
    for (const Ball* b : row)
        reports += b->listener->ballReports;
    EXPECT_GT(reports, 10 * frames) << "the balls hardly touched";
    EXPECT_LE(gReadings, uint32_t(frames)) << "the clock read for " << reports << " reports";
    EXPECT_LE(Clicks(row), 5) << "more than one knock a pair";
    EXPECT_NEAR(row.back()->ball->GetWorldPosition().x, -11.0f * r, 0.005f) << "the row did not lie pressed";
}

// The ball of the throw keeps its speed but goes horizontal against an
// obstacle; the others bounce as the physics says.
TEST_F(BallListenerTest, ThrownBallIsKeptFlatAgainstObstacles)
{
    Ball& b = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    TestNode* wall = new TestNode(nullptr, "mur");
    b.body->setLinearVelocity(Ogre::Vector3(3, 4, 0));
    ContactInfo info;
    b.listener->OnContactContinue(b.ball->mNode, wall, info);
    EXPECT_EQ(b.body->getLinearVelocity(), Ogre::Vector3(3, 4, 0));
    b.ball->mHighlight = 1;
    b.listener->OnContact(b.ball->mNode, wall, info);
    EXPECT_TRUE(b.body->getLinearVelocity().positionEquals(Ogre::Vector3(5, 0, 0), 1e-4f));
}

// A ball sent along a low-friction ground rolls with its rolling sound and
// comes exactly to rest; without the listener it would keep creeping.
TEST_F(BallListenerTest, LaunchedBallRollsAndComesToRest)
{
    Ball& b = AddListenedBall("boule 1", Ogre::Vector3(0, 0.04f, 0));
    Ball& target = AddListenedBall("boule 2", Ogre::Vector3(0, 0.04f, 3), CBall::KIND_TARGET);
    Ball& loose = AddListenedBall("boule 3", Ogre::Vector3(0, 0.04f, -3));
    loose.ball->mNode->SetContactListener(nullptr);
    for (Ball* x : {&b, &target, &loose})
        x->ball->Launch(0.0f, 2.0f, 0.0f, Ogre::Vector3(1, 0, 0));

    bool heardRolling = false;
    int frames = 0;
    while (frames < 1200 && (b.body->getLinearVelocity() != Ogre::Vector3::ZERO ||
                             target.body->getLinearVelocity() != Ogre::Vector3::ZERO)) {
        Frame(1.0f / 60.0f);
        heardRolling = heardRolling || b.listener->rolling;
        ++frames;
    }
    EXPECT_LT(frames, 1200);
    EXPECT_EQ(b.body->getLinearVelocity(), Ogre::Vector3::ZERO);
    EXPECT_EQ(target.body->getLinearVelocity(), Ogre::Vector3::ZERO);
    EXPECT_GT(b.listener->mBall->GetWorldPosition().x, 0.3f);
    EXPECT_NEAR(b.listener->mBall->GetWorldPosition().y, 0.0375f, 0.005f);
    EXPECT_TRUE(heardRolling);
    EXPECT_FALSE(b.listener->rolling);
    ASSERT_FALSE(b.listener->played.empty());
    EXPECT_EQ(b.listener->played[0].name, "hit_ground.wav");
    EXPECT_FALSE(mImpacts.ground.empty());
    // The target ball is stopped too, but never heard landing or reported.
    EXPECT_TRUE(target.listener->played.empty());
    for (CKEMSceneNode* n : mImpacts.ground)
        EXPECT_NE(n, target.ball->mNode);
    // Friction alone leaves the unlistened ball creeping.
    EXPECT_NE(loose.body->getLinearVelocity(), Ogre::Vector3::ZERO);
}

// The listener asks every physics step whether its rolling sound still lives;
// once the scene is cleared it must find the node gone, never touch it, and
// leave a later node of the same name alone.
TEST_F(BallListenerTest, RollingSoundFoundGoneAfterTheSceneIsCleared)
{
    auto listener = std::make_unique<CPhysicBallListener>(nullptr);
    CKEMSceneSound* sound = listener->mRollingSound;
    ASSERT_NE(sound, nullptr);
    const std::string name = sound->getName();
    ASSERT_EQ(CKEMSceneGraph::FindNode(name), sound);
    for (int i = 0; i < 3; ++i)
        listener->OnContactEnd(nullptr, mTerrain);
    EXPECT_EQ(listener->mRollingSound, sound) << "a sound in the scene is kept";

    CKEMSceneGraph::DestroyRootNode();
    CKEMSceneGraph::CreateRootNode();
    mTerrain = nullptr;
    mGround = nullptr;
    listener->OnContactEnd(nullptr, nullptr);
    EXPECT_EQ(listener->mRollingSound, nullptr);
    TestNode* namesake = new TestNode(nullptr, name);
    listener->OnContactEnd(nullptr, nullptr);
    listener.reset();
    EXPECT_EQ(CKEMSceneGraph::FindNode(name), namesake) << "the namesake stays";
}

// A glancing ball-on-ball contact scales the click's pitch toward 0: the
// sample would play tens of times slower, a rumble of seconds. However the
// balls meet, the click plays at most twice its sample's length.
TEST_F(BallListenerTest, AGlancingClickStaysAClick)
{
    Ball& a = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    Ball& c = AddListenedBall("boule 2", Ogre::Vector3(0.075f, 0.0375f, 0));
    struct Case {
        const char* what;
        Ogre::Vector3 self, other;
        float pitchMin;   // the family's tuning
    } cases[] = {
        {"rides on a resting ball", {2, 0, 0}, {0, 0, 0}, 0.8f},
        {"grazed side on", {0, 0, 0}, {0, 0, 7}, 0.8f},
        {"grazed, slow", {0, 0, 0}, {0, 0, 0.06f}, 0.8f},
        {"tuned without a pitch", {0, 0, 0}, {0, 0, 2}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HitBallPitchMin = k.pitchMin;
        HitBallPitchRange = HitBallPitchMax - k.pitchMin;
        a.listener->played.clear();
        a.body->setLinearVelocity(k.self);
        c.body->setLinearVelocity(k.other);
        gNow += 300;
        gTimer.mCurrentClock = gNow;
        ContactInfo info = Meeting();
        a.listener->OnContact(a.ball->mNode, c.ball->mNode, info);
        ASSERT_EQ(a.listener->played.size(), 1u);
        const float pitch = a.listener->played[0].pitch;
        EXPECT_GE(pitch, 0.5f) << "played for " << 1.0f / pitch << " times the sample";
        EXPECT_GE(pitch, std::min(k.pitchMin, HitBallPitchMax));
    }
    // A head-on contact keeps the family's pitch.
    SetFamilies();
    a.listener->played.clear();
    a.body->setLinearVelocity(Ogre::Vector3::ZERO);
    c.body->setLinearVelocity(Ogre::Vector3(-4, 0, 0));
    gNow += 300;
    gTimer.mCurrentClock = gNow;
    ContactInfo info = Meeting();
    a.listener->OnContact(a.ball->mNode, c.ball->mNode, info);
    ASSERT_EQ(a.listener->played.size(), 1u);
    EXPECT_NEAR(a.listener->played[0].pitch, 1.2f, 1e-5f);
}

// Two boules lying against each other, the solver's push leaving each
// slower than the ground lets a ball roll (it stops them where they lie):
// no knock, whichever reports the contact, as a peer's door leaves such a
// knock out. One moving past that speed knocks.
TEST_F(BallListenerTest, BoulesLyingStillAgainstEachOtherDoNotKnock)
{
    Ball& a = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    Ball& c = AddListenedBall("boule 2", Ogre::Vector3(0.075f, 0.0375f, 0));
    ASSERT_GT(VelTresholdStab, 0.0f);
    const float still = 0.8f * VelTresholdStab, moving = 1.2f * VelTresholdStab;
    const struct {
        const char* what;
        Ogre::Vector3 self, other;
        size_t knocks;
    } cases[] = {
        {"both at rest", Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, 0},
        {"both pushed by the solver", {still, 0, 0}, {-still, 0, 0}, 0},
        {"one rolling into the other", Ogre::Vector3::ZERO, {-moving, 0, 0}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (bool firstReports : {true, false}) {
            a.listener->played.clear();
            c.listener->played.clear();
            a.body->setLinearVelocity(k.self);
            c.body->setLinearVelocity(k.other);
            gNow += 300;
            gTimer.mCurrentClock = gNow;
            ContactInfo info = Meeting();
            if (firstReports)
                a.listener->OnContact(a.ball->mNode, c.ball->mNode, info);
            else
                c.listener->OnContact(c.ball->mNode, a.ball->mNode, info);
            EXPECT_EQ(a.listener->played.size() + c.listener->played.size(), k.knocks);
        }
    }
}

// A moving ball knocks a lying one: whichever ball's listener hears the
// contact first, the click has the same level, louder the harder the knock
// and never silent for a direct hit (a carreau coming down onto a ball).
TEST_F(BallListenerTest, AKnockSoundsTheSameFromEitherBallAndLouderTheHarder)
{
    // Clicks up to 12 m/s, so that 10 m/s is still below the loudest.
    HitBallVelocityMin = 0.2f;
    HitBallVelocityMax = 12.0f;
    HitBallVelocityMin2 = 0.04f;
    HitBallVelocityMax2 = 144.0f;
    HitBallInvVelocityRange2 = 1.0f / (144.0f - 0.04f);
    Ball& lying = AddListenedBall("boule 1", Ogre::Vector3(0, 0.0375f, 0));
    Ball& striker = AddListenedBall("boule 2", Ogre::Vector3(0, 0.0375f, 0));
    CKEMSceneNode* nl = lying.ball->mNode;
    CKEMSceneNode* ns = striker.ball->mNode;
    const float d = 0.075f;   // touching
    struct Case {
        const char* what;
        Ogre::Vector3 from;   // the striker's place, unit vector from the lying ball
        Ogre::Vector3 way;    // the striker's direction of travel
    } cases[] = {
        {"rolled straight on", {1, 0, 0}, {-1, 0, 0}},
        {"a carreau coming down", Ogre::Vector3(1, 3, 0).normalisedCopy(), Ogre::Vector3(-1, -3, 0).normalisedCopy()},
        {"off the side", Ogre::Vector3(1, 0, 1).normalisedCopy(), {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float previous = 0.0f;
        for (const float speed : {2.0f, 6.0f, 10.0f}) {
            SCOPED_TRACE(testing::Message() << speed << " m/s");
            float gains[2];
            for (const bool strikerFirst : {true, false}) {
                nl->setPosition(Ogre::Vector3(0, 0.0375f, 0), true);
                ns->setPosition(Ogre::Vector3(0, 0.0375f, 0) + c.from * d, true);
                lying.body->setLinearVelocity(Ogre::Vector3::ZERO);
                striker.body->setLinearVelocity(c.way * speed);
                lying.listener->played.clear();
                striker.listener->played.clear();
                gNow += 300;
                gTimer.mCurrentClock = gNow;
                ContactInfo info = Meeting();
                if (strikerFirst) {
                    striker.listener->OnContact(ns, nl, info);
                    lying.listener->OnContact(nl, ns, info);
                } else {
                    lying.listener->OnContact(nl, ns, info);
                    striker.listener->OnContact(ns, nl, info);
                }
                RecordingListener* first = strikerFirst ? striker.listener.get() : lying.listener.get();
                ASSERT_EQ(lying.listener->played.size() + striker.listener->played.size(), 1u);
                ASSERT_EQ(first->played.size(), 1u);
                gains[strikerFirst ? 0 : 1] = first->played[0].gain;
            }
            EXPECT_NEAR(gains[0], gains[1], 1e-5f) << "striker first against lying ball first";
            EXPECT_GT(gains[0], previous) << "no louder than a softer knock";
            previous = gains[0];
        }
    }
    // Head on at 10 m/s: k is 1, the family's level for that speed.
    EXPECT_NEAR(CPhysicBallListener::ContactFactor(Ogre::Vector3(-10, 0, 0), Ogre::Vector3(0.075f, 0, 0)), 1.0f, 1e-6f);
}

TEST(BallListenerLevel, TheContactFactorIsOfTheLineBetweenTheCentres)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Ogre::Vector3 relative, between;
        float k;
    } cases[] = {
        {"head on", {3, 0, 0}, {-0.075f, 0, 0}, 1.0f},
        {"at 60 degrees", {1, 0, 0}, {0.5f, 0.8660254f, 0}, 0.5f},
        {"grazing", {0, 0, 4}, {0.075f, 0, 0}, 0.0f},
        {"no relative speed", {0, 0, 0}, {0.075f, 0, 0}, 0.0f},
        {"one place", {2, 0, 0}, {0, 0, 0}, 0.0f},
        {"huge speed", {1e30f, 0, 1e30f}, {0.075f, 0, 0}, 0.7071068f},
        {"not a number", {nan, 0, 0}, {0.075f, 0, 0}, 0.0f},
        {"infinite", {inf, 0, 0}, {0.075f, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float k = CPhysicBallListener::ContactFactor(c.relative, c.between);
        EXPECT_NEAR(k, c.k, 1e-5f);
        EXPECT_NEAR(CPhysicBallListener::ContactFactor(-c.relative, -c.between), k, 1e-6f) << "from the other ball";
    }
}

// The listeners play under the pace a peer holds their sounds to, so the
// peers hear all the thrower heard: a landing's bounce two physics steps
// later is heard, a third full landing at the same moment is not (two
// loudest at once), and a ball's knock within 50 ms of its last is not.
TEST_F(BallListenerTest, TheListenersKeepThePaceAPeerHoldsTheirSoundsTo)
{
    const float r = 0.0375f;
    Ball& a = AddListenedBall("boule 1", Ogre::Vector3(0, r, 0));
    Ball& b = AddListenedBall("boule 2", Ogre::Vector3(1, r, 0));
    Ball& c = AddListenedBall("boule 3", Ogre::Vector3(2, r, 0));
    Ball& d = AddListenedBall("boule 4", Ogre::Vector3(2.075f, r, 0));
    auto at = [](uint32_t ms) {
        gNow = ms;
        gTimer.mCurrentClock = ms;
    };
    auto land = [&](Ball& ball, float speed) {
        ball.body->setLinearVelocity(Ogre::Vector3(0, -speed, 0));
        ContactInfo info = Now();
        ball.listener->OnContact(ball.ball->mNode, mGround, info);
    };
    auto heard = [](const Ball& ball) { return ball.listener->played.size(); };

    at(5000);
    land(a, 3.0f);   // full gain
    at(5033);
    land(a, 2.0f);   // the bounce, gain 0.5
    EXPECT_EQ(heard(a), 2u);

    at(7000);
    land(a, 3.0f);
    land(b, 3.0f);
    land(c, 3.0f);
    EXPECT_EQ(heard(a) + heard(b) + heard(c), 4u);
    EXPECT_EQ(heard(c), 0u);

    // Knocks of c on d, then on another ball 40 and 60 ms later.
    at(9000);
    c.body->setLinearVelocity(Ogre::Vector3(2, 0, 0));
    d.body->setLinearVelocity(Ogre::Vector3::ZERO);
    ContactInfo first = Now();
    c.listener->OnContact(c.ball->mNode, d.ball->mNode, first);
    EXPECT_EQ(heard(c), 1u);
    Ball& e = AddListenedBall("boule 5", Ogre::Vector3(2, r, 0.075f));
    Ball& f = AddListenedBall("boule 6", Ogre::Vector3(2, r, -0.075f));
    at(9040);
    ContactInfo second = Now();
    c.listener->OnContact(c.ball->mNode, e.ball->mNode, second);
    EXPECT_EQ(heard(c), 1u);
    at(9060);
    ContactInfo third = Now();
    c.listener->OnContact(c.ball->mNode, f.ball->mNode, third);
    EXPECT_EQ(heard(c), 2u);
}
