// The match mode's side of a championship, cup or career: the gamers' teams
// and line-ups from the description, and the set-up of each played match.
#include "CQuickMatchGameMode.h"
#include "RefereeLink.h"

#include <CGameMaster.h>
#include <CLangDB.h>
#include <CNetMgr.h>
#include <CScenaricMgr.h>
#include <CSceneMgr.h>
#include <CTournament.h>
#include <CompetitionStart.h>
#include <GameDifficulty.h>
#include <MatchParams.h>
#include <MatchState.h>
#include <PlayerDB.h>
#include <Platform.h>
#include <Team.h>
#include <Terrain.h>
#include <TestReport.h>

#include <cstdio>

namespace {

// Caps the gamers read and matched to a side, whatever mNbPlayers holds: with mNbPlayers at 8,
// only gamers 0..5 get a team.
const int kGamerCount = 6;

// A team's id in the description's numbering: the country id for a national team, else the region
// id; -1 when there is no team.
int TeamIdOf(const Team* team) {
    return team ? (team->mNational ? team->mCountryId : team->mRegionId) : -1;
}

}  // namespace

// Rebuilds mTeamList and mActorLists side by side, one entry per gamer, so index t in both gives
// gamer t's team and line-up; StartTournamentMatch relies on that pairing. An actor is kept only
// when its setting reads non-negative, so an unset slot shortens the list. A missing save slot or
// tournament is only logged.
void CQuickMatchGameMode::ReadTournamentDescription() {
    CEnvironment& env = gSceneMgr.GetEnvironment();
    char name[32];
    mTeamBeforeNational = ReadMatchInt(env, kMatchParamsSection, "TeamBeforeNational");
    mTeamList.clear();
    mActorLists.clear();
    // Each gamer heads a team of his own.
    for (int t = 0; t < mNbPlayers && t < kGamerCount; ++t) {
        std::snprintf(name, sizeof name, "Team_%i", t);
        mTeamList.push_back(static_cast<uint16_t>(ReadMatchInt(env, kMatchParamsSection, name)));
        std::vector<uint16_t> actors;
        // mGameType, the players per side, bounds the actor slots read.
        for (int j = 0; j < mGameType; ++j) {
            std::snprintf(name, sizeof name, "Team_%i_actor_%i", t, j);
            int actor = -1;
            if (ReadMatchChoice(env, kMatchParamsSection, name, actor) && actor >= 0)
                actors.push_back(static_cast<uint16_t>(actor));
        }
        mActorLists.push_back(actors);
    }
    mCurrentSaveSlot = CurrentCompetitionSlot(env);
    if (!mCurrentSaveSlot)
        PlatLog("CQuickMatchGameMode() => no save slot chosen: the tournament is not saved");
    if (!g_pCurrentTournament)
        PlatLog("CQuickMatchGameMode() => a tournament match without a current tournament");
}

// -1 for an index outside the players, the six-gamer cap or the list read by
// ReadTournamentDescription.
int CQuickMatchGameMode::GetGamerTeamId(int i) const {
    // Each gamer heads a team of his own: gamer i plays in "Team_<i>".
    if (i < 0 || i >= mNbPlayers || i >= kGamerCount || static_cast<size_t>(i) >= mTeamList.size())
        return -1;
    return mTeamList[static_cast<size_t>(i)];
}

// An empty name outside the players or the cap; otherwise the name comes from mParams.
std::string CQuickMatchGameMode::GetGamerName(int i) const {
    return (i >= 0 && i < mNbPlayers && i < kGamerCount) ? mParams.mPlayerName[i] : std::string();
}

// Sets up one tournament match: finds the gamers of either side, fills the controllers, settles
// each line-up, optionally reseeds, then replaces the referee and match state. Returns false,
// logged, when the teams are missing or equal, a side ends with the wrong count, or the venue
// set-up fails.
bool CQuickMatchGameMode::StartTournamentMatch(const TournamentMatch& match) {
    Team* sides[2] = {match.mFirstTeam, match.mSecondTeam};
    if (!sides[0] || !sides[1] || sides[0] == sides[1]) {
        PlatLog("CQuickMatchGameMode::StartTournamentMatch() => the match lacks its two teams");
        return false;
    }
    // A copy whose player list is rebuilt from the gamers of these two teams only; mParams keeps
    // every gamer.
    QuickMatchParams params = mParams;
    params.mNbPlayers = 0;
    int listIndex[2] = {-1, -1};
    for (int i = 0; i < mNbPlayers && i < kGamerCount; ++i) {
        const int id = GetGamerTeamId(i);
        for (int side = 0; side < 2; ++side) {
            if (id != TeamIdOf(sides[side]))
                continue;
            // Gamers are packed in order: with gamers 0 and 2 playing and gamer 1 not, k takes 0
            // and 1. Each gamer's controller is its index plus one.
            const int k = params.mNbPlayers++;
            params.mPlayerTeam[k] = side;
            params.mPlayerName[k] = mParams.mPlayerName[i];
            params.mControler[k] = i + 1;
            // Keeps the last position in mTeamList holding this id, which selects the line-up in
            // mActorLists; with two gamers on one team, the later one's line-up wins.
            for (size_t t = 0; t < mTeamList.size(); ++t)
                if (mTeamList[t] == id)
                    listIndex[side] = static_cast<int>(t);
        }
    }
    // Sides are marked human or computer first, because only a human side takes the chosen actors.
    FillControlers(params, sides, g_NetMgr.IsConnected(), g_NetMgr.GetOwnIndex(), mSpareControlers);
    for (int side = 0; side < 2; ++side) {
        Team& team = *sides[side];
        // The line-up is rebuilt for every match from the chosen actors that still index the
        // team's list, in their chosen order.
        team.mPlayers.clear();
        const PlayerList* list = PlayerDB::GetTeamPlayers(&team);
        if (!team.mComputer && list && listIndex[side] >= 0 && static_cast<size_t>(listIndex[side]) < mActorLists.size())
            for (uint16_t actor : mActorLists[static_cast<size_t>(listIndex[side])])
                if (actor < list->size())
                    team.mPlayers.push_back((*list)[actor]);
        // No line-up chosen (or none left of it, or one of another size):
        // the team's own.
        if (!team.mPlayers.empty() && team.mPlayers.size() != static_cast<size_t>(mGameType)) {
            PlatLog("CQuickMatchGameMode::StartTournamentMatch() => side %d's line-up holds %zu players for a match "
                    "of %d a side: the team's own play",
                    side, team.mPlayers.size(), mGameType);
            // A partial line-up is dropped whole, not topped up: 2 of 3 chosen gives the team's
            // own 3 from CollectPlayers.
            team.mPlayers.clear();
        }
        if (team.mPlayers.empty())
            PlayerDB::CollectPlayers(&team, mGameType, team.mPlayers);
        // CollectPlayers may still fall short; this check then ends the set-up.
        if (!SideHoldsGameTypePlayers(team, side, mGameType, "CQuickMatchGameMode::StartTournamentMatch()"))
            return false;
    }
    // Autoplay hands both sides to the computer after the controllers are filled, so the table
    // still names the gamers.
    if (TestAutoplay())
        for (Team* team : sides)
            team->mComputer = true;

    // A run with a fixed seed plays each tournament match from a seed of its
    // own, so a tournament resumed from its save plays on as it would have.
    unsigned seed = 0;
    // Mixes the step and both team ids into the fixed seed: seed 10, step 2 and ids 5 and 9 give
    // 10 + 15838 + 655 + 9 = 16512. Unsigned arithmetic wraps on overflow.
    if (TestFixedSeed(seed) && g_pCurrentTournament) {
        TournamentInfo info;
        g_pCurrentTournament->GetInfo(info);
        KemSrand(seed + 7919u * static_cast<unsigned>(info.mStep) + 131u * static_cast<unsigned>(TeamIdOf(sides[0])) +
                 static_cast<unsigned>(TeamIdOf(sides[1])));
    }

    mSides[0] = sides[0];
    mSides[1] = sides[1];
    // The old referee and state go before the new state is built, so the new referee sees only
    // this match.
    DeleteGameMaster();
    ReleaseMatchSetup(mMatchState);
    mMatchState = new MatchState(sides[0], sides[1], TestTargetScore(kTargetScore), mGameType, mParams.mLocation);
    ResetMeneCount();
    CGameMaster* created = referee::Create(mMatchState);
    SetGameMaster(created);
    // Registration comes before the set-up check, so a referee whose check fails is still
    // registered.
    gScenaricMgr.Register(referee::Node(created));
    if (referee::IsSetUpFailed(created)) {
        PlatLog("CQuickMatchGameMode::StartTournamentMatch() => the venue lacks an object the match needs");
        return false;
    }
    // The scene resumes and the start resets only once the set-up check has passed.
    gSceneMgr.Resume();
    referee::ResetStart(created);
    TestReport("tournament match %s v %s", GetTeamScreenName(sides[0]).c_str(),
               GetTeamScreenName(sides[1]).c_str());
    if (TestReportEnabled()) {
        TestReport("tournament venue %d difficulty %d", mMatchState->mTerrain ? mMatchState->mTerrain->mStageId : -1,
                   static_cast<int>(g_CurrentDifficulty));
        // Uses the rebuilt params, so it lists only this match's gamers, each with its side's
        // screen name.
        for (int k = 0; k < params.mNbPlayers; ++k) {
            TestReport("tournament gamer team %s", GetTeamScreenName(sides[params.mPlayerTeam[k]]).c_str());
            TestReport("tournament gamer name %s", params.mPlayerName[k].c_str());
        }
    }
    return true;
}
