// What the door reads into a body's sampled paths: when two balls touch,
// how fast a ball went. The samples, 16 ms apart on the capture's grid (or
// a multiple of it), lie on the thrower's physics path: between two of them
// a ball went no further than its pace around them shows.
#pragma once

#include <CReplayDoor.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ReplayPath {

using Path = std::vector<Ogre::Vector3>;
using Track = CReplayDoor::Track;

// Two balls touch with their centres this far apart: a boule's diameter,
// and a hair for the float steps of the places (m).
extern const float kTouchDistance;
// A step of the samples gives a ball's mean speed over it; at a contact, or
// as its roll is set, the ball may have gone faster (struck within the
// step, or slowing on the ground after it). Half as much again: louder
// claims than that are the faint click's rule's to judge, which leaves a
// sound out and never the body.
constexpr float kSampleSpeedMargin = 1.5f;
// The steps either side of a moment whose pace bounds what happened at it:
// a ball struck, stopped or bounced within a step shows its pace in the
// steps beside it.
constexpr size_t kPaceSteps = 3;

// The longest step of steps first to last (those that lie in the path).
float FastestStep(const Path& path, size_t first, size_t last);

// Whether a relative path (one ball's place less another's) comes within
// `reach` of the origin over steps firstStep to lastStep, reading only its
// samples from to to.
bool ComesWithin(const Path& between, size_t from, size_t to, size_t firstStep, size_t lastStep, float reach);

// Whether ball `b` moves between frames k - 1 and k as the game judges its
// own balls moving (not creeping, not stopped by the ground).
bool MovesAsTheGameJudgesIt(const std::vector<Track>& tracks, size_t b, size_t k, float dt);

inline bool InPlayAt(const Track& track, size_t f)
{
    return ReplayBody::InPlayAt(track.thrown, f, track.visible.size(),
                                [&track](size_t k) { return track.visible[k] != 0; });
}

}  // namespace ReplayPath
