// One gesture out of a burst of presses of one key: a press counts only when
// the press before it, counted or not, is more than the guard time older. A
// burst of presses each within the guard of the one before acts once, however
// long it lasts, as a burst of clicks moves one screen (the guard is the GUI's
// double-click time); two presses a person makes apart both count. Press
// times are the window's own (CInputMgr::GetChannelTimeMs), so the frame rate
// that reads them changes nothing.
#pragma once

#include <cstdint>

class PressBurst {
public:
    static constexpr uint32_t kGuardMs = 330;

    // True when the press made at pressMs (a millisecond clock that may
    // wrap) begins a new gesture; it extends the burst either way.
    bool Accept(uint32_t pressMs) {
        const int32_t since = int32_t(pressMs - mLastPress);
        const bool begins = !mPressed || since > int32_t(kGuardMs);
        // A press dated before the last one (two clocks, one late) only
        // extends the burst; it never moves its end back.
        if (!mPressed || since > 0)
            mLastPress = pressMs;
        mPressed = true;
        return begins;
    }
    // Forgets the burst: the next press counts.
    void Reset() { mPressed = false; }

private:
    bool mPressed = false;
    uint32_t mLastPress = 0;
};
