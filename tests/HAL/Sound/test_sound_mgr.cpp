// The sound manager on OpenAL Soft's null device (no sound card needed):
// volumes, shared buffers, voices, listeners, and running without a device.
#include "WaveTestUtil.h"

#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <HalTimer.h>
#include <Platform.h>

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

uint32_t gNow = 1000;
uint32_t TestClock() { return gNow; }

Ogre::Matrix4 At(float x, float y, float z)
{
    Ogre::Matrix4 m = Ogre::Matrix4::IDENTITY;
    m.setTrans(Ogre::Vector3(x, y, z));
    return m;
}

ALint VoiceState(const HAL_Sound_CSource* s)
{
    ALint state = 0;
    alGetSourcei(s->GetVoiceId(), AL_SOURCE_STATE, &state);
    return state;
}

float VoiceGain(const HAL_Sound_CSource* s)
{
    ALfloat gain = -1.0f;
    alGetSourcef(s->GetVoiceId(), AL_GAIN, &gain);
    return gain;
}

// The voice's place in its sound once OpenAL's mixer, which runs on a thread
// of its own at the wall clock's pace, has moved it past `from`: waited for,
// not guessed with a sleep that a loaded machine outlasts. -1 when it never
// moves (a held or unstarted voice); the bound only keeps that from hanging.
ALint OffsetPast(const HAL_Sound_CSource* s, ALint from)
{
    for (int look = 0; look < 5000; ++look) {
        ALint at = -1;
        alGetSourcei(s->GetVoiceId(), AL_SAMPLE_OFFSET, &at);
        if (at > from)
            return at;
        PlatSleep(2);
    }
    return -1;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ResetManagerState()
{
    for (int i = 0; i < CSoundPool::MAX_LISTENERS; ++i)
        gSoundMgr.SetListener(nullptr, i);
    gSoundMgr.GetPool().SetWorldScale(1.0f);
    gSoundMgr.SetMusicVolume(10);
    gSoundMgr.SetSoundVolume(10);
}

}  // namespace

class SoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OpenAL Soft's mixer without output: CI machines have no sound card.
        setenv("ALSOFT_DRIVERS", "null", 0);
        gNow = 1000;
        HalSetTimeSource(&TestClock);
        gSoundMgr.SetDeviceName(nullptr);
        if (!gSoundMgr.Init())
            GTEST_SKIP() << "no OpenAL device, not even the null one";

        // One folder per test: ctest runs tests as parallel processes.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mDir = std::string(KEM_TEST_BINARY_DIR) + "/sound_media/" + info->name();
        std::filesystem::create_directories(mDir);
        ASSERT_TRUE(WriteFile(Path("half.wav"), SilenceWave(500)));
        ASSERT_TRUE(WriteFile(Path("other.wav"), SilenceWave(200)));
        std::vector<unsigned char> broken = SilenceWave(100);
        broken.resize(30);
        ASSERT_TRUE(WriteFile(Path("broken.wav"), broken));
    }
    void TearDown() override
    {
        ResetManagerState();
        gSoundMgr.Term();
        HalSetTimeSource(nullptr);
        CSceneMgr::Services() = CSceneMgrServices();
    }

    std::string Path(const std::string& name) const { return mDir + "/" + name; }
    HAL_Sound_CSource* Load(const std::string& name) { return gSoundMgr.LoadSound(Path(name).c_str(), true); }
    // A looping sound requesting play at `where`.
    HAL_Sound_CSource* Looping(const Ogre::Vector3& where)
    {
        HAL_Sound_CSource* s = Load("half.wav");
        if (s) {
            s->SetLoop(true);
            s->SetPosition(where);
            s->Play();
        }
        return s;
    }

    std::string mDir;
};

TEST(SoundVolume, GainFollowsTheVolumeCurve)
{
    const float expected[11] = {0.0f,      0.011109f, 0.0183156f, 0.0301974f, 0.0497871f, 0.082085f,
                                0.135335f, 0.22313f,  0.367879f,  0.606531f,  1.0f};
    for (int v = 0; v <= 10; ++v)
        EXPECT_NEAR(CSoundMgr::VolumeToGain(v), expected[v], 1e-6f) << v;
    EXPECT_EQ(CSoundMgr::VolumeToGain(0), 0.0f);
}

TEST_F(SoundMgrTest, VolumesScaleTheirOwnCategoryOnly)
{
    HAL_Sound_CSource* effect = Looping(Ogre::Vector3::ZERO);
    HAL_Sound_CSource* music = gSoundMgr.LoadMusic(Path("other.wav").c_str());
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(music, nullptr);
    music->mCategory = HAL_Sound_CSource::CATEGORY_MUSIC;
    music->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
    music->SetLoop(true);
    music->SetGain(0.5f);
    music->Play();
    gSoundMgr.Update();
    ASSERT_GE(effect->GetVoiceSlot(), 0);
    ASSERT_GE(music->GetVoiceSlot(), 0);

    gSoundMgr.SetMusicVolume(0);
    EXPECT_EQ(gSoundMgr.GetMusicVolume(), 0);
    EXPECT_FLOAT_EQ(VoiceGain(music), 0.0f);
    EXPECT_FLOAT_EQ(VoiceGain(effect), 1.0f);

    gSoundMgr.SetSoundVolume(5);
    gSoundMgr.SetMusicVolume(10);
    EXPECT_NEAR(VoiceGain(effect), 0.082085f, 1e-6f);
    EXPECT_FLOAT_EQ(VoiceGain(music), 0.5f);

    // Category gain x gain never passes 1 (the game runs the effects gain at 100).
    gSoundMgr.GetPool().SetSoundGain(100.0f);
    effect->SetGain(0.5f);
    EXPECT_FLOAT_EQ(VoiceGain(effect), 1.0f);
    gSoundMgr.GetPool().SetSoundGain(-1.0f);
    EXPECT_FLOAT_EQ(gSoundMgr.GetPool().GetSoundGain(), 100.0f);
}

TEST_F(SoundMgrTest, BufferIsSharedAndGoesWithItsLastSource)
{
    HAL_Sound_CSource* a = Load("half.wav");
    HAL_Sound_CSource* b = Load("half.wav");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetBuffer(), b->GetBuffer());
    EXPECT_EQ(a->GetBuffer()->GetRefCount(), 2);
    EXPECT_EQ(a->GetBuffer()->GetDurationMs(), 500u);
    HAL_Sound_CSource* c = Load("other.wav");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gSoundMgr.GetBufferCount(), 2);

    EXPECT_TRUE(gSoundMgr.ReleaseSource(a));
    EXPECT_EQ(b->GetBuffer()->GetRefCount(), 1);
    EXPECT_TRUE(gSoundMgr.ReleaseSource(b));
    EXPECT_EQ(gSoundMgr.GetBufferCount(), 1);
    EXPECT_TRUE(gSoundMgr.ReleaseSource(c));
    EXPECT_EQ(gSoundMgr.GetBufferCount(), 0);
}

TEST_F(SoundMgrTest, MissingOrBrokenFileGivesNoSourceAndKeepsNoRecord)
{
    EXPECT_EQ(Load("nothing.wav"), nullptr);
    EXPECT_EQ(gSoundMgr.LoadSound("", true), nullptr);
    EXPECT_EQ(gSoundMgr.LoadSound(nullptr, true), nullptr);
    EXPECT_EQ(Load("broken.wav"), nullptr);
    EXPECT_EQ(gSoundMgr.GetBufferCount(), 0);
    EXPECT_EQ(gSoundMgr.GetPool().GetSourceCount(), 0);
    EXPECT_NE(Load("half.wav"), nullptr);
}

TEST_F(SoundMgrTest, SourceLifetime)
{
    HAL_Sound_CSource* s = Load("half.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mCategory, HAL_Sound_CSource::CATEGORY_SOUND);
    EXPECT_FALSE(s->IsPlaying());
    ASSERT_TRUE(gSoundMgr.PlaySource(s));
    EXPECT_EQ(s->GetVoiceSlot(), -1);   // the voice comes with the next update
    EXPECT_TRUE(s->IsPlaying());

    gSoundMgr.Update();
    const int slot = s->GetVoiceSlot();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gSoundMgr.GetPool().GetVoiceOwner(slot), s);
    EXPECT_EQ(VoiceState(s), AL_PLAYING);
    EXPECT_EQ(gSoundMgr.GetPool().GetPlayingCount(), 0);   // counted from the next update on
    gSoundMgr.Update();
    EXPECT_EQ(gSoundMgr.GetPool().GetPlayingCount(), 1);

    // Play again restarts on the same voice.
    EXPECT_TRUE(s->Play());
    EXPECT_EQ(s->GetVoiceSlot(), slot);
    EXPECT_EQ(VoiceState(s), AL_PLAYING);

    EXPECT_TRUE(gSoundMgr.StopSource(s));
    EXPECT_EQ(s->GetVoiceSlot(), -1);
    EXPECT_EQ(gSoundMgr.GetPool().GetVoiceOwner(slot), nullptr);
    EXPECT_FALSE(s->IsPlaying());
    gSoundMgr.Update();
    EXPECT_EQ(s->GetVoiceSlot(), -1);

    // Released while it holds a voice: the voice is free again.
    s->Play();
    gSoundMgr.Update();
    ASSERT_GE(s->GetVoiceSlot(), 0);
    EXPECT_TRUE(gSoundMgr.ReleaseSource(s));
    EXPECT_EQ(gSoundMgr.GetPool().GetVoiceOwner(slot), nullptr);
    // A pointer already released (or kept past Term) is refused, not followed.
    EXPECT_FALSE(gSoundMgr.ReleaseSource(s));
    EXPECT_FALSE(gSoundMgr.ReleaseSource(nullptr));
    EXPECT_FALSE(gSoundMgr.PlaySource(nullptr));
    EXPECT_FALSE(gSoundMgr.StopSource(nullptr));
}

// A pitch near 0 would play a 0.2 s click for minutes and hold its voice
// all that while: whatever a caller asks, before or after the voice comes,
// the voice plays between a quarter and four times the sample's speed.
TEST_F(SoundMgrTest, APitchNeverStretchesASoundToMinutes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float low = HAL_Sound_CSource::MIN_PITCH, high = HAL_Sound_CSource::MAX_PITCH;
    const struct {
        float asked, played;
    } cases[] = {{1e-6f, low}, {0.0f, low}, {-2.0f, low}, {nan, 1.0f}, {1e30f, high}, {0.9f, 0.9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        HAL_Sound_CSource* s = Load("other.wav");
        ASSERT_NE(s, nullptr);
        s->SetPitch(c.asked);
        s->Play();
        gSoundMgr.Update();
        ASSERT_GE(s->GetVoiceSlot(), 0);
        ALfloat pitch = -1.0f;
        alGetSourcef(s->GetVoiceId(), AL_PITCH, &pitch);
        EXPECT_FLOAT_EQ(pitch, c.played);
        s->SetPitch(1.0f);
        s->SetPitch(c.asked);
        alGetSourcef(s->GetVoiceId(), AL_PITCH, &pitch);
        EXPECT_FLOAT_EQ(pitch, c.played);
        EXPECT_TRUE(gSoundMgr.ReleaseSource(s));
    }
}

TEST_F(SoundMgrTest, OutOfReachLosesTheVoiceButStaysRequested)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* s = Looping(Ogre::Vector3(20, 0, 0));
    ASSERT_NE(s, nullptr);
    s->SetMaxDistance(10.0f);

    gSoundMgr.Update();
    EXPECT_EQ(s->GetVoiceSlot(), -1);
    EXPECT_FLOAT_EQ(s->GetDistance(), 20.0f);

    s->SetPosition(Ogre::Vector3(0, 0, 5));
    gSoundMgr.Update();
    ASSERT_GE(s->GetVoiceSlot(), 0);
    EXPECT_TRUE(s->GetRelativePosition().positionEquals(Ogre::Vector3(0, 0, 5)));

    s->SetPosition(Ogre::Vector3(0, 11, 0));
    gSoundMgr.Update();
    EXPECT_EQ(s->GetVoiceSlot(), -1);
    EXPECT_TRUE(s->mFlags & HAL_Sound_CSource::FLAG_PLAY);

    // Back in reach it starts again from the beginning.
    s->SetPosition(Ogre::Vector3(3, 0, 0));
    gSoundMgr.Update();
    ASSERT_GE(s->GetVoiceSlot(), 0);
    ALint offset = -1;
    alGetSourcei(s->GetVoiceId(), AL_SAMPLE_OFFSET, &offset);
    EXPECT_LT(offset, 4000);
}

TEST_F(SoundMgrTest, NearestWaitingSoundTakesTheFirstVoiceThatFrees)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    const int voices = gSoundMgr.GetPool().GetVoiceCount();
    ASSERT_GT(voices, 0);
    std::vector<HAL_Sound_CSource*> busy;
    for (int i = 0; i < voices; ++i)
        busy.push_back(Looping(Ogre::Vector3(10, 0, 0)));
    gSoundMgr.Update();
    for (HAL_Sound_CSource* s : busy)
        ASSERT_GE(s->GetVoiceSlot(), 0);

    HAL_Sound_CSource* far = Looping(Ogre::Vector3(50, 0, 0));
    HAL_Sound_CSource* near = Looping(Ogre::Vector3(1, 0, 0));
    gSoundMgr.Update();
    EXPECT_EQ(far->GetVoiceSlot(), -1);
    EXPECT_EQ(near->GetVoiceSlot(), -1);   // nearer than all of them, still waiting
    EXPECT_TRUE(near->IsPlaying());

    const int freed = busy[7 % voices]->GetVoiceSlot();
    busy[7 % voices]->Stop();
    gSoundMgr.Update();
    EXPECT_EQ(near->GetVoiceSlot(), freed);
    EXPECT_EQ(far->GetVoiceSlot(), -1);
    EXPECT_EQ(gSoundMgr.GetPool().GetPlayingCount(), voices - 1);
}

TEST_F(SoundMgrTest, VoicelessSoundPlaysForItsBufferDuration)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* s = Load("half.wav");   // 500 ms
    ASSERT_NE(s, nullptr);
    s->SetMaxDistance(10.0f);
    s->SetPosition(Ogre::Vector3(100, 0, 0));   // never gets a voice
    gSoundMgr.Update();
    s->Play();

    gNow += 500;
    gSoundMgr.Update();
    ASSERT_EQ(s->GetVoiceSlot(), -1);
    EXPECT_TRUE(s->IsPlaying());
    gNow += 1;
    gSoundMgr.Update();
    EXPECT_FALSE(s->IsPlaying());
    s->SetLoop(true);
    EXPECT_TRUE(s->IsPlaying());
}

// A sound whose owner goes while it plays ends as it would have: a
// non-looping one at its end, a loop at once; a release before that end, or
// Term, takes it out of the waiting list too.
TEST_F(SoundMgrTest, ASoundLeftToFinishGoesAtItsEnd)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* shot = Load("half.wav");   // 500 ms
    HAL_Sound_CSource* loop = Looping(Ogre::Vector3(1, 0, 0));
    HAL_Sound_CSource* idle = Load("other.wav");
    ASSERT_TRUE(shot && loop && idle);
    shot->SetMaxDistance(10.0f);
    shot->SetPosition(Ogre::Vector3(100, 0, 0));   // no voice: timed by its buffer
    shot->Play();
    gSoundMgr.Update();

    gSoundMgr.ReleaseWhenDone(shot);
    gSoundMgr.ReleaseWhenDone(loop);
    gSoundMgr.ReleaseWhenDone(idle);
    EXPECT_EQ(gSoundMgr.GetPool().GetSourceCount(), 1);   // the loop and the idle one went
    EXPECT_EQ(gSoundMgr.GetFinishingCount(), 1);
    gNow += 499;
    gSoundMgr.Update();
    EXPECT_EQ(gSoundMgr.GetPool().GetSourceCount(), 1);
    gNow += 2;
    gSoundMgr.Update();
    EXPECT_EQ(gSoundMgr.GetPool().GetSourceCount(), 0);
    EXPECT_EQ(gSoundMgr.GetFinishingCount(), 0);

    HAL_Sound_CSource* released = Load("half.wav");
    released->Play();
    gSoundMgr.ReleaseWhenDone(released);
    EXPECT_TRUE(gSoundMgr.ReleaseSource(released));
    EXPECT_EQ(gSoundMgr.GetFinishingCount(), 0);
    gSoundMgr.ReleaseWhenDone(released);   // no longer the manager's: not followed
    EXPECT_EQ(gSoundMgr.GetFinishingCount(), 0);
}

// Stopping with a fade lowers the voice's gain to silence, stops it, and
// leaves the source its gain for the next time it plays.
TEST_F(SoundMgrTest, AFadedStopEndsSilentAndKeepsTheGain)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* music = Looping(Ogre::Vector3(0, 0, 0));
    ASSERT_NE(music, nullptr);
    music->SetGain(0.5f);
    gSoundMgr.Update();
    ASSERT_GE(music->GetVoiceSlot(), 0);
    const uint32_t voice = music->GetVoiceId();
    gSoundMgr.StopFading(music, 30);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetVoiceSlot(), -1);
    ALint state = 0;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_FLOAT_EQ(music->GetGain(), 0.5f);
    music->Play();
    gSoundMgr.Update();
    EXPECT_FLOAT_EQ(VoiceGain(music), 0.5f);
}

TEST_F(SoundMgrTest, PausedSoundKeepsItsVoiceAndWaitsWithoutOne)
{
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* voiced = Looping(Ogre::Vector3(1, 0, 0));
    ASSERT_NE(voiced, nullptr);
    gSoundMgr.Update();
    const int slot = voiced->GetVoiceSlot();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(voiced->Pause());
    gSoundMgr.Update();
    EXPECT_EQ(voiced->GetVoiceSlot(), slot);
    EXPECT_EQ(VoiceState(voiced), AL_PAUSED);

    HAL_Sound_CSource* waiting = Looping(Ogre::Vector3(100, 0, 0));
    waiting->SetMaxDistance(10.0f);
    gSoundMgr.Update();
    EXPECT_TRUE(waiting->Pause());
    waiting->SetPosition(Ogre::Vector3(2, 0, 0));
    gSoundMgr.Update();
    EXPECT_EQ(waiting->GetVoiceSlot(), -1);   // paused: no voice until Play
    waiting->Play();
    gSoundMgr.Update();
    EXPECT_GE(waiting->GetVoiceSlot(), 0);

    HAL_Sound_CSource* idle = Load("half.wav");
    EXPECT_FALSE(idle->Pause());
}

// The player's pause: what plays stops where it is, a click started under
// the pause plays, and after it everything goes on from where it stopped,
// a sound without a voice for what was left of its length.
TEST_F(SoundMgrTest, ThePlayersPauseHoldsWhatPlaysAndLetsItGoOnFromThere)
{
    // The knock and the click outlast any stretch a loaded machine puts
    // between this thread's steps (the mixer ends a voice on the wall clock),
    // and are shorter than the pause's game time.
    ASSERT_TRUE(WriteFile(Path("long.wav"), SilenceWave(4000)));
    const Ogre::Matrix4 origin = At(0, 0, 0);
    gSoundMgr.SetListener(&origin, 0);
    HAL_Sound_CSource* roll = Looping(Ogre::Vector3(1, 0, 0));
    HAL_Sound_CSource* knock = Load("long.wav");   // on a voice
    HAL_Sound_CSource* far = Load("half.wav");     // 500 ms, out of reach
    ASSERT_TRUE(roll && knock && far);
    knock->SetPosition(Ogre::Vector3(1, 0, 0));
    knock->Play();
    far->SetMaxDistance(10.0f);
    far->SetPosition(Ogre::Vector3(100, 0, 0));
    far->Play();
    gSoundMgr.Update();
    ASSERT_GE(roll->GetVoiceSlot(), 0);
    ASSERT_GE(knock->GetVoiceSlot(), 0);
    ASSERT_GT(OffsetPast(roll, 0), 0) << "the loop never got under way";
    gNow += 100;

    gSceneMgr.Pause(true);
    gSceneMgr.Pause(true);   // told twice, one hold
    EXPECT_EQ(VoiceState(roll), AL_PAUSED);
    EXPECT_EQ(VoiceState(knock), AL_PAUSED);
    ALint heldAt = -1;
    alGetSourcei(roll->GetVoiceId(), AL_SAMPLE_OFFSET, &heldAt);

    HAL_Sound_CSource* click = Load("long.wav");
    ASSERT_NE(click, nullptr);
    click->SetPosition(Ogre::Vector3(0, 0, 0));
    click->Play();
    for (int frame = 0; frame < 5; ++frame) {   // a long pause
        gNow += 1000;
        gSoundMgr.Update();
    }
    // The mixer moves the click on while the others stand.
    EXPECT_GT(OffsetPast(click, 0), 0) << "the pause menu's click";
    EXPECT_EQ(VoiceState(click), AL_PLAYING) << "the pause menu's click";
    EXPECT_EQ(VoiceState(roll), AL_PAUSED);
    ALint stillAt = -1;
    alGetSourcei(roll->GetVoiceId(), AL_SAMPLE_OFFSET, &stillAt);
    EXPECT_EQ(stillAt, heldAt);
    EXPECT_TRUE(knock->IsPlaying()) << "held, not ended";
    EXPECT_TRUE(far->IsPlaying()) << "held, not ended";
    EXPECT_EQ(far->GetVoiceSlot(), -1);

    gSceneMgr.Resume();   // a state change or a network step: the hold stands
    EXPECT_TRUE(gSceneMgr.IsPaused());
    EXPECT_EQ(VoiceState(roll), AL_PAUSED);
    gSceneMgr.ReleaseHold(true);
    EXPECT_FALSE(gSceneMgr.IsPaused());
    EXPECT_EQ(VoiceState(roll), AL_PLAYING);
    EXPECT_EQ(VoiceState(knock), AL_PLAYING);
    ALint goesOnAt = -1;
    alGetSourcei(roll->GetVoiceId(), AL_SAMPLE_OFFSET, &goesOnAt);
    EXPECT_GE(goesOnAt, heldAt) << "started over";
    EXPECT_GT(heldAt, 0);
    // 100 ms had played before the pause: 400 are left.
    gNow += 399;
    gSoundMgr.Update();
    EXPECT_TRUE(far->IsPlaying());
    gNow += 2;
    gSoundMgr.Update();
    EXPECT_FALSE(far->IsPlaying());

    // A frame that waits for a click pauses the scene and lets sounds play.
    gSceneMgr.Pause();
    EXPECT_EQ(VoiceState(roll), AL_PLAYING);
    gSceneMgr.Resume();

    // The match is left under the pause: what it held stops where it is.
    gSceneMgr.Pause(true);
    gSceneMgr.ReleaseHold(false);
    EXPECT_FALSE(gSceneMgr.IsPaused());
    EXPECT_FALSE(roll->IsPlaying());
    EXPECT_EQ(roll->GetVoiceSlot(), -1);
    gSoundMgr.Update();
    EXPECT_FALSE(roll->IsPlaying()) << "started again";
}

// A sound at the listener is centred, whatever place it had before.
TEST_F(SoundMgrTest, ASoundAtTheListenerIsCentredWhereverTheListenerStands)
{
    Ogre::Matrix4 camera = At(40, 3, -25);
    gSoundMgr.SetListener(&camera, 0);
    HAL_Sound_CSource* placed = Looping(Ogre::Vector3(0, 0, 0));
    ASSERT_NE(placed, nullptr);
    gSoundMgr.Update();
    ASSERT_GE(placed->GetVoiceSlot(), 0);
    ASSERT_GT(placed->GetDistance(), 0.0f);
    placed->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
    placed->SetPosition(Ogre::Vector3(0, 0, 0));
    gSoundMgr.Update();
    EXPECT_EQ(placed->GetRelativePosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(placed->GetDistance(), 0.0f);
    ALfloat x = -1, y = -1, z = -1;
    alGetSource3f(placed->GetVoiceId(), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(Ogre::Vector3(x, y, z), Ogre::Vector3::ZERO);
}

TEST_F(SoundMgrTest, SoundIsHeardFromTheNearestListener)
{
    CSoundPool& pool = gSoundMgr.GetPool();
    const Ogre::Matrix4 a = At(0, 0, 0);
    const Ogre::Matrix4 b = At(100, 0, 0);
    gSoundMgr.SetListener(&a, 0);
    gSoundMgr.SetListener(&b, 1);
    gSoundMgr.SetListener(&b, 4);    // ignored
    gSoundMgr.SetListener(&b, -1);   // ignored
    EXPECT_EQ(pool.GetActiveListenerCount(), 2);

    HAL_Sound_CSource* s = Looping(Ogre::Vector3(90, 0, 0));
    HAL_Sound_CSource* ambient = Looping(Ogre::Vector3(50, 0, 0));
    ambient->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
    pool.SetWorldScale(10.0f);
    gSoundMgr.Update();
    EXPECT_TRUE(s->GetRelativePosition().positionEquals(Ogre::Vector3(-1, 0, 0)));
    EXPECT_FLOAT_EQ(s->GetDistance(), 1.0f);
    EXPECT_EQ(ambient->GetRelativePosition(), Ogre::Vector3::ZERO);
    EXPECT_EQ(ambient->GetDistance(), 0.0f);
    EXPECT_GE(ambient->GetVoiceSlot(), 0);

    // Only listener 0 left: it is the single listener, and positions follow.
    gSoundMgr.SetListener(nullptr, 1);
    EXPECT_EQ(pool.GetSingleListener(), 0);
    gSoundMgr.Update();
    EXPECT_TRUE(s->GetRelativePosition().positionEquals(Ogre::Vector3(9, 0, 0)));

    // The single listener is the highest one left when one remains.
    gSoundMgr.SetListener(&b, 2);
    gSoundMgr.SetListener(&b, 3);
    gSoundMgr.SetListener(nullptr, 0);
    gSoundMgr.SetListener(nullptr, 3);
    EXPECT_EQ(pool.GetActiveListenerCount(), 1);
    EXPECT_EQ(pool.GetSingleListener(), 2);
}

TEST_F(SoundMgrTest, MusicIsReplacedAndForgottenWhenReleased)
{
    HAL_Sound_CSource* first = gSoundMgr.LoadMusic(Path("half.wav").c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPlaying());   // loaded, not started
    HAL_Sound_CSource* second = gSoundMgr.LoadMusic(Path("other.wav").c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gSoundMgr.GetMusic(), second);
    EXPECT_EQ(gSoundMgr.GetPool().GetSourceCount(), 1);

    EXPECT_TRUE(gSoundMgr.ReleaseSource(second));
    EXPECT_EQ(gSoundMgr.GetMusic(), nullptr);
    EXPECT_NE(gSoundMgr.LoadMusic(Path("half.wav").c_str()), nullptr);

    HAL_Sound_CSource* kept = Load("other.wav");
    gSoundMgr.Term();
    EXPECT_EQ(gSoundMgr.GetMusic(), nullptr);
    EXPECT_EQ(gSoundMgr.GetBufferCount(), 0);
    EXPECT_FALSE(gSoundMgr.ReleaseSource(kept));   // gone with Term
}

TEST_F(SoundMgrTest, RunStateSetsTheListenerAndUpdatesTheManager)
{
    CSceneMgrServices& services = CSceneMgr::Services();
    ASSERT_NE(services.soundUpdate, nullptr);
    ASSERT_NE(services.setSoundListener, nullptr);
    static Ogre::Matrix4 camera;
    camera = At(1, 2, 3);
    services.currentCameraMatrix = [](Ogre::Matrix4& out) {
        out = camera;
        return true;
    };

    gNow = 5000;
    gSceneMgr.Manage();
    CSoundPool& pool = gSoundMgr.GetPool();
    EXPECT_TRUE(pool.IsListenerActive(0));
    EXPECT_EQ(pool.GetListenerMatrix(0), camera);
    EXPECT_EQ(pool.GetTime(), 5000u);

    // Paused: the listener stays, sound still updates.
    gSceneMgr.Pause();
    camera = At(9, 9, 9);
    gNow = 6000;
    gSceneMgr.Manage();
    gSceneMgr.Resume();
    EXPECT_EQ(pool.GetListenerMatrix(0), At(1, 2, 3));
    EXPECT_EQ(pool.GetTime(), 6000u);

    gSoundMgr.Term();
    EXPECT_EQ(services.soundUpdate, nullptr);
    EXPECT_EQ(services.setSoundListener, nullptr);
}

namespace {

// OpenAL Soft reads its configuration (drivers, wave file, log file) once a
// process, when it first starts: a death test's forked child whose parent
// ran sound tests before would play to their device and log where they did.
// Death tests in scope run in a process started afresh instead, which runs
// the test again up to its death test.
class FreshProcessDeathTests {
public:
    FreshProcessDeathTests() : mStyle(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~FreshProcessDeathTests() { GTEST_FLAG_SET(death_test_style, mStyle); }
    FreshProcessDeathTests(const FreshProcessDeathTests&) = delete;
    FreshProcessDeathTests& operator=(const FreshProcessDeathTests&) = delete;

private:
    std::string mStyle;
};

}  // namespace

// After Term, and as the manager is destroyed at exit, nothing asks OpenAL
// for its error state: without a context it warns on every exit. A process
// of its own runs the whole exit, OpenAL Soft writing its warnings to a file.
TEST(SoundMgrTerm, AsksOpenALNothingOnceTheContextIsGone)
{
    const FreshProcessDeathTests fresh;
    const std::string log = std::string(KEM_TEST_BINARY_DIR) + "/openal_after_term.log";
    std::filesystem::remove(log);
    EXPECT_EXIT(
        {
            // Read when OpenAL Soft starts: in this process, at Init.
            setenv("ALSOFT_DRIVERS", "null", 0);
            setenv("ALSOFT_LOGLEVEL", "2", 1);
            setenv("ALSOFT_LOGFILE", log.c_str(), 1);
            gSoundMgr.SetDeviceName(nullptr);
            if (gSoundMgr.Init())
                gSoundMgr.Term();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string text = ReadText(log);
    EXPECT_EQ(text.find("alGetError"), std::string::npos) << text;
    EXPECT_EQ(text.find("null context"), std::string::npos) << text;
}

namespace {

// `ms` of a constant level (half scale) at 22050 Hz: its loudness in a
// recording is its gain, sample by sample.
std::vector<unsigned char> LevelWave(uint32_t ms)
{
    WaveSpec spec;
    spec.rate = 22050;
    for (uint32_t i = 0; i < ms * 22050 / 1000; ++i)
        PutLE(spec.samples, 16384, 2);
    return MakeWave(spec);
}

// The float samples of a mono float recording of OpenAL Soft's wave writer.
std::vector<float> ReadRecording(const std::string& path)
{
    const std::string bytes = ReadText(path);
    std::vector<float> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            if (size == 0 || at + 8 + size > bytes.size())
                size = uint32_t(bytes.size() - at - 8);
            samples.resize(size / 4);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

}  // namespace

// The program ends on the click of its exit button with the music playing:
// the click is heard to its end and the music fades, as a player would hear
// them stop in play. OpenAL Soft's wave writer records a process of its own,
// started afresh whatever tests ran before in this one.
TEST(SoundMgrTerm, TheLastClickPlaysOutAndTheMusicFades)
{
    const FreshProcessDeathTests fresh;
    // The recording processes run this test again from its start: they find
    // this process's folder in the environment they inherit.
    const char* kFolderVariable = "SOUND_EXIT_TEST_FOLDER";
    if (!std::getenv(kFolderVariable)) {
        const std::string folder = std::string(KEM_TEST_BINARY_DIR) + "/sound_exit/" + std::to_string(long(getpid()));
        setenv(kFolderVariable, folder.c_str(), 1);
    }
    const std::string dir = std::getenv(kFolderVariable);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/click.wav", LevelWave(200)));
    ASSERT_TRUE(WriteFile(dir + "/music.wav", LevelWave(100)));
    const int rate = 22050;
    struct Case {
        const char* sound;
        bool loop;
    };
    const Case cases[] = {{"click", false}, {"music", true}};
    // Both recordings first: a recording process passes by the cases before
    // its own, and must find nothing there to fail on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        const std::string recording = dir + "/" + c.sound + "_recorded.wav";
        const std::string conf = dir + "/" + c.sound + "_alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = float32\nfrequency = "
                            << rate << "\n[wave]\nfile = " << recording << "\n";
        EXPECT_EXIT(
            {
                setenv("ALSOFT_CONF", conf.c_str(), 1);
                setenv("ALSOFT_DRIVERS", "wave", 1);
                gSoundMgr.SetDeviceName(nullptr);
                if (!gSoundMgr.Init())
                    std::exit(2);
                HAL_Sound_CSource* s = gSoundMgr.LoadSound((dir + "/" + c.sound + ".wav").c_str(), true);
                if (!s)
                    std::exit(3);
                s->SetLoop(c.loop);
                s->Play();
                gSoundMgr.Update();
                if (c.loop)
                    PlatSleep(100);   // heard at its level
                gSoundMgr.Term();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    unsetenv(kFolderVariable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        const std::vector<float> samples = ReadRecording(dir + "/" + c.sound + "_recorded.wav");
        float peak = 0.0f;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 0.1f) << "nothing was heard";
        // The stretch at its level, and where the sound ends.
        size_t first = samples.size(), full = 0, last = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (std::fabs(samples[i]) >= 0.9f * peak) {
                first = std::min(first, i);
                full = i;
            }
            if (std::fabs(samples[i]) >= 0.02f * peak)
                last = i;
        }
        if (!c.loop) {
            EXPECT_GE(double(full - first) / rate, 0.195) << "the click is cut";
        } else {
            // A cut ends within a few samples; a fade takes its time down.
            EXPECT_GE(double(last - full) / rate, 0.05) << "the music stops at its level";
        }
    }
    if (!::testing::Test::HasFailure())   // else the recordings tell what was heard
        std::filesystem::remove_all(dir);
}

TEST(SoundMgrWithoutDevice, EveryCallIsASafeNoOp)
{
    gSoundMgr.SetDeviceName("no such device");
    EXPECT_FALSE(gSoundMgr.Init());
    EXPECT_FALSE(gSoundMgr.IsInitialised());
    EXPECT_EQ(gSoundMgr.GetPool().GetVoiceCount(), 0);
    EXPECT_EQ(CSceneMgr::Services().soundUpdate, nullptr);

    const std::string dir = std::string(KEM_TEST_BINARY_DIR) + "/sound_media/without_device";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/a.wav", SilenceWave(100)));
    EXPECT_EQ(gSoundMgr.LoadSound((dir + "/a.wav").c_str(), true), nullptr);
    // The log names the device, not the file that is there, as missing.
    static std::vector<std::string> lines;
    lines.clear();
    PlatSetLogSink([](const char* line) { lines.push_back(line); });
    EXPECT_EQ(gSoundMgr.LoadMusic((dir + "/a.wav").c_str()), nullptr);
    PlatSetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("a.wav"), std::string::npos) << lines[0];
    EXPECT_FALSE(gSoundMgr.PlaySource(gSoundMgr.GetMusic()));
    EXPECT_FALSE(gSoundMgr.StopSource(nullptr));
    EXPECT_FALSE(gSoundMgr.ReleaseSource(nullptr));
    const Ogre::Matrix4 m = At(1, 0, 0);
    gSoundMgr.SetListener(&m, 0);
    gSoundMgr.SetMusicVolume(3);
    gSoundMgr.Update();
    gSoundMgr.Term();
    ResetManagerState();
    gSoundMgr.SetDeviceName(nullptr);
}
