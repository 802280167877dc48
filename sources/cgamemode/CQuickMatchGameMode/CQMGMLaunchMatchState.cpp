/*
 * Prepares a new match. OnEnter releases the last match's objects, resets the mene count and
 * deletes the game master. Only in a quick match whose match state renews does it create and
 * register a new referee, noting when the venue lacks what the match needs. Update then refuses
 * the match on that failure, or moves to the intro when a match was made ready and to the
 * tournament info otherwise.
 */
#include "CQMGMLaunchMatchState.h"

#include "CQuickMatchGameMode.h"
#include "RefereeLink.h"

#include <CGameMaster.h>
#include <CHUDMgr.h>
#include <CScenaricMgr.h>
#include <CSceneMgr.h>
#include <GameDifficulty.h>
#include <TestSideDifficulty.h>
#include <MatchState.h>
#include <Platform.h>
#include <Team.h>
#include <TestReport.h>

void CQMGMLaunchMatchState::OnEnter(int) {
    TestReport("state %s", "CQMGMLaunchMatchState");
    mFailed = false;
    if (!mOwner)
        return;
    mOwner->ReleaseMatchObjects();
    mOwner->ResetMeneCount();
    mOwner->DeleteGameMaster();

    mMatchReady = 0;
    // mMatchReady is 1 only for a quick match whose state renewed. In every other case Update goes
    // to the tournament info.
    if (mOwner->IsQuickMatch() && mOwner->RenewMatchState())
        mMatchReady = 1;

    if (mMatchReady) {
        CGameMaster* created = referee::Create(mOwner->GetMatchState());
        mOwner->SetGameMaster(created);
        gScenaricMgr.Register(referee::Node(created));
        // The failure is only recorded here. Update turns it into a refusal on its first call.
        if (referee::IsSetUpFailed(created)) {
            PlatLog("CQMGMLaunchMatchState::OnEnter() => the venue lacks an object the match needs: "
                    "back to the menu");
            mFailed = true;
        }
    }
    if (CGameMaster* current = mOwner->GetGameMaster()) {
        // The difficulty and each side's computer level the throws are played at.
        const MatchState* state = mOwner->GetMatchState();
        if (state && TestReportEnabled()) {
            // A negative test difficulty for a side falls back to the global difficulty. Different
            // values are reported first.
            const int a = TestSideDifficulty(0) >= 0 ? TestSideDifficulty(0) : g_CurrentDifficulty;
            const int b = TestSideDifficulty(1) >= 0 ? TestSideDifficulty(1) : g_CurrentDifficulty;
            if (a != b)
                TestReport("side difficulties %d %d", a, b);
            TestReport("difficulty %d levels %d %d", g_CurrentDifficulty, CGameMaster::AILevelFor(state->mTeamA, a),
                       CGameMaster::AILevelFor(state->mTeamB, b));
            // The teams played, as the lobby's lists name them.
            auto teamId = [](const Team* t) { return !t ? -1 : t->mNational ? t->mCountryId : t->mRegionId; };
            TestReport("match teams kind %d %d %d", state->mTeamA && !state->mTeamA->mNational ? 1 : 0,
                       teamId(state->mTeamA), teamId(state->mTeamB));
        }
        gSceneMgr.Resume();
        referee::ResetStart(current);
    }
}

void CQMGMLaunchMatchState::Update() {
    if (!mOwner)
        return;
    if (mFailed) {
        mOwner->RefuseToPlay("MATCH_REFUSED_VENUE");
        return;
    }
    // Unless the venue failed, Update always leaves this state on its first call.
    ChangeTo(mMatchReady ? QM_STATE_INTRO : QM_STATE_TOURNAMENT_INFO);
}
