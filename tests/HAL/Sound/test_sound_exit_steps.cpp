// The exit's fade step by step. The manager sleeps through PlatSleep between
// its steps, and this program links it wrapped (-Wl,--wrap, see
// CMakeLists.txt), so each voice is read as the mixer is left to play it for
// a step: what a recording shows only when the mixer's thread keeps pace.
#include "WaveTestUtil.h"

#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <Platform.h>

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool gWatching = false;
std::map<ALuint, std::vector<float>> gStepGains;   // per voice, its gain at each step it played through

void NoteStep()
{
    CSoundPool& pool = gSoundMgr.GetPool();
    for (int slot = 0; slot < pool.GetVoiceCount(); ++slot) {
        const ALuint voice = pool.GetVoiceId(slot);
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            continue;
        ALfloat gain = -1.0f;
        alGetSourcef(voice, AL_GAIN, &gain);
        gStepGains[voice].push_back(gain);
    }
}

int gPlayCalls = 0;   // alSourcePlay calls while watching

}  // namespace

extern "C" void __real_alSourcePlay(ALuint source);
extern "C" void __wrap_alSourcePlay(ALuint source)
{
    if (gWatching)
        ++gPlayCalls;
    __real_alSourcePlay(source);
}

// PlatSleep(uint32_t), mangled.
extern "C" void __real__Z9PlatSleepj(uint32_t ms);
extern "C" void __wrap__Z9PlatSleepj(uint32_t ms)
{
    if (gWatching)
        NoteStep();
    __real__Z9PlatSleepj(ms);
}

// A loop (the music) and an effect longer than the exit's wait fade out at
// exit, and each plays one step at gain 0 before it stops: stopped at its
// last step's gain, it is cut, and the cut is heard.
TEST(SoundMgrTerm, AFadingSoundPlaysAStepOfSilenceBeforeItStops)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string dir = std::string(KEM_TEST_BINARY_DIR) + "/sound_exit_steps/" + std::to_string(long(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/loop.wav", SilenceWave(200)));
    ASSERT_TRUE(WriteFile(dir + "/long.wav", SilenceWave(2000)));
    const struct {
        const char* file;
        bool loop;
        bool music;
    } cases[] = {
        {"loop.wav", true, true},
        {"loop.wav", true, false},
        {"long.wav", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.music ? " as music" : ""));
        gSoundMgr.SetDeviceName(nullptr);
        if (!gSoundMgr.Init())
            GTEST_SKIP() << "no OpenAL device, not even the null one";
        const std::string path = dir + "/" + c.file;
        HAL_Sound_CSource* s = c.music ? gSoundMgr.LoadMusic(path.c_str()) : gSoundMgr.LoadSound(path.c_str(), true);
        ASSERT_NE(s, nullptr);
        s->SetLoop(c.loop);
        s->SetGain(0.8f);
        s->Play();
        gSoundMgr.Update();

        gStepGains.clear();
        gWatching = true;
        gSoundMgr.Term();
        gWatching = false;
        ASSERT_EQ(gStepGains.size(), 1u);
        const std::vector<float>& gains = gStepGains.begin()->second;
        ASSERT_GE(gains.size(), 3u);
        EXPECT_EQ(gains.back(), 0.0f) << "stopped while still heard";
        // Before that step it faded, rather than fell silent at once.
        const float lastHeard = gains[gains.size() - 2];
        EXPECT_GT(lastHeard, 0.0f);
        EXPECT_LE(lastHeard, 0.8f * 2 * CSoundMgr::kExitStepMs / CSoundMgr::kExitFadeMs);
        EXPECT_GE(gains.size(), size_t(CSoundMgr::kExitFadeMs / CSoundMgr::kExitStepMs));
    }
    std::filesystem::remove_all(dir);
}

// The program ends under the player's pause: the held sounds go with it
// unheard, none started again on its way out.
TEST(SoundMgrTerm, HeldSoundsAreNotPlayedAgainOnTheWayOut)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string dir = std::string(KEM_TEST_BINARY_DIR) + "/sound_exit_held/" + std::to_string(long(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/roll.wav", SilenceWave(200)));
    gSoundMgr.SetDeviceName(nullptr);
    if (!gSoundMgr.Init())
        GTEST_SKIP() << "no OpenAL device, not even the null one";
    HAL_Sound_CSource* roll = gSoundMgr.LoadSound((dir + "/roll.wav").c_str(), true);
    ASSERT_NE(roll, nullptr);
    roll->SetLoop(true);
    roll->Play();
    gSoundMgr.Update();
    ASSERT_GE(roll->GetVoiceSlot(), 0);
    gSceneMgr.Pause(true);

    gPlayCalls = 0;
    gStepGains.clear();
    gWatching = true;
    gSoundMgr.Term();
    gWatching = false;
    EXPECT_EQ(gPlayCalls, 0);
    EXPECT_TRUE(gStepGains.empty()) << "a held voice played during the exit's wait";
    gSceneMgr.ReleaseHold(false);
    CSceneMgr::Services() = CSceneMgrServices();
    std::filesystem::remove_all(dir);
}
