// What the throw states of the match and of the training share about the
// power gauge: it starts on a press of the armed start button, and it may
// start over by itself (a release too soon, a hold past the top).
#pragma once

#include <cstdint>

class CHUDMatch;
class LaunchSet;

// Once a frame, after the throw's update (`stepBefore` is the throw's step
// before it): the panel says why the gauge started over while the thrower
// waits at step 1, and the test channel hears each start with the panel's
// angle ("gauge start angle <n>") and each restart ("gauge restart too
// soon|past top").
void FollowPowerGauge(int32_t stepBefore, const LaunchSet& launch, CHUDMatch* panel);
