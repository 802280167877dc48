#include "PowerGauge.h"

#include <CHUDMatch.h>
#include <LaunchSet.h>
#include <TestReport.h>

void FollowPowerGauge(int32_t stepBefore, const LaunchSet& launch, CHUDMatch* panel) {
    if (stepBefore == 1 && launch.mStep == 2)
        TestReport("gauge start angle %d", panel ? panel->mAngleChoice : 0);
    if (launch.mRestarted)
        TestReport("gauge restart %s", launch.mRestartCause == LaunchSet::RESTART_TOO_SOON ? "too soon" : "past top");
    if (panel)
        panel->SayGaugeRestart(launch.mStep == 1 ? launch.mRestartCause : LaunchSet::RESTART_NONE);
}
