#include "ReplayPath.h"

#include <PhysicTricksEffects.h>

#include <algorithm>
#include <cmath>

namespace ReplayPath {

const float kTouchDistance = 2.0f * BallsRest::kBallRadius + 0.005f;

namespace {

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

float FastestStep(const Path& path, size_t first, size_t last)
{
    float fastest = 0.0f;
    for (size_t j = std::max<size_t>(first, 1); j <= last && j < path.size(); ++j)
        fastest = std::max(fastest, path[j].distance(path[j - 1]));
    return fastest;
}

bool ComesWithin(const Path& between, size_t from, size_t to, size_t firstStep, size_t lastStep, float reach)
{
    if (to >= between.size() || from > to)
        return false;
    if (from == to)
        return between[from].length() <= reach;
    // Between two samples the two balls' real path bends only where they
    // meet something, and is no longer than the fastest relative pace
    // around the step covers in its time (a touch slows it). It lies within
    // the ellipse whose foci are the two samples and whose string is that
    // length: within half the ellipse's minor axis of the chord.
    for (size_t k = std::max(firstStep, from + 1); k <= lastStep && k <= to; ++k) {
        const size_t paceFrom = k > from + kPaceSteps ? k - kPaceSteps : from + 1;
        const float fastest = FastestStep(between, paceFrom, std::min(to, k + kPaceSteps));
        const float string = kSampleSpeedMargin * fastest + kSamePlace;
        const float chord = between[k].distance(between[k - 1]);
        const float bulge = 0.5f * std::sqrt(std::max(0.0f, string * string - chord * chord));
        if (SegmentReach(between[k - 1], between[k]) <= reach + bulge)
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
