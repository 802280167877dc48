// A person's throw in the match: the throw key and the power gauge, holds
// across a pause, the match's sounds under the pause, the result and its
// replay, and the target ball's failed throws.
#include "QuickMatchModeTest.h"

namespace {

TEST_F(QuickMatchModeTest, TheThrowKeyCountsOnlyWithAnAngleChosenAndIsReleasedOnlyForThePowerGauge) {
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    struct Case {
        int angle;
        bool release;   // the frame in which the button goes up, else down
        int step;
        bool counts;
    };
    const Case cases[] = {{0, false, 1, false}, {1, false, 1, true}, {2, false, 2, true},
                          {3, true, 1, false},  {1, true, 2, true},  {0, true, 2, false}};
    for (const Case& c : cases) {
        // Down, then (for a release) up: the last frame is the one tested.
        mFake->SetMouseButton(0, false);
        gInputMgr.Update();
        mFake->SetMouseButton(0, true);
        gInputMgr.Update();
        if (c.release) {
            mFake->SetMouseButton(0, false);
            gInputMgr.Update();
        }
        panel->mAngleChoice = c.angle;
        panel->mLocked = false;
        launch->mStep = c.step;
        launch->mValidated = false;
        mode.mLaunchState.CheckThrowKey();
        EXPECT_EQ(launch->mValidated, c.counts) << c.angle << " " << c.release << " " << c.step;
        EXPECT_EQ(panel->mLocked, c.counts);
    }
    mFake->SetMouseButton(0, false);
    gInputMgr.Update();
}

// The press that starts the power gauge locks the options while it runs; a
// gauge that starts over by itself (a release too soon, a hold past the top)
// hands them back, so an angle chosen then is taken, and says why.
TEST_F(QuickMatchModeTest, APowerGaugeThatStartsOverFreesTheOptionsAgain) {
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    const LaunchSet::RestartCause causes[] = {LaunchSet::RESTART_TOO_SOON, LaunchSet::RESTART_PAST_TOP};
    for (LaunchSet::RestartCause cause : causes) {
        mFake->SetMouseButton(0, false);
        gInputMgr.Update();
        mFake->SetMouseButton(0, true);
        gInputMgr.Update();
        panel->mAngleChoice = 2;
        panel->mLocked = false;
        launch->mStep = 1;
        mode.mLaunchState.CheckThrowKey();
        ASSERT_TRUE(panel->mLocked);
        // The gauge ran, then started over: the thrower waits at step 1.
        launch->mStep = 1;
        launch->mValidated = false;
        launch->mRestartCause = cause;
        mode.mLaunchState.Update();
        EXPECT_FALSE(panel->mLocked) << cause;
        EXPECT_EQ(panel->mRestartShown, cause);
    }
    mFake->SetMouseButton(0, false);
    gInputMgr.Update();
}

// The throw key's hold runs the power gauge, and the pause may come over
// it: once the pause is over the gauge reads the key as it is. Let go under
// the pause (and pressed again there, on its buttons, or not), the throw
// starts over, no fatigue charged, and the panel says why; neither the
// release nor the press counts for the throw. Still held, the gauge goes on.
TEST_F(QuickMatchModeTest, AHoldTheKeyLetGoUnderThePauseStartsOverWithoutAPenalty) {
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    CPlayer* thrower = match.thrower;
    struct Case {
        const char* what;
        std::vector<bool> underPause;   // the key, frame by frame, while paused
        bool downAfter;                 // the key when the pause is over
        bool startsOver;
    } cases[] = {
        {"let go under the pause", {true, false, false}, false, true},
        {"let go, then pressed on the pause's button", {true, false, true}, true, true},
        {"held through the pause", {true, true, true}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFake->SetMouseButton(0, true);
        gInputMgr.Update();
        panel->mAngleChoice = 2;
        launch->mPlayer = thrower;
        launch->mPresetActive = false;
        launch->mStep = 2;
        launch->mValidated = false;
        launch->mRestartCause = LaunchSet::RESTART_NONE;
        thrower->mFatigue = 0;
        gSceneMgr.Pause();   // what the pause menu does to the throw's clock
        for (const bool down : c.underPause) {
            mFake->SetMouseButton(0, down);
            gInputMgr.Update();
            mode.mLaunchState.Update();
            EXPECT_EQ(launch->mStep, 2);
        }
        mFake->SetMouseButton(0, c.downAfter);
        gInputMgr.Update();
        gSceneMgr.Resume();
        mode.mLaunchState.Update();
        EXPECT_EQ(launch->mStep, c.startsOver ? 1 : 2);
        const int32_t cause = c.startsOver ? LaunchSet::RESTART_HOLD_BROKEN : LaunchSet::RESTART_NONE;
        EXPECT_EQ(launch->mRestartCause, cause);
        EXPECT_EQ(panel->mRestartShown, cause);
        EXPECT_EQ(thrower->mFatigue, 0);
        EXPECT_FALSE(launch->mValidated);
    }
    mFake->SetMouseButton(0, false);
    gInputMgr.Update();
}

// A hold of the start button let go with the pointer off the button (this
// fixture has no GUI: the pointer is never over it). The release ends the
// power gauge as it would on the button: on to the balance gauge, no
// restart, no fatigue. A press begun off the button still starts nothing,
// and the computer's own gauge takes no release of the player's.
TEST_F(QuickMatchModeTest, AHoldLetGoOffTheStartButtonEndsThePowerGaugeAsOnIt) {
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    CPlayer* thrower = match.thrower;
    ASSERT_NE(launch->mAimGuide, nullptr);
    // A 12 m gauge climbed in 2 s, from 1 m on, for a 45 degree throw.
    CAimGuide& guide = *launch->mAimGuide;
    launch->mPowerGaugeTime = 2000.0f;
    guide.mAxisMin = 1.0f;
    guide.mAxisMax = 12.0f;
    guide.mGravity = 9.81f;
    guide.mDefaultAngle = guide.mLaunchAngle = 45.0f;
    ASSERT_GT(guide.GetMaxDistance(), 11.0f);
    struct Case {
        const char* what;
        int step;
        bool preset;
        bool release;   // the button goes up in the tested frame, else down
        int stepAfter;
    } cases[] = {
        {"a press off the button", 1, false, false, 1},
        {"the player's hold let go off the button", 2, false, true, 3},
        {"the computer's gauge", 2, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFake->SetMouseButton(0, c.release);
        gInputMgr.Update();
        panel->mAngleChoice = 2;
        launch->mPlayer = thrower;
        launch->mPresetActive = c.preset;
        launch->mPresetPower = 1e9f;   // a preset that never stops the gauge by itself
        launch->mStep = c.step;
        launch->mValidated = false;
        launch->mRestartCause = LaunchSet::RESTART_NONE;
        // Halfway up the gauge, well short of the top.
        launch->mPowerPhaseStart = gTimer.GetTimeMs() - uint32_t(launch->mPowerGaugeTime / 2);
        thrower->mFatigue = 0;
        mFake->SetMouseButton(0, !c.release);
        gInputMgr.Update();
        mode.mLaunchState.Update();
        EXPECT_EQ(launch->mStep, c.stepAfter);
        EXPECT_EQ(launch->mRestartCause, LaunchSet::RESTART_NONE);
        EXPECT_EQ(thrower->mFatigue, 0);
    }
    mFake->SetMouseButton(0, false);
    gInputMgr.Update();
}

// The start button held from a press the throw could not take in the frame
// it began (here the scene stood still in that frame, as a frame waiting for
// a click leaves it): a hold is a state, and the power gauge starts in the
// first frame the throw can begin, the button still held there. A press
// begun off the button and slid onto it starts nothing, and a press taken
// once starts no second gauge by being held.
TEST_F(QuickMatchModeTest, AStartPressTheThrowCouldNotTakeAtOnceStartsTheGaugeWhileHeld) {
    NullGuiSession gui;
    ASSERT_TRUE(gui.Start(gGUIMgr));
    ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
    BurstPointerScope pointer;
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    // The human side's turn.
    MatchState* state = MeneBegun(match);
    state->mMene->mCurrentSide = 0;
    CEGUI::Window* start = gGUIMgr.GetWindow("BtnStart");
    CEGUI::Window* angle = gGUIMgr.GetWindow("BtnAngle1");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(angle, nullptr);
    const auto frame = [&](bool down) { PanelFrame(mode, down); };
    struct Case {
        const char* what;
        bool pressedOnTheButton;
        bool stillAtThePress;
        bool beforeTheTurn;   // pressed before the panel was shown (the result's click)
        int stepWhileHeld;
    } cases[] = {
        {"pressed on the button while the scene stood still", true, true, false, 2},
        {"pressed on the button", true, false, false, 2},
        {"pressed off the button and slid onto it", false, false, false, 1},
        {"held from before the turn", true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BurstPointer::Over(c.pressedOnTheButton ? *start : *angle);
        mFake->SetMouseButton(0, c.beforeTheTurn);
        gInputMgr.Update();
        mode.GetMachine().ChangeState(QM_STATE_LAUNCH);
        panel->mAngleChoice = 2;
        launch->mPlayer = match.thrower;
        launch->mPresetActive = false;
        launch->mStep = 1;
        launch->mValidated = false;
        frame(c.beforeTheTurn);
        if (c.stillAtThePress)
            gSceneMgr.Pause();
        frame(true);
        if (c.stillAtThePress) {
            EXPECT_EQ(launch->mStep, 1) << "no throw while the scene stands still";
            gSceneMgr.Resume();
        }
        BurstPointer::Over(*start);
        frame(true);
        ASSERT_TRUE(panel->PointerOnStart());
        frame(true);
        EXPECT_EQ(launch->mStep, c.stepWhileHeld);
        // The gauge ran to its top and started over: the same hold starts it
        // no more.
        launch->mStep = 1;
        launch->mValidated = false;
        frame(true);
        EXPECT_EQ(launch->mStep, 1);
        frame(false);
    }
    gui.Stop();
}

// The host's turn right after its own side's throw, its client still on the
// result waiting for the host's signal: a press on the armed start button
// starts the gauge. A press the throw cannot take yet (the scene standing
// still, the thrower not yet placed as the turn opens) is told on the panel
// while held, and starts the gauge once the wait ends.
TEST_F(QuickMatchModeTest, TheHostsStartPressAfterItsOwnSidesThrowStartsTheGaugeOrSaysWhyItWaits) {
    NullGuiSession gui;
    ASSERT_TRUE(gui.Start(gGUIMgr));
    ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
    BurstPointerScope pointer;
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    CHUDMatch* panel = match.panel;
    LaunchSet* launch = match.launch;
    MatchState* state = MeneBegun(match);
    CEGUI::Window* start = gGUIMgr.GetWindow("BtnStart");
    CEGUI::Window* notice = gGUIMgr.GetWindow("TextThrowOutcome");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(notice, nullptr);
    g_NetMgr.mState = CNetMgr::e_connected;
    g_NetMgr.mHost = 1;
    g_NetMgr.mOwnIndex = 0;
    g_NetMgr.BeginMatch();
    const auto frame = [&](bool down) { PanelFrame(mode, down); };
    const auto told = [&] { return notice->isVisible() ? std::string(notice->getText().c_str()) : std::string(); };
    struct Case {
        const char* what;
        bool stillAtThePress;
        bool beforeTheThrowerIsPlaced;
        const char* told;   // the key the panel says while the press waits
    } cases[] = {
        {"pressed on the armed button", false, false, nullptr},
        {"pressed while the scene stands still", true, false, "GAUGE_WAIT_STILL"},
        {"pressed as the turn opens, before the thrower is placed", false, true, "GAUGE_WAIT_THROWER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host's side threw; the host leaves its result for its side's next turn.
        state->mMene->mCurrentSide = 0;
        mode.GetMachine().ChangeState(QM_STATE_LAUNCH_RESULT);
        state->mMene->mCurrentSide = 0;
        BurstPointer::Over(*start);
        mode.GetMachine().ChangeState(QM_STATE_LAUNCH);
        ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH);
        frame(false);
        ASSERT_EQ(launch->mStep, 1) << "the thrower placed";
        ASSERT_TRUE(panel->OnAngle2Clicked(mArgs));
        ASSERT_EQ(panel->mAngleChoice, 2);
        frame(false);
        if (c.beforeTheThrowerIsPlaced)
            launch->mStep = 0;
        if (c.stillAtThePress)
            gSceneMgr.Pause();
        frame(true);
        if (c.told) {
            EXPECT_LT(launch->mStep, 2) << "the press waits";
            EXPECT_EQ(told(), GetText(c.told));
            gSceneMgr.Resume();
            frame(true);
            frame(true);
        }
        EXPECT_EQ(launch->mStep, 2) << "the gauge runs";
        EXPECT_EQ(told(), "") << "nothing waits";
        frame(false);
        launch->mStep = 1;
    }
    g_NetMgr.EndMatch();
    g_NetMgr.mHost = 0;
    g_NetMgr.mState = CNetMgr::e_not_initialized;
    gui.Stop();
}

// A looping sound (a ball's roll) playing on OpenAL Soft's null device;
// null when there is no device at all.
HAL_Sound_CSource* PlayingLoop() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    gSoundMgr.SetDeviceName(nullptr);
    if (!gSoundMgr.Init())
        return nullptr;
    static bool provided = false;
    if (!provided) {
        const std::string dir = std::string(KEM_TEST_BINARY_DIR) + "/pause_sounds/" + std::to_string(long(getpid()));
        std::filesystem::create_directories(dir);
        if (!WriteFile(dir + "/pause_roll.wav", SilenceWave(300)))
            return nullptr;
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir, "FileSystem", "PauseSounds");
        Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("PauseSounds");
        provided = true;
    }
    HAL_Sound_CSource* loop = gSoundMgr.LoadSound("pause_roll.wav", true);
    if (loop) {
        loop->SetLoop(true);
        loop->Play();
        gSoundMgr.Update();
    }
    return loop;
}

bool Held(const HAL_Sound_CSource* source) {
    return (source->mFlags & HAL_Sound_CSource::FLAG_PAUSED) && (source->mFlags & HAL_Sound_CSource::FLAG_HELD);
}

// Escape while a ball rolls: the match's sounds hold still under the pause
// while the pause menu's clicks play; "Retour" lets them go on, and only it:
// the throw's end under the pause (its result state resumes the scene) keeps
// the hold and the result waits; quitting, or the LAN session ending, stops
// what was held. The end of the match takes no pause, and a frame that only waits for a click leaves
// the sounds playing.
TEST_F(QuickMatchModeTest, ThePauseHoldsTheMatchsSoundsUntilItEnds) {
    DescribeMatch(8, 9, 1);
    CQuickMatchGameMode mode(7);
    mode.Init();
    HAL_Sound_CSource* roll = PlayingLoop();
    if (!roll) {
        gSoundMgr.Term();
        GTEST_SKIP() << "no OpenAL device, not even the null one";
    }
    ASSERT_GE(roll->GetVoiceSlot(), 0);
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH);

    mode.RequestPause(true);
    EXPECT_TRUE(Held(roll));
    HAL_Sound_CSource* click = gSoundMgr.LoadSound("pause_roll.wav", true);
    ASSERT_NE(click, nullptr);
    click->Play();
    gSoundMgr.Update();
    EXPECT_FALSE(Held(click)) << "the pause menu's click";
    EXPECT_TRUE(click->IsPlaying());
    mode.OnBtnPauseBack(mArgs);
    EXPECT_FALSE(Held(roll)) << "after Retour";
    EXPECT_TRUE(roll->IsPlaying());

    mode.RequestPause(true);
    EXPECT_TRUE(Held(roll));
    mode.RequestPause(false);   // Escape again
    EXPECT_FALSE(Held(roll));

    mode.RequestPause(true);
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_RESULT);   // the throw came to rest
    EXPECT_TRUE(Held(roll)) << "the result state let the pause go";
    EXPECT_TRUE(gSceneMgr.IsPaused());
    for (int frame = 0; frame < 3; ++frame)
        mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_RESULT) << "the match went on under the pause";
    mode.OnBtnPauseBack(mArgs);
    EXPECT_FALSE(Held(roll)) << "Retour over the result";
    EXPECT_FALSE(gSceneMgr.IsPaused());
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH);

    mode.GetMatchState()->mScoreA = 3;
    mode.GetMatchState()->mScoreB = 5;
    mode.RequestPause(true);
    LetDebounceExpire();
    EXPECT_TRUE(mode.QuitToMenu(mArgs));
    EXPECT_FALSE(Held(roll)) << "after the quit";
    EXPECT_FALSE(roll->IsPlaying()) << "the held roll plays on over the end of the match";

    ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_OUTRO);
    mode.RequestPause(true);
    EXPECT_FALSE(Held(roll)) << "the end of the match paused";
    gSceneMgr.Pause();
    EXPECT_FALSE(Held(roll)) << "a frame waiting for a click";
    gSceneMgr.Resume();

    // The LAN session ends under the pause: the match is gone, and so is
    // what the pause held.
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH);
    roll->Play();
    gSoundMgr.Update();
    mode.RequestPause(true);
    ASSERT_TRUE(Held(roll));
    mode.GetMachine().ChangeState(QM_STATE_NET_LOST);
    EXPECT_FALSE(gSceneMgr.IsHeld());
    EXPECT_FALSE(roll->IsPlaying()) << "the lost match's roll";
    gSoundMgr.Term();
}

// The replay of a result ends by itself: the result view it brings back is a
// new screen, as after a click that ends it, and a press made before it was
// drawn (to leave the replay in its last frame) does not reach it.
TEST_F(QuickMatchModeTest, TheResultAfterItsReplayTakesNoPressMadeBefore) {
    NullGuiSession gui;
    ASSERT_TRUE(gui.Start(gGUIMgr));
    DescribeMatch(8, 9, 1);
    CQuickMatchGameMode mode(7);
    mode.Init();
    MatchState* state = mode.GetMatchState();
    ASSERT_NE(state, nullptr);
    if (!state->mMene)
        state->StartMene();
    state->mMene->mBalls[0].push_back(nullptr);   // a ball was thrown: the result waits for a click
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_RESULT);
    // Started long enough ago for its end to come at the next frame.
    gReplayMgr.StartReplay(gTimer.GetTimeMs() - 10000000u);
    for (int frame = 0; frame < 3; ++frame)
        gGUIMgr.Update();
    ASSERT_TRUE(gGUIMgr.TakesPressNow(10.0f, 10.0f));
    mode.Update();
    EXPECT_FALSE(gReplayMgr.mReplaying);
    EXPECT_FALSE(gGUIMgr.TakesPressNow(10.0f, 10.0f)) << "the replay's end is no new screen";
    gGUIMgr.Update();
    EXPECT_TRUE(gGUIMgr.TakesPressNow(10.0f, 10.0f)) << "the result, once drawn, takes a press";
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_RESULT);
    state->mMene->mBalls[0].clear();
    gui.Stop();
}

}  // namespace

// Under "Revoir" a click on the screen only leaves the replay, and the
// caption says so every frame; once the result is back, whether a click or
// the replay's own end brought it back, the caption says what comes next:
// a click goes on, or, on a LAN client, the wait for its host's signal.
void QuickMatchModeTest::CheckTheReplaysCaption(bool lanClient) {
    NullGuiSession gui;
    ASSERT_TRUE(gui.Start(gGUIMgr));
    ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    MatchState* state = MeneBegun(match);
    state->mMene->mBalls[0].push_back(nullptr);   // a ball was thrown: the result waits
    // A throw of 5 s to replay.
    ASSERT_TRUE(gReplayMgr.Init());
    gReplayMgr.StartCapture(gTimer.GetTimeMs() - 5000u);
    gReplayMgr.EndCapture(gTimer.GetTimeMs());
    ASSERT_GT(gReplayMgr.mCapacity, 0u);
    if (lanClient) {
        // A client of a match under way; the host's signal has not come.
        g_NetMgr.mState = CNetMgr::e_connected;
        g_NetMgr.mOwnIndex = 1;
        g_NetMgr.BeginMatch();
    }
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_RESULT);
    const auto caption = [] {
        CEGUI::Window* window = gGUIMgr.GetWindow("TextReplay");
        return window ? std::string(window->getText().c_str()) : std::string("(no caption)");
    };
    const std::string after = GetText(lanClient ? "WAITING_HOST" : "CLIC_TO_CTN");
    CEGUI::MouseEventArgs click(nullptr);
    click.button = CEGUI::LeftButton;
    if (lanClient)
        mode.Update();
    EXPECT_EQ(caption(), after);
    for (bool endsByItself : {false, true}) {
        SCOPED_TRACE(endsByItself ? "the replay's own end" : "a click on the screen");
        ASSERT_TRUE(mode.OnBtnReplay(mArgs));
        ASSERT_TRUE(gReplayMgr.mReplaying);
        for (int frame = 0; frame < 3; ++frame) {
            mode.Update();
            EXPECT_EQ(caption(), GetText("CLIC_TO_QUIT")) << "frame " << frame;
        }
        if (endsByItself)
            gReplayMgr.StartReplay(gTimer.GetTimeMs() - 10000000u);   // its end comes at the next frame
        else
            ASSERT_TRUE(mode.OnRootClick(click));
        mode.Update();
        EXPECT_FALSE(gReplayMgr.mReplaying);
        EXPECT_EQ(caption(), after);
        if (lanClient) {
            mode.Update();
            EXPECT_EQ(caption(), after);
        }
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_RESULT)
            << (lanClient ? "a client goes on at its host's signal only" : "leaving the replay goes no further");
    }
    EXPECT_NE(GetText("CLIC_TO_QUIT"), after);
    if (lanClient) {
        g_NetMgr.EndMatch();
        g_NetMgr.mState = CNetMgr::e_not_initialized;
        g_NetMgr.mOwnIndex = 0;
    }
    state->mMene->mBalls[0].clear();
    gTimer.SetTimeScale(1.0f);   // as the replay found it
    gTimer.SetScaling(false);
    gui.Stop();
}

namespace {

TEST_F(QuickMatchModeTest, TheCaptionSaysWhatAClickDoesUnderTheReplay) {
    CheckTheReplaysCaption(false);
}

TEST_F(QuickMatchModeTest, AClientsReplaySaysWhatAClickDoesAndItsWaitForTheHostComesAfter) {
    CheckTheReplaysCaption(true);
}

// The failed target-ball throw and the target ball out each sound the error
// sound as their frame opens; closing the frame clicks the valid sound.
TEST_F(QuickMatchModeTest, TheTargetBallsFailureFramesSoundTheError) {
    MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/TheTargetBallsFailureFrames_MenuSounds.cfg");
    CQMGMLaunchResultState state;
    const struct {
        const char* frame;
        void (CQMGMLaunchResultState::*show)();
    } frames[] = {{"FramePigLaunchError", &CQMGMLaunchResultState::ShowPigLaunchError},
                  {"FramePigIsOut", &CQMGMLaunchResultState::ShowPigIsOut}};
    for (const auto& f : frames) {
        MenuSoundRecorder::Played().clear();
        (state.*f.show)();
        EXPECT_EQ(MenuSoundRecorder::Played(), std::vector<std::string>{"error.wav"}) << f.frame;
        state.CloseInfoFrames();
        EXPECT_EQ(MenuSoundRecorder::Played(), (std::vector<std::string>{"error.wav", "valid.wav"})) << f.frame;
    }
    EXPECT_FALSE(gSceneMgr.IsPaused());
}

// Failed target throws in a match of a person (side 0) against the
// computer: the person's first two are told with the tries left; the third
// of either side is told with the side the target ball passes to, and the
// match goes on to that side's target throw.
TEST_F(QuickMatchModeTest, TheThirdFailedTargetThrowSaysWhoThrowsTheTargetBallNow) {
    NullGuiSession gui;
    ASSERT_TRUE(gui.Start(gGUIMgr));
    ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
    HumanMatch match;
    ASSERT_NO_FATAL_FAILURE(StartHumanMatch(match));
    CQuickMatchGameMode& mode = *match.mode;
    MatchState* state = MeneBegun(match);
    CGameMaster* master = mode.GetGameMaster();
    ASSERT_NE(gGUIMgr.GetWindow("FramePigLaunchError/Text"), nullptr);
    // Thrown far from any circle: never a valid target throw.
    CKEMSceneNode* node = new CKEMSceneNode(CKEMSceneGraph::GetRootNode());
    node->setName("failed target ball");
    CBall target(CBall::KIND_TARGET, node);
    const std::string names[2] = {GetTeamScreenName(state->mTeamA), GetTeamScreenName(state->mTeamB)};
    const struct {
        int side, failedBefore;
        std::string frame;   // empty: none
        int sideAfter;
    } cases[] = {
        {0, 0, FormatMatchText("PIG_LAUNCH_ERROR", 2), 0},
        {0, 1, FormatMatchText("PIG_LAUNCH_ERROR", 1), 0},
        {0, 2, FormatMatchText("PIG_LAUNCH_PASSES", names[1]), 1},
        {1, 0, "", 1},
        {1, 2, FormatMatchText("PIG_LAUNCH_PASSES", names[0]), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", failed " << c.failedBefore);
        state->mMene->mCurrentSide = c.side;
        state->mTeamA->mFailedTargetThrows = c.side == 0 ? c.failedBefore : 0;
        state->mTeamB->mFailedTargetThrows = c.side == 1 ? c.failedBefore : 0;
        target.mState = CBall::STATE_LAUNCHED;
        master->mCurrentBall = &target;
        mode.GetMachine().ChangeState(QM_STATE_LAUNCH_RESULT);
        mode.Update();
        CEGUI::Window* frame = gGUIMgr.GetWindow("FramePigLaunchError");
        EXPECT_EQ(frame->isVisible(), !c.frame.empty());
        if (!c.frame.empty()) {
            EXPECT_EQ(std::string(gGUIMgr.GetWindow("FramePigLaunchError/Text")->getText().c_str()), c.frame);
            EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_RESULT);   // the frame holds the match
            mode.mLaunchResultState.CloseInfoFrames();
            mode.Update();
        }
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH);
        EXPECT_EQ(master->GetSideToPlay(), c.sideAfter);
        EXPECT_EQ(master->IsLocalHumanTurn(), c.sideAfter == 0);
    }
    master->mCurrentBall = nullptr;
    master->mPreviousBall = nullptr;
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_MATCH);
    match.mode.reset();
    gui.Stop();
}

}  // namespace
