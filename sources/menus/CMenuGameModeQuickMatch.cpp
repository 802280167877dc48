/*
 * Runs the quick-match setup as a fixed sequence of screens held in a state machine, with mStep as
 * the current position. Init registers every screen under its index, opens the first one, and can
 * resume at a screen stored in the match parameters. Next and Back move mStep one screen at a
 * time, and a single-player match skips the fill-teams screen in both directions. The screens fill
 * in player names and teams and team regions or countries through index-checked setters. When Next
 * goes past the last real screen, the flow parks on the dummy screen, writes the match parameters
 * and asks for the quick-match game mode.
 */
#include "CMenuGameModeQuickMatch.h"

#include "MenuServices.h"

#include <CInputMgr.h>
#include <CLangDB.h>

#include <MatchParams.h>
#include <Platform.h>
#include <TestReport.h>

#include <cstdio>

CMenuGameModeQuickMatch::CMenuGameModeQuickMatch(int previousModeValue) : CMenuGameMode(previousModeValue) {
    mTournamentType = TOURNAMENT_QUICK_MATCH;
    // Each player slot starts with its default name, so every written PlayerNName has a value even
    // if no screen sets it.
    for (int n = 0; n < MAX_PLAYERS; ++n)
        mPlayerNames[n] = DefaultPlayerName(n);
    SetName(GetText("QUICKMATCH"));
}

bool CMenuGameModeQuickMatch::Init() {
    if (MenuHudHooks().showLoadingScreen)
        MenuHudHooks().showLoadingScreen(false);
    mMachine.Reset();
    // A screen's place in this array is its state id, so the order must follow the screen ids from
    // 0 to SCREEN_DUMMY.
    CMenu* const screens[] = {&mLanScreen,    &mNbPlayersScreen, &mGameTypeScreen, &mChampTypeScreen, &mCountryScreen,
                              &mFillTeamsScreen, &mActorScreen,  &mStageScreen,    &mDummy};
    for (int id = 0; id <= SCREEN_DUMMY; ++id) {
        // The screen gets its link to this mode before it is added to the machine.
        screens[id]->SetMenuGameMode(this);
        mMachine.AddState(id, screens[id]);
    }
    mStep = SCREEN_LAN;
    // The first screen is always entered, so a rejected or absent resume still leaves the flow on
    // a screen.
    EnterScreen(SCREEN_LAN);
    BindCheatKey();
    // 0 means a fresh start, and any other value is a stored screen to return to.
    const int backInState = MenuReadInt(kMatchParamsSection, "back_in_state");
    if (backInState != 0) {
        // A stored screen the flow does not have would leave it on no screen.
        if (backInState < SCREEN_LAN || backInState >= SCREEN_DUMMY) {
            PlatLog("CMenuGameModeQuickMatch::Init() => back_in_state %d is no screen: opening the first one",
                        backInState);
            // Clearing the key keeps the bad value from being read again on the next Init. The
            // first screen entered above stays open.
            MenuWriteInt(kMatchParamsSection, "back_in_state", 0);
            return true;
        }
        const bool resumed = ResumeFromMatch();
        // The report logs mStep as it stands after ResumeFromMatch.
        TestReport("menu %d", mStep);
        return resumed;
    }
    return true;
}

void CMenuGameModeQuickMatch::EnterScreen(int id) {
    mMachine.ChangeState(id);
    // The end-to-end tests follow the screens by these lines.
    TestReport("menu %d", id);
}

void CMenuGameModeQuickMatch::Update() {
    // Escape is polled every frame and acts as Back. IsFinished is read after it, so anything Back
    // changed is seen before the machine updates.
    if (CInputMgr::IsPressed(gInputMgr.GetAction(ACTION_ESCAPE)))
        Back();
    if (!IsFinished())
        mMachine.Update();
}

void CMenuGameModeQuickMatch::Next() {
    // Valid and Back fired in one frame: after the Next that ended the flow,
    // no screen may open again.
    if (IsFinished())
        return;
    ++mStep;
    // Example: with mNbPlayers 1, Next from the country screen lands on the actor screen.
    if (mStep == SCREEN_FILL_TEAMS && mNbPlayers == 1)
        mStep = SCREEN_ACTOR;
    if (mStep < SCREEN_DUMMY) {
        EnterScreen(mStep);
        return;
    }
    // mStep is pinned to SCREEN_DUMMY, so IsFinished-guarded calls and the step count cannot move
    // past the end.
    mStep = SCREEN_DUMMY;
    EnterScreen(SCREEN_DUMMY);
    mMachine.Nop();
    WriteMatchParameters();
    SetNextMode(GAME_MODE_QUICK_MATCH);
}

void CMenuGameModeQuickMatch::Back() {
    if (IsFinished())
        return;
    if (mStep <= SCREEN_LAN) {
        // Back from the first screen leaves mStep unchanged and hands over to the main menu.
        SetNextMode(GAME_MODE_MAIN_MENU);
        return;
    }
    --mStep;
    // This mirrors the skip in Next: with one player, Back from the actor screen lands on the
    // country screen.
    if (mStep == SCREEN_FILL_TEAMS && mNbPlayers == 1)
        mStep = SCREEN_COUNTRY;
    EnterScreen(mStep);
}

void CMenuGameModeQuickMatch::SetPlayerName(int i, const std::string& name) {
    if (i >= 0 && i < MAX_PLAYERS)
        mPlayerNames[i] = name;
}

const std::string& CMenuGameModeQuickMatch::GetPlayerName(int i) {
    // The static empty string gives out-of-range indexes a reference that stays valid.
    static const std::string kNone;
    return (i >= 0 && i < MAX_PLAYERS) ? mPlayerNames[i] : kNone;
}

void CMenuGameModeQuickMatch::SetPlayerTeam(int i, int team) {
    if (i >= 0 && i < MAX_PLAYERS)
        mPlayerTeam[i] = team;
}

int CMenuGameModeQuickMatch::GetPlayerTeam(int i) { return (i >= 0 && i < MAX_PLAYERS) ? mPlayerTeam[i] : 0; }

void CMenuGameModeQuickMatch::SetTeamRegion(int i, int id) {
    if (i >= 0 && i < NB_TEAMS)
        mTeamRegion[i] = id;
}

int CMenuGameModeQuickMatch::GetTeamRegion(int i) { return (i >= 0 && i < NB_TEAMS) ? mTeamRegion[i] : 0; }

void CMenuGameModeQuickMatch::SetTeamCountry(int i, int id) {
    if (i >= 0 && i < NB_TEAMS)
        mTeamCountry[i] = id;
}

int CMenuGameModeQuickMatch::GetTeamCountry(int i) { return (i >= 0 && i < NB_TEAMS) ? mTeamCountry[i] : 0; }

void CMenuGameModeQuickMatch::WriteMatchParameters() {
    char key[32];
    // mTeamOrigin 2 writes country ids and IsRegional 0. Any other value writes region ids and
    // IsRegional 1.
    const bool national = mTeamOrigin == 2;
    // The name and team tables hold six players.
    const int players = mNbPlayers < 0 ? 0 : (mNbPlayers > MAX_PLAYERS ? MAX_PLAYERS : mNbPlayers);
    MenuWriteInt(kMatchParamsSection, "NbPlayers", mNbPlayers);
    MenuWriteInt("GAMEPARAMS", "QuickMatch", 1);
    // Keys are numbered from 1: Player1Name holds mPlayerNames[0], and CONTROLER_k is given
    // controller k.
    for (int k = 1; k <= players; ++k) {
        std::snprintf(key, sizeof key, "Player%dName", k);
        MenuWriteString(kMatchParamsSection, key, mPlayerNames[k - 1].c_str());
        std::snprintf(key, sizeof key, "CONTROLER_%d", k);
        MenuWriteInt(kMatchParamsSection, key, k);
    }
    for (int k = 1; k <= players; ++k) {
        std::snprintf(key, sizeof key, "Player%dTeam", k);
        MenuWriteInt(kMatchParamsSection, key, mPlayerTeam[k - 1]);
    }
    MenuWriteInt(kMatchParamsSection, "TeamA", national ? mTeamCountry[0] : mTeamRegion[0]);
    MenuWriteInt(kMatchParamsSection, "TeamB", national ? mTeamCountry[1] : mTeamRegion[1]);
    MenuWriteInt(kMatchParamsSection, "GameType", mGameType);
    MenuWriteInt(kMatchParamsSection, "location", GetLocation());
    MenuWriteInt(kMatchParamsSection, "IsRegional", national ? 0 : 1);
    for (int j = 0; j < MAX_TEAMS; ++j) {
        // Teams beyond the two of a quick match have no origin: 0.
        std::snprintf(key, sizeof key, "Team_%i", j);
        // The getters return 0 for j outside NB_TEAMS rather than reading past the tables.
        MenuWriteInt(kMatchParamsSection, key, national ? GetTeamCountry(j) : GetTeamRegion(j));
        for (int r = 0; r < MAX_ROLES; ++r) {
            std::snprintf(key, sizeof key, "Team_%i_actor_%i", j, r);
            MenuWriteInt(kMatchParamsSection, key, GetActorChoice(j, r));
        }
    }
    MenuWriteInt(kMatchParamsSection, "tournamentType", TOURNAMENT_QUICK_MATCH);
}
