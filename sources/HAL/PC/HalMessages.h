// The message pump: drains the platform event queue once per
// frame, records the frame's wheel, character and keys, the keys' and the
// mouse buttons' presses and releases, and dispatches each event to the window
// procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Input state written by the pump (cleared at the start of every pump).
extern float gHalMouseWheelDelta;      // notches (high word of wParam / 120)
extern uint16_t gHalLastChar;          // last WM_CHAR of the frame
extern uint32_t gHalLastKeyReleased;   // virtual-key code of the last WM_KEYUP
extern uint32_t gHalLastKeyPressed;    // virtual-key code of the last WM_KEYDOWN

// A mouse button pressed or released in the window: button 0 left, 1 right,
// 2 middle, 3-4 extra.
struct HalMouseButtonEvent {
    int button = 0;
    bool down = false;
};
// The button presses and releases pumped since the last call, in the order
// the window had them, each handed out once. A press and release that both
// fall between two frames are both here, where the button's state alone
// would show nothing. At most kHalMaxMouseButtons wait; a flood beyond is
// dropped.
const size_t kHalMaxMouseButtons = 256;
std::vector<HalMouseButtonEvent> HalTakeMouseButtons();

// A key pressed or released in the window, by its keyboard scan code
// (DirectInput numbering, the extended keys from 0x80). A held key's repeats
// are no presses and are left out.
struct HalKeyEvent {
    uint32_t key = 0;
    bool down = false;
    uint32_t timeMs = 0;   // when it was made (PlatGetTimeMs's clock)
};
// The key presses and releases pumped since the last call, in order, each
// handed out once: a key struck and let go between two frames is here, where
// the keyboard's state alone would show nothing. At most kHalMaxKeys wait; a
// flood beyond is dropped.
const size_t kHalMaxKeys = 256;
std::vector<HalKeyEvent> HalTakeKeys();

// Once per frame: asks the window layer for new events (PlatFeedEvents), then
// takes every waiting event in order, records and dispatches it. A system
// key event (down or up) for F10 (virtual key 121) ends the pumping at once
// without being dispatched; the events behind it wait for the next frame.
void HalPumpMessages();

// The wParam of a wheel event for a signed wheel movement (120 per notch):
// the movement in the high word, as Win32 packs it.
inline uint32_t HalMakeWheelParam(int delta) { return uint32_t(uint16_t(int16_t(delta))) << 16; }
