/*
 * Reads the match description from the settings store into a QuickMatchParams with its values
 * checked, then sets up the two sides and the global ControlerTable from it. ReadQuickMatchParams
 * comes first. FindSideTeam and ReadActorChoices give each side its team and players, and
 * SideHoldsGameTypePlayers checks the count. FillControlers then writes the table and
 * g_OwnControlerType. LetComputerPlayOwnSides, ForfeitWinnerSide and HasLocalPlayer read back what
 * it wrote, matching entries against this machine's own controller type.
 */
#include "QuickMatchSetup.h"

#include <CEnvironment.h>
#include <CLangDB.h>
#include <MatchParams.h>
#include <PlayerDB.h>
#include <Platform.h>
#include <Team.h>
#include <TeamDB.h>

#include <cstring>

namespace {

// The section holding only the QuickMatch flag; every other value comes from kMatchParamsSection.
const char kGameParams[] = "GAMEPARAMS";

// Zero-fills the 32-byte field, then copies at most 31 characters, so the name always ends in a
// terminator. A longer name is cut, and a null name leaves the field empty.
void CopyName(char (&field)[32], const char* name) {
    std::memset(field, 0, sizeof(field));
    if (name)
        std::strncpy(field, name, sizeof(field) - 1);
}

// An unset variable, or one giving no text, reads as an empty string.
std::string ReadMatchString(CEnvironment& env, const char* name) {
    CEnvironmentVariable* variable = env.GetVariable(kMatchParamsSection, name, true);
    const char* text = variable ? variable->ToString() : nullptr;
    return text ? text : "";
}

}  // namespace

// -1 is both the default for a missing or unreadable variable and the stored value meaning no
// choice, so either one returns false. Any other value, negative ones included, returns true.
bool ReadMatchChoice(CEnvironment& env, const char* section, const char* name, int& value) {
    value = SettingAsInt(env.GetVariable(section, name, true), -1);
    return value != -1;
}

// Starts from a default QuickMatchParams, so any field not read keeps its default; for example,
// mTeamA stays 0 outside a quick match. Settings Player1.. fill array entries 0..NbPlayers-1, and
// the clamp to 0..6 keeps them inside the six-entry arrays.
void ReadQuickMatchParams(CEnvironment& env, QuickMatchParams& params) {
    params = QuickMatchParams();
    params.mQuickMatch = ReadMatchInt(env, kGameParams, "QuickMatch");
    int players = ReadMatchInt(env, kMatchParamsSection, "NbPlayers");
    if (players < 0 || players > QM_MAX_HUMAN_PLAYERS) {
        const int clamped = players < 0 ? 0 : QM_MAX_HUMAN_PLAYERS;
        PlatLog("ReadQuickMatchParams() => NbPlayers %d outside 0..%d, taken as %d", players, QM_MAX_HUMAN_PLAYERS,
                clamped);
        players = clamped;
    }
    params.mNbPlayers = players;
    const int gameType = ReadMatchInt(env, kMatchParamsSection, "GameType");
    // GameType 0 or 5 becomes 3 and is logged. A stored 3 passes silently because it equals the
    // result.
    params.mGameType = (gameType == 1 || gameType == 2) ? gameType : 3;
    if (gameType != params.mGameType)
        PlatLog("ReadQuickMatchParams() => GameType %d is none of 1..3: played as 3", gameType);
    params.mLocation = ReadMatchInt(env, kMatchParamsSection, "location");
    // Only an exact 1 counts as regional; 2 or -1 gives 0.
    params.mIsRegional = ReadMatchInt(env, kMatchParamsSection, "IsRegional") == 1 ? 1 : 0;

    char name[32];
    for (int i = 1; i <= params.mNbPlayers; ++i) {
        PlatFormat(name, sizeof(name), "Player%iTeam", i);
        params.mPlayerTeam[i - 1] = ReadMatchInt(env, kMatchParamsSection, name);
        PlatFormat(name, sizeof(name), "Player%iName", i);
        params.mPlayerName[i - 1] = ReadMatchString(env, name);
    }
    // The mode, the two team ids and the controllers are read only for a quick match; otherwise
    // they stay at their defaults.
    if (!params.mQuickMatch)
        return;
    params.mGameMode = ReadMatchInt(env, kMatchParamsSection, "GameMode");
    params.mTeamA = ReadMatchInt(env, kMatchParamsSection, "TeamA");
    params.mTeamB = ReadMatchInt(env, kMatchParamsSection, "TeamB");
    for (int i = 1; i <= params.mNbPlayers; ++i) {
        PlatFormat(name, sizeof(name), "CONTROLER_%i", i);
        params.mControler[i - 1] = ReadMatchInt(env, kMatchParamsSection, name);
    }
}

Team* FindSideTeam(int id, bool regional) {
    return regional ? TeamDB::GetRegionalTeam(id) : TeamDB::GetNationalTeam(id);
}

// Appends after any players already in team.mPlayers, in slot order, and clears nothing. Example:
// game type 3, slot 1 unset and slot 2 naming index 9 of a 4-player list appends slot 0 only, logs
// slot 2 and returns 1. A stored -2 is logged too, while -1 is skipped silently.
int ReadActorChoices(CEnvironment& env, int side, Team& team, int gameType) {
    PlayerList* list = PlayerDB::GetTeamPlayers(&team);
    int appended = 0;
    char name[32];
    for (int j = 0; j < gameType; ++j) {
        PlatFormat(name, sizeof(name), "Team_%i_actor_%i", side, j);
        int index = -1;
        if (!ReadMatchChoice(env, kMatchParamsSection, name, index))
            continue;
        if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) {
            PlatLog("ReadActorChoices() => %s = %d names no player of the team's %zu; skipped", name, index,
                    list ? list->size() : size_t(0));
            continue;
        }
        team.mPlayers.push_back((*list)[static_cast<size_t>(index)]);
        ++appended;
    }
    return appended;
}

// A null entry counts as a gap: three entries with one null in a 3-a-side match give present 2 and
// fail. A gameType below 1 fails whatever the side holds.
bool SideHoldsGameTypePlayers(const Team& team, int side, int gameType, const char* who) {
    size_t present = 0;
    for (const CPlayer* player : team.mPlayers)
        present += player != nullptr;
    if (gameType >= 1 && present == team.mPlayers.size() && present == static_cast<size_t>(gameType))
        return true;
    PlatLog("%s => side %d (%s) has %zu players present of %zu where a match of %d a side needs %d", who, side,
            team.mName.c_str(), present, team.mPlayers.size(), gameType, gameType);
    return false;
}

void FillControlers(const QuickMatchParams& params, Team* sides[2], bool lanConnected, int lanOwnIndex,
                    ControlerEntry spare[2]) {
    // The table is reset and marked filled first, so no entry from an earlier match is left over.
    ResetControlers();
    g_ControlerTableFilled = 1;
    g_OwnControlerType = lanConnected ? lanOwnIndex + e_lan1 : e_local1;

    // Both sides start as computer sides, and each human player then hands its side to a person.
    // Any team value other than 0 counts as side B.
    sides[0]->mComputer = true;
    sides[1]->mComputer = true;
    // Human player i takes table entry i; players at or past CONTROLER_COUNT get no entry.
    for (int i = 0; i < params.mNbPlayers && i < CONTROLER_COUNT; ++i) {
        const int side = params.mPlayerTeam[i] == 0 ? 0 : 1;
        sides[side]->mComputer = false;
        ControlerEntry& entry = ControlerTable[i];
        entry.mType = params.mControler[i];
        entry.mTeam = side;
        CopyName(entry.mName, params.mPlayerName[i].c_str());
    }
    // A computer side takes the first entry still undefined after the humans. With no humans, side
    // A gets entry 0 and side B entry 1.
    for (int side = 0; side < 2; ++side) {
        if (!sides[side]->mComputer)
            continue;
        ControlerEntry* entry = nullptr;
        for (int i = 0; i < CONTROLER_COUNT && !entry; ++i)
            if (ControlerTable[i].mType == e_undefined)
                entry = &ControlerTable[i];
        if (!entry) {
            // The table stays six entries long; this side's controller lives
            // beside it, never in the shared "not found" entry.
            entry = &spare[side];
            entry->Clear();
            // The spare entry's index runs on past the table, for example CONTROLER_COUNT + 1 for
            // side B.
            entry->mIndex = CONTROLER_COUNT + side;
        }
        entry->mType = e_ia;
        entry->mTeam = side;
        CopyName(entry->mName, GetText(side == 0 ? "AI_TEAMA" : "AI_TEAMB"));
    }
}

// Does nothing unless g_OwnSidesComputerPlayed is set. Each entry of this machine's type with a
// side of 0 or 1 hands that side to the computer; the players already chosen stay.
void LetComputerPlayOwnSides(Team* sides[2]) {
    if (!g_OwnSidesComputerPlayed)
        return;
    for (const ControlerEntry& entry : ControlerTable)
        if (entry.mType == g_OwnControlerType && entry.mType != e_undefined && (entry.mTeam == 0 || entry.mTeam == 1) &&
            sides[entry.mTeam])
            sides[entry.mTeam]->mComputer = true;
}

// On a LAN, the first entry of this machine's type decides and the other side wins: an own entry
// on side 0 gives 1. Offline, or with no own entry, side A wins when the computer plays it, else
// side B.
int ForfeitWinnerSide(bool lanMatch, const Team* const sides[2]) {
    if (lanMatch) {
        // Each machine holds one seat, on one side: the entries of its own
        // controller name it.
        for (const ControlerEntry& entry : ControlerTable)
            if (entry.mType == g_OwnControlerType && entry.mType != e_undefined && (entry.mTeam == 0 || entry.mTeam == 1))
                return 1 - entry.mTeam;
    }
    return sides[0] && sides[0]->mComputer ? 0 : 1;
}

// On a LAN, an own entry counts only while a person still plays its side, so once
// LetComputerPlayOwnSides has taken those sides this returns false.
bool HasLocalPlayer(const QuickMatchParams& params, Team* const sides[2], bool lanConnected) {
    if (!lanConnected)
        return params.mNbPlayers > 0;
    for (const ControlerEntry& entry : ControlerTable)
        if (entry.mType == g_OwnControlerType && entry.mType != e_undefined && (entry.mTeam == 0 || entry.mTeam == 1) &&
            sides[entry.mTeam] && !sides[entry.mTeam]->mComputer)
            return true;
    return false;
}
