// Friends play a LAN match to its end, then another from the same lobby:
// game processes on this machine, each on a loopback address of its own and
// the same port (never a broadcast), the computer playing each machine's
// side to a low target score at a fixed step. After the first match one
// machine presses "Retour au salon" while the others still look at their
// awards: they must not be told the match was lost, and they come back to
// the team screen with the session, the players and their teams as they
// were. The host starts again, from the restored choices, and the second
// match plays to its end alike on every machine. With three machines a team
// leader goes back first and changes its team before the host is back, and
// the last machine is still on its awards when the host starts: it goes along.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned kSeed = 20261214;
const char* const kNames[] = {"Lanterne", "Falaise", "Garrigue"};
const int kCountryOf[2] = {8, 9};

void Prepare(e2e::GameRun& game, unsigned short port, int machine, int target) {
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.StartMode(11);   // the LAN lobby
    game.Shadows(false);
    game.Env("TAVIRELO_TEST_NET_PORT", std::to_string(port));
    game.Env("TAVIRELO_TEST_NET_ADDRESS", "127.0.0." + std::to_string(machine + 1));
    game.Env("TAVIRELO_TEST_LAN_NAME", kNames[machine]);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
    game.Env("TAVIRELO_TEST_TARGET", std::to_string(target));
}

struct Rest {
    std::string ball;   // "<mene> <ball index> <ball state>"
    double x = 0, z = 0;
};

struct Played {
    std::vector<std::string> menes, scores;
    std::vector<Rest> rests;
    std::string final;
};

// One match's report lines: from line `from` to its final score.
Played Record(const e2e::GameRun& game, size_t from) {
    Played played;
    const std::vector<std::string> lines = game.Lines();
    for (size_t i = from; i < lines.size() && played.final.empty(); ++i) {
        const std::vector<std::string> w = e2e::Words(lines[i]);
        if (w.size() == 4 && w[0] == "mene")
            played.menes.push_back(lines[i]);
        else if (w.size() == 3 && w[0] == "score")
            played.scores.push_back(lines[i]);
        else if (w.size() == 6 && w[0] == "rest")
            played.rests.push_back({w[1] + " " + w[2] + " " + w[3], std::stod(w[4]), std::stod(w[5])});
        else if (!w.empty() && w[0] == "final")
            played.final = lines[i];
    }
    return played;
}

// The same menes, scores, final score and ball places (to the millimetre the
// report gives) as the host.
void ExpectAlike(const Played& at, const Played& host, const std::string& who) {
    SCOPED_TRACE(who);
    ASSERT_FALSE(host.final.empty());
    EXPECT_FALSE(host.rests.empty());
    EXPECT_EQ(at.final, host.final);
    EXPECT_EQ(at.menes, host.menes);
    EXPECT_EQ(at.scores, host.scores);
    ASSERT_EQ(at.rests.size(), host.rests.size());
    for (size_t i = 0; i < host.rests.size(); ++i) {
        SCOPED_TRACE(host.rests[i].ball);
        EXPECT_EQ(at.rests[i].ball, host.rests[i].ball);
        EXPECT_NEAR(at.rests[i].x, host.rests[i].x, 0.0011);
        EXPECT_NEAR(at.rests[i].z, host.rests[i].z, 0.0011);
    }
}

// Nothing but the match mode since it began: the awards are still shown.
bool StillInTheMatch(const e2e::GameRun& game, size_t matchStart) {
    const std::vector<std::string> lines = game.Lines();
    for (size_t i = matchStart + 1; i < lines.size(); ++i)
        if (lines[i].rfind("mode ", 0) == 0 || lines[i].rfind("net lost", 0) == 0)
            return false;
    return true;
}

// One click on "Retour au salon", as a person gives it, and its effect:
// this machine on the lobby's team screen, in its team.
bool BackToTheLobby(e2e::GameRun& run, int machine, int team) {
    const size_t before = run.Lines().size();
    return run.Click("BtnAwardsEndMatch") && LineSince(run, before, "^lan back to lobby$", 10) &&
           LineSince(run, before, "^mode 11$", 60) &&
           LineSince(run, before, "^lobby back " + std::to_string(machine) + " team " + std::to_string(team) + "$", 60);
}

// The chat line a friend types before the first match, key by key.
const char kChatSaid[] = "On échange, ça va ?";
const std::vector<std::string> kChatKeys = {"O", "n",     "space", "eacute", "c",     "h",        "a",
                                            "n", "g",     "e",     "comma",  "space", "ccedilla", "a",
                                            "space", "v", "a",     "space",  "question"};

#define STEP(done, game)                                        \
    do {                                                        \
        if (!(done)) {                                          \
            ADD_FAILURE() << #done << "\n" << (game).Log();     \
            return;                                             \
        }                                                       \
    } while (0)

struct Case {
    const char* name;
    int machines;
    // The last machine is still on its awards when the host starts again.
    bool lastStaysOnItsAwards;
    // Team B's leader goes back before the host, and changes its team there.
    bool leaderOfBFirst;
    // A low target keeps each match short: one point is a mene.
    int target;
};

// The host starts; a start clicked before it heard every choice is refused:
// as a person would, look again and click again, up to `attempts` clicks.
bool StartFromTheHost(e2e::GameRun& host, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const size_t before = host.Lines().size();
        if (!host.Click("BtnStart"))
            return false;
        std::string answer;
        if (!LineSince(host, before, "^lobby (start 0|refused .*)$", 30, &answer))
            return false;
        if (answer == "lobby start 0")
            return true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return false;
}

void PlayTwice(const Case& c) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<e2e::GameRun>> runs;
    for (int i = 0; i < c.machines; ++i) {
        runs.emplace_back(new e2e::GameRun(std::string(c.name) + "_" + std::to_string(i)));
        Prepare(*runs.back(), port, i, c.target);
    }
    e2e::GameRun& host = *runs[0];
    // Machine 1 leads team B; every other machine plays in team A, which the
    // host leads.
    auto teamOf = [](int machine) { return machine == 1 ? 1 : 0; };
    const int perTeam = c.machines == 2 ? 1 : 2;

    for (auto& run : runs)
        STEP(run->Start(), *run);
    STEP(host.Reaches("^lobby games ", 180), host);
    STEP(host.Click("BtnCreate"), host);
    STEP(host.Reaches("^lobby teams host$", 60), host);
    for (int i = 1; i < c.machines; ++i) {
        e2e::GameRun& client = *runs[i];
        STEP(FindTheGame(client), client);
        STEP(client.Click("BtnJoin"), client);
        STEP(client.Reaches("^lobby teams client$", 60), client);
        STEP(host.Reaches("^lobby players " + std::to_string(i + 1) + "$", 60), host);
    }
    STEP(host.Select("ComboBoxNbPlayers", perTeam), host);
    STEP(host.Select("ComboBoxRegional", 0), host);
    STEP(host.Select("ComboBoxLocation", 3), host);
    for (int leader : {0, 1}) {
        e2e::GameRun& run = *runs[leader];
        STEP(run.Select("ComboBoxTeam", teamOf(leader)), run);
        STEP(run.Select("ComboBoxCountryList", kCountryOf[teamOf(leader)]), run);
        STEP(run.Select("ComboBoxPointeur", 0), run);
        if (perTeam > 1)
            STEP(run.Select("ComboBoxTireur", 1), run);
    }
    for (int member = 2; member < c.machines; ++member)
        STEP(runs[member]->Select("ComboBoxTeam", teamOf(member)), *runs[member]);
    STEP(host.Reaches("^lobby record 1 team " + std::to_string(kCountryOf[1]) + " players 0 ", 60), host);
    // Team B's leader asks before the match; every machine reads it.
    // As a pattern: the line ends in a question mark.
    const std::string said = std::string(kNames[1]) + ": " + std::regex_replace(kChatSaid, std::regex("\\?"), "\\?");
    STEP(e2e::SendChatKeys(*runs[1], kChatKeys), *runs[1]);
    for (auto& run : runs)
        STEP(run->Reaches("^lobby chat " + said + "$", 30), *run);

    // The first match, to its end and its awards on every machine.
    STEP(StartFromTheHost(host, 10), host);
    std::vector<size_t> firstStart(runs.size());
    for (int i = 0; i < c.machines; ++i)
        STEP(LineSince(*runs[i], 0, "^mode 0$", 180, nullptr, &firstStart[i]), *runs[i]);
    for (int i = 0; i < c.machines; ++i)
        STEP(LineWhileProgressing(*runs[i], firstStart[i], "^state CQMGMAwardsState$"), *runs[i]);
    const Played firstAtHost = Record(host, firstStart[0]);
    for (int i = 1; i < c.machines; ++i)
        ExpectAlike(Record(*runs[i], firstStart[i]), firstAtHost, std::string("first match, ") + kNames[i]);

    if (c.leaderOfBFirst) {
        // Team B's leader goes back first and picks another pointer while
        // the host still looks at its awards: the host keeps the record for
        // its lobby and passes it on to the machines still on their awards.
        e2e::GameRun& leader = *runs[1];
        STEP(BackToTheLobby(leader, 1, 1), leader);
        STEP(leader.Select("ComboBoxPointeur", 2), leader);
        for (int i = 0; i < c.machines; ++i) {
            if (i == 1)
                continue;
            STEP(LineSince(*runs[i], firstStart[i], "^lan lobby record held from 1$", 60), *runs[i]);
            EXPECT_TRUE(StillInTheMatch(*runs[i], firstStart[i])) << kNames[i] << " left its awards";
        }
    }
    // The host goes back to the lobby; the machines still on their awards
    // hear its lobby there and are neither cut off nor sent anywhere.
    STEP(BackToTheLobby(host, 0, 0), host);
    // What was said before the match is still in its lobby's chat.
    STEP(host.Reaches("^lobby chat kept " + said + "$", 30), host);
    if (c.leaderOfBFirst)
        STEP(host.Reaches("^lobby record 1 team " + std::to_string(kCountryOf[1]) + " players 2 ", 60), host);
    const int firstAfterHost = c.leaderOfBFirst ? 2 : 1;
    for (int i = firstAfterHost; i < c.machines; ++i) {
        e2e::GameRun& other = *runs[i];
        STEP(LineSince(other, firstStart[i], "^lan lobby record held from 0$", 60), other);
        EXPECT_TRUE(StillInTheMatch(other, firstStart[i])) << kNames[i] << " left its awards\n" << other.Log();
    }
    // A word said in the lobby meanwhile is read there on the way back.
    STEP(e2e::SendChatLine(host, "encore"), host);
    STEP(host.Reaches("^lobby chat Lanterne: encore$", 30), host);

    const int returning = c.lastStaysOnItsAwards ? c.machines - 1 : c.machines;
    for (int i = firstAfterHost; i < returning; ++i) {
        e2e::GameRun& client = *runs[i];
        const size_t before = host.Lines().size();
        STEP(LineSince(client, firstStart[i], "^lan lobby record held from 0$", 60), client);
        STEP(BackToTheLobby(client, i, teamOf(i)), client);
        STEP(client.Reaches("^lobby chat kept " + said + "$", 30), client);
        STEP(client.Reaches("^lobby chat kept Lanterne: encore$", 30), client);
        // The host hears it back, with everyone still there.
        STEP(LineSince(host, before, "^lobby players " + std::to_string(c.machines) + "$", 60), host);
    }
    for (int i = returning; i < c.machines; ++i)
        EXPECT_TRUE(StillInTheMatch(*runs[i], firstStart[i])) << kNames[i] << " left its awards";

    // The second match, from the choices as they stood, on every machine.
    std::vector<size_t> mark(runs.size());
    for (int i = 0; i < c.machines; ++i)
        mark[i] = runs[i]->Lines().size();
    // Everything the host checks is as it was: the first click starts.
    STEP(StartFromTheHost(host, 1), host);
    std::vector<size_t> secondStart(runs.size());
    for (int i = 0; i < c.machines; ++i) {
        e2e::GameRun& run = *runs[i];
        STEP(LineSince(run, mark[i], "^lobby start " + std::to_string(i) + "$", 60), run);
        STEP(LineSince(run, mark[i], "^mode 0$", 180, nullptr, &secondStart[i]), run);
    }
    for (int i = 0; i < c.machines; ++i)
        STEP(LineWhileProgressing(*runs[i], secondStart[i], "^final "), *runs[i]);
    const Played secondAtHost = Record(host, secondStart[0]);
    for (int i = 1; i < c.machines; ++i)
        ExpectAlike(Record(*runs[i], secondStart[i]), secondAtHost, std::string("second match, ") + kNames[i]);
    for (auto& run : runs) {
        EXPECT_FALSE(run->Saw("^net lost")) << run->Log();
        EXPECT_FALSE(run->Saw("^lobby (hostlost|badstart)$")) << run->Log();
    }
    std::printf("[%s] first match %s, second %s (%zu menes, %zu ball places) on %d machines\n", c.name,
                firstAtHost.final.c_str(), secondAtHost.final.c_str(), secondAtHost.menes.size(),
                secondAtHost.rests.size(), c.machines);

    if (c.lastStaysOnItsAwards) {
        // The machine taken from its awards into this match comes back to
        // the lobby: it reads what was said while it sat on its awards.
        const int last = c.machines - 1;
        e2e::GameRun& run = *runs[last];
        STEP(LineWhileProgressing(run, secondStart[last], "^state CQMGMAwardsState$"), run);
        const size_t before = run.Lines().size();
        STEP(BackToTheLobby(run, last, teamOf(last)), run);
        STEP(LineSince(run, before, "^lobby chat kept Lanterne: encore$", 30), run);
        STEP(LineSince(run, before, "^lobby chat kept " + said + "$", 30), run);
    }

    if (c.machines == 2) {
        // Both back once more: the lines said before the first match are
        // still there, two matches on. The client leaves the lobby for the
        // menu and the host sees it leave the players' list.
        e2e::GameRun& client = *runs[1];
        for (int i = 0; i < c.machines; ++i) {
            e2e::GameRun& run = *runs[i];
            STEP(LineWhileProgressing(run, secondStart[i], "^state CQMGMAwardsState$"), run);
            const size_t before = run.Lines().size();
            STEP(BackToTheLobby(run, i, teamOf(i)), run);
            STEP(LineSince(run, before, "^lobby chat kept " + said + "$", 30), run);
            STEP(LineSince(run, before, "^lobby chat kept Lanterne: encore$", 30), run);
        }
        const size_t before = host.Lines().size();
        STEP(client.Click("BtnBack"), client);
        STEP(client.Reaches("^mode 2$", 60), client);
        STEP(LineSince(host, before, "^lobby players 1$", 60), host);
    }

    for (auto& run : runs)
        run->Command("quit");
    for (auto& run : runs)
        EXPECT_TRUE(run->WaitExit(60));
}

TEST(LanLobbyReturn, TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike) {
    PlayTwice({"lobby_return_two", 2, false, false, 1});
}

// Team B's leader is back first and changes its pointer while the host still
// looks at its awards; the host comes back with that change, and starts while
// the third machine is still on its awards.
TEST(LanLobbyReturn, ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong) {
    PlayTwice({"lobby_return_three", 3, true, true, 1});
}

}  // namespace
