// The balls' contact listener on a scene without display: impact sounds by
// speed, braking by spin, one sound per ball-on-ball contact, the impact
// listener's notifications, balls brought to rest on a collision-mesh
// ground, and the rolling sound through a throw's contacts.
#include "CollisionMeshTestUtil.h"
#include "SceneText.h"
#include "WaveTestUtil.h"

#include <CBall.h>
#include <CImpactListener.h>
#include <CKEMSceneCollisionMesh.h>
#include <CKEMSceneSound.h>
#include <CPhysicBallListener.h>
#include <CPhysicMaterial.h>
#include <CScenaricMgr.h>
#include <CSoundMgr.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <PhysicTricksEffects.h>

#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace scenetext;

namespace {

struct Played {
    std::string name;
    float gain, pitch;
};

// Records the sounds instead of playing them, and what each knock is with.
class RecordingListener : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3&) override
    {
        played.push_back({name, gain, pitch});
        if (std::string(name) == "hit_ball.wav")
            knocks.push_back({mReporting, mReportStep});
    }
    void UpdateRollingSound(bool on, float, float, const Ogre::Vector3&) override { rolling = on; }
    void OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        Note(other, info);
        CPhysicBallListener::OnContact(node, other, info);
    }
    void OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        Note(other, info);
        CPhysicBallListener::OnContactContinue(node, other, info);
    }
    // The knocks with `other`, by the physics step they were heard in.
    std::vector<uint64_t> KnocksWith(const CKEMSceneNode* other) const
    {
        std::vector<uint64_t> steps;
        for (const auto& k : knocks)
            if (k.first == other)
                steps.push_back(k.second);
        return steps;
    }

    std::vector<Played> played;
    std::vector<std::pair<const CKEMSceneNode*, uint64_t>> knocks;
    int ballReports = 0;
    bool rolling = false;

private:
    void Note(const CKEMSceneNode* other, const ContactInfo& info)
    {
        mReporting = other;
        mReportStep = info.step;
        ballReports += other && other->getName().compare(0, 5, "boule") == 0;
    }
    const CKEMSceneNode* mReporting = nullptr;
    uint64_t mReportStep = 0;
};

class ImpactRecorder : public CImpactListener {
public:
    void OnImpact(CKEMSceneNode* ball, float, float, float) override { ground.push_back(ball); }
    void OnImpactWithObject(CKEMSceneNode* ball, CKEMSceneNode* other, float, float, float) override
    {
        balls.push_back({ball, other});
    }
    std::vector<CKEMSceneNode*> ground;
    std::vector<std::pair<CKEMSceneNode*, CKEMSceneNode*>> balls;
};

uint32_t gNow = 1000;
uint32_t FakeClock() { return gNow; }
// The test channel's clock moves on at every reading.
uint32_t gReadings = 0;
uint32_t MovingClock() { return gNow + ++gReadings; }

// A flat 20 m collision-mesh ground under the node "terrain" (as in the
// venues) and balls on it whose contacts go to recording listeners.
class BallListenerTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        AddTestMeshes();
        ASSERT_TRUE(gPhysicMgr.LoadSettingsAndMaterials(
            Root(Settings(1.0f / 400.0f) + Material("terrain", 0.1f, 0.1f) + Material("boule", 10.0f, 0.3f)).c_str()));
        mSaved = {HitGround, HitBall, HitWall, Roll};
        mSavedStab = VelTresholdStab;
        mSavedRetro = {RetroBrakeFactor, RetroBrakeComplement, LateralBrakeFactor, LateralBrakeComplement};
        HitGround = "hit_ground.wav";
        HitBall = "hit_ball.wav";
        HitWall = "hit_wall.wav";
        Roll = "roll.wav";
        VelTresholdStab = 0.05f;
        RetroBrakeFactor = 0.4f;
        RetroBrakeComplement = 0.6f;
        LateralBrakeFactor = 0.7f;
        LateralBrakeComplement = 0.3f;
        SetFamilies();
        gNow = 1000;
        gTimer.mCurrentClock = gNow;   // the contacts' frame clock
        HalSetTimeSource(&FakeClock);

        mTerrain = new TestNode(nullptr, "terrain");
        mGround = new CKEMSceneCollisionMesh(mTerrain, "ground.mesh");
        mGround->setName("terrain_collision");
        mGround->setResource("ground.mesh", gPhysicMgr.FindMaterial("terrain"));
    }
    void TearDown() override
    {
        for (auto& b : mBalls) {
            if (b.ball->mNode->GetContactListener() == b.listener.get())
                b.ball->mNode->SetContactListener(nullptr);
            b.listener.reset();
            b.ball.reset();
        }
        mBalls.clear();
        HalSetTimeSource(nullptr);
        gTimer.mCurrentClock = 0;
        gTimer.mGameTime = gTimer.mPreviousGameTime = 0;
        gTimer.mGameDeltaMs = gTimer.mGameDeltaS = 0.0f;
        HitGround = mSaved[0];
        HitBall = mSaved[1];
        HitWall = mSaved[2];
        Roll = mSaved[3];
        VelTresholdStab = mSavedStab;
        RetroBrakeFactor = mSavedRetro[0];
        RetroBrakeComplement = mSavedRetro[1];
        LateralBrakeFactor = mSavedRetro[2];
        LateralBrakeComplement = mSavedRetro[3];
        PhysicsSceneTest::TearDown();
    }

    // Speeds 1..3 m/s; gains 0.2..1.0, pitches 0.8..1.2, for every family.
    static void SetFamilies()
    {
#define SET_FAMILY(f)                                                                               \
    f##GainMin = 0.2f; f##GainMax = 1.0f; f##GainRange = 0.8f;                                       \
    f##PitchMin = 0.8f; f##PitchMax = 1.2f; f##PitchRange = 0.4f;                                    \
    f##VelocityMin = 1.0f; f##VelocityMax = 3.0f; f##VelocityMin2 = 1.0f; f##VelocityMax2 = 9.0f;    \
    f##InvVelocityRange2 = 1.0f / 8.0f;
        SET_FAMILY(HitGround)
        SET_FAMILY(HitBall)
        SET_FAMILY(RollGround)
#undef SET_FAMILY
    }

    struct Ball {
        std::unique_ptr<CBall> ball;
        std::unique_ptr<RecordingListener> listener;
        CPhysicObject* body;
    };
    Ball& AddListenedBall(const std::string& name, const Ogre::Vector3& position, int kind = CBall::KIND_BALL)
    {
        CPhysicObject* body = AddBall(name, position, gPhysicMgr.FindMaterial("boule"));
        CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
        Ball b;
        b.ball.reset(new CBall(kind, node));
        b.listener.reset(new RecordingListener(b.ball.get()));
        b.listener->mImpactListener = &mImpacts;
        node->SetContactListener(b.listener.get());
        b.body = body;
        mBalls.push_back(std::move(b));
        return mBalls.back();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(1.0f / 60.0f);
    }
    // Frames of `ms` (the first of `lead` when given) for `total` ms, the
    // frame clock and the game time moving with them as the main loop moves
    // them before the physics steps.
    void Play(int ms, int total, int lead = 0)
    {
        for (int t = 0, frame = ms; t < total; t += frame) {
            frame = t == 0 && lead > 0 ? lead : ms;
            gNow += uint32_t(frame);
            gTimer.mCurrentClock = gNow;
            gTimer.mPreviousGameTime = gTimer.mGameTime;
            gTimer.mGameTime += uint32_t(frame);
            gTimer.mGameDeltaMs = float(frame);
            Frame(float(frame) / 1000.0f);
        }
    }
    // A report fed by hand, as the physics makes it in step `step`, whose
    // moment is the test's clock.
    static ContactInfo InStep(uint64_t step)
    {
        ContactInfo info;
        info.step = step;
        info.moment = gNow;
        return info;
    }
    static ContactInfo Now() { return InStep(0); }
    // A hand-fed report of a new meeting: steps after any before.
    ContactInfo Meeting()
    {
        mHandStep += 1000;
        return InStep(mHandStep);
    }
    int Clicks(const std::vector<const Ball*>& balls) const
    {
        int clicks = 0;
        for (const Ball* b : balls)
            for (const Played& p : b->listener->played)
                clicks += p.name == "hit_ball.wav";
        return clicks;
    }
    // A static box of `size` centred at `at` (a wall off the ground).
    CPhysicObject* AddWall(const std::string& name, const Ogre::Vector3& at, const Ogre::Vector3& size, float bounce)
    {
        if (!gPhysicMgr.FindMaterial("mur"))
            gPhysicMgr.AddMaterial(new CPhysicMaterial("mur", 0.0f, 0.0f, 0.01f, 0.001f, 0.001f, bounce, 0.1f, 0.001f, 0.5f));
        TestNode* wall = new TestNode(nullptr, name);
        wall->setPosition(at, false);
        CPhysicObject* box = new CPhysicObject(CPhysicObject::STATIC_ACTOR);
        wall->attachPhysicObject(box);
        box->SetBoxShape(size);
        box->BuildShapes(CPhysicObject::SHAPE_BOX, gPhysicMgr.FindMaterial("mur"));
        return box;
    }

    TestNode* mTerrain = nullptr;
    CKEMSceneCollisionMesh* mGround = nullptr;
    ImpactRecorder mImpacts;
    std::deque<Ball> mBalls;
    std::vector<const char*> mSaved;
    float mSavedStab = 0.0f;
    std::vector<float> mSavedRetro;
    uint64_t mHandStep = 0;
};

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
    CKEMSceneNode* ne = AddListenedBall("boule 3", Ogre::Vector3(0, 0.0375f, 0.075f)).ball->mNode;
    CKEMSceneNode* nf = AddListenedBall("boule 4", Ogre::Vector3(0, 0.0375f, -0.075f)).ball->mNode;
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
        {"grazed, slow", {0, 0, 0}, {0, 0, 1e-4f}, 0.8f},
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

namespace {

// The rolling loop in a resource location of its own, indexed once.
void ProvideRollSound()
{
    static bool provided = false;
    if (provided)
        return;
    const std::string dir =
        (std::filesystem::temp_directory_path() / "tavirelo_roll_sound" / std::to_string(long(getpid()))).string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/roll.wav", SilenceWave(300)));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir, "FileSystem", "RollSound");
    provided = true;
}

// One row of a ball's contacts: on the ground or not, its speed, how long,
// and what the rolling sound must do meanwhile.
enum Heard { ANY, ROLLS, ENDS };
struct Row {
    const char* what;
    bool ground;
    float speed;   // m/s along x
    int ms;
    Heard heard;
};

}  // namespace

// The listener's own rolling node on OpenAL Soft's null device, fed a ball's
// contacts step by step as the physics reports them.
class RollingSoundTest : public BallListenerTest {
protected:
    void SetUp() override
    {
        BallListenerTest::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 0);
        gSoundMgr.SetDeviceName(nullptr);
        if (!gSoundMgr.Init())
            GTEST_SKIP() << "no OpenAL device, not even the null one";
        ProvideRollSound();
        gTimer.mCurrentClock = 10000;
    }
    void TearDown() override
    {
        BallListenerTest::TearDown();   // the listeners take their sounds along
        gSoundMgr.Term();
        gTimer.mCurrentClock = 0;
    }

    // Plays the rows through a real listener; every 10 ms step is one physics
    // step's contact report and one frame of the scripted-node manager.
    void Play(const std::vector<Row>& rows)
    {
        CPhysicObject* body = AddBall("boule 1", Ogre::Vector3(0, 0.0375f, 0), gPhysicMgr.FindMaterial("boule"));
        CKEMSceneNode* node = CKEMSceneGraph::FindNode("boule 1");
        CBall ball(CBall::KIND_BALL, node);
        CPhysicBallListener listener(&ball);
        CKEMSceneSound* roll = listener.mRollingSound;
        bool onGround = false;
        float groundSpeed = 0.0f;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            float lastGain = 2.0f;
            for (int t = 0; t < row.ms; t += 10) {
                body->setLinearVelocity(Ogre::Vector3(row.speed, 0, 0));
                ContactInfo info;
                info.moment = gTimer.mCurrentClock;
                // The landing's step is the impact's; the roll is its next.
                const bool landing = row.ground && !onGround;
                if (landing)
                    listener.OnContact(node, mGround, info);
                else if (row.ground)
                    listener.OnContactContinue(node, mGround, info);
                else if (onGround)
                    listener.OnContactEnd(node, mGround);
                onGround = row.ground;
                if (row.ground)
                    groundSpeed = row.speed;
                gTimer.mCurrentClock += 10;
                gNow += 10;
                gScenaricMgr.Update();

                HAL_Sound_CSource* source = roll->GetSource();
                if (row.heard == ROLLS && !landing) {
                    ASSERT_NE(source, nullptr) << "at " << t << " ms";
                    EXPECT_TRUE(source->IsPlaying()) << "at " << t << " ms";
                    const float due =
                        CPhysicBallListener::Level(CPhysicBallListener::RollGroundFamily(), groundSpeed * groundSpeed).gain;
                    ASSERT_NEAR(source->GetGain(), due, 1e-4f) << "at " << t << " ms";
                } else if (row.heard == ENDS && source) {
                    EXPECT_LE(source->GetGain(), lastGain) << "at " << t << " ms";
                    lastGain = source->GetGain();
                }
            }
            if (row.heard == ENDS) {
                EXPECT_EQ(roll->GetSource(), nullptr) << "still heard at the end";
            }
        }
    }
};

// A landing, bounces of 50 to 300 ms, a roll at 1 m/s, slowing, a stop: the
// roll plays at its level for the ball's speed throughout, and fades only
// after the stop.
TEST_F(RollingSoundTest, TheRollFollowsItsBallThroughBouncesToTheStop)
{
    Play({
        {"thrown", false, 4.0f, 300, ANY},
        {"first landing", true, 2.5f, 500, ANY},   // the loop fades in
        {"rolls", true, 2.5f, 200, ROLLS},
        {"a short bounce", false, 2.5f, 50, ROLLS},
        {"lands", true, 2.2f, 300, ROLLS},
        {"a long bounce", false, 2.2f, 300, ROLLS},
        {"lands again", true, 2.0f, 300, ROLLS},
        {"rolls at 1 m/s", true, 1.0f, 2000, ROLLS},
        {"slows", true, 0.5f, 500, ROLLS},
        {"stops", true, 0.0f, 600, ENDS},
    });
}

// A ball knocked off the ground: back down while its roll fades, the roll
// picks up at its level at once; gone for longer than the fade, it ends and
// starts again at the next landing.
TEST_F(RollingSoundTest, ABallKnockedOffTheGroundIsHeardAgainWhenItIsBack)
{
    Play({
        {"hit at rest", true, 1.5f, 800, ANY},
        {"rolls", true, 1.5f, 300, ROLLS},
        {"knocked up", false, 1.5f, 600, ANY},   // past a bounce: it fades
        {"back down", true, 1.8f, 300, ROLLS},
        {"knocked up high", false, 1.8f, 1500, ENDS},
        {"lands", true, 1.5f, 500, ANY},
        {"rolls on", true, 1.5f, 500, ROLLS},
        {"stops", true, 0.0f, 600, ENDS},
    });
}

// The roll is one of the game's sounds: the "Son" volume governs it, the
// music's does not.
TEST_F(RollingSoundTest, TheRollFollowsTheSoundVolumeNotTheMusic)
{
    CPhysicObject* body = AddBall("boule 1", Ogre::Vector3(0, 0.0375f, 0), gPhysicMgr.FindMaterial("boule"));
    CKEMSceneNode* node = CKEMSceneGraph::FindNode("boule 1");
    CBall ball(CBall::KIND_BALL, node);
    CPhysicBallListener listener(&ball);
    body->setLinearVelocity(Ogre::Vector3(1, 0, 0));
    ContactInfo info;
    info.moment = gTimer.mCurrentClock;
    listener.OnContact(node, mGround, info);
    for (int t = 0; t < 600; t += 10) {   // past the fade in
        listener.OnContactContinue(node, mGround, info);
        gTimer.mCurrentClock += 10;
        gNow += 10;
        gScenaricMgr.Update();
    }
    HAL_Sound_CSource* roll = listener.mRollingSound->GetSource();
    ASSERT_NE(roll, nullptr);
    const float level = CPhysicBallListener::Level(CPhysicBallListener::RollGroundFamily(), 1.0f).gain;
    ASSERT_GT(level, 0.0f);
    struct Case {
        int music, sound;
        float heard;
    } cases[] = {
        {0, 10, level},
        {10, 0, 0.0f},
        {0, 5, level * CSoundMgr::VolumeToGain(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << ", sound " << c.sound);
        gSoundMgr.SetMusicVolume(c.music);
        gSoundMgr.SetSoundVolume(c.sound);
        listener.OnContactContinue(node, mGround, info);
        EXPECT_TRUE(roll->IsPlaying());
        EXPECT_NEAR(roll->GetEffectiveGain(), c.heard, 1e-6f);
    }
    gSoundMgr.SetMusicVolume(10);
    gSoundMgr.SetSoundVolume(10);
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
