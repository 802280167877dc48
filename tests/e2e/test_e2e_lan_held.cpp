// A LAN pair whose client is held without frames (stopped, as swap, a
// stalled X server or a closed laptop lid stop a game) right after its own
// throw came to rest, while the host throws next: at the thaw the client
// finds the host's throw waiting a step ahead of it. It catches up, and the
// match goes on and ends alike on both machines: a match to a few points,
// enough menes after the hold to show that nothing of it lingers.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned kSeed = 20261211;
// How long the client stays stopped: at least the shortest freeze that ended
// matches, at most the longest, whatever the host needs for its throw.
const auto kHeldAtLeast = std::chrono::seconds(10);
const auto kHeldAtMost = std::chrono::seconds(30);
const int kTarget = 4;

// The index of the first line from `from` on that matches `pattern` by a
// moment on the wall clock (the freeze's own bound); -1 when none came by
// then, or the game ended without it.
long LineAfter(e2e::GameRun& game, size_t from, const std::string& pattern,
               std::chrono::steady_clock::time_point end) {
    size_t at = 0;
    return e2e::LineUntil(game, from, pattern, [end] { return std::chrono::steady_clock::now() >= end; }, nullptr,
                          &at)
               ? static_cast<long>(at)
               : -1;
}

struct Rest {
    std::string ball;   // "<mene> <ball index> <ball state>"
    double x, z;
};

// What a player sees of the match on one machine.
struct Seen {
    std::vector<std::string> menes, scores;
    std::vector<Rest> rests;   // where the thrown balls lay at each mene's end
    std::string final;
    bool lost = false;
};

Seen Record(const e2e::GameRun& game) {
    Seen seen;
    for (const std::string& line : game.Lines()) {
        const std::vector<std::string> w = e2e::Words(line);
        if (w.empty())
            continue;
        if (w[0] == "mene")
            seen.menes.push_back(line);
        else if (w[0] == "score")
            seen.scores.push_back(line);
        else if (w[0] == "rest" && w.size() == 6)
            seen.rests.push_back({w[1] + " " + w[2] + " " + w[3], std::stod(w[4]), std::stod(w[5])});
        else if (w[0] == "final")
            seen.final = line;
        else if (w[0] == "net" && w.size() > 1 && w[1] == "lost")
            seen.lost = true;
    }
    return seen;
}

}  // namespace

TEST(LanHeld, AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lan_held_host"), client("lan_held_client");
    for (e2e::GameRun* game : {&host, &client}) {
        game->Seed(kSeed);
        game->FixedStepMs(100);
        game->Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
        game->Env("TAVIRELO_TEST_TARGET", std::to_string(kTarget));
    }
    host.LanMachine(port, "Lanterne");
    client.LanMachine(port, "Falaise");
    std::string failure;
    ASSERT_TRUE(e2e::MeetInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(e2e::ChooseSinglesInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(host.Click("BtnStart")) << host.Log();
    ASSERT_TRUE(host.Reaches("^mode 0$", 120)) << host.Log();
    ASSERT_TRUE(client.Reaches("^mode 0$", 120)) << client.Log();

    // The client's side is side 1. At each of its throws' rest it is
    // stopped; it stays stopped over the host's throw when the host throws
    // next, else it goes on at once and waits for its next throw.
    size_t clientNext = 0;
    bool heldOverHostsThrow = false;
    double heldFor = 0.0;
    while (!heldOverHostsThrow) {
        size_t rest = 0;
        ASSERT_TRUE(LineWhileProgressing(client, clientNext, "^throw rest ", nullptr, &rest))
            << "no throw of the client was followed by one of the host's\n" << client.Log();
        clientNext = rest + 1;
        const size_t hostFrom = host.Lines().size();
        ASSERT_EQ(kill(client.Pid(), SIGSTOP), 0);
        const auto stopped = std::chrono::steady_clock::now();
        const auto latest = stopped + kHeldAtMost;
        const long turn = LineAfter(host, hostFrom, "^(turn [01] |final )", latest);
        const bool hostThrows = turn >= 0 && host.Lines()[static_cast<size_t>(turn)].rfind("turn 0 ", 0) == 0;
        if (hostThrows && LineAfter(host, static_cast<size_t>(turn), "^throw rest ", latest) >= 0) {
            heldOverHostsThrow = true;
            std::this_thread::sleep_until(stopped + kHeldAtLeast);
        }
        heldFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        ASSERT_EQ(kill(client.Pid(), SIGCONT), 0);
        if (turn >= 0 && host.Lines()[static_cast<size_t>(turn)].rfind("final ", 0) == 0)
            break;
    }
    ASSERT_TRUE(heldOverHostsThrow) << "the match ended before the host threw while the client was held";
    std::cout << "the client was held " << heldFor << " s over the host's throw\n";

    ASSERT_TRUE(LineWhileProgressing(host, 0, "^final ")) << host.Log();
    ASSERT_TRUE(LineWhileProgressing(client, 0, "^final ")) << client.Log();
    const Seen atHost = Record(host), atClient = Record(client);
    EXPECT_FALSE(atHost.lost) << host.Log();
    EXPECT_FALSE(atClient.lost) << client.Log();
    EXPECT_NE(client.Log().find("held: they are of throw"), std::string::npos)
        << "the host's body never came ahead of the client\n" << client.Log();
    EXPECT_EQ(atClient.final, atHost.final);
    EXPECT_EQ(atClient.menes, atHost.menes);
    EXPECT_EQ(atClient.scores, atHost.scores);
    // The balls lay alike at every mene's end, to the millimetre the report gives.
    ASSERT_FALSE(atHost.rests.empty());
    ASSERT_EQ(atClient.rests.size(), atHost.rests.size());
    for (size_t i = 0; i < atHost.rests.size(); ++i) {
        SCOPED_TRACE("mene, ball and state " + atHost.rests[i].ball);
        EXPECT_EQ(atClient.rests[i].ball, atHost.rests[i].ball);
        EXPECT_NEAR(atClient.rests[i].x, atHost.rests[i].x, 0.0011);
        EXPECT_NEAR(atClient.rests[i].z, atHost.rests[i].z, 0.0011);
    }
    std::cout << "host: " << atHost.final << ", client: " << atClient.final << "\n";

    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
}
