// A LAN match between two game processes on this machine (loopback, a port
// of the test's own, never a broadcast): they meet in the lobby, then each
// side belongs to one machine, whose computer plays it through the throw's
// usual path, or a person with the mouse through the throw-control panel;
// the other machine sees its throws arrive. Both must see the same menes
// and the same final score. A machine that drops out, that sends a throw the
// other refuses, or whose player quits from the pause sends the other to the
// network-lost state and back to the menu; the side that quits wins nowhere.
#include <E2EDriver.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const unsigned kSeed = 20261211;

struct LanPair {
    std::unique_ptr<e2e::GameRun> host, client;
};

void Prepare(e2e::GameRun& game, unsigned short port, const std::string& name, bool computerPlays,
             unsigned seed = kSeed) {
    game.Seed(seed);
    game.FixedStepMs(100);
    game.LanMachine(port, name);
    if (computerPlays)
        game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
}

// A step of the meeting: on failure the rest is skipped (every later step
// would only wait for its own time-out).
#define MEET(done, game)                                        \
    do {                                                        \
        if (!(done)) {                                          \
            ADD_FAILURE() << #done << "\n" << (game).Log();     \
            return pair;                                        \
        }                                                       \
    } while (0)

// The two games meet in the lobby as two players would: the host opens a
// game, the client finds it in the games list and joins, says a word that
// the host shows, both choose a team (singles, two nations), the host starts.
// Returns once both are in the match mode; the client's side is side 1.
LanPair MeetInTheLobby(const std::string& name, bool hostComputerPlays,
                       const std::vector<std::pair<std::string, std::string>>& clientEnv = {},
                       unsigned seed = kSeed, const std::vector<std::pair<std::string, std::string>>& bothEnv = {},
                       bool clientComputerPlays = true,
                       const std::vector<std::pair<std::string, std::string>>& hostEnv = {}) {
    LanPair pair;
    const unsigned short port = e2e::FreeLanPort();
    pair.host.reset(new e2e::GameRun(name + "_host"));
    pair.client.reset(new e2e::GameRun(name + "_client"));
    e2e::GameRun& host = *pair.host;
    e2e::GameRun& client = *pair.client;
    MEET(port != 0, host);
    Prepare(host, port, "Lanterne", hostComputerPlays, seed);
    Prepare(client, port, "Falaise", clientComputerPlays, seed);
    for (const auto& setting : clientEnv)
        client.Env(setting.first, setting.second);
    for (const auto& setting : hostEnv)
        host.Env(setting.first, setting.second);
    for (const auto& setting : bothEnv) {
        host.Env(setting.first, setting.second);
        client.Env(setting.first, setting.second);
    }

    std::string failure;
    if (!e2e::MeetInLobby(host, client, &failure)) {
        ADD_FAILURE() << failure;
        return pair;
    }

    MEET(e2e::SendChatLine(client, "salut"), client);
    MEET(host.Reaches("^lobby chat Falaise: salut$", 30), host);

    if (!e2e::ChooseSinglesInLobby(host, client, &failure)) {
        ADD_FAILURE() << failure;
        return pair;
    }

    MEET(host.Click("BtnStart"), host);
    MEET(host.Reaches("^lobby start 0$", 30), host);
    MEET(client.Reaches("^lobby start 1$", 30), client);
    MEET(host.Reaches("^mode 0$", 120), host);
    MEET(client.Reaches("^mode 0$", 120), client);
    return pair;
}

struct Rest {
    std::string ball;   // "<mene> <ball index> <ball state>"
    double x, z;
};

struct Played {
    std::vector<std::string> menes, scores;
    std::vector<Rest> rests;   // where the thrown balls lay at each mene's end
    std::string final;
    int throwsSeen = 0;   // throw results this machine evaluated
    int longestTargetRun = 0;   // failed target-ball throws in a row within a mene
    bool nan = false;
};

Played Record(const e2e::GameRun& game) {
    Played played;
    for (const std::string& line : game.Lines()) {
        const std::vector<std::string> w = e2e::Words(line);
        if (w.size() == 4 && w[0] == "mene")
            played.menes.push_back(line);
        if (w.size() == 3 && w[0] == "score")
            played.scores.push_back(line);
        if (w.size() == 6 && w[0] == "rest")
            played.rests.push_back({w[1] + " " + w[2] + " " + w[3], std::stod(w[4]), std::stod(w[5])});
        if (!w.empty() && w[0] == "final")
            played.final = line;
        if (line == "state CQMGMLaunchResultState")
            ++played.throwsSeen;
        if (!w.empty() && w[0] == "nan")
            played.nan = true;
    }
    played.longestTargetRun = e2e::LongestTargetFailureRun(game.Lines());
    return played;
}

TEST(LanMatch, TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore) {
    LanPair pair = MeetInTheLobby("lan_step", true);
    ASSERT_TRUE(pair.host->Saw("^mode 0$") && pair.client->Saw("^mode 0$")) << "the lobby did not start the match";
    // Each side's throws come from its own machine; the other waits for them.
    EXPECT_TRUE(pair.host->WaitFor("^turn 1 human$", 180)) << pair.host->Log();
    EXPECT_TRUE(pair.client->WaitFor("^turn 0 human$", 180)) << pair.client->Log();
    ASSERT_TRUE(pair.host->WaitWhileProgressing("^final ", e2e::kMatchStallSeconds)) << pair.host->Log();
    ASSERT_TRUE(pair.client->WaitWhileProgressing("^final ", e2e::kMatchStallSeconds)) << pair.client->Log();

    const Played host = Record(*pair.host), client = Record(*pair.client);
    ASSERT_FALSE(host.final.empty());
    EXPECT_EQ(client.final, host.final);
    EXPECT_FALSE(host.menes.empty());
    EXPECT_EQ(client.menes, host.menes);
    EXPECT_EQ(client.scores, host.scores);
    EXPECT_EQ(client.throwsSeen, host.throwsSeen);
    // The thrown balls lay in the same places and states on both machines at
    // every mene's end, to the millimetre the report gives (the thrower's
    // machine sends where its balls stopped; no ball may move on after that
    // on one machine alone).
    ASSERT_FALSE(host.rests.empty());
    ASSERT_EQ(client.rests.size(), host.rests.size());
    for (size_t i = 0; i < host.rests.size(); ++i) {
        SCOPED_TRACE("mene, ball and state " + host.rests[i].ball);
        EXPECT_EQ(client.rests[i].ball, host.rests[i].ball);
        EXPECT_NEAR(client.rests[i].x, host.rests[i].x, 0.0011);
        EXPECT_NEAR(client.rests[i].z, host.rests[i].z, 0.0011);
    }
    EXPECT_FALSE(host.nan || client.nan) << "a ball's position was NaN";
    // No mene stalls on the target ball: two passes at most.
    EXPECT_LE(host.longestTargetRun, 6);
    EXPECT_EQ(client.longestTargetRun, host.longestTargetRun);
    // The winner reached the target.
    const std::vector<std::string> w = e2e::Words(host.final);
    ASSERT_GE(w.size(), 3u);
    const int target = w.size() >= 4 ? std::stoi(w[3]) : 10;
    EXPECT_GE(std::max(std::stoi(w[1]), std::stoi(w[2])), target);

    pair.host->Command("quit");
    pair.client->Command("quit");
    EXPECT_TRUE(pair.host->WaitExit(60));
    EXPECT_TRUE(pair.client->WaitExit(60));
}

// The person's throw: pointing, the middle angle, then the throw key, which
// is a hold of the left button over the start button (the press starts the
// power gauge, the release stops it, the next press stops the balance
// gauge). Queued at once, the steps run on consecutive frames.
bool ThrowThroughThePanel(e2e::GameRun& game, bool target) {
    // The target ball rolls far on this ground: a longer hold keeps it in
    // the valid band, a ball's shorter one brings it near the target ball.
    const std::string hold = target ? "wait 700" : "wait 600";
    return game.Queue({"click BtnPointer", "click BtnAngle2", "press BtnStart", hold, "release", "wait 400",
                       "click BtnStart"},
                      120);
}

// A person's ball thrown wide on purpose: the aim held to the left for 5 s
// of game time (some 35 degrees), then the throw as above. It lies metres
// from the target ball, or out of play: the other side takes the mene with
// any ball of its own near the target.
bool ThrowWideThroughThePanel(e2e::GameRun& game) {
    return game.Queue({"click BtnShooter", "click BtnAngle2", "press BtnLeft", "wait 5000", "release",
                       "press BtnStart", "wait 600", "release", "wait 400", "click BtnStart"},
                      120);
}

struct Attended {
    int personThrows = 0, results = 0, clicksAgain = 0;
    bool ended = false;
};

// Plays the host's side (side 0) as a person to the match's end: throws on
// its turns, closes every result and information frame with its button.
// The lines are read in order with an index of our own, so none is skipped
// while a click is answered.
Attended PlayAtTheHost(e2e::GameRun& host) {
    Attended played;
    e2e::ProgressWatch watch(host);
    size_t next = 0;
    bool person = false, inResult = false;
    auto clickedAt = std::chrono::steady_clock::now();
    while (!played.ended && !watch.Stalled() && host.Running()) {
        // One line a turn of the loop: read on, not copied whole each time.
        const std::vector<std::string>& lines = host.Report();
        if (next >= lines.size()) {
            // A click the game did not take (a loaded machine) leaves the
            // result waiting: as a person would, click again.
            if (inResult && std::chrono::steady_clock::now() - clickedAt > std::chrono::seconds(5)) {
                host.Click("BtnQuitReplay");
                clickedAt = std::chrono::steady_clock::now();
                ++played.clicksAgain;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const std::string line = lines[next++];
        if (line.rfind("state ", 0) == 0)
            inResult = false;
        if (line == "turn 0 human") {
            person = true;
        } else if (person && (line == "throw target" || line == "throw ball")) {
            // The turn's second line says which ball is thrown.
            person = false;
            EXPECT_TRUE(ThrowThroughThePanel(host, line == "throw target")) << "throw " << played.personThrows;
            ++played.personThrows;
        } else if (line.rfind("turn ", 0) == 0) {
            person = false;   // the client's turn: its throw comes over the network
        } else if (line == "state CQMGMLaunchResultState") {
            ++played.results;
            // The host's result waits for a click (the client's waits for
            // the host); a target ball's result goes on by itself.
            host.Click("BtnQuitReplay");
            inResult = true;
            clickedAt = std::chrono::steady_clock::now();
        } else if (line == "frame FramePigLaunchError") {
            EXPECT_TRUE(host.Click("ButtonOK"));
            clickedAt = std::chrono::steady_clock::now();
        } else if (line == "frame FramePigIsOut") {
            EXPECT_TRUE(host.Click("ButtonValidPigOut"));
            clickedAt = std::chrono::steady_clock::now();
        } else if (line.rfind("final ", 0) == 0) {
            played.ended = true;
        }
    }
    return played;
}

// A person plays the host's side with the mouse through the throw-control
// panel, as in a match against the computer; the client's computer plays
// the other side. Every throw of the person reaches the client, and both
// machines end each mene, and the match, with the same points, score and
// ball places. A match to a few points: the one above plays to the mode's
// own target.
TEST(LanMatch, APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch) {
    const int target = 4;
    LanPair pair = MeetInTheLobby("lan_person", false, {}, kSeed, {{"TAVIRELO_TEST_TARGET", std::to_string(target)}});
    ASSERT_TRUE(pair.host->Saw("^mode 0$") && pair.client->Saw("^mode 0$")) << "the lobby did not start the match";
    e2e::GameRun& host = *pair.host;
    e2e::GameRun& client = *pair.client;

    // A whole match played by clicks: a loaded machine takes minutes over it.
    const Attended attended = PlayAtTheHost(host);
    ASSERT_TRUE(attended.ended) << "the match did not end at the host\n" << host.Log();
    EXPECT_GE(attended.personThrows, 1);
    EXPECT_GE(attended.results, attended.personThrows);
    if (attended.clicksAgain > 0)
        RecordProperty("results_clicked_again", attended.clicksAgain);
    ASSERT_TRUE(client.Reaches("^final ", 60)) << client.Log();

    const Played atHost = Record(host), atClient = Record(client);
    EXPECT_EQ(atClient.final, atHost.final);
    EXPECT_FALSE(atHost.menes.empty());
    EXPECT_EQ(atClient.menes, atHost.menes);
    EXPECT_EQ(atClient.scores, atHost.scores);
    ASSERT_FALSE(atHost.rests.empty());
    ASSERT_EQ(atClient.rests.size(), atHost.rests.size());
    for (size_t i = 0; i < atHost.rests.size(); ++i) {
        SCOPED_TRACE("mene, ball and state " + atHost.rests[i].ball);
        EXPECT_EQ(atClient.rests[i].ball, atHost.rests[i].ball);
        EXPECT_NEAR(atClient.rests[i].x, atHost.rests[i].x, 0.005);
        EXPECT_NEAR(atClient.rests[i].z, atHost.rests[i].z, 0.005);
    }
    EXPECT_FALSE(atHost.nan || atClient.nan) << "a ball's position was NaN";
    const std::vector<std::string> w = e2e::Words(atHost.final);
    ASSERT_GE(w.size(), 3u);
    EXPECT_GE(std::max(std::stoi(w[1]), std::stoi(w[2])), target) << "the match ended before its target";
    // Every throw was evaluated on both machines, the person's among them.
    EXPECT_EQ(atClient.throwsSeen, atHost.throwsSeen);
    int hostTurnsAtClient = 0;
    for (const std::string& line : client.Lines())
        hostTurnsAtClient += line.rfind("turn 0 ", 0) == 0;
    EXPECT_EQ(hostTurnsAtClient, attended.personThrows);
    // No window lay over a panel button the person clicked.
    for (const std::string& line : host.Lines())
        EXPECT_NE(line.rfind("covered ", 0), 0u) << line;

    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
}

// The client is a hostile peer: right after its first throw's genuine ball
// positions it sends well-formed ones that no machine may take, naming the
// venue and its cameras, 100 m under the ground and hidden. The host
// refuses them with one log line, and since that peer's throws cannot be
// trusted to come whole, parts from it: within a minute both machines have
// left the match and say why (the host that it refused the other machine's
// throw, the client that the connection is lost), and nothing the body
// named moved or went out of sight on the host.
TEST(LanMatch, AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing) {
    LanPair pair = MeetInTheLobby("lan_hostile", true, {{"TAVIRELO_TEST_LAN_HOSTILE_BALLS", "1"}});
    ASSERT_TRUE(pair.host->Saw("^mode 0$") && pair.client->Saw("^mode 0$")) << "the lobby did not start the match";
    e2e::GameRun& host = *pair.host;
    e2e::GameRun& client = *pair.client;
    // The venue and its ground as the match set them up, and whether the
    // cameras (which the match itself moves) are shown: the hostile body
    // names them all.
    const char* const grounds[] = {"terrain", "terrain_collision"};
    const char* const cameras[] = {"CameraLancer", "CameraSuiviLancer"};
    ASSERT_TRUE(host.WaitFor("^state CQMGMLaunchState$", 180)) << host.Log();
    std::vector<std::string> before, camerasShown;
    for (const char* name : grounds) {
        before.push_back(host.Node(name));
        ASSERT_NE(before.back(), "") << name;
        EXPECT_EQ(before.back().find(" missing"), std::string::npos) << before.back();
    }
    for (const char* name : cameras) {
        const std::vector<std::string> words = e2e::Words(host.Node(name));
        ASSERT_EQ(words.size(), 6u) << name;
        camerasShown.push_back(words[5]);
    }
    ASSERT_TRUE(client.WaitWhileProgressing("^hostile balls 3$", e2e::kMatchStallSeconds)) << client.Log();
    // The minute is the players' own: it is read on the game's clock, which
    // a loaded machine does not stretch.
    uint32_t sent = 0, ended = 0;
    ASSERT_TRUE(client.Clock(sent)) << client.Log();
    ASSERT_TRUE(host.WaitFor("^net lost ", 60)) << host.Log();
    // At once: nobody plays at the host, whose message stays a few seconds.
    // Nothing the hostile body named moved or went out of sight: the ground
    // where it was, the cameras above it and shown as they were.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(host.Node(grounds[i]), before[i]);
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<std::string> words = e2e::Words(host.Node(cameras[i]));
        ASSERT_EQ(words.size(), 6u) << cameras[i];
        EXPECT_GT(std::stod(words[3]), -1.0) << cameras[i];
        EXPECT_EQ(words[5], camerasShown[i]) << cameras[i];
    }
    EXPECT_TRUE(client.Reaches("^net lost ", 60)) << client.Log();
    ASSERT_TRUE(client.Clock(ended)) << client.Log();
    EXPECT_LE(ended - sent, 60000u) << "the match took " << ended - sent << " ms of the game's clock to end";
    EXPECT_TRUE(host.Saw("^net lost LAN_THROW_REFUSED$")) << host.Log();
    EXPECT_TRUE(client.Saw("^net lost LAN_DISCONNECT$")) << client.Log();

    // One line says what was refused, one that the match with its sender ends.
    const std::string log = host.Log();
    int dropped = 0;
    for (size_t at = log.find("Replay: ball positions from controller"); at != std::string::npos;
         at = log.find("Replay: ball positions from controller", at + 1))
        ++dropped;
    EXPECT_EQ(dropped, 1) << log;
    EXPECT_NE(log.find("not that ball of the match"), std::string::npos);
    EXPECT_NE(log.find("the match with it ends"), std::string::npos);

    // The genuine places came through before: the same menes and places.
    const Played atHost = Record(host), atClient = Record(client);
    const size_t menes = std::min(atHost.menes.size(), atClient.menes.size());
    for (size_t i = 0; i < menes; ++i)
        EXPECT_EQ(atClient.menes[i], atHost.menes[i]);
    EXPECT_FALSE(atHost.nan || atClient.nan) << "a ball's position was NaN";
    EXPECT_TRUE(atHost.final.empty() && atClient.final.empty()) << "a match that stopped has no final score";
    // Nobody plays at either machine: both go back to the menu by themselves.
    EXPECT_TRUE(host.Reaches("^mode 2$", 30)) << host.Log();
    EXPECT_TRUE(client.Reaches("^mode 2$", 30)) << client.Log();

    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));
}

// The index of the first line from `from` on that is `line`, waiting for it;
// -1 on time-out or when the game ended without it.
long NextLine(e2e::GameRun& game, size_t from, const std::string& line, int seconds) {
    const auto end = e2e::Deadline(seconds);
    for (;;) {
        const bool running = game.Running();
        const std::vector<std::string>& lines = game.Report();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line)
                return static_cast<long>(i);
        if (!running || std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The pause menu's quit, confirmed, at the next throw from line `next` on
// that the pause may open on.
bool QuitFromThePause(e2e::GameRun& game, size_t next) {
    for (int tries = 0; tries < 6; ++tries) {
        const long at = NextLine(game, next, "state CQMGMLaunchState", 120);
        if (at < 0)
            return false;
        next = static_cast<size_t>(at) + 1;
        if (!game.Key("escape") || !game.Click("BtnPauseQuit", 10))
            continue;
        // The confirmation takes no press within the debounce window of the
        // quit's (a double click on "quit" must not confirm it): a click that
        // came that soon is made again, as a person would, until the match
        // ends.
        const size_t from = game.Lines().size();
        for (int click = 0; click < 6; ++click) {
            const bool clicked = game.Click("BtnPauseConfirm", 10);
            if (e2e::LineSince(game, from, "^final ", 3))
                return true;
            if (!clicked)
                break;
        }
    }
    return false;
}

// The client (side B) quits from the pause menu, once behind with a person
// playing its side through the panel (throwing its balls wide, so that it
// trails whatever the computer does) and once ahead with its computer (the
// host's computer throwing its balls wide, so that the client's take the
// first mene). The
// side that quits never wins: on the client's own screen the host's side has
// the match, the client's score kept. The host hears the client leave at
// once, says the match stopped and waits for no throw, though a person's
// client then sits on its awards until their button is pressed.
TEST(LanMatch, AClientThatQuitsFromThePauseNeverWinsOnEitherMachine) {
    struct Case {
        const char* name;
        bool ahead;    // the client quits ahead, else behind
        bool person;   // a person plays the client's side, else its computer
    } cases[] = {{"lan_quit_behind", false, true}, {"lan_quit_ahead", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> hostEnv;
        if (c.ahead)
            hostEnv.push_back({"TAVIRELO_TEST_AI_AIM", "wide"});
        LanPair pair = MeetInTheLobby(c.name, true, {}, kSeed, {}, !c.person, hostEnv);
        ASSERT_TRUE(pair.host->Saw("^mode 0$") && pair.client->Saw("^mode 0$")) << "the lobby did not start the match";
        e2e::GameRun& host = *pair.host;
        e2e::GameRun& client = *pair.client;
        // Menes until the client leads, or trails, as the case wants; the
        // person throws on its own turns. The lines are read in order with an
        // index of our own, so none is skipped while a throw is answered.
        int a = 0, b = 0;
        size_t next = 0;
        bool personsTurn = false;
        e2e::ProgressWatch watch(client);
        while (!(c.ahead ? b > a : b < a)) {
            ASSERT_TRUE(client.Running() && !watch.Stalled())
                << "the client never " << (c.ahead ? "led" : "trailed") << "\n" << client.Log();
            const std::vector<std::string>& lines = client.Report();
            if (next >= lines.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            const std::string line = lines[next++];
            const std::vector<std::string> w = e2e::Words(line);
            if (c.person && line == "turn 1 human") {
                personsTurn = true;
            } else if (personsTurn && (line == "throw target" || line == "throw ball")) {
                personsTurn = false;
                const bool target = line == "throw target";
                ASSERT_TRUE(target ? ThrowThroughThePanel(client, true) : ThrowWideThroughThePanel(client))
                    << client.Log();
            } else if (line.rfind("turn ", 0) == 0) {
                personsTurn = false;
            } else if (!w.empty() && w[0] == "final") {
                FAIL() << "the match ended before the client " << (c.ahead ? "led" : "trailed");
            } else if (w.size() == 3 && w[0] == "score") {
                a = std::stoi(w[1]);
                b = std::stoi(w[2]);
            }
        }
        ASSERT_TRUE(QuitFromThePause(client, next)) << client.Log();
        ASSERT_TRUE(client.Reaches("^final ", 30)) << client.Log();
        const auto quit = std::chrono::steady_clock::now();
        const Played atClient = Record(client);
        const std::vector<std::string> w = e2e::Words(atClient.final);
        ASSERT_GE(w.size(), 3u);
        const int finalA = std::stoi(w[1]), finalB = std::stoi(w[2]);
        std::cout << c.name << ": quit at " << a << "-" << b << ", the client's " << atClient.final;
        EXPECT_GT(finalA, finalB) << "the quitting side won on its own screen";
        EXPECT_EQ(finalA, 10);
        EXPECT_GE(finalB, b);
        // The host hears the client leave at once and says the match stopped;
        // it shows no score of a match that went on without it. A person's
        // client is still on its awards then: the host did not wait for the
        // client to leave its screens.
        EXPECT_TRUE(host.Reaches("^net lost LAN_DISCONNECT$", 60)) << host.Log();
        const auto heard =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit).count();
        std::cout << "; the host: " << (host.Saw("^net lost ") ? "match stopped, connection lost" : "?") << " after "
                  << heard << " ms\n";
        EXPECT_TRUE(Record(host).final.empty()) << "the host scored a match the client had left";
        if (c.person) {
            EXPECT_TRUE(client.Reaches("^state CQMGMAwardsState$", 30)) << client.Log();
            EXPECT_FALSE(client.Saw("^mode [27]$")) << "the person's client left its awards by itself";
            // A person reads the awards before pressing their button: a
            // press within the double-click time of the quit's confirmation
            // is refused as its rest.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            bool left = false;
            for (int tries = 0; tries < 3 && !left; ++tries) {
                client.Click("BtnAwardsEndMatch");
                left = client.Reaches("^mode [27]$", 20);
            }
            EXPECT_TRUE(left) << client.Log();
        }
        EXPECT_TRUE(client.Reaches("^mode [27]$", 60)) << client.Log();
        EXPECT_TRUE(host.Reaches("^mode 2$", 30)) << host.Log();
        host.Command("quit");
        client.Command("quit");
        EXPECT_TRUE(host.WaitExit(60));
        EXPECT_TRUE(client.WaitExit(60));
    }
}

// One machine is killed by its process id mid-match; the other reaches the
// network-lost state within seconds and goes back to the main menu: by
// itself when the computer plays there (nobody to press the message's
// button), by the button when a person waits for its turn. The host loses
// its client, or the client its host.
TEST(LanMatch, AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu) {
    struct Case {
        const char* name;
        bool clientDies;
        bool attended;   // a person plays at the host
    } cases[] = {
        {"lan_drop", true, false},
        {"lan_drop_attended", true, true},
        {"lan_host_drop", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanPair pair = MeetInTheLobby(c.name, !c.attended);
        ASSERT_TRUE(pair.host->Saw("^mode 0$") && pair.client->Saw("^mode 0$")) << "the lobby did not start the match";
        e2e::GameRun& host = *pair.host;
        if (c.attended) {
            ASSERT_TRUE(host.WaitFor("^turn 0 human$", 180)) << host.Log();
        } else {
            // A few throws in: both machines are in the menes.
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(host.WaitFor("^state CQMGMLaunchState$", 180)) << host.Log();
        }
        e2e::GameRun& dying = c.clientDies ? *pair.client : host;
        e2e::GameRun& survivor = c.clientDies ? host : *pair.client;
        ASSERT_TRUE(dying.Running());
        dying.Stop();

        // Read on the survivor's own clock, which a loaded machine does not
        // stretch: its frames are the players' seconds.
        uint32_t killed = 0, back = 0;
        ASSERT_TRUE(survivor.Clock(killed)) << survivor.Log();
        EXPECT_TRUE(survivor.Reaches("^state CQMGMNetLostState$", 60)) << survivor.Log();
        if (c.attended) {
            EXPECT_TRUE(survivor.Click("ButtonValid"));
        }
        EXPECT_TRUE(survivor.Reaches("^mode 2$", 60)) << survivor.Log();
        ASSERT_TRUE(survivor.Clock(back)) << survivor.Log();
        EXPECT_LE(back - killed, 10000u) << "the match took " << back - killed << " ms of the game's clock to give up";
        EXPECT_TRUE(survivor.Running()) << "the game ended instead of going back to the menu";

        survivor.Command("quit");
        EXPECT_TRUE(survivor.WaitExit(60));
    }
}

}  // namespace
