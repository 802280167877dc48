// The door of the LAN ball-position body: a reader that takes a peer's throw
// only as our own game could have written it. Like a message reader it holds
// every field to the bounds the game writes with, passed in whole (the
// venue's reach, the throw limits, the wall, the match's balls and what this
// machine saw of them), so it stands apart from the recorder that plays
// what it lets through.
#pragma once

#include <ReplayBody.h>

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CObjnet;

class CReplayDoor {
public:
    // What this machine knows of the match's balls when a peer's body
    // comes: each ball's state before the throw, by ball index, and the
    // index of the ball the throw launches (-1: none).
    struct KnownBalls {
        std::vector<int32_t> states;
        int thrown = -1;
    };
    // The bounds the game writes a body within.
    struct Bounds {
        // The match's balls by ball index, the only nodes a body may name
        // ("": no ball under that index).
        std::vector<std::string> balls;
        // Where a ball may be (null: no venue, no body is taken).
        Ogre::AxisAlignedBox reach;
        ReplayBody::ThrowLimits limits;
        // The venue has the wall a ball may sound against (the training
        // ground's); a match venue has none.
        bool wall = false;
        KnownBalls known;
        // The height of the venue's ground: a roll sounds only where its
        // ball lies on it.
        float groundHeight = 0.0f;
    };
    // What a body's blocks say of one ball: thrown by the throw's end, and
    // its place and whether it is shown frame by frame.
    struct Track {
        bool thrown = false;
        bool boule = false;   // knocks: the target ball plays none
        Ogre::Vector3 final = Ogre::Vector3::ZERO;
        std::vector<uint8_t> visible;
        std::vector<Ogre::Vector3> places;
    };
    // A sound the door leaves out, and the rule that left it out.
    struct LeftOut {
        ReplaySound sound;
        const char* rule;
    };
    // A body as the door lets it through.
    struct Body {
        uint32_t count = 0;      // frames sent
        uint32_t spacing = 0;    // ms between two frames
        uint32_t playable = 0;   // frames to play: up to the throw's rest
        std::vector<Track> tracks;
        std::vector<ReplaySound> sounds;   // to play, in the order of their moments
        std::vector<ReplayRoll> rolls;     // likewise
        std::vector<LeftOut> leftOut;
    };

    explicit CReplayDoor(Bounds bounds);

    // The reach of a venue's box: a ball of a throw lies within
    // kBallReachM of it. Null for a box that is not finite.
    static Ogre::AxisAlignedBox ReachOf(const Ogre::AxisAlignedBox& venue);

    // Reads the body from the reader's position, consuming nothing: true
    // when it reads whole within the bounds, `body` (when given) then holding
    // what to play; `why` gets the reason of a refusal. A sound whose
    // evidence is thin is left out (logged, with its rule), never the body.
    bool Read(const CObjnet& in, Body* body, std::string* why) const;

    // Whether the frames show an impact's cause: for a knock a second boule
    // in play whose path comes within touching distance of its ball's in
    // the samples around its moment, the pair moving; for a landing its
    // ball coming down or starting from rest; for a wall sound its ball
    // moving; at a level the speeds the frames allow the balls then can
    // give. The frames are the thrower's physics path, whatever its frame
    // rate: a body whose places were left coarse is judged by them. nullptr
    // when they show it, else the rule it fails.
    static const char* CauseMissing(const ReplaySound& sound, const std::vector<Track>& tracks, uint32_t spacing);

private:
    // The ball blocks; `seen` gets the balls they name.
    bool ReadBlocks(CObjnet& r, uint32_t count, std::vector<Track>& tracks, std::vector<bool>& seen,
                    std::string* why) const;
    bool ReadSounds(CObjnet& r, uint32_t length, uint32_t spacing, const std::vector<Track>& tracks,
                    std::vector<ReplaySound>& read, std::string* why) const;
    // The frames move only balls in play, no faster than a throw can, and
    // leave each ball at its final place; `lastMove` gets the last frame
    // that moves a ball as the game judges its own balls moving.
    bool CheckMotion(const std::vector<Track>& tracks, uint32_t spacing, uint32_t* lastMove, std::string* why) const;
    bool LeavesItsLastFrameAtItsFinalPlace(const std::vector<Track>& tracks, uint32_t spacing) const;
    // The sounds to play out of those read: each with its cause in the
    // paths `judged` (the frames, and each ball's final place after them),
    // within the throw's rest, at the game's own pace.
    void Admit(std::vector<ReplaySound> read, const std::vector<Track>& judged, Body* body) const;

    Bounds mBounds;
};
