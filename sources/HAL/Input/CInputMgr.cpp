/*
 * Ties the game's input manager to the device layer. Init creates the devices on the main app's
 * window and zeroes the binding and channel tables. Update runs once per frame after the message
 * pump: it hands the pumped key and mouse-button presses and releases to the device queues before
 * polling, so the poll can show changes too brief for the device state. The getters read the
 * tables with range checks and give 0 outside them.
 */
#include "CInputMgr.h"

#include <CMainApp.h>
#include <HalMessages.h>
#include <Platform.h>

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>

#include <cstring>

CInputMgr gInputMgr;

namespace {

// With no main app yet, this gives 0 and the devices get a null window.
PlatWindowHandle MainWindow() {
    return g_pMainApp ? reinterpret_cast<PlatWindowHandle>(g_pMainApp->GetWindowHandle()) : 0;
}

}  // namespace

void CInputMgr::Init() {
    DInputInit(MainWindow());
    std::memset(mBindings, 0, sizeof(mBindings));
    std::memset(mChannels, 0, sizeof(mChannels));
}

int CInputMgr::SetKeyMapping(int action, int channel) {
    if (action < 0 || action >= KEM_INPUT_ACTION_COUNT || channel < 0 || channel >= KEM_INPUT_CHANNEL_COUNT) {
        PlatLog("CInputMgr::SetKeyMapping: action %d or channel %d out of range, ignored", action, channel);
        // The action id comes back whether or not the mapping was stored; only the log shows a
        // refusal.
        return action;
    }
    mBindings[action] = uint16_t(channel);
    return action;
}

void CInputMgr::Update() {
    // The pump has just taken the frame's window events: every press and
    // release among them counts, also one too short for the device state.
    for (const HalMouseButtonEvent& button : HalTakeMouseButtons())
        DInputQueueMouseButton(button.button, button.down);
    for (const HalKeyEvent& key : HalTakeKeys())
        DInputQueueKey(key.key, key.down, key.timeMs);
    // This is taken just before the poll, so channels without their own event times read this
    // frame's time.
    mPollTimeMs = PlatGetTimeMs();
    DInputPoll(mChannels, MainWindow());
}

void CInputMgr::InjectChar(uint16_t character) {
    if (CEGUI::System* system = CEGUI::System::getSingletonPtr())
        system->getDefaultGUIContext().injectChar(character);
}

bool CInputMgr::GetMousePosition(float& x, float& y) { return GetCursorClientPosition(x, y); }

uint16_t CInputMgr::GetChannel(int channel) const {
    return channel >= 0 && channel < KEM_INPUT_CHANNEL_COUNT ? mChannels[channel] : 0;
}

uint32_t CInputMgr::GetChannelAge(int channel) const {
    // For example, channel 468 gives button 1, the right button; every channel below 467 gives a
    // negative button and reads 0.
    const int button = channel - KEM_INPUT_MOUSE_BUTTON;
    return button >= 0 && button < 8 ? DInputMouseButtonAge(button) : 0;
}

uint32_t CInputMgr::GetChannelTimeMs(int channel) const {
    // Only keyboard channels 0-237 have queued event times.
    if (channel >= 0 && channel < KEM_INPUT_KEY_CHANNELS)
        return DInputKeyTime(uint32_t(channel));
    return mPollTimeMs;
}

uint16_t CInputMgr::GetKeyMapping(int action) const {
    return action >= 0 && action < KEM_INPUT_ACTION_COUNT ? mBindings[action] : 0;
}
