// Friends' LAN evenings, game processes on this machine, each on a loopback
// address of its own and the same port, the computer playing each
// machine's side to one point at a fixed step.
//
// A pause in the team presentation: a person answers the door as the match
// begins and holds the pause 45 s (Escape struck from outside, as a
// person's key); the other machine waits at the toss, told a player has
// paused, and parts from nobody; the match then plays alike on both.
//
// An evening of three matches from one lobby: three machines play, a fourth
// joins while one of them still reads his awards, and the host switches the
// kind of teams (countries, regions, countries) between the matches. At
// every start every machine's screen shows every row and both teams as the
// host holds them, and each match plays the teams the screens showed.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned kSeed = 20261214;
const char* const kNames[] = {"Lanterne", "Falaise", "Garrigue", "Ruisseau"};

using Clock = std::chrono::steady_clock;

void Prepare(e2e::GameRun& game, unsigned short port, int machine) {
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.StartMode(11);   // the LAN lobby
    game.Shadows(false);
    game.Env("TAVIRELO_TEST_NET_PORT", std::to_string(port));
    game.Env("TAVIRELO_TEST_NET_ADDRESS", "127.0.0." + std::to_string(machine + 1));
    game.Env("TAVIRELO_TEST_LAN_NAME", kNames[machine]);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
    game.Env("TAVIRELO_TEST_TARGET", "1");
}

// Joins the host's game from the games list; the host then counts `players`.
bool JoinTheHost(e2e::GameRun& client, e2e::GameRun& host, int players) {
    const size_t before = host.Lines().size();
    return FindTheGame(client) && client.Click("BtnJoin") && client.Reaches("^lobby teams client$", 60) &&
           LineSince(host, before, "^lobby players " + std::to_string(players) + "$", 60);
}

struct Played {
    std::vector<std::string> menes, scores, rests;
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
            played.rests.push_back(lines[i]);
        else if (!w.empty() && w[0] == "final")
            played.final = lines[i];
    }
    return played;
}

// The same menes, scores, final score and ball places (as the report gives
// them, to the millimetre) as the host.
void ExpectAlike(const Played& at, const Played& host, const std::string& who) {
    SCOPED_TRACE(who);
    ASSERT_FALSE(host.final.empty());
    EXPECT_FALSE(host.rests.empty());
    EXPECT_EQ(at.final, host.final);
    EXPECT_EQ(at.menes, host.menes);
    EXPECT_EQ(at.scores, host.scores);
    EXPECT_EQ(at.rests, host.rests);
}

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

// One click on "Retour au salon" and its effect: the lobby's team screen.
bool BackToTheLobby(e2e::GameRun& run, int machine, int team) {
    const size_t before = run.Lines().size();
    return run.Click("BtnAwardsEndMatch") && LineSince(run, before, "^mode 11$", 60) &&
           LineSince(run, before, "^lobby back " + std::to_string(machine) + " team " + std::to_string(team) + "$", 60);
}

// A leader's choices: its team of the current kind, then its roles.
bool ChooseTeam(e2e::GameRun& run, int team, bool regions, int id, int perTeam) {
    return run.Select("ComboBoxTeam", team) && run.Select(regions ? "ComboBoxRegionList" : "ComboBoxCountryList", id) &&
           run.Select("ComboBoxPointeur", 0) && (perTeam < 2 || run.Select("ComboBoxTireur", 1));
}

#define STEP(done, game)                                        \
    do {                                                        \
        if (!(done)) {                                          \
            ADD_FAILURE() << #done << "\n" << (game).Log();     \
            return;                                             \
        }                                                       \
    } while (0)

// The host's lobby and its players, team A led by the host, team B by
// machine 1, with the host's settings made.
void MeetInTheLobby(std::vector<std::unique_ptr<e2e::GameRun>>& runs, int perTeam) {
    e2e::GameRun& host = *runs[0];
    for (auto& run : runs)
        STEP(run->Start(), *run);
    STEP(host.Reaches("^lobby games ", 180), host);
    STEP(host.Click("BtnCreate"), host);
    STEP(host.Reaches("^lobby teams host$", 60), host);
    for (size_t i = 1; i < runs.size(); ++i)
        STEP(JoinTheHost(*runs[i], host, int(i) + 1), *runs[i]);
    STEP(host.Select("ComboBoxNbPlayers", perTeam), host);
    STEP(host.Select("ComboBoxRegional", 0), host);
    STEP(host.Select("ComboBoxLocation", 3), host);
}

}  // namespace

TEST(LanEvening, APauseHeldInThePresentationPartsNobodyAndTheMatchGoesOnAlike) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<e2e::GameRun>> runs;
    for (int i = 0; i < 2; ++i) {
        runs.emplace_back(new e2e::GameRun("lan_pause_presentation_" + std::to_string(i)));
        Prepare(*runs.back(), port, i);
    }
    e2e::GameRun& host = *runs[0];
    e2e::GameRun& client = *runs[1];
    MeetInTheLobby(runs, 1);
    if (HasFatalFailure() || HasFailure())
        return;
    STEP(ChooseTeam(host, 0, false, 8, 1), host);
    STEP(ChooseTeam(client, 1, false, 9, 1), client);
    STEP(host.Reaches("^lobby record 1 team 9 players 0 ", 60), host);
    STEP(StartFromTheHost(host, 10), host);
    size_t start[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        STEP(LineSince(*runs[i], 0, "^mode 0$", 180, nullptr, &start[i]), *runs[i]);

    // The client's person pauses as the presentation begins, and stays away
    // while 45 s pass on the host's clock, past the toss's bound and its
    // grace, which the host counts on that clock: a fixed time on the wall
    // held both games drawing frames for half a minute more than that when
    // alone, and on a loaded machine might not reach the bound at all.
    STEP(LineWhileProgressing(client, start[1], "^state CQMGMIntroState$"), client);
    STEP(client.Key("Shift_L"), client);   // the keyboard's focus, with a key no match reads
    STEP(client.OutsideKeys({"Escape"}, 0), client);
    STEP(LineSince(client, start[1], "^pause open state 0$", 30), client);
    STEP(LineWhileProgressing(host, start[0], "^state CQMGMTossState$"), host);
    STEP(LineSince(host, start[0], "^toss waits paused 0x02$", 60), host);
    uint32_t waitFrom = 0, hostMs = 0;
    STEP(host.Clock(waitFrom), host);
    const auto end = e2e::Deadline(600);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        STEP(host.Clock(hostMs) && Clock::now() < end, host);
    } while (hostMs - waitFrom < 45000);
    EXPECT_FALSE(host.Saw("^toss parted")) << host.Log();
    STEP(client.OutsideKeys({"Escape"}, 0), client);
    STEP(LineSince(client, start[1], "^pause closed state 0$", 30), client);

    for (int i = 0; i < 2; ++i)
        STEP(LineWhileProgressing(*runs[i], start[i], "^final "), *runs[i]);
    const Played atHost = Record(host, start[0]);
    ExpectAlike(Record(client, start[1]), atHost, kNames[1]);
    for (auto& run : runs) {
        EXPECT_FALSE(run->Saw("^toss parted")) << run->Log();
        EXPECT_FALSE(run->Saw("^net lost")) << run->Log();
    }
    std::printf("[pause in the presentation] held from the host's game clock at %u ms to %u ms; %s\n",
                unsigned(waitFrom), unsigned(hostMs), atHost.final.c_str());
    for (auto& run : runs)
        run->Command("quit");
    for (auto& run : runs)
        EXPECT_TRUE(run->WaitExit(60));
}

namespace {

// Every lobby machine's rows and both teams as the host's screen shows them
// right before the start, each taken once its screen has caught up.
void ExpectScreensAsTheHosts(std::vector<e2e::GameRun*> lobby, const std::vector<size_t>& from) {
    e2e::GameRun& host = *lobby[0];
    const std::string rows = LastLine(host, from[0], "lobby rows ");
    const std::string shown = LastLine(host, from[0], "lobby shows ");
    ASSERT_FALSE(rows.empty());
    ASSERT_FALSE(shown.empty());
    for (size_t i = 1; i < lobby.size(); ++i) {
        e2e::GameRun& run = *lobby[i];
        auto caughtUp = [&] {
            return LastLine(run, from[i], "lobby rows ") == rows && LastLine(run, from[i], "lobby shows ") == shown;
        };
        const auto end = e2e::Deadline(60);
        LineUntil(run, from[i], "^$", [&] { return caughtUp() || Clock::now() >= end; });
        EXPECT_EQ(LastLine(run, from[i], "lobby rows "), rows) << run.Log();
        EXPECT_EQ(LastLine(run, from[i], "lobby shows "), shown) << run.Log();
    }
}

// "lobby shows kind K A a ... B b ..." -> "match teams kind K a b".
std::string MatchOf(const std::string& shown) {
    const std::vector<std::string> w = e2e::Words(shown);
    if (w.size() != 14)
        return "<" + shown + ">";
    return "match teams kind " + w[3] + " " + w[5] + " " + w[10];
}

}  // namespace

TEST(LanEvening, ThreeMatchesFromOneLobbyANewcomerAtTheAwardsAndTheKindSwitchedBetween) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<e2e::GameRun>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.emplace_back(new e2e::GameRun("lan_evening_" + std::to_string(i)));
        Prepare(*runs.back(), port, i);
    }
    e2e::GameRun& host = *runs[0];
    e2e::GameRun& falaise = *runs[1];
    e2e::GameRun& garrigue = *runs[2];
    e2e::GameRun& ruisseau = *runs[3];
    // Team A: the host and Garrigue; team B: Falaise, and Ruisseau once there.
    auto teamOf = [](int machine) { return machine == 0 || machine == 2 ? 0 : 1; };
    std::vector<std::unique_ptr<e2e::GameRun>> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(std::move(runs[i]));
    MeetInTheLobby(three, 2);
    for (int i = 0; i < 3; ++i)
        runs[i] = std::move(three[i]);
    if (HasFailure())
        return;

    // The first match: countries.
    STEP(ChooseTeam(host, 0, false, 8, 2), host);
    STEP(ChooseTeam(falaise, 1, false, 9, 2), falaise);
    STEP(garrigue.Select("ComboBoxTeam", 0), garrigue);
    STEP(host.Reaches("^lobby record 1 team 9 players 0 1 ", 60), host);
    std::vector<size_t> lobbyFrom(4, 0);
    ExpectScreensAsTheHosts({&host, &falaise, &garrigue}, lobbyFrom);
    std::string shown = LastLine(host, 0, "lobby shows ");
    EXPECT_EQ(MatchOf(shown), "match teams kind 0 8 9");
    STEP(StartFromTheHost(host, 10), host);
    std::vector<size_t> start(4, 0);
    for (int i = 0; i < 3; ++i) {
        STEP(LineSince(*runs[i], 0, "^match teams ", 180, nullptr, &start[i]), *runs[i]);
        EXPECT_EQ(LastLine(*runs[i], start[i], "match teams "), MatchOf(shown)) << kNames[i];
    }
    for (int i = 0; i < 3; ++i)
        STEP(LineWhileProgressing(*runs[i], start[i], "^state CQMGMAwardsState$"), *runs[i]);
    Played atHost = Record(host, start[0]);
    for (int i = 1; i < 3; ++i)
        ExpectAlike(Record(*runs[i], start[i]), atHost, std::string("first match, ") + kNames[i]);

    // The host and Falaise go back; Garrigue still reads his awards when
    // Ruisseau joins, and the host switches to regions.
    for (int i : {0, 1}) {
        lobbyFrom[i] = runs[i]->Lines().size();
        STEP(BackToTheLobby(*runs[i], i, teamOf(i)), *runs[i]);
    }
    STEP(ruisseau.Start(), ruisseau);
    STEP(JoinTheHost(ruisseau, host, 4), ruisseau);
    STEP(ruisseau.Select("ComboBoxTeam", 1), ruisseau);
    STEP(host.Select("ComboBoxRegional", 1), host);
    for (e2e::GameRun* run : {&host, &falaise, &ruisseau})
        STEP(run->Reaches("^lobby kind 1 emptied$", 60), *run);
    EXPECT_EQ(LastLine(garrigue, start[2], "mode 11"), "") << "Garrigue was to stay on his awards";
    STEP(ChooseTeam(host, 0, true, 6, 2), host);
    STEP(ChooseTeam(falaise, 1, true, 8, 2), falaise);
    STEP(host.Reaches("^lobby record 1 team 8 players 0 1 ", 60), host);
    ExpectScreensAsTheHosts({&host, &falaise, &ruisseau}, lobbyFrom);
    EXPECT_NE(LastLine(ruisseau, 0, "lobby rows "), "") << ruisseau.Log();
    EXPECT_NE(LastLine(ruisseau, 0, "lobby rows ").find(" 2:Garrigue:0"), std::string::npos)
        << "the newcomer sees Garrigue in his team\n" << ruisseau.Log();
    shown = LastLine(host, lobbyFrom[0], "lobby shows ");
    EXPECT_EQ(MatchOf(shown), "match teams kind 1 6 8");

    // The second match: regions, Garrigue taken from his awards.
    std::vector<size_t> mark(4);
    for (int i = 0; i < 4; ++i)
        mark[i] = runs[i]->Lines().size();
    STEP(StartFromTheHost(host, 10), host);
    for (int i = 0; i < 4; ++i) {
        STEP(LineSince(*runs[i], mark[i], "^match teams ", 180, nullptr, &start[i]), *runs[i]);
        EXPECT_EQ(LastLine(*runs[i], start[i], "match teams "), MatchOf(shown)) << kNames[i];
    }
    for (int i = 0; i < 4; ++i)
        STEP(LineWhileProgressing(*runs[i], start[i], "^state CQMGMAwardsState$"), *runs[i]);
    atHost = Record(host, start[0]);
    for (int i = 1; i < 4; ++i)
        ExpectAlike(Record(*runs[i], start[i]), atHost, std::string("second match, ") + kNames[i]);

    // Everybody back; the host switches to countries again.
    for (int i = 0; i < 4; ++i) {
        lobbyFrom[i] = runs[i]->Lines().size();
        STEP(BackToTheLobby(*runs[i], i, teamOf(i)), *runs[i]);
    }
    STEP(host.Select("ComboBoxRegional", 0), host);
    for (int i = 0; i < 4; ++i)
        STEP(LineSince(*runs[i], lobbyFrom[i], "^lobby kind 0 emptied$", 60), *runs[i]);
    STEP(ChooseTeam(host, 0, false, 2, 2), host);
    STEP(ChooseTeam(falaise, 1, false, 7, 2), falaise);
    STEP(host.Reaches("^lobby record 1 team 7 players 0 1 ", 60), host);
    ExpectScreensAsTheHosts({&host, &falaise, &garrigue, &ruisseau}, lobbyFrom);
    shown = LastLine(host, lobbyFrom[0], "lobby shows ");
    EXPECT_EQ(MatchOf(shown), "match teams kind 0 2 7");

    // The third match: countries again.
    for (int i = 0; i < 4; ++i)
        mark[i] = runs[i]->Lines().size();
    STEP(StartFromTheHost(host, 10), host);
    for (int i = 0; i < 4; ++i) {
        STEP(LineSince(*runs[i], mark[i], "^match teams ", 180, nullptr, &start[i]), *runs[i]);
        EXPECT_EQ(LastLine(*runs[i], start[i], "match teams "), MatchOf(shown)) << kNames[i];
    }
    for (int i = 0; i < 4; ++i)
        STEP(LineWhileProgressing(*runs[i], start[i], "^final "), *runs[i]);
    atHost = Record(host, start[0]);
    for (int i = 1; i < 4; ++i)
        ExpectAlike(Record(*runs[i], start[i]), atHost, std::string("third match, ") + kNames[i]);
    for (auto& run : runs) {
        EXPECT_FALSE(run->Saw("^net lost")) << run->Log();
        EXPECT_FALSE(run->Saw("^lobby (hostlost|badstart)$")) << run->Log();
    }
    std::printf("[evening] three matches on four machines, the last %s\n", atHost.final.c_str());
    for (auto& run : runs)
        run->Command("quit");
    for (auto& run : runs)
        EXPECT_TRUE(run->WaitExit(60));
}
