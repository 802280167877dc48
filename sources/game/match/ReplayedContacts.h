// The contacts of a throw that is shown from recorded places instead of being
// simulated here (a LAN peer's throw): its balls are out of the physics, so
// no contact reaches their listeners and the throw would be silent. The
// impacts (landings, knocks) come as the thrower's machine heard them, with
// their moments and levels; the roll is read off the places -- a ball moving
// on the ground, leaving it. Both are handed to the balls' own contact
// listeners when the replay shows them, so that the throw sounds (and kicks
// up its dust) as it did on the thrower's machine.
#pragma once

#include "ImpactPace.h"

#include <CReplayMgr.h>

#include <OgreVector.h>

#include <cstdint>
#include <utility>
#include <vector>

class CKEMSceneNode;
class CPhysicBallListener;

class ReplayedContacts {
public:
    // LAND ends a flight (the thrower's own landing is what is heard); ROLL
    // and LEAVE are handed to the listeners.
    enum Kind { LAND, ROLL, LEAVE };
    struct Event {
        uint32_t frame;
        Kind kind;
        int ball;
        Ogre::Vector3 velocity;   // m/s; LAND: at the impact
    };
    using Track = std::vector<Ogre::Vector3>;   // one ball's centre, frame by frame

    // The ground contacts of tracks whose frames are `spacing` seconds apart as the
    // replay plays them. The sender's frames may have been taken further
    // apart (a slow machine, thinned frames): the real spacing is read off a
    // flight's fall under `gravity` (m/s²) so that the speeds are the throw's.
    // Sorted by frame.
    static std::vector<Event> Derive(const std::vector<Track>& tracks, float spacing, float gravity);
    // The spacing the flights of the tracks show; `spacing` when none does.
    static float RealSpacing(const std::vector<Track>& tracks, float spacing, float gravity);

    // A replay starts: nodes[i] moves along tracks[i], frame f is shown at
    // frameTimes[f] ms of the replay; ground contacts name `ground`. The
    // sounds' times are on the replay's clock and their balls index `nodes`.
    void Start(const std::vector<CKEMSceneNode*>& nodes, const std::vector<Track>& tracks,
               const std::vector<uint32_t>& frameTimes, CKEMSceneNode* ground, float gravity,
               const std::vector<ReplaySound>& sounds);
    // Hands over every contact shown by `elapsed` ms of the replay. Call it
    // before the replay's own step, which may end the replay and give the
    // balls their physics back.
    void Play(uint32_t elapsed);
    // The replay is over: any roll still heard is ended, and all forgotten.
    void Finish();

private:
    void Dispatch(const Event& event, uint32_t elapsed);
    // Whether the roll of `ball` at `velocity` is heard at `elapsed` ms of the
    // replay: the rolls heard together, with the impacts still sounding, stay
    // within what the game plays together (as many full impacts as
    // ImpactPace::AT_ONCE_GAINS); a roll past that is left out until there
    // is room.
    bool RollHeard(size_t ball, const Ogre::Vector3& velocity, uint32_t elapsed);
    // Whether a heard sound has a ball here to sound from, out of the physics.
    // Logs a heard sound this machine does not start, and why.
    void NotPlayed(const ReplaySound& sound, uint32_t elapsed, const char* why) const;
    CPhysicBallListener* Listener(const ReplaySound& sound) const;
    // The gains of the impacts started here within `span` ms before
    // `elapsed`, on the replay's clock.
    float Started(uint32_t elapsed, uint32_t span) const;

    std::vector<CKEMSceneNode*> mNodes;
    std::vector<bool> mRolling;
    std::vector<float> mRollGains;   // the gain each ball's roll is heard at; 0: none
    std::vector<uint32_t> mFrameTimes;
    std::vector<Event> mEvents;
    size_t mNext = 0;
    std::vector<ReplaySound> mSounds;
    size_t mNextSound = 0;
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
    CKEMSceneNode* mGround = nullptr;
};
