/*
 * Follows the throw's power gauge for the match's and the training's throw states. After each
 * throw update, FollowPowerGauge reports a start when the step goes from 1 to 2, and it reports
 * restarts. GaugeHold carries the throw key's hold across the pause, so that a release under the
 * pause starts the throw over once play resumes.
 */
#include "PowerGauge.h"

#include <CHUDMatch.h>
#include <CInputMgr.h>
#include <LaunchSet.h>
#include <TestReport.h>

void FollowPowerGauge(int32_t stepBefore, const LaunchSet& launch, CHUDMatch* panel) {
    if (stepBefore == 1 && launch.mStep == 2)
        TestReport("gauge start angle %d", panel ? panel->mAngleChoice : 0);
    // Any cause other than "too soon" and "hold broken" is reported as "past top".
    if (launch.mRestarted)
        TestReport("gauge restart %s", launch.mRestartCause == LaunchSet::RESTART_TOO_SOON      ? "too soon"
                                       : launch.mRestartCause == LaunchSet::RESTART_HOLD_BROKEN ? "hold broken"
                                                                                                : "past top");
    // The panel gets the cause only while the throw is back at step 1; at any other step it gets
    // RESTART_NONE.
    if (panel)
        panel->SayGaugeRestart(launch.mStep == 1 ? launch.mRestartCause : LaunchSet::RESTART_NONE);
}

bool GaugeHold::Follow(LaunchSet& launch, bool paused, bool keyDown) {
    // Only a player's hold runs the gauge; the computer's and a peer's stop
    // by themselves.
    if (launch.mStep != 2 || launch.mPresetActive) {
        // Outside a player's running gauge the pause memory is dropped, and the key may be read
        // whenever there is no pause.
        mPausedHold = mBroken = false;
        return !paused;
    }
    if (paused) {
        mPausedHold = true;
        // One paused frame with the key up marks the hold as broken, even if the key is down again
        // later.
        mBroken = mBroken || !keyDown;
        return false;
    }
    // This runs on the first frame after the pause. For example, a key released and then pressed
    // again on a pause button still starts the throw over.
    if (mPausedHold) {
        mPausedHold = false;
        const bool broken = mBroken || !keyDown;
        mBroken = false;
        if (broken) {
            launch.StartOver(LaunchSet::RESTART_HOLD_BROKEN);
            TestReport("gauge restart hold broken");
        }
    }
    return true;
}

bool GaugeHold::EndsOffTheButton(const LaunchSet& launch, uint16_t throwKey) {
    // True only on the frame the throw key is released during a player's running gauge, wherever
    // the pointer is.
    return launch.mStep == 2 && !launch.mPresetActive && CInputMgr::IsReleased(throwKey);
}
