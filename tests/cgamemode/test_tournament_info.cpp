// The tournament-information state without a match: which screens each step
// queues, what the screens are given (pairings, result tree, podium), and
// the simulated matches it reports, down to teams without any weight.
#include <CCompetition.h>
#include <CObjnet.h>
#include <CQMGMTournamentInfoState.h>
#include <CTournament.h>
#include <Platform.h>
#include <Team.h>
#include <TeamDB.h>
#include <SaveSlots.h>
#include <TournamentSaveRecord.h>
#include <TournamentScreens.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Kinds = std::vector<int>;

// What the screens were given.
struct ScreenLog {
    // Slots passed to BuildFake, one per screen built, in the order the state asked for them.
    std::vector<int> opened;
    // Keyed by screen position; a later line for the same position overwrites an earlier one, and
    // BuildFake clears the map, so it holds only the most recent screen's lines.
    std::map<int, TournamentTeamLine> lines;   // last screen's positions
    // Pairings in call order, also cleared by BuildFake, so they belong to the most recent screen
    // alone.
    std::vector<TournamentPairing> groups;
    // Unlike lines and groups, BuildFake does not clear these, so they survive later screens until
    // SetUp or a test resets the log.
    Team* podium[3] = {nullptr, nullptr, nullptr};
    // Set by ShowPodium and never cleared by the fake; a test that shows the queue twice must
    // reset it itself to see the second show.
    bool podiumShown = false;
};
// A global because BuildFake is a plain function pointer and cannot capture; SetUp replaces it
// with a fresh ScreenLog before each fixture test.
ScreenLog gLog;

// Reports itself validated at once and writes each show call into gLog instead of drawing, so a
// queue can be shown without any input.
class FakeScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return true; }
    // The int argument is ignored; only the pairing's content is checked.
    void ShowGroup(const TournamentPairing& lines, int) override { gLog.groups.push_back(lines); }
    void SetTeamLine(int position, const TournamentTeamLine& line) override { gLog.lines[position] = line; }
    // Null teams are recorded as they come, so a short podium shows up as null slots; the bool is
    // ignored.
    void ShowPodium(Team* a, Team* b, Team* c, bool) override {
        gLog.podium[0] = a;
        gLog.podium[1] = b;
        gLog.podium[2] = c;
        gLog.podiumShown = true;
    }
};

// Installed through SetTournamentScreenBuilder in SetUp. Clearing lines and groups here, when the
// next screen is built, is what lets ShowQueueByKind read one screen's input at a time.
CTournamentScreen* BuildFake(int slot) {
    gLog.opened.push_back(slot);
    gLog.lines.clear();
    gLog.groups.clear();
    return new FakeScreen();
}

// A tournament that only records what it is told.
class RecordingTournament : public CTournament {
public:
    // Copies into two parallel vectors, so mSides[i] and mScores[i] describe the same reported
    // match.
    void SetMatchResult(MatchSides& sides, MatchScores& scores) override {
        mSides.push_back(sides);
        mScores.push_back(scores);
    }
    // Always finished, which is why ShowAll on it queues the closing screens of a finished
    // tournament.
    bool IsFinished() override { return true; }
    void Advance() override {}
    // Hands back whatever the test put in mTeams; the podium is drawn from this list.
    void GetTeams(std::vector<Team*>& teams) override { teams = mTeams; }
    void GetCurrentMatches(TournamentMatchList&) override {}
    void GetPhaseMatches(TournamentMatchList&, int) override {}
    void GetPhases(TournamentPhaseList&) override {}
    // Only mStep is written; every other field of info is left as the caller passed it.
    void GetInfo(TournamentInfo& info) override { info.mStep = 9; }
    bool IsNewStep() override { return false; }
    std::vector<MatchSides> mSides;
    std::vector<MatchScores> mScores;
    // Empty by default, so a test that sets nothing gets a podium of nulls.
    std::vector<Team*> mTeams;
};

// Fixture for tests that need real teams and a fake screen builder; the team database is loaded
// once for the whole suite.
class TournamentInfoScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The table is read from the source media folder; if it fails to load, every test using
        // TeamDB would work on no teams.
        ASSERT_TRUE(TeamDB::LoadFromFile(std::string(KEM_SOURCE_MEDIA) + "/Data/Equipes_DB.csv"));
    }
    // TeamDB::Init runs once after the last test of the suite.
    static void TearDownTestSuite() { TeamDB::Init(); }
    // Resets the log, installs the fake builder and seeds the generator with 77, so simulated
    // results repeat from run to run.
    void SetUp() override {
        gLog = ScreenLog();
        SetTournamentScreenBuilder(&BuildFake);
        KemSrand(77);
    }
    // The tests point g_pCurrentTournament at objects on their own stack; clearing it here stops a
    // later test from reaching a dead object.
    void TearDown() override {
        SetTournamentScreenBuilder(nullptr);
        g_pCurrentTournament = nullptr;
    }
    // Shows the whole queue the state builds now.
    static void ShowAll(CQMGMTournamentInfoState& state) {
        // Builds the queue once, then shows screens until ShowNextInfo returns false, so every
        // queued kind reaches the fake.
        state.BuildInfoQueue();
        while (state.ShowNextInfo()) {
        }
    }
};

// A plain TEST: QueueFor is called as a static function on a TournamentInfo built by hand, with no
// team table or screens.
TEST(TournamentInfoQueue, EachStepQueuesTheScreensOfItsFormat) {
    // Fields follow QueueFor's arguments in order; kinds is the expected queue, front first.
    struct Case {
        int format, step;
        bool newStep, referee;
        int previous;
        bool finished, credits;
        Kinds kinds;
    };
    // Example: format 0, step 3, new step gives {6, 2, 10}; the same row with referee set gives
    // {6, 2, 4}, so only the last kind changes.
    const Case cases[] = {
        {0, 0, true, false, 0, false, false, {}},          // a new tournament: nothing before its first match
        {0, 0, false, false, 0, false, false, {3}},
        {0, 1, true, false, 0, false, false, {1, 3}},
        {0, 1, false, false, 1, false, false, {3}},
        {0, 2, true, false, 1, false, false, {6, 3}},
        {0, 3, true, false, 2, false, false, {6, 2, 10}},
        {0, 3, true, true, 2, false, false, {6, 2, 4}},
        {0, 4, true, false, 2, false, false, {5, 2, 10}},  // the play-off went by without a gamer
        {0, 4, true, false, 3, false, false, {7, 2, 10}},
        {0, 4, false, false, 4, false, false, {10}},
        {0, 7, true, false, 6, true, false, {10, 11}},
        {1, 1, true, true, 0, false, false, {8}},
        {1, 1, true, false, 0, false, false, {9, 10}},
        {1, 2, true, false, 1, false, false, {9, 10}},
        {1, 2, false, false, 2, false, false, {10}},
        {1, 3, false, false, 2, false, false, {10}},
        {1, 5, true, false, 4, true, true, {10, 11, 12}},  // the career's last stage won
        {5, 1, true, false, 0, false, false, {10}},
    };
    for (const Case& c : cases) {
        TournamentInfo info;
        info.mFormat = c.format;
        info.mStep = c.step;
        // Compares whole vectors, so both the kinds and their order must match.
        EXPECT_EQ(CQMGMTournamentInfoState::QueueFor(info, c.newStep, c.referee, c.previous, c.finished, c.credits),
                  c.kinds)
            << "format " << c.format << " step " << c.step << " new " << c.newStep << " referee " << c.referee
            << " previous " << c.previous;
    }
}

// Two computer teams with no weight set are simulated 40 times: each result reports 13 for the
// winner and 0 to 11 for the loser, and the second team wins some but not all.
TEST_F(TournamentInfoScreens, SimulatedMatchesOfTeamsWithoutWeightAreAnEvenDrawAndHumansAreNotSimulated) {
    Team first("first"), second("second"), human("human");
    first.mComputer = second.mComputer = true;
    human.mComputer = false;
    RecordingTournament tournament;
    g_pCurrentTournament = &tournament;
    CQMGMTournamentInfoState state;
    int secondWins = 0;
    // Forty draws with an even chance make an all-same outcome very unlikely, so the bounds below
    // catch a draw that favours one side.
    for (int i = 0; i < 40; ++i)
        state.SimulateMatch(&first, &second);
    ASSERT_EQ(tournament.mSides.size(), 40u);
    for (size_t i = 0; i < tournament.mSides.size(); ++i) {
        EXPECT_EQ(tournament.mSides[i].mFirstTeam, &first);
        // mSecondTeamWon is counted as 0 or 1, so the sum is the number of the second team's wins.
        secondWins += tournament.mSides[i].mSecondTeamWon;
        EXPECT_EQ(tournament.mScores[i].mWinnerPoints, 13);
        EXPECT_GE(tournament.mScores[i].mLoserPoints, 0);
        EXPECT_LE(tournament.mScores[i].mLoserPoints, 11);
    }
    EXPECT_GT(secondWins, 0);
    EXPECT_LT(secondWins, 40);
    // A human side or a null side records nothing: the size stays at 40 after these two calls.
    state.SimulateMatch(&first, &human);
    state.SimulateMatch(nullptr, &second);
    EXPECT_EQ(tournament.mSides.size(), 40u);
}

TEST_F(TournamentInfoScreens, PairingLinesShowNoScoreForAnUnplayedMatchAndTheWinnerFirst) {
    Team a("a"), b("b");
    a.mComputer = b.mComputer = true;
    CQMGMTournamentInfoState state;
    TournamentMatch match;
    match.mFirstTeam = &a;
    match.mSecondTeam = &b;
    TournamentPairing lines;
    // Match index 0 fills positions 0 and 1; index 1 fills positions 2 and 3, as the second call
    // shows.
    state.FillPairingLines(lines, match, 0);
    // -1 stands for no score, used for a match not yet played.
    EXPECT_EQ(lines.mTeams[0].mScore, -1);
    EXPECT_EQ(lines.mTeams[1].mScore, -1);
    EXPECT_EQ(lines.mTeams[0].mWon + lines.mTeams[1].mWon, 0) << "nobody won a match not played";
    EXPECT_EQ(lines.mFirstWon[0], 0);

    match.mFirstResult = 1;
    match.mSecondResult = 0;
    match.mScoreOne = 13;   // stored in either order
    match.mScoreTwo = 4;
    // The 13 in mScoreOne lands at position 3, the side marked won, so the line's score follows
    // the results rather than which field holds which number.
    state.FillPairingLines(lines, match, 1);
    EXPECT_EQ(lines.mTeams[2].mScore, 4);
    EXPECT_EQ(lines.mTeams[3].mScore, 13);
    EXPECT_EQ(lines.mTeams[2].mWon, 0);
    EXPECT_EQ(lines.mTeams[3].mWon, 1);
    EXPECT_EQ(lines.mFirstWon[1], 0);
    // The computer flag is copied from the team into its line.
    EXPECT_EQ(lines.mTeams[2].mComputer, 1);
}

// A gamer's own match is played to 10: its winner is marked as such, though
// short of the 13 the simulated matches reach.
TEST_F(TournamentInfoScreens, AGamersMatchWonAtTenMarksItsWinner) {
    Team gamers("gamers"), computer("computer");
    gamers.mComputer = false;
    computer.mComputer = true;
    CQMGMTournamentInfoState state;
    TournamentMatch match;
    match.mFirstTeam = &computer;
    match.mSecondTeam = &gamers;
    match.mFirstResult = 1;
    match.mSecondResult = 0;
    match.mScoreOne = 6;
    match.mScoreTwo = 10;
    TournamentPairing lines;
    // The gamers' team is the second side here, so its 10 and its win go to position 1.
    state.FillPairingLines(lines, match, 0);
    EXPECT_EQ(lines.mTeams[1].mScore, 10);
    EXPECT_EQ(lines.mTeams[1].mWon, 1);
    EXPECT_EQ(lines.mTeams[0].mScore, 6);
    EXPECT_EQ(lines.mTeams[0].mWon, 0);
}

// With two teams the third podium slot is null; with none, the podium is still shown, with a null
// first place.
TEST_F(TournamentInfoScreens, ThePodiumShowsOnlyTheTeamsThereAre) {
    Team a("a"), b("b");
    RecordingTournament tournament;
    tournament.mTeams = {&a, &b};
    g_pCurrentTournament = &tournament;
    CQMGMTournamentInfoState state;
    // RecordingTournament always reports finished, so its queue ends in the tree and the podium.
    ShowAll(state);   // the closing kinds of a finished tournament: tree, then podium
    ASSERT_TRUE(gLog.podiumShown);
    EXPECT_EQ(gLog.podium[0], &a);
    EXPECT_EQ(gLog.podium[1], &b);
    EXPECT_EQ(gLog.podium[2], nullptr);
    // Clearing the flag by hand matters because BuildFake never resets it.
    tournament.mTeams.clear();
    gLog.podiumShown = false;
    ShowAll(state);
    EXPECT_TRUE(gLog.podiumShown);
    EXPECT_EQ(gLog.podium[0], nullptr);
}

// A knockout of kTeamCount teams with no humans is advanced four times until finished, then its
// tree is checked position by position.
TEST_F(TournamentInfoScreens, AFinishedKnockOutDrawsItsTreeFromTheQuarterFinalsToTheWinners) {
    std::vector<Team*> teams;
    for (int i = 0; i < CCompetition::kTeamCount; ++i)
        teams.push_back(TeamDB::GetTeams()[i]);
    // The empty human list means no match waits for a gamer, so each Advance simulates a whole
    // phase.
    CCompetition competition(CCompetition::FORMAT_KNOCKOUT, teams, {}, 3);
    for (int phase = 0; phase < 4; ++phase)
        competition.Advance();   // nobody plays: the whole cup is simulated
    ASSERT_TRUE(competition.IsFinished());
    g_pCurrentTournament = &competition;
    CQMGMTournamentInfoState state;
    ShowAll(state);
    EXPECT_EQ(gLog.opened, (std::vector<int>{TS_RESULT, TS_VICTORY}));

    // The lines were those of the result tree (the podium screen draws none):
    // rebuild them by showing the tree alone.
    gLog = ScreenLog();
    state.BuildInfoQueue();
    ASSERT_TRUE(state.ShowNextInfo());
    TournamentPhaseList phases;
    competition.GetPhases(phases);
    // Sixteen lines for eight matches (four quarter-finals, two semi-finals, final, third place)
    // plus two winner lines on 17 and 18.
    ASSERT_EQ(gLog.lines.size(), 18u);
    // In the last phase index 1 holds the final and index 0 the third-place match; 17 takes the
    // final's winner, 18 the third-place winner.
    const TournamentMatchList& last = phases[3];
    EXPECT_EQ(gLog.lines[17].mName, GetTeamScreenName(MatchWinner(last[1])));
    EXPECT_EQ(gLog.lines[18].mName, GetTeamScreenName(MatchWinner(last[0])));
    // The final's teams on 13 and 14, the third-place match's on 15 and 16.
    EXPECT_EQ(gLog.lines[13].mName, GetTeamScreenName(last[1].mFirstTeam));
    EXPECT_EQ(gLog.lines[16].mName, GetTeamScreenName(last[0].mSecondTeam));
    // Position 1 takes phases[1]'s first match, so the tree starts at phase 1, not phase 0.
    EXPECT_EQ(gLog.lines[1].mName, GetTeamScreenName(phases[1][0].mFirstTeam));
    EXPECT_EQ(std::max(gLog.lines[13].mScore, gLog.lines[14].mScore), 13);
    // The winner lines show a name only, with -1 as their score.
    EXPECT_EQ(gLog.lines[17].mScore, -1);
    // Each played match of the tree has one winner, the side with more points.
    for (int n = 1; n <= 15; n += 2) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gLog.lines[n].mWon + gLog.lines[n + 1].mWon, 1);
        EXPECT_EQ(gLog.lines[n].mWon == 1, gLog.lines[n].mScore > gLog.lines[n + 1].mScore);
    }
}

// A knockout where the human wins three rounds, leaving the final pending; showing the tree must
// simulate the third-place match but leave the human's final alone.
TEST_F(TournamentInfoScreens, TheFinalPendingThirdPlaceMatchIsSimulatedBeforeTheTreeIsDrawn) {
    std::vector<Team*> teams;
    for (int i = 0; i < CCompetition::kTeamCount; ++i)
        teams.push_back(TeamDB::GetTeams()[TeamDB::NATIONAL_TEAM_COUNT + i]);
    Team* human = teams[6];
    CCompetition competition(CCompetition::FORMAT_KNOCKOUT, teams, {human}, 3);
    TournamentMatch next;
    // Bounded at three rounds so the loop stops before the final even if NextPlayedMatch still
    // offers it.
    for (int round = 0; round < 3 && competition.NextPlayedMatch(next); ++round) {
        MatchSides sides;
        sides.mFirstTeam = next.mFirstTeam;
        sides.mSecondTeamWon = next.mFirstTeam == human ? 0 : 1;
        MatchScores scores;
        competition.SetMatchResult(sides, scores);
    }
    TournamentInfo info;
    competition.GetInfo(info);
    ASSERT_EQ(info.mFinalPending, 1);
    g_pCurrentTournament = &competition;
    CQMGMTournamentInfoState state;
    // After this, current[0] (third place) is played, current[1] (the final) is not, and position
    // 18 names the simulated winner.
    ShowAll(state);   // step 4: the result tree
    TournamentMatchList current;
    competition.GetCurrentMatches(current);
    ASSERT_TRUE(IsMatchPlayed(current[0]));
    EXPECT_FALSE(IsMatchPlayed(current[1]));
    EXPECT_EQ(gLog.lines[18].mName, GetTeamScreenName(MatchWinner(current[0])));
    EXPECT_FALSE(competition.IsFinished());
}

namespace {

// What one screen of the queue was given.
struct Shown {
    // One screen's pairings and lines, copied out of gLog after it was shown.
    std::vector<TournamentPairing> groups;
    std::map<int, TournamentTeamLine> lines;
};

// Shows the queue the state builds now, screen by screen, by kind.
std::map<int, Shown> ShowQueueByKind(CQMGMTournamentInfoState& state) {
    // Keyed by kind; a kind queued twice keeps only its last screen's input.
    std::map<int, Shown> shown;
    state.BuildInfoQueue();
    while (!state.GetQueue().empty()) {
        // Read the front kind before ShowNextInfo pops it, so the shown input can be filed under
        // the right kind.
        const int kind = state.GetQueue().front();
        state.ShowNextInfo();
        shown[kind] = Shown{gLog.groups, gLog.lines};
    }
    return shown;
}

// The teams a competition's phase holds.
std::set<std::string> PhaseTeams(CCompetition& competition, int phase) {
    // Collects the screen names of both sides of each match of the phase, skipping empty slots, so
    // the set can be compared by name.
    TournamentMatchList matches;
    competition.GetPhaseMatches(matches, phase);
    std::set<std::string> names;
    for (const TournamentMatch& match : matches)
        for (const Team* team : {match.mFirstTeam, match.mSecondTeam})
            if (team)
                names.insert(GetTeamScreenName(team));
    return names;
}

}  // namespace

// The pools' results after their second round, whatever the gamers' team
// did: each pool's first and its team out of the losers' match, and the
// play-off for second place with its result once played (played out first
// when no gamer is in it), or shown as still to come; the qualified teams are
// the quarter-finalists the competition drew, and the result tree shows the
// quarter-finals, as far as they are known while a gamer's play-off waits.
TEST_F(TournamentInfoScreens, PoolResultsShowTheQualifiersAsTheyGoThroughAndAPendingPlayOff) {
    // All four win/lose combinations over the first two rounds; the play-off is pending exactly
    // when the gamer won one round and lost the other.
    const struct {
        bool winsFirstRound, winsSecondRound;
        bool playOffPending;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gamer wins " << c.winsFirstRound << c.winsSecondRound);
        std::vector<Team*> teams;
        for (int i = 0; i < CCompetition::kTeamCount; ++i)
            teams.push_back(TeamDB::GetTeams()[TeamDB::NATIONAL_TEAM_COUNT + i]);
        Team* gamer = teams[5];   // in pool 1
        // FORMAT_POOLS with the gamer as the only human; both play calls need a match for the
        // gamer to be offered.
        CCompetition competition(CCompetition::FORMAT_POOLS, teams, {gamer}, 2);
        // Plays the gamer's next match: mSecondTeamWon is set so the gamer's side wins exactly
        // when wins is true; the loser gets 6 points.
        const auto play = [&competition, gamer](bool wins) {
            TournamentMatch next;
            ASSERT_TRUE(competition.NextPlayedMatch(next));
            MatchSides sides;
            sides.mFirstTeam = next.mFirstTeam;
            sides.mSecondTeamWon = (next.mFirstTeam == gamer) != wins ? 1 : 0;
            MatchScores scores;
            scores.mLoserPoints = 6;
            competition.SetMatchResult(sides, scores);
        };
        play(c.winsFirstRound);
        play(c.winsSecondRound);
        // Both rounds played leaves the pools competition at step 3.
        ASSERT_EQ(competition.GetStep(), 3);
        g_pCurrentTournament = &competition;
        CQMGMTournamentInfoState state;
        // A pending play-off is shown again once the gamers have played it.
        for (bool pending : c.playOffPending ? std::vector<bool>{true, false} : std::vector<bool>{false}) {
            SCOPED_TRACE(pending ? "play-off to come" : "play-offs played");
            if (c.playOffPending && !pending)
                play(true);
            const std::map<int, Shown> shown = ShowQueueByKind(state);
            ASSERT_EQ(shown.count(CQMGMTournamentInfoState::KIND_QUALIFICATION_RESULT), 1u);
            const Shown& pools = shown.at(CQMGMTournamentInfoState::KIND_QUALIFICATION_RESULT);
            ASSERT_EQ(pools.groups.size(), 4u);
            // The tournament moved on by the play-offs alone, never further.
            EXPECT_EQ(competition.GetStep(), pending ? 3 : 4);
            const std::set<std::string> quarterFinalists = PhaseTeams(competition, 3);
            TournamentMatchList secondRound;
            competition.GetPhaseMatches(secondRound, 1);
            for (size_t p = 0; p < 4; ++p) {
                SCOPED_TRACE(p);
                const TournamentPairing& pool = pools.groups[p];
                EXPECT_EQ(pool.mTeams[0].mName, GetTeamScreenName(MatchWinner(secondRound[2 * p])));
                EXPECT_EQ(pool.mTeams[1].mName, GetTeamScreenName(MatchLoser(secondRound[2 * p + 1])));
                EXPECT_EQ(pool.mFirstWon[0], 1);
                const std::set<std::string> playOff = {pool.mTeams[2].mName, pool.mTeams[3].mName};
                EXPECT_EQ(playOff, (std::set<std::string>{GetTeamScreenName(MatchLoser(secondRound[2 * p])),
                                                          GetTeamScreenName(MatchWinner(secondRound[2 * p + 1]))}));
                if (pending) {
                    EXPECT_EQ(pool.mTeams[2].mScore, -1);
                    EXPECT_EQ(pool.mTeams[3].mScore, -1);
                    continue;
                }
                // mFirstWon[1] tells which of the two play-off lines won, so second and out are
                // picked from it.
                const TournamentTeamLine& second = pool.mFirstWon[1] ? pool.mTeams[2] : pool.mTeams[3];
                const TournamentTeamLine& out = pool.mFirstWon[1] ? pool.mTeams[3] : pool.mTeams[2];
                EXPECT_EQ(second.mScore, 13);
                for (const TournamentTeamLine* line : {&pool.mTeams[0], &second})
                    EXPECT_EQ(quarterFinalists.count(line->mName), 1u) << line->mName << " is labelled qualified";
                for (const TournamentTeamLine* line : {&pool.mTeams[1], &out})
                    EXPECT_EQ(quarterFinalists.count(line->mName), 0u) << line->mName << " is labelled out";
            }
            ASSERT_EQ(shown.count(CQMGMTournamentInfoState::KIND_RESULT), 1u);
            const std::map<int, TournamentTeamLine>& tree = shown.at(CQMGMTournamentInfoState::KIND_RESULT).lines;
            // Only the quarter-finals are drawn: four matches, positions 1 to 8.
            ASSERT_EQ(tree.size(), 8u) << "the quarter-finals";
            for (size_t q = 0; q < 4; ++q) {
                EXPECT_EQ(tree.at(2 * q + 1).mName, pools.groups[q].mTeams[0].mName) << "each pool's first";
                if (pending) {
                    // While a gamer's play-off waits, the even slot names the next pool by number;
                    // for q = 3 that is (3 + 1) % 4 + 1 = 1.
                    EXPECT_NE(tree.at(2 * q + 2).mName.find(std::to_string((q + 1) % 4 + 1)), std::string::npos)
                        << "the next pool's play-off: " << tree.at(2 * q + 2).mName;
                } else {
                    EXPECT_EQ(quarterFinalists.count(tree.at(2 * q + 2).mName), 1u);
                }
            }
        }
        g_pCurrentTournament = nullptr;
    }
}

// The third-place match simulated under a pending final is drawn from the
// tournament's own key: whatever the process-wide generator holds (another
// run, a restart), and from a restored save, the bronze goes the same way.
TEST_F(TournamentInfoScreens, TheThirdPlaceMatchUnderAPendingFinalIsTheSameInEveryRun) {
    std::vector<Team*> teams;
    for (int i = 0; i < CCompetition::kTeamCount; ++i)
        teams.push_back(TeamDB::GetTeams()[TeamDB::NATIONAL_TEAM_COUNT + i]);
    Team* human = teams[6];
    // Plays the human through three rounds, optionally round-trips the competition through a save,
    // reseeds the process-wide generator, shows the queue and returns the third-place outcome and
    // its two scores.
    const auto thirdPlace = [&](unsigned seed, bool restored) {
        std::unique_ptr<CCompetition> competition(
            new CCompetition(CCompetition::FORMAT_KNOCKOUT, teams, {human}, 3));
        TournamentMatch next;
        for (int round = 0; round < 3 && competition->NextPlayedMatch(next); ++round) {
            MatchSides sides;
            sides.mFirstTeam = next.mFirstTeam;
            sides.mSecondTeamWon = next.mFirstTeam == human ? 0 : 1;
            MatchScores scores;
            competition->SetMatchResult(sides, scores);
        }
        // The restored copy comes from WriteTournamentSave, ReadTournamentSave and FromSave,
        // replacing the played competition before the tree is shown.
        if (restored) {
            CObjnet object;
            g_pCurrentTournament = competition.get();
            WriteTournamentSave(&object);
            SavedTournament saved;
            EXPECT_TRUE(ReadTournamentSave(object, saved));
            competition.reset(CCompetition::FromSave(saved, {human}));
        }
        // Seeding after the restore and just before showing means any dependence on the
        // process-wide generator would show up as a different outcome per seed.
        KemSrand(seed);
        g_pCurrentTournament = competition.get();
        CQMGMTournamentInfoState state;
        ShowAll(state);
        g_pCurrentTournament = nullptr;
        TournamentMatchList current;
        competition->GetCurrentMatches(current);
        EXPECT_TRUE(IsMatchPlayed(current[0]));
        // Encodes the winning side as 1 or 2 from mFirstResult, followed by the two scores as
        // stored.
        return std::vector<uint32_t>{current[0].mFirstResult == 0 ? 1u : 2u, current[0].mScoreOne,
                                     current[0].mScoreTwo};
    };
    const std::vector<uint32_t> first = thirdPlace(1, false);
    for (unsigned seed : {2u, 3u, 77u, 4096u, 65535u})
        EXPECT_EQ(thirdPlace(seed, false), first) << "seed " << seed;
    EXPECT_EQ(thirdPlace(5, true), first) << "restored";
}

}  // namespace

namespace {

// Same setup as TournamentInfoScreens; the career tests also set and clear g_bTournamentCareer.
class TournamentInfoCareer : public TournamentInfoScreens {};

// The credits follow the podium only after the career's last stage, and only
// when the gamer's team won it.
TEST_F(TournamentInfoCareer, TheLastStageWonByTheGamerEndsWithTheCredits) {
    // Only the first row, a career at stage 2 won by the gamer, expects the credits.
    struct Case {
        bool career;
        int stage;
        bool gamerWins;
        bool credits;
    };
    const Case cases[] = {
        {true, 2, true, true},
        {true, 2, false, false},
        {true, 1, true, false},
        {false, 2, true, false},
    };
    for (const Case& c : cases) {
        std::vector<Team*> teams;
        for (int i = 0; i < CCompetition::kTeamCount; ++i)
            teams.push_back(TeamDB::GetTeams()[i]);
        Team* gamer = teams[3];
        CCompetition competition(CCompetition::FORMAT_KNOCKOUT, teams, {gamer}, 4);
        // Career level 3 with the given stage; the credits depend on this stage together with
        // g_bTournamentCareer.
        competition.SetCareer(3, c.stage);
        TournamentMatch next;
        // The gamer's side wins each of its matches exactly when gamerWins is true; the remaining
        // phases are then simulated by Advance until finished.
        while (competition.NextPlayedMatch(next)) {
            MatchSides sides;
            sides.mFirstTeam = next.mFirstTeam;
            sides.mSecondTeamWon = ((next.mFirstTeam == gamer) != c.gamerWins) ? 1 : 0;
            MatchScores scores;
            competition.SetMatchResult(sides, scores);
        }
        while (!competition.IsFinished())
            competition.Advance();
        g_pCurrentTournament = &competition;
        // A global flag, reset at the end of each case so other tests start with it at 0.
        g_bTournamentCareer = c.career ? 1 : 0;
        CQMGMTournamentInfoState state;
        state.BuildInfoQueue();
        const std::vector<int>& queue = state.GetQueue();
        ASSERT_FALSE(queue.empty());
        // The credits must be the last kind only for the winning case, and the victory screen must
        // be queued in every case.
        EXPECT_EQ(queue.back() == CQMGMTournamentInfoState::KIND_CREDITS, c.credits)
            << "career " << c.career << " stage " << c.stage << " gamer wins " << c.gamerWins;
        EXPECT_NE(std::find(queue.begin(), queue.end(), int(CQMGMTournamentInfoState::KIND_VICTORY)), queue.end());
        g_bTournamentCareer = 0;
        g_pCurrentTournament = nullptr;
    }
}

}  // namespace
