/*
 * Holds logic shared by every menu flow: the actor-choice table, the location, ending the flow,
 * and ResumeFromMatch. ResumeFromMatch rebuilds a flow's game type, players, teams and AI flags
 * from the match settings and then reopens the stored screen. It reads "back_in_state" once and
 * clears it before anything else, so a later flow cannot open on it.
 */
#include "CMenuGameMode.h"

#include "MenuServices.h"

#include <CEnvironment.h>
#include <CInputMgr.h>
#include <CLangDB.h>
#include <MatchParams.h>
#include <Platform.h>
#include <TuningParameters.h>

#include <cstdio>

// Every actor choice starts at -1 (none), and the menu music starts as soon as a flow is built.
CMenuGameMode::CMenuGameMode(int previousModeValue) : CGameMode(previousModeValue, 0) {
    for (auto& team : mActorChoices)
        for (int& actor : team)
            actor = -1;
    StartMenuMusic();
}

CMenuGameMode::~CMenuGameMode() = default;

// Returns id unchanged; the switch itself happens in Finish.
int CMenuGameMode::SetNextMode(int id) {
    Finish(id);
    return id;
}

// An out-of-range team or role is logged and nothing is stored, yet the actor is still returned as
// if it had been.
int CMenuGameMode::SetActorChoice(int team, int role, int actor) {
    if (team < 0 || team >= MAX_TEAMS || role < 0 || role >= MAX_ROLES) {
        PlatLog("CMenuGameMode::SetActorChoice(%d, %d) => out of range, ignored", team, role);
        return actor;
    }
    mActorChoices[team][role] = actor;
    return actor;
}

// Out of range gives -1, the same value as no choice.
int CMenuGameMode::GetActorChoice(int team, int role) {
    if (team < 0 || team >= MAX_TEAMS || role < 0 || role >= MAX_ROLES)
        return -1;
    return mActorChoices[team][role];
}

int CMenuGameMode::SetLocation(int location) {
    mLocation = location;
    return location;
}

int CMenuGameMode::GetLocation() { return mLocation; }

bool CMenuGameMode::ResumeFromMatch() {
    char key[32];
    // The state is read before the key is cleared below.
    const int state = MenuReadInt(kMatchParamsSection, "back_in_state");
    // The screen to go back to is used once: a later flow opens on its first
    // screen (a competition's being the save slot).
    MenuWriteInt(kMatchParamsSection, "back_in_state", 0);
    MenuWriteInt(kMatchParamsSection, "backFromMatch", 1);

    SetGameType(MenuReadInt(kMatchParamsSection, "GameType"));
    int players = MenuReadInt(kMatchParamsSection, "NbPlayers");
    // A stored count beyond the flow's six players is the store's fault: keep
    // to the name and team tables.
    if (players < 0)
        players = 0;
    if (players > MAX_TEAMS)
        players = MAX_TEAMS;
    SetNbPlayers(players);
    int teams = MenuReadInt(kMatchParamsSection, "mNbGamersTeams");
    SetNbGamersTeams(teams);

    // A quick match always has two teams, whatever was stored, and its AI flags are read back,
    // where 1 means AI.
    if (mTournamentType == TOURNAMENT_QUICK_MATCH) {
        teams = 2;
        SetTeamAAi(MenuReadInt(kMatchParamsSection, "isTeamAAi") == 1);
        SetTeamBAi(MenuReadInt(kMatchParamsSection, "isTeamBAi") == 1);
    }
    if (teams < 0)
        teams = 0;
    if (teams > MAX_TEAMS)
        teams = MAX_TEAMS;

    for (int i = 0; i < players; ++i) {
        // Player keys count from 1 ("Player1Team"), while team keys below count from 0 ("Team_0").
        std::snprintf(key, sizeof key, "Player%dTeam", i + 1);
        SetPlayerTeam(i, MenuReadInt(kMatchParamsSection, key));
        std::snprintf(key, sizeof key, "Player%dName", i + 1);
        // A missing name keeps the flow's current name.
        if (const CEnvironmentVariable* name = MenuVariable(kMatchParamsSection, key))
            if (const char* text = name->GetString())
                SetPlayerName(i, text);
    }

    const bool regional = MenuReadInt(kMatchParamsSection, "IsRegional") == 1;
    // Origin 1 means regional teams and 2 means national ones, matching how the team ids are read
    // just below.
    SetTeamOrigin(regional ? 1 : 2);
    for (int j = 0; j < teams; ++j) {
        std::snprintf(key, sizeof key, "Team_%i", j);
        if (regional)
            SetTeamRegion(j, MenuReadInt(kMatchParamsSection, key));
        else
            SetTeamCountry(j, MenuReadInt(kMatchParamsSection, key));
    }

    // The step is set before the state change; a flow without a state machine only gets its step.
    SetStep(state);
    if (CKEMStateMachine* machine = GetStateMachine())
        machine->ChangeState(state);
    return true;
}

void CMenuGameMode::BindCheatKey() {
    if (ENABLE_CHEAT)
        gInputMgr.SetKeyMapping(ACTION_CHEAT_NEXT, CHANNEL_KEY_N);
}

std::string CMenuGameMode::DefaultPlayerName(int i) {
    return std::string(GetText("PLAYER")) + " " + std::to_string(i + 1);
}
