// The LAN lobby's two screens on CEGUI's Null renderer, with the game's
// network manager and a peer manager on 127.0.0.1: finding and joining a
// game, the team screen's records and chat, the start on both sides, and
// what a peer must not be able to do to the lobby.
#include "MenuTestUtil.h"
#include "NetTestHelpers.h"
#include "WindowKeys.h"

#include <CMenuLobbyingGameMode.h>
#include <LobbyPackets.h>
#include <LobbyReturn.h>

#include <CaracDB.h>
#include <GuiPlainText.h>
#include <GuiText.h>
#include <HalMessages.h>
#include <Platform.h>
#include <CLangDB.h>
#include <ControlerTable.h>
#include <MenuServices.h>
#include <PlayerDB.h>
#include <TeamDB.h>
#include <TestSelect.h>
#include <TuningLoader.h>

#include <CEGUI/CEGUI.h>

#include <cstdlib>
#include <limits>
#include <set>
#include <string>

using namespace nettest;

namespace {

std::set<std::string>& Blinking() {
    static std::set<std::string> windows;
    return windows;
}

std::string SourceData(const char* file) { return std::string(KEM_SOURCE_MEDIA) + "/Data/" + file; }

class LobbyScreens : public MenuTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TuningLoadFromFolder(std::string(KEM_SOURCE_MEDIA) + "/Config"), 0);
        CaracDB::Release();
        ASSERT_TRUE(CaracDB::LoadFromFile(SourceData("Carac_DB.csv")));
        ASSERT_TRUE(PlayerDB::LoadFromFile(SourceData("Joueurs_DB.csv")));
        ASSERT_TRUE(TeamDB::LoadFromFile(SourceData("Equipes_DB.csv")));
    }
    static void TearDownTestSuite() {
        PlayerDB::Init();
        TeamDB::Init();
        CaracDB::Release();
    }

    void SetUp() override {
        MenuTest::SetUp();
        // Texts are their keys.
        CLangDB::Instance().Clear();
        ClockNow() = 1000;
        HalSetTimeSource(&TestClock);
        Blinking().clear();
        MenuHudHooks().startWindowEffect = [](const std::string& w) { Blinking().insert(w); };
        MenuHudHooks().stopWindowEffect = [](const std::string& w) { Blinking().erase(w); };
        port = FindFreePortPair();
        ASSERT_NE(port, 0);
        g_NetMgr.SetBasePort(port);
        g_NetMgr.SetBroadcastAddress(kLoopback);
        ASSERT_TRUE(g_NetMgr.Init());
        g_ControlerTableFilled = 0;
    }
    void TearDown() override {
        if (mode) {
            mode->Exit();
            mode.reset();
        }
        peer.reset();
        g_NetMgr.Shutdown();
        g_NetMgr.SetListener(nullptr);
        MenuHudHooks().startWindowEffect = nullptr;
        MenuHudHooks().stopWindowEffect = nullptr;
        HalSetTimeSource(nullptr);
        MenuTest::TearDown();
    }

    void Enter() {
        mode.reset(new CMenuLobbyingGameMode(-1));
        mode->Init();
        mode->Update();
    }
    // A peer manager on the test's ports (the second instance: base port + 1).
    Node& MakePeer() {
        peer.reset(new Node(port));
        EXPECT_TRUE(peer->mgr.Init());
        return *peer;
    }
    void HostOnPeer(const char* name) {
        Node& host = MakePeer();
        CNetGameDesc desc(kLoopback, host.mgr.GetPort());
        desc.mMaxPlayers = 6;
        NetCopyName(desc.mName, name);
        ASSERT_TRUE(host.mgr.HostGame(desc));
    }
    bool Pump(const std::function<bool()>& done, int rounds = 3000) {
        CNetMgr* other = peer ? &peer->mgr : &g_NetMgr;
        return PumpUntil({&g_NetMgr, other}, [&] {
            if (mode && !mode->IsFinished())
                mode->Update();
            return done();
        }, rounds);
    }
    void Settle() { Pump([] { return false; }, 30); }

    static CEGUI::Listbox* List(const char* name) { return dynamic_cast<CEGUI::Listbox*>(Window(name)); }
    static std::string ItemText(const char* list, size_t index) {
        CEGUI::Listbox* l = List(list);
        if (!l || index >= l->getItemCount())
            return "<none>";
        return l->getListboxItemFromIndex(index)->getText().c_str();
    }
    static std::string LastLine(const char* list) {
        CEGUI::Listbox* l = List(list);
        return l && l->getItemCount() ? ItemText(list, l->getItemCount() - 1) : "<none>";
    }
    static size_t Count(const char* list) {
        CEGUI::Listbox* l = List(list);
        return l ? l->getItemCount() : 0;
    }
    static std::string Text(const char* window) {
        CEGUI::Window* w = Window(window);
        return w ? w->getText().c_str() : "<none>";
    }
    static bool Enabled(const char* window) {
        CEGUI::Window* w = Window(window);
        return w && !w->isDisabled();
    }

    // The peer's custom object built from a lobby record.
    template <class Record>
    void PeerSendsRecord(const Record& record) {
        CObjnet object;
        record.Write(object);
        ASSERT_TRUE(peer->mgr.TCPSendCustomObject(object));
    }
    // The peer's own slot record with a team, as the lobby sends it.
    void PeerSendsTeam(int team) {
        CNetClient& own = peer->mgr.GetSlot(peer->mgr.GetOwnIndex());
        own.mTeam = team;
        CObjnet record;
        own.Serialize(record);
        CObjnet message;
        message.StartSignature(NETSIG_E_UPDATE_PLAYER);
        message.WriteUInt(uint32_t(peer->mgr.GetOwnIndex()));
        message.WriteObject(&record);
        message.End();
        ASSERT_TRUE(peer->mgr.TCPSendAction(message));
    }
    // The host peer's start message carrying a packed section.
    void PeerStarts(const char* section, const std::vector<std::pair<std::string, int>>& values) {
        CEnvironment env;
        for (const auto& v : values)
            env.GetVariable(section, v.first.c_str(), true)->SetInt(v.second);
        CObjnet message;
        message.StartSignature(NETSIG_E_HOST_START_GAME);
        env.SerializeSection(&message, section);
        message.End();
        ASSERT_TRUE(peer->mgr.TCPSendAction(message));
    }
    // The games list after one enumeration on the test clock.
    void FindGames() {
        Settle();
        Advance(CNetMgr::ENUMERATION_WINDOW_MS + 100);
        ASSERT_TRUE(Pump([] { return g_NetMgr.GetState() == CNetMgr::e_enumaration_complete; }));
    }
    // Enters the lobby and joins the peer's game through the games list.
    void JoinPeer() {
        Enter();
        FindGames();
        ASSERT_TRUE(TestSelect("GamesList 0"));
        Click("BtnJoin");
        ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt() && peer->listener.Has("added:1"); }));
        Settle();
    }
    static void Advance(uint32_t ms) { ClockNow() += ms; }

    uint16_t port = 0;
    std::unique_ptr<CMenuLobbyingGameMode> mode;
    std::unique_ptr<Node> peer;
};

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

// A chat line typed into the entry, its last letter reaching the box as text
// with no key of its own, then sent with an Enter tap whose press and release
// both came between two frames: the line goes once, whole. Before, the tap
// never reached the keyboard's state and nothing was sent.
TEST_F(LobbyScreens, AChatLineSentWithAQuickEnterTapGoesOnceWithItsLastLetter) {
    HostOnPeer("Partie");
    JoinPeer();
    const std::string me = g_NetMgr.GetSlot(1).mName;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    const std::string typed = "Ça va, Zoé";
    for (char32_t c : GuiCodePoints(typed))
        gGUIMgr.InjectChar(uint32_t(c));
    ASSERT_EQ(GuiWindowText(entry), typed);

    const uint32_t kEnterKey = 28;
    for (bool down : {true, false}) {
        // The key goes to the GUI as it comes, and to the channels' queue.
        if (down)
            gGUIMgr.InjectKeyDown(kEnterKey);
        else
            gGUIMgr.InjectKeyUp(kEnterKey);
        PlatEvent key;
        key.type = down ? PLAT_EV_KEYDOWN : PLAT_EV_KEYUP;
        key.wParam = 0x0D;
        key.lParam = 1u | (kEnterKey << 16) | (down ? 0u : 3u << 30);
        PlatPushEvent(key);
    }
    for (int frame = 0; frame < 4; ++frame) {
        HalPumpMessages();
        gInputMgr.Update();
        mode->Update();
        if (frame == 0) {
            EXPECT_EQ(GuiWindowText(entry), "") << "sent in the frame of the tap";
        }
    }
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 1; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 1u);
    EXPECT_EQ(LastLine("ChatList"), me + ": " + typed);
    EXPECT_TRUE(peer->listener.Has("chat:1:" + typed));
}

// "salut", Enter, "ca va" typed within one frame (a slow frame, a fast
// typist): the line sent is what the entry held at the Enter, and the words
// typed after it stay in the box for the next line, sent once on its own
// Enter. Before, the Enter was read from its channel after the whole batch
// had reached the box: "salutca va" went and the box was left empty.
TEST_F(LobbyScreens, AChatLineIsWhatTheEntryHeldAtEnterAndTheWordsTypedAfterStay) {
    HostOnPeer("Partie");
    JoinPeer();
    WindowKeyboard keyboard;
    const std::string me = g_NetMgr.GetSlot(1).mName;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    WindowKeyboard::Type("salut");
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, true);
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, false);
    WindowKeyboard::Type("ca va");
    for (int frame = 0; frame < 3; ++frame) {
        WindowKeyboard::Frame();
        mode->Update();
    }
    EXPECT_EQ(GuiWindowText(entry), "ca va");
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 1; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 1u);
    EXPECT_EQ(LastLine("ChatList"), me + ": salut");
    EXPECT_EQ(GuiWindowText(entry), "ca va");

    WindowKeyboard::Key(SDL_SCANCODE_RETURN, true);
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, false);
    for (int frame = 0; frame < 3; ++frame) {
        WindowKeyboard::Frame();
        mode->Update();
    }
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 2; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 2u);
    EXPECT_EQ(LastLine("ChatList"), me + ": ca va");
    EXPECT_EQ(GuiWindowText(entry), "");
    EXPECT_TRUE(peer->listener.Has("chat:1:salut"));
    EXPECT_TRUE(peer->listener.Has("chat:1:ca va"));
}

// A Backspace held in the chat entry over five frames (its press, three of
// the system's repeats, its release) deletes four letters, while its
// channel shows one press. Before, it deleted one.
TEST_F(LobbyScreens, AHeldBackspaceRepeatsInTheChatEntry) {
    HostOnPeer("Partie");
    JoinPeer();
    WindowKeyboard keyboard;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    WindowKeyboard::Type("bonjour");
    WindowKeyboard::Deliver();
    ASSERT_EQ(GuiWindowText(entry), "bonjour");
    EXPECT_EQ(WindowKeyboard::Hold(SDL_SCANCODE_BACKSPACE, 3, *mKeys), 1);
    EXPECT_EQ(GuiWindowText(entry), "bon");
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

}  // namespace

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

// True once the host has closed the connection (a close with our bytes
// still unread comes as a reset).
bool PeerGone(int socket) {
    char buffer[4096];
    for (int reads = 0; reads < 1000; ++reads) {
        if (SocketCanReadTimeout(socket, 2, 0) != 1)
            return false;
        if (SocketRecv(socket, buffer, int(sizeof(buffer))) <= 0)
            return true;
    }
    return false;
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

TEST_F(LobbyScreens, AFloodOfLongChatLinesKeepsTheLastLinesWithoutRebuildingTheListForEachLine) {
    HostOnPeer("Partie");
    JoinPeer();
    int listChanges = 0;
    CEGUI::Listbox* chat = List("ChatList");
    ASSERT_TRUE(chat);
    chat->subscribeEvent(CEGUI::Listbox::EventListContentsChanged,
                         CEGUI::Event::Subscriber([&listChanges](const CEGUI::EventArgs&) {
                             ++listChanges;
                             return true;
                         }));
    // The host's lines (a host is trusted with its own): far more than kept.
    const int lines = 1000;
    for (int i = 0; i < lines; ++i) {
        std::string text = std::to_string(i) + " ";
        text.resize(CNetMgr::CHAT_TEXT_MAX, 'x');
        ASSERT_TRUE(peer->mgr.TCPSendChatMessage(text.c_str()));
        if (i % 100 == 99)
            Pump([] { return false; }, 3);
    }
    ASSERT_TRUE(Pump([] { return LastLine("ChatList").rfind("Partie: 999 ", 0) == 0; }));
    EXPECT_EQ(Count("ChatList"), 200u);
    EXPECT_EQ(ItemText("ChatList", 0).rfind("Partie: 800 ", 0), 0u);
    // The window took the new texts in place: it grew to its 200 lines once
    // instead of losing and gaining a line for each of the thousand.
    EXPECT_LE(listChanges, 200);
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

namespace {

// Texts another machine can send: markup of every kind, half a tag,
// escapes, control characters, 31 and 32 characters, and what draws nothing
// or reads as no text: C1 controls, a zero-width space, a soft hyphen, bytes
// that are no UTF-8 (one stray, an overlong slash), empty and blank texts.
// Names, chat lines and games' names follow one rule; a name (or game name)
// also fits 31 bytes.
struct PeerText {
    const char* text;
    bool taken;
};
const PeerText kPeerTexts[] = {
    {"[font='Nope']boum", true},
    {"[colour='00000000']cache", true},
    {"[image='TaharezLook/Nope']x", true},
    {"[window='Nope']x", true},
    {"[vert-alignment='top'][padding='l:9 t:9 r:9 b:9']x", true},
    {"[font='Nope'", true},
    {"\\[font='Nope']x\\", true},
    {"ligne\nHote: partie annulee", false},
    {"\x1b[31mrouge", false},
    {"[font='Nope'][font='Nope']x1234", true},    // 31 characters
    {"[font='Nope'][font='Nope']x12345", true},   // 32 characters
    {"Lanterne\x81", false},
    {"Lanterne\xC2\x81", false},
    {"Lan\xC2\x85" "terne", false},
    {"Lanterne\xE2\x80\x8B", false},
    {"Lan\xC2\xAD" "terne", false},
    {"\xC3\x28" "ligne", false},
    {"\xC0\xAF" "x", false},
    {"", false},
    {"   ", false},
};

// The window's text as drawn: one line as wide as its plain characters.
void ExpectDrawnAsWritten(const char* window, const std::string& text) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    ASSERT_NE(w, nullptr) << window;
    EXPECT_EQ(std::string(w->getText().c_str()), text) << window;
    const CEGUI::RenderedString* shown = nullptr;
    ASSERT_NO_THROW(shown = &w->getRenderedString()) << window;
    EXPECT_EQ(shown->getLineCount(), 1u) << window;
    EXPECT_NEAR(shown->getHorizontalExtent(w), w->getFont()->getTextExtent(text), 0.5f) << window;
}

}  // namespace

// The host's lobby with each text as a login name and as a chat line. Before,
// "[font='Nope']..." in either threw from the frame (the game ended), a
// client logging in under the host's name got a second row of that name and
// chatted as it, a newline faked a second line, and a stray byte, a C1
// control, a zero-width space or a soft hyphen after a name made a second
// row that read the same; an empty name made a row of no name and empty
// lines were passed on. Now every text stays characters on one line, names
// are the host's to number, and a text the rule refuses is neither listed
// nor shown nor passed on.
TEST_F(LobbyScreens, NamesAndChatFromOtherMachinesAreShownAsWrittenAndNobodyPassesForAnother) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    const std::string hostName = g_NetMgr.GetSlot(0).mName;
    std::vector<PeerText> texts(std::begin(kPeerTexts), std::end(kPeerTexts));
    texts.push_back({hostName.c_str(), true});

    for (const PeerText& t : texts) {
        const std::string text = t.text;
        SCOPED_TRACE(text);
        const bool refused = !t.taken || text.size() > 31;
        const int before = g_NetMgr.GetConnectionCount();
        const int s = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
        ASSERT_GE(s, 0);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before + 1; }));
        ASSERT_TRUE(SendRaw(s, Login(text.c_str()).data(), Login(text.c_str()).size()));
        if (refused) {
            ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
            EXPECT_TRUE(PeerGone(s));
            SocketClose(s);
            EXPECT_EQ(Text("FramePlayersName2"), "");
        } else {
            ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
            const std::string given = text == hostName ? hostName + " 2" : text;
            EXPECT_STREQ(g_NetMgr.GetSlot(1).mName, given.c_str());
            ExpectDrawnAsWritten("FramePlayersName2", given + "  LAN_NO_TEAM");
            ExpectDrawnAsWritten("FramePlayersName1", hostName + "  LAN_NO_TEAM");
        }
        // The text as a chat line, from this player or, when its name was
        // refused, from one whose name is plain.
        int chatter = s;
        if (refused) {
            chatter = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
            ASSERT_GE(chatter, 0);
            ASSERT_TRUE(SendRaw(chatter, Login("Eve").data(), Login("Eve").size()));
            ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
        }
        const std::string speaker = g_NetMgr.GetSlot(1).mName;
        const size_t lines = Count("ChatList");
        CObjnet chat;
        chat.StartSignature(NETSIG_E_CHAT_MESSAGE);
        chat.WriteUInt(1);
        chat.WriteString(text.c_str());
        chat.End();
        ASSERT_TRUE(SendRaw(chatter, Framed(chat).data(), Framed(chat).size()));
        if (!t.taken) {
            Settle();
            EXPECT_EQ(Count("ChatList"), lines);
        } else {
            ASSERT_TRUE(Pump([&] { return Count("ChatList") == lines + 1; }));
            EXPECT_EQ(LastLine("ChatList"), speaker + ": " + text);
        }
        EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
        SocketClose(chatter);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
        EXPECT_TRUE(g_NetMgr.IsHost());
        EXPECT_FALSE(mode->IsFinished());
    }
    // Every chat line on screen is one line of plain characters.
    CEGUI::Listbox* chat = List("ChatList");
    ASSERT_NE(chat, nullptr);
    for (size_t i = 0; i < chat->getItemCount(); ++i) {
        const CEGUI::ListboxItem* item = chat->getListboxItemFromIndex(i);
        const std::string line = item->getText().c_str();
        EXPECT_NEAR(item->getPixelSize().d_width, chat->getFont()->getTextExtent(line), 0.5f) << line;
    }

    // Names that differ only in the case of accented letters read as one
    // name: before, "Élodie", "élodie" and "ÉLODIE" all stood. Now the later
    // ones are numbered, every row reads apart from the others, and each
    // player's line carries the name of its row.
    const char* const twins[] = {"\xC3\x89lodie", "\xC3\xA9lodie", "\xC3\x89LODIE"};
    const char* const given[] = {"\xC3\x89lodie", "\xC3\xA9lodie 2", "\xC3\x89LODIE 3"};
    std::vector<int> twinSockets;
    for (int i = 0; i < 3; ++i) {
        const int s = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
        ASSERT_GE(s, 0);
        twinSockets.push_back(s);
        ASSERT_TRUE(SendRaw(s, Login(twins[i]).data(), Login(twins[i]).size()));
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetPlayerCount() == i + 2; }));
        EXPECT_STREQ(g_NetMgr.GetSlot(i + 1).mName, given[i]);
    }
    const CEGUI::String suffix("  LAN_NO_TEAM");
    std::vector<CEGUI::String> rows;
    for (int i = 1; i <= 4; ++i) {
        CEGUI::Window* row = Window(("FramePlayersName" + std::to_string(i)).c_str());
        ASSERT_NE(row, nullptr);
        const CEGUI::String text = row->getText();
        ASSERT_GT(text.length(), suffix.length());
        EXPECT_EQ(text.substr(text.length() - suffix.length()), suffix);
        rows.push_back(text.substr(0, text.length() - suffix.length()));
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(rows[i], rows[j]) << i << " " << j;
    for (int i = 0; i < 3; ++i) {
        CObjnet line;
        line.StartSignature(NETSIG_E_CHAT_MESSAGE);
        line.WriteUInt(uint32_t(i + 1));
        line.WriteString("bonjour");
        line.End();
        ASSERT_TRUE(SendRaw(twinSockets[size_t(i)], Framed(line).data(), Framed(line).size()));
        const CEGUI::String expected = rows[size_t(i) + 1] + ": bonjour";
        ASSERT_TRUE(Pump([&] {
            CEGUI::Listbox* list = List("ChatList");
            return list->getItemCount() > 0 && list->getListboxItemFromIndex(list->getItemCount() - 1)->getText() == expected;
        }));
    }
    for (int s : twinSockets)
        SocketClose(s);
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 1; }));
}

// This machine's own name, as it hosts (and joins) under it: cut to 31 bytes
// between two letters, and one no host would take (blank, or holding a
// character that draws nothing) gives way to the "PLAYER" text. Before, a
// long accented name was cut inside a letter and every host refused it.
TEST_F(LobbyScreens, ThisMachinesNameIsCutBetweenLettersAndOneNoHostTakesGivesWay) {
    std::string letters;
    for (int i = 0; i < 20; ++i)
        letters += "\xC3\xA9";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"H\xC3\xA9l\xC3\xA8ne", "H\xC3\xA9l\xC3\xA8ne"},
        {letters, letters.substr(0, 30)},
        {"x" + letters, "x" + letters.substr(0, 30)},
        {"   ", "PLAYER"},
        {"Lanterne\xE2\x80\x8B", "PLAYER"},
        {"Lanterne\x81", "PLAYER"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.first);
        ASSERT_EQ(setenv("TAVIRELO_TEST_LAN_NAME", name.first.c_str(), 1), 0);
        Enter();
        Click("BtnCreate");
        mode->Update();
        ASSERT_TRUE(mode->IsTeamScreenBuilt());
        EXPECT_EQ(std::string(g_NetMgr.GetSlot(0).mName), name.second);
        EXPECT_EQ(std::string(g_NetMgr.GetOwnDesc().mName), name.second);
        g_NetMgr.CloseSession();
        mode->Exit();
        mode.reset();
    }
    unsetenv("TAVIRELO_TEST_LAN_NAME");
}

// A games-list answer, heard in return for the lobby's own request from the
// port after the game's (where a second game of a machine answers), named
// with each text: the games list and the chosen game's line show it as
// written, or no game when the name is longer than a name can be or one no
// player may bear. Before,
// "[font='Nope']x" ended the game of every machine looking for games.
TEST_F(LobbyScreens, AGamesListAnswerShowsItsNameAsWritten) {
    const int fake = ListenUDPPort(uint16_t(port + 1));
    ASSERT_GE(fake, 0);
    Enter();
    for (const PeerText& t : kPeerTexts) {
        const char* text = t.text;
        SCOPED_TRACE(text);
        if (g_NetMgr.GetState() != CNetMgr::e_enumaration_in_progress)
            Click("BtnRefresh");
        ASSERT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
        // The lobby's request reaches the fake game, which answers it.
        unsigned char buffer[512];
        uint32_t from = 0;
        uint16_t fromPort = 0;
        ASSERT_TRUE(Pump([&] { return SocketCanReadTimeout(fake, 0, 0) == 1; }));
        ASSERT_GT(SocketRecvFrom(fake, &from, &fromPort, buffer, int(sizeof(buffer))), 0);
        CObjnet record;
        record.StartSignature(NETSIG_CNETGAMEDESC_RECORD);
        record.WriteString(text);
        record.WriteUShort(1);
        record.WriteUShort(6);
        record.WriteUInt(NET_PROTOCOL_REVISION);
        record.End();
        CObjnet answer;
        answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
        answer.WriteObject(&record);
        answer.End();
        ASSERT_GT(SocketSendTo(fake, kLoopback, fromPort, answer.GetData(), answer.GetSize()), 0);
        FindGames();
        const std::string name = !t.taken || std::string(text).size() > 31 ? "" : text;
        if (name.empty()) {
            EXPECT_EQ(ItemText("GamesList", 0), "NOGAMEFOUND");
        } else {
            const std::string line = name + "  (127.0.0.1:" + std::to_string(port + 1) + ") (1/6)";
            EXPECT_EQ(ItemText("GamesList", 0), line);
            ASSERT_TRUE(TestSelect("GamesList 0"));
            ExpectDrawnAsWritten("GameJoinName", line);
        }
        EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
        while (SocketCanReadTimeout(fake, 0, 0) == 1)
            SocketRecvFrom(fake, &from, &fromPort, buffer, int(sizeof(buffer)));
    }
    SocketClose(fake);
    EXPECT_FALSE(mode->IsFinished());
}

namespace {

std::u32string Shown(const CEGUI::String& text) {
    std::u32string out;
    for (CEGUI::String::const_iterator it = text.begin(); it != text.end(); ++it)
        out += char32_t(*it);
    return out;
}
std::u32string ShownIn(const char* window) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    return w ? Shown(w->getText()) : U"<none>";
}
std::u32string ShownLast(const char* list) {
    auto* l = dynamic_cast<CEGUI::Listbox*>(gGUIMgr.GetWindow(list));
    return l && l->getItemCount() ? Shown(l->getListboxItemFromIndex(l->getItemCount() - 1)->getText()) : U"<none>";
}

// This machine's LAN name for one test.
class LanName {
public:
    explicit LanName(const char* name) { setenv("TAVIRELO_TEST_LAN_NAME", name, 1); }
    ~LanName() { unsetenv("TAVIRELO_TEST_LAN_NAME"); }
};

}  // namespace

// Accented names and chat lines, typed on one machine, read as the same
// characters on the other: the games list and the join box, both player
// rows, both machines' chat. Before, each byte of an accent showed as a
// character of its own ("HÃ©lÃ¨ne", "NoÃ«l", "Ã§a va").
TEST_F(LobbyScreens, AClientSeesTheHostsAccentedNameAndChatAsTyped) {
    LanName me("Noël");
    HostOnPeer("Hélène");
    Enter();
    FindGames();
    const std::u32string game = U"Hélène  (127.0.0.1:" + GuiCodePoints(std::to_string(port + 1)) + U") (";
    auto* games = List("GamesList");
    ASSERT_TRUE(games && games->getItemCount() > 0);
    EXPECT_EQ(Shown(games->getListboxItemFromIndex(0)->getText()).rfind(game, 0), 0u);
    ASSERT_TRUE(TestSelect("GamesList 0"));
    EXPECT_EQ(ShownIn("GameJoinName"), Shown(games->getListboxItemFromIndex(0)->getText()));
    Click("BtnJoin");
    ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt() && peer->listener.Has("added:1"); }));
    Settle();

    EXPECT_STREQ(peer->mgr.GetSlot(1).mName, "Noël");
    EXPECT_EQ(ShownIn("FramePlayersName1"), U"Hélène  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("FramePlayersName2"), U"Noël  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("PlayerName"), U"Noël");

    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("ça va, Noël ?"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Hélène: ça va, Noël ?");
    GuiSetWindowText(Window("ChatTextEntry"), "Très bien, Hélène !");
    Click("BtnChatSend");
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 2; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Noël: Très bien, Hélène !");
    EXPECT_TRUE(peer->listener.Has("chat:1:Très bien, Hélène !"));

    // A line longer than the wire's 255 bytes is cut before the character
    // that would not fit whole, never inside it.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "é";
    GuiSetWindowText(Window("ChatTextEntry"), accents);
    Click("BtnChatSend");
    const std::string sent = "chat:1:" + accents.substr(0, 254);
    ASSERT_TRUE(Pump([&] { return peer->listener.Has(sent); }));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 3; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Noël: " + GuiCodePoints(accents.substr(0, 254)));
}

TEST_F(LobbyScreens, AHostSeesAClientsAccentedNameAndChatAsTyped) {
    LanName me("Élodie");
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    Node& client = MakePeer();
    ASSERT_TRUE(client.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "François"));
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
    Settle();
    EXPECT_EQ(ShownIn("FramePlayersName1"), U"Élodie  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("FramePlayersName2"), U"François  LAN_NO_TEAM");
    EXPECT_STREQ(client.mgr.GetSlot(0).mName, "Élodie");

    ASSERT_TRUE(client.mgr.TCPSendChatMessage("Joséphine arrive"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    EXPECT_EQ(ShownLast("ChatList"), U"François: Joséphine arrive");
    GuiSetWindowText(Window("ChatTextEntry"), "À tout de suite");
    Click("BtnChatSend");
    ASSERT_TRUE(Pump([&] { return client.listener.Has("chat:0:À tout de suite"); }));
    EXPECT_EQ(ShownLast("ChatList"), U"Élodie: À tout de suite");
}
