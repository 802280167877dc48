/*
 * Drains the platform event queue once per frame. It first resets the per-frame wheel, character
 * and last-key globals, then records key and mouse-button presses and releases into two vectors
 * and dispatches each event. The vectors build up until HalTakeKeys and HalTakeMouseButtons swap
 * them out, which CInputMgr::Update does after the pump, so each event is handed out once. Each
 * vector holds at most 256 entries and drops the rest.
 */
#include "HalMessages.h"

#include "HalNet.h"

#include <Platform.h>

float gHalMouseWheelDelta = 0.0f;
uint16_t gHalLastChar = 0;
uint32_t gHalLastKeyReleased = 0;
uint32_t gHalLastKeyPressed = 0;

static const uint32_t kVirtualKeyF10 = 121;

static std::vector<HalMouseButtonEvent> gMouseButtons;

std::vector<HalMouseButtonEvent> HalTakeMouseButtons() {
    std::vector<HalMouseButtonEvent> taken;
    // The swap hands over the buffer without a copy and leaves the static empty for the next pump.
    taken.swap(gMouseButtons);
    return taken;
}

static std::vector<HalKeyEvent> gKeys;

std::vector<HalKeyEvent> HalTakeKeys() {
    std::vector<HalKeyEvent> taken;
    taken.swap(gKeys);
    return taken;
}

// The scan code a key message carries in its lParam: bits 16-23, bit 24 for
// the extended keys; bit 30 on a press marks a repeat.
static void KeepKey(const PlatEvent& ev, bool down) {
    // Auto-repeat presses are skipped, so a held key queues only its first press.
    if (down && (ev.lParam & (1u << 30)))
        return;
    HalKeyEvent key;
    // For example, scan code 0x1D with bit 24 set gives key 0x9D.
    key.key = ((ev.lParam >> 16) & 0x7Fu) | ((ev.lParam & (1u << 24)) ? 0x80u : 0u);
    key.down = down;
    // A non-zero ev.x is taken as the event's time; 0 falls back to the current time.
    key.timeMs = ev.x != 0 ? uint32_t(ev.x) : PlatGetTimeMs();
    // Events that decode to key 0 are not kept.
    if (key.key != 0 && gKeys.size() < kHalMaxKeys)
        gKeys.push_back(key);
}

void HalPumpMessages() {
    // These are reset before the loop, so a frame without events reads no wheel movement, no
    // character and no key.
    gHalMouseWheelDelta = 0.0f;
    gHalLastChar = 0;
    gHalLastKeyReleased = 0;
    gHalLastKeyPressed = 0;

    PlatFeedEvents();
    PlatEvent ev;
    while (PlatPeekEvent(ev)) {
        switch (ev.type) {
        case PLAT_EV_KEYDOWN:
            KeepKey(ev, true);
            gHalLastKeyPressed = ev.wParam;
            NetTrace("WM_KEYDOWN-> wParam = %u   lParam=%u (%c) ", ev.wParam, ev.lParam, int(char(gHalLastChar)));
            break;
        case PLAT_EV_KEYUP:
            KeepKey(ev, false);
            gHalLastKeyReleased = ev.wParam;
            NetTrace("WM_KEYUP-> wParam = %u   lParam=%u (%c) ", ev.wParam, ev.lParam, int(char(gHalLastChar)));
            break;
        case PLAT_EV_CHAR:
            gHalLastChar = uint16_t(ev.wParam);
            NetTrace("WM_CHAR-> wParam = %u   lParam=%u (%c) ", ev.wParam, ev.lParam, int(char(gHalLastChar)));
            break;
        case PLAT_EV_MOUSEBUTTON: {
            HalMouseButtonEvent button;
            button.button = int(ev.wParam);
            button.down = ev.lParam != 0;
            if (gMouseButtons.size() < kHalMaxMouseButtons)
                gMouseButtons.push_back(button);
            break;
        }
        case PLAT_EV_MOUSEWHEEL:
            // For example, wParam 0xFF880000 has high word -120, which gives -1 notch.
            gHalMouseWheelDelta = float(int16_t(uint16_t(ev.wParam >> 16))) / 120.0f;
            break;
        case PLAT_EV_SYSKEYDOWN:
        case PLAT_EV_SYSKEYUP:
            // System key events are kept as presses and releases too, before the F10 check.
            KeepKey(ev, ev.type == PLAT_EV_SYSKEYDOWN);
            if (ev.wParam == kVirtualKeyF10)
                return;   // not dispatched; the rest waits for the next frame
            break;
        default:
            break;
        }
        PlatDispatchEvent(ev);
    }
}
