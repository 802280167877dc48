// The sounds of a throw that is shown from recorded places instead of being
// simulated here (a LAN peer's throw): its balls are out of the physics, so
// no contact reaches their listeners and the throw would be silent. The
// impacts (landings, knocks) and the rolls come as the thrower's machine
// heard them, with their moments and levels, and are handed to the balls'
// own contact listeners when the replay reaches them, so that the throw
// sounds (and kicks up its dust) as it did on the thrower's machine. Nothing
// is read off the places: they serve the picture.
#pragma once

#include "ImpactPace.h"

#include <CReplayMgr.h>

#include <cstdint>
#include <vector>

class CKEMSceneNode;
class CPhysicBallListener;

class ReplayedContacts {
public:
    // A replay starts: the sounds' and rolls' times are on the replay's
    // clock and their balls index `nodes`.
    void Start(const std::vector<CKEMSceneNode*>& nodes, const std::vector<ReplaySound>& sounds,
               const std::vector<ReplayRoll>& rolls);
    // Hands over every sound and roll change due by `elapsed` ms of the
    // replay. Call it before the replay's own step, which may end the replay
    // and give the balls their physics back.
    void Play(uint32_t elapsed);
    // The replay is over: any roll still heard is ended, every sound not
    // started is logged with its reason, and all forgotten.
    void Finish();

private:
    // The listener of ball `ball` when the ball is here to sound from, out
    // of the physics (a ball the physics moves has its own contacts).
    CPhysicBallListener* Listener(size_t ball) const;
    // Logs a heard sound this machine does not start, and why.
    void NotPlayed(const ReplaySound& sound, uint32_t elapsed, const char* why) const;
    // The gains of the impacts started here within `span` ms before
    // `elapsed`, on the replay's clock.
    float Started(uint32_t elapsed, uint32_t span) const;

    std::vector<CKEMSceneNode*> mNodes;
    std::vector<bool> mRolling;
    std::vector<ReplaySound> mSounds;
    size_t mNextSound = 0;
    std::vector<ReplayRoll> mRolls;
    size_t mNextRoll = 0;
    // The pace of the sounds kept, on their moments: the thrower's.
    ImpactPace mPace;
    // Kept sounds waiting for room on this machine's clock: a frame after a
    // stall brings many at once, which the thrower heard spread out.
    std::vector<ReplaySound> mDue;
    struct Begun {
        uint32_t at;   // ms of the replay
        float gain;
    };
    std::vector<Begun> mStarts;   // within the last OVERLAP_MS, oldest first
    uint32_t mElapsed = 0;        // the replay's time at the last Play
};
