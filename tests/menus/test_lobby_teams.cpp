// The lobby's team screen on both sides: the records the host shares, the
// start from the host's parameters and its refusals, and the way back from
// a match.
#include "LobbyScreensTest.h"

namespace {

TEST_F(LobbyScreens, AClientSharesChatSettingsAndTeamsAndStartsFromTheHostsParameters) {
    HostOnPeer("Partie");
    JoinPeer();
    const std::string me = g_NetMgr.GetSlot(1).mName;

    // Chat both ways: the client's own line comes back once from the host.
    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("bonjour"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    EXPECT_EQ(LastLine("ChatList"), "Partie: bonjour");
    Window("ChatTextEntry")->setText("salut");
    Click("BtnChatSend");
    EXPECT_EQ(Text("ChatTextEntry"), "");
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 2; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 2u);
    EXPECT_EQ(LastLine("ChatList"), me + ": salut");
    EXPECT_TRUE(peer->listener.Has("chat:1:salut"));

    // The host's settings: doubles, regions, a venue.
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 2;
    settings.mRegional = 1;
    settings.mLocation = 2;
    PeerSendsRecord(settings);
    ASSERT_TRUE(Pump([this] { return mode->GetGameInfos().mLocation == 2; }));
    EXPECT_EQ(Text("ComboBoxNbPlayers"), "LAN_DBL");
    EXPECT_EQ(Text("ComboBoxLocation"), "REUNION");
    EXPECT_EQ(Text("ComboBoxRegional"), "FRANCE");
    EXPECT_TRUE(Visible("ComboBoxRegionList"));
    EXPECT_FALSE(Visible("ComboBoxCountryList"));
    EXPECT_TRUE(Visible("ComboBoxTireur"));
    EXPECT_FALSE(Visible("ComboBoxMilieu"));

    // The client takes team B and leads it: the host learns both.
    ASSERT_TRUE(TestSelect("ComboBoxTeam 1"));
    ASSERT_TRUE(Pump([this] { return peer->mgr.GetSlot(1).mTeam == 1; }));
    EXPECT_TRUE(mode->IsTeamLeader());
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamIndex, 1);
    EXPECT_TRUE(Enabled("ComboBoxRegionList"));
    EXPECT_TRUE(Enabled("ComboBoxPointeur"));
    ASSERT_GT(dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"))->getItemCount(), 0u);

    // It chooses its region, then its pointer, before the host passes back
    // the record it sent on taking the team (no region yet): that late echo
    // undoes neither choice, so the record it sends next still names both.
    CTeamInfosPacketV1 firstRecord = mode->GetTeamInfos(1);
    CEGUI::Combobox* regions = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    const int region = int(regions->getListboxItemFromIndex(0)->getID());
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(region)));
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    ASSERT_EQ(mode->GetTeamInfos(1).mTeamId, region);
    firstRecord.mTeamId = -1;
    firstRecord.mPointer = -1;
    CObjnet object;
    firstRecord.Write(object);
    CObjnet echo;
    echo.StartSignature(NETSIG_E_CUSTOM_OBJECT);
    echo.WriteUInt(1);
    echo.WriteObject(&object);
    echo.End();
    ASSERT_TRUE(peer->mgr.TCPSendAction(echo));
    Settle();
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, region);
    EXPECT_EQ(mode->GetTeamInfos(1).mPointer, 0);

    // The host starts: the client starts from exactly those parameters.
    PeerStarts("QUICKMATCHPARAMS", {{"QuickMatch", 1}, {"TeamA", 3}, {"TeamB", 5}, {"PILE_OU_FACE", 2}});
    ASSERT_TRUE(Pump([this] { return mode->IsFinished(); }));
    EXPECT_EQ(mode->GetNextModeId(), int(GAME_MODE_QUICK_MATCH));
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "TeamB"), 5);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "PILE_OU_FACE"), 2);
    EXPECT_EQ(Int("GAMEPARAMS", "QuickMatch"), 1);
    EXPECT_EQ(g_OwnControlerType, 1 + 7);
    EXPECT_EQ(g_NetMgr.mClosed, 1);
    EXPECT_TRUE(g_NetMgr.IsConnected());
}

TEST_F(LobbyScreens, AHostsStartNamingAnotherSectionIsRefusedAndTheSettingsStayTheUsers) {
    HostOnPeer("Partie");
    JoinPeer();
    gSceneMgr.GetEnvironment().GetVariable("SETTINGS", "SoundVolume", true)->SetInt(80);
    PeerStarts("SETTINGS", {{"SoundVolume", 0}, {"QuickMatch", 1}});
    ASSERT_TRUE(Pump([] { return !g_NetMgr.IsConnected(); }));
    EXPECT_EQ(Int("SETTINGS", "SoundVolume"), 80);
    EXPECT_EQ(Find("SETTINGS", "QuickMatch"), nullptr);
    EXPECT_FALSE(mode->IsFinished());
    EXPECT_EQ(LastLine("ChatList"), "CNX_GO_BACK");
    // The host sees its client leave.
    ASSERT_TRUE(PumpUntil({&peer->mgr}, [this] { return peer->listener.Has("left:1"); }));
}

TEST_F(LobbyScreens, TheHostSharesTheLobbyWithANewcomerChecksTheTeamsAndStartsEveryone) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    ASSERT_TRUE(g_NetMgr.IsHost());
    EXPECT_EQ(Text("BtnStart"), "START");
    EXPECT_TRUE(Enabled("BtnStart"));
    EXPECT_TRUE(Enabled("ComboBoxNbPlayers"));
    for (const char* w : {"ComboBoxTeam", "ComboBoxNbPlayers", "ComboBoxRegional", "ComboBoxLocation"}) {
        EXPECT_TRUE(Blinking().count(w)) << w;
        // A blink fades the box; its open list stays opaque over the texts behind.
        auto* combo = dynamic_cast<CEGUI::Combobox*>(Window(w));
        ASSERT_NE(combo, nullptr) << w;
        combo->setAlpha(0.5f);
        EXPECT_FLOAT_EQ(combo->getDropList()->getEffectiveAlpha(), 1.0f) << w;
        combo->setAlpha(1.0f);
    }

    // The newcomer gets the settings and both team records at login.
    Node& client = MakePeer();
    ASSERT_TRUE(client.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Bea"));
    ASSERT_TRUE(Pump([&] { return client.listener.Count("custom:0:28") + client.listener.Count("custom:0:16") >= 3; }));
    Settle();
    EXPECT_EQ(Text("FramePlayersName2"), "Bea  LAN_NO_TEAM");
    const std::string host = g_NetMgr.GetSlot(0).mName;

    // Nobody in a team: the start says so to everyone and goes no further.
    Click("BtnStart");
    EXPECT_EQ(LastLine("ChatList"), host + ": LAN_ERR_TEAM_EMPTY");
    ASSERT_TRUE(Pump([&] { return client.listener.Has("chat:0:LAN_ERR_TEAM_EMPTY"); }));
    EXPECT_FALSE(mode->IsFinished());

    // Singles in regions at the first venue; the host leads team A.
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 1"));
    ASSERT_TRUE(TestSelect("ComboBoxRegional 1"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 0"));
    EXPECT_FALSE(Visible("ComboBoxTireur"));
    EXPECT_FALSE(Visible("ComboBoxMilieu"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    ASSERT_TRUE(mode->IsTeamLeader());
    CEGUI::Combobox* regions = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    ASSERT_TRUE(regions && regions->getItemCount() >= 2);
    const int regionA = int(regions->getListboxItemFromIndex(0)->getID());
    const int regionB = int(regions->getListboxItemFromIndex(1)->getID());
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(regionA)));
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    // The region's players fill the role lists.
    CEGUI::Combobox* pointers = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxPointeur"));
    ASSERT_TRUE(pointers && pointers->getItemCount() > 0);
    EXPECT_EQ(std::string(pointers->getListboxItemFromIndex(0)->getText().c_str()).rfind("[LAN_", 0), 0u);
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    EXPECT_EQ(mode->GetTeamInfos(0).mPointer, 0);

    // Bea takes team B and leads it from her machine.
    PeerSendsTeam(1);
    CTeamInfosPacketV1 teamB;
    teamB.mSide = teamB.mTeamIndex = 1;
    teamB.mTeamId = regionB;
    teamB.mPointer = 1;
    PeerSendsRecord(teamB);
    ASSERT_TRUE(Pump([this, regionB] { return mode->GetTeamInfos(1).mTeamId == regionB; }));
    EXPECT_EQ(g_NetMgr.GetSlot(1).mTeam, 1);
    EXPECT_EQ(Text("FramePlayersName2"), "Bea  LAN_TEAM_B");

    // A record for a third team changes neither.
    CTeamInfosPacketV1 stray = teamB;
    stray.mTeamIndex = 5;
    stray.mTeamId = 77;
    PeerSendsRecord(stray);
    Settle();
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, regionB);
    // Nor do a client's game settings: only the host sets them.
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 3;
    PeerSendsRecord(settings);
    Settle();
    EXPECT_EQ(mode->GetGameInfos().mPlayersPerTeam, 1);

    Click("BtnStart");
    ASSERT_TRUE(mode->IsFinished());
    EXPECT_EQ(mode->GetNextModeId(), int(GAME_MODE_QUICK_MATCH));
    const std::string started = "start:" + std::to_string(CObjnet::ComputeTypeId("environment"));
    ASSERT_TRUE(PumpUntil({&client.mgr}, [&] { return client.listener.Has(started); }));
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "NbPlayers"), 2);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "CONTROLER_1"), 7);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "CONTROLER_2"), 8);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "TeamA"), regionA);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "TeamB"), regionB);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "Team_1_actor_0"), 1);
    EXPECT_EQ(Int("GAMEPARAMS", "QuickMatch"), 1);
    EXPECT_EQ(g_OwnControlerType, 7);
    EXPECT_EQ(g_NetMgr.mClosed, 1);
}


// A LAN match ended and the host came back with "Retour au salon": its team
// screen holds the choices the match began with, and what a client changed
// and said in its lobby while the host still looked at its awards. The host
// takes newcomers again, tells the others it is back, and starts the next
// match with nothing chosen again.
TEST_F(LobbyScreens, BackFromAMatchTheHostsTeamScreenHoldsTheChoicesAndStartsAgain) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    Node& client = MakePeer();
    ASSERT_TRUE(client.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Bea"));
    auto shared = [&] { return client.listener.Count("custom:0:28") + client.listener.Count("custom:0:16"); };
    ASSERT_TRUE(Pump([&] { return shared() >= 3; }));
    ASSERT_TRUE(TestSelect("ComboBoxNbPlayers 1"));
    ASSERT_TRUE(TestSelect("ComboBoxRegional 1"));
    ASSERT_TRUE(TestSelect("ComboBoxLocation 2"));
    ASSERT_TRUE(TestSelect("ComboBoxTeam 0"));
    CEGUI::Combobox* regions = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    ASSERT_TRUE(regions && regions->getItemCount() >= 2);
    const int regionA = int(regions->getListboxItemFromIndex(0)->getID());
    const int regionB = int(regions->getListboxItemFromIndex(1)->getID());
    ASSERT_TRUE(TestSelect("ComboBoxRegionList " + std::to_string(regionA)));
    ASSERT_TRUE(TestSelect("ComboBoxPointeur 0"));
    PeerSendsTeam(1);
    CTeamInfosPacketV1 teamB;
    teamB.mSide = teamB.mTeamIndex = 1;
    teamB.mTeamId = regionB;
    teamB.mPointer = 1;
    PeerSendsRecord(teamB);
    ASSERT_TRUE(Pump([&] { return mode->GetTeamInfos(1).mTeamId == regionB; }));
    Click("BtnStart");
    ASSERT_TRUE(mode->IsFinished());
    ASSERT_TRUE(g_NetMgr.InMatch());

    // The match. Bea, back in her lobby first, picks another pointer and says
    // a word: the host's match keeps both for its lobby.
    mode->Exit();
    mode.reset();
    teamB.mPointer = 2;
    CObjnet object;
    teamB.Write(object);
    ASSERT_TRUE(LobbyHoldRecord(1, object));
    LobbyKeepChatLine("Bea: encore");
    g_NetMgr.EndMatch();
    MenuWriteInt("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME", 1);
    const int sharedBefore = shared(), updatesBefore = client.listener.Count("updated:0");

    Enter();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    EXPECT_TRUE(Visible("LAN2"));
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME"), 0);
    EXPECT_EQ(Text("ComboBoxNbPlayers"), "LAN_FAF");
    EXPECT_EQ(Text("ComboBoxRegional"), "FRANCE");
    EXPECT_EQ(Text("ComboBoxLocation"), "REUNION");
    EXPECT_EQ(Text("ComboBoxTeam"), "TEAM A");
    EXPECT_TRUE(Enabled("ComboBoxPointeur"));
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(mode->GetTeamInfos(0).mPointer, 0);
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, regionB);
    EXPECT_EQ(mode->GetTeamInfos(1).mPointer, 2);
    EXPECT_EQ(Text("FramePlayersName2"), "Bea  LAN_TEAM_B");
    EXPECT_EQ(LastLine("ChatList"), "Bea: encore");
    EXPECT_EQ(g_NetMgr.mClosed, 0);
    ASSERT_TRUE(Pump([&] { return shared() >= sharedBefore + 3 && client.listener.Count("updated:0") > updatesBefore; }));

    Click("BtnStart");
    ASSERT_TRUE(mode->IsFinished());
    EXPECT_EQ(mode->GetNextModeId(), int(GAME_MODE_QUICK_MATCH));
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "location"), 2);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "TeamB"), regionB);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "Team_1_actor_0"), 2);
    EXPECT_EQ(g_NetMgr.mClosed, 1);

    // The second match. Bea is back first and picks another pointer just
    // as the host's lobby is being built: the record reaches the host before
    // its lobby's first frame. The host comes back with the settings and its
    // own team as they were, her change, the game open, and starts at once.
    mode->Exit();
    mode.reset();
    g_NetMgr.EndMatch();
    MenuWriteInt("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME", 1);
    mode.reset(new CMenuLobbyingGameMode(-1));
    mode->Init();
    teamB.mPointer = 0;
    PeerSendsRecord(teamB);
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &client.mgr}, [this] { return mode->GetTeamInfos(1).mPointer == 0; }));
    mode->Update();
    EXPECT_EQ(Text("ComboBoxNbPlayers"), "LAN_FAF");
    EXPECT_EQ(Text("ComboBoxRegional"), "FRANCE");
    EXPECT_EQ(Text("ComboBoxLocation"), "REUNION");
    EXPECT_EQ(Text("ComboBoxTeam"), "TEAM A");
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, regionB);
    EXPECT_EQ(g_NetMgr.mClosed, 0);
    Click("BtnStart");
    ASSERT_TRUE(mode->IsFinished());
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "location"), 2);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "Team_0_actor_0"), 0);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "Team_1_actor_0"), 0);
}

// A client back from the match after its host: the team screen shows its
// team and the last match's choices, with what the host changed while the
// client still looked at its awards; the host hears that it is back.
TEST_F(LobbyScreens, BackFromAMatchAClientTakesWhatItsHostChangedMeanwhile) {
    HostOnPeer("Partie");
    JoinPeer();
    CEGUI::Combobox* regions = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    ASSERT_TRUE(regions && regions->getItemCount() >= 2);
    const int regionA = int(regions->getListboxItemFromIndex(0)->getID());
    const int regionB = int(regions->getListboxItemFromIndex(1)->getID());
    ASSERT_TRUE(TestSelect("ComboBoxTeam 1"));
    ASSERT_TRUE(Pump([this] { return peer->mgr.GetSlot(1).mTeam == 1; }));
    PeerStarts("QUICKMATCHPARAMS", {{"QuickMatch", 1}, {"GameType", 2}, {"IsRegional", 1}, {"location", 1},
                                    {"TeamA", regionA}, {"TeamB", regionB}, {"Team_1_actor_0", 1},
                                    {"Team_1_actor_1", 0}});
    ASSERT_TRUE(Pump([this] { return mode->IsFinished(); }));

    // The match; the host, back first, moves the next match to another venue.
    mode->Exit();
    mode.reset();
    CGameInfosPacketV2 settings;
    settings.mPlayersPerTeam = 2;
    settings.mRegional = 1;
    settings.mLocation = 3;
    CObjnet object;
    settings.Write(object);
    ASSERT_TRUE(LobbyHoldRecord(0, object));
    g_NetMgr.EndMatch();
    MenuWriteInt("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME", 1);
    const int updatesBefore = peer->listener.Count("updated:1");

    // The host, back too, gives team A another pointer as the client's
    // lobby is built: the record comes before the lobby's first frame.
    CTeamInfosPacketV1 teamA;
    teamA.mSide = teamA.mTeamIndex = 0;
    teamA.mTeamId = regionA;
    teamA.mPointer = 2;
    mode.reset(new CMenuLobbyingGameMode(-1));
    mode->Init();
    PeerSendsRecord(teamA);
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &peer->mgr}, [this] { return mode->GetTeamInfos(0).mPointer == 2; }));
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    EXPECT_EQ(mode->GetTeamInfos(0).mTeamId, regionA);
    EXPECT_EQ(Text("ComboBoxNbPlayers"), "LAN_DBL");
    EXPECT_EQ(Text("ComboBoxLocation"), "CIOTAT");
    EXPECT_EQ(Text("ComboBoxTeam"), "TEAM B");
    EXPECT_TRUE(mode->IsTeamLeader());
    EXPECT_EQ(mode->GetTeamInfos(1).mTeamId, regionB);
    EXPECT_EQ(mode->GetTeamInfos(1).mPointer, 1);
    EXPECT_EQ(mode->GetTeamInfos(1).mShooter, 0);
    CEGUI::Combobox* regionList = dynamic_cast<CEGUI::Combobox*>(Window("ComboBoxRegionList"));
    ASSERT_NE(regionList, nullptr);
    ASSERT_NE(regionList->getSelectedItem(), nullptr);
    EXPECT_EQ(int(regionList->getSelectedItem()->getID()), regionB);
    EXPECT_TRUE(Enabled("ComboBoxTireur"));
    ASSERT_TRUE(Pump([&] { return peer->listener.Count("updated:1") > updatesBefore; }));
}

// What friends said before a match is in the lobby's chat after it, with what
// was said while this machine was still in the match, in the order said: the
// chat lasts as long as the session.
TEST_F(LobbyScreens, TheLobbysChatLastsTheSessionAcrossAMatch) {
    HostOnPeer("Partie");
    JoinPeer();
    const std::string me = g_NetMgr.GetSlot(1).mName;
    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("On échange les côtés, ça vous va ?"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    Window("ChatTextEntry")->setText("d'accord");
    Click("BtnChatSend");
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 2; }));
    PeerStarts("QUICKMATCHPARAMS", {{"QuickMatch", 1}, {"GameType", 1}});
    ASSERT_TRUE(Pump([this] { return mode->IsFinished(); }));

    // The match; the host, back in its lobby first, says a word, which the
    // match's listener keeps for the lobby.
    mode->Exit();
    mode.reset();
    LobbyKeepChatLine("Partie: encore une ?");
    g_NetMgr.EndMatch();
    MenuWriteInt("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME", 1);
    Enter();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    ASSERT_EQ(Count("ChatList"), 3u);
    const auto line = [](size_t index) { return GuiItemText(*List("ChatList")->getListboxItemFromIndex(index)); };
    EXPECT_EQ(line(0), "Partie: On échange les côtés, ça vous va ?");
    EXPECT_EQ(line(1), me + ": d'accord");
    EXPECT_EQ(line(2), "Partie: encore une ?");
    // And the lobby goes on with them.
    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("allez"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 4; }));
    EXPECT_EQ(LastLine("ChatList"), "Partie: allez");
}

// Back from a match whose session ended on the way: the games list, looking
// for games again.
TEST_F(LobbyScreens, BackFromAMatchWithoutTheSessionTheLobbyOpensOnTheGamesList) {
    MenuWriteInt("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME", 1);
    Enter();
    EXPECT_FALSE(mode->IsTeamScreenBuilt());
    EXPECT_TRUE(Visible("LAN1"));
    EXPECT_FALSE(Visible("LAN2"));
    EXPECT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
}

TEST_F(LobbyScreens, AHostsStartWithANumberTheMatchCannotReadIsRefused) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f};
    for (float value : values) {
        SCOPED_TRACE(value);
        HostOnPeer("Partie");
        JoinPeer();
        CEnvironment env;
        env.GetVariable("QUICKMATCHPARAMS", "QuickMatch", true)->SetInt(1);
        env.GetVariable("QUICKMATCHPARAMS", "TeamB", true)->SetFloat(value);
        CObjnet message;
        message.StartSignature(NETSIG_E_HOST_START_GAME);
        env.SerializeSection(&message, "QUICKMATCHPARAMS");
        message.End();
        ASSERT_TRUE(peer->mgr.TCPSendAction(message));
        ASSERT_TRUE(Pump([] { return !g_NetMgr.IsConnected(); }));
        EXPECT_FALSE(mode->IsFinished());
        EXPECT_EQ(LastLine("ChatList"), "CNX_GO_BACK");
        mode->Exit();
        mode.reset();
    }
}

}  // namespace
