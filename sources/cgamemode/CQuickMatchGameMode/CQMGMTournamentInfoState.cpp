/*
 * Runs the tournament screens shown between matches. QueueFor turns the tournament's format, its
 * step and whether a new step began into a queue of screen kinds. Update shows one kind each time
 * the open screen is validated, and each kind reads matches from g_pCurrentTournament and writes
 * team lines into a screen that OpenScreen creates and ReleaseInfo frees. When the queue runs dry,
 * Update saves to the current slot and holds on the last screen to tell a failed save.
 * ChooseWhatFollows then picks the next match, an advance with a new queue, the podium, the end
 * frame, or the career or home menu. A game master's run never advances the tournament here.
 */
#include "CQMGMTournamentInfoState.h"

#include "CQuickMatchGameMode.h"
#include "TournamentScreenAdapters.h"

#include <LaunchOptions.h>
#include <CCompetition.h>
#include <CGUIMgr.h>
#include <CHUDMgr.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <CWindowEffectMgr.h>
#include <CompetitionStart.h>
#include <GameDifficulty.h>
#include <Platform.h>
#include <SaveSlots.h>
#include <Team.h>
#include <TestReport.h>

#include <algorithm>
#include <cstdio>

namespace {

// The number of gamer seats FindTeamName scans for the names of a team's players.
const int kGamerCount = 6;
// The pools' step whose current phase is the play-off for second place.
const int kPlayOffStep = 3;
// Language keys handed to ShowSaveNotice, one for a failed save and one for a failed erase of the
// slot.
const char kSaveFailedKey[] = "SAVE_FAILED";
const char kEraseFailedKey[] = "ERASE_FAILED";

// The first side wins on a result of 0. The second wins only when the first's result is non-zero
// and its own is 0. An unplayed match, or one where both results are non-zero, gives neither side
// the win.
bool SideWon(const TournamentMatch& match, bool first) {
    return IsMatchPlayed(match) &&
           (first ? match.mFirstResult == 0 : (match.mFirstResult != 0 && match.mSecondResult == 0));
}

// The side's stored score: the larger for the winner, the smaller otherwise.
int32_t SideScore(const TournamentMatch& match, bool first) {
    if (!IsMatchPlayed(match))
        return -1;
    // The stored scores do not follow the sides, so the winner takes the larger. Example: scores 7
    // and 13 with the first side winning give 13 to the first and 7 to the second. A match without
    // a winner gives both sides the smaller score.
    const uint32_t high = std::max(match.mScoreOne, match.mScoreTwo);
    const uint32_t low = std::min(match.mScoreOne, match.mScoreTwo);
    return static_cast<int32_t>(SideWon(match, first) ? high : low);
}

// The tournament as it stands when a screen opens, for a test to hold the
// screen against: "tournament phase <phase> <match> <first's result>
// <second's result> <first>|<second>".
void ReportPhases() {
    // The phases are only copied when reports are on.
    if (!TestReportEnabled() || !g_pCurrentTournament)
        return;
    TournamentPhaseList phases;
    g_pCurrentTournament->GetPhases(phases);
    for (size_t p = 0; p < phases.size(); ++p)
        for (size_t m = 0; m < phases[p].size(); ++m) {
            const TournamentMatch& match = phases[p][m];
            TestReport("tournament phase %zu %zu %d %d %s|%s", p, m, match.mFirstResult, match.mSecondResult,
                       GetTeamScreenName(match.mFirstTeam).c_str(), GetTeamScreenName(match.mSecondTeam).c_str());
        }
}

void ReportLine(int slot, int position, const TournamentTeamLine& line) {
    TestReport("tournament line %d %d %d %s", slot, position, line.mScore, line.mName.c_str());
}

}  // namespace

// Frees a screen still open when the state goes without OnLeave.
CQMGMTournamentInfoState::~CQMGMTournamentInfoState() {
    delete mScreen;
    mScreen = nullptr;
}

// Pure, so it can be tested without a tournament. Format 0 has steps 0 to 4, format 1 has steps 1
// and 2, and any other step or format closes with the result screen. Example: format 0, step 3, a
// new step and no game master gives {STEP_ONE_C, QUALIFICATION_RESULT, RESULT}. Format 0, step 0
// on a new step gives an empty queue, so Update goes straight to ChooseWhatFollows.
std::vector<int> CQMGMTournamentInfoState::QueueFor(const TournamentInfo& info, bool newStep, bool referee,
                                                    int previousStep, bool finished, bool credits) {
    std::vector<int> queue;
    bool closing = false;
    if (info.mFormat == 0) {
        switch (info.mStep) {
        case 0:
            if (!newStep)
                queue = {KIND_STEP_ONE_A};
            break;
        case 1:
            queue = newStep ? std::vector<int>{KIND_QUALIFICATION, KIND_STEP_ONE_A} : std::vector<int>{KIND_STEP_ONE_A};
            break;
        case 2:
            queue = newStep ? std::vector<int>{KIND_STEP_ONE_C, KIND_STEP_ONE_A} : std::vector<int>{KIND_STEP_ONE_A};
            break;
        case 3:
            // A game master sees the second-step pairs where others see the result, since
            // ShowTournamentResult advances only for non-game-masters.
            if (newStep)
                queue = {KIND_STEP_ONE_C, KIND_QUALIFICATION_RESULT, referee ? KIND_STEP_TWO_A : KIND_RESULT};
            else
                queue = {KIND_STEP_ONE_A};
            break;
        case 4:
            // previousStep is the step the previous queue was built at. Coming from step 2 shows
            // the first-step pairs, from anywhere else the second-step pairs.
            if (newStep)
                queue = {previousStep == 2 ? KIND_STEP_ONE_B : KIND_STEP_TWO_B, KIND_QUALIFICATION_RESULT, KIND_RESULT};
            else
                closing = true;
            break;
        default:
            closing = true;
            break;
        }
    } else if (info.mFormat == 1) {
        if (info.mStep == 1) {
            queue = referee ? std::vector<int>{KIND_FINALS_HELD} : std::vector<int>{KIND_FINALS, KIND_RESULT};
        } else if (info.mStep == 2) {
            if (newStep)
                queue.push_back(KIND_FINALS);
            queue.push_back(KIND_RESULT);
        } else {
            closing = true;
        }
    } else {
        closing = true;
    }
    // Example: closing with finished and credits set gives {RESULT, VICTORY, CREDITS}. An
    // unfinished tournament gives {RESULT} alone.
    if (closing) {
        queue.push_back(KIND_RESULT);
        if (finished) {
            queue.push_back(KIND_VICTORY);
            if (credits)
                queue.push_back(KIND_CREDITS);
        }
    }
    return queue;
}

// True only in career mode, at career stage 2, when the first team the tournament lists is not a
// computer team. ChooseWhatFollows reads the same first team when it picks where a career goes.
bool CQMGMTournamentInfoState::CareerCredits() {
    if (!g_bTournamentCareer || !g_pCurrentTournament)
        return false;
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    std::vector<Team*> teams;
    g_pCurrentTournament->GetTeams(teams);
    return info.mCareerStage == 2 && !teams.empty() && teams[0] && !teams[0]->mComputer;
}

// mPreviousStep is written after QueueFor has read it, so the next build sees this queue's step.
// It is not reset in OnEnter and carries over between visits. mVictoryQueued only ever turns true
// here, so ChooseWhatFollows never adds a second podium. mAdvanced is cleared so that
// ShowTournamentResult may advance once more for this queue.
void CQMGMTournamentInfoState::BuildInfoQueue() {
    mQueue.clear();
    if (!g_pCurrentTournament) {
        PlatLog("CQMGMTournamentInfoState::BuildInfoQueue() => no current tournament");
        return;
    }
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    const bool newStep = g_pCurrentTournament->IsNewStep();
    const bool referee = mOwner && mOwner->GetGameMaster();
    const bool finished = g_pCurrentTournament->IsFinished();
    // Credits are only looked up for a finished tournament.
    mQueue = QueueFor(info, newStep, referee, mPreviousStep, finished, finished && CareerCredits());
    mVictoryQueued = mVictoryQueued || std::find(mQueue.begin(), mQueue.end(), int(KIND_VICTORY)) != mQueue.end();
    TestReport("tournament step %d %d %d", info.mFormat, info.mStep, newStep ? 1 : 0);
    mPreviousStep = info.mStep;
    mAdvanced = false;
}

// Installs the HUD screen builder only when none is set, so a builder set beforehand is kept. The
// loading screen shown here is hidden by ShowEndTournament or on the ways out to the menu.
void CQMGMTournamentInfoState::OnEnter(int) {
    TestReport("state %s", "CQMGMTournamentInfoState");
    CHUDMgr::ShowLoadingScreen(true);
    PlatLog("INFO TOURNAMENT STATE");
    if (!HasTournamentScreenBuilder())
        SetTournamentScreenBuilder(&BuildHudTournamentScreen);
    // Drops any screen left from an earlier visit before the new queue runs.
    ReleaseInfo();
    mDone = false;
    mEnded = false;
    mRetry = 0;
    mVictoryQueued = false;
    // A tournament is in its slot from its first screen on: one left there
    // (Escape, a closed window) resumes as it began. Written before the
    // screens run, as they may advance it. A failure here is told where the
    // tournament would be lost: before the match (the last screen's
    // continue saves again) or on the way out.
    if (g_pCurrentTournament && mOwner && mOwner->HasSaveSlot() && !mOwner->HasSavedTournament())
        mOwner->SaveTournament(mOwner->mCurrentSaveSlot->mPath);
    BuildInfoQueue();
}

void CQMGMTournamentInfoState::OnLeave(int) {
    ReleaseInfo();
    PlatLog("END INFO TOURNAMENT STATE");
    HideOverlayElement("EndMatch");
}

// mSlot 0 means no screen is open. Update takes that as validated, so the next queued kind opens
// on the next frame. The save-failure flag goes with the freed screen's sheet.
void CQMGMTournamentInfoState::ReleaseInfo() {
    delete mScreen;
    mScreen = nullptr;
    mSlot = 0;
    mSaveFailureOnShow = false;
}

// When the build has no screen for the slot, mScreen is null and mSlot stays 0, so Update moves on
// at once. DrawLine and ShowGroup still report the lines.
CTournamentScreen* CQMGMTournamentInfoState::OpenScreen(int slot, int kind) {
    ReleaseInfo();
    ReportPhases();
    TestReport("tournament screen %d %d", kind, slot);
    mScreen = CreateTournamentScreen(slot);
    if (mScreen)
        mSlot = slot;
    else
        PlatLog("CQMGMTournamentInfoState => no screen for slot %d in this build; kind %d goes by", slot, kind);
    // Each screen brings its own sheet: a failed save is told on it again.
    TellSaveFailure(NOTICE_BESIDE_CONTINUE);
    return mScreen;
}

// Scans the gamer seats whose team id is the team's country id (national teams) or region id, and
// returns the k-th match. Example: seats 1 and 4 share the id, so k=1 gives seat 4's name and k=2
// gives an empty string. Computer teams have no names.
std::string CQMGMTournamentInfoState::FindTeamName(const Team* team, int k) {
    if (!team || team->mComputer || !mOwner)
        return std::string();
    const int id = team->mNational ? team->mCountryId : team->mRegionId;
    int seen = 0;
    for (int i = 0; i < kGamerCount; ++i) {
        if (mOwner->GetGamerTeamId(i) != id)
            continue;
        if (seen++ == k)
            return mOwner->GetGamerName(i);
    }
    return std::string();
}

// The pool index is 0-based and is shown 1-based, so pool 0 reads as pool 1.
TournamentTeamLine CQMGMTournamentInfoState::PlayOffLine(int pool) {
    TournamentTeamLine line;
    char text[128];
    PlatFormat(text, sizeof(text), "%s %s %i", GetText("PLAY_OFF"), GetText("POULE"), pool + 1);
    line.mName = text;
    return line;
}

// A null team gives a default line. Up to three player names are filled, each empty when fewer
// gamers share the team.
TournamentTeamLine CQMGMTournamentInfoState::MakeTeamLine(const Team* team, int32_t score) {
    TournamentTeamLine line;
    if (!team)
        return line;
    line.mName = GetTeamScreenName(team);
    line.mComputer = team->mComputer ? 1 : 0;
    line.mPlayerCount = mOwner ? mOwner->GetGameType() : 1;
    for (int k = 0; k < 3; ++k)
        line.mPlayers[k] = FindTeamName(team, k);
    line.mScore = score;
    return line;
}

TournamentTeamLine CQMGMTournamentInfoState::MatchLine(const TournamentMatch& match, bool first) {
    TournamentTeamLine line = MakeTeamLine(first ? match.mFirstTeam : match.mSecondTeam, SideScore(match, first));
    line.mWon = SideWon(match, first) ? 1 : 0;
    return line;
}

// Index 1 fills team slots 2 and 3 and mFirstWon[1]. Any other index fills slots 0 and 1 and
// mFirstWon[0].
void CQMGMTournamentInfoState::FillPairingLines(TournamentPairing& lines, const TournamentMatch& match, int index) {
    const int base = index == 1 ? 2 : 0;
    lines.mTeams[base] = MatchLine(match, true);
    lines.mTeams[base + 1] = MatchLine(match, false);
    lines.mFirstWon[index == 1 ? 1 : 0] = match.mFirstResult == 0 ? 1 : 0;
}

void CQMGMTournamentInfoState::DrawLine(int slot, int position, const TournamentTeamLine& line) {
    ReportLine(slot, position, line);
    if (mScreen)
        mScreen->SetTeamLine(position, line);
}

// Report positions are 1-based across groups of four: group 2, team 3 reports as 12. Empty lines
// are left out of the report but are still handed to the screen.
void CQMGMTournamentInfoState::ShowGroup(int slot, const TournamentPairing& lines, int group, int teams) {
    for (int t = 0; t < teams; ++t)
        if (!lines.mTeams[t].mName.empty())
            ReportLine(slot, 4 * group + t + 1, lines.mTeams[t]);
    if (mScreen)
        mScreen->ShowGroup(lines, group);
}

// Two matches per group fill four lines, one match per group fills two. Example: 5 matches, two
// per group, give groups 0 and 1 full and group 2 with match 4 only, in slots 0 and 1.
void CQMGMTournamentInfoState::ShowPairs(const TournamentMatchList& matches, int slot, int kind, bool oneMatchPerGroup) {
    OpenScreen(slot, kind);
    const size_t perGroup = oneMatchPerGroup ? 1 : 2;
    for (size_t k = 0; k * perGroup < matches.size(); ++k) {
        TournamentPairing lines;
        for (size_t i = 0; i < perGroup && k * perGroup + i < matches.size(); ++i)
            FillPairingLines(lines, matches[k * perGroup + i], static_cast<int>(i));
        ShowGroup(slot, lines, static_cast<int>(k), oneMatchPerGroup ? 2 : 4);
    }
}

// Lists the current matches two per group, in the same layout as ShowPairs.
void CQMGMTournamentInfoState::ShowQualification(bool result) {
    if (result) {
        ShowPoolResults();
        return;
    }
    TournamentMatchList matches;
    g_pCurrentTournament->GetCurrentMatches(matches);
    OpenScreen(TS_QUALIFICATION, KIND_QUALIFICATION);
    for (size_t p = 0; 2 * p < matches.size(); ++p) {
        TournamentPairing lines;
        FillPairingLines(lines, matches[2 * p], 0);
        if (2 * p + 1 < matches.size())
            FillPairingLines(lines, matches[2 * p + 1], 1);
        ShowGroup(TS_QUALIFICATION, lines, static_cast<int>(p), 4);
    }
}

// Phase 1 holds, per pool, the winners' match then the losers' match. Phase 2 holds the play-offs
// in pool order. mAdvanced stops ShowTournamentResult from advancing a second time for this queue.
void CQMGMTournamentInfoState::ShowPoolResults() {
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    // Play-offs without gamers are played out first, so that the pools'
    // seconds are shown as they go through rather than guessed.
    const bool referee = mOwner && mOwner->GetGameMaster();
    if (!referee && info.mFormat == 0 && info.mStep == kPlayOffStep && !g_pCurrentTournament->IsFinished()) {
        g_pCurrentTournament->Advance();
        mAdvanced = true;
    }
    TournamentMatchList secondRound, playOffs;
    g_pCurrentTournament->GetPhaseMatches(secondRound, 1);
    g_pCurrentTournament->GetPhaseMatches(playOffs, 2);
    OpenScreen(TS_QUALIFICATION_RESULT, KIND_QUALIFICATION_RESULT);
    // Pool p reads matches 2p and 2p+1, so an odd last match of phase 1 is never shown.
    for (size_t p = 0; 2 * p + 1 < secondRound.size(); ++p) {
        const TournamentMatch& winners = secondRound[2 * p];
        const TournamentMatch& losers = secondRound[2 * p + 1];
        if (!IsMatchPlayed(winners) || !IsMatchPlayed(losers))
            continue;   // the pool is not decided yet: nothing to label
        // Column A: the pool's first over the team out of the losers' match;
        // column B: the play-off for second place, unplayed while it waits.
        const Team* first = MatchWinner(winners);
        const Team* out = MatchLoser(losers);
        TournamentPairing lines;
        // Each side is picked by whether the team is that match's first side. Slot 0 always holds
        // the pool's first, hence mFirstWon[0] is 1.
        lines.mTeams[0] = MatchLine(winners, first == winners.mFirstTeam);
        lines.mTeams[1] = MatchLine(losers, out == losers.mFirstTeam);
        lines.mFirstWon[0] = 1;
        if (p < playOffs.size()) {
            FillPairingLines(lines, playOffs[p], 1);
        } else {
            // The play-off not yet in phase 2 is built from the loser of the winners' match
            // against the winner of the losers' match.
            TournamentMatch pending;
            pending.mFirstTeam = MatchLoser(winners);
            pending.mSecondTeam = MatchWinner(losers);
            FillPairingLines(lines, pending, 1);
        }
        ShowGroup(TS_QUALIFICATION_RESULT, lines, static_cast<int>(p), 4);
    }
}

// Advances on every call for a non-game-master, whatever mAdvanced says. Phase 0 matches go two
// per group with the odd match in slots 0-1 and the even one in slots 2-3.
void CQMGMTournamentInfoState::ShowFinals(int kind) {
    const bool referee = mOwner && mOwner->GetGameMaster();
    if (!referee && !g_pCurrentTournament->IsFinished())
        g_pCurrentTournament->Advance();
    TournamentMatchList matches;
    g_pCurrentTournament->GetPhaseMatches(matches, 0);
    OpenScreen(TS_STEP16, kind);
    for (size_t k = 0; 2 * k < matches.size(); ++k) {
        TournamentPairing lines;
        if (2 * k + 1 < matches.size())
            FillPairingLines(lines, matches[2 * k + 1], 0);
        FillPairingLines(lines, matches[2 * k], 1);
        // A played match's winner goes at position 17+2k for the even match and 18+2k for the odd.
        // Example: k=1 puts match 2's winner at 19 and match 3's at 20.
        if (2 * k + 1 < matches.size() && IsMatchPlayed(matches[2 * k + 1]))
            DrawLine(TS_STEP16, static_cast<int>(18 + 2 * k), MakeTeamLine(MatchWinner(matches[2 * k + 1]), -1));
        if (IsMatchPlayed(matches[2 * k]))
            DrawLine(TS_STEP16, static_cast<int>(17 + 2 * k), MakeTeamLine(MatchWinner(matches[2 * k]), -1));
        ShowGroup(TS_STEP16, lines, static_cast<int>(k), 4);
    }
}

void CQMGMTournamentInfoState::ShowTournamentResult() {
    const bool referee = mOwner && mOwner->GetGameMaster();
    // Once per queue: the pools' results may have moved the tournament on.
    if (!referee && !mAdvanced && !g_pCurrentTournament->IsFinished())
        g_pCurrentTournament->Advance();
    OpenScreen(TS_RESULT, KIND_RESULT);
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    // A pending final between two computer teams is simulated here. SimulateMatch leaves any other
    // pairing alone, and the winner is drawn at 18 only once the match has a non-zero score.
    if (info.mFinalPending) {
        TournamentMatchList current;
        g_pCurrentTournament->GetCurrentMatches(current);
        if (!current.empty()) {
            SimulateMatch(current[0].mFirstTeam, current[0].mSecondTeam);
            current.clear();
            g_pCurrentTournament->GetCurrentMatches(current);
            if (!current.empty() && (current[0].mScoreOne != 0 || current[0].mScoreTwo != 0))
                DrawLine(TS_RESULT, 18, MakeTeamLine(MatchWinner(current[0]), -1));
        }
    }
    TournamentPhaseList phases;
    g_pCurrentTournament->GetPhases(phases);
    // Exactly kPlayOffStep phases means the phase after the pools' play-offs is not there yet.
    // Each quarter-final's unknown second is named by the next pool: with 4 quarters, q=3 shows
    // pool 1.
    if (info.mFormat == 0 && phases.size() == static_cast<size_t>(kPlayOffStep)) {
        // A gamer's play-off is still to come: the quarter-finals as far as
        // they are known, each pending second named by its pool.
        const TournamentMatchList quarters = PoolQuarterFinals(phases[1], phases[2]);
        for (size_t q = 0; q < quarters.size(); ++q) {
            DrawLine(TS_RESULT, static_cast<int>(2 * q + 1), MakeTeamLine(quarters[q].mFirstTeam, -1));
            DrawLine(TS_RESULT, static_cast<int>(2 * q + 2),
                     quarters[q].mSecondTeam ? MakeTeamLine(quarters[q].mSecondTeam, -1)
                                             : PlayOffLine(static_cast<int>((q + 1) % quarters.size())));
        }
        return;
    }
    int p = 1;
    // Sides get consecutive positions from 1, starting after the pools in format 0. Positions 13
    // and 14 swap with 15 and 16 (13→15, 15→13), and anything past 18 is dropped.
    for (size_t phase = info.mFormat == 0 ? 3 : 1; phase < phases.size(); ++phase) {
        for (const TournamentMatch& match : phases[phase]) {
            for (int side = 0; side < 2; ++side) {
                int position = p;
                if (p >= 13 && p <= 16)
                    position = p <= 14 ? p + 2 : p - 2;
                if (position <= 18)
                    DrawLine(TS_RESULT, position, MatchLine(match, side == 0));
                ++p;
            }
        }
    }
    // p is 17 only when exactly 16 sides were drawn. Then the last match's winner goes at 17 and
    // the winner of the match before it at 18.
    if (p == 17 && g_pCurrentTournament->IsFinished() && !phases.empty() && !phases.back().empty()) {
        const TournamentMatchList& last = phases.back();
        DrawLine(TS_RESULT, 17, MakeTeamLine(MatchWinner(last.back()), -1));
        if (last.size() >= 2)
            DrawLine(TS_RESULT, 18, MakeTeamLine(MatchWinner(last[last.size() - 2]), -1));
    }
}

// The first three teams are taken in the order GetTeams gives them. The national flag follows the
// first.
void CQMGMTournamentInfoState::ShowVictory() {
    std::vector<Team*> teams;
    g_pCurrentTournament->GetTeams(teams);
    // A tournament of fewer than three teams shows only the ranks it has.
    Team* podium[3] = {nullptr, nullptr, nullptr};
    for (size_t i = 0; i < 3 && i < teams.size(); ++i)
        podium[i] = teams[i];
    OpenScreen(TS_VICTORY, KIND_VICTORY);
    for (int i = 0; i < 3; ++i)
        if (podium[i])
            TestReport("tournament podium %d %s", i + 1, GetTeamScreenName(podium[i]).c_str());
    if (mScreen)
        mScreen->ShowPodium(podium[0], podium[1], podium[2], podium[0] && podium[0]->mNational);
}

// The front kind is taken off even when it shows nothing. Returns false on an empty queue, on
// KIND_NONE, or with no tournament. Returns true even when no screen could be made, and Update
// then moves on through mSlot 0.
bool CQMGMTournamentInfoState::ShowNextInfo() {
    if (mQueue.empty())
        return false;
    const int kind = mQueue.front();
    mQueue.erase(mQueue.begin());
    if (kind == KIND_NONE || !g_pCurrentTournament)
        return false;
    TournamentMatchList matches;
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    switch (kind) {
    case KIND_QUALIFICATION: ShowQualification(false); break;
    case KIND_QUALIFICATION_RESULT: ShowQualification(true); break;
    case KIND_STEP_ONE_A:
        g_pCurrentTournament->GetCurrentMatches(matches);
        ShowPairs(matches, TS_STEP_ONE, kind, false);
        break;
    case KIND_STEP_TWO_A:
        g_pCurrentTournament->GetCurrentMatches(matches);
        ShowPairs(matches, TS_STEP_TWO, kind, true);
        break;
    case KIND_STEP_ONE_B:
        // The pairs come from a phase counted back from the step: at step 4, STEP_ONE_B reads
        // phase 1, while STEP_ONE_C and STEP_TWO_B read phase 2.
        g_pCurrentTournament->GetPhaseMatches(matches, info.mStep - 3);
        ShowPairs(matches, TS_STEP_ONE, kind, false);
        break;
    case KIND_STEP_ONE_C:
        g_pCurrentTournament->GetPhaseMatches(matches, info.mStep - 2);
        ShowPairs(matches, TS_STEP_ONE, kind, false);
        break;
    case KIND_STEP_TWO_B:
        g_pCurrentTournament->GetPhaseMatches(matches, info.mStep - 2);
        ShowPairs(matches, TS_STEP_TWO, kind, true);
        break;
    case KIND_FINALS_HELD:
    case KIND_FINALS: ShowFinals(kind); break;
    case KIND_RESULT: ShowTournamentResult(); break;
    case KIND_VICTORY: ShowVictory(); break;
    case KIND_CREDITS: OpenScreen(TS_CREDITS, KIND_CREDITS); break;
    default: TestReport("tournament screen %d 0", kind); break;   // nothing to show
    }
    return true;
}

// Only a match between two computer teams is played out. The competition's own draw comes first.
// The weighted KemRand draw is used when the tournament is not a CCompetition or when the
// competition gives no result.
void CQMGMTournamentInfoState::SimulateMatch(Team* first, Team* second) {
    if (!first || !second || !first->mComputer || !second->mComputer || !g_pCurrentTournament)
        return;
    // Our tournament draws from its own key, so that a resumed run gives the
    // same result as an uninterrupted one.
    SimulatedResult result;
    const CCompetition* competition = dynamic_cast<const CCompetition*>(g_pCurrentTournament);
    if (!competition || !competition->DrawCurrentResult(first, second, result))
        result = DrawSimulatedResult(TeamSimulationWeight(first, g_CurrentDifficulty),
                                     TeamSimulationWeight(second, g_CurrentDifficulty), &KemRand);
    MatchSides sides;
    sides.mFirstTeam = first;
    sides.mSecondTeamWon = result.mSecondWon ? 1 : 0;
    MatchScores scores;
    scores.mWinnerPoints = result.mWinnerPoints;
    scores.mLoserPoints = result.mLoserPoints;
    g_pCurrentTournament->SetMatchResult(sides, scores);
}

// mSaveFailureOnShow is true only when a save failed and a screen is open to carry the notice.
void CQMGMTournamentInfoState::TellSaveFailure(SaveNoticePlace place) {
    const bool failed = mOwner && mOwner->IsSaveFailed();
    ShowSaveNotice(failed ? kSaveFailedKey : nullptr, place);
    mSaveFailureOnShow = failed && mScreen;
}

// Returning true keeps Update on the current screen. ClearValidated means the player must continue
// again, and that continue saves once more. With no screen open, a first-step pairs screen is
// queued just to carry the notice.
bool CQMGMTournamentInfoState::HoldToTellSaveFailure() {
    // The credits have no continue button; the end frame or the career
    // menus that follow them say it.
    if (mSlot == TS_CREDITS)
        return false;
    if (!mScreen) {
        if (!g_pCurrentTournament || g_pCurrentTournament->IsFinished())
            return false;
        mQueue.push_back(KIND_STEP_ONE_A);
        ShowNextInfo();
        if (!mScreen)
            return false;
    } else {
        TellSaveFailure(NOTICE_BESIDE_CONTINUE);
        mScreen->ClearValidated();
    }
    TestReport("tournament save failure shown");
    return true;
}

// Sets mEnded, so Update from then on only runs EraseSaveAndRestart. That does nothing until
// mRetry becomes non-zero.
void CQMGMTournamentInfoState::ShowEndTournament() {
    ReleaseInfo();
    if (mOwner)
        mOwner->ResetMatch(false);
    for (const char* frame : {"FrameEndMatchAwards", "FrameEndMatch", "FrameButtons", "FramePlayerName"})
        ShowWindow(frame, false);
    // The radar's pictures are gone under the end frame: so are its click areas.
    for (const char* window : {"BtnLeft", "BtnRight", "BtnCamPlus", "BtnCamMoins"})
        ShowWindow(window, false);
    for (const char* window : {"infosP1", "infosP2", "infosP3"})
        CWindowEffectMgr::StopEffect(window);
    // The tournament screens' ground over the emptied venue, not the black
    // loading screen.
    gGUIMgr.ShowOverlay("CHUDEndTournament");
    ShowWindow("FrameEndTournament", true);
    gGUIMgr.NewScreen();
    TellSaveFailure(NOTICE_OVER_BUTTONS);
    CHUDMgr::ShowLoadingScreen(false);
    mEnded = true;
    mRetry = 0;
    TestReport("tournament end");
}

// mRetry is cleared first, so each request tries the erase only once. A failed StartCompetition is
// only logged, and the mode still finishes.
void CQMGMTournamentInfoState::EraseSaveAndRestart() {
    if (!mRetry || !mOwner)
        return;
    mRetry = 0;
    if (SaveSlot* slot = mOwner->mCurrentSaveSlot) {
        // A save that stays would come back after a restart: the player is
        // told and the end frame stays, its other buttons still there.
        if (!EraseSaveSlot(*slot)) {
            ShowSaveNotice(kEraseFailedKey);
            TestReport("tournament erase failed");
            return;
        }
    }
    // The same competition again: a fresh draw with the same gamers.
    mOwner->StoreMatchParams();
    if (!StartCompetition(gSceneMgr.GetEnvironment()))
        PlatLog("CQMGMTournamentInfoState::EraseSaveAndRestart() => no new tournament; the old one stays");
    mOwner->Finish(GAME_MODE_QUICK_MATCH);
}

// A game master either goes to the next intro or ends. Others first look for an unplayed match
// with both teams set and at least one gamer team. Failing that, the tournament advances and a new
// queue is built.
void CQMGMTournamentInfoState::ChooseWhatFollows() {
    if (!mOwner)
        return;
    if (!g_pCurrentTournament) {
        PlatLog("CQMGMTournamentInfoState => no current tournament: back to the menu");
        CHUDMgr::ShowLoadingScreen(false);
        mOwner->Finish(HomeMenuModeId());
        return;
    }
    const bool finished = g_pCurrentTournament->IsFinished();
    if (mOwner->GetGameMaster()) {
        if (!finished)
            ChangeTo(QM_STATE_INTRO);
        else
            ShowEndTournament();
        return;
    }
    if (!finished) {
        // The next match a team of gamers plays; else the tournament plays
        // its next step by itself and the screens of that step follow.
        TournamentMatchList current;
        g_pCurrentTournament->GetCurrentMatches(current);
        for (const TournamentMatch& match : current) {
            if (IsMatchPlayed(match) || !match.mFirstTeam || !match.mSecondTeam ||
                (match.mFirstTeam->mComputer && match.mSecondTeam->mComputer))
                continue;
            if (mOwner->StartTournamentMatch(match)) {
                ChangeTo(QM_STATE_INTRO);
            } else {
                PlatLog("CQMGMTournamentInfoState => the next match cannot be set up: back to the menu");
                CHUDMgr::ShowLoadingScreen(false);
                mOwner->Finish(HomeMenuModeId());
            }
            return;
        }
        TournamentInfo before;
        GetCurrentTournamentInfo(before);
        g_pCurrentTournament->Advance();
        TournamentInfo after;
        GetCurrentTournamentInfo(after);
        // A step that does not move and a tournament that is not finished would rebuild the same
        // queue forever, so the end frame shows instead.
        if (after.mStep == before.mStep && !g_pCurrentTournament->IsFinished()) {
            PlatLog("CQMGMTournamentInfoState => the tournament does not move on; ended here");
            ShowEndTournament();
            return;
        }
        BuildInfoQueue();
        return;
    }
    // A tournament that ended while its last screens were on show still gets
    // its podium.
    if (!mVictoryQueued) {
        mVictoryQueued = true;
        mQueue.push_back(KIND_VICTORY);
        if (CareerCredits())
            mQueue.push_back(KIND_CREDITS);
        return;
    }
    if (!g_bTournamentCareer) {
        ShowEndTournament();
        return;
    }
    TournamentInfo info;
    GetCurrentTournamentInfo(info);
    std::vector<Team*> teams;
    g_pCurrentTournament->GetTeams(teams);
    // Stage other than 2 goes back to the career. Stage 2 with a computer first team also goes
    // back, flagged true. Otherwise it goes to the home menu.
    if (info.mCareerStage != 2)
        mOwner->ReturnToCareer(false);
    else if (!teams.empty() && teams[0] && teams[0]->mComputer)
        mOwner->ReturnToCareer(true);
    else
        mOwner->Finish(HomeMenuModeId());
}

// A save that failed anew, and was not already told, shows the notice and stays. The next Escape
// then has the flag set and leaves whatever the save gives.
void CQMGMTournamentInfoState::LeaveForMenu() {
    // The end frame has buttons of its own for every way on.
    if (!mOwner || mOwner->IsFinished() || mEnded)
        return;
    // The last match's result was saved at its end, a new tournament as its
    // first screen opened; a save that failed then is tried again rather
    // than lost, as a continue does.
    if (g_pCurrentTournament &&
        (mOwner->IsSaveFailed() || (mOwner->HasSaveSlot() && !mOwner->HasSavedTournament()))) {
        const bool told = mSaveFailureOnShow;
        mOwner->SaveToCurrentSlot();
        if (mOwner->IsSaveFailed() && !told && mScreen) {
            TellSaveFailure(NOTICE_BESIDE_CONTINUE);
            TestReport("tournament save failure shown");
            return;
        }
    }
    PlatLog("CQMGMTournamentInfoState => Escape: back to the menu, the tournament kept in its slot");
    TestReport("tournament left for the menu");
    CHUDMgr::ShowLoadingScreen(false);
    mOwner->Finish(HomeMenuModeId());
}

// The credits screen is updated here since it advances itself. Every other screen waits for its
// validation, and each validation shows the next kind.
void CQMGMTournamentInfoState::Update() {
    if (!mOwner || mOwner->IsFinished())
        return;
    if (mEnded) {
        EraseSaveAndRestart();
        return;
    }
    bool done = mSlot == 0;
    if (mScreen) {
        if (mSlot == TS_CREDITS)
            mScreen->Update();
        done = mScreen->IsValidated();
    }
    if (!done)
        return;
    mDone = false;
    if (ShowNextInfo())
        return;
    // Saved while the last screen is still up: a save that fails is told
    // before a match starts, not after it. Once the line is on show, the
    // next continue saves again and goes on whatever that gives.
    if (g_pCurrentTournament) {
        // The flag is read before the save, so a failure already on show does not hold the screen
        // a second time.
        const bool told = mSaveFailureOnShow;
        mOwner->SaveToCurrentSlot();
        if (mOwner->IsSaveFailed() && !told && HoldToTellSaveFailure())
            return;
    }
    ReleaseInfo();
    ChooseWhatFollows();
}
