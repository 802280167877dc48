// The choose-actor screen on the game's own player and team tables: the
// default players of each game type, the previous/next walk over the free
// squad players, what each validation stores for which team in the quick
// match, the cup and the career, a person's clicks as timed, and the bars'
// sizes.
#include "DoubleClickAttempts.h"
#include "MenuSoundRecorder.h"
#include "MenuTestUtil.h"

#include <CLangDB.h>
#include <CMenuChooseActor.h>
#include <CMenuGameMode.h>
#include <CPlayer.h>
#include <CKEMSceneGraph.h>
#include <CaracDB.h>
#include <PlayerDB.h>
#include <Team.h>
#include <TeamDB.h>
#include <TuningLoader.h>
#include <Platform.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string SourceData(const char* file) { return std::string(KEM_SOURCE_MEDIA) + "/Data/" + file; }

// A flow that keeps what the screen writes and counts Next and Back.
class ActorFlow : public CMenuGameMode {
public:
    // The base is built with -1 and every team's region, country and player team start at 0, so a
    // test sets only the teams it uses and the rest read as country 0.
    explicit ActorFlow(int tournamentType) : CMenuGameMode(-1) {
        mTournamentType = tournamentType;
        SetName("Flow title");
        for (int i = 0; i < MAX_TEAMS; ++i)
            mRegion[i] = mCountry[i] = mPlayerTeam[i] = 0;
    }
    bool Init() override { return true; }
    void Update() override {}
    bool Exit() override { return true; }
    CGameMode* GetSelf() override { return this; }
    // Next and Back only count their calls; the tests read the counts after the screen's Update,
    // which is where a validation or a Back reaches the flow.
    void Next() override { ++mNext; }
    void Back() override { ++mBack; }
    CKEMStateMachine* GetStateMachine() override { return nullptr; }
    int GetStep() override { return 0; }
    void SetStep(int) override {}
    int GetNbPlayers() override { return mNbPlayers; }
    void SetNbPlayers(int n) override { mNbPlayers = n; }
    void SetPlayerName(int, const std::string&) override {}
    const std::string& GetPlayerName(int) override { return mName; }
    void SetPlayerTeam(int i, int team) override { mPlayerTeam[i] = team; }
    int GetPlayerTeam(int i) override { return mPlayerTeam[i]; }
    void SetGameType(int type) override { mGameType = type; }
    int GetGameType() override { return mGameType; }
    void SetTeamAAi(bool ai) override { mAiA = ai; }
    bool IsTeamAAi() override { return mAiA; }
    void SetTeamBAi(bool ai) override { mAiB = ai; }
    bool IsTeamBAi() override { return mAiB; }
    // The number of slots follows the game type: the tests expect game type 1, 2 and 3 to show
    // one, two and three slots.
    int GetNbPlayersPerTeam() override { return PlayersPerTeamOf(mGameType); }
    int GetTeamOrigin() override { return mOrigin; }
    void SetTeamRegion(int i, int id) override { mRegion[i] = id; }
    int GetTeamRegion(int i) override { return mRegion[i]; }
    void SetTeamCountry(int i, int id) override { mCountry[i] = id; }
    int GetTeamCountry(int i) override { return mCountry[i]; }
    int GetNbTeams() override { return mNbTeams; }
    int GetCareerType() override { return mCareerType; }

    // By default there is one human player, game type 1 and two teams, with team A human and team
    // B played by the computer; tests change single fields before Enter.
    int mNext = 0, mBack = 0;
    int mNbPlayers = 1, mGameType = 1, mOrigin = 2, mNbTeams = 2, mCareerType = 1;
    bool mAiA = false, mAiB = true;
    int mRegion[MAX_TEAMS], mCountry[MAX_TEAMS], mPlayerTeam[MAX_TEAMS];
};

class ChooseActor : public MenuTest {
protected:
    // The tuning loads first, then the three tables. CaracDB is released before its load so that
    // it starts from empty. A failed ASSERT returns from this function, leaving the later tables
    // unloaded.
    static void SetUpTestSuite() {
        ASSERT_EQ(TuningLoadFromFolder(std::string(KEM_SOURCE_MEDIA) + "/Config"), 0);
        CaracDB::Release();
        ASSERT_TRUE(CaracDB::LoadFromFile(SourceData("Carac_DB.csv")));
        ASSERT_TRUE(PlayerDB::LoadFromFile(SourceData("Joueurs_DB.csv")));
        ASSERT_TRUE(TeamDB::LoadFromFile(SourceData("Equipes_DB.csv")));
    }
    // Puts the player and team tables back to their initial state and frees the caracs, so suites
    // run after this one do not see the real squads.
    static void TearDownTestSuite() {
        PlayerDB::Init();
        TeamDB::Init();
        CaracDB::Release();
    }
    // The screen is left only if a test entered it and did not leave it itself. Tests that call
    // OnLeave reset mEntered so it is not left twice.
    void TearDown() override {
        if (mEntered)
            mScreen.OnLeave(-1);
        MenuTest::TearDown();
    }

    // The flow must be set before OnEnter, because the default slots, squads and labels are built
    // from the flow's countries, game type and earlier choices at entry.
    void Enter(ActorFlow& flow) {
        mScreen.SetMenuGameMode(&flow);
        mScreen.OnEnter(-1);
        mEntered = true;
    }
    // One frame of the game: the GUI takes the pointer, then the screen.
    void Frame() {
        gGUIMgr.Update();
        mScreen.Update();
    }
    // A person's click on the window through the GUI's pointer, `afterMs`
    // after the one before: pressed in one frame, let go in the next.
    void PersonClicks(const char* window, unsigned afterMs) {
        CEGUI::Window* w = Window(window);
        ASSERT_NE(w, nullptr) << window;
        BurstPointer::Over(*w);
        PlatSleep(afterMs);
        BurstPointer::down = true;
        Frame();
        BurstPointer::down = false;
        Frame();
    }
    // A missing window reads as "<no window>", so a comparison fails with a readable value instead
    // of dereferencing null.
    static std::string Text(const char* window) {
        CEGUI::Window* w = Window(window);
        return w ? std::string(w->getText().c_str()) : std::string("<no window>");
    }
    // When the country has no national team list, a static empty list is returned, so callers get
    // a valid reference of size zero.
    static const PlayerList& Squad(const char* country) {
        static PlayerList none;
        const PlayerList* list = PlayerDB::GetTeamPlayers(TeamDB::GetNationalTeam(TeamDB::GetCountryId(country)));
        return list ? *list : none;
    }
    // Squad indices of the players CollectPlayers picks, in squad order.
    static std::vector<int> Defaults(const char* country, int perTeam) {
        std::vector<CPlayer*> members;
        PlayerDB::CollectPlayers(TeamDB::GetNationalTeam(TeamDB::GetCountryId(country)), perTeam, members);
        std::vector<int> indices;
        const PlayerList& squad = Squad(country);
        for (int i = 0; i < int(squad.size()); ++i)
            if (std::find(members.begin(), members.end(), squad[i]) != members.end())
                indices.push_back(i);
        return indices;
    }
    // Country ids are written from team 0 upward in the order given; teams past the list keep the
    // 0 from the flow's constructor.
    static void Countries(ActorFlow& flow, std::initializer_list<const char*> names) {
        int i = 0;
        for (const char* name : names)
            flow.mCountry[i++] = TeamDB::GetCountryId(name);
    }

    CMenuChooseActor mScreen;
    bool mEntered = false;
};

}  // namespace

// Each game type uses a fresh flow and enters the screen again, leaving it at the end of the pass.
// For game type 2, slots 0 and 1 hold the first two default indices, slot 2 holds -1, and
// BtnActor3 is hidden.
TEST_F(ChooseActor, DefaultPlayersFillTheSlotsOfEachGameTypeInSquadOrder) {
    for (int gameType = 1; gameType <= 3; ++gameType) {
        SCOPED_TRACE(gameType);
        ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        flow.mGameType = gameType;
        Countries(flow, {"France", "Italie"});
        Enter(flow);
        const std::vector<int> expected = Defaults("France", gameType);
        ASSERT_EQ(int(expected.size()), gameType);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(mScreen.GetSlotPlayer(s), s < gameType ? expected[s] : -1) << s;
            const std::string button = "BtnActor" + std::to_string(s + 1);
            EXPECT_EQ(Visible(button.c_str()), s < gameType) << button;
        }
        EXPECT_EQ(mScreen.GetCurrentSlot(), 0);
        EXPECT_EQ(mScreen.GetCurrentPlayerIndex(), expected[0]);
        const CPlayer* first = Squad("France")[expected[0]];
        EXPECT_EQ(Text("CurPlayer"), first->GetName());
        EXPECT_EQ(Text("TxtActor1"), first->GetName());
        // The slot's label names the role of the player in it.
        const char* role = first->mRole == CPlayer::ROLE_SHOOTER ? "SHOOTER"
                           : first->mRole == CPlayer::ROLE_POINTER ? "POINTER" : "MIDDLE";
        EXPECT_EQ(Text("BtnActor1"), GetText(role));
        // The counter shows the current player's squad position counted from 1, out of six. A
        // default at index 2 reads "(3/6)".
        EXPECT_EQ(Text("TextActor"), std::string(GetText("ACTOR_CHOICE")) + " (" +
                                         std::to_string(expected[0] + 1) + "/6)");
        EXPECT_EQ(Text("RegionText"), std::string(GetText("TEAM")) + " : " + GetText("France"));
        mScreen.OnLeave(-1);
        mEntered = false;
    }
}

TEST_F(ChooseActor, PreviousAndNextSkipChosenPlayersAndStopAtTheEnds) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.mGameType = 2;
    Countries(flow, {"France", "Italie"});
    Enter(flow);
    // The other slot's player stays fixed during the walk. Eight steps are more than the
    // six-player squad needs, so the walk is sure to reach the end.
    const int other = mScreen.GetSlotPlayer(1);
    // Walk to the top: every step lands on a free player, never on the other slot's.
    int last = mScreen.GetCurrentPlayerIndex();
    for (int step = 0; step < 8; ++step) {
        Click("BtnNextMesh");
        const int now = mScreen.GetCurrentPlayerIndex();
        EXPECT_NE(now, other);
        EXPECT_GE(now, last);
        last = now;
    }
    // The walk stops at the last free index. It is 5 unless the other slot holds 5, in which case
    // it is 4. The bottom end below works the same way with 0 and 1.
    const int top = other == 5 ? 4 : 5;
    EXPECT_EQ(last, top);
    EXPECT_EQ(mScreen.GetSlotPlayer(0), top);
    EXPECT_EQ(Text("TxtActor1"), Squad("France")[top]->GetName());
    for (int step = 0; step < 8; ++step)
        Click("BtnPrevMesh");
    const int bottom = other == 0 ? 1 : 0;
    EXPECT_EQ(mScreen.GetCurrentPlayerIndex(), bottom);
    EXPECT_EQ(mScreen.GetSlotPlayer(1), other);
    // After the walk, only the current slot's player and the other slot's player are marked
    // chosen, so each step freed the player it left.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mScreen.IsChosen(i), i == bottom || i == other) << i;

    // Selecting the second slot shows its player; the walk then moves that slot.
    Click("BtnActor2");
    EXPECT_EQ(mScreen.GetCurrentSlot(), 1);
    EXPECT_EQ(mScreen.GetCurrentPlayerIndex(), other);
    EXPECT_EQ(Text("CurPlayer"), Squad("France")[other]->GetName());
}

TEST_F(ChooseActor, QuickMatchAgainstTheComputerStoresBothTeamsInOneValidation) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.mGameType = 1;
    // Team 0's player team is set to 7 here so the test can see that validation writes 0 over it.
    flow.mPlayerTeam[0] = 7;
    Countries(flow, {"France", "Italie"});
    Enter(flow);
    const int chosen = mScreen.GetSlotPlayer(0);

    Click("BtnValid");
    EXPECT_TRUE(mScreen.IsValidated());
    // One validation fills both teams: the human team's unused roles stay -1, and the computer
    // team gets squad indices 0, 2 and 4.
    const int expected[2][3] = {{chosen, -1, -1}, {0, 2, 4}};
    for (int team = 0; team < 2; ++team)
        for (int role = 0; role < 3; ++role)
            EXPECT_EQ(flow.GetActorChoice(team, role), expected[team][role]) << team << "," << role;
    EXPECT_EQ(flow.mPlayerTeam[0], 0);
    mScreen.Update();
    EXPECT_EQ(flow.mNext, 1);
    EXPECT_EQ(flow.mBack, 0);
}

TEST_F(ChooseActor, TwoHumanTeamsAreShownInTurn) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.mAiB = false;
    flow.mGameType = 3;
    Countries(flow, {"France", "Italie"});
    Enter(flow);
    const std::vector<int> france = Defaults("France", 3), italy = Defaults("Italie", 3);
    // The first validation of two human teams does not finish. It turns to team 2, shows its
    // country and fills its first slot with that squad's default.
    Click("BtnValid");
    EXPECT_FALSE(mScreen.IsValidated());
    EXPECT_EQ(mScreen.GetCurrentTeamNumber(), 2);
    EXPECT_EQ(Text("RegionText"), std::string(GetText("TEAM")) + " : " + GetText("Italie"));
    EXPECT_EQ(mScreen.GetSlotPlayer(0), italy[0]);
    Click("BtnValid");
    EXPECT_TRUE(mScreen.IsValidated());
    for (int role = 0; role < 3; ++role) {
        EXPECT_EQ(flow.GetActorChoice(0, role), france[role]);
        EXPECT_EQ(flow.GetActorChoice(1, role), italy[role]);
    }
}

TEST_F(ChooseActor, ComputerTeamAIsNeverShown) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    // With team A played by the computer, the screen opens on team 2, and team A's first role
    // keeps -1 after validation.
    flow.mAiA = true;
    flow.mAiB = false;
    Countries(flow, {"France", "Italie"});
    Enter(flow);
    EXPECT_EQ(mScreen.GetCurrentTeamNumber(), 2);
    EXPECT_EQ(mScreen.GetSlotPlayer(0), Defaults("Italie", 1)[0]);
    Click("BtnValid");
    EXPECT_TRUE(mScreen.IsValidated());
    EXPECT_EQ(flow.GetActorChoice(1, 0), Defaults("Italie", 1)[0]);
    EXPECT_EQ(flow.GetActorChoice(0, 0), -1);
}

TEST_F(ChooseActor, CupTeamsRepeatingAnEarlierCountryTakeTheChoiceOnScreen) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_CUP);
    flow.mNbPlayers = 3;
    flow.mNbTeams = 3;
    flow.mGameType = 1;
    // All three cup teams share a country, and the one choice on screen is stored for each of
    // them.
    Countries(flow, {"France", "France", "France"});
    Enter(flow);
    const int chosen = mScreen.GetSlotPlayer(0);
    Click("BtnValid");
    EXPECT_TRUE(mScreen.IsValidated());
    for (int team = 0; team < 3; ++team)
        EXPECT_EQ(flow.GetActorChoice(team, 0), chosen) << team;
}

TEST_F(ChooseActor, CareerKeepsThePlayersOfEarlierStages) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_CAREER);
    flow.mGameType = 3;
    flow.mCareerType = 3;
    flow.mCountry[0] = TeamDB::GetCountryId("France");
    // Earlier career stages chose squad players 3 and 1 for the first two roles. At entry those
    // slots keep them and are disabled, as is Back, and the current slot is the third.
    flow.SetActorChoice(0, 0, 3);
    flow.SetActorChoice(0, 1, 1);
    Enter(flow);
    EXPECT_EQ(mScreen.GetSlotPlayer(0), 3);
    EXPECT_EQ(mScreen.GetSlotPlayer(1), 1);
    EXPECT_EQ(mScreen.GetSlotPlayer(2), 0);   // the first squad player not yet chosen
    EXPECT_EQ(mScreen.GetCurrentSlot(), 2);
    EXPECT_TRUE(Window("BtnActor1")->isDisabled());
    EXPECT_TRUE(Window("BtnActor2")->isDisabled());
    EXPECT_FALSE(Window("BtnActor3")->isDisabled());
    EXPECT_TRUE(Window("BtnBack")->isDisabled());
    EXPECT_EQ(Text("TxtActor1"), Squad("France")[3]->GetName());
    Click("BtnValid");
    EXPECT_TRUE(mScreen.IsValidated());
    EXPECT_EQ(flow.GetActorChoice(0, 2), 0);
}

// A person's clicks, timed as a person makes them, through the GUI's
// pointer: quick clicks on ">" each take a step, whatever second of the
// clock they fall in, and "Continuer" soon after goes on. A click that
// changes nothing makes no sound of acceptance.
TEST_F(ChooseActor, EveryClickAPersonMakesTakesAStepAndContinueGoesOn) {
    // The scene root is created only if none exists, and destroyed only when this test created it.
    // The inner block destroys the sound recorder and the pointer scope before that.
    const bool ownRoot = CKEMSceneGraph::GetRootNode() == nullptr;
    if (ownRoot)
        CKEMSceneGraph::CreateRootNode();
    {
        MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/ChooseActorClicks_MenuSounds.cfg");
        BurstPointerScope pointer;
        ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
        Countries(flow, {"France", "Italie"});
        Enter(flow);
        // Six Previous clicks bring the current index to 0 from any default in a six-player squad.
        for (int i = 0; i < 6; ++i)
            Click("BtnPrevMesh");
        ASSERT_EQ(mScreen.GetCurrentPlayerIndex(), 0);
        Frame();
        Frame();   // the screen drawn: the person clicks
        // Moving past the double-click time keeps the first timed click from pairing with a click
        // made before.
        BurstPointer::PastDoubleClick();
        MenuSoundRecorder::Played().clear();

        int expected = 0;
        // Clicks 150, 300 and 400 ms apart each take one step from 0, reaching 1, 2 and 3. Each
        // step plays valid.wav once, and the validation adds a fourth.
        for (unsigned gapMs : {150u, 300u, 400u}) {
            PersonClicks("BtnNextMesh", gapMs);
            ++expected;
            EXPECT_EQ(mScreen.GetCurrentPlayerIndex(), expected) << "after " << gapMs << " ms";
        }
        EXPECT_EQ(MenuSoundRecorder::Played(), std::vector<std::string>(3, "valid.wav"));
        PersonClicks("BtnValid", 600);
        EXPECT_TRUE(mScreen.IsValidated());
        EXPECT_EQ(flow.mNext, 1);
        EXPECT_EQ(flow.GetActorChoice(0, 0), 3);
        EXPECT_EQ(MenuSoundRecorder::Played(), std::vector<std::string>(4, "valid.wav"));

        // At the top of the squad ">" has nobody further to show: silent.
        for (int i = 0; i < 6; ++i)
            Click("BtnNextMesh");
        ASSERT_EQ(mScreen.GetCurrentPlayerIndex(), 5);
        MenuSoundRecorder::Played().clear();
        // At index 5 there is no free player further on, so the click leaves the index unchanged
        // and plays no sound.
        Click("BtnNextMesh");
        EXPECT_EQ(mScreen.GetCurrentPlayerIndex(), 5);
        EXPECT_TRUE(MenuSoundRecorder::Played().empty());
        mScreen.OnLeave(-1);
        mEntered = false;
    }
    if (ownRoot)
        CKEMSceneGraph::DestroyRootNode();
}

// Two human teams: each is a screen of its own under the same "Continuer".
// A double click there (in one slow frame, or 100 ms apart) shows the second
// team and stores nothing for it; a click of its own then validates it.
TEST_F(ChooseActor, ADoubleClickOnContinueShowsTheNextTeamOnly) {
    BurstPointerScope pointer;
    // A gap of 0 puts both clicks in one frame through Burst. A gap of 100 gives two full clicks
    // 100 ms apart.
    for (const unsigned apartMs : {0u, 100u}) {
        SCOPED_TRACE(apartMs);
        std::unique_ptr<ActorFlow> made;
        DoubleClickAttempts attempts;
        while (attempts.Again()) {
            // Each pass leaves the screen before the old flow is freed, since the screen holds a
            // pointer to it, then enters with a new flow.
            if (mEntered)
                mScreen.OnLeave(-1);
            made.reset();
            made = std::make_unique<ActorFlow>(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
            made->mAiB = false;
            Countries(*made, {"France", "Italie"});
            Enter(*made);
            Frame();
            Frame();
            BurstPointer::PastDoubleClick();
            BurstPointer::Over(*Window("BtnValid"));
            attempts.Start();
            if (apartMs == 0) {
                BurstPointer::Burst(2, [this] { Frame(); });
            } else {
                PersonClicks("BtnValid", 0);
                PersonClicks("BtnValid", apartMs);
                Frame();
            }
            attempts.Stop();
        }
        ActorFlow& flow = *made;
        // However the double click landed, only the switch to team 2 happened: the screen is not
        // validated, and team 2's role keeps -1.
        EXPECT_EQ(mScreen.GetCurrentTeamNumber(), 2);
        EXPECT_FALSE(mScreen.IsValidated());
        EXPECT_EQ(flow.GetActorChoice(1, 0), -1);
        // Moving past the double-click time again makes the next click count alone, and that click
        // validates team 2 with Italy's default.
        BurstPointer::PastDoubleClick();
        PersonClicks("BtnValid", 0);
        EXPECT_TRUE(mScreen.IsValidated());
        EXPECT_EQ(flow.mNext, 1);
        EXPECT_EQ(flow.GetActorChoice(1, 0), Defaults("Italie", 1)[0]);
        mScreen.OnLeave(-1);
        mEntered = false;
    }
}

TEST_F(ChooseActor, BackAndTheSquadOfAMissingTeam) {
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    // Country 99 has no team, so the squad is empty. Slot 0 holds -1 and UpdatePowerBars refuses
    // that slot.
    flow.mCountry[0] = 99;   // no such team: an empty squad, nothing chosen
    flow.mCountry[1] = TeamDB::GetCountryId("Italie");
    Enter(flow);
    EXPECT_EQ(mScreen.GetSlotPlayer(0), -1);
    EXPECT_FALSE(mScreen.UpdatePowerBars(0));
    // On an empty squad, Previous and Next change nothing. Back still reaches the flow on the next
    // Update, and Next is never called.
    Click("BtnNextMesh");
    Click("BtnPrevMesh");
    Click("BtnBack");
    mScreen.Update();
    EXPECT_EQ(flow.mBack, 1);
    EXPECT_EQ(flow.mNext, 0);
}

TEST_F(ChooseActor, LaunchSpeedScaleSpansItsWidthAndCaracBarsStayInside) {
    const float speeds[4] = {4.0f, 8.0f, 10.0f, 12.0f};
    float lefts[6], widths[6];
    // The widths are the gaps 0→4, 4→8, 8→10, 10→12 and 12→16, each over 16 of the scale's width
    // 0.2539. The first is 4/16 × 0.2539 = 0.063475. Each bar starts where the one before ends,
    // from 0.58.
    CMenuChooseActor::ScaleBars(speeds, lefts, widths);
    const float expectedWidths[5] = {4, 4, 2, 2, 4};
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(widths[j], expectedWidths[j] / 16.0f * 0.2539f, 1e-6f) << j;
        EXPECT_NEAR(lefts[j + 1], lefts[j] + widths[j], 1e-6f) << j;
    }
    EXPECT_FLOAT_EQ(lefts[0], 0.58f);
    EXPECT_NEAR(lefts[5], 0.58f + 0.2539f, 1e-6f);

    const struct {
        uint32_t value, maximum;
        float width;
    } cases[] = {
        {0, 10, 0.0f}, {5, 10, 0.1123f}, {10, 10, 0.2246f}, {50, 100, 0.1123f},
        {250, 100, 0.2246f},            // past its maximum: a full bar, not past it
        {uint32_t(-3), 10, 0.2246f},    // a negative value read unsigned
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CMenuChooseActor::CaracWidth(c.value, c.maximum), c.width, 1e-6f) << c.value << "/" << c.maximum;
}

TEST_F(ChooseActor, ASlotLeftEmptyByAShortSquadTakesAFreePlayer) {
    // A triplette squad without a shooter: the middle stands in for him and
    // is already in the first slot, so the third slot starts empty.
    {
        // The block closes the stream, so the file is written out before PlayerDB reads it from
        // the working directory.
        std::ofstream csv("short_squad.csv");
        csv << "Equipe;Nom;Corps;Role;Peau;Modele\n"
            << "France;Aubin Marsolet;HM;POINTEUR;CN;1\n"
            << "France;Cyrielle Vantrouse;FP;MILIEU;CS;1\n"
            << "France;Eloi Partaveau;HJ;POINTEUR;AS;2\n";
    }
    ASSERT_TRUE(PlayerDB::LoadFromFile("short_squad.csv"));
    ActorFlow flow(CMenuGameMode::TOURNAMENT_QUICK_MATCH);
    flow.mGameType = 3;
    Countries(flow, {"France", "Italie"});
    Enter(flow);
    // The middle player takes the first slot and the second pointer the next, so the third slot
    // starts at -1.
    EXPECT_EQ(mScreen.GetSlotPlayer(0), 0);
    EXPECT_EQ(mScreen.GetSlotPlayer(1), 1);
    EXPECT_EQ(mScreen.GetSlotPlayer(2), -1);

    Click("BtnActor3");
    // An empty slot shows "erreur" as its carac text. Next then fills the slot with the only free
    // player, index 2, and labels it with that player's role.
    EXPECT_EQ(Text("TextCarac"), "erreur");
    Click("BtnNextMesh");
    EXPECT_EQ(mScreen.GetSlotPlayer(2), 2);
    EXPECT_EQ(Text("TxtActor3"), "Eloi Partaveau");
    EXPECT_EQ(Text("BtnActor3"), GetText("POINTER"));
    // Past the end of a squad of three there is nobody further.
    Click("BtnNextMesh");
    EXPECT_EQ(mScreen.GetSlotPlayer(2), 2);
    mScreen.OnLeave(-1);
    mEntered = false;
    // The real squads are loaded again so later tests see six players per team.
    ASSERT_TRUE(PlayerDB::LoadFromFile(SourceData("Joueurs_DB.csv")));
}
