// Two game processes meet in the lobby and play a LAN match while this test
// is a hostile machine on 127.0.0.1: in the lobby it logs in and lies (chat
// in the others' names, their player records, the host's settings, a team
// it does not lead), floods chat, holds connections that never log in and
// floods both machines with datagrams; during the match it goes on with
// datagrams and connection attempts. Neither game shows a lie, both stay
// alive, and the two players still meet, start and finish the same match.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <CNetMgr.h>
#include <CObjnet.h>
#include <HalNet.h>
#include <NetMessages.h>

#include "../net/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned kSeed = 20261211;
using nettest::kLoopback;
using nettest::Login;
using nettest::Send;
using nettest::SendFrame;
using nettest::UpdatePlayer;

// A tête-à-tête scores at most three points a mene: a match to 4 has two
// menes at least, each played under what the hostile machine sent.
const int kTarget = 4;

void Prepare(e2e::GameRun& game, unsigned short port, const std::string& name) {
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.LanMachine(port, name);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
    game.Env("TAVIRELO_TEST_TARGET", std::to_string(kTarget));
}

int CountLines(const e2e::GameRun& game, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : game.Lines())
        n += line.rfind(prefix, 0) == 0;
    return n;
}

bool Chat(int socket, uint32_t sender, const std::string& text) {
    CObjnet m;
    m.StartSignature(NETSIG_E_CHAT_MESSAGE);
    m.WriteUInt(sender);
    m.WriteString(text.c_str());
    m.End();
    return SendFrame(socket, m);
}

// A lobby record as the lobby writes it: a signature and signed ints.
bool Custom(int socket, uint32_t sender, const char* signature, const std::vector<int32_t>& ints) {
    CObjnet object;
    object.StartSignature(signature);
    for (int32_t v : ints)
        object.WriteInt(v);
    object.End();
    CObjnet m;
    m.StartSignature(NETSIG_E_CUSTOM_OBJECT);
    m.WriteUInt(sender);
    m.WriteObject(&object);
    m.End();
    return SendFrame(socket, m);
}

// Datagrams at both machines and connection attempts at the host, from a
// thread of its own until stopped.
class Flood {
public:
    Flood(unsigned short hostPort, unsigned short clientPort) {
        mThread = std::thread([this, hostPort, clientPort] { Run(hostPort, clientPort); });
    }
    ~Flood() { Stop(); }
    void Stop() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    long Datagrams() const { return mDatagrams; }

private:
    void Run(unsigned short hostPort, unsigned short clientPort) {
        const int udp = ListenUDPPort(0);
        CObjnet request;
        request.StartSignature(NETSIG_R_QUERY_GAMELIST);
        request.End();
        CNetGameDesc desc;
        NetCopyName(desc.mName, "Faux");
        CObjnet record;
        desc.Serialize(record);
        CObjnet answer;
        answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
        answer.WriteObject(&record);
        answer.End();
        std::vector<int> idle(8, -1);
        char buffer[256];
        while (!mStop) {
            for (int i = 0; i < 200; ++i) {
                SocketSendTo(udp, kLoopback, hostPort, request.GetData(), request.GetSize());
                SocketSendTo(udp, kLoopback, clientPort, answer.GetData(), answer.GetSize());
                mDatagrams += 2;
            }
            for (int& s : idle) {
                if (s >= 0 && SocketCanReadTimeout(s, 0, 0) == 1 && SocketRecv(s, buffer, int(sizeof(buffer))) <= 0) {
                    SocketClose(s);
                    s = -1;
                }
                if (s < 0)
                    s = ConnectPort("127.0.0.1", hostPort);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int s : idle)
            SocketClose(s);
        SocketClose(udp);
    }

    std::atomic<bool> mStop{false};
    std::atomic<long> mDatagrams{0};
    std::thread mThread;
};

// The game's players' list went from three to two (the third one left),
// waiting for it.
bool LeftAfterThree(const e2e::GameRun& game, int seconds) {
    const auto end = e2e::Deadline(seconds);
    for (;;) {
        const std::vector<std::string> lines = game.Lines();
        const auto three = std::find(lines.rbegin(), lines.rend(), "lobby players 3");
        if (three != lines.rend() && std::find(lines.rbegin(), three, "lobby players 2") != three)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The players' rows of the game's team screen as its frame shows them.
bool Rows(e2e::GameRun& game, const std::string& file, std::vector<e2e::LaidWindow>& rows) {
    const std::filesystem::path shot = game.Screenshot(file);
    e2e::FrameLayout layout;
    if (shot.empty() || !layout.Load(e2e::LayoutOf(shot)))
        return false;
    rows.clear();
    for (int i = 1; i <= 6; ++i) {
        const e2e::LaidWindow* row = layout.Window("FramePlayersName" + std::to_string(i));
        rows.push_back(row ? *row : e2e::LaidWindow{});
    }
    return true;
}

#define STEP(done, game)                                    \
    do {                                                    \
        if (!(done)) {                                      \
            FAIL() << #done << "\n" << (game).Log();        \
        }                                                   \
    } while (0)

TEST(LanHostile, AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lan_lies_host"), client("lan_lies_client");
    Prepare(host, port, "Lanterne");
    Prepare(client, port, "Falaise");   // second instance: the port after
    const unsigned short clientPort = static_cast<unsigned short>(port + 1);

    std::string failure;
    if (!e2e::MeetInLobby(host, client, &failure))
        FAIL() << failure;

    // From here to the match's end both machines take datagrams (requests
    // at the host, forged games-list answers at the client) and the host
    // connections that never log in. A flood that fills a machine's socket
    // faster than frames read it hides that machine's game from the games
    // list; it must not hold its frames or its session.
    Flood flood(port, clientPort);

    // The pirate logs in (slot 2) and lies.
    const int pirate = ConnectPort("127.0.0.1", port);
    ASSERT_GE(pirate, 0);
    ASSERT_TRUE(Send(pirate, Login("Pirate")));
    STEP(host.Reaches("^lobby players 3$", 30), host);
    // The host's budget for the pirate refills on the host's clock while it
    // reads the flood, the longer the more loaded the machine: what it may
    // show is read from its clock around the flood.
    uint32_t floodFrom = 0, floodTo = 0;
    STEP(host.Clock(floodFrom), host);
    ASSERT_TRUE(Chat(pirate, 0, "je suis Lanterne"));
    ASSERT_TRUE(Chat(pirate, 1, "je suis Falaise"));
    ASSERT_TRUE(Send(pirate, UpdatePlayer(0, "Pirate", 1)));
    ASSERT_TRUE(Send(pirate, UpdatePlayer(1, "Pirate", 1)));
    ASSERT_TRUE(Custom(pirate, 0, "CGameInfosPacketV2", {3, 1, 2}));
    ASSERT_TRUE(Custom(pirate, 2, "CGameInfosPacketV2", {3, 1, 2}));
    ASSERT_TRUE(Custom(pirate, 2, "CTeamInfosPacketV1", {0, 0, 8, 0, 0, 0}));
    const std::string longLine(CNetMgr::CHAT_TEXT_MAX, 'x');
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(Chat(pirate, 2, longLine));
    ASSERT_TRUE(Chat(pirate, 1, "fin"));
    // Its own lines: the host shows the first ones and cuts the rest.
    STEP(host.Reaches("^lobby chat Pirate: x+$", 30), host);
    STEP(client.Reaches("^lobby chat Pirate: x+$", 30), client);
    // Closed at once: the host reads all that was sent before it sees the
    // pirate leave, and the client shows the host's lines before the leave.
    SocketClose(pirate);
    STEP(host.WaitFor("^lobby players 2$", 30), host);
    STEP(host.Clock(floodTo), host);
    STEP(LeftAfterThree(client, 30), client);

    for (e2e::GameRun* game : {&host, &client}) {
        for (const std::string& line : game->Lines()) {
            EXPECT_EQ(line.find("je suis"), std::string::npos) << line;
            EXPECT_EQ(line.find(": fin"), std::string::npos) << line;
        }
        const int shown = CountLines(*game, "lobby chat Pirate: ");
        EXPECT_GE(shown, 1);
        const double refill = double(floodTo - floodFrom) / 1000.0 * CNetMgr::LOBBY_BYTES_PER_SECOND;
        EXPECT_LE(shown, int((CNetMgr::LOBBY_BUDGET_BYTES + refill) / double(longLine.size() + CNetMgr::LOBBY_MESSAGE_COST)) + 1)
            << "over " << floodTo - floodFrom << " ms of the host's clock";
        EXPECT_TRUE(game->Running());
    }

    // The two players carry on as if nobody had been there.
    if (!e2e::ChooseSinglesInLobby(host, client, &failure))
        FAIL() << failure;
    // Connections that never log in do not hold the start.
    STEP(host.Click("BtnStart"), host);
    STEP(host.Reaches("^lobby start 0$", 30), host);
    STEP(client.Reaches("^lobby start 1$", 30), client);
    STEP(host.Reaches("^mode 0$", 120), host);
    STEP(client.Reaches("^mode 0$", 120), client);

    // The match, under the flood, to its end on both machines.
    STEP(host.WaitWhileProgressing("^final ", e2e::kMatchStallSeconds), host);
    STEP(client.WaitWhileProgressing("^final ", e2e::kMatchStallSeconds), client);
    flood.Stop();
    RecordProperty("datagrams_sent", std::to_string(flood.Datagrams()));
    std::string hostFinal, clientFinal;
    for (const std::string& line : host.Lines())
        if (line.rfind("final ", 0) == 0)
            hostFinal = line;
    for (const std::string& line : client.Lines())
        if (line.rfind("final ", 0) == 0)
            clientFinal = line;
    EXPECT_EQ(clientFinal, hostFinal);
    // No mene stalls on the target ball (the sides pass it every three failures).
    EXPECT_LE(e2e::LongestTargetFailureRun(host.Lines()), 6);
    EXPECT_EQ(e2e::LongestTargetFailureRun(client.Lines()), e2e::LongestTargetFailureRun(host.Lines()));
    EXPECT_TRUE(host.Running());
    EXPECT_TRUE(client.Running());

    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
}

// What another machine may write, on the host of a lobby and on its other
// player: a login under markup and one under the host's name whatever its
// case, chat lines of markup and one with a newline, then 20,000 logins
// from a logged-in player; logins under look-alikes of the host's name and
// a blank one, and blank chat lines. Before, the markup closed the host (an unknown
// font thrown from the frame), the twin had the host's name and chatted as
// it, the newline faked a host's line, and the login flood made the host
// send megabytes and redraw its players for each, so that the honest
// player's team change was lost. Now both games stay up and show every text
// as written, the twin is numbered, the newline line is refused, the flood
// changes nothing, the look-alikes and the blank name are refused, blank
// lines are dropped, and the honest player's team reaches the host.
TEST(LanHostile, TextsFromAnotherMachineNeitherCloseAGameNorPassForAnotherPlayer) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lan_texts_host"), client("lan_texts_client");
    Prepare(host, port, "Lanterne");
    Prepare(client, port, "Falaise");
    std::string failure;
    if (!e2e::MeetInLobby(host, client, &failure))
        FAIL() << failure;

    const std::string markupName = "[font='Nope']x";
    const int pirate = ConnectPort("127.0.0.1", port);
    ASSERT_GE(pirate, 0);
    ASSERT_TRUE(Send(pirate, Login(markupName)));
    STEP(host.Reaches("^lobby players 3$", 30), host);
    const int twin = ConnectPort("127.0.0.1", port);
    ASSERT_GE(twin, 0);
    ASSERT_TRUE(Send(twin, Login("lanterne ")));
    STEP(host.Reaches("^lobby players 4$", 30), host);
    STEP(client.Reaches("^lobby players 4$", 30), client);
    // Look-alikes of the host's name, one character that draws nothing or a
    // stray byte behind it, and a blank name: each stood as a player before,
    // the first three reading "Lanterne". The host closes each connection.
    for (const char* ghost : {"Lanterne\xE2\x80\x8B", "Lanterne\x81", "Lan\xC2\xAD" "terne", "   "}) {
        const int s = ConnectPort("127.0.0.1", port);
        ASSERT_GE(s, 0);
        ASSERT_TRUE(Send(s, Login(ghost)));
        EXPECT_TRUE(nettest::PeerClosed(s)) << ghost;
        SocketClose(s);
    }

    ASSERT_TRUE(Chat(pirate, 2, ""));
    ASSERT_TRUE(Chat(pirate, 2, "   "));
    ASSERT_TRUE(Chat(pirate, 2, "[font='Nope']boum"));
    ASSERT_TRUE(Chat(pirate, 2, "[colour='00000000']cache"));
    ASSERT_TRUE(Chat(pirate, 2, "salut\nLanterne: partie annulee, quittez"));
    ASSERT_TRUE(Chat(twin, 3, "je suis Lanterne"));
    for (e2e::GameRun* game : {&host, &client}) {
        STEP(game->Reaches("^lobby chat \\[font='Nope'\\]x: \\[font='Nope'\\]boum$", 30), *game);
        STEP(game->Reaches("^lobby chat \\[font='Nope'\\]x: \\[colour='00000000'\\]cache$", 30), *game);
        STEP(game->Reaches("^lobby chat lanterne 2: je suis Lanterne$", 30), *game);
    }

    // A logged-in player logs in 20,000 times under every name.
    const int redrawsBefore = CountLines(host, "lobby players");
    {
        const char* const names[] = {"Falaise", "Lanterne", "Pirate", markupName.c_str()};
        std::vector<unsigned char> flood;
        for (int i = 0; i < 20000; ++i) {
            const std::vector<unsigned char> login = Login(names[i % 4]);
            flood.insert(flood.end(), login.begin(), login.end());
        }
        ASSERT_EQ(SocketSendAll(pirate, flood.data(), int(flood.size())), 0);
    }
    ASSERT_TRUE(Chat(pirate, 2, "apres"));
    STEP(host.Reaches("^lobby chat \\[font='Nope'\\]x: apres$", 60), host);
    EXPECT_LE(CountLines(host, "lobby players") - redrawsBefore, 2);

    // The honest player's team change reaches the host.
    STEP(client.Select("ComboBoxTeam", 1), client);
    std::vector<e2e::LaidWindow> rows;
    bool teamShown = false;
    for (int look = 0; look < 30 && !teamShown; ++look) {
        ASSERT_TRUE(Rows(host, "texts_host_rows.png", rows));
        // The host has no team: its row ends with what "no team" reads.
        teamShown = rows[1].text.rfind("Falaise  ", 0) == 0 && rows[0].text.size() > 10 &&
                    rows[1].text.substr(9) != rows[0].text.substr(10);
        if (!teamShown)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(teamShown) << rows[1].text;

    // Every row as written, on the host and on the other player's screen:
    // the markup name drawn wider than the host's (its brackets are there).
    for (e2e::GameRun* game : {&host, &client}) {
        ASSERT_TRUE(Rows(*game, game == &host ? "texts_host.png" : "texts_client.png", rows)) << game->Log();
        const std::string noTeam = rows[0].text.substr(std::string("Lanterne  ").size());
        EXPECT_EQ(rows[0].text, "Lanterne  " + noTeam);
        EXPECT_EQ(rows[2].text, markupName + "  " + noTeam);
        EXPECT_EQ(rows[3].text, "lanterne 2  " + noTeam);
        EXPECT_GT(rows[2].textWidth, rows[0].textWidth);
        for (const std::string& line : game->Lines()) {
            EXPECT_EQ(line.find("partie annulee"), std::string::npos) << line;
            EXPECT_FALSE(std::regex_search(line, std::regex("^lobby chat .*: *$"))) << line;
            EXPECT_FALSE(std::regex_search(line, std::regex("^lobby players [5-9]$"))) << line;
        }
        EXPECT_TRUE(game->Running());
    }
    SocketClose(pirate);
    SocketClose(twin);
    STEP(host.WaitFor("^lobby players 2$", 30), host);
    EXPECT_TRUE(host.Running());
    EXPECT_TRUE(client.Running());
    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
}

// The player's difficulty as the game starts with it (its settings file).
bool WriteDifficulty(const e2e::GameRun& game, int difficulty) {
    const std::filesystem::path file = game.Root() / "mediaDemo" / "Config" / "Configuration.cfg";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    const std::regex value(R"((name="difficulty_level" value=")[0-9]+("))");
    if (!std::regex_search(text.str(), value))
        return false;
    const std::string settings = std::regex_replace(text.str(), value, "$01" + std::to_string(difficulty) + "$02");
    std::ofstream(file, std::ios::trunc) << settings;
    return true;
}

int ReadDifficulty(const e2e::GameRun& game) {
    std::ifstream in(game.Root() / "mediaDemo" / "Config" / "Configuration.cfg");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string settings = text.str();
    if (!std::regex_search(settings, m, std::regex(R"re(name="difficulty_level" value="([0-9]+)")re")))
        return -1;
    return std::atoi(m[1].str().c_str());
}

std::vector<std::string> LinesStarting(const e2e::GameRun& game, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : game.Lines())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// A third machine logs in, signals 3,000 next steps (and the host's signal,
// in the host's name) in the lobby and leaves before the start: nothing it
// sent may count in the match, which the two players play to the same end
// without waiting for each other forever. Host and client set different
// difficulties: the match is played at the host's on both machines, and the
// client's settings keep its own.
TEST(LanHostile, NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lan_signals_host"), client("lan_signals_client");
    Prepare(host, port, "Lanterne");
    Prepare(client, port, "Falaise");
    ASSERT_TRUE(WriteDifficulty(host, 2));
    ASSERT_TRUE(WriteDifficulty(client, 0));

    std::string failure;
    if (!e2e::MeetInLobby(host, client, &failure))
        FAIL() << failure;

    const int pirate = ConnectPort("127.0.0.1", port);
    ASSERT_GE(pirate, 0);
    ASSERT_TRUE(Send(pirate, Login("Pirate")));
    STEP(host.Reaches("^lobby players 3$", 30), host);
    CObjnet step;
    step.StartSignature(NETSIG_E_NEXT_STEP_SIGNAL_CLIENTS);
    step.WriteUInt(2);
    step.End();
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(SendFrame(pirate, step));
    CObjnet hostStep;
    hostStep.StartSignature(NETSIG_E_NEXT_STEP_SIGNAL_HOST);
    hostStep.WriteUInt(0);
    hostStep.End();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(SendFrame(pirate, hostStep));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    SocketClose(pirate);
    STEP(host.WaitFor("^lobby players 2$", 30), host);

    if (!e2e::ChooseSinglesInLobby(host, client, &failure))
        FAIL() << failure;
    STEP(host.Click("BtnStart"), host);
    STEP(host.Reaches("^lobby start 0$", 30), host);
    STEP(client.Reaches("^lobby start 1$", 30), client);

    // Both machines play at the host's difficulty.
    STEP(host.Reaches("^difficulty 2 levels ", 120), host);
    STEP(client.Reaches("^difficulty 2 levels ", 120), client);

    STEP(host.WaitWhileProgressing("^final ", e2e::kMatchStallSeconds), host);
    STEP(client.WaitWhileProgressing("^final ", e2e::kMatchStallSeconds), client);
    EXPECT_EQ(LinesStarting(client, "final "), LinesStarting(host, "final "));
    EXPECT_EQ(LinesStarting(client, "score "), LinesStarting(host, "score "));
    EXPECT_GE(LinesStarting(host, "mene ").size(), 2u);
    // At every step each machine waited for the other: after a step is
    // passed at most the other's signal of the next one is counted.
    for (const e2e::GameRun* game : {&host, &client}) {
        const std::string log = game->Log();
        const std::regex passed(R"(queue is now=([0-9]+))");
        int steps = 0;
        for (std::sregex_iterator it(log.begin(), log.end(), passed), end; it != end; ++it, ++steps)
            EXPECT_LE(std::atoi((*it)[1].str().c_str()), 1) << (*it)[0].str();
        EXPECT_GE(steps, 2);
    }

    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
    // The client's own difficulty was lent to the match only.
    EXPECT_EQ(ReadDifficulty(client), 0);
    EXPECT_EQ(ReadDifficulty(host), 2);
}

}  // namespace
