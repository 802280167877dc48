// A peer's impact plays only where its frames show its cause: the door's
// rules for a sound's evidence, each on the samples around its moment.
#include "ReplayPath.h"

#include <CPhysicBallListener.h>

#include <algorithm>
#include <numeric>

using namespace ReplayPath;

namespace {

// The contact came between the two samples around its moment: its steps
// are read, and one more either side for the moment's whole milliseconds.
const size_t kSoundSteps = 2;

// The samples around an impact's moment: the steps it came in (steps
// nearLo to nearHi, samples nearLo - 1 to nearHi), and the wider window its
// cause is read in (samples lo to hi), the pace of kPaceSteps beyond.
struct Moment {
    size_t at, lo, hi, nearLo, nearHi;
    float dt;
};

Moment Around(uint32_t time, size_t n, uint32_t spacing)
{
    Moment m;
    m.dt = float(spacing) / 1000.0f;
    m.at = std::min<size_t>(time / spacing, n - 1);
    m.nearLo = m.at >= kSoundSteps ? m.at - kSoundSteps + 1 : 1;
    m.nearHi = std::min(n - 1, m.at + kSoundSteps);
    m.lo = m.nearLo > 1 + kPaceSteps ? m.nearLo - 1 - kPaceSteps : 0;
    m.hi = std::min(n - 1, m.nearHi + kPaceSteps);
    return m;
}

// The ball moves in the steps of the moment.
bool MovesNear(const Track& track, const Moment& m)
{
    for (size_t k = m.nearLo; k <= m.nearHi && k < track.places.size(); ++k)
        if (track.places[k] != track.places[k - 1])
            return true;
    return false;
}

// The relative path of two balls over the moment's window.
Path Between(const Track& x, const Track& y, const Moment& m)
{
    Path between(m.hi + 1);
    for (size_t k = m.lo; k <= m.hi; ++k)
        between[k] = x.places[k] - y.places[k];
    return between;
}

// The two balls' paths come within touching distance over steps first to last.
bool Touch(const Path& between, const Moment& m, size_t first, size_t last)
{
    return ComesWithin(between, m.lo, m.hi, first, last, kTouchDistance);
}

// The speeds the frames allow each ball in play around the moment: its own
// fastest step, or what a ball it touches passes on to it (a ball struck
// from rest, or stopped, within a sample moves faster than its samples
// show; a struck ball may leave at up to twice its striker's speed), with
// the margin of a mean over a sample. Balls touching each other, directly
// or through others, pass on the fastest among them.
struct Speeds {
    std::vector<size_t> near;   // track indices of the balls in play around the moment
    std::vector<float> own;     // each one's fastest step (m/s)
    std::vector<float> passed;  // the fastest its group can pass on (m/s)
};

Speeds SpeedsAround(const std::vector<Track>& tracks, size_t ball, const Moment& m)
{
    Speeds s;
    const size_t n = tracks[ball].places.size();
    for (size_t o = 0; o < tracks.size(); ++o) {
        bool inPlay = o == ball;
        for (size_t k = m.lo; k <= m.hi && !inPlay && tracks[o].places.size() == n; ++k)
            inPlay = InPlayAt(tracks[o], k);
        if (inPlay)
            s.near.push_back(o);
    }
    for (size_t o : s.near)
        s.own.push_back(FastestStep(tracks[o].places, m.lo + 1, m.hi) / m.dt);
    // The groups of balls whose paths touch (a union-find).
    std::vector<size_t> group(s.near.size());
    std::iota(group.begin(), group.end(), size_t(0));
    auto root = [&group](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < s.near.size(); ++i)
        for (size_t j = i + 1; j < s.near.size(); ++j)
            if (root(i) != root(j) &&
                Touch(Between(tracks[s.near[i]], tracks[s.near[j]], m), m, m.lo + 1, m.hi))
                group[root(i)] = root(j);
    std::vector<float> fastest(s.near.size(), 0.0f);
    for (size_t i = 0; i < s.near.size(); ++i)
        fastest[root(i)] = std::max(fastest[root(i)], s.own[i]);
    for (size_t i = 0; i < s.near.size(); ++i)
        s.passed.push_back(fastest[root(i)]);
    return s;
}

// The fastest a ball may have met something, given its own speed (or a
// pair's closing speed) and what its group passes on.
float Allowed(float own, float passed)
{
    return kSampleSpeedMargin * std::max(own, ReplayBody::ThrowLimits::kStruckSpeedFactor * passed);
}

// The listener sounds a landing as the ball meets the ground, at the level
// of its speed then: the ball comes down around the moment.
const char* LandingCause(const ReplaySound& sound, const std::vector<Track>& tracks, const Moment& m)
{
    const Track& own = tracks[sound.ball];
    bool down = false;
    for (size_t k = m.lo + 1; k <= m.hi && !down; ++k)
        down = own.places[k].y < own.places[k - 1].y;
    // A ball set going from rest meets the ground anew as it starts, though
    // it never comes down: it stands still (or the throw starts), then
    // moves, in the moment's frame.
    for (size_t k = m.nearLo; k <= m.nearHi && !down; ++k)
        down = (k == 1 || own.places[k - 1] == own.places[k - 2]) && own.places[k] != own.places[k - 1];
    if (!down)
        return "its ball neither comes down nor starts from rest around its moment";
    const Speeds speeds = SpeedsAround(tracks, sound.ball, m);
    const size_t self = size_t(std::find(speeds.near.begin(), speeds.near.end(), size_t(sound.ball)) -
                               speeds.near.begin());
    const float s = Allowed(speeds.own[self], speeds.passed[self]);
    const float top = CPhysicBallListener::Level(CPhysicBallListener::HitGroundFamily(), s * s).gain;
    if (!(sound.gain <= top * CPhysicBallListener::LEVEL_SLACK))
        return "louder than its ball's speed gives";
    return nullptr;
}

// A knock: a second boule in play whose path comes within touching distance
// of this one's in the steps of the moment, the pair moving
// then, at a level no louder than the pair's fastest closing step, or than
// what the balls they touch could pass on to one of them, gives.
const char* KnockCause(const ReplaySound& sound, const std::vector<Track>& tracks, const Moment& m)
{
    const Track& own = tracks[sound.ball];
    const Speeds speeds = SpeedsAround(tracks, sound.ball, m);
    const size_t self = size_t(std::find(speeds.near.begin(), speeds.near.end(), size_t(sound.ball)) -
                               speeds.near.begin());
    const char* missing = "no other boule in play";
    int reached = 0;   // how far the nearest pair came through the rules
    for (size_t i = 0; i < speeds.near.size(); ++i) {
        const Track& other = tracks[speeds.near[i]];
        if (speeds.near[i] == sound.ball || !other.boule)
            continue;
        const Path between = Between(own, other, m);
        if (!Touch(between, m, m.nearLo, m.nearHi)) {
            if (reached < 1)
                missing = "no other boule touches its ball at its moment", reached = 1;
            continue;
        }
        // The listener's own rule, on the fastest the frames allow each.
        const float ownSpeed = Allowed(speeds.own[self], speeds.passed[self]);
        if ((!MovesNear(own, m) && !MovesNear(other, m)) ||
            !CPhysicBallListener::PairKnocks(ownSpeed, Allowed(speeds.own[i], speeds.passed[i]))) {
            if (reached < 2)
                missing = "it and the boule it touches stand still at its moment", reached = 2;
            continue;
        }
        const float closing = FastestStep(between, m.lo + 1, m.hi) / m.dt;
        const float s = Allowed(closing, speeds.passed[i]);
        if (sound.gain <= CPhysicBallListener::ClickLevel(s * s, 1.0f).gain * CPhysicBallListener::LEVEL_SLACK)
            return nullptr;
        missing = "louder than the pair's closing speed gives", reached = 3;
    }
    return missing;
}

}  // namespace

const char* CReplayDoor::CauseMissing(const ReplaySound& sound, const std::vector<Track>& tracks, uint32_t spacing)
{
    const Track& own = tracks[sound.ball];
    const size_t n = own.places.size();
    if (spacing == 0 || n < 2)
        return "no frames to show it";
    const Moment m = Around(sound.time, n, spacing);
    switch (sound.kind) {
    case ReplaySound::WALL:
        return MovesNear(own, m) ? nullptr : "its ball does not move at its moment";
    case ReplaySound::GROUND:
        return LandingCause(sound, tracks, m);
    case ReplaySound::BALL:
        return KnockCause(sound, tracks, m);
    default:
        return nullptr;
    }
}
