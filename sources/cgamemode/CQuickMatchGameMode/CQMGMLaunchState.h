// State 3: one throw. The enter prepares the head-up display and, with the
// controllers table in use, gives the turn to the playing side's next
// controller; each update drives the throw through the referee until its
// steps are done, then the launch result.
#pragma once

#include "CQMGMState.h"

#include <PowerGauge.h>

#include <cstdint>

class CQMGMLaunchState : public CQMGMState {
public:
    void OnEnter(int previousStateId) override;
    void Update() override;
    void OnLeave(int nextStateId) override;

    void CheckThrowKey();

private:
    GaugeHold mHold;
    // A press begun on the start button in this turn and not yet taken. A
    // hold is a state: a press the throw could not take in the frame it
    // began is taken once it can, while the button is still held there.
    bool mStartPressPending = false;
    // The throw key as this state last read it: a press is the key found
    // down after it was up, whether or not its edge came in a frame read.
    bool mThrowKeyWasDown = false;
};

// True in the frame in which the key bound to the action was released.
bool IsActionJustReleased(uint16_t action);
