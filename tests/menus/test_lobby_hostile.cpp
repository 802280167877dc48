// What a peer must not be able to do to the lobby: hostile bytes and
// records, a member who does not lead its team, a connection that never
// logs in.
#include "LobbyScreensTest.h"

namespace {

namespace {

// "CNetClient::e_custom_object": a sender and the object's bytes as given
// (so that a test can cut or lie about them).
std::vector<unsigned char> CustomObject(uint32_t sender, const std::vector<unsigned char>& object,
                                        int lengthDelta = 0) {
    CObjnet m;
    m.StartSignature(NETSIG_E_CUSTOM_OBJECT);
    m.WriteUInt(sender);
    m.WriteUInt(uint32_t(int(object.size()) + lengthDelta));
    for (unsigned char b : object)
        m.WriteByte(b);
    m.End();
    return Framed(m);
}

template <class Record>
std::vector<unsigned char> RecordBytes(const Record& record) {
    CObjnet object;
    record.Write(object);
    return std::vector<unsigned char>(object.GetData(), object.GetData() + object.GetSize());
}

}  // namespace

TEST_F(LobbyScreens, AHostilePeerCannotTakeTheHostsLobbyDownAndAWellFormedClientStillJoins) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 2"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    const CTeamInfosPacketV1 teamA = mode->GetTeamInfos(0);

    CTeamInfosPacketV1 record;
    record.mSide = record.mTeamIndex = 0;
    record.mTeamId = 9;
    std::vector<unsigned char> cutRecord = RecordBytes(record);
    cutRecord.resize(cutRecord.size() - 6);
    CEnvironment env;
    env.GetVariable("SETTINGS", "SoundVolume", true)->SetInt(0);
    CObjnet start;
    start.StartSignature(NETSIG_E_HOST_START_GAME);
    env.SerializeSection(&start, "SETTINGS");
    start.End();
    CObjnet hugeChat;
    hugeChat.StartSignature(NETSIG_E_CHAT_MESSAGE);
    hugeChat.WriteUInt(1);
    hugeChat.WriteString(std::string(2000, 'x').c_str());
    hugeChat.End();

    struct Case {
        const char* what;
        std::vector<std::vector<unsigned char>> frames;   // sent in order on one connection
        bool dropped;                                      // the host closes the connection
    };
    std::vector<std::vector<unsigned char>> flood;
    for (int i = 0; i < 300; ++i) {
        CObjnet chat;
        chat.StartSignature(NETSIG_E_CHAT_MESSAGE);
        chat.WriteUInt(1);
        chat.WriteString(("ligne " + std::to_string(i)).c_str());
        chat.End();
        flood.push_back(Framed(chat));
    }
    const std::vector<Case> cases = {
        {"a team record cut short", {Login("Eve"), CustomObject(1, cutRecord)}, false},
        {"a team record before the login", {CustomObject(1, cutRecord), Login("Eve")}, false},
        {"an object longer than its message", {Login("Eve"), CustomObject(1, RecordBytes(record), 40)}, true},
        {"a sender outside the slots", {Login("Eve"), CustomObject(9, RecordBytes(record))}, true},
        {"a start sent to the host", {Login("Eve"), Framed(start)}, false},
        {"a chat line far too long", {Login("Eve"), Framed(hugeChat)}, false},
        {"a frame longer than any buffer", {Login("Eve"), std::vector<unsigned char>{0x7F, 0xFF, 0xFF, 0xFF, 1}}, true},
        {"a header cut short, then silence", {Login("Eve"), std::vector<unsigned char>{0x00, 0x00}}, false},
        {"a flood of chat lines", flood, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = g_NetMgr.GetConnectionCount();
        const int s = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
        ASSERT_GE(s, 0);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before + 1; }));
        for (const std::vector<unsigned char>& frame : c.frames)
            ASSERT_TRUE(SendRaw(s, frame.data(), frame.size()));
        Settle();
        if (c.dropped) {
            EXPECT_TRUE(PeerGone(s));
            EXPECT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
        }
        SocketClose(s);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
        // The host's lobby carries on as it was.
        EXPECT_TRUE(g_NetMgr.IsHost());
        EXPECT_TRUE(mode->IsTeamScreenBuilt());
        EXPECT_FALSE(mode->IsFinished());
        EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, teamA.mTeamId);
        EXPECT_EQ(mode->GetGameInfos().mPlayersPerTeam, 2);
        EXPECT_EQ(Find("SETTINGS", "SoundVolume"), nullptr) << "a peer wrote the user's settings";
        // Lines are shown cut to the protocol's length, and the chat keeps its last lines only.
        for (size_t i = 0; i < Count("ChatList"); ++i)
            EXPECT_LE(ItemText("ChatList", i).size(), size_t(CNetMgr::CHAT_TEXT_MAX) + 40);
        EXPECT_LE(Count("ChatList"), 200u);
    }

    // A well-formed client joins and gets the lobby as it stands.
    Node* client = &MakePeer();
    ASSERT_TRUE(client->mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Bea"));
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &client->mgr}, [&] {
        mode->Update();
        return client->listener.Count("custom:0:16") == 1 && client->listener.Count("custom:0:28") == 2;
    }));
    ASSERT_TRUE(client->mgr.TCPSendChatMessage("me voici"));
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &client->mgr}, [] { return LastLine("ChatList") == "Bea: me voici"; }));
}

TEST_F(LobbyScreens, AMemberWhoDoesNotLeadItsTeamSeesTheLeadersChoicesAndCannotChangeThem) {
    HostOnPeer("Partie");
    JoinPeer();
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 2;
    settings.mRegional = 0;
    settings.mLocation = 1;
    PeerSendsRecord(settings);
    // The host is in team B first, so it leads it.
    CNetClient& hostSlot = peer->mgr.GetSlot(0);
    hostSlot.mTeam = 1;
    CObjnet record;
    hostSlot.Serialize(record);
    CObjnet update;
    update.StartSignature(NETSIG_E_UPDATE_PLAYER);
    update.WriteUInt(0);
    update.WriteObject(&record);
    update.End();
    ASSERT_TRUE(peer->mgr.TCPSendAction(update));
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetSlot(0).mTeam == 1; }));
    EXPECT_EQ(Text("FramePlayersName1"), "Partie  LAN_TEAM_B");

    ASSERT_TRUE(TestSelect("ComboBoxTeam 1"));
    EXPECT_FALSE(mode->IsTeamLeader());
    ASSERT_TRUE(Pump([this] { return peer->mgr.GetSlot(1).mTeam == 1; }));
    for (const char* list : {"ComboBoxCountryList", "ComboBoxPointeur", "ComboBoxTireur"})
        EXPECT_FALSE(Enabled(list)) << list;
    EXPECT_FALSE(TestSelect("ComboBoxPointeur 0"));

    // The leader's record shows on the member's lists.
    CTeamInfosPacketV1 teamB;
    teamB.mSide = teamB.mTeamIndex = 1;
    teamB.mTeamId = TeamDB::FRANCE_COUNTRY_ID;
    teamB.mPointer = 2;
    teamB.mShooter = 0;
    PeerSendsRecord(teamB);
    ASSERT_TRUE(Pump([this] { return mode->GetTeamInfos(1).mPointer == 2; }));
    CEGUI::Combobox* pointer = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxPointeur"));
    ASSERT_TRUE(pointer && pointer->getSelectedItem());
    EXPECT_EQ(pointer->getSelectedItem()->getID(), 2u);
    CEGUI::Combobox* countries = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxCountryList"));
    ASSERT_TRUE(countries && countries->getSelectedItem());
    EXPECT_EQ(int(countries->getSelectedItem()->getID()), int(TeamDB::FRANCE_COUNTRY_ID));
    // The member sent its player record, never a team record of its own.
    Settle();
    for (const std::string& e : peer->listener.events)
        EXPECT_NE(e.rfind("custom:1:", 0), 0u) << e;
}

TEST_F(LobbyScreens, OnlyATeamsLeaderChangesItsRecordAndAConnectionThatNeverLogsInNeitherShowsNorHoldsTheStart) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    Node& client = MakePeer();
    ASSERT_TRUE(client.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Bea"));
    ASSERT_TRUE(Pump([&] { return client.listener.Count("custom:0:28") + client.listener.Count("custom:0:16") >= 3; }));
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 1"));
    ASSERT_TRUE(TestSelect("ComboBoxRegional 1"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 0"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    CEGUI::Combobox* regions = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    ASSERT_TRUE(regions && regions->getItemCount() >= 2);
    const int regionA = int(regions->getListboxItemFromIndex(0)->getID());
    const int regionB = int(regions->getListboxItemFromIndex(1)->getID());
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(regionA)));
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    Settle();
    const std::string echoed = "custom:1:28";   // Bea's team record, passed back to her

    CTeamInfosPacketV1 teamA;
    teamA.mSide = teamA.mTeamIndex = 0;
    teamA.mTeamId = regionB;
    teamA.mPointer = 1;
    CTeamInfosPacketV1 teamB;
    teamB.mSide = teamB.mTeamIndex = 1;
    teamB.mTeamId = regionB;
    teamB.mPointer = 0;
    CTeamInfosPacketV1 unknownTeam = teamB;
    unknownTeam.mTeamId = 999999;
    CTeamInfosPacketV1 hugeActor = teamB;
    hugeActor.mPointer = 2147483647;
    CTeamInfosPacketV1 sideAcross = teamB;
    sideAcross.mSide = 0;
    // Within the old bound of 64 but past the team's own list: the start
    // would only fail once the match had begun, on every machine.
    CTeamInfosPacketV1 outsideTeam = teamB;
    outsideTeam.mPointer = 40;

    // Bea in no team: no team's record is hers.
    PeerSendsRecord(teamA);
    PeerSendsRecord(teamB);
    Settle();
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, -1);
    EXPECT_EQ(client.listener.Count(echoed), 0);

    // Leading team B, she sets team B's record and still not team A's, and
    // only with values the lists offer.
    PeerSendsTeam(1);
    PeerSendsRecord(teamB);
    ASSERT_TRUE(Pump([&] { return mode->GetTeamInfos(1).mTeamId == regionB; }));
    for (const CTeamInfosPacketV1* lie : {&teamA, &unknownTeam, &hugeActor, &sideAcross, &outsideTeam})
        PeerSendsRecord(*lie);
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 3;
    PeerSendsRecord(settings);
    Settle();
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(mode->GetTeamInfos(0).mPointer, 0);
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, regionB);
    EXPECT_EQ(mode->GetTeamInfos(1).mPointer, 0);
    EXPECT_EQ(mode->GetTeamInfos(1).mSide, 1);
    EXPECT_EQ(mode->GetGameInfos().mPlayersPerTeam, 1);
    EXPECT_EQ(client.listener.Count(echoed), 1);

    // A connection that never logs in: no row, no part in the start.
    const int idle = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
    ASSERT_GE(idle, 0);
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetConnectionCount() == 3; }));
    mode->RefreshPlayersAndTeams();
    EXPECT_EQ(Text("FramePlayersName3"), "");
    Click("BtnStart");
    ASSERT_TRUE(mode->IsFinished());
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "NbPlayers"), 2);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "CONTROLER_3"), 0);
    // Once the match starts it is let go.
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &client.mgr}, [] { return g_NetMgr.GetConnectionCount() == 2; }));
    EXPECT_TRUE(PeerGone(idle));
    SocketClose(idle);
}

}  // namespace
