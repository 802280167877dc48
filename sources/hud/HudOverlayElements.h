// Overlay elements as the HUD panels use them: positioned in screen-relative
// units.
#pragma once

#include <COverlayHolder.h>

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <string>

inline Ogre::OverlayElement* FindHudElement(const std::string& name) {
    Ogre::OverlayElement* element = FindOverlayElement(name);
    if (element)
        element->setMetricsMode(Ogre::GMM_RELATIVE);
    return element;
}

// What the per-frame path keeps instead of looking overlays and elements up
// by name every frame. Everything kept is forgotten together when the HUD's
// overlay groups are built again or released (CHUDMgr::InitOverlayStates,
// CHUDMgr::Destroy); a name not found yet is looked up again next time.
class HudKept {
public:
    static void ForgetAll() { ++sEpoch; }
    static unsigned Epoch() { return sEpoch; }

private:
    static inline unsigned sEpoch = 1;
};

class HudElementRef {
public:
    explicit HudElementRef(const char* name) : mName(name) {}
    Ogre::OverlayElement* Get() {
        if (!mElement || mEpoch != HudKept::Epoch()) {
            mElement = FindHudElement(mName);
            mEpoch = HudKept::Epoch();
        }
        return mElement;
    }

private:
    const char* mName;
    Ogre::OverlayElement* mElement = nullptr;
    unsigned mEpoch = 0;
};

class HudOverlayRef {
public:
    explicit HudOverlayRef(const char* name) : mName(name) {}
    Ogre::Overlay* Get() {
        if (!mOverlay || mEpoch != HudKept::Epoch()) {
            Ogre::OverlayManager* manager = Ogre::OverlayManager::getSingletonPtr();
            mOverlay = manager ? manager->getByName(mName) : nullptr;
            mEpoch = HudKept::Epoch();
        }
        return mOverlay;
    }
    bool IsVisible() {
        Ogre::Overlay* overlay = Get();
        return overlay && overlay->isVisible();
    }

private:
    const char* mName;
    Ogre::Overlay* mOverlay = nullptr;
    unsigned mEpoch = 0;
};
