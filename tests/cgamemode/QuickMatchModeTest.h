// The match mode's test fixture: a scene with a render window but no GUI,
// the data tables of the media, a fake input backend, and a human match
// ready for its first throw.
#pragma once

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

const char kQm[] = "QUICKMATCHPARAMS";
const PlatWindowHandle kWindow = 0x52;

inline std::string MediaData(const char* file) {
    return std::string(KEM_SOURCE_MEDIA) + "/Data/" + file;
}

inline CEnvironment& Env() {
    return gSceneMgr.GetEnvironment();
}

inline void SetInt(const char* name, int value, const char* section = kQm) {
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

    // The human match on the throw panel, its mene begun.
    static MatchState* MeneBegun(HumanMatch& match) {
        MatchState* state = match.mode->GetMatchState();
        if (!state->mMene)
            state->StartMene();
        return state;
    }

    // One frame of the throw panel, the left button down or up: input, GUI,
    // then the launch state.
    void PanelFrame(CQuickMatchGameMode& mode, bool down) {
        mFake->SetMouseButton(0, down);
        gInputMgr.Update();
        gGUIMgr.Update();
        mode.mLaunchState.Update();
    }

    // Past the debounce window that opens when the mode is made.
    static void LetDebounceExpire() { PlatSleep(PressDebounce::kWindowMs + 20); }

    CDInputFakeBackend* mFake = nullptr;
    CEGUI::EventArgs mArgs;
};
