// The match mode in a tournament: its save, its screens and their way out,
// the toss's bound, a tournament without gamers, a career's stages, and the
// mode table.
#include "QuickMatchModeTest.h"

namespace {

TEST_F(QuickMatchModeTest, TheTournamentSaveReportsFailuresAndMakesItsFolder) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    const std::filesystem::path dir =
        std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_scratch" / "save";
    std::filesystem::remove_all(dir);
    const std::string nested = (dir / "GameSav" / "deeper" / "CUP_1.sav").string();

    EXPECT_FALSE(mode.SaveTournament(nested));   // no save slot
    SaveSlot slot;
    slot.mKind = SAVE_KIND_CUP;
    mode.mCurrentSaveSlot = &slot;
    EXPECT_FALSE(mode.SaveTournament(nested));   // no tournament
    NoTournament tournament;
    g_pCurrentTournament = &tournament;

    ASSERT_TRUE(mode.SaveTournament(nested));
    std::ifstream in(nested, std::ios::binary);
    char head[4] = {0};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), std::string("\xFD\x93\x62\x4E", 4));

    // A folder where the file should go, and a file where a folder should go.
    std::filesystem::create_directories(dir / "occupied.sav");
    EXPECT_FALSE(mode.SaveTournament((dir / "occupied.sav").string()));
    std::ofstream(dir / "plain").put('x');
    EXPECT_FALSE(mode.SaveTournament((dir / "plain" / "CUP_2.sav").string()));
    mode.mCurrentSaveSlot = nullptr;
}

CTournamentScreen* NoScreen(int) { return nullptr; }

// A bracket that waits for its continue button.
class WaitingTournamentScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return false; }
};
CTournamentScreen* WaitingScreens(int) { return new WaitingTournamentScreen; }

// A tournament continued from its save opens on its bracket, whose only
// button goes on to the match: Escape there leads back to the menu (one
// state shows the screens of every kind of tournament), and the tournament
// stays current to be continued.
TEST_F(QuickMatchModeTest, EscapeOnATournamentScreenLeadsBackToTheMenu) {
    SetTournamentScreenBuilder(&WaitingScreens);
    const int kChampionship = 2, kCup = 3;   // the menus' tournament types
    for (int type : {kChampionship, kCup}) {
        SCOPED_TRACE(type);
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", type);
        SetInt("IsRegional", 1);
        SetInt("NbPlayers", 0);
        ASSERT_TRUE(StartCompetition(Env()));
        const CTournament* tournament = g_pCurrentTournament;
        {
            CQuickMatchGameMode mode(7);
            mode.Init();
            for (int frame = 0; frame < 3; ++frame)
                mode.Update();
            ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
            ASSERT_NE(mode.mTournamentInfoState.GetCurrentSlot(), 0) << "a tournament screen is up";
            ASSERT_FALSE(mode.IsFinished());
            LetDebounceExpire();
            mFake->PressKey(1);
            gInputMgr.Update();
            mode.Update();
            mFake->ReleaseKey(1);
            gInputMgr.Update();
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_EQ(mode.GetNextModeId(), HomeMenuModeId());
            EXPECT_FALSE(mode.IsPauseRequested());
        }
        EXPECT_EQ(g_pCurrentTournament, tournament);
        delete g_pCurrentTournament;
        g_pCurrentTournament = nullptr;
    }
    SetTournamentScreenBuilder(nullptr);
}

// A machine kept from the toss (stopped, stuck elsewhere, sent back to its
// lobby) holds the others no longer than the bound, on the game's clock:
// the host parts from it as from a machine that left and says what it says
// for a leaver; the parted machine hears its host go. Until then it waits.
TEST_F(QuickMatchModeTest, AMachineKeptFromTheTossIsPartedFromWithinTheBound) {
    using namespace nettest;
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    const uint16_t savedPort = g_NetMgr.GetBasePort();
    g_NetMgr.SetBasePort(port);
    ASSERT_TRUE(g_NetMgr.Init());
    CNetGameDesc desc(kLoopback, g_NetMgr.GetPort());
    desc.mMaxPlayers = 6;
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(g_NetMgr.HostGame(desc));
    Node late(port);
    ASSERT_TRUE(late.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "Anna"));
    ASSERT_TRUE(PumpUntil({&g_NetMgr, &late.mgr},
                          [&] { return late.listener.Has("login") && g_NetMgr.GetPlayerCount() == 2; }));
    DescribeMatch(8, 9);
    g_NetMgr.BeginMatch();
    late.mgr.BeginMatch();
    {
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMachine().ChangeState(QM_STATE_TOSS);
        for (uint32_t step : {10000u, 19999u}) {
            gTimer.mGameTime += step;
            mode.Update();
            PumpRounds({&g_NetMgr, &late.mgr}, 5);
            EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS) << "still within the bound";
        }
        EXPECT_TRUE(late.mgr.IsConnected());
        gTimer.mGameTime += 1;
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_NET_LOST);
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kConnectionLostKey);
        ASSERT_TRUE(PumpUntil({&g_NetMgr, &late.mgr}, [&] { return late.listener.Has("hostlost"); }));
        EXPECT_TRUE(g_NetMgr.IsConnected()) << "the host's session goes on without it";
        EXPECT_EQ(g_NetMgr.GetPlayerCount(), 1);
    }
    g_NetMgr.Shutdown();
    g_NetMgr.SetBasePort(savedPort);
}

TEST_F(QuickMatchModeTest, ATournamentWithoutGamersRunsToItsEndFrameWhoseRetryErasesTheSlotAndDrawsAgain) {
    // In a scratch folder two levels down, where the save folder leads.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    const std::filesystem::path root = std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_retry";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "a" / "b");
    std::filesystem::create_directories(root / "media" / "GameSav");
    ASSERT_EQ(chdir((root / "a" / "b").c_str()), 0);
    BuildSaveSlotList();
    SetTournamentScreenBuilder(&NoScreen);

    SetInt("QuickMatch", 0, "GAMEPARAMS");
    SetInt("tournamentType", 3);
    SetInt("IsRegional", 1);
    SetInt("NbPlayers", 0);
    SetInt("save_slot", 1, "SAVE");
    ASSERT_TRUE(StartCompetition(Env()));
    const CTournament* first = g_pCurrentTournament;
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NE(mode.mCurrentSaveSlot, nullptr);
        const std::string file = PlatFixPath(mode.mCurrentSaveSlot->mPath);
        mode.Init();
        for (int frame = 0; frame < 200 && !mode.mTournamentInfoState.IsEnded(); ++frame)
            mode.Update();
        ASSERT_TRUE(mode.mTournamentInfoState.IsEnded());
        EXPECT_TRUE(g_pCurrentTournament->IsFinished());
        EXPECT_EQ(mode.GetGameMaster(), nullptr);   // nobody played a match
        EXPECT_TRUE(std::filesystem::exists(file));
        mode.Update();
        EXPECT_FALSE(mode.IsFinished()) << "the end frame waits for its buttons";

        // A save that cannot be erased stays, and so does the end frame: the
        // old tournament would come back after a restart.
        const std::string info = mode.mCurrentSaveSlot->mInfo;
        std::filesystem::rename(file, file + ".kept");
        std::filesystem::create_directories(file + "/inside");
        mode.mTournamentInfoState.SetRetry();
        mode.Update();
        EXPECT_FALSE(mode.IsFinished());
        EXPECT_EQ(mode.mCurrentSaveSlot->mInfo, info);
        EXPECT_EQ(g_pCurrentTournament, first);
        std::filesystem::remove_all(file);
        std::filesystem::rename(file + ".kept", file);

        mode.mTournamentInfoState.SetRetry();
        mode.Update();
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_QUICK_MATCH);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(mode.mCurrentSaveSlot->mInfo, GetText("EMPTY_SAVE_SLOT_INFO"));
        ASSERT_NE(g_pCurrentTournament, nullptr);
        EXPECT_NE(g_pCurrentTournament, first);
        EXPECT_FALSE(g_pCurrentTournament->IsFinished());
    }
    delete g_pCurrentTournament;
    g_pCurrentTournament = nullptr;
    SetTournamentScreenBuilder(nullptr);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(QuickMatchModeTest, ACareerStageHandsTheNextStageBackToTheCareerMenus) {
    struct Case {
        int stage;
        bool gamerWins, lastStep;
        int nextStage;
    };
    const Case cases[] = {
        {1, true, false, 2},    // a stage won opens the next
        {2, false, false, 2},   // a stage lost is played again
        {4, false, true, 3},    // the world stage lost goes back to the third
    };
    for (const Case& c : cases) {
        Env().Clear();
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", 4);
        SetInt("careerStep", c.stage);
        SetInt("IsRegional", 1);
        SetInt("NbPlayers", 1);
        SetInt("Team_0", 5);
        SetInt("TeamBeforeNational", 5);
        ASSERT_TRUE(StartCompetition(Env()));
        auto* career = static_cast<CCompetition*>(g_pCurrentTournament);
        TournamentMatch next;
        while (career->NextPlayedMatch(next)) {
            MatchSides sides;
            sides.mFirstTeam = next.mFirstTeam;
            sides.mSecondTeamWon = (career->IsHuman(next.mFirstTeam) != c.gamerWins) ? 1 : 0;
            MatchScores scores;
            career->SetMatchResult(sides, scores);
        }
        while (!career->IsFinished())
            career->Advance();
        CQuickMatchGameMode mode(7);
        mode.ReturnToCareer(c.lastStep);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_CAREER_MENUS);
        EXPECT_EQ(Env().Find(kQm, "careerStep")->GetInt(), c.nextStage) << "stage " << c.stage;
        EXPECT_EQ(Env().Find(kQm, "backFromMatch")->GetInt(), 1);
        // The career menus get the gamer's region back, also after the world
        // stage between nations.
        EXPECT_EQ(Env().Find(kQm, "Team_0")->GetInt(), 5) << "stage " << c.stage;
        delete g_pCurrentTournament;
        g_pCurrentTournament = nullptr;
    }
}

TEST_F(QuickMatchModeTest, TheTableBuildsTheTrainingAndTheLobbyAndIdsOutsideItEndTheRun) {
    std::unique_ptr<CGameMode> training(CreateGameModeById(GAME_MODE_TRAINING, 3));
    EXPECT_NE(dynamic_cast<CTrainingGameMode*>(training.get()), nullptr);
    for (int id : {-1, static_cast<int>(GAME_MODE_COUNT), 100})
        EXPECT_EQ(CreateGameModeById(id, 3), nullptr) << id;
    // The LAN lobby is in the build.
    std::unique_ptr<CGameMode> lobby(CreateGameModeById(GAME_MODE_LAN_LOBBY, 3));
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->GetModeValue(), GAME_MODE_LAN_LOBBY);
}

namespace {

// A career stage played to its end by the gamer's team (national or regional
// table), won or lost, at the given level and stage of the record.
std::unique_ptr<CCompetition> EndedCareerStage(int level, int stage, bool gamerWins, Team*& gamer) {
    std::vector<Team*> teams;
    const size_t first = stage == 2 ? 0 : TeamDB::NATIONAL_TEAM_COUNT;
    for (int i = 0; i < CCompetition::kTeamCount; ++i)
        teams.push_back(TeamDB::GetTeams()[first + i]);
    gamer = teams[5];
    std::unique_ptr<CCompetition> competition(new CCompetition(CCompetition::FORMAT_KNOCKOUT, teams, {gamer}, 4));
    competition->SetCareer(level, stage);
    TournamentMatch next;
    while (competition->NextPlayedMatch(next)) {
        MatchSides sides;
        sides.mFirstTeam = next.mFirstTeam;
        sides.mSecondTeamWon = ((next.mFirstTeam == gamer) != gamerWins) ? 1 : 0;
        MatchScores scores;
        competition->SetMatchResult(sides, scores);
    }
    while (!competition->IsFinished())
        competition->Advance();
    return competition;
}

}  // namespace

// The stage a career goes on at comes from the tournament that ended, not
// from a key the menus wrote: a stage resumed from its save after a restart
// has no such key. The gamer's name goes with it.
TEST_F(QuickMatchModeTest, AnEndedCareerStageGoesOnAtTheStageItsTournamentGives) {
    struct Case {
        int level, stage;
        bool won;
        int next;
    };
    const Case cases[] = {
        {1, 1, true, 2}, {3, 1, true, 4}, {2, 1, false, 2}, {3, 2, false, 3}, {3, 2, true, 4},
    };
    for (const Case& c : cases) {
        Env().Clear();
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("tournamentType", 4);
        SetInt("NbPlayers", 1);
        SetInt("GameType", 3);
        Team* gamer = nullptr;
        std::unique_ptr<CCompetition> stage = EndedCareerStage(c.level, c.stage, c.won, gamer);
        SetInt("IsRegional", gamer->mNational ? 0 : 1);
        SetInt("Team_0", gamer->mNational ? gamer->mCountryId : gamer->mRegionId);
        Env().GetVariable(kQm, "Player1Name", true)->SetString("Ines");
        g_pCurrentTournament = stage.get();
        CQuickMatchGameMode mode(7);
        mode.ReturnToCareer(false);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_CAREER_MENUS);
        EXPECT_EQ(ReadMatchInt(Env(), kQm, "careerStep"), c.next)
            << "level " << c.level << " stage " << c.stage << " won " << c.won;
        EXPECT_STREQ(Env().GetVariable(kQm, "Player1Name", true)->GetString(), "Ines");
        g_pCurrentTournament = nullptr;
    }
}

// The save carries the venue the tournament is played at.
TEST_F(QuickMatchModeTest, TheTournamentSaveCarriesTheVenue) {
    const std::filesystem::path dir = std::filesystem::path(KEM_TEST_BINARY_DIR) / "quick_match_venue";
    std::filesystem::remove_all(dir);
    for (int venue : {0, 2, 3}) {
        SetInt("QuickMatch", 0, "GAMEPARAMS");
        SetInt("location", venue);
        CQuickMatchGameMode mode(7);
        SaveSlot slot;
        slot.mKind = SAVE_KIND_CUP;
        mode.mCurrentSaveSlot = &slot;
        NoTournament tournament;
        g_pCurrentTournament = &tournament;
        const std::string path = (dir / ("CUP_" + std::to_string(venue) + ".sav")).string();
        ASSERT_TRUE(mode.SaveTournament(path));
        mode.mCurrentSaveSlot = nullptr;
        g_pCurrentTournament = nullptr;
        TournamentSaveRecord record;
        ASSERT_TRUE(LoadTournamentSaveRecord(path, record)) << venue;
        EXPECT_EQ(record.mMatch.mVenue, venue);
    }
}

}  // namespace
