// The match mode and its states on a scene with a render window but no GUI: matches
// refused at set-up, the tournament path that must not wait, the machine
// updated whatever the key debounce says, the toss, the mene start, the end
// of a match with its winner and forfeit, the LAN-lost exit, the tournament
// save, and the mode table's way back to the demo menu.
#include "GuiTestUtil.h"
#include "MenuSoundRecorder.h"
#include "NetTestHelpers.h"
#include "OgreHeadless.h"
#include "WaveTestUtil.h"

#include <CEnvironment.h>
#include <CAimGuide.h>
#include <CBall.h>
#include <CGameMaster.h>
#include <CHUDMatch.h>
#include <CInputMgr.h>
#include <CKEMSceneGraph.h>
#include <CLangDB.h>
#include <CMainApp.h>
#include <CNetMgr.h>
#include <CObjnet.h>
#include <CQMGMLaunchResultState.h>
#include <CQuickMatchGameMode.h>
#include <CReplayMgr.h>
#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <CScenaricMgr.h>
#include <CCompetition.h>
#include <CTournament.h>
#include <CTrainingGameMode.h>
#include <CompetitionStart.h>
#include <ControlerTable.h>
#include <TournamentSaveRecord.h>
#include <TournamentScreens.h>
#include <CaracDB.h>
#include <DInput.h>
#include <DInputFakeBackend.h>
#include <GameDifficulty.h>
#include <GuiText.h>
#include <HalTimer.h>
#include <LaunchOptions.h>
#include <LaunchSet.h>
#include <LobbyReturn.h>
#include <MatchState.h>
#include <MatchText.h>
#include <NetMessages.h>
#include <PlayerDB.h>
#include <Platform.h>
#include <SaveSlots.h>
#include <Team.h>
#include <TeamDB.h>

#include <CEGUI/EventArgs.h>
#include <OgreResourceGroupManager.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

const char kQm[] = "QUICKMATCHPARAMS";
const PlatWindowHandle kWindow = 0x52;

std::string MediaData(const char* file) {
    return std::string(KEM_SOURCE_MEDIA) + "/Data/" + file;
}

CEnvironment& Env() {
    return gSceneMgr.GetEnvironment();
}

void SetInt(const char* name, int value, const char* section = kQm) {
    CEnvironmentVariable* variable = Env().GetVariable(section, name, true);
    variable->FreeValue();
    variable->SetInt(value);
}

class NoTournament : public CTournament {
public:
    void SetMatchResult(MatchSides&, MatchScores&) override {}
    bool IsFinished() override { return false; }
    void Advance() override {}
    void GetTeams(std::vector<Team*>&) override {}
    void GetCurrentMatches(TournamentMatchList&) override {}
    void GetPhaseMatches(TournamentMatchList&, int) override {}
    void GetPhases(TournamentPhaseList&) override {}
    void GetInfo(TournamentInfo&) override {}
    bool IsNewStep() override { return false; }
};

class QuickMatchModeTest : public OgreWrapTest {
protected:
    static void SetUpTestSuite() {
        CLangDB::Instance().LoadFromFile(MediaData("Lang_DB.csv"));
        CaracDB::LoadFromFile(MediaData("Carac_DB.csv"));
        TeamDB::LoadFromFile(MediaData("Equipes_DB.csv"));
        PlayerDB::LoadFromFile(MediaData("Joueurs_DB.csv"));
    }
    static void TearDownTestSuite() {
        TeamDB::Release();
        PlayerDB::Release();
    }
    // The replay's caption, on this machine alone or on a LAN client.
    void CheckTheReplaysCaption(bool lanClient);
    void SetUp() override {
        OgreWrapTest::SetUp();
        CKEMSceneGraph::CreateRootNode();
        CKEMSceneGraph::CreateDefaultCamera();
        Env().Clear();
        auto fake = std::make_unique<CDInputFakeBackend>();
        mFake = fake.get();
        DInputSetBackend(std::move(fake));
        mFake->focusWindow = kWindow;
        g_pMainApp->SetWindowHandle(reinterpret_cast<KEMWindowHandle>(kWindow));
        gInputMgr.Init();
        gInputMgr.Update();
    }
    void TearDown() override {
        DInputSetBackend(nullptr);
        g_pMainApp->SetWindowHandle(nullptr);
        Env().Clear();
        CKEMSceneGraph::DestroyDefaultCamera();
        CKEMSceneGraph::DestroyRootNode();
        g_pCurrentTournament = nullptr;
        OgreWrapTest::TearDown();
    }

    // A quick match between two national teams, both played by the computer
    // unless `humanSide` names one side for a human player.
    static void DescribeMatch(int teamA, int teamB, int humanSide = -1) {
        SetInt("QuickMatch", 1, "GAMEPARAMS");
        SetInt("TeamA", teamA);
        SetInt("TeamB", teamB);
        SetInt("GameType", 1);
        SetInt("location", 1);
        SetInt("IsRegional", 0);
        SetInt("NbPlayers", humanSide >= 0 ? 1 : 0);
        if (humanSide >= 0) {
            SetInt("Player1Team", humanSide);
            SetInt("CONTROLER_1", 1);
            SetInt(humanSide == 0 ? "Team_0_actor_0" : "Team_1_actor_0", 0);
        }
    }

    // Team 8 against 9, the human on the first side, the match reset for its
    // first throw.
    struct HumanMatch {
        std::unique_ptr<CQuickMatchGameMode> mode;
        CHUDMatch* panel = nullptr;
        LaunchSet* launch = nullptr;
        CPlayer* thrower = nullptr;   // the human side's first player
    };
    static void StartHumanMatch(HumanMatch& match) {
        DescribeMatch(8, 9, 0);
        match.mode = std::make_unique<CQuickMatchGameMode>(7);
        match.mode->Init();
        match.mode->ResetMatch(true);
        match.panel = match.mode->GetThrowPanel();
        ASSERT_NE(match.panel, nullptr);
        match.launch = match.mode->GetGameMaster()->GetLaunchSet();
        ASSERT_NE(match.launch, nullptr);
        match.thrower = match.mode->GetMatchState()->mTeamA->mPlayers.at(0);
    }

    // Past the debounce window that opens when the mode is made.
    static void LetDebounceExpire() { PlatSleep(PressDebounce::kWindowMs + 20); }

    CDInputFakeBackend* mFake = nullptr;
    CEGUI::EventArgs mArgs;
};

// Without a screen to say why, a refused match goes back at once: to the
// demo menu in the demo, to the main menu in the full game.
TEST_F(QuickMatchModeTest, MatchesThatCannotBeSetUpGoBackToTheMenuThePlayerCameFrom) {
    struct Case {
        int teamA, teamB, regional;
    };
    const Case cases[] = {{99, 9, 0}, {8, -4, 0}, {8, 8, 0}, {1234, 8, 1}};
    for (const bool fullGame : {false, true}) {
        SetBootToMainMenu(fullGame);
        for (const Case& c : cases) {
            DescribeMatch(c.teamA, c.teamB);
            SetInt("IsRegional", c.regional);
            CQuickMatchGameMode mode(7);
            EXPECT_TRUE(mode.IsMatchRefused()) << c.teamA << " " << c.teamB;
            EXPECT_EQ(mode.GetMatchState(), nullptr);
            mode.Init();
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_FALSE(mode.IsRefusalShown());
            EXPECT_EQ(mode.GetNextModeId(), fullGame ? GAME_MODE_MAIN_MENU : GAME_MODE_DEMO_MENU);
            EXPECT_EQ(mode.GetCurrentStateId(), -1);
        }
    }
    SetBootToMainMenu(false);
}

// A human side whose chosen players do not make the game type's count
// would throw the other side's balls: refused, like a side with none.
TEST_F(QuickMatchModeTest, AHumanSideShortOfTheGameTypesPlayersIsRefused) {
    struct Case {
        const char* what;
        int gameType;
        int actors[3];   // -1: none chosen
        bool refused;
    } cases[] = {
        {"no such player", 1, {100000, -1, -1}, true},
        {"one of two chosen", 2, {0, -1, -1}, true},
        {"two of three chosen", 3, {0, 1, -1}, true},
        {"one of two chosen, the other no player", 2, {0, 100000, -1}, true},
        {"two of two chosen", 2, {0, 1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescribeMatch(8, 9, 0);
        SetInt("GameType", c.gameType);
        for (int j = 0; j < 3; ++j)
            SetInt(("Team_0_actor_" + std::to_string(j)).c_str(), c.actors[j]);
        CQuickMatchGameMode mode(7);
        EXPECT_EQ(mode.IsMatchRefused(), c.refused);
        if (c.refused) {
            mode.Init();
            EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
        } else {
            ASSERT_NE(mode.GetMatchState(), nullptr);
            EXPECT_EQ(mode.GetMatchState()->mTeamA->mPlayers.size(), 2u);
            EXPECT_EQ(mode.GetMatchState()->mTeamB->mPlayers.size(), 2u);
        }
    }
}

TEST_F(QuickMatchModeTest, ATournamentMatchDoesNotWaitForScreensThatAreNotThere) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    EXPECT_EQ(mode.GetMatchState(), nullptr);
    mode.Init();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);
    EXPECT_EQ(mode.GetGameMaster(), nullptr);
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

TEST_F(QuickMatchModeTest, AnIgnoredKeyPressNeverHoldsTheMatchUp) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    mode.Init();
    // Escape within the debounce window of the mode's start: ignored, but
    // the match machine still runs its frame.
    mFake->PressKey(1);
    gInputMgr.Update();
    mode.Update();
    EXPECT_FALSE(mode.IsPauseRequested());
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
}

TEST_F(QuickMatchModeTest, AComputerMatchIsSetUpWithTheAiEntriesAndOneReferee) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    ASSERT_FALSE(mode.IsMatchRefused());
    ASSERT_NE(mode.GetMatchState(), nullptr);
    EXPECT_TRUE(mode.GetSideTeam(0)->mComputer);
    EXPECT_TRUE(mode.GetSideTeam(1)->mComputer);
    EXPECT_EQ(mode.GetSideTeam(0)->mPlayers.size(), 1u);
    EXPECT_EQ(ControlerTable[0].mType, e_ia);
    EXPECT_EQ(ControlerTable[1].mType, e_ia);
    EXPECT_EQ(mode.GetMatchState()->mTargetScore, CQuickMatchGameMode::kTargetScore);
    mode.Init();
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    // Entering the launch again replaces the referee: one at a time.
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_MATCH);
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    int referees = 0;
    for (int i = 0; i < gScenaricMgr.GetCount(); ++i) {
        CKEMSceneNode* node = gScenaricMgr.GetNode(i);
        referees += node && dynamic_cast<CGameMaster*>(node) != nullptr;
    }
    EXPECT_EQ(referees, 1);
    EXPECT_GE(gScenaricMgr.IndexOf(mode.GetGameMaster()), 0);
}

TEST_F(QuickMatchModeTest, AVenueLackingARequiredObjectSendsTheMatchBackToTheMenu) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();   // no venue loads here: the referee's set-up finds none of its objects
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    ASSERT_TRUE(mode.GetGameMaster()->IsSetUpFailed());
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);   // never into the intro
}

TEST_F(QuickMatchModeTest, APreDrawnTossNamesTheStartingSideAndWaitsForValid) {
    struct Case {
        bool asText;
        int value;
        int startingSide;
    };
    const Case cases[] = {{false, 1, 0}, {false, 2, 1}, {false, 0, -1}, {true, 2, -1}, {false, 7, -1}};
    for (const Case& c : cases) {
        DescribeMatch(8, 9, 0);
        if (c.asText)
            Env().GetVariable(kQm, "PILE_OU_FACE", true)->SetString(std::to_string(c.value).c_str());
        else
            SetInt("PILE_OU_FACE", c.value);
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMachine().ChangeState(QM_STATE_TOSS);
        EXPECT_EQ(mode.mTossState.GetStartingSide(), c.startingSide) << c.value;
        if (c.startingSide >= 0) {
            EXPECT_EQ(mode.GetMatchState()->mNextStartingSide, c.startingSide);
        }
        gTimer.mGameTime += 60000;   // a human player's toss waits however long it takes
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS);
        mode.mTossState.OnButtonValid(mArgs);
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_MENE_INTRO);
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH);
    }
}

TEST_F(QuickMatchModeTest, AMatchNobodyPlaysTossesAndEndsWithoutInput) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    ASSERT_TRUE(mode.IsSpectatorMatch());
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_TOSS);
    EXPECT_GE(mode.mTossState.GetStartingSide(), 0);   // drawn: nobody calls it
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS);
    gTimer.mGameTime += 3000;
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_MENE_INTRO);

    // The end: the winner's awards, then the demo menu.
    mode.GetMatchState()->mScoreA = 3;
    mode.GetMatchState()->mScoreB = 11;
    mode.GetMachine().ChangeState(QM_STATE_OUTRO);
    mode.Update();
    ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
    EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(1));
    mode.Update();   // shown
    gTimer.mGameTime += 4000;
    mode.Update();
    EXPECT_FALSE(mode.IsFinished());
    gTimer.mGameTime += 1000;
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

TEST_F(QuickMatchModeTest, TheEndOfAMatchFindsItsWinner) {
    struct Case {
        unsigned scoreA, scoreB;
        int humanSide;
        int winner;
        bool awards;
    };
    const Case cases[] = {
        {13, 7, 1, 0, false},   // the computer won: the end-of-match frame
        {10, 10, 0, 1, false},  // equal scores: the second side
        {4, 10, 1, 1, true},    // a human won: the awards
        {10, 10, 1, 1, true},
    };
    for (const Case& c : cases) {
        DescribeMatch(8, 9, c.humanSide);
        CQuickMatchGameMode mode(7);
        ASSERT_FALSE(mode.IsMatchRefused());
        mode.Init();
        mode.GetMatchState()->mScoreA = c.scoreA;
        mode.GetMatchState()->mScoreB = c.scoreB;
        mode.GetMachine().ChangeState(QM_STATE_OUTRO);
        EXPECT_EQ(mode.mOutroState.GetWinner(), c.winner) << c.scoreA << ":" << c.scoreB;
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), c.awards ? QM_STATE_AWARDS : QM_STATE_OUTRO);
        if (c.awards) {
            EXPECT_EQ(mode.mAwardsState.GetCurrentSlot(), 0);
            EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(1));
            mode.Update();   // the team is shown
            LetDebounceExpire();
            EXPECT_TRUE(mode.OnBtnReplayMatch(mArgs));
            mode.Update();   // the last awarded team: the match starts again
        } else {
            LetDebounceExpire();
            EXPECT_TRUE(mode.OnBtnReplayMatch(mArgs));
            mode.Update();
        }
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);
        EXPECT_EQ(mode.GetMatchState()->mScoreA, 0u);
        EXPECT_EQ(mode.GetMatchState()->mScoreB, 0u);
    }
}

TEST_F(QuickMatchModeTest, LeavingDuringTheAwardsLeavesTheNextMatchItsAwards) {
    for (int match = 0; match < 2; ++match) {
        DescribeMatch(8, 9, 0);
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMatchState()->mScoreA = 10;
        mode.GetMachine().ChangeState(QM_STATE_OUTRO);
        mode.Update();
        ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS) << match;
        EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(0)) << match;
        LetDebounceExpire();
        EXPECT_TRUE(mode.QuitToMenu(mArgs));   // "BtnAwardsEndMatch": the mode ends in the awards
        EXPECT_TRUE(mode.IsFinished());
    }
}

TEST_F(QuickMatchModeTest, QuittingFromThePauseMenuForfeitsToTheComputer) {
    DescribeMatch(8, 9, 1);
    CQuickMatchGameMode mode(7);
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH);
    mode.GetMatchState()->mScoreA = 3;
    mode.GetMatchState()->mScoreB = 5;
    mode.RequestPause(true);
    LetDebounceExpire();
    EXPECT_TRUE(mode.QuitToMenu(mArgs));
    EXPECT_FALSE(mode.IsFinished());
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_OUTRO);
    EXPECT_EQ(mode.GetMatchState()->mScoreA, 10u);
    EXPECT_EQ(mode.GetMatchState()->mScoreB, 5u);

    // From the end-of-match frame the same button leaves for the demo menu,
    // once past the debounce.
    EXPECT_FALSE(mode.QuitToMenu(mArgs));
    EXPECT_FALSE(mode.IsFinished());
    LetDebounceExpire();
    EXPECT_TRUE(mode.QuitToMenu(mArgs));
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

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
    MatchState* state = mode.GetMatchState();
    if (!state->mMene)
        state->StartMene();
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

TEST_F(QuickMatchModeTest, TheCaptionSaysWhatAClickDoesUnderTheReplay) {
    CheckTheReplaysCaption(false);
}

TEST_F(QuickMatchModeTest, AClientsReplaySaysWhatAClickDoesAndItsWaitForTheHostComesAfter) {
    CheckTheReplaysCaption(true);
}

// The pause's volume buttons stop at 0 and 10; a click there changes nothing
// and makes no sound. The mode's end makes the scene's root again: the menu
// sounds go with the old one, and no pointer to them is kept.
TEST_F(QuickMatchModeTest, TheVolumeButtonsStopAtZeroAndTen) {
    MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/TheVolumeButtons_MenuSounds.cfg");
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    {
        CQuickMatchGameMode mode(7);
        gSoundMgr.SetSoundVolume(9);
        gSoundMgr.SetMusicVolume(1);
        const auto sounded = [](std::initializer_list<bool> steps) {
            std::vector<std::string> played;
            for (bool step : steps)
                if (step)
                    played.push_back("valid.wav");
            return played;
        };
        MenuSoundRecorder::Played().clear();
        for (int click = 0; click < 3; ++click) {
            mode.OnBtnAmbPlus(mArgs);
            mode.OnBtnMusicMinus(mArgs);
        }
        EXPECT_EQ(gSoundMgr.GetSoundVolume(), 10);
        EXPECT_EQ(gSoundMgr.GetMusicVolume(), 0);
        EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true, true})) << "9 to 10 and 1 to 0 only";
        MenuSoundRecorder::Played().clear();
        mode.OnBtnAmbMinus(mArgs);
        mode.OnBtnMusicPlus(mArgs);
        EXPECT_EQ(gSoundMgr.GetSoundVolume(), 9);
        EXPECT_EQ(gSoundMgr.GetMusicVolume(), 1);
        EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true, true}));
        // A volume set from elsewhere out of range comes back within it, heard.
        for (int outside : {-5, 11, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            gSoundMgr.SetSoundVolume(outside);
            MenuSoundRecorder::Played().clear();
            mode.OnBtnAmbPlus(mArgs);
            EXPECT_EQ(gSoundMgr.GetSoundVolume(), outside < 0 ? 0 : 10) << outside;
            EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true})) << outside;
        }
    }
    EXPECT_EQ(gGUIMgr.GetMenuSoundNode(CGUIMgr::MENU_SOUND_VALID), nullptr) << "a menu sound outlived its root";
}

TEST_F(QuickMatchModeTest, TheEndButtonsLeadBackToTheMenuFlowOfTheTournamentType) {
    struct Case {
        bool gameType;
        int tournamentType;
        int nextMode, backInState, gamers;   // gamers -1: left as it was (5)
    };
    const Case cases[] = {
        {true, 1, GAME_MODE_QUICK_MATCH_MENUS, 2, 2}, {false, 1, GAME_MODE_QUICK_MATCH_MENUS, 4, -1},
        {true, 2, GAME_MODE_CHAMPIONSHIP_MENUS, 2, 1}, {false, 3, GAME_MODE_CUP_MENUS, 3, -1},
        {false, 4, GAME_MODE_CAREER_MENUS, 2, 1},      {true, 7, GAME_MODE_NONE, -1, -1},
    };
    for (const Case& c : cases) {
        DescribeMatch(8, 9, 0);
        SetInt("NbPlayers", 2);
        SetInt("Player2Team", 1);
        SetInt("Team_1_actor_0", 0);
        SetInt("tournamentType", c.tournamentType);
        SetInt("mNbGamersTeams", 5);
        SetInt("back_in_state", -1);
        SetInt("backFromMatch", 1);   // as a career's stage leaves it
        CQuickMatchGameMode mode(7);
        ASSERT_FALSE(mode.IsMatchRefused());
        LetDebounceExpire();
        const bool handled = c.gameType ? mode.ChangeGameType(mArgs) : mode.ChangeTeam(mArgs);
        EXPECT_EQ(handled, c.nextMode != GAME_MODE_NONE) << c.tournamentType;
        EXPECT_EQ(mode.IsFinished(), handled);
        EXPECT_EQ(mode.GetNextModeId(), c.nextMode) << c.tournamentType;
        if (!handled)
            continue;
        EXPECT_EQ(Env().Find(kQm, "back_in_state")->GetInt(), c.backInState) << c.tournamentType;
        // Another team or game type is a new career, its slot chosen on the
        // save screen, not this career's next stage in its slot.
        if (c.tournamentType == 4) {
            EXPECT_EQ(Env().Find(kQm, "backFromMatch")->GetInt(), 0);
        }
        EXPECT_EQ(Env().Find(kQm, "mNbGamersTeams")->GetInt(), c.gamers < 0 ? 5 : c.gamers) << c.tournamentType;
        // The match description is written back for the menus.
        EXPECT_EQ(Env().Find(kQm, "isTeamAAi")->GetInt(), 0);
        EXPECT_EQ(Env().Find(kQm, "CONTROLER_2")->GetInt(), 2);
    }
}

TEST_F(QuickMatchModeTest, ALostLanSessionWaitsForValidThenLeavesForTheMainMenu) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_NET_LOST);
    mode.Update();
    mode.Update();
    EXPECT_FALSE(mode.IsFinished());
    mode.mNetLostState.OnButtonValid(mArgs);
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
}

// A lost host reports every slot it drops: the match enters the net-lost
// state once, and a press of its button made in between still counts.
TEST_F(QuickMatchModeTest, ALostHostEntersTheNetLostStateOnceAndKeepsThePress) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    CNetMgrInterface* listener = g_NetMgr.GetListener();
    ASSERT_NE(listener, nullptr);
    listener->OnHostLost();
    EXPECT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
    mode.mNetLostState.OnButtonValid(mArgs);
    listener->OnHostLost();
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
}

// This machine refused a peer's throw and parts from it: the match stops
// once, saying so, and the lost connection that follows (the parting drops
// the peer) does not take the reason's place. The throw comes as a peer's
// does, through the network manager's dispatch to the replay's door.
TEST_F(QuickMatchModeTest, ARefusedThrowStopsTheMatchOnceAndSaysWhy) {
    {
        DescribeMatch(8, 9);
        CQuickMatchGameMode mode(7);
        mode.Init();
        CNetMgrInterface* listener = g_NetMgr.GetListener();
        ASSERT_NE(listener, nullptr);
        // The start-up hands the ball positions to the replay.
        ASSERT_NE(CMainApp::Hooks().initReplay, nullptr);
        CMainApp::Hooks().initReplay();
        ASSERT_NE(g_NetMgr.GameServices().ballsPositions, nullptr);
        // A peer's controller, and a body of more frames than the ring holds:
        // no game writes it.
        ControlerEntry& peer = ControlerTable[CONTROLER_COUNT - 1];
        const ControlerEntry kept = peer;
        peer.mType = e_lan2;
        CObjnet body;
        body.StartSignature(NETSIG_E_BALLS_POSITIONS);
        body.WriteUInt(1);
        body.WriteInt(e_lan2);
        body.WriteUInt(0xFFFFu);
        body.End();
        body.Rewind();
        g_NetMgr._OnTCPCObjnetReceived(g_NetMgr.GetSlot(1), body);
        peer = kept;
        ASSERT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kThrowRefusedKey);
        listener->OnPlayerLeft(0);
        listener->OnHostLost();
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kThrowRefusedKey);
        mode.mNetLostState.OnButtonValid(mArgs);
        mode.Update();
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
    }
    // A lost connection alone says the connection is lost.
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    g_NetMgr.GetListener()->OnHostLost();
    ASSERT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
    EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kConnectionLostKey);
}

// The lobby started a LAN match, but the session ended before the match
// mode was built: nobody would send the peer's throws, so the match says the
// network is lost instead of waiting for them.
TEST_F(QuickMatchModeTest, ALanMatchWhoseSessionEndedBeforeItBeganIsLostAtOnce) {
    DescribeMatch(8, 9, 0);
    SetInt("NbPlayers", 2);
    SetInt("CONTROLER_1", 7);
    SetInt("Player2Team", 1);
    SetInt("CONTROLER_2", 8);
    SetInt("Team_1_actor_0", 0);
    ASSERT_FALSE(g_NetMgr.IsConnected());
    CQuickMatchGameMode mode(7);
    ASSERT_FALSE(mode.IsMatchRefused());
    mode.Init();
    EXPECT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
}

// This machine in a LAN session (as the lobby leaves it, no sockets needed)
// whose match has begun: the host (slot 0) or a client; and its end, as the
// manager's reset leaves it.
void SessionInMatch(int ownIndex) {
    g_NetMgr.mState = CNetMgr::e_connected;
    g_NetMgr.mHost = ownIndex == 0 ? 1 : 0;
    g_NetMgr.mOwnIndex = ownIndex;
    g_NetMgr.BeginMatch();
}
void LeaveSession() {
    g_NetMgr.EndMatch();
    g_NetMgr.mHost = 0;
    g_NetMgr.mOwnIndex = 0;
    g_NetMgr.mState = CNetMgr::e_not_initialized;
}

// A person's click on a window of the match's screens, through the GUI
// manager as the pointer gives it: pressed and released over the window's
// middle, each in a frame of its own, then a frame with nothing new.
// `frame` runs each frame after the GUI's update; `pressed` says whether
// the button is down in it.
template <class Frame>
void ClickThroughGui(const char* name, int clicks, Frame frame) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    ASSERT_NE(window, nullptr) << name;
    ASSERT_TRUE(window->isEffectiveVisible()) << name;
    BurstPointer::Over(*window);
    gGUIMgr.Update();
    BurstPointer::PastDoubleClick();
    BurstPointer::Burst(clicks, [&] {
        gGUIMgr.Update();
        frame(BurstPointer::down);
    });
}

// The match's screens on CEGUI's Null renderer, with the game's scheme.
struct MatchGui {
    MatchGui() {
        ok = gui.Start(gGUIMgr) && gGUIMgr.LoadScheme("Tavirelo_GUI.scheme");
    }
    ~MatchGui() { gui.Stop(); }
    NullGuiSession gui;
    BurstPointerScope pointer;
    bool ok = false;
};

std::string WindowText(const char* name) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    return window ? GuiWindowText(window) : std::string("(no window)");
}

// The start message's parameters as the lobby's listener hands them over.
struct NextMatchParams {
    NextMatchParams() {
        CEnvironment next;
        next.GetVariable(kQm, "QuickMatch", true)->SetInt(1);
        next.GetVariable(kQm, "location", true)->SetInt(2);
        holder.StartSignature("holder");
        next.SerializeSection(&holder, kQm);
        holder.End();
        params.AttachBuffer(holder.GetData() + 8, holder.GetSize() - 8);
    }
    CObjnet holder, params;
};

// The LAN match of two computer sides that `mode` plays ends, side
// `winner` with its 10 points, and its awards show.
void EndLanMatchOnItsAwards(CQuickMatchGameMode& mode, int winner) {
    ASSERT_TRUE(mode.IsLanMatch());
    mode.Init();
    mode.ResetMatch(false);
    (winner == 0 ? mode.GetMatchState()->mScoreA : mode.GetMatchState()->mScoreB) = 10;
    mode.GetMachine().ChangeState(QM_STATE_OUTRO);
    mode.Update();
    ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
}

// The person's click (or double click) on the awards' way out, through the
// GUI. In each of its frames `network` runs between the GUI's update and the
// mode's, where the game's frame hears the network, and is told whether the
// button is down; a finished mode runs no more.
template <class Network>
void ClickTheAwardsWayOut(CQuickMatchGameMode& mode, int clicks, Network network) {
    ClickThroughGui("BtnAwardsEndMatch", clicks, [&](bool pressed) {
        network(pressed);
        if (!mode.IsFinished())
            mode.Update();
    });
}
void ClickTheAwardsWayOut(CQuickMatchGameMode& mode, int clicks) {
    ClickTheAwardsWayOut(mode, clicks, [](bool) {});
}

// A LAN match that ended well: a peer leaving while this machine shows its
// awards is no lost match, the awards wait for the button even with the
// computer playing this machine's side, and the button goes back to the
// lobby with the session; its double click goes once.
TEST_F(QuickMatchModeTest, AtTheLanAwardsALeavingPeerIsNoLossAndTheButtonGoesBackToTheLobby) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    DescribeMatch(8, 9);
    SessionInMatch(0);
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 1));
        mode.Update();
        g_NetMgr.GetListener()->OnPlayerLeft(1);
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
        gTimer.mGameTime += 60000;
        mode.Update();
        EXPECT_FALSE(mode.IsFinished());
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("BACK_TO_LOBBY"));
        LetDebounceExpire();
        ClickTheAwardsWayOut(mode, 2);   // a double click, as the person makes it
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_LAN_LOBBY);
        const CEnvironmentVariable* back = Env().Find(kQm, "FROM_PREVIOUS_GAME");
        EXPECT_TRUE(back && back->GetInt() == 1);
        EXPECT_TRUE(g_NetMgr.IsConnected());
    }
    EXPECT_FALSE(g_NetMgr.InMatch());
    LeaveSession();
}

// The host leaves after the match while this client still shows its awards:
// nothing is told as lost, and the button, with no lobby left to go back to,
// says and does what it does after any match.
TEST_F(QuickMatchModeTest, AHostLeavingAfterTheLanMatchLeavesTheAwardsAndTheirButtonLeadsToTheMenu) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    DescribeMatch(8, 9);
    SessionInMatch(1);
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 0));
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("BACK_TO_LOBBY"));
        // The manager drops the host's slot, then resets itself.
        g_NetMgr.GetListener()->OnPlayerLeft(0);
        g_NetMgr.GetListener()->OnHostLost();
        LeaveSession();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("QUIT_TO_MENU"));
        // The result stays, and the person reads why the button changed.
        const std::string said = WindowText("textInfoAwards");
        EXPECT_NE(said.find(GetText("LAN_HOST_LEFT")), std::string::npos) << said;
        EXPECT_NE(said.find(GetText("WIN")), std::string::npos) << said;
        LetDebounceExpire();
        ClickTheAwardsWayOut(mode, 1);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), HomeMenuModeId());
    }
}

// The host started the next match while this machine still shows the last
// one's awards: it goes to the new match with the others, and the last
// match's end does not end the new one. So too when the start comes in the
// very frame its person presses "Retour au salon": the others wait at the
// new match's toss, and the lobby would never hear of the start. A word
// said in the lobby meanwhile stays for the lobby after the next match.
TEST_F(QuickMatchModeTest, AStartReachingTheLanAwardsTakesThisMachineToTheNextMatch) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    const int32_t ownControler = g_OwnControlerType, difficulty = g_CurrentDifficulty;
    for (const bool withTheClick : {false, true}) {
        SCOPED_TRACE(withTheClick ? "in the frame of the click" : "on the awards");
        DescribeMatch(8, 9);
        SetInt("location", 1);
        SessionInMatch(0);
        LobbyForgetChat();
        {
            CQuickMatchGameMode mode(7);
            ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 0));
            CNetMgrInterface* listener = g_NetMgr.GetListener();
            listener->OnChatMessage(0, "On échange les côtés ?");
            NextMatchParams next;
            const uint32_t match = g_NetMgr.GetMatchSerial();
            if (withTheClick) {
                // The start comes in the frame the click is heard.
                LetDebounceExpire();
                bool delivered = false;
                ClickTheAwardsWayOut(mode, 1, [&](bool pressed) {
                    if (pressed && !delivered) {
                        ASSERT_TRUE(mode.IsFinished());
                        listener->OnStartGame(&next.params);
                        delivered = true;
                    }
                });
                ASSERT_TRUE(delivered);
            } else {
                listener->OnStartGame(&next.params);
                mode.Update();
            }
            EXPECT_EQ(g_NetMgr.GetMatchSerial(), match + 1);
            EXPECT_EQ(Env().Find(kQm, "location")->GetInt(), 2);
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_QUICK_MATCH);
            // No lobby after the next match takes it for a way back from this one.
            const CEnvironmentVariable* back = Env().Find(kQm, "FROM_PREVIOUS_GAME");
            EXPECT_TRUE(!back || back->GetInt() == 0);
            EXPECT_EQ(LobbySessionChat().size(), 1u);
            if (!LobbySessionChat().empty()) {
                EXPECT_EQ(LobbySessionChat().back(), std::string(g_NetMgr.GetSlot(0).mName) +
                                                         ": On échange les côtés ?");
            }
        }
        EXPECT_TRUE(g_NetMgr.InMatch());
        LeaveSession();
    }
    LobbyForgetChat();
    g_OwnControlerType = ownControler;
    g_CurrentDifficulty = difficulty;
}

TEST_F(QuickMatchModeTest, TheTournamentSaveReportsFailuresAndMakesItsFolder) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    const std::filesystem::path dir =
        std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_scratch" / "save";
    std::filesystem::remove_all(dir);
    const std::string nested = (dir / "GameSav" / "deeper" / "CUP_1.sav").string();

    EXPECT_FALSE(mode.SaveTournament(nested));   // no save slot
    SaveSlot slot;
    slot.mKind = SAVE_KIND_CUP;
    mode.mCurrentSaveSlot = &slot;
    EXPECT_FALSE(mode.SaveTournament(nested));   // no tournament
    NoTournament tournament;
    g_pCurrentTournament = &tournament;

    ASSERT_TRUE(mode.SaveTournament(nested));
    std::ifstream in(nested, std::ios::binary);
    char head[4] = {0};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), std::string("\xFD\x93\x62\x4E", 4));

    // A folder where the file should go, and a file where a folder should go.
    std::filesystem::create_directories(dir / "occupied.sav");
    EXPECT_FALSE(mode.SaveTournament((dir / "occupied.sav").string()));
    std::ofstream(dir / "plain").put('x');
    EXPECT_FALSE(mode.SaveTournament((dir / "plain" / "CUP_2.sav").string()));
    mode.mCurrentSaveSlot = nullptr;
}

CTournamentScreen* NoScreen(int) { return nullptr; }

// A bracket that waits for its continue button.
class WaitingTournamentScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return false; }
};
CTournamentScreen* WaitingScreens(int) { return new WaitingTournamentScreen; }

// A tournament continued from its save opens on its bracket, whose only
// button goes on to the match: Escape there leads back to the menu (one
// state shows the screens of every kind of tournament), and the tournament
// stays current to be continued.
TEST_F(QuickMatchModeTest, EscapeOnATournamentScreenLeadsBackToTheMenu) {
    SetTournamentScreenBuilder(&WaitingScreens);
    const int kChampionship = 2, kCup = 3;   // the menus' tournament types
    for (int type : {kChampionship, kCup}) {
        SCOPED_TRACE(type);
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", type);
        SetInt("IsRegional", 1);
        SetInt("NbPlayers", 0);
        ASSERT_TRUE(StartCompetition(Env()));
        const CTournament* tournament = g_pCurrentTournament;
        {
            CQuickMatchGameMode mode(7);
            mode.Init();
            for (int frame = 0; frame < 3; ++frame)
                mode.Update();
            ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
            ASSERT_NE(mode.mTournamentInfoState.GetCurrentSlot(), 0) << "a tournament screen is up";
            ASSERT_FALSE(mode.IsFinished());
            LetDebounceExpire();
            mFake->PressKey(1);
            gInputMgr.Update();
            mode.Update();
            mFake->ReleaseKey(1);
            gInputMgr.Update();
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_EQ(mode.GetNextModeId(), HomeMenuModeId());
            EXPECT_FALSE(mode.IsPauseRequested());
        }
        EXPECT_EQ(g_pCurrentTournament, tournament);
        delete g_pCurrentTournament;
        g_pCurrentTournament = nullptr;
    }
    SetTournamentScreenBuilder(nullptr);
}

// A machine kept from the toss (stopped, stuck elsewhere, sent back to its
// lobby) holds the others no longer than the bound, on the game's clock:
// the host parts from it as from a machine that left and says what it says
// for a leaver; the parted machine hears its host go. Until then it waits.
TEST_F(QuickMatchModeTest, AMachineKeptFromTheTossIsPartedFromWithinTheBound) {
    using namespace nettest;
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    const uint16_t savedPort = g_NetMgr.GetBasePort();
    g_NetMgr.SetBasePort(port);
    ASSERT_TRUE(g_NetMgr.Init());
    CNetGameDesc desc(kLoopback, g_NetMgr.GetPort());
    desc.mMaxPlayers = 6;
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(g_NetMgr.HostGame(desc));
    Node late(port);
    ASSERT_TRUE(late.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Anna"));
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &late.mgr},
                          [&] { return late.listener.Has("login") && g_NetMgr.GetPlayerCount() == 2; }));
    DescribeMatch(8, 9);
    g_NetMgr.BeginMatch();
    late.mgr.BeginMatch();
    {
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMachine().ChangeState(QM_STATE_TOSS);
        for (uint32_t step : {10000u, 19999u}) {
            gTimer.mGameTime += step;
            mode.Update();
            PumpRounds({&g_NetMgr, &late.mgr}, 5);
            EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS) << "still within the bound";
        }
        EXPECT_TRUE(late.mgr.IsConnected());
        gTimer.mGameTime += 1;
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_NET_LOST);
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kConnectionLostKey);
        ASSERT_TRUE(PumpUntil({&g_NetMgr, &late.mgr}, [&] { return late.listener.Has("hostlost"); }));
        EXPECT_TRUE(g_NetMgr.IsConnected()) << "the host's session goes on without it";
        EXPECT_EQ(g_NetMgr.GetPlayerCount(), 1);
    }
    g_NetMgr.Shutdown();
    g_NetMgr.SetBasePort(savedPort);
}

TEST_F(QuickMatchModeTest, ATournamentWithoutGamersRunsToItsEndFrameWhoseRetryErasesTheSlotAndDrawsAgain) {
    // In a scratch folder two levels down, where the save folder leads.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    const std::filesystem::path root = std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_retry";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "a" / "b");
    std::filesystem::create_directories(root / "media" / "GameSav");
    ASSERT_EQ(chdir((root / "a" / "b").c_str()), 0);
    BuildSaveSlotList();
    SetTournamentScreenBuilder(&NoScreen);

    SetInt("QuickMatch", 0, "GAMEPARAMS");
    SetInt("tournamentType", 3);
    SetInt("IsRegional", 1);
    SetInt("NbPlayers", 0);
    SetInt("save_slot", 1, "SAVE");
    ASSERT_TRUE(StartCompetition(Env()));
    const CTournament* first = g_pCurrentTournament;
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NE(mode.mCurrentSaveSlot, nullptr);
        const std::string file = PlatFixPath(mode.mCurrentSaveSlot->mPath);
        mode.Init();
        for (int frame = 0; frame < 200 && !mode.mTournamentInfoState.IsEnded(); ++frame)
            mode.Update();
        ASSERT_TRUE(mode.mTournamentInfoState.IsEnded());
        EXPECT_TRUE(g_pCurrentTournament->IsFinished());
        EXPECT_EQ(mode.GetGameMaster(), nullptr);   // nobody played a match
        EXPECT_TRUE(std::filesystem::exists(file));
        mode.Update();
        EXPECT_FALSE(mode.IsFinished()) << "the end frame waits for its buttons";

        // A save that cannot be erased stays, and so does the end frame: the
        // old tournament would come back after a restart.
        const std::string info = mode.mCurrentSaveSlot->mInfo;
        std::filesystem::rename(file, file + ".kept");
        std::filesystem::create_directories(file + "/inside");
        mode.mTournamentInfoState.SetRetry();
        mode.Update();
        EXPECT_FALSE(mode.IsFinished());
        EXPECT_EQ(mode.mCurrentSaveSlot->mInfo, info);
        EXPECT_EQ(g_pCurrentTournament, first);
        std::filesystem::remove_all(file);
        std::filesystem::rename(file + ".kept", file);

        mode.mTournamentInfoState.SetRetry();
        mode.Update();
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_QUICK_MATCH);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(mode.mCurrentSaveSlot->mInfo, GetText("EMPTY_SAVE_SLOT_INFO"));
        ASSERT_NE(g_pCurrentTournament, nullptr);
        EXPECT_NE(g_pCurrentTournament, first);
        EXPECT_FALSE(g_pCurrentTournament->IsFinished());
    }
    delete g_pCurrentTournament;
    g_pCurrentTournament = nullptr;
    SetTournamentScreenBuilder(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(QuickMatchModeTest, ACareerStageHandsTheNextStageBackToTheCareerMenus) {
    struct Case {
        int stage;
        bool gamerWins, lastStep;
        int nextStage;
    };
    const Case cases[] = {
        {1, true, false, 2},    // a stage won opens the next
        {2, false, false, 2},   // a stage lost is played again
        {4, false, true, 3},    // the world stage lost goes back to the third
    };
    for (const Case& c : cases) {
        Env().Clear();
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", 4);
        SetInt("careerStep", c.stage);
        SetInt("IsRegional", 1);
        SetInt("NbPlayers", 1);
        SetInt("Team_0", 5);
        SetInt("TeamBeforeNational", 5);
        ASSERT_TRUE(StartCompetition(Env()));
        auto* career = static_cast<CCompetition*>(g_pCurrentTournament);
        TournamentMatch next;
        while (career->NextPlayedMatch(next)) {
            MatchSides sides;
            sides.mFirstTeam = next.mFirstTeam;
            sides.mSecondTeamWon = (career->IsHuman(next.mFirstTeam) != c.gamerWins) ? 1 : 0;
            MatchScores scores;
            career->SetMatchResult(sides, scores);
        }
        while (!career->IsFinished())
            career->Advance();
        CQuickMatchGameMode mode(7);
        mode.ReturnToCareer(c.lastStep);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_CAREER_MENUS);
        EXPECT_EQ(Env().Find(kQm, "careerStep")->GetInt(), c.nextStage) << "stage " << c.stage;
        EXPECT_EQ(Env().Find(kQm, "backFromMatch")->GetInt(), 1);
        // The career menus get the gamer's region back, also after the world
        // stage between nations.
        EXPECT_EQ(Env().Find(kQm, "Team_0")->GetInt(), 5) << "stage " << c.stage;
        delete g_pCurrentTournament;
        g_pCurrentTournament = nullptr;
    }
}

TEST_F(QuickMatchModeTest, TheTableBuildsTheTrainingAndTheLobbyAndIdsOutsideItEndTheRun) {
    std::unique_ptr<CGameMode> training(CreateGameModeById(GAME_MODE_TRAINING, 3));
    EXPECT_NE(dynamic_cast<CTrainingGameMode*>(training.get()), nullptr);
    for (int id : {-1, static_cast<int>(GAME_MODE_COUNT), 100})
        EXPECT_EQ(CreateGameModeById(id, 3), nullptr) << id;
    // The LAN lobby is in the build.
    std::unique_ptr<CGameMode> lobby(CreateGameModeById(GAME_MODE_LAN_LOBBY, 3));
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetModeValue(), GAME_MODE_LAN_LOBBY);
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
    MatchState* state = mode.GetMatchState();
    CGameMaster* master = mode.GetGameMaster();
    if (!state->mMene)
        state->StartMene();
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

TEST(QuickMatchStates, PigOutTextNamesTheOnlySideWithBallsLeft) {
    CLangDB& lang = CLangDB::Instance();
    lang.Clear();
    lang.Add("PIG_IS_OUT", "%s scores %i points");
    lang.Add("NULL_MENE", "void");
    struct Case {
        int playing, other;
        const char* expected;
    };
    const Case cases[] = {{2, 1, "void"}, {2, 0, "P scores 2 points"}, {0, 3, "O scores 3 points"}, {0, 0, "void"}};
    for (const Case& c : cases)
        EXPECT_EQ(CQMGMLaunchResultState::PigIsOutText("P", c.playing, "O", c.other), c.expected);
}

TEST(QuickMatchStates, AwardedPlayersStandAcrossTheReferencePoint) {
    struct Case {
        int count, index;
        float offset;
    };
    const Case cases[] = {{1, 0, 0.0f}, {2, 0, -0.5f}, {2, 1, 0.5f}, {3, 0, -1.0f}, {3, 1, 0.0f}, {3, 2, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CQMGMAwardsState::ActorOffset(c.count, c.index), c.offset) << c.count << "/" << c.index;
}

TEST(QuickMatchStates, SalutePlansNeverRepeatAVariantPlayerOrTime) {
    static int values[] = {32767, 32767, 32767, 32767, 0, 0, 0, 32767, 32767, 32767};
    static size_t next = 0;
    next = 0;
    auto draw = []() { return values[next++ % (sizeof(values) / sizeof(values[0]))]; };
    const auto plan = CQMGMIntroState::PlanSalutes(2, draw);
    ASSERT_LE(plan.size(), 2u);
    ASSERT_FALSE(plan.empty());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_LT(plan[i].mPlayer, 2);
        for (size_t j = i + 1; j < plan.size(); ++j) {
            EXPECT_NE(plan[i].mVariant, plan[j].mVariant);
            EXPECT_NE(plan[i].mPlayer, plan[j].mPlayer);
            EXPECT_NE(plan[i].mTime, plan[j].mTime);
        }
    }
}

}  // namespace

namespace {

// A career stage played to its end by the gamer's team (national or regional
// table), won or lost, at the given level and stage of the record.
std::unique_ptr<CCompetition> EndedCareerStage(int level, int stage, bool gamerWins, Team*& gamer) {
    std::vector<Team*> teams;
    const size_t first = stage == 2 ? 0 : TeamDB::NATIONAL_TEAM_COUNT;
    for (int i = 0; i < CCompetition::kTeamCount; ++i)
        teams.push_back(TeamDB::GetTeams()[first + i]);
    gamer = teams[5];
    std::unique_ptr<CCompetition> competition(new CCompetition(CCompetition::FORMAT_KNOCKOUT, teams, {gamer}, 4));
    competition->SetCareer(level, stage);
    TournamentMatch next;
    while (competition->NextPlayedMatch(next)) {
        MatchSides sides;
        sides.mFirstTeam = next.mFirstTeam;
        sides.mSecondTeamWon = ((next.mFirstTeam == gamer) != gamerWins) ? 1 : 0;
        MatchScores scores;
        competition->SetMatchResult(sides, scores);
    }
    while (!competition->IsFinished())
        competition->Advance();
    return competition;
}

}  // namespace

// The stage a career goes on at comes from the tournament that ended, not
// from a key the menus wrote: a stage resumed from its save after a restart
// has no such key. The gamer's name goes with it.
TEST_F(QuickMatchModeTest, AnEndedCareerStageGoesOnAtTheStageItsTournamentGives) {
    struct Case {
        int level, stage;
        bool won;
        int next;
    };
    const Case cases[] = {
        {1, 1, true, 2}, {3, 1, true, 4}, {2, 1, false, 2}, {3, 2, false, 3}, {3, 2, true, 4},
    };
    for (const Case& c : cases) {
        Env().Clear();
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", 4);
        SetInt("NbPlayers", 1);
        SetInt("GameType", 3);
        Team* gamer = nullptr;
        std::unique_ptr<CCompetition> stage = EndedCareerStage(c.level, c.stage, c.won, gamer);
        SetInt("IsRegional", gamer->mNational ? 0 : 1);
        SetInt("Team_0", gamer->mNational ? gamer->mCountryId : gamer->mRegionId);
        Env().GetVariable(kQm, "Player1Name", true)->SetString("Ines");
        g_pCurrentTournament = stage.get();
        CQuickMatchGameMode mode(7);
        mode.ReturnToCareer(false);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_CAREER_MENUS);
        EXPECT_EQ(ReadMatchInt(Env(), kQm, "careerStep"), c.next)
            << "level " << c.level << " stage " << c.stage << " won " << c.won;
        EXPECT_STREQ(Env().GetVariable(kQm, "Player1Name", true)->GetString(), "Ines");
        g_pCurrentTournament = nullptr;
    }
}

// The save carries the venue the tournament is played at.
TEST_F(QuickMatchModeTest, TheTournamentSaveCarriesTheVenue) {
    const std::filesystem::path dir = std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_venue";
    std::filesystem::remove_all(dir);
    for (int venue : {0, 2, 3}) {
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("location", venue);
        CQuickMatchGameMode mode(7);
        SaveSlot slot;
        slot.mKind = SAVE_KIND_CUP;
        mode.mCurrentSaveSlot = &slot;
        NoTournament tournament;
        g_pCurrentTournament = &tournament;
        const std::string path = (dir / ("CUP_" + std::to_string(venue) + ".sav")).string();
        ASSERT_TRUE(mode.SaveTournament(path));
        mode.mCurrentSaveSlot = nullptr;
        g_pCurrentTournament = nullptr;
        TournamentSaveRecord record;
        ASSERT_TRUE(LoadTournamentSaveRecord(path, record)) << venue;
        EXPECT_EQ(record.mMatch.mVenue, venue);
    }
}

namespace {

// The team presentation puts each side's flag over the half of the picture
// where its line stands: seen from the venue's intro camera (behind the
// reference, side 0 along its x axis, so on the right), from the other end
// and from the side, where the nearer line stands further out.
TEST(IntroPanels, EachSidesFlagGoesOverTheHalfWhereItsLineStands)
{
    const Ogre::Vector3 side0(1.5f, 0.0f, 7.0f), side1(-1.5f, 0.0f, 7.0f);
    const struct {
        const char* view;
        Ogre::Vector3 eye, sight;
        int left;
    } cases[] = {
        {"intro camera", {0.0f, 6.0f, 15.0f}, Ogre::Vector3(0.0f, -0.37f, -0.93f).normalisedCopy(), 1},
        {"from the other end", {0.0f, 6.0f, -1.0f}, Ogre::Vector3(0.0f, -0.37f, 0.93f).normalisedCopy(), 0},
        {"from the side", {9.0f, 4.0f, 0.0f}, Ogre::Vector3(-0.97f, -0.26f, 0.0f).normalisedCopy(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQMGMIntroState::SideOnTheLeft(c.eye, c.sight, side0, side1), c.left) << c.view;
}

}  // namespace
