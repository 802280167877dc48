#include "CQMGMLaunchState.h"

#include "CQuickMatchGameMode.h"
#include "RefereeLink.h"

#include <CAimGuide.h>
#include <CDebugRenderer.h>
#include <PowerGauge.h>
#include <CHUDMatch.h>
#include <CHUDMgr.h>
#include <CHudGameSource.h>
#include <CHUDPanels.h>
#include <CInputMgr.h>
#include <CMatchCamera.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <ControlerTable.h>
#include <LaunchSet.h>
#include <MatchState.h>
#include <Platform.h>
#include <Team.h>
#include <CPlayer.h>
#include <TestReport.h>
#include <TestSideDifficulty.h>
#include <GameDifficulty.h>

namespace {

const int kLastStep = 9;
const char* const kCameraButtons[] = {"BtnCamPlus", "BtnCamMoins", "BtnRight", "BtnLeft"};

}  // namespace

bool IsActionJustReleased(uint16_t action) {
    return CInputMgr::IsReleased(gInputMgr.GetAction(action));
}

void CQMGMLaunchState::OnEnter(int) {
    TestReport("state %s", "CQMGMLaunchState");
    if (!mOwner)
        return;
    CGameMaster* master = mOwner->GetGameMaster();
    mHold = GaugeHold();
    mStartPressPending = false;
    // A press begun before this turn's panel was shown is not its press.
    mThrowKeyWasDown =
        CInputMgr::Level(gInputMgr.GetAction(CQuickMatchGameMode::ACTION_THROW)) != 0;
    gSceneMgr.Resume();
    mOwner->SetCameraHold(false);
    // The layout shows the result's continue button, over the throw panel,
    // until a result has been left once: the first throw of a match hides it.
    CHUDMgr::ShowLaunchResultHUD(false);
    CHUDMgr::ShowLaunchHUD(true);
    CHUDMatch* panel = mOwner->GetThrowPanel();
    if (panel)
        panel->Refresh(referee::HudSource(master));

    MatchState* state = mOwner->GetMatchState();
    const int side = referee::HudSource(master) ? referee::HudSource(master)->GetSideToPlay() : 0;
    Team* team = state ? state->GetTeam(side) : nullptr;
    if (panel) {
        panel->mAngleChoice = 0;
        if (CPlayer* player = team ? team->GetCurrentPlayer() : nullptr)
            panel->mThrowMode = player->mThrowMode;
    }
    // The frame drawn before the first update names the side to play.
    if (CHUDPlayerPanel* players = mOwner->GetPlayerPanel())
        CHUDMgr::RefreshPlayerPanel(*players);
    if (CHUDRadar* radar = mOwner->GetRadar())
        CHUDMgr::InitRadarBalls(*radar, referee::HudSource(master));
    referee::UpdateMatchCamera(master, 1);
    if (team) {
        TestReport("turn %d %s", side, team->mComputer ? "computer" : "human");
        if (CHudGameSource* source = referee::HudSource(master))
            TestReport("throw %s", source->IsTargetBallThrown() ? "ball" : "target");
    }

    if (g_ControlerTableFilled) {
        ControlerEntry& entry = GetNextControlerForTeam(side);
        PlatLog("GetNextControlerForTeam(%d)=> (type=%d) (name=%s) (index=%d)", side, entry.mType, entry.mName,
                entry.mIndex);
        DebugPrintText("GetNextControlerForTeam=>" + std::to_string(side) + " ==>" + entry.mName, false, true);
        DumpControlers();
        if (!g_NetMgr.IsConnected())
            g_OwnControlerType = entry.mType;
        if (CHUDInfoPanel* infos = mOwner->GetMatchInfos())
            CHUDMgr::RefreshMatchInfos(*infos);
    }
}

void CQMGMLaunchState::CheckThrowKey() {
    CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr;
    LaunchSet* launch = mOwner ? referee::GetLaunchSet(mOwner->GetGameMaster()) : nullptr;
    // Before the thrower is placed (the turn's first frame) a press would be
    // wiped as the throw begins: it stays pending until the throw exists.
    if (!panel || !launch || panel->mAngleChoice == 0 || launch->mStep < 1)
        return;
    const uint16_t key = gInputMgr.GetAction(CQuickMatchGameMode::ACTION_THROW);
    const bool held = mStartPressPending && launch->mStep == 1 && CInputMgr::Level(key) != 0;
    const bool counts = CInputMgr::IsPressed(key) || (CInputMgr::IsReleased(key) && launch->mStep == 2) || held;
    if (!counts)
        return;
    mStartPressPending = false;
    panel->mLocked = true;
    launch->mValidated = true;
}

void CQMGMLaunchState::Update() {
    if (!mOwner)
        return;
    CGameMaster* master = mOwner->GetGameMaster();
    LaunchSet* launch = referee::GetLaunchSet(master);
    CHUDMatch* panel = mOwner->GetThrowPanel();
    if (CHUDRadar* radar = mOwner->GetRadar())
        CHUDMgr::UpdateRadarZoomButtons(*radar, referee::GetZoomFactor(master));
    CHUDPlayerPanel* players = mOwner->GetPlayerPanel();
    if (players)
        CHUDMgr::RefreshPlayerPanel(*players);
    if (!launch) {
        // Nothing to throw with: the result state settles the turn.
        ChangeTo(QM_STATE_LAUNCH_RESULT);
        return;
    }
    const uint16_t throwKey = gInputMgr.GetAction(CQuickMatchGameMode::ACTION_THROW);
    const bool takesKey = mHold.Follow(*launch, gSceneMgr.IsPaused(), CInputMgr::Level(throwKey) != 0);
    // The lock holds while the power gauge runs: once it is done, or
    // started over (back at step 1), the options answer again.
    if (referee::IsGaugeDone(master) || launch->mStep < 2)
        mOwner->SetPanelLocked(false);
    if (referee::IsGaugeDone(master)) {
        if (players) {
            CHUDMgr::SetPlayerPicture(*players);
            CHUDMgr::SetMentalBar(*players);
            CHUDMgr::SetPhysiqueBar(*players);
            CHUDMgr::SetBalanceBar(*players);
        }
    }
    if (panel) {
        panel->RefreshAngleButtons();
        panel->FollowStartButton();
        const bool down = CInputMgr::Level(throwKey) != 0;
        if (!down) {
            // A press begun on the button and let go before the throw took
            // it: nothing on screen moved, so the log says why.
            if (mStartPressPending)
                PlatLog("CQMGMLaunchState: start press let go before the throw took it (step %d, angle %d, %s%s)",
                        launch->mStep, panel->mAngleChoice, panel->mStartHover ? "on the button" : "off the button",
                        gSceneMgr.IsPaused() ? ", scene still" : "");
            mStartPressPending = false;
        } else if (!mThrowKeyWasDown) {
            if (panel->PointerOnStart()) {
                mStartPressPending = true;
            } else if (panel->mAngleChoice != 0 && launch->mStep == 1) {
                const std::string over = panel->WindowOverStart();
                if (!over.empty())
                    PlatLog("CQMGMLaunchState: a press on the start button went to \"%s\" over it", over.c_str());
            }
        }
        mThrowKeyWasDown = down;
        if (takesKey && (panel->mStartHover || GaugeHold::EndsOffTheButton(*launch, throwKey)) && launch->mStep < 4)
            CheckThrowKey();
        // A press on the armed button that the throw could not take yet is
        // told, so that nobody lets go thinking it was lost.
        int32_t wait = CHUDMatch::START_WAIT_NONE;
        if (mStartPressPending && panel->mStartHover && launch->mStep <= 1)
            wait = !takesKey ? CHUDMatch::START_WAIT_STILL
                   : launch->mStep != 1 ? CHUDMatch::START_WAIT_THROWER
                                        : CHUDMatch::START_WAIT_NONE;
        if (wait != panel->mStartWaitShown && wait != CHUDMatch::START_WAIT_NONE)
            TestReport("start press waits %s", wait == CHUDMatch::START_WAIT_STILL ? "still" : "thrower");
        panel->SayStartWaits(wait);
    }
    if (launch->mStep > 1)
        for (const char* button : kCameraButtons)
            ShowWindow(button, false);
    const bool localHuman = referee::IsLocalHumanTurn(master);
    if (panel) {
        if (panel->mAngleChoice == 0) {
            panel->BlinkAngleButtons();
        } else {
            ResetOverlayColourOp("Hud_start");
            panel->SetStartButtonState(localHuman);
        }
        if (launch->mStep > 3)
            panel->SetStartButtonState(false);
    }
    MatchState* state = mOwner->GetMatchState();
    CHudGameSource* source = referee::HudSource(master);
    Team* team = state && source ? state->GetTeam(source->GetSideToPlay()) : nullptr;
    // A figure may pit one difficulty against another: the side to play
    // decides and throws at its own.
    const int sideDifficulty = source ? TestSideDifficulty(source->GetSideToPlay()) : -1;
    if (sideDifficulty >= 0 && sideDifficulty != g_CurrentDifficulty) {
        g_CurrentDifficulty = sideDifficulty;
        launch->SelectDifficulty(sideDifficulty);
    }
    if (team && team->mComputer) {
        referee::ApplyAIDecision(master);
        if (panel)
            panel->SyncAngleFromAim();
    }
    if (!localHuman && panel)
        panel->SyncAngleFromAim();
    const int32_t stepBefore = launch->mStep;
    referee::UpdateThrow(master);
    FollowPowerGauge(stepBefore, *launch, panel);
    if (CHUDRadar* radar = mOwner->GetRadar()) {
        CAimGuide* guide = referee::GetAimGuide(master);
        if (guide && guide->mAxisShown)
            CHUDMgr::UpdateRadar(*radar);
        else
            CHUDMgr::HideRadarAxis(*radar);
    }
    if (launch->mStep == kLastStep)
        ChangeTo(QM_STATE_LAUNCH_RESULT);
}

void CQMGMLaunchState::OnLeave(int) {
    for (const char* button : kCameraButtons)
        ShowWindow(button, true);
    ResetOverlayColourOp("Hud_effet");
    CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr;
    // The thrower, throw and angle this machine showed for the throw.
    if (CHudGameSource* source = mOwner ? referee::HudSource(mOwner->GetGameMaster()) : nullptr)
        if (const CPlayer* player = source->GetCurrentPlayer())
            TestReport("thrown %d %s %d %d", source->GetSideToPlay(), player->GetName().c_str(), player->mThrowMode,
                       panel ? panel->mAngleChoice : 0);
    if (panel) {
        panel->SayGaugeRestart(LaunchSet::RESTART_NONE);
        panel->SayStartWaits(CHUDMatch::START_WAIT_NONE);
        panel->mSpin = 0;
        panel->SetSpinIcon();
    }
}
