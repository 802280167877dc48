// The lobby's teams as the host holds them, on every screen: a leader whose
// record the host refuses is shown the host's record again, a switch of
// the kind of teams (regions, countries) empties every choice that named a
// team of the other kind, on the host and on a client, and a new region
// leaves no role naming a player of the old one.
#include "LobbyScreensTest.h"

#include <LobbyStartCheck.h>

#include <CEnvironment.h>

#include <vector>

namespace {

// The lobby screens' fixture, with a leader's records and the team lists read back.
class LobbyTeams : public LobbyScreens {
protected:
    // This machine hosts; Bea joins it from a bare manager.
    void HostWithBea() {
        Enter();
        Click("BtnCreate");
        mode->Update();
        ASSERT_TRUE(mode->IsTeamScreenBuilt());
        ASSERT_TRUE(MakePeer().mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Bea"));
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetPlayerCount() == 2 && peer->listener.Has("added:1"); }));
        Settle();
    }
    // A bare manager hosts; this machine joins it through the games list.
    void JoinBea() {
        HostOnPeer("Bea");
        JoinPeer();
    }
    void PeerSendsSettings(int perTeam, int regional, int location) {
        CGameInfosPacketV2 settings;
        settings.mPlayersPerTeam = perTeam;
        settings.mRegional = regional;
        settings.mLocation = location;
        PeerSendsRecord(settings);
    }
    static int FirstItem(const char* list, size_t index = 0) {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(Window(list));
        return combo && combo->getItemCount() > index ? int(combo->getListboxItemFromIndex(index)->getID()) : -1;
    }
    static bool NothingChosen(const char* list) {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(Window(list));
        return combo && !combo->getSelectedItem();
    }
    static int Chosen(const char* list) {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(Window(list));
        return combo && combo->getSelectedItem() ? int(combo->getSelectedItem()->getID()) : -1;
    }
    static bool Emptied(const CTeamInfosPacketV1& r) {
        return r.mTeamId == -1 && r.mPointer == -1 && r.mShooter == -1 && r.mMiddle == -1;
    }
    std::vector<CTeamInfosPacketV1> records;   // the host's team records Bea heard
};

// Keeps Bea's copy of every team record the host sends her.
class RecordKeeper : public Recorder {
public:
    std::vector<CTeamInfosPacketV1>* kept = nullptr;
    CGameInfosPacketV2 settings;
    bool OnCustomObject(int sender, CObjnet* object) override {
        Recorder::OnCustomObject(sender, object);
        CTeamInfosPacketV1 record;
        object->Rewind();
        if (sender == 0 && record.Read(*object))
            kept->push_back(record);
        object->Rewind();
        CGameInfosPacketV2 read;
        if (sender == 0 && read.Read(*object))
            settings = read;
        return true;
    }
};

}  // namespace

// Bea thinks she leads team A, which the host leads: the host refuses her
// record and sends her its own, so her screen shows what will be played.
TEST_F(LobbyTeams, ALeadersRecordTheHostRefusesBringsTheHostsRecordBackToItsScreen) {
    HostWithBea();
    RecordKeeper keeper;
    keeper.kept = &records;
    peer->mgr.SetListener(&keeper);
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 1"));
    ASSERT_TRUE(TestSelect("ComboBoxRegional 1"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 0"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    const int region = FirstItem("ComboBoxRegionList");
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(region)));
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    PeerSendsTeam(0);
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetSlot(1).mTeam == 0; }));
    Settle();
    records.clear();

    CTeamInfosPacketV1 lie;
    lie.mSide = lie.mTeamIndex = 0;
    lie.mTeamId = FirstItem("ComboBoxRegionList", 1);
    lie.mPointer = 1;
    lie.mKind = 1;
    PeerSendsRecord(lie);
    ASSERT_TRUE(Pump([&] { return !records.empty(); }));
    EXPECT_EQ(records.back().mTeamIndex, 0);
    EXPECT_EQ(records.back().mTeamId, region) << "the host's record, not hers";
    EXPECT_EQ(records.back().mPointer, 0);
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, region);
}

// The host switches the kind of teams after both teams were chosen, one way
// and back: both records are emptied on its screen and sent emptied, the
// lists show nothing chosen, a record chosen under the old kind that
// crosses the switch is refused, and the start says why it cannot go.
TEST_F(LobbyTeams, TheHostsSwitchOfKindEmptiesEveryTeamChoiceEverywhere) {
    HostWithBea();
    RecordKeeper keeper;
    keeper.kept = &records;
    peer->mgr.SetListener(&keeper);
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 2"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 0"));
    PeerSendsTeam(1);
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetSlot(1).mTeam == 1; }));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    for (int from : {1, 0}) {
        const int to = 1 - from;
        SCOPED_TRACE(from == 1 ? "regions to countries" : "countries to regions");
        const char* list = from == 1 ? "ComboBoxRegionList" : "ComboBoxCountryList";
        ASSERT_TRUE(TestSelect("ComboBoxRegional " + std::to_string(from)));
        const int teamA = FirstItem(list), teamB = FirstItem(list, 1);
        ASSERT_TRUE(TestSelect(std::string(list) + " " + std::to_string(teamA)));
        ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
        ASSERT_TRUE(TestSelect("ComboBoxTireur 1"));
        CTeamInfosPacketV1 bea;
        bea.mSide = bea.mTeamIndex = 1;
        bea.mTeamId = teamB;
        bea.mPointer = 1;
        bea.mShooter = 0;
        bea.mKind = from;
        PeerSendsRecord(bea);
        ASSERT_TRUE(Pump([&] { return mode->GetTeamInfos(1).mTeamId == teamB; }));
        ASSERT_EQ(mode->GetTeamInfos(0).mTeamId, teamA);
        records.clear();

        ASSERT_TRUE(TestSelect("ComboBoxRegional " + std::to_string(to)));
        EXPECT_TRUE(Emptied(mode->GetTeamInfos(0)));
        EXPECT_TRUE(Emptied(mode->GetTeamInfos(1)));
        const char* shown = to == 1 ? "ComboBoxRegionList" : "ComboBoxCountryList";
        for (const char* box : {shown, "ComboBoxPointeur", "ComboBoxTireur"})
            EXPECT_TRUE(NothingChosen(box)) << box;
        // Bea hears the new kind, then both teams emptied.
        ASSERT_TRUE(Pump([&] { return records.size() >= 2 && keeper.settings.mRegional == to; }));
        for (const CTeamInfosPacketV1& r : records)
            EXPECT_TRUE(Emptied(r)) << "team " << r.mTeamIndex;

        // Her choice made before she heard of it arrives now: refused.
        records.clear();
        PeerSendsRecord(bea);
        ASSERT_TRUE(Pump([&] { return !records.empty(); }));
        EXPECT_TRUE(Emptied(records.back()));
        EXPECT_TRUE(Emptied(mode->GetTeamInfos(1)));
    }
}

// A client's screen empties its teams when the host's settings switch the
// kind, both ways, before the host's emptied records come.
TEST_F(LobbyTeams, AClientsScreenEmptiesItsTeamsWhenTheHostSwitchesTheKind) {
    JoinBea();
    CNetClient& own = g_NetMgr.GetSlot(g_NetMgr.GetOwnIndex());
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetSlot(1).mTeam == 0; }));
    ASSERT_EQ(own.mTeam, 0);
    for (int from : {1, 0}) {
        const int to = 1 - from;
        SCOPED_TRACE(from == 1 ? "regions to countries" : "countries to regions");
        PeerSendsSettings(2, from, 0);
        ASSERT_TRUE(Pump([&] { return mode->GetGameInfos().mRegional == from; }));
        ASSERT_TRUE(mode->IsTeamLeader());
        const char* list = from == 1 ? "ComboBoxRegionList" : "ComboBoxCountryList";
        const int team = FirstItem(list);
        ASSERT_TRUE(TestSelect(std::string(list) + " " + std::to_string(team)));
        ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
        ASSERT_EQ(mode->GetTeamInfos(0).mTeamId, team);
        CTeamInfosPacketV1 hostsB;
        hostsB.mSide = hostsB.mTeamIndex = 1;
        hostsB.mTeamId = FirstItem(list, 1);
        hostsB.mPointer = 0;
        PeerSendsRecord(hostsB);
        ASSERT_TRUE(Pump([&] { return mode->GetTeamInfos(1).mTeamId == hostsB.mTeamId; }));

        PeerSendsSettings(2, to, 0);
        ASSERT_TRUE(Pump([&] { return mode->GetGameInfos().mRegional == to; }));
        EXPECT_TRUE(Emptied(mode->GetTeamInfos(0)));
        EXPECT_TRUE(Emptied(mode->GetTeamInfos(1)));
        const char* shown = to == 1 ? "ComboBoxRegionList" : "ComboBoxCountryList";
        for (const char* box : {shown, "ComboBoxPointeur", "ComboBoxTireur"})
            EXPECT_TRUE(NothingChosen(box)) << box;
    }
}

// After a leader picks another region every role is open again: none names
// a player of the region before.
TEST_F(LobbyTeams, ANewRegionOpensEveryRoleOfTheTeam) {
    HostWithBea();
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 3"));
    ASSERT_TRUE(TestSelect("ComboBoxRegional 1"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 0"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(FirstItem("ComboBoxRegionList"))));
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    ASSERT_TRUE(TestSelect("ComboBoxTireur 1"));
    ASSERT_TRUE(TestSelect("ComboBoxMilieu 2"));
    ASSERT_EQ(mode->GetTeamInfos(0).mMiddle, 2);

    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(FirstItem("ComboBoxRegionList", 1))));
    EXPECT_EQ(mode->GetTeamInfos(0).mPointer, -1);
    EXPECT_EQ(mode->GetTeamInfos(0).mShooter, -1);
    EXPECT_EQ(mode->GetTeamInfos(0).mMiddle, -1);
    for (const char* box : {"ComboBoxPointeur", "ComboBoxTireur", "ComboBoxMilieu"})
        EXPECT_EQ(Chosen(box), -1) << box;
}

// The start refuses a team whose record was chosen under the other kind,
// with a word; a record that does not say its kind is taken as it was.
TEST(LobbyTeamKind, TheStartRefusesATeamChosenUnderTheOtherKind) {
    struct Case {
        const char* what;
        int kindA, kindB;
        bool starts;
    };
    const Case cases[] = {
        {"both under the current kind", 1, 1, true},
        {"records that do not say", CTeamInfosPacketV1::kKindUnsaid, CTeamInfosPacketV1::kKindUnsaid, true},
        {"team B under the other kind", 1, 0, false},
        {"team A under no kind at all", -1, 1, false},
    };
    CLangDB::Instance().Clear();   // texts are their keys
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyStartInput in;
        in.playersPerTeamItem = in.playersPerTeam = 1;
        in.regionalItem = 1;
        in.locationItem = 0;
        in.slots[0] = {true, "Partie", 0};
        in.slots[1] = {true, "Bea", 1};
        in.teams[0].mSide = in.teams[0].mTeamIndex = 0;
        in.teams[1].mSide = in.teams[1].mTeamIndex = 1;
        in.teams[0].mTeamId = 11;
        in.teams[1].mTeamId = 12;
        in.teams[0].mPointer = in.teams[1].mPointer = 0;
        in.teams[0].mKind = c.kindA;
        in.teams[1].mKind = c.kindB;
        in.teamSizes[0] = in.teamSizes[1] = 3;
        CEnvironment env;
        std::vector<std::string> chat;
        const int result = ValidateLobbyTeams(in, env, [&chat](const std::string& line) { chat.push_back(line); });
        EXPECT_EQ(result == 0, c.starts);
        if (!c.starts) {
            ASSERT_EQ(chat.size(), 1u);
            EXPECT_NE(chat[0].find("LAN_ERR_TEAM_KIND"), std::string::npos) << chat[0];
        }
    }
}
