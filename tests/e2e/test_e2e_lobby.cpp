// The LAN lobby between two game processes on this machine (loopback, a port
// of the test's own, never a broadcast): the host opens a game, the client
// finds it in the games list and joins, the client's chat line shows on both
// screens, both choose teams, the host sets the match and starts it on both
// machines. Screenshots of each screen on each side.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <CNetGameDesc.h>
#include <CObjnet.h>
#include <HalNet.h>
#include <NetMessages.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

void Prepare(e2e::GameRun& game, unsigned short port, const std::string& name) {
    game.Seed(11);
    game.FixedStepMs(50);
    game.LanMachine(port, name);
    // A UTF-8 locale, as a French desktop has: its input method composes
    // the dead keys.
    game.Env("LC_ALL", "C.UTF-8");
}

// A report line may come before the answer to the click that caused it:
// these look from the first line on.
bool Seen(e2e::GameRun& game, const std::string& pattern, int seconds) {
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
        if (game.Saw(pattern))
            return true;
        if (!game.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void Shot(e2e::GameRun& game, const std::string& file) {
    const std::filesystem::path shot = game.Screenshot(file);
    ASSERT_FALSE(shot.empty()) << file;
    EXPECT_GT(std::filesystem::file_size(shot), 1000u) << file;
}

// The player rows and the own name of a team screen, as drawn.
void ExpectRows(const std::filesystem::path& shot, const std::string& own) {
    e2e::FrameLayout layout;
    ASSERT_TRUE(layout.Load(e2e::LayoutOf(shot)));
    const e2e::LaidWindow* host = layout.Window("FramePlayersName1");
    const e2e::LaidWindow* client = layout.Window("FramePlayersName2");
    const e2e::LaidWindow* name = layout.Window("PlayerName");
    ASSERT_TRUE(host && client && name) << shot;
    EXPECT_EQ(host->text.rfind("Hélène  ", 0), 0u) << host->text;
    EXPECT_EQ(client->text.rfind("Noël  ", 0), 0u) << client->text;
    EXPECT_EQ(name->text, own);
    // Each row's text area holds the font's whole height: accents and
    // descenders are not cut off.
    for (const e2e::LaidWindow* row : {host, client})
        EXPECT_LE(row->fontHeight, row->textArea.Height() + 1.0f) << row->name;
}

// The start button as a player sees it: named on every machine ("Commencer"
// from the game's French texts), its word drawn, and greyed on a client,
// where only the host may start.
void ExpectStartButton(const std::filesystem::path& shot, bool host) {
    e2e::FrameLayout layout;
    ASSERT_TRUE(layout.Load(e2e::LayoutOf(shot))) << shot;
    const e2e::LaidWindow* start = layout.Window("BtnStart");
    ASSERT_NE(start, nullptr) << shot;
    EXPECT_EQ(start->text, "Commencer") << shot;
    EXPECT_EQ(start->disabled, !host) << shot;
    e2e::Frame frame;
    ASSERT_TRUE(frame.Load(shot)) << shot;
    for (const std::string& problem : e2e::EmptyButtonProblems(frame, layout))
        EXPECT_EQ(problem.find("button BtnStart "), std::string::npos) << shot << ": " << problem;
}

TEST(LobbyGames, TwoMachinesMeetChatChooseTeamsAndStartTogether) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lobby_host"), client("lobby_client");
    Prepare(host, port, "Hélène");
    Prepare(client, port, "Noël");

    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(Seen(host, "^lobby games 0$", 120)) << host.Log();
    Shot(host, "lobby_games_empty.png");
    ASSERT_TRUE(host.Click("BtnCreate"));
    ASSERT_TRUE(Seen(host, "^lobby teams host$", 30)) << host.Log();

    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(Seen(client, "^lobby games 1$", 120)) << client.Log();
    ASSERT_TRUE(client.Select("GamesList", 0));
    Shot(client, "lobby_games_found.png");
    {
        e2e::FrameLayout found;
        ASSERT_TRUE(found.Load(e2e::LayoutOf(client.ControlDir() / "lobby_games_found.png")));
        const e2e::LaidWindow* join = found.Window("GameJoinName");
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(join->text.rfind("Hélène  (127.0.0.1:", 0), 0u) << join->text;
    }
    ASSERT_TRUE(client.Click("BtnJoin"));
    ASSERT_TRUE(Seen(client, "^lobby teams client$", 30)) << client.Log();
    ASSERT_TRUE(Seen(host, "^lobby players 2$", 30)) << host.Log();

    // "ça va, Noël" from a French keyboard: "ç" from its key, "ë" from the
    // diaeresis dead key and "e".
    ASSERT_TRUE(e2e::SendChatKeys(client, {"ccedilla", "a", "space", "v", "a", "comma", "space", "N", "o", "dead_diaeresis",
                              "e", "l"}));
    EXPECT_TRUE(Seen(host, "^lobby chat Noël: ça va, Noël$", 30)) << host.Log();
    EXPECT_TRUE(Seen(client, "^lobby chat Noël: ça va, Noël$", 30)) << client.Log();
    Shot(client, "lobby_chat_client.png");
    ExpectRows(client.ControlDir() / "lobby_chat_client.png", "Noël");
    Shot(host, "lobby_chat_host.png");
    ExpectRows(host.ControlDir() / "lobby_chat_host.png", "Hélène");
    ExpectStartButton(client.ControlDir() / "lobby_chat_client.png", false);
    ExpectStartButton(host.ControlDir() / "lobby_chat_host.png", true);

    // A start with nobody in a team is refused, and both machines are told.
    ASSERT_TRUE(host.Click("BtnStart"));
    EXPECT_TRUE(Seen(host, "^lobby refused empty$", 30)) << host.Log();
    EXPECT_TRUE(Seen(client, "^lobby chat Hélène: .+$", 30)) << client.Log();

    // Singles between two nations at the fourth venue.
    std::string failure;
    ASSERT_TRUE(e2e::ChooseSinglesInLobby(host, client, &failure)) << failure;
    // Both screens show both players in their teams.
    ASSERT_TRUE(Seen(host, "^lobby players 2$", 30));
    Shot(host, "lobby_teams_host.png");
    Shot(client, "lobby_teams_client.png");
    ExpectStartButton(client.ControlDir() / "lobby_teams_client.png", false);

    ASSERT_TRUE(host.Click("BtnStart"));
    EXPECT_TRUE(Seen(host, "^lobby start 0$", 30)) << host.Log();
    EXPECT_TRUE(Seen(client, "^lobby start 1$", 30)) << client.Log();
    EXPECT_TRUE(Seen(host, "^mode 0$", 60)) << host.Log();
    EXPECT_TRUE(Seen(client, "^mode 0$", 60)) << client.Log();
    client.Quit();
    host.Quit();
}

// The host goes back to the menu while a client waits in the lobby: the
// client's screen says the host left, its rows empty, and its own-name box
// still names its player, not the host that left. Its "Retour" leads where
// the words send it: the games list.
TEST(LobbyGames, AClientKeepsItsOwnNameWhenTheHostLeavesTheLobby) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lobby_left_host"), client("lobby_left_client");
    Prepare(host, port, "Hélène");
    Prepare(client, port, "Noël");
    std::string failure;
    ASSERT_TRUE(e2e::MeetInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(host.Click("BtnBack"));
    ASSERT_TRUE(Seen(client, "^lobby hostlost$", 30)) << client.Log();
    const std::filesystem::path shot = client.Screenshot("lobby_host_left_client.png");
    ASSERT_FALSE(shot.empty());
    e2e::FrameLayout layout;
    ASSERT_TRUE(layout.Load(e2e::LayoutOf(shot)));
    const e2e::LaidWindow* own = layout.Window("PlayerName");
    const e2e::LaidWindow* first = layout.Window("FramePlayersName1");
    ASSERT_TRUE(own && first);
    EXPECT_EQ(own->text, "Noël");
    EXPECT_EQ(first->text, "");
    EXPECT_TRUE(Seen(client, "^lobby chat L'hote a quitte la partie$", 10));
    EXPECT_TRUE(Seen(client, "^lobby chat Revenez a la liste des parties$", 10));
    EXPECT_FALSE(client.Saw("^lobby chat La connexion a echoue$"));
    const size_t before = client.Lines().size();
    ASSERT_TRUE(client.Click("BtnBack"));
    ASSERT_TRUE(Seen(client, "^lobby back to the games list$", 10)) << client.Log();
    ASSERT_TRUE(client.WaitFor("^lobby games [0-9]+$", 60)) << client.Log();
    for (size_t i = before; i < client.Lines().size(); ++i)
        EXPECT_NE(client.Lines()[i].rfind("mode ", 0), 0u) << client.Lines()[i];
    client.Quit();
    host.Quit();
}

// The words of a games-list screen as its frame draws them: the window's
// text, whole in its area.
std::string Drawn(e2e::GameRun& game, const std::string& file, const std::string& window) {
    const std::filesystem::path shot = game.Screenshot(file);
    e2e::FrameLayout layout;
    if (shot.empty() || !layout.Load(e2e::LayoutOf(shot)))
        return "<no frame>";
    for (const std::string& problem : e2e::LayoutProblems(layout))
        EXPECT_EQ(problem.find("text of " + window + " "), std::string::npos) << file << ": " << problem;
    const e2e::LaidWindow* w = layout.Window(window);
    return w ? w->text : "<no window>";
}

// A game of an older build on the LAN (its description stops before the
// revision), as a player meets it: its line leads with the mark, and joining
// it says in words that the other machine runs another version, without a
// connect that would show this player's name on that machine.
TEST(LobbyGames, AGameOfAnotherVersionIsMarkedAndItsJoinSaysSoOnScreen) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    const uint32_t loopback = 0x7F000001u;
    // The other machine, on the port a second game on this computer takes.
    const int udp = ListenUDPPort(uint16_t(port + 1), loopback);
    const int tcp = ListenPort(uint16_t(port + 1), 10, loopback);
    ASSERT_GE(udp, 0);
    ASSERT_GE(tcp, 0);
    e2e::GameRun game("lobby_other_version");
    Prepare(game, port, "Noël");
    ASSERT_TRUE(game.Start());
    bool answered = false;
    for (int tenth = 0; tenth < 1200 && !answered && game.Running(); ++tenth) {
        if (SocketCanReadTimeout(udp, 0, 100000) != 1)
            continue;
        unsigned char buffer[512];
        uint32_t from = 0;
        uint16_t fromPort = 0;
        const int n = SocketRecvFrom(udp, &from, &fromPort, buffer, int(sizeof(buffer)));
        if (n < 4 || CObjnet::ReadU32At(buffer) != OBJECT_CNETCLIENT_R_QUERY_GAMELIST)
            continue;
        CObjnet record;
        record.StartSignature(NETSIG_CNETGAMEDESC_RECORD);
        record.WriteString("Ancienne");
        record.WriteUShort(1);
        record.WriteUShort(6);
        record.End();
        CObjnet answer;
        answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
        answer.WriteObject(&record);
        answer.End();
        answered = SocketSendTo(udp, from, fromPort, answer.GetData(), answer.GetSize()) > 0;
    }
    ASSERT_TRUE(answered) << game.Log();
    ASSERT_TRUE(Seen(game, "^lobby games of another version 1$", 30)) << game.Log();
    ASSERT_TRUE(game.Select("GamesList", 0));
    const std::string line = Drawn(game, "lobby_other_version_listed.png", "GameJoinName");
    EXPECT_EQ(line.rfind("(autre version)  Ancienne  (127.0.0.1:", 0), 0u) << line;

    ASSERT_TRUE(game.Click("BtnJoin"));
    ASSERT_TRUE(Seen(game, "^lobby otherversion$", 30)) << game.Log();
    EXPECT_EQ(Drawn(game, "lobby_other_version_join.png", "GameJoinName"),
              "L'autre machine a une autre version du jeu");
    EXPECT_NE(SocketCanReadTimeout(tcp, 0, 0), 1) << "the join connected to a game of another version";
    game.Quit();
    SocketClose(tcp);
    SocketClose(udp);
}

}  // namespace
