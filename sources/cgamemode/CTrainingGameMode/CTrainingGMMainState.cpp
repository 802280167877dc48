/*
 * Runs the aiming and throwing state of a training exercise with a single trainee. OnEnter clears
 * the state's flags, shows the throw HUD and turns the trainee and camera to the target. Update
 * runs each frame: it follows the throw key through mHold, refreshes the throw panel, radar and
 * player panel, steps the referee's throw, and changes to the result state once the throw is
 * finished. The LaunchSet's mStep drives the HUD: from step 2 the panel locks and the camera
 * buttons hide, and past step 3 the start button is turned off. OnLeave shows those buttons again
 * and clears the spin.
 */
#include "CTrainingGMMainState.h"

#include "CTrainingGameMode.h"

#include <CAimGuide.h>
#include <PowerGauge.h>
#include <CGUIMgr.h>
#include <CHUDMatch.h>
#include <CHUDMgr.h>
#include <CHUDPanels.h>
#include <CInputMgr.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <CSceneMgr.h>
#include <CTrainingGameMaster.h>
#include <LaunchSet.h>
#include <TestReport.h>

namespace {

// Hidden while the gauges run (step 2 on) and shown again in OnLeave.
const char* const kCameraButtons[] = {"BtnCamPlus", "BtnCamMoins", "BtnRight", "BtnLeft"};

}  // namespace

// The per-entry flags and the hold are cleared before the early return, so every entry starts with
// them clean.
void CTrainingGMMainState::OnEnter(int) {
    TestReport("state %s", "CTrainingGMMainState");
    mTestThrowApplied = false;
    mGaugesReported = false;
    mHold = GaugeHold();
    gSceneMgr.Resume();
    CTrainingGameMaster* referee = Referee();
    if (!mOwner || !referee)
        return;
    referee->ResetStartFlags();
    // The result's continue button lies over the panel: it goes first (the
    // layout shows it until a result has been left once).
    CHUDMgr::ShowLaunchResultHUD(false);
    CHUDMgr::ShowLaunchHUD(true);
    // One trainee: no side's players to choose from.
    for (const char* window : {"infosP1", "infosP2", "infosP3", "TextInfosPlayer"})
        gGUIMgr.Show(window, false);
    // The panel starts with no angle chosen, which keeps CheckThrowKey from validating until one
    // is picked.
    if (CHUDMatch* panel = mOwner->GetThrowPanel()) {
        panel->mThrowMode = referee->GetExerciseThrowMode();
        panel->Refresh(referee);
        panel->mAngleChoice = 0;
        mOwner->FitThrowButtonsFrame();
    }
    if (CHUDRadar* radar = mOwner->GetRadar())
        CHUDMgr::InitRadarBalls(*radar, referee);
    // The trainee takes the exercise's throw mode, and the thrown ball becomes the current ball
    // before the trainee faces the target.
    CPlayer* trainee = referee->GetCurrentPlayer();
    if (trainee) {
        trainee->mThrowMode = referee->GetExerciseThrowMode();
        referee->mCurrentBall = referee->GetThrownBall();
        referee->SetCurrentPlayer(trainee);
        referee->FaceTarget();
    }
    referee->UpdateMatchCamera(CGameMaster::CAMERA_LAUNCH);
    // The trainee's face and bars from the first frame of the throw.
    if (CHUDPlayerPanel* players = mOwner->GetPlayerPanel()) {
        CHUDMgr::RefreshPlayerPanel(*players);
        CHUDMgr::SetPlayerPicture(*players);
        CHUDMgr::SetMentalBar(*players);
        CHUDMgr::SetPhysiqueBar(*players);
        CHUDMgr::SetBalanceBar(*players);
    }
}

// Validates on a press of the throw key, or on its release at step 2; it does nothing without a
// panel, a launch or a chosen angle.
void CTrainingGMMainState::CheckThrowKey() {
    CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr;
    CTrainingGameMaster* referee = Referee();
    LaunchSet* launch = referee ? referee->GetLaunchSet() : nullptr;
    if (!panel || !launch || panel->mAngleChoice == 0)
        return;
    const uint16_t key = gInputMgr.GetAction(CTrainingGameMode::ACTION_THROW);
    if (CInputMgr::IsPressed(key) || (CInputMgr::IsReleased(key) && launch->mStep == 2))
        launch->mValidated = true;
}

// Passes true as the paused flag so mHold keeps following the key through a pause.
void CTrainingGMMainState::FollowPause() {
    CTrainingGameMaster* referee = Referee();
    LaunchSet* launch = referee ? referee->GetLaunchSet() : nullptr;
    if (!launch)
        return;
    const uint16_t throwKey = gInputMgr.GetAction(CTrainingGameMode::ACTION_THROW);
    mHold.Follow(*launch, true, CInputMgr::Level(throwKey) != 0);
}

void CTrainingGMMainState::ApplyTestThrow() {
    // The computer's way: an angle, the speed to the aim point and the
    // gauges' presets; the throw then runs as a player's does.
    CTrainingGameMaster* referee = Referee();
    CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr;
    LaunchSet* launch = referee ? referee->GetLaunchSet() : nullptr;
    CAimGuide* guide = referee ? referee->GetAimGuide() : nullptr;
    // Applies only at step 1 with no preset active, and only once per entry through
    // mTestThrowApplied.
    if (!launch || !guide || launch->mStep != 1 || launch->mPresetActive)
        return;
    const int level = TestTrainingThrowLevel();
    const int choice = TestTrainingThrowAngle();
    referee->FaceTarget();
    // Angle choice 1 takes the guide's minimum and 3 its maximum; any other value takes the
    // default angle.
    guide->mLaunchAngle = choice == 1 ? guide->mAngleMin : choice == 3 ? guide->mAngleMax : guide->mDefaultAngle;
    guide->mLaunchSpeed = guide->SpeedToAimPoint(guide->mLaunchAngle);
    if (panel)
        panel->mAngleChoice = choice;
    // The level sets the errors applied to the speed that reaches the aim point.
    launch->ApplyErrors(guide->mLaunchSpeed, guide->mLaunchAngle, level);
    mTestThrowApplied = true;
}

void CTrainingGMMainState::Update() {
    CTrainingGameMaster* referee = Referee();
    if (!mOwner || !referee)
        return;
    LaunchSet* launch = referee->GetLaunchSet();
    CHUDMatch* panel = mOwner->GetThrowPanel();
    CHUDRadar* radar = mOwner->GetRadar();
    CHUDPlayerPanel* players = mOwner->GetPlayerPanel();
    if (radar)
        CHUDMgr::UpdateRadarZoomButtons(*radar, referee->GetZoomFactor());
    if (players)
        CHUDMgr::RefreshPlayerPanel(*players);
    if (!launch)
        return;
    // While the mode is paused, the test throw waits and is tried again each frame.
    if (!mTestThrowApplied && TestTrainingThrowLevel() != kTestThrowOff && !mOwner->IsPaused())
        ApplyTestThrow();
    const uint16_t throwKey = gInputMgr.GetAction(CTrainingGameMode::ACTION_THROW);
    // Only a frame where the hold answers true may let the key validate the throw.
    const bool takesKey = mHold.Follow(*launch, gSceneMgr.IsPaused(), CInputMgr::Level(throwKey) != 0);
    // The lock holds while the power gauge runs: once it is done, or
    // started over (back at step 1), the options answer again.
    if (panel && (referee->IsGaugeDone() || launch->mStep < 2))
        panel->mLocked = false;
    if (referee->IsGaugeDone()) {
        if (players) {
            CHUDMgr::SetPlayerPicture(*players);
            CHUDMgr::SetMentalBar(*players);
            CHUDMgr::SetPhysiqueBar(*players);
            CHUDMgr::SetBalanceBar(*players);
        }
    }
    if (panel) {
        panel->RefreshAngleButtons();
        panel->BlinkAngleButtons();
        panel->FollowStartButton();
        // The key is checked while the pointer is on the start button, or when the press ends off
        // it, and only before step 4.
        if (takesKey && (panel->mStartHover || GaugeHold::EndsOffTheButton(*launch, throwKey)) && launch->mStep < 4)
            CheckThrowKey();
    }
    if (launch->mStep >= 2)
        for (const char* button : kCameraButtons)
            gGUIMgr.Show(button, false);
    if (panel) {
        if (panel->mAngleChoice != 0) {
            ResetOverlayColourOp("Hud_start");
            panel->SetStartButtonState(true);
        } else {
            panel->BlinkAngleButtons();
        }
        if (launch->mStep >= 2)
            panel->mLocked = true;
        if (launch->mStep > 3)
            panel->SetStartButtonState(false);
    }
    // Keeping the step from before the update lets FollowPowerGauge see a change made by
    // UpdateThrow.
    const int32_t stepBefore = launch->mStep;
    referee->UpdateThrow();
    FollowPowerGauge(stepBefore, *launch, panel);
    // Reported once per entry, on the first frame at step 2 or later.
    if (!mGaugesReported && launch->mStep >= 2) {
        mGaugesReported = true;
        if (TestReportEnabled()) {
            ReportView("aim");
            ReportWallFace("aim");
        }
        TestReport("gauges");
    }
    if (radar) {
        CAimGuide* guide = referee->GetAimGuide();
        if (!guide || !guide->mAxisShown)
            CHUDMgr::HideRadarAxis(*radar);
        CHUDMgr::UpdateRadar(*radar);
    }
    // The change to the result state comes last, after this frame's HUD updates.
    if (referee->IsThrowFinished())
        ChangeTo(TRAINING_STATE_RESULT);
}

// Clears the gauge restart message and resets the spin to 0 with its icon, so the next throw
// starts without spin.
void CTrainingGMMainState::OnLeave(int) {
    if (CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr)
        panel->SayGaugeRestart(LaunchSet::RESTART_NONE);
    for (const char* button : kCameraButtons)
        gGUIMgr.Show(button, true);
    ResetOverlayColourOp("Hud_effet");
    if (CHUDMatch* panel = mOwner ? mOwner->GetThrowPanel() : nullptr) {
        panel->mSpin = 0;
        panel->SetSpinIcon();
    }
}
