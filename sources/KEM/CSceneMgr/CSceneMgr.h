// The engine's run state: started once, one Manage per frame, paused and
// resumed by game modes and match states, stopped at shutdown.
#pragma once

#include "CEnvironment.h"

#include <KEMMutex.h>
#include <OgreMatrix4.h>

// The services Manage drives. Each stays a no-op until the subsystem that
// provides it installs itself; tests install recorders.
struct CSceneMgrServices {
    void (*physicsStep)() = nullptr;          // physics manager step
    void (*scenaricUpdate)() = nullptr;       // scripted-node manager frame
    void (*aiRunFrame)() = nullptr;           // computer opponent's scheduler
    void (*particleFrame)() = nullptr;        // particle manager frame
    // Fills the current camera node's world matrix; false when there is none.
    bool (*currentCameraMatrix)(Ogre::Matrix4& out) = nullptr;
    void (*setSoundListener)(int index, const Ogre::Matrix4& world) = nullptr;
    // Instead of the paused part while the scene is paused: sound fades
    // run on the clock, not on game time.
    void (*pausedFrame)() = nullptr;
    void (*soundUpdate)() = nullptr;
    // Holds (true) or lets go on (false) the sounds playing now.
    void (*holdSounds)(bool hold) = nullptr;
    // Stops the held sounds where they are: they will not play again.
    void (*stopHeldSounds)() = nullptr;
    void (*guiUpdate)() = nullptr;
    void (*renderFrame)(float frameMs) = nullptr;   // framework's rendered frame
};

class CSceneMgr : public KEMMutex {
public:
    CSceneMgr();
    ~CSceneMgr() override;

    bool Start();
    void Manage();
    // With `holdSounds` (the player's pause) the sounds playing now stop
    // where they are, as the picture does, and the scene stays paused until
    // the player lifts the hold (ReleaseHold); without it they play on (a
    // frame waiting for a click lets the throw's sounds end).
    void Pause(bool holdSounds = false);
    // Ends a pause taken without the hold. A state change or a network step
    // resumes here: under the player's hold the scene stays paused and its
    // sounds held.
    void Resume();
    // The player's hold is lifted: the scene runs again unless a frame still
    // pauses it; the held sounds go on (`soundsGoOn`, the player's "back") or
    // are stopped for good (the match they belong to is left).
    void ReleaseHold(bool soundsGoOn);
    void Stop();

    bool IsRunning() const { return mRunning != 0; }
    bool IsPaused() const { return mPaused != 0 || mHeld != 0; }
    bool IsHeld() const { return mHeld != 0; }

    // The services table; subsystems set their own entry when they start.
    static CSceneMgrServices& Services();

    // The global settings store ("SETTINGS", "GAME" and the parameter sets
    // menus hand to the match).
    CEnvironment& GetEnvironment() { return mEnvironment; }

private:
    CEnvironment mEnvironment;
    int32_t mRunning = 0;
    unsigned char mPaused = 0;   // a frame waits
    unsigned char mHeld = 0;     // the player's pause
};

extern CSceneMgr gSceneMgr;
