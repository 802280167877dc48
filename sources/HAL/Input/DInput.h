// The device layer of the input channels: creates the keyboard, up to four
// joysticks and the mouse on the main window, polls them once per frame into
// the channel table and keeps the keyboard layout's character tables.
// Creation failures show a "DInput Error" message box and leave the device
// absent; polling skips absent devices.
#pragma once

#include "DInputBackend.h"

#include <cstdint>
#include <memory>

enum {
    KEM_INPUT_CHANNEL_COUNT = 475,
    KEM_INPUT_KEY_CHANNELS = 238,   // keyboard channels 0-237, by key code
    KEM_INPUT_JOY_BASE = 239,       // joystick j starts at 239 + 56 j
    KEM_INPUT_JOY_STRIDE = 56,
    KEM_INPUT_JOY_AXIS = 0,         // + 2 a: axis a positive, + 2 a + 1: negative
    KEM_INPUT_JOY_POV = 16,         // + 0 up, + 2 right, + 4 down, + 6 left
    KEM_INPUT_JOY_BUTTON = 24,      // + b: button b (0-31)
    KEM_INPUT_MAX_JOYSTICKS = 4,
    KEM_INPUT_MOUSE_DOWN = 463,     // +Y
    KEM_INPUT_MOUSE_UP = 464,       // -Y
    KEM_INPUT_MOUSE_LEFT = 465,     // -X
    KEM_INPUT_MOUSE_RIGHT = 466,    // +X
    KEM_INPUT_MOUSE_BUTTON = 467,   // + b: mouse button b (0-7); 467 left, 468 right, 469 middle
};

// Channel value: the level in bits 0-14, bit 15 set in the frame it changed.
const uint16_t KEM_INPUT_CHANGED = 0x8000;
const uint16_t KEM_INPUT_LEVEL = 0x7FFF;
const uint16_t KEM_INPUT_DOWN = 0x00FF;   // level of a pressed button or key

// Joystick channel of joystick j (0-3) at the given offset (0-55).
inline int KemJoyChannel(int joystick, int offset) {
    return KEM_INPUT_JOY_BASE + KEM_INPUT_JOY_STRIDE * joystick + offset;
}

// Creates the input system, the keyboard (false when it fails: nothing more
// is created), the joysticks, and returns whether the mouse was created.
bool DInputInit(PlatWindowHandle window);
// Reads every present device into the channels (KEM_INPUT_CHANNEL_COUNT
// entries). Nothing is read while the window lacks the keyboard focus: every
// channel is then released once and reads 0 until the focus returns.
void DInputPoll(uint16_t* channels, PlatWindowHandle window);
// A mouse button press or release the window received (0 left, 1 right,
// 2 middle, up to 7), kept in order as DirectInput's buffered data is: the
// poll shows at most one of them per button and frame, so a press and release
// that fall between two polls read as pressed for one frame and released the
// next, and a held button is never pressed twice. Once a button's queue is
// empty its channel follows the device state again. Nothing is kept without
// a mouse, or while the window lacks the focus.
void DInputQueueMouseButton(int button, bool down);
// The same for a key press or release the window received (key code 0-255)
// at timeMs (PlatGetTimeMs's clock): a key struck and let go between two
// polls reads as pressed for one frame and released the next. Nothing is
// kept without a keyboard, or while the window lacks the focus.
void DInputQueueKey(uint32_t keyCode, bool down, uint32_t timeMs);
// When the press or release that a key's channel shows since the last poll
// was made: the window's time for a queued one, the poll's for the device
// state. A burst read over several frames keeps its own spacing.
uint32_t DInputKeyTime(uint32_t keyCode);
// How many polls the press or release that a mouse button's channel shows
// since the last poll waited in that queue: 0 when it came at once or from
// the device state. A press the poll shows late was made that much earlier.
uint32_t DInputMouseButtonAge(int button);

// The character of a key code with the layout of start-up: from the Alt Gr
// table when altGr is set, else the shifted one when shift is set, else the
// plain one. 0 when the key gives no single character.
uint16_t DInputKeyToChar(uint32_t keyCode, bool shift, bool altGr);

// What was created.
bool DInputHasKeyboard();
bool DInputHasMouse();
int DInputJoystickCount();
// CRC-32 of the product name of joystick j; 0 for no such joystick.
uint32_t DInputJoystickProductCrc(int joystick);

// The device backend. Replacing it drops every device of the old one and
// clears the layer; null goes back to the SDL backend. Tests install a fake.
void DInputSetBackend(std::unique_ptr<CDInputBackend> backend);
CDInputBackend& DInputGetBackend();
