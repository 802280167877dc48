#include "LobbyReturn.h"

#include "LobbyMatchParams.h"
#include "LobbyStartCheck.h"

#include <CEnvironment.h>
#include <CNetMgr.h>
#include <CObjnet.h>
#include <ControlerTable.h>
#include <GameDifficulty.h>
#include <HalNet.h>
#include <MatchParams.h>
#include <Platform.h>
#include <CSceneMgr.h>

#include <deque>

namespace {

// Records kept (the host's settings and each sender's latest of each team,
// at most 13): a peer's flood must not grow them.
const size_t kLobbyHeldMax = 16;

constexpr uint32_t kTeamInfosId = NetSignatureId("CTeamInfosPacketV1");
constexpr uint32_t kGameInfosId = NetSignatureId("CGameInfosPacketV2");

// A key of the match's section; -1 (no choice) when it is not there.
int ReadKey(CEnvironment& env, const char* name) { return SettingAsInt(env.Find(kMatchParamsSection, name), -1); }

int ReadInt(CEnvironment& env, const char* section, const char* name) {
    return SettingAsInt(env.Find(section, name), 0);
}

// The team a team record names; -1 for the settings or a record that does
// not read.
int TeamIndexOf(const CObjnet& object) {
    CObjnet copy;
    copy.SetData(object.GetData(), object.GetSize());
    copy.Rewind();
    CTeamInfosPacketV1 team;
    if (copy.GetTypeId() != kTeamInfosId || !team.Read(copy))
        return -1;
    return team.mTeamIndex;
}

std::deque<LobbyHeldRecord>& HeldRecords() {
    static std::deque<LobbyHeldRecord> held;
    return held;
}

std::deque<std::string>& SessionChat() {
    static std::deque<std::string> lines;
    return lines;
}

}  // namespace

void LobbyRecordsFromMatchParams(CEnvironment& env, CGameInfosPacketV2& settings, CTeamInfosPacketV1 (&teams)[2]) {
    settings.mPlayersPerTeam = ReadKey(env, "GameType");
    settings.mRegional = ReadKey(env, "IsRegional");
    settings.mLocation = ReadKey(env, "location");
    for (int side = 0; side < 2; ++side) {
        CTeamInfosPacketV1& team = teams[side];
        team.mSide = side;
        team.mTeamIndex = side;
        team.mTeamId = ReadKey(env, side == 0 ? "TeamA" : "TeamB");
        const std::string prefix = "Team_" + std::to_string(side) + "_actor_";
        team.mPointer = ReadKey(env, (prefix + "0").c_str());
        team.mShooter = ReadKey(env, (prefix + "1").c_str());
        team.mMiddle = ReadKey(env, (prefix + "2").c_str());
    }
}

bool LobbyHoldRecord(int sender, const CObjnet& object) {
    const uint32_t type = object.GetTypeId();
    if ((type != kTeamInfosId && type != kGameInfosId) || object.GetSize() <= 0)
        return false;
    // What no lobby would take is not kept: settings from anyone but the
    // host, a record of neither team.
    const int team = TeamIndexOf(object);
    if ((type == kGameInfosId && sender != 0) || (type == kTeamInfosId && team != 0 && team != 1))
        return false;
    LobbyHeldRecord record;
    record.sender = sender;
    record.type = type;
    record.team = team;
    record.bytes.assign(object.GetData(), object.GetData() + object.GetSize());
    // Only a sender's latest word on each record counts: a newer one takes
    // the older one's place, so that no flood of one peer pushes out what
    // the others said.
    std::deque<LobbyHeldRecord>& held = HeldRecords();
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (it->sender == sender && it->type == type && it->team == record.team) {
            held.erase(it);
            break;
        }
    }
    held.push_back(std::move(record));
    if (held.size() > kLobbyHeldMax)
        held.pop_front();
    return true;
}

std::string LobbyChatLine(int sender, const char* text) {
    const char* name = sender >= 0 && sender < CNetMgr::SLOT_COUNT ? g_NetMgr.GetSlot(sender).mName : "?";
    return std::string(name) + ": " + (text ? text : "");
}

void LobbyKeepChatLine(const std::string& line) {
    std::deque<std::string>& lines = SessionChat();
    lines.push_back(line);
    if (lines.size() > kLobbyChatLinesKept)
        lines.pop_front();
}

const std::deque<std::string>& LobbySessionChat() { return SessionChat(); }

void LobbyForgetChat() { SessionChat().clear(); }

std::vector<LobbyHeldRecord> LobbyTakeHeldRecords() {
    std::deque<LobbyHeldRecord>& held = HeldRecords();
    std::vector<LobbyHeldRecord> taken(std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
    held.clear();
    return taken;
}

bool BeginLanMatch(CObjnet& params) {
    // A peer may only hand over the match parameters, never overwrite the
    // user's settings or any other section.
    CEnvironment read;
    if (!ReadLobbyMatchParams(params, read))
        return false;
    CEnvironment& global = gSceneMgr.GetEnvironment();
    ReadLobbyMatchParams(params, global);
    if (CEnvironmentVariable* quick = global.GetVariable("GAMEPARAMS", "QuickMatch", true))
        quick->SetInt(ReadInt(read, kMatchParamsSection, "QuickMatch"));
    g_OwnControlerType = g_NetMgr.GetOwnIndex() + CNetMgr::LAN_CONTROLLER_BASE;
    // Every machine plays at the host's difficulty, for this match only: the
    // match mode gives the player's own back, and the settings file keeps it.
    g_CurrentDifficulty = LobbyMatchDifficulty(read, g_SelectedDifficulty);
    g_NetMgr.mClosed = 1;
    g_NetMgr.BeginMatch();
    // The lobby's records before this start belong to the lobby before it;
    // its chat goes on.
    HeldRecords().clear();
    return true;
}
