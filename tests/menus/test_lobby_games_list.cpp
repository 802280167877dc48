// The lobby's games list: finding and joining a game, a failed or refused
// join, a game of another version, and a host that leaves.
#include "LobbyScreensTest.h"

namespace {

TEST_F(LobbyScreens, TheGamesListShowsWhatTheEnumerationFoundAndJoinsTheChosenGame) {
    HostOnPeer("Partie");
    Enter();
    EXPECT_TRUE(Visible("LAN1"));
    EXPECT_FALSE(Visible("LAN2"));
    EXPECT_EQ(Text("GameJoinName"), "NO_GAME_SEL");
    EXPECT_FALSE(Enabled("BtnValid"));
    EXPECT_TRUE(Blinking().count("BtnCreate") && Blinking().count("BtnJoin"));
    // Entering starts one enumeration; the list asks to wait meanwhile.
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
    EXPECT_EQ(Count("GamesList"), 1u);
    EXPECT_EQ(ItemText("GamesList", 0), "LAN_PLEASEWAIT");
    // A refresh while it runs changes nothing; Join with no game record neither.
    Click("BtnRefresh");
    TestSelect("GamesList 0");
    Click("BtnJoin");
    EXPECT_EQ(ItemText("GamesList", 0), "LAN_PLEASEWAIT");
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);

    FindGames();
    ASSERT_EQ(Count("GamesList"), 1u);
    const std::string line = "Partie  (127.0.0.1:" + std::to_string(port + 1) + ") (1/6)";
    EXPECT_EQ(ItemText("GamesList", 0), line);
    EXPECT_TRUE(Blinking().count("BtnRefresh"));
    ASSERT_TRUE(TestSelect("GamesList 0"));
    EXPECT_EQ(Text("GameJoinName"), line);

    Click("BtnJoin");
    ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt(); }));
    Settle();
    EXPECT_TRUE(Visible("LAN2"));
    EXPECT_EQ(g_NetMgr.GetOwnIndex(), 1);
    EXPECT_EQ(Text("FramePlayersName1"), "Partie  LAN_NO_TEAM");
    EXPECT_EQ(Text("PlayerName"), std::string(g_NetMgr.GetSlot(1).mName));
    EXPECT_FALSE(Enabled("PlayerName"));
    // Only the host starts: a client sees the button named, and greyed.
    EXPECT_EQ(Text("BtnStart"), "START");
    EXPECT_FALSE(Enabled("BtnStart"));
    for (const char* setting : {"ComboBoxNbPlayers", "ComboBoxRegional", "ComboBoxLocation"})
        EXPECT_FALSE(Enabled(setting)) << setting;
}

TEST_F(LobbyScreens, AFailedJoinAndAnEmptyNetworkAreSaidInTheGamesList) {
    Enter();
    FindGames();
    ASSERT_EQ(Count("GamesList"), 1u);
    EXPECT_EQ(ItemText("GamesList", 0), "NOGAMEFOUND");
    // Clicking Refresh stops its blink and asks again.
    HostOnPeer("Partie");
    ASSERT_TRUE(Blinking().count("BtnRefresh"));
    Click("BtnRefresh");
    EXPECT_FALSE(Blinking().count("BtnRefresh"));
    EXPECT_EQ(ItemText("GamesList", 0), "LAN_PLEASEWAIT");
    FindGames();

    // A game that went away between the list and the join: nobody answers.
    ASSERT_TRUE(TestSelect("GamesList 0"));
    peer->mgr.Shutdown();
    Click("BtnJoin");
    EXPECT_EQ(ItemText("GamesList", 0), "CNX_FAILED");
    EXPECT_EQ(Text("GameJoinName"), "CNX_FAILED");
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
}

TEST_F(LobbyScreens, WithoutTheNetworkTheGamesListSaysSoAndHostingFailsOnScreen) {
    g_NetMgr.Shutdown();
    Enter();
    ASSERT_EQ(Count("GamesList"), 1u);
    EXPECT_EQ(ItemText("GamesList", 0), "CNX_FAILED");
    Click("BtnCreate");
    mode->Update();
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
    EXPECT_EQ(Text("GameJoinName"), "CNX_FAILED");
    EXPECT_FALSE(g_NetMgr.IsConnected());
    Click("BtnBack");
    EXPECT_EQ(mode->GetNextModeId(), int(GAME_MODE_MAIN_MENU));
}

// The host leaves (its person went back to the menu, after a match or
// before one): the client is told that the host left, not that a connection
// failed, and its "Retour" leads where the words send it, to the games list;
// the next game it joins starts with a chat of its own.
TEST_F(LobbyScreens, AClientWhoseHostLeavesIsToldSoAndItsButtonLeadsToTheGamesList) {
    HostOnPeer("Partie");
    JoinPeer();
    const std::string me = g_NetMgr.GetSlot(1).mName;
    ASSERT_EQ(Text("PlayerName"), me);
    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("au revoir"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    peer->mgr.CloseSession();
    ASSERT_TRUE(Pump([] { return !g_NetMgr.IsConnected(); }));
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::active_not_connected);
    ASSERT_EQ(Count("ChatList"), 3u);
    EXPECT_EQ(ItemText("ChatList", 1), "LAN_HOST_LEFT");
    EXPECT_EQ(LastLine("ChatList"), "CNX_GO_BACK");
    EXPECT_EQ(Text("FramePlayersName1"), "");
    // The own-name box still names this player, not the host that went.
    EXPECT_EQ(Text("PlayerName"), me);
    // Chat no longer goes anywhere.
    peer.reset();
    MakePeer();
    Window("ChatTextEntry")->setText("perdu");
    const size_t lines = Count("ChatList");
    Click("BtnChatSend");
    EXPECT_EQ(Count("ChatList"), lines);

    HostOnPeer("Autre");
    Click("BtnBack");
    EXPECT_FALSE(mode->IsFinished());
    mode->Update();
    EXPECT_FALSE(mode->IsFinished());
    EXPECT_TRUE(Visible("LAN1"));
    EXPECT_FALSE(Visible("LAN2"));
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
    FindGames();
    ASSERT_EQ(ItemText("GamesList", 0).rfind("Autre", 0), 0u) << ItemText("GamesList", 0);
    ASSERT_TRUE(TestSelect("GamesList 0"));
    Click("BtnJoin");
    ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt() && peer->listener.Has("added:1"); }));
    EXPECT_EQ(Count("ChatList"), 0u);
}

// A host that takes nobody more (full, or its match started) closes the
// connection before any login: the joining machine stays on the games list
// and says so there, with no team screen of a game it never entered, and
// can look again.
TEST_F(LobbyScreens, AJoinTheHostTurnsAwayIsSaidOnTheGamesListWithoutATeamScreen) {
    Node& host = MakePeer();
    CNetGameDesc desc(kLoopback, host.mgr.GetPort());
    desc.mMaxPlayers = 1;   // full with its host
    NetCopyName(desc.mName, "Complet");
    ASSERT_TRUE(host.mgr.HostGame(desc));
    Enter();
    FindGames();
    ASSERT_TRUE(TestSelect("GamesList 0"));
    Click("BtnJoin");
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetState() == CNetMgr::active_not_connected; }));
    Settle();
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
    ASSERT_EQ(Count("GamesList"), 2u);
    EXPECT_EQ(ItemText("GamesList", 0), "CNX_FAILED");
    EXPECT_EQ(ItemText("GamesList", 1), "CNX_GO_BACK");
    EXPECT_EQ(Text("GameJoinName"), "CNX_FAILED");
    EXPECT_TRUE(Visible("LAN1"));
    EXPECT_EQ(host.mgr.GetPlayerCount(), 1);
    Click("BtnRefresh");
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
}

// A game whose host runs another version is listed with the mark, in the
// game's French texts, and joining it says in words that the other machine
// runs another version: without a connect, so that its host never shows our
// name. A host that the list gave as ours but whose answer gives another
// revision is left, and the games list says why.
TEST_F(LobbyScreens, AGameOfAnotherVersionIsMarkedInTheListAndItsJoinSaysSoInWords) {
    ASSERT_TRUE(CLangDB::Instance().LoadFromFile(SourceData("Lang_DB.csv")));
    const std::string otherVersion = "L'autre machine a une autre version du jeu";
    const int games = ListenUDPPort(uint16_t(port + 1));
    const int tcp = ListenPort(uint16_t(port + 1), 10);
    ASSERT_GE(games, 0);
    ASSERT_GE(tcp, 0);
    // The lobby's request reaches the fake game, which answers with a record
    // of that revision (negative: none, as a build before revisions).
    auto answerLook = [&](int64_t revision) {
        unsigned char buffer[512];
        uint32_t from = 0;
        uint16_t fromPort = 0;
        ASSERT_TRUE(Pump([&] { return SocketCanReadTimeout(games, 0, 0) == 1; }));
        ASSERT_GT(SocketRecvFrom(games, &from, &fromPort, buffer, int(sizeof(buffer))), 0);
        CObjnet record;
        record.StartSignature(NETSIG_CNETGAMEDESC_RECORD);
        record.WriteString("Partie");
        record.WriteUShort(1);
        record.WriteUShort(6);
        if (revision >= 0)
            record.WriteUInt(uint32_t(revision));
        record.End();
        CObjnet answer;
        answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
        answer.WriteObject(&record);
        answer.End();
        ASSERT_GT(SocketSendTo(games, kLoopback, fromPort, answer.GetData(), answer.GetSize()), 0);
        FindGames();
        while (SocketCanReadTimeout(games, 0, 0) == 1)
            SocketRecvFrom(games, &from, &fromPort, buffer, int(sizeof(buffer)));
    };
    const std::string line = "Partie  (127.0.0.1:" + std::to_string(port + 1) + ") (1/6)";
    Enter();
    const struct {
        const char* what;
        int64_t revision;
    } others[] = {{"a build before revisions", -1}, {"a later revision", NET_PROTOCOL_REVISION + 1}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.what);
        if (g_NetMgr.GetState() != CNetMgr::e_enumaration_in_progress)
            Click("BtnRefresh");
        answerLook(other.revision);
        ASSERT_EQ(Count("GamesList"), 1u);
        EXPECT_EQ(ItemText("GamesList", 0), "(autre version)  " + line);
        ASSERT_TRUE(TestSelect("GamesList 0"));
        Click("BtnJoin");
        Settle();
        EXPECT_EQ(Text("GameJoinName"), otherVersion);
        // Whole on the game's smallest window: the words in their box, the
        // marked line in the list.
        for (const char* window : {"GameJoinName", "GamesList"}) {
            CEGUI::Window* w = Window(window);
            ASSERT_NE(w, nullptr);
            const std::string text = window == std::string("GamesList") ? ItemText(window, 0) : Text(window);
            EXPECT_LE(w->getFont()->getTextExtent(text), w->getPixelSize().d_width - 8.0f) << text;
        }
        // The list stays, to pick another game from.
        EXPECT_EQ(ItemText("GamesList", 0), "(autre version)  " + line);
        EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_complete);
        EXPECT_NE(SocketCanReadTimeout(tcp, 0, 0), 1) << "the join connected to a game of another version";
        EXPECT_FALSE(mode->IsTeamScreenBuilt());
    }

    // Listed as this build's: unmarked, joined; its answer says otherwise.
    Click("BtnRefresh");
    answerLook(NET_PROTOCOL_REVISION);
    ASSERT_EQ(Count("GamesList"), 1u);
    EXPECT_EQ(ItemText("GamesList", 0), line);
    ASSERT_TRUE(TestSelect("GamesList 0"));
    Click("BtnJoin");
    ASSERT_EQ(SocketCanReadTimeout(tcp, 2, 0), 1);
    const int link = SocketAccept(tcp);
    ASSERT_GE(link, 0);
    CObjnet desc;
    desc.StartSignature(NETSIG_CNETGAMEDESC_RECORD);
    desc.WriteString("Partie");
    desc.WriteUShort(1);
    desc.WriteUShort(6);
    desc.End();
    CObjnet record;
    record.StartSignature(NETSIG_CNETCLIENT_RECORD);
    record.WriteString("Partie");
    record.WriteInt(0);
    record.WriteInt(-1);
    record.End();
    CObjnet answer;
    answer.StartSignature(NETSIG_A_QUERY_LOGIN);
    answer.WriteInt(1);
    answer.WriteObject(&desc);
    answer.WriteObject(&record);
    answer.End();
    ASSERT_TRUE(SendFrame(link, answer));
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetState() == CNetMgr::active_not_connected; }));
    Settle();
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
    EXPECT_TRUE(Visible("LAN1"));
    ASSERT_EQ(Count("GamesList"), 2u);
    EXPECT_EQ(ItemText("GamesList", 0), otherVersion);
    EXPECT_EQ(ItemText("GamesList", 1), "Revenez a la liste des parties");
    EXPECT_EQ(Text("GameJoinName"), otherVersion);
    EXPECT_TRUE(PeerClosed(link));
    SocketClose(link);
    SocketClose(tcp);
    SocketClose(games);
}

}  // namespace
