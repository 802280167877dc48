// What the door reads into a body's sampled paths: when two balls touch,
// how fast a ball went, where a game frame hid what happened in it. The
// samples, 16 ms apart on the capture's grid, are placed on the line between
// the poses of the two game frames around them.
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
// A frame's places give a ball's mean speed over it; at a contact the ball
// may have gone faster (struck within the frame, or slowing on the ground
// after it). Half as much again: louder claims than that are the faint
// click's rule's to judge, which leaves a sound out and never the body.
constexpr float kImpactSpeedMargin = 1.5f;
// The steps either side of a game frame whose pace bounds what it hides:
// the one that straddles the frame's edge shows only part of the pace
// beside it, and two more reach across a whole neighbouring frame at the
// game's usual frames (up to 32 ms; a longer neighbour shows its pace in
// every step of its own run).
constexpr size_t kPaceSteps = 3;
// The longest game frame whose inside the door leaves unbounded: a run of
// equal steps longer than this is a ball moving evenly over many frames (a
// boule creeping), whose speeds bound its impacts. The game's own frames
// are far shorter, and a stall of up to this long still shows whole.
constexpr uint32_t kLongestHiddenFrameMs = 1000;

// How many steps of `spacing` ms the longest hidden frame spans.
inline size_t MostHiddenSteps(uint32_t spacing)
{
    return (kLongestHiddenFrameMs + spacing) / spacing;
}

// Samples within one game frame are equal steps on the line between its two
// poses: step k (path[k] - path[k - 1]) equals the one before it.
bool SameStep(const Path& path, size_t k);

// The longest step of steps first to last (those that lie in the path).
float FastestStep(const Path& path, size_t first, size_t last);

// Steps first to last: samples first - 1 to last lie on one straight line.
struct Run {
    size_t first, last;
};
// The path's steps from + 1 to to, in runs of equal steps, none longer than
// `most` steps.
std::vector<Run> EqualStepRuns(const Path& path, size_t from, size_t to, size_t most);

// Whether a relative path (one ball's place less another's) comes within
// `reach` of the origin over steps firstStep to lastStep, reading only its
// samples from to to.
bool ComesWithin(const Path& between, size_t from, size_t to, size_t firstStep, size_t lastStep, float reach,
                 uint32_t spacing);

// Whether ball `b` moves between frames k - 1 and k as the game judges its
// own balls moving (not creeping, not stopped by the ground).
bool MovesAsTheGameJudgesIt(const std::vector<Track>& tracks, size_t b, size_t k, float dt);

inline bool InPlayAt(const Track& track, size_t f)
{
    return ReplayBody::InPlayAt(track.thrown, f, track.visible.size(),
                                [&track](size_t k) { return track.visible[k] != 0; });
}

}  // namespace ReplayPath
