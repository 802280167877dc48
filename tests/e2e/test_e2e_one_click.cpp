// A person's pointer on screens that follow one another: a double click on a
// cup's first tournament screen, and on a match's "Continuer" over the next
// throw's angle buttons, sent from outside the game as a person's (xdotool,
// 100 ms between the clicks), moves one screen; and the start button held
// while the pause opens, let go under it and the pause left, starts the
// throw over without "Trop loin" or its penalty; held and slid off the
// button before letting go, it ends the power gauge as on the button. A
// burst of Escape, struck from outside as a person's keys, toggles the pause
// of a match and of a drill once, whatever the frame rate.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kMainMenu = 2, kMatch = 0, kCupMenus = 5;

size_t Count(const e2e::GameRun& game, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : game.Lines())
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(OneClick, ADoubleClickOnACupsFirstTournamentScreenMovesOneScreen) {
    e2e::GameRun game("one_click_cup");
    game.Seed(7);
    game.Arg("--main-menu");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^mode " + std::to_string(kMainMenu) + "$", 120)) << game.Log();
    ASSERT_TRUE(game.Click("btn_competition"));
    ASSERT_TRUE(game.Click("btn_coupe"));
    ASSERT_TRUE(game.Reaches("^mode " + std::to_string(kCupMenus) + "$", 60)) << game.Log();
    ASSERT_TRUE(game.Click("Slot1"));
    ASSERT_TRUE(game.Click("BtnCreate"));
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 1")) << game.Log();
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 2")) << game.Log();
    ASSERT_TRUE(game.Click("BtnFaceToFace"));
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 3")) << game.Log();
    ASSERT_TRUE(game.Click("BtnFrance"));
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 4")) << game.Log();
    ASSERT_TRUE(game.Click("RegionListBox"));
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 5")) << game.Log();
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 6")) << game.Log();
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "mode " + std::to_string(kMatch))) << game.Log();

    // The cup opens on its last sixteen, then its result tree, then the match.
    ASSERT_TRUE(game.Reaches("^tournament screen 9 5$", 180)) << game.Log();
    ASSERT_TRUE(game.Queue({"wait 1000"})) << game.Log();
    ASSERT_TRUE(game.OutsideClicks("BtnValid", 2, 100)) << game.Log();
    ASSERT_TRUE(game.Reaches("^tournament screen 10 6$", 60)) << game.Log();
    ASSERT_TRUE(game.Queue({"wait 3000"})) << game.Log();
    const std::filesystem::path tree = game.Screenshot("after_double_click.png");
    EXPECT_FALSE(tree.empty());
    EXPECT_EQ(Count(game, "tournament screen "), 2u) << game.Log();
    EXPECT_EQ(Count(game, "state CQMGMIntroState"), 0u) << game.Log();
    // One more click, begun on the tree as drawn, goes on to the match.
    ASSERT_TRUE(game.OutsideClicks("BtnValid", 1, 100)) << game.Log();
    EXPECT_TRUE(game.Reaches("^state CQMGMIntroState$", 120)) << game.Log();
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

// The angle pictures of the panel in a screenshot that are drawn chosen.
std::vector<std::string> ChosenAngles(const std::filesystem::path& shot) {
    e2e::FrameLayout layout;
    if (!layout.Load(e2e::LayoutOf(shot)))
        return {"no layout for " + shot.string()};
    std::vector<std::string> chosen;
    for (const char* name : {"Hud_angle1", "Hud_angle2", "Hud_angle3"}) {
        const e2e::LaidElement* angle = layout.Element(name);
        if (angle && angle->material.size() > 2 && angle->material.compare(angle->material.size() - 2, 2, "_S") == 0)
            chosen.push_back(name);
    }
    return chosen;
}

// A hot-seat match: each result is left with a person's double click on
// "Continuer", on the part of the button that lies over the next panel's
// third angle ("Plombee"). The next player's panel comes up with no angle
// chosen and the start button does nothing; a single click goes on at once.
TEST(OneClick, ADoubleClickOnContinueChoosesNothingForTheNextPlayer) {
    const int kDoubleClicks = 5;
    e2e::GameRun game("one_click_continue");
    ASSERT_TRUE(e2e::StartAtDemoMenu(game, 20261213)) << game.Log();
    ASSERT_TRUE(game.Tap("btn_quickMatch")) << game.Log();   // "2 joueurs"
    ASSERT_TRUE(e2e::WaitHumanTurn(game, 180)) << game.Log();

    e2e::GameRun::Spot angle3;
    int doubleClicks = 0, checkedPanels = 0;
    bool singleClickDone = false, panelToCheck = false;
    e2e::ProgressWatch watch(game);
    size_t next = 0;
    while (!singleClickDone && !watch.Stalled() && game.Running()) {
        const std::vector<std::string> lines = game.Lines();
        if (next >= lines.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const std::string line = lines[next++];
        if (line == "throw target" || line == "throw ball") {
            if (angle3.x < 0) {
                ASSERT_TRUE(game.Locate("BtnAngle3", angle3)) << game.Log();
            }
            if (panelToCheck) {
                panelToCheck = false;
                // The panel as the next player sees it, then the start
                // button pressed before choosing anything.
                const std::string file = "continue_panel_" + std::to_string(doubleClicks) + ".png";
                const size_t gauges = Count(game, "gauge start");
                ASSERT_TRUE(game.Queue({"wait 600", "screenshot " + file, "tap BtnStart", "wait 600"})) << game.Log();
                EXPECT_EQ(ChosenAngles(game.ControlDir() / file), std::vector<std::string>()) << file;
                EXPECT_EQ(Count(game, "gauge start"), gauges) << game.Log();
                ++checkedPanels;
            }
            const int holdMs = line == "throw target" ? 700 : 600;
            ASSERT_TRUE(game.Queue({"tap BtnPointer", "tap BtnAngle2", "press BtnStart",
                                    "wait " + std::to_string(holdMs), "release", "wait 400", "tap BtnStart"},
                                   120))
                << game.Log();
        } else if (line.rfind("result ball ", 0) == 0) {
            // The target ball's result goes on by itself; a ball's waits
            // for "Continuer".
            e2e::GameRun::Spot button;
            if (!game.Queue({"wait 800"}) || !game.Locate("BtnQuitReplay", button, 10))
                continue;
            e2e::GameRun::Spot over = button;
            over.x = angle3.x;
            over.screenX = angle3.screenX;
            if (doubleClicks < kDoubleClicks) {
                ASSERT_TRUE(game.OutsideClicksAt(over, 2, 100)) << game.Log();
                ++doubleClicks;
                panelToCheck = true;
            } else {
                ASSERT_TRUE(game.OutsideClicksAt(over, 1, 100)) << game.Log();
                EXPECT_TRUE(game.WaitFor("^state CQMGMLaunchState$", 10)) << game.Log();
                singleClickDone = true;
            }
        } else if (line == "frame FramePigLaunchError") {
            EXPECT_TRUE(game.Click("ButtonOK"));
        } else if (line == "frame FramePigIsOut") {
            EXPECT_TRUE(game.Click("ButtonValidPigOut"));
        }
    }
    EXPECT_EQ(checkedPanels, kDoubleClicks) << game.Log();
    EXPECT_TRUE(singleClickDone) << game.Log();
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

TEST(OneClick, AHoldLetGoUnderThePauseStartsTheThrowOverWithoutAPenalty) {
    e2e::GameRun game("one_click_pause_hold");
    ASSERT_TRUE(e2e::StartAtDemoMenu(game, 20261210)) << game.Log();
    ASSERT_TRUE(game.Tap("btn_competition")) << game.Log();
    ASSERT_TRUE(e2e::WaitHumanTurn(game, 180)) << game.Log();
    // The gauge climbs 360 ms, the pause opens over it (Escape), the button
    // comes up under the pause, and "Retour" leaves it; game time stands
    // still under the pause, then 3 s go by.
    ASSERT_TRUE(game.Queue({"tap BtnPointer", "tap BtnAngle2", "press BtnStart", "wait 360", "key Escape",
                            "release", "screenshot pause_hold_paused.png", "click BtnPauseBack", "wait 3000",
                            "screenshot pause_hold_after.png"},
                           180))
        << game.Log();
    EXPECT_TRUE(game.Saw("^gauge restart hold broken$")) << game.Log();
    EXPECT_FALSE(game.Saw("^gauge restart past top$")) << game.Log();
    e2e::FrameLayout after;
    ASSERT_TRUE(after.Load(e2e::LayoutOf(game.ControlDir() / "pause_hold_after.png")));
    const e2e::LaidWindow* notice = after.Window("TextThrowOutcome");
    ASSERT_NE(notice, nullptr) << "the restart is not said";
    EXPECT_TRUE(notice->text == "Pause : appuyez encore" || notice->text == "Paused: press again") << notice->text;
    // The throw is the player's again: a hold and a release make it.
    ASSERT_TRUE(game.Queue({"press BtnStart", "wait 600", "release", "wait 400", "tap BtnStart"}, 120)) << game.Log();
    EXPECT_TRUE(game.Reaches("^state CQMGMLaunchResultState$", 120)) << game.Log();
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

// The start button held 0.4 s, the pointer slid onto the next angle button
// and the button let go there 0.2 s later: the power gauge stops as on the
// start button and the balance gauge runs, with no "Trop loin" 2 s after the
// press; a click on the start button then throws. Before, the release was
// never read and the gauge ran to the top, tiring the thrower.
TEST(OneClick, AHoldLetGoOffTheStartButtonEndsThePowerGaugeAsOnIt) {
    e2e::GameRun game("one_click_off_button");
    ASSERT_TRUE(e2e::StartAtDemoMenu(game, 20261210)) << game.Log();
    ASSERT_TRUE(game.Tap("btn_competition")) << game.Log();
    ASSERT_TRUE(e2e::WaitHumanTurn(game, 180)) << game.Log();
    ASSERT_TRUE(game.Queue({"tap BtnPointer", "tap BtnAngle2", "press BtnStart", "wait 400", "move BtnAngle3",
                            "wait 200", "release", "wait 2500", "screenshot off_button_after.png"},
                           180))
        << game.Log();
    EXPECT_TRUE(game.Saw("^gauge start angle 2$")) << game.Log();
    EXPECT_FALSE(game.Saw("^gauge restart ")) << game.Log();
    e2e::FrameLayout after;
    ASSERT_TRUE(after.Load(e2e::LayoutOf(game.ControlDir() / "off_button_after.png")));
    EXPECT_EQ(after.Window("TextThrowOutcome"), nullptr) << "a restart is said";
    ASSERT_TRUE(game.Queue({"tap BtnStart"}, 60)) << game.Log();
    EXPECT_TRUE(game.Reaches("^state CQMGMLaunchResultState$", 120)) << game.Log();
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

// How many times the log says the pause opened or closed.
size_t Toggles(const e2e::GameRun& game, const std::string& what) {
    const std::string log = game.Log();
    size_t n = 0;
    for (const char* state : {"paused", "resumed"})
        for (size_t at = log.find(what + " => " + state); at != std::string::npos;
             at = log.find(what + " => " + state, at + 1))
            ++n;
    return n;
}

// The times the game gave the Escape presses it read ("pause key <ms>").
std::vector<long long> PressTimes(const e2e::GameRun& game) {
    std::vector<long long> times;
    for (const std::string& line : game.Lines())
        if (line.rfind("pause key ", 0) == 0)
            times.push_back(std::stoll(line.substr(10)));
    return times;
}

// Escape bursts from outside the game, each left to settle 1.8 s: each
// toggles the pause once; the last two presses, 0.6 s apart, open and close
// it. A burst that did not reach the game as sent (every press, at its
// spacing within 150 ms: a loaded machine may hold xdotool back) is sent
// again. Returns the toggles of each burst, "presses x spacing -> toggles".
std::string EscapeBursts(e2e::GameRun& game, const std::string& what) {
    const struct {
        int presses, delayMs;
        size_t toggles;
    } bursts[] = {{2, 40, 1}, {4, 40, 1}, {6, 40, 1}, {8, 40, 1}, {3, 100, 1}, {8, 100, 1}, {2, 600, 2}};
    std::string table;
    // The keys go to the window with the keyboard focus: the test channel's
    // key gives it (a key no drill or match reads).
    EXPECT_TRUE(game.Key("Shift_L")) << game.Log();
    for (const auto& b : bursts) {
        bool sent = false;
        size_t toggles = 0;
        for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
            const size_t before = Toggles(game, what);
            const size_t pressed = PressTimes(game).size();
            EXPECT_TRUE(game.OutsideKeys(std::vector<std::string>(size_t(b.presses), "Escape"), b.delayMs));
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
            toggles = Toggles(game, what) - before;
            const std::vector<long long> times = PressTimes(game);
            sent = times.size() == pressed + size_t(b.presses);
            for (size_t i = pressed + 1; sent && i < times.size(); ++i)
                sent = std::abs(times[i] - times[i - 1] - b.delayMs) <= 150;
            // Leave the game unpaused for the next try.
            if (!sent && toggles % 2) {
                EXPECT_TRUE(game.OutsideKeys({"Escape"}, 0));
            }
            if (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        EXPECT_TRUE(sent) << b.presses << " presses " << b.delayMs << " ms apart never reached the game as sent\n"
                          << game.Log();
        char row[64];
        std::snprintf(row, sizeof row, "%d x %d ms -> %zu; ", b.presses, b.delayMs, toggles);
        table += row;
        EXPECT_EQ(toggles, b.toggles) << b.presses << " presses " << b.delayMs << " ms apart";
    }
    // An even number of toggles: the game goes on unpaused.
    EXPECT_EQ(Toggles(game, what) % 2, 0u) << game.Log();
    return table;
}

// The frame step runs at the wall clock's pace: a 100 ms step is a machine
// drawing ten frames a second.
void PaceAt(e2e::GameRun& game, unsigned stepMs) {
    game.FixedStepMs(stepMs);
    game.Env("TAVIRELO_TEST_REAL_TIME", "1");
}

TEST(OneGesture, AnEscapeBurstTogglesTheMatchPauseOnceAtTheHumansTurn) {
    e2e::GameRun game("escape_burst_match");
    game.Seed(20261210);
    game.Toss(0);
    PaceAt(game, 100);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^mode 7$", 120)) << game.Log();
    ASSERT_TRUE(game.Tap("btn_competition")) << game.Log();
    ASSERT_TRUE(e2e::WaitHumanTurn(game, 180)) << game.Log();
    std::printf("match, 100 ms frames: %s\n", EscapeBursts(game, "ApplyPause()").c_str());
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

TEST(OneGesture, AnEscapeBurstTogglesTheDrillPauseOnceAtAnyFrameRate) {
    for (const unsigned step : {16u, 100u}) {
        e2e::GameRun game("escape_burst_drill_" + std::to_string(step));
        game.Seed(7);
        PaceAt(game, step);
        game.StartMode(9);
        game.Match({"TRAININGPARAMS.TrainingType=2"});
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.Reaches("^state CTrainingGMMainState$", 120)) << game.Log();
        ASSERT_TRUE(game.Queue({"wait 500"})) << game.Log();
        std::printf("drill, %u ms frames: %s\n", step, EscapeBursts(game, "TogglePause()").c_str());
        game.Command("quit");
        EXPECT_TRUE(game.WaitExit(60));
    }
}

}  // namespace
