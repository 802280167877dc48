// The LAN lobby's two screens on CEGUI's Null renderer, with the game's
// network manager and a peer manager on 127.0.0.1: the fixture and its
// helpers.
#pragma once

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

// Blinking holds the names of the windows the lobby asked to blink. SetUp clears it and points the
// menu's start and stop hooks at it, so tests read blinks from this set rather than from window
// alpha. The function-local static keeps one set for every user of this inline header.
inline std::set<std::string>& Blinking() {
    static std::set<std::string> windows;
    return windows;
}

// KEM_SOURCE_MEDIA joined with "/Data/" and the file, so "Carac_DB.csv" gives
// <media>/Data/Carac_DB.csv.
inline std::string SourceData(const char* file) { return std::string(KEM_SOURCE_MEDIA) + "/Data/" + file; }

// True once the host has closed the connection (a close with our bytes
// still unread comes as a reset).
inline bool PeerGone(int socket) {
    // Drains what the host sent, up to 1000 reads of 4096 bytes. A read of zero or less means
    // closed or reset. Nothing readable within the timed wait, or data still coming after 1000
    // reads, counts as still open.
    char buffer[4096];
    for (int reads = 0; reads < 1000; ++reads) {
        if (SocketCanReadTimeout(socket, 2, 0) != 1)
            return false;
        if (SocketRecv(socket, buffer, int(sizeof(buffer))) <= 0)
            return true;
    }
    return false;
}

class LobbyScreens : public MenuTest {
protected:
    // Runs once per suite: the tuning first, then the character, player and team tables. CaracDB
    // is released before loading so that a table left from earlier is not kept; TearDownTestSuite
    // empties all three again.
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
        // The clock starts at 1000 and moves only through Advance, so an enumeration window ends
        // only when a test says so.
        ClockNow() = 1000;
        HalSetTimeSource(&TestClock);
        Blinking().clear();
        MenuHudHooks().startWindowEffect = [](const std::string& w) { Blinking().insert(w); };
        MenuHudHooks().stopWindowEffect = [](const std::string& w) { Blinking().erase(w); };
        port = FindFreePortPair();
        // A zero port fails the test before the network manager is set up on it.
        ASSERT_NE(port, 0);
        g_NetMgr.SetBasePort(port);
        g_NetMgr.SetBroadcastAddress(kLoopback);
        ASSERT_TRUE(g_NetMgr.Init());
        g_ControlerTableFilled = 0;
    }
    void TearDown() override {
        // The lobby mode exits first, then the peer goes, then the game's network manager shuts
        // down. Hooks and the time source are cleared so the next test starts with none.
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
        // The Update after Init is what lets tests check the first screen and the running
        // enumeration right after Enter.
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
        // Each round steps the game's manager and the peer's, or the game's twice when there is no
        // peer, and updates the mode until it finishes before asking `done`. The result is
        // PumpUntil's; Settle runs 30 rounds whose `done` never holds, only to let messages pass.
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
        // Sets the team on the peer's own slot, then sends its serialized record with the slot
        // index in an update-player message.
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
        // Each pair becomes an int variable in `section`, created when missing, and only that
        // section is packed into the start message.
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
        // Settle lets the request go out first; the clock then jumps 100 ms past
        // ENUMERATION_WINDOW_MS so that the window has closed by the next pump.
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
        // Waits for both sides: the team screen built here, and the peer's listener having seen
        // "added:1", the joiner's slot.
        ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt() && peer->listener.Has("added:1"); }));
        Settle();
    }
    static void Advance(uint32_t ms) { ClockNow() += ms; }

    // The base port; MakePeer's Node takes base + 1.
    uint16_t port = 0;
    std::unique_ptr<CMenuLobbyingGameMode> mode;
    std::unique_ptr<Node> peer;
};
