// The choice screens of the menu flows: LAN or local, number of players,
// game type, career type and stage, each run as the first screen of a small
// flow that records what the screen hands it.
#include "MenuSoundRecorder.h"
#include "MenuTestUtil.h"

#include <CMenuChooseCareerType.h>
#include <CMenuChooseGameType.h>
#include <CMenuChooseLan.h>
#include <CMenuChooseNbPlayers.h>
#include <CMenuChooseStage.h>
#include <CMenuGameMode.h>
#include <CKEMSceneGraph.h>
#include <CLangDB.h>
#include <GuiText.h>
#include <MenuServices.h>
#include <TuningParameters.h>

#include <CEGUI/widgets/Editbox.h>

#include <array>
#include <set>
#include <string>

namespace {

// Holds the names of windows whose effect has been started and not yet stopped, as reported by the
// HUD hooks installed in SetUp. It lives at namespace scope so that the captureless hook lambdas
// can reach it.
std::set<std::string> gBlinking;

// The screen under test, then a stand-in for the next screen, then the dummy.
class RecordingFlow : public CMenuGameMode {
public:
    // Next and Back step through these indices one at a time, so this order is the order of the
    // flow: the screen under test, then AFTER, then DUMMY.
    enum { SCREEN = 0, AFTER = 1, DUMMY = 2 };
    // The flow keeps only a reference to the screen, so the screen must outlive the flow. The
    // tournament type is stored so the screen can read which tournament it serves. The name is set
    // to the same value whatever the tournament type.
    RecordingFlow(CMenu& screen, int tournamentType) : CMenuGameMode(-1), mScreen(screen) {
        mTournamentType = tournamentType;
        SetName("QUICKMATCH");
    }

    // Each menu is given this flow before it is registered, and mStep is set before ChangeState,
    // so the screen entering at step 0 already sees its flow and the right step. Binding the cheat
    // key here lets PressN reach the screen's cheat handling.
    bool Init() override {
        mMachine.Reset();
        mScreen.SetMenuGameMode(this);
        mAfter.SetMenuGameMode(this);
        mDummy.SetMenuGameMode(this);
        mMachine.AddState(SCREEN, &mScreen);
        mMachine.AddState(AFTER, &mAfter);
        mMachine.AddState(DUMMY, &mDummy);
        mStep = SCREEN;
        mMachine.ChangeState(SCREEN);
        BindCheatKey();
        return true;
    }
    // Only the state machine runs, so a screen that merely raises a flag on Valid or Back changes
    // step or mode on the following Update.
    void Update() override { mMachine.Update(); }
    bool Exit() override { return true; }
    CGameMode* GetSelf() override { return this; }
    // The step is raised before ChangeState, so from SCREEN the flow enters AFTER, and from AFTER
    // it enters DUMMY.
    void Next() override { mMachine.ChangeState(++mStep); }
    // At the first step, Back leaves the menus by asking for the main menu. Otherwise it re-enters
    // the previous state, which runs the screen's entry again (the stage test relies on this).
    void Back() override {
        if (mStep == SCREEN)
            SetNextMode(GAME_MODE_MAIN_MENU);
        else
            mMachine.ChangeState(--mStep);
    }
    CKEMStateMachine* GetStateMachine() override { return &mMachine; }
    int GetStep() override { return mStep; }
    void SetStep(int step) override { mStep = step; }

    int GetNbPlayers() override { return mNbPlayers; }
    void SetNbPlayers(int n) override { mNbPlayers = n; }
    // at() throws for an index outside 0 to 5 rather than writing past the array.
    void SetPlayerName(int i, const std::string& name) override { mNames.at(i) = name; }
    const std::string& GetPlayerName(int i) override { return mNames.at(i); }
    // Teams are not recorded. Every player reads as team 0.
    void SetPlayerTeam(int, int) override {}
    int GetPlayerTeam(int) override { return 0; }
    void SetGameType(int type) override { mGameType = type; }
    int GetGameType() override { return mGameType; }
    void SetTeamAAi(bool) override {}
    // Fixed answers: team A is never AI and team B always is.
    bool IsTeamAAi() override { return false; }
    void SetTeamBAi(bool) override {}
    bool IsTeamBAi() override { return true; }
    // Derived from the recorded game type rather than stored, so a screen that sets type 3 reads 3
    // players per team.
    int GetNbPlayersPerTeam() override { return PlayersPerTeamOf(mGameType); }
    void SetLanGame(int lan) override { mLan = lan; }
    void SetTeamOrigin(int origin) override { mOrigin = origin; }
    int GetTeamOrigin() override { return mOrigin; }
    void SetNbGamersTeams(int n) override { mGamersTeams = n; }
    int GetCareerType() override { return mCareerType; }
    void SetCareerType(int type) override { mCareerType = type; }

    // Borrowed, not owned: each test constructs the screen before the flow.
    CMenu& mScreen;
    CMenuDummy mAfter;
    CMenuDummy mDummy;
    CKEMStateMachine mMachine;
    int mStep = 0;
    int mNbPlayers = 0;
    // Checked: an index beyond the six players throws.
    std::array<std::string, 6> mNames = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay"};
    int mGameType = 0;
    // Starts at -1, so a 0 after Init shows that the LAN screen wrote "local" on entry.
    int mLan = -1;
    // Starts at 7 so that a test can tell whether a screen wrote the origin. The career tests
    // expect it unchanged after face to face and after the cheat key.
    int mOrigin = 7;
    int mGamersTeams = 0;
    // The career type a screen reads on entry, unless a test presets another value before Init.
    int mCareerType = 1;
};

// Saves the cheat flag and the HUD hooks before each test and puts them back afterwards. It routes
// the window effects into gBlinking so that blinking can be checked.
class MenuScreens : public MenuTest {
protected:
    // The base setup runs first. The hooks are copied before being replaced, so TearDown restores
    // the originals. gBlinking is emptied so that effects from an earlier test cannot leak in.
    void SetUp() override {
        MenuTest::SetUp();
        mCheat = ENABLE_CHEAT;
        mHooks = MenuHudHooks();
        gBlinking.clear();
        // A started effect adds the window name and a stopped one removes it, so membership means
        // "blinking now".
        MenuHudHooks().startWindowEffect = [](const std::string& w) { gBlinking.insert(w); };
        MenuHudHooks().stopWindowEffect = [](const std::string& w) { gBlinking.erase(w); };
    }
    // Restores in the reverse order of SetUp, before the base teardown runs.
    void TearDown() override {
        MenuHudHooks() = mHooks;
        ENABLE_CHEAT = mCheat;
        MenuTest::TearDown();
    }

    static bool Enabled(const char* name) {
        // A missing window counts as disabled, so checks on absent windows read false instead of
        // dereferencing null.
        CEGUI::Window* w = Window(name);
        return w && !w->isDisabled();
    }
    static bool Blinking(const std::string& name) { return gBlinking.count(name) != 0; }
    static std::string Text(const char* name) {
        CEGUI::Window* w = Window(name);
        return w ? w->getText().c_str() : "<none>";
    }
    // One frame with the N key down, then up again.
    void PressN(RecordingFlow& flow) {
        // The input manager is updated after the press so the flow's single update sees the key
        // down. It is updated again after the release so later frames do not see the key held.
        mKeys->PressKey(CMenuGameMode::CHANNEL_KEY_N);
        gInputMgr.Update();
        flow.Update();
        mKeys->ReleaseKey(CMenuGameMode::CHANNEL_KEY_N);
        gInputMgr.Update();
    }

    // Values saved in SetUp and restored in TearDown.
    bool mCheat = false;
    CMenuHudHooks mHooks;
};

}  // namespace

// ---- LAN or local ----

TEST_F(MenuScreens, LanScreenChoiceAndValidation) {
    CMenuChooseLan screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.Init();
    // No choice is shown while "Continuer" waits for one.
    EXPECT_EQ(Text("TextChosen"), "");
    // The screen writes "local" (0) on entry over the flow's -1, although no choice is shown yet.
    EXPECT_EQ(flow.mLan, 0);
    EXPECT_TRUE(Visible("BtnValid"));
    EXPECT_FALSE(Enabled("BtnValid"));

    // Choosing LAN stores 1 in the flow at once, enables Valid and makes both Valid and the chosen
    // button blink.
    Click("BtnLAN");
    EXPECT_TRUE(Enabled("BtnValid"));
    EXPECT_TRUE(Blinking("BtnValid"));
    EXPECT_TRUE(Blinking("BtnLAN"));
    EXPECT_EQ(flow.mLan, 1);
    EXPECT_EQ(Text("TextChosen"), GetText("LAN"));

    // Switching the choice moves the blink from the LAN button to the local one and stores 0.
    Click("BtnLocal");
    EXPECT_EQ(screen.GetChoice(), CMenuChooseLan::CHOICE_LOCAL);
    EXPECT_EQ(Text("TextChosen"), GetText("LOCAL"));
    EXPECT_EQ(flow.mLan, 0);
    EXPECT_TRUE(Blinking("BtnLocal"));
    EXPECT_FALSE(Blinking("BtnLAN"));

    // A local game only raises the flag; the next update moves on and the
    // windows stay for the next screen's layout.
    Click("BtnValid");
    // Clicking Valid only raises a flag. The step changes on the next Update.
    EXPECT_EQ(flow.GetStep(), RecordingFlow::SCREEN);
    flow.Update();
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    EXPECT_FALSE(Blinking("BtnValid"));
    EXPECT_NE(Window("BtnLocal"), nullptr);
    EXPECT_FALSE(flow.IsFinished());
}

// Validating LAN finishes the flow at once, without an Update. Back, in contrast, finishes it only
// on the next Update.
TEST_F(MenuScreens, LanValidationGoesToTheLobbyAndBackToTheMainMenu) {
    {
        CMenuChooseLan screen;
        RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        flow.Init();
        Click("BtnLAN");
        Click("BtnValid");
        EXPECT_TRUE(flow.IsFinished());
        // The flow asks for mode 11 rather than calling Next, so the step stays at SCREEN.
        EXPECT_EQ(flow.GetNextModeId(), 11);
        flow.Update();
        EXPECT_EQ(flow.GetStep(), RecordingFlow::SCREEN) << "the lobby leaves the menus without Next";
    }
    {
        CMenuChooseLan screen;
        RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        flow.Init();
        Click("BtnBack");
        EXPECT_FALSE(flow.IsFinished());
        flow.Update();
        EXPECT_TRUE(flow.IsFinished());
        EXPECT_EQ(flow.GetNextModeId(), GAME_MODE_MAIN_MENU);
    }
}

// ---- number of players ----

TEST_F(MenuScreens, NbPlayersEntryShowsOneRowAndClearsTheControllers) {
    // Every controller slot is seeded with 3 so that the check below can see the screen reset all
    // six to 0.
    for (int n = 1; n <= 6; ++n)
        MenuWriteInt("QUICKMATCHPARAMS", ("CONTROLER_" + std::to_string(n)).c_str(), 3);
    CMenuChooseNbPlayers screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    // A count preset before Init is replaced by 1 on entry.
    flow.mNbPlayers = 5;
    flow.Init();

    EXPECT_EQ(flow.mNbPlayers, 1);
    EXPECT_EQ(screen.GetPlayerCount(), 1);
    EXPECT_EQ(Text("EditName"), "Ann");
    EXPECT_EQ(Text("TxtP1"), "Ann");
    EXPECT_EQ(Text("BtnP1Mod"), std::string(GetText("PLAYER_ABR")) + "1");
    EXPECT_TRUE(Blinking("BtnP1"));
    EXPECT_TRUE(Blinking("BtnValid"));
    // The edit box colours are set on entry. Only the colour values are searched for in the
    // property strings.
    EXPECT_NE(Window("EditName")->getProperty("SelectedTextColour").find("FFB20000"), CEGUI::String::npos);
    EXPECT_NE(Window("EditName")->getProperty("NormalTextColour").find("FF000000"), CEGUI::String::npos);
    for (int n = 1; n <= 6; ++n) {
        const std::string i = std::to_string(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(Int("QUICKMATCHPARAMS", ("CONTROLER_" + i).c_str()), 0);
        EXPECT_TRUE(Visible(("BtnP" + i).c_str()));
        // Only the first row shows its player label and modify button. The other count buttons
        // stay visible but drawn at half alpha.
        EXPECT_EQ(Visible(("BtnP" + i + "Mod").c_str()), n == 1);
        EXPECT_EQ(Visible(("TxtP" + i).c_str()), n == 1);
        if (n > 1) {
            EXPECT_FLOAT_EQ(Window(("BtnP" + i).c_str())->getAlpha(), 0.5f);
        }
    }
}

TEST_F(MenuScreens, NbPlayersCountNamesAndValidation) {
    CMenuChooseNbPlayers screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.Init();

    // A count button sets both the count and the edited player: BtnP4 gives 4 players and index 3,
    // one less than the button number.
    Click("BtnP4");
    EXPECT_EQ(screen.GetPlayerCount(), 4);
    EXPECT_EQ(screen.GetEditedPlayer(), 3);
    EXPECT_EQ(Text("EditName"), "Dan");
    EXPECT_TRUE(Blinking("BtnP4"));
    EXPECT_FALSE(Blinking("BtnP1"));
    for (int n = 1; n <= 6; ++n) {
        const std::string i = std::to_string(n);
        EXPECT_EQ(Visible(("TxtP" + i).c_str()), n <= 4) << n;
        EXPECT_EQ(Visible(("BtnP" + i + "Mod").c_str()), n <= 4) << n;
    }
    EXPECT_EQ(Text("TxtP3"), "Cid");

    // A twelve-letter name keeps its first nine letters everywhere.
    Click("BtnP2Mod");
    EXPECT_EQ(screen.GetEditedPlayer(), 1);
    CEGUI::Window* edit = Window("EditName");
    ASSERT_NE(edit, nullptr);
    // Twelve letters are cut to nine: "Maximiliano1" becomes "Maximilia" in the box, in the row
    // label and in the flow.
    edit->setText("Maximiliano1");
    EXPECT_EQ(Text("EditName"), "Maximilia");
    EXPECT_EQ(Text("TxtP2"), "Maximilia");
    EXPECT_EQ(flow.mNames[1], "Maximilia");
    EXPECT_EQ(screen.GetPlayerCount(), 4) << "a player button keeps the count";

    // A handler fired from a window outside the pattern changes nothing.
    CEGUI::WindowEventArgs stray(Window("BtnBack"));
    screen.OnBtnCount(stray);
    EXPECT_EQ(screen.GetPlayerCount(), 4);

    // Validation writes the count both as the number of players and as the number of gamer teams.
    // The step still changes only on Update.
    Click("BtnValid");
    EXPECT_EQ(flow.mNbPlayers, 4);
    EXPECT_EQ(flow.mGamersTeams, 4);
    EXPECT_EQ(flow.GetStep(), RecordingFlow::SCREEN);
    flow.Update();
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
}

// A name that shows nothing names nobody on the score board or in a save:
// the player keeps the default name, as a LAN player does. Typing may empty
// the box on the way to another name.
TEST_F(MenuScreens, NbPlayersANameThatShowsNothingFallsBackToTheDefaultName) {
    // Each case gives the text typed for player 2, and whether it is kept as typed or replaced by
    // the default name for index 1.
    const struct {
        const char* typed;
        bool kept;
    } cases[] = {{"   ", false},
                 {"", false},
                 {"\u00a0\u3000", false},       // no-break and ideographic spaces
                 {" \u200b\u00ad ", false},      // a zero-width space and a soft hyphen
                 {" Zoe ", true},
                 {"\u00c9lodie", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CMenuChooseNbPlayers screen;
        RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        flow.Init();
        Click("BtnP2");
        // An empty box is stored as is while typing. Only validation, or moving to another player,
        // falls back to the default name.
        Window("EditName")->setText("");
        EXPECT_EQ(flow.mNames[1], "") << "the box empties while the player types";
        Window("EditName")->setText(GuiString(c.typed));
        Click("BtnValid");
        // Kept names are compared unchanged, so " Zoe " keeps its surrounding spaces.
        const std::string expected = c.kept ? c.typed : CMenuGameMode::DefaultPlayerName(1);
        EXPECT_EQ(flow.mNames[1], expected);
        EXPECT_EQ(Text("TxtP2"), expected);
        EXPECT_EQ(flow.mNames[0], "Ann");
    }
    // Leaving the blank name for another player's gives it back too.
    CMenuChooseNbPlayers screen;
    // The championship form is used here, where player 1 is edited on entry.
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_CHAMPIONSHIP);
    flow.Init();
    Window("EditName")->setText("  ");
    // Moving to another player's name, even the same player's modify button, replaces the blank
    // name with the default name for index 0.
    Click("BtnP1Mod");
    EXPECT_EQ(flow.mNames[0], CMenuGameMode::DefaultPlayerName(0));
    EXPECT_EQ(Text("EditName"), CMenuGameMode::DefaultPlayerName(0));
}

TEST_F(MenuScreens, NbPlayersOnePlayerFormAndNoCheatKey) {
    // Both tournament types show the one-player form, and both ignore the cheat key.
    for (int type : {CMenuGameMode::TOURNAMENT_CHAMPIONSHIP, CMenuGameMode::TOURNAMENT_CAREER}) {
        SCOPED_TRACE(type);
        // Input is reinitialised and cheats are enabled for each round, so the N press below is
        // the only key the screen sees.
        gInputMgr.Init();
        ENABLE_CHEAT = true;
        CMenuChooseNbPlayers screen;
        RecordingFlow flow(screen, type);
        flow.Init();
        EXPECT_EQ(Text("TextInfoEnterName"), GetText("ENTER_NAME_ONE_P"));
        EXPECT_TRUE(Visible("BtnP1"));
        EXPECT_TRUE(Visible("TxtP1"));
        for (const char* hidden : {"BtnP2", "BtnP6", "BtnP2Mod", "TxtP2"})
            EXPECT_FALSE(Visible(hidden)) << hidden;
        // The names cannot be skipped with the cheat key.
        PressN(flow);
        // The cheat key is ignored here: the flow stays on the screen.
        EXPECT_EQ(flow.GetStep(), RecordingFlow::SCREEN);
        Click("BtnBack");
        flow.Update();
        EXPECT_EQ(flow.GetNextModeId(), GAME_MODE_MAIN_MENU);
    }
}

// ---- game type ----

TEST_F(MenuScreens, GameTypeOffersWhatTheHumanPlayersFit) {
    struct Case {
        int tournament, humans;
        bool faceToFace, doublette;
    };
    // The rule depends on the tournament type as well as the player count. In a quick match, 2
    // humans allow face to face and doublette, 3 or 4 allow only doublette, and 5 allow neither.
    // With 6 humans, a championship closes both while a cup opens both.
    const Case cases[] = {
        {CMenuGameMode::TOURNAMENT_QUICK_MATCH, 2, true, true},
        {CMenuGameMode::TOURNAMENT_QUICK_MATCH, 3, false, true},
        {CMenuGameMode::TOURNAMENT_QUICK_MATCH, 4, false, true},
        {CMenuGameMode::TOURNAMENT_QUICK_MATCH, 5, false, false},
        {CMenuGameMode::TOURNAMENT_CHAMPIONSHIP, 6, false, false},
        {CMenuGameMode::TOURNAMENT_CUP, 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tournament << "/" << c.humans);
        CMenuChooseGameType screen;
        RecordingFlow flow(screen, c.tournament);
        flow.mNbPlayers = c.humans;
        flow.Init();
        EXPECT_EQ(Enabled("BtnFaceToFace"), c.faceToFace);
        EXPECT_EQ(Enabled("BtnDoublette"), c.doublette);
        EXPECT_TRUE(Enabled("BtnTriplette"));
        // Valid starts disabled in every case, before any type is chosen.
        EXPECT_FALSE(Enabled("BtnValid"));
    }
}

TEST_F(MenuScreens, GameTypeChoiceIsStoredAtOnceAndValidated) {
    CMenuChooseGameType screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    // One human, so face to face is open.
    flow.mNbPlayers = 1;
    flow.Init();
    // Each click stores its type in the flow at once: face to face writes 1, then triplette
    // overwrites it with 3.
    Click("BtnFaceToFace");
    EXPECT_EQ(flow.mGameType, 1);
    Click("BtnTriplette");
    EXPECT_EQ(flow.mGameType, 3);
    EXPECT_EQ(flow.GetNbPlayersPerTeam(), 3);
    EXPECT_TRUE(Blinking("BtnTriplette"));
    EXPECT_FALSE(Blinking("BtnFaceToFace"));
    EXPECT_TRUE(Blinking("BtnValid"));
    EXPECT_TRUE(Enabled("BtnValid"));

    Click("BtnValid");
    flow.Update();
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    EXPECT_EQ(flow.mGameType, 3);
    // Unlike the LAN screen, which keeps its windows, this screen removes its windows when it is
    // left.
    EXPECT_EQ(Window("BtnTriplette"), nullptr) << "leaving clears the GUI";
}

TEST_F(MenuScreens, GameTypeCheatKeyBeforeAnyChoiceKeepsTheFlowsType) {
    gInputMgr.Init();
    ENABLE_CHEAT = true;
    CMenuChooseGameType screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    // A preset type of 2 survives the cheat key, because no choice was made to overwrite it.
    flow.mGameType = 2;
    flow.Init();
    PressN(flow);
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    EXPECT_EQ(flow.mGameType, 2);
}

// ---- career type ----

TEST_F(MenuScreens, CareerTypeLeavesOnlyTheCurrentStepUsable) {
    struct Case {
        int tournament, careerType;
        std::array<bool, 5> enabled;   // the four championships, then Back
    };
    // In a career, types 1 to 4 enable only their own championship button, and Back only at type
    // 1. Type 9, or any non-career tournament, leaves all five buttons usable.
    const Case cases[] = {
        {CMenuGameMode::TOURNAMENT_CAREER, 1, {true, false, false, false, true}},
        {CMenuGameMode::TOURNAMENT_CAREER, 2, {false, true, false, false, false}},
        {CMenuGameMode::TOURNAMENT_CAREER, 3, {false, false, true, false, false}},
        {CMenuGameMode::TOURNAMENT_CAREER, 4, {false, false, false, true, false}},
        {CMenuGameMode::TOURNAMENT_CAREER, 9, {true, true, true, true, true}},
        {CMenuGameMode::TOURNAMENT_QUICK_MATCH, 3, {true, true, true, true, true}},
    };
    const char* const windows[] = {"BtnFrancefaceToFace", "BtnFranceDoublette", "BtnFranceTriplette",
                                   "BtnWorldChamp", "BtnBack"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tournament << "/" << c.careerType);
        CMenuChooseCareerType screen;
        RecordingFlow flow(screen, c.tournament);
        flow.mCareerType = c.careerType;
        flow.Init();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Enabled(windows[i]), c.enabled[i]) << windows[i];
        EXPECT_FALSE(Enabled("BtnValid"));
        // Valid blinks from entry even though it cannot yet be clicked.
        EXPECT_TRUE(Blinking("BtnValid")) << "it blinks while disabled";
    }
}

TEST_F(MenuScreens, CareerTypeButtonsStoreTheirChampionship) {
    struct Case {
        const char* button;
        int gameType, careerType, origin;
    };
    // Origin 7 is the recording flow's own: face to face leaves it alone.
    const Case cases[] = {
        {"BtnFrancefaceToFace", 1, 1, 7},
        {"BtnFranceDoublette", 2, 2, 1},
        {"BtnFranceTriplette", 3, 3, 1},
        {"BtnWorldChamp", 3, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CMenuChooseCareerType screen;
        RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        flow.Init();
        Click(c.button);
        EXPECT_EQ(flow.mGameType, c.gameType);
        EXPECT_EQ(flow.mCareerType, c.careerType);
        EXPECT_EQ(flow.mOrigin, c.origin);
        EXPECT_TRUE(Enabled("BtnValid"));
        EXPECT_TRUE(Blinking(c.button));
        // The blink on Valid stops on the click itself. The step changes on the following Update.
        Click("BtnValid");
        EXPECT_FALSE(Blinking("BtnValid"));
        flow.Update();
        EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    }
}

TEST_F(MenuScreens, CareerTypeCheatKeyLeavesTheFlowUnchanged) {
    gInputMgr.Init();
    ENABLE_CHEAT = true;
    CMenuChooseCareerType screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_CAREER);
    // A preset career type 4 must survive. The game type stays at its default 0 and the origin at
    // 7, showing that the cheat key stores nothing.
    flow.mCareerType = 4;
    flow.Init();
    PressN(flow);
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    EXPECT_EQ(flow.mGameType, 0);
    EXPECT_EQ(flow.mCareerType, 4);
    EXPECT_EQ(flow.mOrigin, 7);
}

// ---- stage ----

// An arrow with no venue further to show changes nothing and is silent; a
// step clicks.
TEST_F(MenuScreens, StageBrowsingStopsAtBothEndsAndValidatesTheShownStage) {
    // A root node is created only when none exists, and destroyed at the end only in that case, so
    // a root already present is left alone.
    const bool ownRoot = CKEMSceneGraph::GetRootNode() == nullptr;
    if (ownRoot)
        CKEMSceneGraph::CreateRootNode();
    {
        // The recorder, screen and flow live in this inner block, so they are destroyed before any
        // root node this test created.
        MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/StageBrowsing_MenuSounds.cfg");
        // Clears the record, clicks, and returns how many sounds that single click played.
        const auto clicked = [](const char* button) {
            MenuSoundRecorder::Played().clear();
            Click(button);
            return MenuSoundRecorder::Played().size();
        };
        CMenuChooseStage screen;
        RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        // A preset location of 2 does not choose the first stage shown: entry always starts at
        // index 0.
        flow.SetLocation(2);
        flow.Init();
        EXPECT_EQ(screen.GetStageIndex(), 0);
        EXPECT_EQ(Text("FrameName"), GetText("MARSEILLE"));
        EXPECT_TRUE(Blinking("BtnValid"));

        EXPECT_EQ(clicked("BtnPrev"), 0u) << "no venue before the first";
        EXPECT_EQ(screen.GetStageIndex(), 0);
        EXPECT_EQ(Text("FrameName"), GetText("MARSEILLE"));
        const struct {
            const char* name;
            size_t sounds;
        } nexts[] = {{"BALTARD", 1}, {"REUNION", 1}, {"CIOTAT", 1}, {"CIOTAT", 0}};
        for (const auto& next : nexts) {
            EXPECT_EQ(clicked("BtnNext"), next.sounds) << next.name;
            EXPECT_EQ(Text("FrameName"), GetText(next.name));
        }
        EXPECT_EQ(screen.GetStageIndex(), 3);
        EXPECT_EQ(CMenuChooseStage::StageMaterial(3), "MENU/Terrain/Laciotat");
        EXPECT_EQ(CMenuChooseStage::StageMaterial(1), "MENU/Terrain/Baltar");
        // Prev from index 3 plays once and shows index 2. That is also the preset location, so it
        // cannot yet show whether validation stores anything.
        EXPECT_EQ(clicked("BtnPrev"), 1u);
        EXPECT_EQ(flow.GetLocation(), 2) << "browsing alone stores nothing";

        // Validation plays one sound. The store on validation is proven after re-entry, where
        // index 0 differs from the preset 2.
        EXPECT_EQ(clicked("BtnValid"), 1u);
        EXPECT_EQ(flow.GetLocation(), 2);
        flow.Update();
        EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
        EXPECT_FALSE(Blinking("BtnValid"));
        EXPECT_EQ(Window("BtnNext"), nullptr);

        // Every entry starts again at the first stage.
        flow.Back();
        EXPECT_EQ(screen.GetStageIndex(), 0);
        Click("BtnValid");
        EXPECT_EQ(flow.GetLocation(), 0);
    }
    if (ownRoot)
        CKEMSceneGraph::DestroyRootNode();
}

TEST_F(MenuScreens, StageCheatKeyKeepsTheFlowsLocation) {
    gInputMgr.Init();
    ENABLE_CHEAT = true;
    CMenuChooseStage screen;
    RecordingFlow flow(screen, CMenuGameMode::TOURNAMENT_CUP);
    // The cheat key advances the flow without writing the location, so the preset 3 remains.
    flow.SetLocation(3);
    flow.Init();
    PressN(flow);
    EXPECT_EQ(flow.GetStep(), RecordingFlow::AFTER);
    EXPECT_EQ(flow.GetLocation(), 3);
}

// ---- missing layouts ----

TEST_F(MenuScreens, MissingLayoutsAreLoggedAndTheScreensStillRun) {
    // Without the scheme no window type is known: the layouts cannot load.
    mSession.Stop();
    // The session is restarted without the scheme, so every layout below fails to load.
    ASSERT_TRUE(mSession.Start(gGUIMgr));
    LogCapture log;
    CMenuChooseLan lan;
    CMenuChooseNbPlayers players;
    CMenuChooseGameType gameType;
    CMenuChooseCareerType careerType;
    CMenuChooseStage stage;
    // Each screen in turn is the first screen of a fresh flow. Back is called directly because
    // there are no windows to click, and the next Update must still ask for the main menu.
    CMenu* const screens[] = {&lan, &players, &gameType, &careerType, &stage};
    for (CMenu* screen : screens) {
        RecordingFlow flow(*screen, CMenuGameMode::TOURNAMENT_CAREER);
        // A player count is preset for screens that read it on entry.
        flow.mNbPlayers = 3;
        flow.Init();
        screen->OnBtnBack(CEGUI::EventArgs());
        flow.Update();
        EXPECT_EQ(flow.GetNextModeId(), GAME_MODE_MAIN_MENU);
    }
    // Each screen's layout name must appear in the log together with "missing".
    for (const char* layout : {CMenuChooseLan::kLayout, CMenuChooseNbPlayers::kLayout, CMenuChooseGameType::kLayout,
                               CMenuChooseCareerType::kLayout, CMenuChooseStage::kLayout})
        EXPECT_TRUE(log.Has({layout, "missing"})) << layout;
}
