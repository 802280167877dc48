#include "CWindowEffectMgr.h"

#include <CGUIMgr.h>
#include <HalTimer.h>

#include <CEGUI/Window.h>

#include <algorithm>

int CWindowEffectMgr::sSlotCount = 0;
CWindowEffect* CWindowEffectMgr::sSlots = nullptr;
// Links the slots only: never deletes them.
KEMLinkedList<CWindowEffect> CWindowEffectMgr::sActive(false);

namespace {

CGUIWindowRef gRoot("Root");

// The GUI draws alpha as a byte: a blink step that keeps the byte (the blink
// moves a level every 8 ms, so most frames above 125 a second) is not worth
// a redraw of the window. Where the window's own colours are translucent, a
// pixel may lag one level until the next redraw.
int AlphaLevel(float alpha) { return static_cast<int>(alpha * 255.0f); }

}  // namespace

void CWindowEffectMgr::Create() {
    if (sSlots)
        return;
    sSlots = new CWindowEffect[kSlotCount];
    sSlotCount = kSlotCount;
}

void CWindowEffectMgr::Free() {
    sActive.UnlinkAll();
    delete[] sSlots;
    sSlots = nullptr;
    sSlotCount = 0;
}

const CWindowEffect* CWindowEffectMgr::GetSlot(int index) {
    if (!sSlots || index < 0 || index >= sSlotCount)
        return nullptr;
    return &sSlots[index];
}

float CWindowEffectMgr::BlinkAlpha(unsigned int gameTimeMs, float lowestAlpha) {
    return static_cast<float>(1.0 - (gameTimeMs % 1000u) / 1000.0 * (1.0 - lowestAlpha));
}

void CWindowEffectMgr::Release(CWindowEffect& effect) {
    effect.mWindowName.clear();
    effect.mWindow.SetName(std::string());
    effect.mState = -1;
    sActive.Remove(&effect);
}

bool CWindowEffectMgr::StartEffect(const std::string& windowName, float lowestAlpha) {
    if (!sSlots || sSlotCount < 1 || windowName.empty())
        return false;
    // NaN falls to the default trough, anything else within 0 to 1.
    lowestAlpha = lowestAlpha >= 0.0f ? std::min(lowestAlpha, 1.0f) : (lowestAlpha < 0.0f ? 0.0f : 0.5f);
    // A window that already blinks keeps its one slot: repeated starts (a
    // screen's handler run on every click) would otherwise fill the pool and
    // stop every blink for good. Its saved alpha stays the one from before
    // the blink, so a stop still restores the window's own alpha.
    for (int i = 0; i < sSlotCount; ++i)
        if (sSlots[i].mState != -1 && sSlots[i].mWindowName == windowName) {
            sSlots[i].mState = 0;
            sSlots[i].mLowestAlpha = lowestAlpha;
            return true;
        }
    CWindowEffect* slot = nullptr;
    for (int i = 0; i < sSlotCount && !slot; ++i)
        if (sSlots[i].mState == -1)
            slot = &sSlots[i];
    if (!slot)
        return false;
    slot->mWindowName = windowName;
    slot->mWindow.SetName(windowName);
    slot->mState = 0;
    slot->mLowestAlpha = lowestAlpha;
    sActive.Append(slot);
    CEGUI::Window* window = slot->mWindow.Get();
    slot->mSavedAlpha = window ? window->getAlpha() : 1.0f;
    return true;
}

bool CWindowEffectMgr::StopEffect(const std::string& windowName) {
    if (!sSlots || sSlotCount < 1 || windowName.empty())
        return false;
    for (int i = 0; i < sSlotCount; ++i) {
        CWindowEffect& effect = sSlots[i];
        if (effect.mState == -1 || effect.mWindowName != windowName)
            continue;
        if (CEGUI::Window* window = effect.mWindow.Get())
            window->setAlpha(effect.mSavedAlpha);
        Release(effect);
        return true;
    }
    return false;
}

void CWindowEffectMgr::Update() {
    if (!sSlots)
        return;
    CEGUI::Window* root = gRoot.Get();
    const unsigned int now = gTimer.GetTimeMs();
    // The next link is read first: the effect may leave the list.
    for (CWindowEffect* effect = sActive.GetHead(); effect;) {
        CWindowEffect* next = effect->mNext;
        if (effect->mState != -1) {
            CEGUI::Window* window = root ? effect->mWindow.Get() : nullptr;
            const float alpha = BlinkAlpha(now, effect->mLowestAlpha);
            if (!window)
                Release(*effect);
            else if (effect->mState == 0 && AlphaLevel(window->getAlpha()) != AlphaLevel(alpha))
                window->setAlpha(alpha);   // which redraws the window
        }
        effect = next;
    }
}
