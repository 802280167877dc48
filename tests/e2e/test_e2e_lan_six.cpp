// Six game processes on this machine, each on a loopback address of its own
// and the same port (never a broadcast): they meet in the lobby, chat, and
// play a triplette with one player per machine, the computer playing each
// machine's player. Every machine must show the same throwers and throws,
// and end each mene, and the match, with the same points, scores and ball
// places. A seventh machine is turned away from the full game without
// disturbing it, and a client or the host leaving mid-match sends every
// other machine to the network-lost state.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const unsigned kSeed = 20261212;
const int kMachines = 6;
// Slot order: the host, then the clients as they join. One accented name.
const char* const kNames[kMachines] = {"Lanterne", "Falaise", "Noël", "Garrigue", "Mistral", "Calanque"};
const char kSeventhName[] = "Septime";
// Team A: slots 0, 1, 2 (the host leads it); team B: slots 3, 4, 5 (slot 3 leads).
const int kTeamOf[kMachines] = {0, 0, 0, 1, 1, 1};
const int kCountryOf[2] = {8, 9};
// The texts a French player reads (the game's language).
const char kConnectionFailed[] = "La connexion a echoue";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Prepare(e2e::GameRun& game, unsigned short port, int machine, const std::string& name, int target) {
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.StartMode(11);   // the LAN lobby
    game.Shadows(false);
    game.Env("TAVIRELO_TEST_NET_PORT", std::to_string(port));
    game.Env("TAVIRELO_TEST_NET_ADDRESS", "127.0.0." + std::to_string(machine + 1));
    game.Env("TAVIRELO_TEST_LAN_NAME", name);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
    game.Env("TAVIRELO_TEST_TARGET", std::to_string(target));
    game.Env("LC_ALL", "C.UTF-8");
}

// The layout of a screenshot the game takes now; empty windows on failure.
e2e::FrameLayout Shot(e2e::GameRun& game, const std::string& file) {
    e2e::FrameLayout layout;
    const std::filesystem::path shot = game.Screenshot(file);
    EXPECT_FALSE(shot.empty()) << file;
    if (!shot.empty()) {
        EXPECT_TRUE(layout.Load(e2e::LayoutOf(shot))) << file;
    }
    return layout;
}

struct Rest {
    int mene = 0;
    std::string ball;   // "<mene> <ball index> <ball state>"
    double x = 0, z = 0;
};

struct Played {
    std::vector<std::string> menes, scores;
    // Each throw's thrower, throw and angle as shown, with its mene.
    std::vector<std::pair<size_t, std::string>> thrown;
    std::vector<Rest> rests;   // where the thrown balls lay at each mene's end
    std::string final;
};

// The same balls in the same states and places, to the millimetre the
// report gives (a last digit may round either way).
bool SameRests(const std::vector<Rest>& a, const std::vector<Rest>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].ball != b[i].ball || std::abs(a[i].x - b[i].x) > 0.0011 || std::abs(a[i].z - b[i].z) > 0.0011)
            return false;
    return true;
}

Played Record(const e2e::GameRun& game) {
    Played played;
    for (const std::string& line : game.Lines()) {
        const std::vector<std::string> w = e2e::Words(line);
        if (w.size() == 4 && w[0] == "mene")
            played.menes.push_back(line);
        else if (w.size() == 3 && w[0] == "score")
            played.scores.push_back(line);
        else if (w.size() == 6 && w[0] == "rest")
            played.rests.push_back({std::stoi(w[1]), w[1] + " " + w[2] + " " + w[3], std::stod(w[4]), std::stod(w[5])});
        else if (!w.empty() && w[0] == "thrown")
            played.thrown.emplace_back(played.menes.size() + 1, line);
        else if (!w.empty() && w[0] == "final")
            played.final = line;
    }
    return played;
}

#define STEP(done, game)                                        \
    do {                                                        \
        if (!(done)) {                                          \
            ADD_FAILURE() << #done << "\n" << (game).Log();     \
            return;                                             \
        }                                                       \
    } while (0)

struct Case {
    const char* name;
    int leaver;          // the machine that leaves mid-mene; -1: the match is played to its end
    bool seventh;        // a seventh machine tries to join the full game
    int target;          // the match's target score
    int leaveAtThrow;    // the leaver goes as this throw of the first mene is launched
};

// The whole match on every machine: the same throwers and throws, menes,
// scores, ball places and final everywhere.
void PlayTheMatchAlike(std::vector<std::unique_ptr<e2e::GameRun>>& runs, const Case& c) {
    const auto playStart = Clock::now();
    for (auto& run : runs)
        STEP(run->Saw("^final ") || run->WaitWhileProgressing("^final ", e2e::kMatchStallSeconds), *run);
    const double playSeconds = SecondsSince(playStart);
    std::vector<Played> played;
    for (auto& run : runs)
        played.push_back(Record(*run));
    const Played& atHost = played[0];
    ASSERT_GE(atHost.menes.size(), 1u);
    ASSERT_FALSE(atHost.rests.empty());
    int agreeing = 0;
    for (int i = 1; i < kMachines; ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(played[i].menes, atHost.menes);
        EXPECT_EQ(played[i].scores, atHost.scores);
        EXPECT_EQ(played[i].thrown, atHost.thrown) << "a machine showed another thrower or throw";
        const bool sameRests = SameRests(played[i].rests, atHost.rests);
        EXPECT_TRUE(sameRests) << "the balls lay elsewhere than at the host";
        EXPECT_EQ(played[i].final, atHost.final);
        agreeing += played[i].menes == atHost.menes && played[i].scores == atHost.scores && sameRests &&
                    played[i].thrown == atHost.thrown && played[i].final == atHost.final;
    }
    ::testing::Test::RecordProperty("menes", int(atHost.menes.size()));
    ::testing::Test::RecordProperty("rests_compared", int(atHost.rests.size()));
    ::testing::Test::RecordProperty("machines_agreeing", agreeing + 1);
    ::testing::Test::RecordProperty("play_seconds", int(playSeconds));
    std::printf("[%s] %zu menes, %zu rest places and %zu throws compared, %d of %d machines agree, %.0f s of play\n",
                c.name, atHost.menes.size(), atHost.rests.size(), atHost.thrown.size(), agreeing + 1, kMachines,
                playSeconds);
    const std::vector<std::string> w = e2e::Words(atHost.final);
    ASSERT_GE(w.size(), 3u);
    EXPECT_GE(std::max(std::stoi(w[1]), std::stoi(w[2])), c.target) << "the match ended before its target";
}

// The leaver goes mid-way through the first mene (the match case compares
// the machines' menes), and every other machine reaches the network-lost
// state.
void LeaveMidMene(std::vector<std::unique_ptr<e2e::GameRun>>& runs, const Case& c) {
    e2e::GameRun& leaver = *runs[c.leaver];
    auto launches = [&leaver] {
        const std::vector<std::string> lines = leaver.Lines();
        return std::count(lines.begin(), lines.end(), "state CQMGMLaunchState");
    };
    e2e::ProgressWatch watch(leaver);
    while (launches() < c.leaveAtThrow && leaver.Running() && !watch.Stalled())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    STEP(launches() >= c.leaveAtThrow, leaver);
    ASSERT_TRUE(leaver.Running());
    ASSERT_FALSE(leaver.Saw("^mene ")) << "the first mene ended before the leave";
    // From the kill on, as the test polls the reports (every 50 ms).
    const auto left = Clock::now();
    leaver.Stop();
    double slowest = 0;
    for (int i = 0; i < kMachines; ++i) {
        if (i == c.leaver)
            continue;
        SCOPED_TRACE(kNames[i]);
        EXPECT_TRUE(runs[i]->Reaches("^state CQMGMNetLostState$", 30)) << runs[i]->Log();
        slowest = std::max(slowest, SecondsSince(left));
        EXPECT_TRUE(runs[i]->Running()) << "the game ended instead of saying the network was lost";
    }
    ::testing::Test::RecordProperty("seconds_to_network_lost", std::to_string(slowest));
    std::printf("[%s] the other %d machines in the network-lost state %.2f s after %s left\n", c.name,
                kMachines - 1, slowest, kNames[c.leaver]);
    EXPECT_LE(slowest, 15.0 * e2e::TimeScale());
}

void PlaySix(const Case& c) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<e2e::GameRun>> runs;
    for (int i = 0; i < kMachines; ++i) {
        runs.emplace_back(new e2e::GameRun(std::string(c.name) + "_" + std::to_string(i)));
        Prepare(*runs.back(), port, i, kNames[i], c.target);
    }
    std::unique_ptr<e2e::GameRun> seventh;
    if (c.seventh) {
        seventh.reset(new e2e::GameRun(std::string(c.name) + "_7"));
        Prepare(*seventh, port, kMachines, kSeventhName, c.target);
    }
    e2e::GameRun& host = *runs[0];

    // Everyone starts at once; the host opens its game, then the clients
    // join one after the other, so that the slots follow kNames.
    for (auto& run : runs)
        STEP(run->Start(), *run);
    if (seventh)
        STEP(seventh->Start(), *seventh);
    STEP(host.Reaches("^lobby games ", 180), host);
    STEP(host.Click("BtnCreate"), host);
    STEP(host.Reaches("^lobby teams host$", 60), host);
    for (int i = 1; i < kMachines; ++i) {
        e2e::GameRun& client = *runs[i];
        STEP(FindTheGame(client), client);
        STEP(client.Click("BtnJoin"), client);
        STEP(client.Reaches("^lobby teams client$", 60), client);
        STEP(host.Reaches("^lobby players " + std::to_string(i + 1) + "$", 60), host);
    }

    // The accented name's chat line, shown once on every screen.
    STEP(e2e::SendChatLine(*runs[2], "salut"), *runs[2]);
    for (auto& run : runs)
        STEP(run->Reaches("^lobby chat Noël: salut$", 60), *run);

    if (seventh) {
        // The full game is listed with its six players; the join is turned
        // away and said on the games list, with no team screen behind it.
        // A fresh look: its first one was made before the others joined.
        const size_t before = seventh->Lines().size();
        STEP(seventh->Click("BtnRefresh"), *seventh);
        std::string games;
        STEP(LineSince(*seventh, before, "^lobby games [0-9]+$", 60, &games), *seventh);
        EXPECT_EQ(games, "lobby games 1");
        STEP(seventh->Select("GamesList", 0), *seventh);
        {
            const e2e::FrameLayout listed = Shot(*seventh, "lan_six_seventh_list.png");
            const e2e::LaidWindow* game = listed.Window("GameJoinName");
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->text.rfind("Lanterne  (127.0.0.1:" + std::to_string(port) + ") (6/6)", 0), 0u)
                << game->text;
        }
        STEP(seventh->Click("BtnJoin"), *seventh);
        STEP(seventh->Reaches("^lobby turnedaway$", 60), *seventh);
        const e2e::FrameLayout layout = Shot(*seventh, "lan_six_seventh.png");
        const e2e::LaidWindow* join = layout.Window("GameJoinName");
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(join->text, kConnectionFailed);
        EXPECT_EQ(layout.Window("PlayerName"), nullptr) << "a team screen of a game it never entered";
        EXPECT_EQ(layout.Window("FramePlayersName1"), nullptr);
        EXPECT_TRUE(seventh->Saw("^lobby games 1$"));
        EXPECT_FALSE(seventh->Saw("^lobby teams"));
        // Nobody else heard of it.
        EXPECT_FALSE(host.Saw("^lobby players 7$"));
        for (auto& run : runs)
            EXPECT_FALSE(run->Saw("^lobby (hostlost|turnedaway)$")) << run->Log();
        seventh->Command("quit");
        EXPECT_TRUE(seventh->WaitExit(60));
    }

    // Every screen lists the six in slot order, each under its own name.
    for (int i = 0; i < kMachines; ++i) {
        SCOPED_TRACE(kNames[i]);
        const e2e::FrameLayout layout = Shot(*runs[i], "lan_six_lobby.png");
        for (int row = 0; row < kMachines; ++row) {
            const e2e::LaidWindow* w = layout.Window("FramePlayersName" + std::to_string(row + 1));
            ASSERT_NE(w, nullptr) << row;
            EXPECT_EQ(w->text.rfind(std::string(kNames[row]) + "  ", 0), 0u) << w->text;
        }
        const e2e::LaidWindow* own = layout.Window("PlayerName");
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->text, kNames[i]);
    }

    // A triplette between two nations at the fourth venue: each team's
    // leader chooses its nation and roles, then its members join it.
    STEP(host.Select("ComboBoxNbPlayers", 3), host);
    STEP(host.Select("ComboBoxRegional", 0), host);
    STEP(host.Select("ComboBoxLocation", 3), host);
    for (int leader : {0, 3}) {
        e2e::GameRun& run = *runs[leader];
        const int team = kTeamOf[leader];
        STEP(run.Select("ComboBoxTeam", team), run);
        STEP(run.Select("ComboBoxCountryList", kCountryOf[team]), run);
        STEP(run.Select("ComboBoxPointeur", 0), run);
        STEP(run.Select("ComboBoxTireur", 1), run);
        STEP(run.Select("ComboBoxMilieu", 2), run);
    }
    for (int member : {1, 2, 4, 5})
        STEP(runs[member]->Select("ComboBoxTeam", kTeamOf[member]), *runs[member]);
    STEP(host.Reaches("^lobby record 1 team " + std::to_string(kCountryOf[1]) + " players 0 1 2$", 60), host);
    // A start clicked before the host has heard every member's team is
    // refused: as a person would, look again and click again.
    bool started = false;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        const size_t before = host.Lines().size();
        STEP(host.Click("BtnStart"), host);
        std::string answer;
        STEP(LineSince(host, before, "^lobby (start 0|refused .*)$", 30, &answer), host);
        started = answer == "lobby start 0";
        if (!started)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    STEP(started, host);
    for (int i = 1; i < kMachines; ++i)
        STEP(runs[i]->Reaches("^lobby start " + std::to_string(i) + "$", 60), *runs[i]);
    for (auto& run : runs)
        STEP(run->Reaches("^mode 0$", 180), *run);

    if (c.leaver >= 0)
        LeaveMidMene(runs, c);
    else
        PlayTheMatchAlike(runs, c);
    for (auto& run : runs)
        run->Command("quit");
    for (auto& run : runs) {
        if (run->Running()) {
            EXPECT_TRUE(run->WaitExit(60));
        }
    }
}

TEST(LanSixMachines, SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave) {
    const Case cases[] = {
        {"lan_six_match", -1, true, 1, 0},
        {"lan_six_client_leaves", 5, false, 13, 4},
        {"lan_six_host_leaves", 0, false, 13, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySix(c);
    }
}

}  // namespace
