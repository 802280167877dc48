// The game started through the end-to-end driver: the boot screens lead to
// the demo menu, or with "--main-menu" to the full game's main menu; a click
// sent by window name goes through the real window-system input to the GUI;
// names typed from outside keep every letter, on a French layout and fast on a US one.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kBootMode = 1, kMainMenu = 2, kDemoMenu = 7, kOptions = 8;

struct BootCase {
    const char* name;
    std::vector<std::string> args;
    int expectedMode;
};

TEST(Launch, TheBootScreensLeadToTheMenuTheCommandLineNames) {
    const BootCase cases[] = {{"demo", {}, kDemoMenu}, {"full", {"--main-menu"}, kMainMenu}};
    for (const BootCase& c : cases) {
        e2e::GameRun game(std::string("boot_") + c.name);
        game.FixedStepMs(50);
        for (const std::string& arg : c.args)
            game.Arg(arg);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitFor("^mode " + std::to_string(kBootMode) + "$", 120)) << game.Log();
        std::string next;
        ASSERT_TRUE(game.WaitFor("^mode ", 120, &next)) << game.Log();
        EXPECT_EQ(next, "mode " + std::to_string(c.expectedMode)) << c.name;
        // The menu a player lands in shows every button with its word: no
        // empty button (the demo has no training and hides its button).
        const std::filesystem::path menu = game.Screenshot(std::string("menu_") + c.name + ".png");
        ASSERT_FALSE(menu.empty()) << c.name;
        EXPECT_TRUE(e2e::FrameProblems(menu).empty()) << e2e::Describe(e2e::FrameProblems(menu));
        game.Command("quit");
        ASSERT_TRUE(game.WaitExit(60)) << c.name;
        EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == 0) << c.name;
    }
}

TEST(Launch, AClickByWindowNameReachesTheMenuButton) {
    e2e::GameRun game("click");
    game.StartMode(kMainMenu);
    game.FixedStepMs(20);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^mode 2$", 120)) << game.Log();
    EXPECT_FALSE(game.Click("NoSuchWindow"));
    ASSERT_TRUE(game.Click("btn_option")) << game.Log();
    // The new mode may come before the click's answer (the button acts on
    // the press or the release).
    const std::string options = "^mode " + std::to_string(kOptions) + "$";
    EXPECT_TRUE(game.Saw(options) || game.WaitFor(options, 60));
    const std::filesystem::path shot = game.Screenshot("options.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

// The texts of windows as a screenshot's layout has them.
std::vector<std::string> TextsShown(e2e::GameRun& game, const std::string& file, const std::string& prefix,
                                    const std::string& suffix, int rows) {
    std::vector<std::string> texts;
    e2e::FrameLayout layout;
    if (game.Screenshot(file).empty() || !layout.Load(e2e::LayoutOf(game.ControlDir() / file)))
        return texts;
    for (int n = 1; n <= rows; ++n) {
        const e2e::LaidWindow* w = layout.Window(prefix + std::to_string(n) + suffix);
        texts.push_back(w ? w->text : "<none>");
    }
    return texts;
}

struct TypedName {
    const char* name;
    int delayMs;
};

// A fresh game on the given keyboard layout, at the quick match's player
// rows: each name typed from outside the game (xdotool type) into a row of
// its own. A letter the layout lacks ("ë" on a French or a US keyboard) comes
// through a spare key bound for it, as a remote desktop or a paste sends it.
void TypeIntoRows(e2e::GameRun& game, const std::string& layout, const std::vector<TypedName>& rows) {
    game.StartMode(3);   // the quick match's screens
    game.FixedStepMs(20);
    game.Env("TAVIRELO_TEST_REAL_TIME", "1");
    game.Env("LC_ALL", "C.UTF-8");
    game.KeyboardLayout(layout);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^menu 0$", 120)) << game.Log();
    ASSERT_TRUE(game.Click("BtnLocal")) << game.Log();
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 1")) << game.Log();
    ASSERT_TRUE(game.Click("BtnP" + std::to_string(rows.size()))) << game.Log();
    // The keys go to the window with the keyboard focus.
    ASSERT_TRUE(game.Key("Shift_L")) << game.Log();
    for (size_t n = 1; n <= rows.size(); ++n) {
        ASSERT_TRUE(game.Click("BtnP" + std::to_string(n) + "Mod")) << game.Log();
        ASSERT_TRUE(game.OutsideType(rows[n - 1].name, rows[n - 1].delayMs));
        ASSERT_TRUE(game.Queue({"wait 300"})) << game.Log();
    }
}

std::vector<std::string> NamesOf(const std::vector<TypedName>& rows) {
    std::vector<std::string> names;
    for (const TypedName& row : rows)
        names.push_back(row.name);
    return names;
}

// On a French desktop, four names typed 40 to 120 ms a key: every letter is
// kept on the rows and on the team screen.
TEST(Launch, NamesTypedFromOutsideOnAFrenchLayoutKeepEveryLetter) {
    const std::vector<TypedName> rows = {{"Zoë", 40}, {"Chloë", 120}, {"Zoë", 80}, {"Léa", 60}};
    e2e::GameRun game("typed_names");
    ASSERT_NO_FATAL_FAILURE(TypeIntoRows(game, "fr", rows));
    const std::vector<std::string> typed = NamesOf(rows);
    EXPECT_EQ(TextsShown(game, "typed_rows.png", "TxtP", "", 4), typed);
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 2")) << game.Log();
    // Doubles between French regions: the game type, the regions' map, then
    // a region for each team.
    game.Click("BtnDoublette", 5);
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 3")) << game.Log();
    game.Click("BtnFrance", 5);
    ASSERT_TRUE(e2e::ClickUntil(game, "BtnValid", "menu 4")) << game.Log();
    // (a region chosen leaves the list: the next click picks another).
    for (int team = 0; team < 8 && !game.Saw("^menu 5$"); ++team) {
        game.Click("RegionListBox", 5);
        game.Click("BtnValid", 5);
        game.Reaches("^menu 5$", 3);
    }
    ASSERT_TRUE(game.Saw("^menu 5$")) << game.Log();
    EXPECT_EQ(TextsShown(game, "typed_teams.png", "BtnP", "", 4), typed);
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

// On a US desktop at 20 ms a key, a remote desktop's or a paste's pace: the
// spare key stays bound for 10 ms only. The first such letter of a fresh game
// and one inside a name are kept.
TEST(Launch, NamesTypedFastFromOutsideOnAUsLayoutKeepEveryLetter) {
    const std::vector<TypedName> rows = {{"Zoë", 20}, {"Noël", 20}};
    e2e::GameRun game("typed_names_us");
    ASSERT_NO_FATAL_FAILURE(TypeIntoRows(game, "us", rows));
    EXPECT_EQ(TextsShown(game, "typed_rows_us.png", "TxtP", "", 2), NamesOf(rows));
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
}

}  // namespace
