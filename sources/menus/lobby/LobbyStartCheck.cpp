/*
 * Checks the lobby before the host starts a LAN match and, while checking, writes the
 * match-parameter keys into an environment. LobbyTeamsPeopled only asks whether both teams have an
 * active player. ValidateLobbyTeams then walks the settings, slots and team records in a fixed
 * order, returning 0 when all pass and a negative code at the first failure; most failures also
 * send a localized line to the chat sink. Keys written before a failure stay in env.
 * LobbyMatchDifficulty reads the difficulty key back.
 */
#include "LobbyStartCheck.h"

#include <CEnvironment.h>
#include <CLangDB.h>
#include <MatchParams.h>
#include <Platform.h>

#include <cstdlib>

namespace {

// A LAN player's controller id is its slot index plus this.
const int kLanControlerBase = 7;

// A null variable means the key is simply not written, with no error reported.
void WriteInt(CEnvironment& env, const std::string& name, int value) {
    if (CEnvironmentVariable* v = env.GetVariable(kMatchParamsSection, name.c_str(), true))
        v->SetInt(value);
}

void WriteText(CEnvironment& env, const std::string& name, const std::string& text) {
    if (CEnvironmentVariable* v = env.GetVariable(kMatchParamsSection, name.c_str(), true))
        v->SetString(text.c_str());
}

std::string Text(const char* key) { return GetText(key); }

// Every refusal line goes to the log; the chat sink may be empty, and then only the log hears it.
void Tell(const LobbyChatSink& chat, const std::string& line) {
    PlatLog("CMenuLobbyingGameMode::ValidateTeams() => %s", line.c_str());
    if (chat)
        chat(line);
}

}  // namespace

bool LobbyTeamsPeopled(const LobbyStartInput& input, const LobbyChatSink& chat) {
    // Inactive or teamless slots count for neither side; example: two players both on team 0 give
    // counts {2, 0}, and the start is refused.
    int counts[2] = {0, 0};
    for (const LobbyStartInput::Slot& slot : input.slots)
        if (slot.active && (slot.team == 0 || slot.team == 1))
            ++counts[slot.team];
    if (counts[0] > 0 && counts[1] > 0)
        return true;
    Tell(chat, Text("LAN_ERR_TEAM_EMPTY"));
    return false;
}

int ValidateLobbyTeams(const LobbyStartInput& input, CEnvironment& env, const LobbyChatSink& chat) {
    // The three missing combo choices return -1, -2 and -3 with no chat line.
    if (input.playersPerTeamItem == -1)
        return -1;
    int playerCount = 0;
    for (const LobbyStartInput::Slot& slot : input.slots)
        playerCount += slot.active ? 1 : 0;
    // NbPlayers counts every active slot, including teamless ones, which are refused a few steps
    // later.
    WriteInt(env, "NbPlayers", playerCount);
    if (input.regionalItem == -1)
        return -2;
    WriteInt(env, "IsRegional", input.regionalItem);
    WriteInt(env, "QuickMatch", 1);
    if (input.locationItem == -1)
        return -3;
    WriteInt(env, "location", input.locationItem);
    WriteInt(env, "GameType", input.playersPerTeamItem);
    WriteInt(env, "Difficulty", input.difficulty);

    // Every slot's keys first get a placeholder name and controller 0, so slots with no active
    // player still have keys; the active ones are written over them below.
    for (int n = 1; n <= LobbyStartInput::kSlots; ++n) {
        WriteText(env, "Player" + std::to_string(n) + "Name", "---");
        WriteInt(env, "CONTROLER_" + std::to_string(n), 0);
    }
    WriteInt(env, "TeamA", input.teams[0].mTeamId);
    WriteInt(env, "TeamB", input.teams[1].mTeamId);

    bool teamless = false;
    for (const LobbyStartInput::Slot& slot : input.slots) {
        if (slot.active && slot.team == -1) {
            Tell(chat, Text("LAN_NOTE") + " " + slot.name + " " + Text("LAN_HAS_NO_TEAM"));
            teamless = true;
        }
    }
    // All teamless players are named before refusing, unlike the checks below, which stop at the
    // first failure.
    if (teamless)
        return -1;
    for (int side = 0; side < 2; ++side) {
        if (input.teams[side].mTeamId != -1)
            continue;
        Tell(chat, Text("LAN_NOTE") + " [" + Text("TEAM") + (side == 0 ? " A" : " B") + "] " +
                       Text("LAN_ERR_NO_PROV"));
        return -1;
    }
    // An id means a region or a country by the kind it was chosen under.
    for (int side = 0; side < 2; ++side) {
        const int kind = input.teams[side].mKind;
        // A record that states no kind passes; one whose kind differs from the chosen regional
        // item holds an id of the other kind.
        if (kind == CTeamInfosPacketV1::kKindUnsaid || kind == input.regionalItem)
            continue;
        Tell(chat, Text("LAN_NOTE") + " [" + Text("TEAM") + (side == 0 ? " A" : " B") + "] " +
                       Text("LAN_ERR_TEAM_KIND"));
        return -1;
    }

    // Active players are packed into keys 1..n in slot order; example: active slots 0 and 3 become
    // Player1 with controller 7 and Player2 with controller 10.
    int n = 1;
    for (int k = 0; k < LobbyStartInput::kSlots; ++k) {
        const LobbyStartInput::Slot& slot = input.slots[k];
        if (!slot.active)
            continue;
        WriteInt(env, "CONTROLER_" + std::to_string(n), k + kLanControlerBase);
        WriteText(env, "Player" + std::to_string(n) + "Name", slot.name);
        WriteInt(env, "Player" + std::to_string(n) + "Team", slot.team);
        ++n;
    }

    // Uses the record's players per team, not the combo item written as GameType; a value below 1
    // is refused with no chat line.
    const int perTeam = input.playersPerTeam;
    if (perTeam < 1)
        return -1;
    // Role 1 (pointer) always, 2 (shooter) from doubles on, 3 (middle) in triples.
    for (int role = 0; role < 3 && role < perTeam; ++role) {
        for (int side = 0; side < 2; ++side) {
            if (input.teams[side].Actor(role) != -1)
                continue;
            char line[256];
            PlatFormat(line, sizeof(line), "%s %s %i",
                       (Text("LAN_NOTE") + " " + Text(side == 0 ? "LAN_TEAM_A" : "LAN_TEAM_B")).c_str(),
                       Text("LAN_ERR_EMPTY_PLAYER").c_str(), role + 1);
            Tell(chat, line);
            return -1;
        }
    }
    // Actors reaching here are at least 0, so a team size of -1 (no team found) refuses any actor,
    // because 0 is not below -1.
    for (int role = 0; role < 3 && role < perTeam; ++role) {
        for (int side = 0; side < 2; ++side) {
            if (input.teams[side].Actor(role) < input.teamSizes[side])
                continue;
            char line[256];
            PlatFormat(line, sizeof(line), "%s %s %i",
                       (Text("LAN_NOTE") + " " + Text(side == 0 ? "LAN_TEAM_A" : "LAN_TEAM_B")).c_str(),
                       Text("LAN_ERR_NOT_IN_TEAM").c_str(), role + 1);
            Tell(chat, line);
            return -1;
        }
    }
    // All three roles are written for both sides, including roles beyond the players per team,
    // which hold -1 when unchosen.
    for (int side = 0; side < 2; ++side)
        for (int role = 0; role < 3; ++role)
            WriteInt(env, "Team_" + std::to_string(side) + "_actor_" + std::to_string(role),
                     input.teams[side].Actor(role));

    // KemRand() % 200 is 0..199, so dividing by 100 gives 0 or 1 and the key becomes 1 or 2; the
    // draw happens even when a check below refuses the start.
    WriteInt(env, "PILE_OU_FACE", (KemRand() % 200) / 100 + 1);

    // Both ids were checked not to be -1 above, so equal ids mean both sides picked the same team.
    if (input.teams[0].mTeamId == input.teams[1].mTeamId) {
        Tell(chat, Text("LAN_ERR_TEAM_SAME"));
        return -1;
    }
    // Singles have no pair to compare, and in doubles the middle is ignored.
    if (perTeam > 1) {
        for (const CTeamInfosPacketV1& team : input.teams) {
            const bool same = team.mPointer == team.mShooter ||
                              (perTeam == 3 && (team.mMiddle == team.mPointer || team.mMiddle == team.mShooter));
            if (same) {
                Tell(chat, Text("LAN_ERR_PLAYERS_SAME"));
                return -1;
            }
        }
    }
    return 0;
}

// The variable is looked up with false and null-checked, and a missing key gives the fallback.
int LobbyMatchDifficulty(CEnvironment& params, int fallback) {
    const CEnvironmentVariable* v = params.GetVariable(kMatchParamsSection, "Difficulty", false);
    // Any other value would pick no row of the per-difficulty tuning.
    if (!v || v->GetType() != CEnvironmentVariable::TYPE_INT || v->GetInt() < 0 || v->GetInt() > 2)
        return fallback;
    return v->GetInt();
}
