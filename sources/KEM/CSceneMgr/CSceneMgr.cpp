#include "CSceneMgr.h"

#include <HalTimer.h>

CSceneMgr gSceneMgr;

CSceneMgrServices& CSceneMgr::Services() {
    static CSceneMgrServices services;
    return services;
}

CSceneMgr::CSceneMgr() : KEMMutex(nullptr) {}

CSceneMgr::~CSceneMgr() = default;

bool CSceneMgr::Start() {
    gTimer.Reset();
    mRunning = 0;
    mPaused = 0;
    mHeld = 0;
    return true;
}

void CSceneMgr::Manage() {
    KEMMutexLock lock(*this);
    mRunning = 1;
    const CSceneMgrServices& s = Services();
    if (!IsPaused()) {
        if (s.physicsStep) s.physicsStep();
        if (s.scenaricUpdate) s.scenaricUpdate();
        if (s.aiRunFrame) s.aiRunFrame();
        if (s.particleFrame) s.particleFrame();
        Ogre::Matrix4 camera;
        if (s.currentCameraMatrix && s.currentCameraMatrix(camera) && s.setSoundListener)
            s.setSoundListener(0, camera);
    } else if (s.pausedFrame) {
        s.pausedFrame();
    }
    if (s.soundUpdate) s.soundUpdate();
    if (s.guiUpdate) s.guiUpdate();
    if (s.renderFrame) s.renderFrame(gTimer.GetDeltaMs());
}

void CSceneMgr::Pause(bool holdSounds) {
    KEMMutexLock lock(*this);
    if (holdSounds) {
        mHeld = 1;
        if (Services().holdSounds)
            Services().holdSounds(true);
    } else {
        mPaused = 1;
    }
    gTimer.SetPause(true);
}

void CSceneMgr::Resume() {
    KEMMutexLock lock(*this);
    mPaused = 0;
    gTimer.SetPause(IsPaused());
}

void CSceneMgr::ReleaseHold(bool soundsGoOn) {
    KEMMutexLock lock(*this);
    mHeld = 0;
    gTimer.SetPause(IsPaused());
    const CSceneMgrServices& s = Services();
    if (soundsGoOn) {
        if (s.holdSounds)
            s.holdSounds(false);
    } else if (s.stopHeldSounds) {
        s.stopHeldSounds();
    }
}

void CSceneMgr::Stop() {
    mRunning = 0;
}
