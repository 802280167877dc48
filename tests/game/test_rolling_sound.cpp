// The rolling sound through a ball's contacts, on OpenAL Soft's null device.
#include "BallListenerScene.h"

#include <functional>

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

// A ball that rolls over the line is hidden there and leaves the physics,
// whose next step ends its ground contact: its roll is gone as soon after as
// a stopping ball's, with no allowance for a hop it never makes -- nor for
// one it makes at the line, leaving the ground a step before it is taken
// out.
TEST_F(RollingSoundTest, ARollEndsWithItsBallTakenOutOfPlayAsWithABallThatStops)
{
    CPhysicObject* body = AddBall("boule 1", Ogre::Vector3(0, 0.0375f, 0), gPhysicMgr.FindMaterial("boule"));
    CKEMSceneNode* node = CKEMSceneGraph::FindNode("boule 1");
    CBall ball(CBall::KIND_BALL, node);
    // Steps of 10 ms until the roll's source is gone, after `end` at 0 ms.
    auto heardFor = [&](const std::function<void(CPhysicBallListener&)>& end) {
        CPhysicBallListener listener(&ball);
        node->setToVisible(true);
        ContactInfo info;
        info.moment = gTimer.mCurrentClock;
        body->setLinearVelocity(Ogre::Vector3(2.5f, 0, 0));
        listener.OnContact(node, mGround, info);
        auto step = [&] {
            gTimer.mCurrentClock += 10;
            gNow += 10;
            gScenaricMgr.Update();
        };
        for (int t = 0; t < 800; t += 10) {   // past the fade in
            listener.OnContactContinue(node, mGround, info);
            step();
        }
        HAL_Sound_CSource* source = listener.mRollingSound->GetSource();
        EXPECT_TRUE(source && source->IsPlaying());
        int ms = 0;
        for (end(listener); listener.mRollingSound->GetSource() && ms < 3000; ms += 10) {
            if (ms == 10 && !node->IsVisible())
                listener.OnContactEnd(node, mGround);
            else if (node->IsVisible())
                listener.OnContactContinue(node, mGround, info);
            step();
        }
        return ms;
    };
    const int stops = heardFor([&](CPhysicBallListener&) { body->setLinearVelocity(Ogre::Vector3::ZERO); });
    EXPECT_GT(stops, 0);
    struct Case {
        const char* what;
        std::function<void(CPhysicBallListener&)> end;
    };
    const Case cases[] = {
        {"hidden, its contact ending", [&](CPhysicBallListener&) { node->setToVisible(false); }},
        {"taken out rolling", [&](CPhysicBallListener& l) { node->setToVisible(false); l.EndRoll(); }},
        {"hopping at the line, taken out as it comes down",
         [&](CPhysicBallListener& l) {
             l.OnContactEnd(node, mGround);
             gTimer.mCurrentClock += 10;
             gScenaricMgr.Update();
             node->setToVisible(false);
             l.EndRoll();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int out = heardFor(c.end);
        EXPECT_LE(out, stops + 10) << "a stopping ball's roll is heard " << stops << " ms";
    }
}
