// The lobby's shared records, the host's start checks and the match
// parameters a client takes from the host, without any window.
#include <CMenuLobbyingGameMode.h>
#include <LobbyMatchParams.h>
#include <LobbyPackets.h>
#include <LobbyReturn.h>
#include <LobbyStartCheck.h>

#include <CEnvironment.h>
#include <CLangDB.h>
#include <CObjnet.h>
#include <Platform.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Section name the host writes the match parameters under; Int and Text look values up only in it,
// and ReadLobbyMatchParams is expected to accept only a section of exactly this name.
const char kSection[] = "QUICKMATCHPARAMS";

// Fixture shared by every test here: it silences the platform log for each test and turns it back
// on afterwards, and it gathers the lines the start checks send to chat.
class LobbyStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Texts are their keys: the chat lines name what they say.
        CLangDB::Instance().Clear();
        PlatSetLogSilent(true);
    }
    void TearDown() override { PlatSetLogSilent(false); }

    // Two players a side in doubles, teams and roles all chosen.
    static LobbyStartInput Ready() {
        // A lobby every check accepts: slots 0 to 3 are active and alternate teams by i % 2 (0, 1,
        // 0, 1), the sides hold teams 3 and 4, each with pointer 0, shooter 1 and no middle (-1).
        // A team size of 6 makes player indices 0 to 5 valid, so 6 is just past the list.
        LobbyStartInput in;
        in.playersPerTeamItem = 2;
        in.regionalItem = 1;
        in.locationItem = 3;
        in.playersPerTeam = 2;
        const char* names[] = {"Hote", "Bea", "Cyr", "Dan"};
        for (int i = 0; i < 4; ++i) {
            in.slots[i].active = true;
            in.slots[i].name = names[i];
            in.slots[i].team = i % 2;
        }
        for (int side = 0; side < 2; ++side) {
            in.teams[side].mSide = side;
            in.teams[side].mTeamIndex = side;
            in.teams[side].mTeamId = 3 + side;
            in.teams[side].mPointer = 0;
            in.teams[side].mShooter = 1;
            in.teams[side].mMiddle = -1;
            in.teamSizes[side] = 6;
        }
        return in;
    }

    // Clears chat first so that each call's messages are counted alone; each case expects either
    // no line or exactly one.
    int Validate(const LobbyStartInput& in, CEnvironment& env) {
        chat.clear();
        return ValidateLobbyTeams(in, env, [this](const std::string& line) { chat.push_back(line); });
    }
    // A missing variable gives -12345, so an absent key fails any expected value instead of
    // passing as 0.
    static int Int(CEnvironment& env, const std::string& name) {
        CEnvironmentVariable* v = env.Find(kSection, name.c_str());
        return v ? v->GetInt() : -12345;
    }
    static std::string Text(CEnvironment& env, const std::string& name) {
        CEnvironmentVariable* v = env.Find(kSection, name.c_str());
        return v && v->GetString() ? v->GetString() : "<none>";
    }

    // Lines from the last Validate call, or from a sink that appends to it directly.
    std::vector<std::string> chat;
};

// Writes each record into one shared object, reads it back, then checks that a record of the other
// type is refused and that every cut-short copy is refused.
TEST_F(LobbyStartTest, RecordsReadBackWhatWasWrittenAndRefuseOtherSignaturesOrCutRecords) {
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 3;
    settings.mRegional = 0;
    settings.mLocation = 2;
    CObjnet object;
    settings.Write(object);
    CGameInfosPacketV2 read;
    ASSERT_TRUE(read.Read(object));
    EXPECT_EQ(read.mPlayersPerTeam, 3);
    EXPECT_EQ(read.mRegional, 0);
    EXPECT_EQ(read.mLocation, 2);

    CTeamInfosPacketV1 team;
    team.mSide = team.mTeamIndex = 1;
    team.mTeamId = 12;
    team.mPointer = 4;
    team.mShooter = 0;
    team.mMiddle = -1;
    team.Write(object);
    CTeamInfosPacketV1 teamRead;
    ASSERT_TRUE(teamRead.Read(object));
    EXPECT_EQ(teamRead.mTeamIndex, 1);
    EXPECT_EQ(teamRead.mTeamId, 12);
    EXPECT_EQ(teamRead.mPointer, 4);
    EXPECT_EQ(teamRead.mMiddle, -1);
    // Each record is refused by the other's reader and leaves it unchanged.
    EXPECT_FALSE(read.Read(object));
    // The refused Read left mLocation at the 2 from the earlier good read, so a failed Read writes
    // nothing.
    EXPECT_EQ(read.mLocation, 2);

    // Cut after each field: the record is refused and stays as it was.
    team.Write(object);
    // Copies the team record's bytes so that each prefix can be loaded into a fresh object.
    const std::vector<uint8_t> whole(object.GetData(), object.GetData() + object.GetSize());
    // Every strict prefix is tried, from 0 bytes up to one byte short; the full length is excluded
    // because it reads fine.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        CObjnet part;
        part.SetData(whole.data(), int(cut));
        CTeamInfosPacketV1 untouched;
        EXPECT_FALSE(untouched.Read(part)) << cut;
        // A fresh record's team id is -1, so -1 after a failed Read shows that no field was filled
        // in.
        EXPECT_EQ(untouched.mTeamId, -1) << cut;
    }
}

// Each case changes one thing from Ready and names the result code and single chat line that
// change must produce.
TEST_F(LobbyStartTest, EachGapStopsTheStartWithItsOwnResultAndMessage) {
    struct Case {
        const char* what;
        void (*change)(LobbyStartInput&);
        int result;
        const char* line;   // "" for no message
    };
    // Only the three menu choices have their own codes (-1, -2, -3) and send no line; every other
    // gap gives -1. The number after a role error is the role: 1 pointer, 2 shooter, 3 middle. In
    // "middle missing in triples" team A gets middle 2 but team B keeps -1, so team B role 3 is
    // reported. With team A's size at -1 even pointer 0 is outside it, so role 1 is named first.
    const Case cases[] = {
        {"no players-a-team choice", [](LobbyStartInput& in) { in.playersPerTeamItem = -1; }, -1, ""},
        {"no regional choice", [](LobbyStartInput& in) { in.regionalItem = -1; }, -2, ""},
        {"no venue", [](LobbyStartInput& in) { in.locationItem = -1; }, -3, ""},
        {"a player without a team", [](LobbyStartInput& in) { in.slots[2].team = -1; }, -1,
         "LAN_NOTE Cyr LAN_HAS_NO_TEAM"},
        {"team A without a team", [](LobbyStartInput& in) { in.teams[0].mTeamId = -1; }, -1,
         "LAN_NOTE [TEAM A] LAN_ERR_NO_PROV"},
        {"team B without a team", [](LobbyStartInput& in) { in.teams[1].mTeamId = -1; }, -1,
         "LAN_NOTE [TEAM B] LAN_ERR_NO_PROV"},
        {"no players a team", [](LobbyStartInput& in) { in.playersPerTeam = -1; }, -1, ""},
        {"team B's shooter missing in doubles", [](LobbyStartInput& in) { in.teams[1].mShooter = -1; }, -1,
         "LAN_NOTE LAN_TEAM_B LAN_ERR_EMPTY_PLAYER 2"},
        {"team A's pointer missing", [](LobbyStartInput& in) { in.teams[0].mPointer = -1; }, -1,
         "LAN_NOTE LAN_TEAM_A LAN_ERR_EMPTY_PLAYER 1"},
        {"middle missing in triples",
         [](LobbyStartInput& in) { in.playersPerTeam = 3, in.teams[0].mMiddle = 2; }, -1,
         "LAN_NOTE LAN_TEAM_B LAN_ERR_EMPTY_PLAYER 3"},
        {"team B's pointer outside its team's six players", [](LobbyStartInput& in) { in.teams[1].mPointer = 40; },
         -1, "LAN_NOTE LAN_TEAM_B LAN_ERR_NOT_IN_TEAM 1"},
        {"team A's shooter just past its list", [](LobbyStartInput& in) { in.teams[0].mShooter = 6; }, -1,
         "LAN_NOTE LAN_TEAM_A LAN_ERR_NOT_IN_TEAM 2"},
        {"team A's players unknown to the table", [](LobbyStartInput& in) { in.teamSizes[0] = -1; }, -1,
         "LAN_NOTE LAN_TEAM_A LAN_ERR_NOT_IN_TEAM 1"},
        {"both sides the same team", [](LobbyStartInput& in) { in.teams[1].mTeamId = in.teams[0].mTeamId; }, -1,
         "LAN_ERR_TEAM_SAME"},
        {"one player in two roles", [](LobbyStartInput& in) { in.teams[1].mShooter = in.teams[1].mPointer; }, -1,
         "LAN_ERR_PLAYERS_SAME"},
        {"the middle is the shooter in triples",
         [](LobbyStartInput& in) { in.playersPerTeam = 3, in.teams[0].mMiddle = 2, in.teams[1].mMiddle = 1; }, -1,
         "LAN_ERR_PLAYERS_SAME"},
        {"singles need no second role",
         [](LobbyStartInput& in) { in.playersPerTeam = 1, in.teams[0].mShooter = in.teams[1].mShooter = -1; }, 0,
         ""},
        {"everything chosen", [](LobbyStartInput&) {}, 0, ""},
    };
    // Each case starts from a fresh Ready lobby and an empty environment, so no change carries
    // over to the next case.
    for (const Case& c : cases) {
        LobbyStartInput in = Ready();
        c.change(in);
        CEnvironment env;
        EXPECT_EQ(Validate(in, env), c.result) << c.what;
        // An empty expected line means the case must leave chat empty.
        if (*c.line) {
            ASSERT_EQ(chat.size(), 1u) << c.what;
            EXPECT_EQ(chat[0], c.line) << c.what;
        } else {
            // Prints the unexpected line, if any, to show which message appeared.
            EXPECT_TRUE(chat.empty()) << c.what << ": " << (chat.empty() ? "" : chat[0]);
        }
    }
}

TEST_F(LobbyStartTest, AStartNeedsAPlayerInEachTeam) {
    LobbyStartInput in = Ready();
    chat.clear();
    auto sink = [this](const std::string& line) { chat.push_back(line); };
    EXPECT_TRUE(LobbyTeamsPeopled(in, sink));
    // Puts every active player in team 0 so team B has nobody; inactive slots keep their team.
    for (LobbyStartInput::Slot& slot : in.slots)
        slot.team = slot.active ? 0 : slot.team;
    EXPECT_FALSE(LobbyTeamsPeopled(in, sink));
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0], "LAN_ERR_TEAM_EMPTY");
    // A player of team B in a slot no longer active does not count.
    in.slots[5].team = 1;
    // Still refused, because only active slots count.
    EXPECT_FALSE(LobbyTeamsPeopled(in, sink));
}

TEST_F(LobbyStartTest, ControllersAndNamesFollowTheActiveSlotsInOrder) {
    // Three players in slots 0, 2 and 3: slot 1 has left.
    LobbyStartInput in = Ready();
    // A default Slot is taken as a player who has left.
    in.slots[1] = LobbyStartInput::Slot();
    // Teams become slot 0 alone against slots 2 and 3, so both sides still have a player.
    in.slots[2].team = 1;
    in.slots[3].team = 1;
    CEnvironment env;
    ASSERT_EQ(Validate(in, env), 0);
    EXPECT_EQ(Int(env, "NbPlayers"), 3);
    // The three active players fill positions 1 to 3 in slot order, with controllers 7, 9 and 10
    // for slots 0, 2 and 3; positions 4 to 6 get 0 and "---".
    const int controllers[6] = {7, 9, 10, 0, 0, 0};
    const char* names[6] = {"Hote", "Cyr", "Dan", "---", "---", "---"};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(Int(env, "CONTROLER_" + std::to_string(n)), controllers[n - 1]) << n;
        EXPECT_EQ(Text(env, "Player" + std::to_string(n) + "Name"), names[n - 1]) << n;
    }
    EXPECT_EQ(Int(env, "Player1Team"), 0);
    // Position 3 is Dan in slot 3, whom this test put in team 1.
    EXPECT_EQ(Int(env, "Player3Team"), 1);
    // Each value repeats a Ready choice: doubles 2, regional 1, venue 3, team ids 3 and 4, team
    // A's pointer 0 and team B's shooter 1.
    EXPECT_EQ(Int(env, "GameType"), 2);
    EXPECT_EQ(Int(env, "IsRegional"), 1);
    EXPECT_EQ(Int(env, "location"), 3);
    EXPECT_EQ(Int(env, "QuickMatch"), 1);
    EXPECT_EQ(Int(env, "TeamA"), 3);
    EXPECT_EQ(Int(env, "TeamB"), 4);
    EXPECT_EQ(Int(env, "Team_0_actor_0"), 0);
    EXPECT_EQ(Int(env, "Team_1_actor_1"), 1);
    // The toss is random, so only its range of 1 or 2 is checked.
    const int toss = Int(env, "PILE_OU_FACE");
    EXPECT_TRUE(toss == 1 || toss == 2) << toss;
}

// A section packed as the host packs it.
std::vector<uint8_t> Packed(const char* section, const std::vector<std::pair<std::string, int>>& values) {
    // Builds a scratch environment with the values stored as integers, creating each variable.
    CEnvironment env;
    for (const auto& v : values)
        env.GetVariable(section, v.first.c_str(), true)->SetInt(v.second);
    CObjnet holder;
    // The section is serialized inside a holder object so that it comes out as a nested object,
    // the form the host sends.
    holder.StartSignature("holder");
    env.SerializeSection(&holder, section);
    holder.End();
    // The nested object's bytes follow the type id and the length word.
    return std::vector<uint8_t>(holder.GetData() + 8, holder.GetData() + holder.GetSize());
}

// Every case starts with the user's SoundVolume at 80. No case, accepted or refused, may change it
// or create a GAMEPARAMS variable.
TEST_F(LobbyStartTest, OnlyTheMatchParametersSectionIsTakenFromTheHost) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    std::vector<Case> cases;
    cases.push_back({"the match parameters", Packed(kSection, {{"TeamA", 5}}), true});
    cases.push_back({"the user's settings", Packed("SETTINGS", {{"SoundVolume", 0}}), false});
    cases.push_back({"another match section", Packed("GAMEPARAMS", {{"QuickMatch", 0}}), false});
    // Refusing a name that only starts with the section name shows that the match is exact, not a
    // prefix match.
    cases.push_back({"a longer name", Packed("QUICKMATCHPARAMSX", {{"TeamA", 5}}), false});
    std::vector<uint8_t> cut = Packed(kSection, {{"TeamA", 5}});
    // Drops the last two bytes so that the section ends early.
    cut.resize(cut.size() - 2);
    cases.push_back({"a section cut short", cut, false});
    // Eight bytes that do not form a packed section.
    cases.push_back({"not a section", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}, false});
    for (const Case& c : cases) {
        CEnvironment env;
        env.GetVariable("SETTINGS", "SoundVolume", true)->SetInt(80);
        CObjnet packed;
        packed.SetData(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(ReadLobbyMatchParams(packed, env), c.taken) << c.what;
        EXPECT_EQ(env.Find("SETTINGS", "SoundVolume")->GetInt(), 80) << c.what;
        EXPECT_EQ(env.Find("GAMEPARAMS", "QuickMatch"), nullptr) << c.what;
        if (c.taken) {
            EXPECT_EQ(env.Find(kSection, "TeamA")->GetInt(), 5) << c.what;
        }
    }
}

// The host's difficulty travels with the match parameters, and every machine
// plays at it; a host that sends none, or one no difficulty has, leaves each
// machine at its own.
TEST_F(LobbyStartTest, TheHostsDifficultyIsTheMatchsOnEveryMachine) {
    // For each host level 0 to 2, the level goes through Validate, packing and the client's read,
    // and must win over every own level the client might have.
    for (int hostLevel = 0; hostLevel < 3; ++hostLevel) {
        LobbyStartInput in = Ready();
        in.difficulty = hostLevel;
        CEnvironment hostEnv;
        ASSERT_EQ(Validate(in, hostEnv), 0);
        // Packed as the host sends it, read as the client reads it.
        std::vector<std::pair<std::string, int>> sent = {{"TeamA", 3}, {"Difficulty", Int(hostEnv, "Difficulty")}};
        const std::vector<uint8_t> bytes = Packed(kSection, sent);
        CObjnet packed;
        packed.SetData(bytes.data(), int(bytes.size()));
        CEnvironment clientEnv;
        ASSERT_TRUE(ReadLobbyMatchParams(packed, clientEnv));
        for (int own = 0; own < 3; ++own)
            EXPECT_EQ(LobbyMatchDifficulty(clientEnv, own), hostLevel) << "host " << hostLevel << ", own " << own;
    }
    struct Case {
        const char* what;
        const char* text;   // the value as the host's section holds it; null: no key
    };
    // Missing, out-of-range or non-integer values must all leave the client at its own level.
    const Case cases[] = {
        {"an earlier host, no difficulty", nullptr}, {"below easy", "-1"}, {"above hard", "3"},
        {"a huge number", "2147483647"},             {"a float", "1.5"},  {"a text", "difficile"},
    };
    for (const Case& c : cases) {
        CEnvironment env;
        env.GetVariable(kSection, "TeamA", true)->SetInt(3);
        if (c.text)
            env.GetVariable(kSection, "Difficulty", true)->SetFromText(c.text);
        // Checking with own levels 2 and 0 shows that the fallback is the argument passed in, not
        // a fixed default.
        EXPECT_EQ(LobbyMatchDifficulty(env, 2), 2) << c.what;
        EXPECT_EQ(LobbyMatchDifficulty(env, 0), 0) << c.what;
    }
}

}  // namespace

// Validate writes a started match into the environment; LobbyRecordsFromMatchParams must rebuild
// the same settings and team records from it.
TEST_F(LobbyStartTest, TheWayBackFromAMatchReadsTheChoicesItsStartWrote) {
    // Doubles with a middle in neither team, and triples with every role.
    for (int perTeam : {2, 3}) {
        SCOPED_TRACE(perTeam);
        LobbyStartInput in = Ready();
        // Both the menu choice and the player count are set, so the settings record must show the
        // same value.
        in.playersPerTeamItem = in.playersPerTeam = perTeam;
        if (perTeam == 3) {
            // Triples need a middle on each side, and indices 2 and 4 differ from pointer 0 and
            // shooter 1.
            in.teams[0].mMiddle = 2;
            in.teams[1].mMiddle = 4;
        }
        CEnvironment env;
        ASSERT_EQ(Validate(in, env), 0);
        CGameInfosPacketV2 settings;
        CTeamInfosPacketV1 teams[2];
        LobbyRecordsFromMatchParams(env, settings, teams);
        EXPECT_EQ(settings.mPlayersPerTeam, perTeam);
        EXPECT_EQ(settings.mRegional, 1);
        EXPECT_EQ(settings.mLocation, 3);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(teams[side].mSide, side);
            EXPECT_EQ(teams[side].mTeamIndex, side);
            EXPECT_EQ(teams[side].mTeamId, in.teams[side].mTeamId);
            // Roles 0 to 2 are compared; in doubles both sides must come back with the middle at
            // -1.
            for (int role = 0; role < 3; ++role)
                EXPECT_EQ(teams[side].Actor(role), in.teams[side].Actor(role)) << side << " " << role;
        }
    }
    // Nothing written (a lobby never started): nothing chosen.
    CEnvironment empty;
    CGameInfosPacketV2 settings;
    // Values set beforehand show that the rebuild overwrites them with -1 when the environment
    // holds nothing.
    settings.mLocation = 2;
    CTeamInfosPacketV1 teams[2];
    teams[1].mTeamId = 4;
    LobbyRecordsFromMatchParams(empty, settings, teams);
    EXPECT_EQ(settings.mPlayersPerTeam, -1);
    EXPECT_EQ(settings.mLocation, -1);
    EXPECT_EQ(teams[1].mTeamId, -1);
    EXPECT_EQ(teams[1].mPointer, -1);
}

TEST_F(LobbyStartTest, WhatTheLobbySaysDuringTheMatchIsKeptAsEachSendersLatestWord) {
    // The held records persist between calls and taking them empties the store, so this first call
    // drops anything left from earlier tests.
    LobbyTakeHeldRecords();
    // Writes a record into a fresh object and offers it as that sender's.
    auto hold = [](int sender, const auto& record) {
        CObjnet object;
        record.Write(object);
        return LobbyHoldRecord(sender, object);
    };
    CGameInfosPacketV2 settings;
    settings.mLocation = 3;
    EXPECT_TRUE(hold(0, settings));
    // What no lobby takes is not kept: a client's settings, a third team,
    // any other object.
    EXPECT_FALSE(hold(2, settings));
    CTeamInfosPacketV1 stray;
    stray.mSide = stray.mTeamIndex = 5;
    // Side 5 names no team, so the record is refused.
    EXPECT_FALSE(hold(1, stray));
    CObjnet other;
    other.StartSignature("CChatPacket");
    other.End();
    // An object under any other signature is not kept.
    EXPECT_FALSE(LobbyHoldRecord(1, other));
    // A peer that floods its team's record keeps one place: the host's
    // settings and the other team's record stay.
    CTeamInfosPacketV1 teamB;
    teamB.mSide = teamB.mTeamIndex = 1;
    teamB.mTeamId = 9;
    EXPECT_TRUE(hold(3, teamB));
    CTeamInfosPacketV1 teamA;
    teamA.mSide = teamA.mTeamIndex = 0;
    // One hundred team A records from sender 1 are each accepted, yet only one place is used; the
    // pointer cycles 0 to 5.
    for (int pointer = 0; pointer < 100; ++pointer) {
        teamA.mPointer = pointer % 6;
        EXPECT_TRUE(hold(1, teamA));
    }
    // Three entries: sender 0's settings, sender 3's team B and sender 1's team A, in that order.
    const std::vector<LobbyHeldRecord> held = LobbyTakeHeldRecords();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].sender, 0);
    EXPECT_EQ(held[1].sender, 3);
    EXPECT_EQ(held[2].sender, 1);
    CObjnet last;
    last.SetData(held[2].bytes.data(), int(held[2].bytes.size()));
    CTeamInfosPacketV1 read;
    ASSERT_TRUE(read.Read(last));
    // Only the last write survives: 99 % 6 is 3.
    EXPECT_EQ(read.mPointer, 99 % 6);
    // A second take finds nothing, because the first one emptied the store.
    EXPECT_TRUE(LobbyTakeHeldRecords().empty());
}
