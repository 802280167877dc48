// The GUI times a double click on the wall clock: a test thread held by a
// loaded machine between two presses meant as one double click makes them two
// single clicks. A gesture meant within the double click is timed and made
// again until one attempt surely fell within it; only that attempt is judged.
#pragma once

#include <Platform.h>

#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

// while (attempts.Again()) { set up; attempts.Start(); presses...; attempts.Stop(); }
// then check what the gesture did.
class DoubleClickAttempts {
public:
    // Before the frame that reports the gesture's first press.
    void Start() { mStart = PlatGetTimeSeconds(); }
    // After the frame that reports its last press. The GUI stamps each press
    // inside its frame, so this span holds the presses' own.
    void Stop() { mSpan = PlatGetTimeSeconds() - mStart; }

    // True for the first attempt, then while the last one's span reached past
    // the double click; fails the test once no attempt got a fair span.
    bool Again()
    {
        if (mAttempts > 0 && mSpan <= Timeout())
            return false;
        if (mAttempts == kMaxAttempts) {
            ADD_FAILURE() << "none of " << kMaxAttempts << " attempts pressed within the GUI's double click ("
                          << Timeout() << " s): the last took " << mSpan << " s";
            return false;
        }
        ++mAttempts;
        return true;
    }

private:
    static double Timeout()
    {
        return CEGUI::System::getSingleton().getDefaultGUIContext().getMouseButtonMultiClickTimeout();
    }

    static constexpr int kMaxAttempts = 20;
    int mAttempts = 0;
    double mStart = 0.0;
    double mSpan = 0.0;
};
