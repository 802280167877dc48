// The door of a peer's rolls: the roll section of the ball-position body read
// whole, and each roll change held to what the body's frames show of its
// ball and to the levels the game's own listener plays a roll at.
#pragma once

#include <ReplayBody.h>

#include <OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CObjnet;

namespace ReplayRollDoor {

// Reads the roll section from after its mark to the end of the body. False,
// with the reason, only when its bytes do not read whole: a count larger
// than the bytes, a cut, anything after.
bool Read(CObjnet& in, std::vector<ReplayRoll>* rolls, std::string* why);

// What a body's frames show of one ball, frame by frame `spacing` ms apart.
struct Ball {
    bool thrown = false;
    const std::vector<uint8_t>* visible = nullptr;
    const std::vector<Ogre::Vector3>* places = nullptr;
};

struct Bounds {
    uint32_t spacing = 0;       // ms between frames
    uint32_t length = 0;        // ms of the stream
    float groundHeight = 0.0f;  // the venue's ground (world y)
    float gravity = 0.0f;       // m/s²
};

// The changes of `read` the game would have played: the others are left
// out, each reason logged once with how many it took. A ball's roll goes
// only while it lies on the ground and moves, no louder or higher than its
// speed then gives; a change of a ball not thrown or not in play, out of
// its ball's order, past the stream, not a number, or of a body holding
// more changes than the game records, is left out. A level left out ends
// the ball's roll there. The kept changes are in the order of their times.
std::vector<ReplayRoll> Keep(const std::vector<ReplayRoll>& read, const std::vector<Ball>& balls,
                             const Bounds& bounds);

}  // namespace ReplayRollDoor
