#include "ReplayPath.h"

#include <PhysicTricksEffects.h>

#include <algorithm>
#include <cmath>

namespace ReplayPath {

const float kTouchDistance = 2.0f * BallsRest::kBallRadius + 0.005f;

namespace {

// Two steps of one game frame, interpolated, differ by no more than this (m).
const float kSameStep = 1e-4f;
// A ball's path between two samples is no longer than its fastest step
// around them shows, give or take the float steps (m).
const float kSamePlace = 0.001f;

// How close the segment from a to b passes to the origin.
float SegmentReach(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    const Ogre::Vector3 d = b - a;
    const float length2 = d.squaredLength();
    const float t = length2 > 0.0f ? std::min(1.0f, std::max(0.0f, -a.dotProduct(d) / length2)) : 0.0f;
    return (a + d * t).length();
}

}  // namespace

bool SameStep(const Path& path, size_t k)
{
    if (k < 2 || k >= path.size())
        return false;
    const Ogre::Vector3 step = path[k] - path[k - 1];
    return step != Ogre::Vector3::ZERO && step.distance(path[k - 1] - path[k - 2]) <= kSameStep;
}

float FastestStep(const Path& path, size_t first, size_t last)
{
    float fastest = 0.0f;
    for (size_t j = std::max<size_t>(first, 1); j <= last && j < path.size(); ++j)
        fastest = std::max(fastest, path[j].distance(path[j - 1]));
    return fastest;
}

std::vector<Run> EqualStepRuns(const Path& path, size_t from, size_t to, size_t most)
{
    std::vector<Run> runs;
    for (size_t k = from + 1; k <= to && k < path.size(); ++k) {
        // A step joins the run before it only where both lie in what is read.
        if (!runs.empty() && k >= from + 2 && k - runs.back().first < most && SameStep(path, k))
            runs.back().last = k;
        else
            runs.push_back({k, k});
    }
    return runs;
}

bool ComesWithin(const Path& between, size_t from, size_t to, size_t firstStep, size_t lastStep, float reach,
                 uint32_t spacing)
{
    if (to >= between.size() || from > to)
        return false;
    if (from == to)
        return between[from].length() <= reach;
    // Over a game frame the samples lie on the straight line between its two
    // poses; the two balls' real path between them bends only where they
    // meet something, and is no longer than the fastest relative pace around
    // the frame covers in its time. It lies within the ellipse whose foci are
    // the frame's ends (a sample beyond its run of equal steps) and whose
    // string is that length: within half the ellipse's minor axis of the
    // chord.
    for (const Run& run : EqualStepRuns(between, from, to, MostHiddenSteps(spacing))) {
        if (run.last < firstStep || run.first > lastStep)
            continue;
        const size_t a = run.first >= from + 2 ? run.first - 2 : from;
        const size_t b = std::min(to, run.last + 1);
        const size_t paceFrom = run.first > from + kPaceSteps ? run.first - kPaceSteps : from + 1;
        const float fastest = FastestStep(between, paceFrom, std::min(to, run.last + kPaceSteps));
        const float string = fastest * float(b - a) + kSamePlace;
        const float chord = between[b].distance(between[a]);
        const float bulge = 0.5f * std::sqrt(std::max(0.0f, string * string - chord * chord));
        if (SegmentReach(between[a], between[b]) <= reach + bulge)
            return true;
    }
    return false;
}

bool MovesAsTheGameJudgesIt(const std::vector<Track>& tracks, size_t b, size_t k, float dt)
{
    // The thrower's throw is at rest once every ball in play creeps
    // (BallsRest) for the rest time, and the ground stops a ball slower than
    // its stop speed that touches no other: neither is a move that keeps a
    // replay going.
    const Track& ball = tracks[b];
    const float speed = ball.places[k].distance(ball.places[k - 1]) / dt;
    if (!(speed > BallsRest::kRestSpeed))
        return false;
    if (speed >= VelTresholdStab)
        return true;
    for (size_t o = 0; o < tracks.size(); ++o) {
        if (o == b || k >= tracks[o].places.size() || !InPlayAt(tracks[o], k))
            continue;
        if (ball.places[k].distance(tracks[o].places[k]) <= kTouchDistance)
            return true;
    }
    return false;
}

}  // namespace ReplayPath
