// The main, demo and options menus on the Null renderer: pages, the modes the
// buttons lead to, the settings they write, the demo's end screens.
#include "DoubleClickAttempts.h"
#include "MenuSoundRecorder.h"
#include "MenuTestUtil.h"

#include <CKEMSceneGraph.h>
#include <CLangDB.h>
#include <CMenuDemoGameMode.h>
#include <CMenuMainGameMode.h>
#include <CMenuOptionsGameMode.h>
#include <CSoundMgr.h>
#include <GameDifficulty.h>
#include <GraphicSettings.h>
#include <HalTimer.h>
#include <MenuModes.h>
#include <StartupSettings.h>

#include <memory>
#include <string>

namespace {

// Returns the window's text, or "<no window>" when the layout lacks it, so a missing window fails
// the comparison with a readable value instead of dereferencing null.
std::string Text(const char* window) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    return w ? std::string(w->getText().c_str()) : std::string("<no window>");
}

std::string SettingText(const char* name) {
    CEnvironmentVariable* v = gSceneMgr.GetEnvironment().Find("SETTINGS", name);
    const char* text = v ? v->GetString() : nullptr;
    return text ? text : "<none>";
}

// Adds nothing to MenuTest; the main-menu tests run on its setup and teardown unchanged.
class MainMenu : public MenuTest {};

}  // namespace

// Seeds five sections that Init must treat differently. SETTINGS and GAME hold user data and
// survive, the three parameter sections are emptied, and the selected difficulty is copied into
// the current one.
TEST_F(MainMenu, InitDropsEarlierParametersKeepsUserSectionsAndShowsTheFirstPage) {
    CEnvironment& env = gSceneMgr.GetEnvironment();
    env.GetVariable("QUICKMATCHPARAMS", "Team_0", true)->SetInt(4);
    env.GetVariable("SETTINGS", "sound_vol", true)->SetInt(4);
    env.GetVariable("GAMEPARAMS", "QuickMatch", true)->SetInt(1);
    env.GetVariable("GAME", "player_name", true)->SetString("Fanny");
    env.GetVariable("TRAININGPARAMS", "type", true)->SetString("x");
    g_SelectedDifficulty = 2;
    g_CurrentDifficulty = 0;

    // The constructor argument becomes the previous mode value, while the main menu reports its
    // own mode value as 1.
    CMenuMainGameMode menu(9);
    EXPECT_EQ(menu.GetPreviousModeValue(), 9);
    EXPECT_EQ(menu.GetModeValue(), 1);
    EXPECT_TRUE(menu.Init());
    // Init copied g_SelectedDifficulty (2) over the 0 set above.
    EXPECT_EQ(g_CurrentDifficulty, 2);
    // The user's settings file is saved from "SETTINGS" and "GAME" at shutdown.
    EXPECT_EQ(Int("SETTINGS", "sound_vol"), 4);
    EXPECT_STREQ(Find("GAME", "player_name")->GetString(), "Fanny");
    // Every name is looked up in every dropped section, nine lookups in all. So an entry that
    // survived under any of the three sections fails here.
    for (const char* section : {"QUICKMATCHPARAMS", "GAMEPARAMS", "TRAININGPARAMS"})
        for (const char* name : {"Team_0", "QuickMatch", "type"})
            EXPECT_EQ(Find(section, name), nullptr) << section << "/" << name;
    // Four entries remain, consistent with the two kept user values plus the two QUICKMATCHPARAMS
    // flags that Init writes at 0 and that are checked next.
    EXPECT_EQ(env.GetCount(), 4);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "PILE_OU_FACE"), 0);
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "FROM_PREVIOUS_GAME"), 0);
    // Only the first page shows after Init; the quit and competition pages exist but are hidden.
    EXPECT_TRUE(Visible("FrameBegin"));
    EXPECT_FALSE(Visible("FrameQuit"));
    EXPECT_FALSE(Visible("FrameCarrChampCoupe"));
    EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "TitleScreen");
    // Expected texts come from the language table through GetText, so these checks hold whatever
    // language is current.
    EXPECT_EQ(Text("btn_quickMatch"), GetText("QUICKMATCH"));
    EXPECT_EQ(Text("FrameText"), GetText("SURE_TO_QUIT"));
    EXPECT_EQ(Text("btn_quitter2"), GetText("QUIT"));
    EXPECT_EQ(gInputMgr.GetKeyMapping(0), 1);
    // Exit returns true and destroys the menu's windows, which is why the first page can no longer
    // be found.
    EXPECT_TRUE(menu.Exit());
    EXPECT_EQ(Window("FrameBegin"), nullptr);
}

// Escape opens the quit page only on the frame where the key goes down. Holding it or releasing it
// does nothing, and the page buttons switch frames without finishing the mode.
TEST_F(MainMenu, PagesFollowTheButtonsAndEscapeOnlyOnKeyDown) {
    CMenuMainGameMode menu(-1);
    menu.Init();
    Click("btn_competition");
    EXPECT_FALSE(Visible("FrameBegin"));
    EXPECT_TRUE(Visible("FrameCarrChampCoupe"));

    // Escape from the competition page asks; "NO" goes to the first page.
    Escape(true);
    // The key is read in Update, not in a GUI callback, so nothing changes until this frame runs.
    menu.Update();
    EXPECT_TRUE(Visible("FrameQuit"));
    EXPECT_FALSE(Visible("FrameCarrChampCoupe"));
    // The quit page swaps the background overlay, and returning to the first page swaps it back to
    // the title screen.
    EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "CMenuQuit");
    Click("BtnReturn");
    EXPECT_TRUE(Visible("FrameBegin"));
    EXPECT_FALSE(Visible("FrameQuit"));
    EXPECT_FALSE(Visible("FrameCarrChampCoupe"));
    EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "TitleScreen");

    // Held down, the key does not ask again.
    Escape(true);
    menu.Update();
    EXPECT_FALSE(Visible("FrameQuit"));
    Escape(false);
    menu.Update();
    EXPECT_FALSE(Visible("FrameQuit"));
    EXPECT_FALSE(menu.IsFinished());

    // From the competition page, btn_menu leads back to the first page without finishing the mode.
    Click("btn_competition");
    Click("btn_menu");
    EXPECT_TRUE(Visible("FrameBegin"));
    EXPECT_FALSE(Visible("FrameCarrChampCoupe"));
}

// A person's double click through the input channels, 100 ms between the
// presses, on each button that shows another page of the menu: the pages
// share their places ("Coupe" lies under "Competition", "Options" under
// "Accueil"), and the second click stays on the page the first one left.
TEST_F(MainMenu, ADoubleClickOnAPageButtonMovesOnePage) {
    // One row per page button: the page to open first (null means stay on the first page), the
    // button clicked twice, and the only page that may show afterwards.
    const struct {
        const char* from;   // the button that opens the starting page, if any
        const char* button;
        const char* page;
    } cases[] = {
        {nullptr, "btn_competition", "FrameCarrChampCoupe"},
        {"btn_competition", "btn_menu", "FrameBegin"},
        {nullptr, "btn_quitter", "FrameQuit"},
        {"btn_competition", "btn_quitter2", "FrameQuit"},
        {"btn_quitter", "BtnReturn", "FrameBegin"},
    };
    BurstPointerScope pointer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::unique_ptr<CMenuMainGameMode> made;
        DoubleClickAttempts attempts;
        // Each attempt exits and rebuilds the menu from scratch, so no page left by a failed
        // attempt carries over. Start and Stop bracket the two clicks so that Again can judge what
        // happened between them.
        while (attempts.Again()) {
            if (made)
                made->Exit();
            made.reset();
            made = std::make_unique<CMenuMainGameMode>(-1);
            CMenuMainGameMode& menu = *made;
            ASSERT_TRUE(menu.Init());
            // One game frame: the GUI update fires the button handlers first, then the menu update
            // sees the page they chose in the same frame.
            const auto frame = [&menu] {
                gGUIMgr.Update();
                menu.Update();
            };
            if (c.from)
                Click(c.from);
            // The pointer is moved over the button and two frames pass before any press, so hover
            // is registered on a drawn page.
            BurstPointer::Over(*Window(c.button));
            frame();
            frame();   // the page drawn: the player sees it, then clicks twice
            BurstPointer::PastDoubleClick();
            attempts.Start();
            // First click: a press frame, then a release frame.
            for (const bool down : {true, false}) {
                BurstPointer::down = down;
                frame();
            }
            PlatSleep(100);
            // Second click 100 ms later, then two idle frames so that a page change or mode choice
            // made late would still show.
            for (const bool down : {true, false, false, false}) {
                BurstPointer::down = down;
                frame();
            }
            attempts.Stop();
        }
        CMenuMainGameMode& menu = *made;
        // In the first case a second click that reached btn_coupe, lying under btn_competition,
        // would finish the menu with the cup mode. The message prints that mode id.
        EXPECT_FALSE(menu.IsFinished()) << "next mode " << menu.GetNextModeId();
        // Exactly one page may be visible, the one in the row; the comparison is true only for
        // that page.
        for (const char* page : {"FrameBegin", "FrameCarrChampCoupe", "FrameQuit"})
            EXPECT_EQ(Visible(page), std::string(page) == c.page) << page;
        menu.Exit();
    }
}

// Each mode button finishes the menu and names its mode. Only the career button also writes
// backFromMatch and QuickMatch, both 0, into QUICKMATCHPARAMS; the others must leave both absent.
TEST_F(MainMenu, ModeButtonsNameTheNextMode) {
    const struct {
        const char* button;
        int next;
    } cases[] = {
        {"btn_quickMatch", GAME_MODE_QUICK_MATCH_MENUS}, {"btn_entrainement", GAME_MODE_TRAINING_MENUS},
        {"btn_option", GAME_MODE_OPTIONS},               {"BtnQuit", GAME_MODE_NONE},
        {"btn_carriere", GAME_MODE_CAREER_MENUS},        {"btn_champoinnat", GAME_MODE_CHAMPIONSHIP_MENUS},
        {"btn_coupe", GAME_MODE_CUP_MENUS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        CMenuMainGameMode menu(-1);
        menu.Init();
        EXPECT_FALSE(menu.IsFinished());
        Click(c.button);
        EXPECT_TRUE(menu.IsFinished());
        EXPECT_EQ(menu.GetNextModeId(), c.next);
        const bool career = std::string(c.button) == "btn_carriere";
        EXPECT_EQ(Find("QUICKMATCHPARAMS", "backFromMatch") != nullptr, career);
        EXPECT_EQ(Find("QUICKMATCHPARAMS", "QuickMatch") != nullptr, career);
        if (career) {
            EXPECT_EQ(Int("QUICKMATCHPARAMS", "backFromMatch"), 0);
            EXPECT_EQ(Int("QUICKMATCHPARAMS", "QuickMatch"), 0);
        }
        menu.Exit();
    }
}

// The factory returns an owned mode for the three menu ids and null for any other id. The main
// menu's value is 1, the demo's equals its id and the options' is 0, and the second argument
// always becomes the previous mode value.
TEST_F(MainMenu, FactoryBuildsTheMenuModes) {
    const struct {
        int id;
        int modeValue;
    } cases[] = {{GAME_MODE_MAIN_MENU, 1}, {GAME_MODE_DEMO_MENU, GAME_MODE_DEMO_MENU}, {GAME_MODE_OPTIONS, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<CGameMode> mode(CreateMenuMode(c.id, 5));
        ASSERT_NE(mode, nullptr) << c.id;
        EXPECT_EQ(mode->GetModeValue(), c.modeValue);
        EXPECT_EQ(mode->GetPreviousModeValue(), 5);
    }
    EXPECT_EQ(CreateMenuMode(GAME_MODE_BOOT, 5), nullptr);
    EXPECT_EQ(CreateMenuMode(GAME_MODE_QUICK_MATCH, 5), nullptr);
}

// The session is restarted without the scheme, so no layout can load. Each menu must still Init,
// take input and update, and name the missing layout file in the log.
TEST_F(MainMenu, MissingLayoutIsLoggedAndTheMenusStillRun) {
    // Without the scheme no window type is known: the layouts cannot load.
    mSession.Stop();
    ASSERT_TRUE(mSession.Start(gGUIMgr));
    LogCapture log;
    CMenuMainGameMode menu(-1);
    EXPECT_TRUE(menu.Init());
    Escape(true);
    menu.Update();
    EXPECT_TRUE(log.Has({"tavirelo_menu0.layout", "missing"}));
    // Even with no windows, the main menu's Init writes its QUICKMATCHPARAMS flag at 0.
    EXPECT_EQ(Int("QUICKMATCHPARAMS", "PILE_OU_FACE"), 0);
    menu.Exit();

    CMenuDemoGameMode demo(-1);
    EXPECT_TRUE(demo.Init());
    demo.Update();

    std::unique_ptr<CMenuOptionsGameMode> options(new CMenuOptionsGameMode(-1));
    EXPECT_TRUE(options->Init());
    EXPECT_TRUE(log.Has({"CMenuOptions.layout", "missing"}));
}

// ---- demo menu ----

namespace {

// Fixes the game clock at second 100 with a zero delta, so each test starts from a known time. It
// also saves the current language and restores it in TearDown, because some tests switch it.
class DemoMenu : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mLanguage = CLangDB::Instance().GetCurrentLanguage();
        gTimer.mGameTimeSec = 100;
        gTimer.mGameDeltaS = 0.0f;
    }
    void TearDown() override {
        CLangDB::Instance().SetCurrentLanguage(mLanguage);
        MenuTest::TearDown();
    }
    // One frame `delta` seconds long ending at whole second `now`.
    void Frame(CMenuDemoGameMode& demo, uint32_t now, float delta) {
        gTimer.mGameTimeSec = now;
        gTimer.mGameDeltaS = delta;
        demo.Update();
    }
    // Only a default; SetUp overwrites it with the language in force.
    unsigned int mLanguage = 1;
};

}  // namespace

// The demo menu binds four buttons over its own title: one player, two players, options and quit.
// The training button is hidden, and clicks on it or on career do nothing.
TEST_F(DemoMenu, InitBindsFourButtonsOverTheDemoTitle) {
    CMenuDemoGameMode demo(1);
    EXPECT_EQ(demo.GetModeValue(), GAME_MODE_DEMO_MENU);
    EXPECT_TRUE(demo.Init());
    EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "TitleScreenDemo");
    EXPECT_EQ(Text("btn_competition"), GetText("DEMO_ONE_PLAYER"));
    EXPECT_EQ(Text("btn_quickMatch"), GetText("DEMO_TWO_PLAYER"));
    EXPECT_FALSE(Visible("btn_entrainement")) << "the demo has no training: no empty button";
    EXPECT_TRUE(Visible("FrameBegin"));
    EXPECT_FALSE(Visible("FrameQuit"));
    Click("btn_entrainement");
    Click("btn_carriere");
    EXPECT_FALSE(demo.IsFinished()) << "the other buttons have no handler";
    Click("btn_option");
    EXPECT_EQ(demo.GetNextModeId(), GAME_MODE_OPTIONS);
}

// The one-player preset writes these exact QUICKMATCHPARAMS values, sets GAMEPARAMS QuickMatch to
// 1, names player 1 from the language table and writes none of the second player's keys.
TEST_F(DemoMenu, OnePlayerPresetWritesOnlyItsKeys) {
    CMenuDemoGameMode demo(1);
    demo.Init();
    Click("btn_competition");
    EXPECT_TRUE(demo.IsFinished());
    EXPECT_EQ(demo.GetNextModeId(), GAME_MODE_QUICK_MATCH);
    const struct {
        const char* key;
        int value;
    } ints[] = {{"NbPlayers", 1}, {"CONTROLER_1", 1}, {"Player1Team", 0}, {"TeamA", 8},          {"TeamB", 9},
                {"GameType", 2},  {"location", 3},    {"IsRegional", 0},  {"Team_0", 8},         {"Team_0_actor_0", 1},
                {"Team_0_actor_1", 3}};
    for (const auto& i : ints)
        EXPECT_EQ(Int("QUICKMATCHPARAMS", i.key), i.value) << i.key;
    EXPECT_EQ(Int("GAMEPARAMS", "QuickMatch"), 1);
    EXPECT_STREQ(Find("QUICKMATCHPARAMS", "Player1Name")->GetString(), GetText("LAN_PLAYER1"));
    for (const char* absent : {"Player2Name", "CONTROLER_2", "Team_1", "Team_1_actor_0"})
        EXPECT_EQ(Find("QUICKMATCHPARAMS", absent), nullptr) << absent;
}

// With two players, player 1 gets side 0 with team 15 and player 2 gets side 1 with team 8. TeamA
// and TeamB mirror Team_0 and Team_1, and IsRegional is 1 here but 0 with one player.
TEST_F(DemoMenu, TwoPlayerPresetPutsEachPlayerOnHisSide) {
    CMenuDemoGameMode demo(1);
    demo.Init();
    Click("btn_quickMatch");
    EXPECT_EQ(demo.GetNextModeId(), GAME_MODE_QUICK_MATCH);
    const struct {
        const char* key;
        int value;
    } ints[] = {{"NbPlayers", 2},      {"CONTROLER_1", 1},    {"Player1Team", 0},    {"Team_0", 15},
                {"Team_0_actor_0", 1}, {"Team_0_actor_1", 3}, {"CONTROLER_2", 1},    {"Player2Team", 1},
                {"Team_1", 8},         {"Team_1_actor_0", 1}, {"Team_1_actor_1", 3}, {"TeamA", 15},
                {"TeamB", 8},          {"GameType", 2},       {"location", 3},       {"IsRegional", 1}};
    for (const auto& i : ints)
        EXPECT_EQ(Int("QUICKMATCHPARAMS", i.key), i.value) << i.key;
    EXPECT_STREQ(Find("QUICKMATCHPARAMS", "Player2Name")->GetString(), GetText("LAN_PLAYER2"));
}

// Brightness trace: a 0.1 s first frame gives 0.05; a 5 s frame clamps at 1; second 102 keeps 1;
// second 111 reads 0.5; second 112 reaches 0. The first screen ends at second 114, 14 s after it
// began at 100, and an Escape before that does not end it. On the second screen a pressed Escape
// ends the demo with no next mode.
TEST_F(DemoMenu, QuitRunsThreeEndScreensAndEscapeSkipsOnlyAfterTheFirst) {
    CMenuDemoGameMode demo(1);
    demo.Init();
    Escape(true);   // held from before: nothing happens in the menu
    Frame(demo, 100, 0.1f);
    EXPECT_FALSE(demo.IsFinished());
    Escape(false);

    // The quit click only raises the request; the end screens start and the menu's windows are
    // destroyed on the next Update.
    Click("btn_quitter");
    EXPECT_TRUE(demo.IsQuitRequested());
    EXPECT_NE(Window("btn_quitter"), nullptr) << "the handler only sets the flag";
    Frame(demo, 100, 0.1f);
    EXPECT_TRUE(demo.AreEndScreensRunning());
    EXPECT_FALSE(demo.IsQuitRequested());
    EXPECT_EQ(Window("btn_quitter"), nullptr) << "the menu's windows go on the first frame";
    EXPECT_NEAR(demo.GetBrightness(), 0.05f, 1e-6);

    // A very long frame clamps the fade-in at 1.
    Frame(demo, 101, 5.0f);
    EXPECT_FLOAT_EQ(demo.GetBrightness(), 1.0f);
    Frame(demo, 102, 0.5f);
    EXPECT_FLOAT_EQ(demo.GetBrightness(), 1.0f) << "unchanged at second 2";
    Frame(demo, 111, 0.75f);
    EXPECT_NEAR(demo.GetBrightness(), 0.5f, 1e-5);
    Frame(demo, 112, 5.0f);
    EXPECT_FLOAT_EQ(demo.GetBrightness(), 0.0f);

    // The first screen cannot be skipped.
    Escape(true);
    // At second 113 the first screen is still running, and the key being down does not finish the
    // demo.
    Frame(demo, 113, 0.1f);
    EXPECT_FALSE(demo.IsFinished());
    Escape(false);
    Frame(demo, 114, 0.1f);
    // Time alone moved on to the second screen, which records second 114 as its start.
    EXPECT_EQ(demo.GetEndScreenIndex(), 1);
    EXPECT_EQ(demo.GetEndScreenStart(), 114);
    EXPECT_FALSE(demo.IsFinished());

    Escape(true);
    Escape(true);   // held: the level alone counts
    Frame(demo, 115, 0.1f);
    EXPECT_TRUE(demo.IsFinished());
    EXPECT_EQ(demo.GetNextModeId(), GAME_MODE_NONE);
}

// Screens start at second 200 and each lasts 14 s. Steps to 214, 228 and 242 move the index to 1,
// 2 and 3, and one more frame at 242 finishes the demo with no next mode.
TEST_F(DemoMenu, EndScreensRunOutWithoutEscape) {
    CMenuDemoGameMode demo(1);
    demo.Init();
    Click("btn_quitter");
    uint32_t now = 200;
    Frame(demo, now, 0.1f);
    for (int screen = 0; screen < 3 && !demo.IsFinished(); ++screen) {
        now += 14;
        Frame(demo, now, 0.1f);
        EXPECT_EQ(demo.GetEndScreenIndex(), screen + 1);
    }
    Frame(demo, now, 0.1f);
    EXPECT_TRUE(demo.IsFinished());
    EXPECT_EQ(demo.GetNextModeId(), GAME_MODE_NONE);
}

// LanguageSuffix follows the current language: 1 gives "_FR" and 2 gives "_EN". The log line for
// the first end screen carries the suffix in both names it prints.
TEST_F(DemoMenu, EndScreensFollowTheLanguage) {
    CLangDB::Instance().SetCurrentLanguage(1);
    EXPECT_STREQ(CMenuDemoGameMode::LanguageSuffix(), "_FR");
    CLangDB::Instance().SetCurrentLanguage(2);
    EXPECT_STREQ(CMenuDemoGameMode::LanguageSuffix(), "_EN");
    LogCapture log;
    CMenuDemoGameMode demo(1);
    demo.Init();
    Click("btn_quitter");
    Frame(demo, 100, 0.1f);
    EXPECT_TRUE(log.Has({"DEMO_EndScreen1_EN", "EndScreen1_EN"}));
}

// ---- start-up settings ----

namespace {

// The settings store holds a value as "Configuration.cfg" gave it.
void SetSettingFromFile(const char* name, const char* text) {
    // Passing true creates the variable if absent, and the raw text is stored unparsed, so the
    // loader under test meets it as it would from the file.
    gSceneMgr.GetEnvironment().GetVariable("SETTINGS", name, true)->SetFromText(text);
}

}  // namespace

// A language the table has no column for (a hand edit, a file from another
// version) falls back to the first: the menus read real texts, the setting
// keeps a language that exists, and one line says so.
TEST_F(DemoMenu, ALanguageTheTableLacksFallsBackToTheFirstWithOneLogLine) {
    const std::string table = std::string(KEM_SOURCE_MEDIA) + "/Data/Lang_DB.csv";
    // A table that was empty before the test is emptied again at the end, so later tests see the
    // same state.
    const bool wasEmpty = CLangDB::Instance().GetCount() == 0;
    ASSERT_TRUE(CLangDB::Instance().LoadFromFile(table));
    // The first number past the last language the table has.
    const std::string onePast = std::to_string(CLangDB::Instance().GetLanguageCount() + 1);
    // Indexed by language number; slot 0 is never read, since every case resolves to 1 or 2.
    const char* const kOnePlayer[] = {"", "1 joueur", "1 player"};
    const struct {
        std::string value;
        int language, lines;
    } cases[] = {
        {"99", 1, 1}, {"-1", 1, 1}, {"0", 1, 1}, {"2.5", 2, 1}, {"anglais", 1, 1}, {onePast, 1, 1},
        {"2", 2, 0},  {"1", 1, 0},  {"", 1, 0},
    };
    // Out-of-range, zero, negative and non-numeric values fall back to language 1 with one log
    // line. "2.5" keeps language 2 but is still logged. A valid value, or no setting at all, is
    // silent.
    for (const auto& c : cases) {
        SCOPED_TRACE("cur_lang " + c.value);
        // Clearing per case keeps one case's cur_lang from reaching the next.
        gSceneMgr.GetEnvironment().Clear();
        if (!c.value.empty())   // "": not in the file, as at a first start
            SetSettingFromFile("cur_lang", c.value.c_str());
        {
            // The capture covers only LoadLanguageSetting, so lines logged by the demo's Init are
            // not counted.
            LogCapture log;
            LoadLanguageSetting(table);
            EXPECT_EQ(log.Count({"cur_lang"}), c.lines);
        }
        EXPECT_EQ(Int("SETTINGS", "cur_lang"), c.language);
        EXPECT_EQ(CLangDB::Instance().GetCurrentLanguage(), unsigned(c.language));
        CMenuDemoGameMode demo(1);
        ASSERT_TRUE(demo.Init());
        // The button text proves the menus read the column that was chosen, not just the stored
        // number.
        EXPECT_EQ(Text("btn_competition"), kOnePlayer[c.language]);
        demo.Exit();
    }
    if (wasEmpty)
        CLangDB::Instance().Clear();
}

// Volumes and the difficulty the game cannot use are replaced by what it
// uses instead, and each replacement is logged once; usable values and a
// first start (no setting at all) pass without a word.
TEST_F(MainMenu, StartUpReplacesUnusableVolumesAndDifficultyWithOneLogLineEach) {
    // Volumes outside 0..10 or not numeric become 10, and "4.5" becomes 4, each with one line. 0
    // and 10 pass silently. Difficulty 7 and -3 both become 2, "0.5" becomes 0 and "dur" becomes
    // 1. A missing setting gives 10 or 1 without a word.
    const struct {
        const char* name;
        const char* text;   // null: not in the file
        int used, lines;
    } cases[] = {
        {"sound_vol", "1e9", 10, 1},
        {"sound_vol", "NaN", 10, 1},
        {"sound_vol", "-5", 10, 1},
        {"sound_vol", "11", 10, 1},
        {"sound_vol", "fort", 10, 1},
        {"sound_vol", "4.5", 4, 1},
        {"music_vol", "1e30", 10, 1},
        {"sound_vol", "0", 0, 0},
        {"music_vol", "10", 10, 0},
        {"sound_vol", nullptr, 10, 0},
        {"difficulty_level", "7", 2, 1},
        {"difficulty_level", "-3", 2, 1},
        {"difficulty_level", "0.5", 0, 1},
        {"difficulty_level", "dur", 1, 1},
        {"difficulty_level", "2", 2, 0},
        {"difficulty_level", nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.text ? c.text : "(missing)"));
        gSceneMgr.GetEnvironment().Clear();
        if (c.text)
            SetSettingFromFile(c.name, c.text);
        LogCapture log;
        const bool difficulty = std::string(c.name) == "difficulty_level";
        // Both readers return the value the game will use and write it back to SETTINGS, which the
        // next check reads.
        EXPECT_EQ(difficulty ? ReadDifficultySetting() : ReadVolumeSetting(c.name), c.used);
        EXPECT_EQ(Int("SETTINGS", c.name), c.used) << "the value written back";
        EXPECT_EQ(log.Count({c.name}), c.lines);
    }
}

// ---- options ----

namespace {

// Saves the volumes, shadow and texture settings and both difficulties, and restores them in
// TearDown, because the options screen writes these globals.
class OptionsMenu : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mSound = gSoundMgr.GetSoundVolume();
        mMusic = gSoundMgr.GetMusicVolume();
        mShadows = ShadowsSetting;
        mTextures = TextureQualitySetting;
        mSelected = g_SelectedDifficulty;
        mCurrent = g_CurrentDifficulty;
    }
    void TearDown() override {
        gSoundMgr.SetSoundVolume(mSound);
        gSoundMgr.SetMusicVolume(mMusic);
        ShadowsSetting = mShadows;
        TextureQualitySetting = mTextures;
        g_SelectedDifficulty = mSelected;
        g_CurrentDifficulty = mCurrent;
        MenuTest::TearDown();
    }
    static std::string Font(const char* window) {
        CEGUI::Window* w = Window(window);
        const CEGUI::Font* font = w ? w->getFont() : nullptr;
        return font ? font->getName().c_str() : "<none>";
    }
    // Defaults only; SetUp overwrites each with the value in force.
    int mSound = 10, mMusic = 10, mShadows = 1, mTextures = 1, mSelected = 1, mCurrent = 1;
};

}  // namespace

// A step that changes the volume clicks; "-" at 0 and "+" at 10 change
// nothing and are silent.
TEST_F(OptionsMenu, VolumesStepWithinZeroToTenAndGoToSettings) {
    // A start outside 0..10 is pulled into range by either button, and that counts as a change.
    // For example, 15 with "-" gives 10 and one click sound, and -3 with "-" gives 0.
    const struct {
        const char* button;
        int start;
        int expected;
        bool music;
    } cases[] = {
        {"BtnAmbPlus", 10, 10, false},  {"BtnAmbPlus", 4, 5, false},    {"BtnAmbMoins", 0, 0, false},
        {"BtnAmbMoins", 4, 3, false},   {"BtnMusicPlus", 10, 10, true}, {"BtnMusicPlus", 0, 1, true},
        {"BtnMusicMoins", 0, 0, true},  {"BtnMusicMoins", 7, 6, true},  {"BtnAmbPlus", 15, 10, false},
        {"BtnAmbMoins", 15, 10, false}, {"BtnMusicMoins", -3, 0, true}, {"BtnAmbMoins", 1, 0, false},
        {"BtnMusicPlus", 9, 10, true},
    };
    // A scene root is created only if none exists, and only the one made here is destroyed.
    const bool ownRoot = CKEMSceneGraph::GetRootNode() == nullptr;
    if (ownRoot)
        CKEMSceneGraph::CreateRootNode();
    {
        // The inner block ends the recorder before any root made by this test is destroyed.
        MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/OptionsVolumes_MenuSounds.cfg");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.start));
            gSceneMgr.GetEnvironment().Clear();
            // The volume not under test is held at 5, so a step that touched it would show.
            gSoundMgr.SetSoundVolume(c.music ? 5 : c.start);
            gSoundMgr.SetMusicVolume(c.music ? c.start : 5);
            CMenuOptionsGameMode options(7);
            options.Init();
            // Sounds played during Init are dropped, so only the click's sounds are compared.
            MenuSoundRecorder::Played().clear();
            Click(c.button);
            EXPECT_EQ(c.music ? gSoundMgr.GetMusicVolume() : gSoundMgr.GetSoundVolume(), c.expected);
            EXPECT_EQ(c.music ? gSoundMgr.GetSoundVolume() : gSoundMgr.GetMusicVolume(), 5);
            EXPECT_EQ(Text(c.music ? "VolMus" : "VolAmb"), std::to_string(c.expected));
            EXPECT_EQ(Int("SETTINGS", c.music ? "music_vol" : "sound_vol"), c.expected);
            EXPECT_EQ(MenuSoundRecorder::Played(),
                      std::vector<std::string>(c.expected != c.start ? 1 : 0, "valid.wav"));
            EXPECT_FALSE(options.IsFinished());
        }
    }
    if (ownRoot)
        CKEMSceneGraph::DestroyRootNode();
}

// The constructor alone already shows the volumes, the texture text and the fonts for difficulty
// 2, shadows off and high textures. After Init, Easy and Hard are disabled and Normal is not.
// Clicking Normal sets both difficulties and the setting to 1 and moves the large font.
TEST_F(OptionsMenu, ScreenShowsTheSettingsAndDifficultyButtonsSetBoth) {
    gSoundMgr.SetSoundVolume(3);
    gSoundMgr.SetMusicVolume(8);
    g_CurrentDifficulty = 2;
    ShadowsSetting = 0;
    TextureQualitySetting = 1;
    CMenuOptionsGameMode options(7);
    EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "CMenuOptions");
    EXPECT_EQ(Text("VolAmb"), "3");
    EXPECT_EQ(Text("VolMus"), "8");
    EXPECT_EQ(Text("BtnTexturesHigh"), GetText("TEXTURE_QUALITY_HIGH"));
    EXPECT_EQ(Text("BtnAmbPlus"), "+") << "the layout's own text stays";
    EXPECT_FALSE(options.IsShadowShownOn());
    EXPECT_EQ(Font("BtnHard"), "lucida-12");
    EXPECT_EQ(Font("BtnNormal"), "lucida-6");
    EXPECT_EQ(Font("BtnShadowOff"), "lucida-12");
    EXPECT_EQ(Font("BtnTexturesHigh"), "lucida-12");

    EXPECT_TRUE(options.Init());
    EXPECT_TRUE(Window("BtnEasy")->isDisabled());
    EXPECT_TRUE(Window("BtnHard")->isDisabled());
    EXPECT_FALSE(Window("BtnNormal")->isDisabled());

    Click("BtnNormal");
    EXPECT_EQ(g_SelectedDifficulty, 1);
    EXPECT_EQ(g_CurrentDifficulty, 1);
    EXPECT_EQ(Int("SETTINGS", "difficulty_level"), 1);
    EXPECT_EQ(Font("BtnNormal"), "lucida-12");
    EXPECT_EQ(Font("BtnHard"), "lucida-6");
}

// A current difficulty of 7 matches none of the three buttons, so each keeps the small font.
TEST_F(OptionsMenu, DifficultyOutsideTheThreeLevelsShowsNoneLarge) {
    g_CurrentDifficulty = 7;
    CMenuOptionsGameMode options(7);
    for (const char* button : {"BtnEasy", "BtnNormal", "BtnHard"})
        EXPECT_EQ(Font(button), "lucida-6") << button;
}

// Shadow buttons set ShadowsSetting and write "on" or "off". Choosing the texture quality already
// in force writes nothing, while a switch to low sets 0 and writes "low".
TEST_F(OptionsMenu, ShadowAndTextureChoicesApplyAndGoToSettings) {
    ShadowsSetting = 1;
    TextureQualitySetting = 1;
    CMenuOptionsGameMode options(7);
    options.Init();
    Click("BtnShadowOff");
    EXPECT_EQ(ShadowsSetting, 0);
    EXPECT_FALSE(options.IsShadowShownOn());
    EXPECT_EQ(SettingText("shadows"), "off");
    EXPECT_EQ(Font("BtnShadowOn"), "lucida-6");
    Click("BtnShadowOn");
    EXPECT_EQ(ShadowsSetting, 1);
    EXPECT_EQ(SettingText("shadows"), "on");

    // The quality in force reloads nothing.
    Click("BtnTexturesHigh");
    EXPECT_EQ(SettingText("texture_quality"), "<none>");
    Click("BtnTexturesLow");
    EXPECT_EQ(TextureQualitySetting, 0);
    EXPECT_EQ(SettingText("texture_quality"), "low");
    EXPECT_EQ(Font("BtnTexturesLow"), "lucida-12");
}

// Both buttons finish the options and lead to the demo menu, whatever previous mode was given. The
// volume step made before leaving stays (5 becomes 4). The windows last until the mode is
// destroyed, and then the overlay is cleared as well.
TEST_F(OptionsMenu, ValidAndBackBothLeaveForTheDemoMenuKeepingChanges) {
    for (const char* leave : {"BtnValid", "BtnBack"}) {
        SCOPED_TRACE(leave);
        gSoundMgr.SetSoundVolume(5);
        {
            CMenuOptionsGameMode options(2);
            options.Init();
            Click("BtnAmbMoins");
            Click(leave);
            EXPECT_TRUE(options.IsFinished());
            EXPECT_EQ(options.GetNextModeId(), GAME_MODE_DEMO_MENU);
            EXPECT_TRUE(options.Exit());
            EXPECT_NE(Window("BtnValid"), nullptr) << "the GUI lives as long as the mode";
        }
        EXPECT_EQ(Window("BtnValid"), nullptr);
        EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "");
        EXPECT_EQ(gSoundMgr.GetSoundVolume(), 4);
    }
}
