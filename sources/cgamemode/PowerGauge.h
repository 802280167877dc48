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

// The hold of the throw key that runs the power gauge, read as a state
// across the pause: the gauge stands still under the pause, and the key's
// release may come under it unseen by the throw, which reads it as an edge.
// Once the pause is over, a hold the key came up under (even if pressed
// again, on the pause's own buttons) starts the throw over without a penalty
// and the panel says why ("gauge restart hold broken"); a key still held goes
// on as if there had been no pause.
class GaugeHold {
public:
    // Once a frame, before the throw key is read. False while paused: the
    // throw takes no key under the pause.
    bool Follow(LaunchSet& launch, bool paused, bool keyDown);
    // The key's release in this frame ends a player's hold wherever the
    // pointer stands: the press that began it was taken on the start button,
    // and, as with a desktop button, sliding off before letting go does not
    // take the release away (the gauge would run on to the top and tire the
    // thrower).
    static bool EndsOffTheButton(const LaunchSet& launch, uint16_t throwKey);

private:
    bool mPausedHold = false;   // the gauge ran under the pause
    bool mBroken = false;       // and the key came up there
};
