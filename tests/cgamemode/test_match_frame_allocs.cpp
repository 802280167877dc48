// A steady frame of a seeded match allocates nothing of its own: the whole
// game as it runs (window, engine, GUI, the La Ciotat venue, both sides
// played by the computer at a fixed step), with every heap allocation of the
// main thread counted outside the renderer's drawing (OGRE's and the GUI's
// draw calls and the driver beneath them, which are not the game's). The
// count is of calls, over a few frames: no time, no load.
#include <CGameMaster.h>
#include <CMainApp.h>
#include <CQuickMatchGameMode.h>
#include <HalTimer.h>
#include <LaunchSet.h>
#include <MainWindow.h>
#include <PlatWindow.h>
#include <Platform.h>
#include <TestControl.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// ---- the main thread's allocations --------------------------------------------------
// The program's own malloc family, counting and handing on to glibc's.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

constexpr int kDepth = 64;
constexpr int kKeptChains = 8;

struct Chain {
    int depth = 0;
    void* frames[kDepth];
};

// Set on the main thread while its frames are counted.
thread_local bool tCounting = false;
thread_local bool tInHook = false;
int gCounted = 0;
Chain gChains[kKeptChains];

// OGRE's own, not the game's: its drawing of every target (with the GUI's
// and the driver's beneath it) and its record of frame times.
void* gDrawing = nullptr;
void* gFrameTimes = nullptr;
// OGRE keeps the nodes to update in a set: every node that moves costs it a
// set entry until the next update. Left out where things move, counted
// where nothing should.
void* gNodeMoved = nullptr;
bool gMovingFrames = false;

bool Excluded(void* const* frames, int depth)
{
    for (int i = 0; i < depth; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_saddr)
            continue;
        if (info.dli_saddr == gDrawing || info.dli_saddr == gFrameTimes ||
            (gMovingFrames && info.dli_saddr == gNodeMoved))
            return true;
    }
    return false;
}

void Count()
{
    if (!tCounting || tInHook)
        return;
    tInHook = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    if (!Excluded(frames, depth)) {
        if (gCounted < kKeptChains) {
            gChains[gCounted].depth = depth;
            std::memcpy(gChains[gCounted].frames, frames, sizeof(void*) * size_t(depth));
        }
        ++gCounted;
    }
    tInHook = false;
}

}  // namespace

extern "C" {
void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size)
{
    Count();
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

// The tuning files and tables are read by static initialisers, from the
// game's folder: enter it before them.
__attribute__((constructor(101))) static void StartInGameFolder()
{
    if (chdir(TAVIRELO_WORK_DIR) != 0) {
        std::cerr << "cannot enter " << TAVIRELO_WORK_DIR << "\n";
        std::_Exit(1);
    }
}

namespace {

struct Counted {
    int allocations = 0;
    std::string chains;   // the first few, named
};

std::string Describe(int kept)
{
    std::ostringstream out;
    for (int i = 0; i < kept && i < kKeptChains; ++i) {
        out << "allocation " << i + 1 << ":\n";
        char** names = backtrace_symbols(gChains[i].frames, gChains[i].depth);
        for (int f = 1; f < gChains[i].depth && f < 24; ++f)
            out << "    " << (names ? names[f] : "?") << "\n";
        std::free(names);
    }
    return out.str();
}

template <typename Step>
Counted CountFrames(int frames, bool moving, Step step)
{
    gCounted = 0;
    gMovingFrames = moving;
    tCounting = true;
    for (int i = 0; i < frames; ++i)
        step();
    tCounting = false;
    return {gCounted, Describe(gCounted)};
}

// The launch set's step from the ball's launch to the end of its throw.
const int32_t kOnItsWay = 7;

class MatchFrameAllocs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gDrawing = dlsym(RTLD_DEFAULT, "_ZN4Ogre4Root23_updateAllRenderTargetsEv");
        gFrameTimes = dlsym(RTLD_DEFAULT, "_ZN4Ogre4Root18calculateEventTimeEmNS0_18FrameEventTimeTypeE");
        gNodeMoved = dlsym(RTLD_DEFAULT, "_ZN4Ogre4Node13requestUpdateEPS0_b");
        void* frame[1];
        backtrace(frame, 1);   // its first call loads the unwinder

        sDir = fs::temp_directory_path() / ("match_frame_allocs_" + std::to_string(getpid()));
        fs::create_directories(sDir);
        const fs::path match = sDir / "match.txt";
        std::ofstream(match) << "GAMEPARAMS.QuickMatch=1\nNbPlayers=0\nGameType=1\nTeamA=8\nTeamB=9\nlocation=3\n"
                                "IsRegional=0\n";
        setenv("TAVIRELO_TEST_SEED", "20261210", 1);
        setenv("TAVIRELO_TEST_TOSS", "0", 1);
        setenv("TAVIRELO_TEST_FIXED_STEP_MS", "100", 1);
        setenv("TAVIRELO_TEST_MATCH", match.c_str(), 1);
        setenv("TAVIRELO_NO_MESSAGEBOX", "1", 1);

        PlatInit();
        sWindow = CreateMainWindow();
        if (!sWindow)
            return;
        CMainApp& app = *g_pMainApp;
        app.SetWindowHandle(sWindow);
        PlatSetEventDispatcher(&MainWndProc);
        app.Init();
        PlatShowMainWindow();
        int width = 0, height = 0;
        PlatGetClientSize(MainWindowId(sWindow), width, height);
        app.SetClientSize(width, height);
        TestStartUp(GAME_MODE_QUICK_MATCH);
        sMode.reset(static_cast<CQuickMatchGameMode*>(CreateGameModeById(GAME_MODE_QUICK_MATCH, -1)));
        if (!sMode)
            return;
        app.SetCurrentGameMode(sMode.get());
        sMode->Init();
    }

    static void TearDownTestSuite()
    {
        if (sMode) {
            sMode->Exit();
            g_pMainApp->SetCurrentGameMode(nullptr);
            sMode.reset();
        }
        if (sWindow) {
            g_pMainApp->Shutdown();
            PlatSetEventDispatcher(nullptr);
            g_pMainApp->SetWindowHandle(nullptr);
            DestroyMainWindow();
        }
        fs::remove_all(sDir);
    }

    void SetUp() override
    {
        ASSERT_NE(sWindow, nullptr) << "no main window";
        ASSERT_NE(sMode, nullptr) << "no match mode in this build";
        ASSERT_TRUE(gDrawing && gFrameTimes && gNodeMoved) << "OGRE's functions are not found by name";
    }

    static void Frame() { g_pMainApp->StepFrame(); }

    // Frames until the match enters `state` for the `nth` time; false when
    // the match ends first or never gets there.
    static bool PlayUntil(int state, int nth)
    {
        int entered = 0;
        int previous = sMode->GetCurrentStateId();
        for (int frame = 0; frame < 20000 && !sMode->IsFinished(); ++frame) {
            Frame();
            const int now = sMode->GetCurrentStateId();
            if (now != previous && now == state && ++entered == nth)
                return true;
            previous = now;
        }
        return false;
    }

    static inline fs::path sDir;
    static inline KEMWindowHandle sWindow = nullptr;
    static inline std::unique_ptr<CQuickMatchGameMode> sMode;
};

// The frames of a ball on its way (the camera following it, the physics
// stepping, the replay recording) and of the result held on screen after it
// (markers over the best balls, the result's caption and buttons).
TEST_F(MatchFrameAllocs, ABallOnItsWayAndTheResultHeldAllocateNothing)
{
    // The second throw is the first ball; the target ball's result does not stay.
    ASSERT_TRUE(PlayUntil(QM_STATE_LAUNCH, 2));
    CGameMaster* master = sMode->GetGameMaster();
    ASSERT_NE(master, nullptr);
    // The computer aims, then throws: the ball is on its way from its launch
    // until the throw is told to be over.
    LaunchSet* launch = master->GetLaunchSet();
    ASSERT_NE(launch, nullptr);
    for (int frame = 0; frame < 2000 && sMode->GetCurrentStateId() == QM_STATE_LAUNCH && launch->mStep != kOnItsWay;
         ++frame)
        Frame();
    ASSERT_EQ(launch->mStep, kOnItsWay) << "the ball was never thrown";
    // At a 10 ms step the ball is still on its way over these frames.
    gTimer.SetFixedStep(10.0f);
    for (int i = 0; i < 5; ++i)
        Frame();
    const Counted moving = CountFrames(5, true, Frame);
    const bool stillMoving = sMode->GetCurrentStateId() == QM_STATE_LAUNCH && launch->mStep == kOnItsWay;
    EXPECT_EQ(moving.allocations, 0) << moving.chains;
    EXPECT_TRUE(stillMoving) << "the frames counted were not all of a ball on its way";

    gTimer.SetFixedStep(100.0f);
    ASSERT_TRUE(PlayUntil(QM_STATE_LAUNCH_RESULT, 1));
    // The camera comes to rest over the result; then at a 1 ms step the
    // result stays on screen for these frames, where nothing moves.
    for (int i = 0; i < 10; ++i)
        Frame();
    gTimer.SetFixedStep(1.0f);
    for (int i = 0; i < 10; ++i)
        Frame();
    const Counted held = CountFrames(10, false, Frame);
    EXPECT_EQ(sMode->GetCurrentStateId(), QM_STATE_LAUNCH_RESULT);
    EXPECT_EQ(held.allocations, 0) << held.chains;
}

}  // namespace
