#include "ReplayRollDoor.h"

#include <BallsRest.h>
#include <CObjnet.h>
#include <CPhysicBallListener.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ReplayRollDoor {

namespace {

// A roll's level is set in a physics step of a game frame, whose samples lie
// on the line between the frame's two poses: its ball is looked at this far
// either side of the moment (the game is played at frames of up to 200 ms),
// and over the whole of a longer frame the moment lies in.
const uint32_t kRollWindowMs = 250;
// The longest game frame whose inside is read as one (a stall); a run of
// equal steps longer than this is a ball moving evenly over many frames.
const uint32_t kLongestHiddenFrameMs = 1000;
// A run of equal steps this long is a stall of the thrower's, not a frame
// of its usual pace (up to 200 ms): its mean speed bounds no level in it.
const uint32_t kStallMs = 250;
// Two steps of one game frame, interpolated, differ by no more than this (m).
const float kSameStep = 1e-4f;
// A ball lies on the ground when its centre is within this of its resting
// height: the ground's bumps, and a sample straddling a landing (m). A
// lob's top is metres up.
const float kOnGround = 0.1f;
// A frame's places give a ball's mean speed over the frame: its roll may
// have been set at a speed this much faster, as an impact's.
const float kSpeedMargin = 1.5f;
// Two balls touch with their centres this far apart: a boule's diameter,
// and a hair for the float steps of the places (m).
const float kTouchDistance = 2.0f * BallsRest::kBallRadius + 0.005f;

bool SameStep(const std::vector<Ogre::Vector3>& places, size_t k)
{
    if (k < 2 || k >= places.size())
        return false;
    const Ogre::Vector3 step = places[k] - places[k - 1];
    return step != Ogre::Vector3::ZERO && step.distance(places[k - 1] - places[k - 2]) <= kSameStep;
}

struct Judged {
    bool ok;
    const char* why;
};

// The fastest step of `places` over frames lo to hi.
float FastestStep(const std::vector<Ogre::Vector3>& places, size_t lo, size_t hi)
{
    float fastest = 0.0f;
    for (size_t k = lo + 1; k <= hi && k < places.size(); ++k)
        fastest = std::max(fastest, places[k].distance(places[k - 1]));
    return fastest;
}

// Whether ball `level.ball` may sound a roll at `level`.
Judged JudgeLevel(const ReplayRoll& level, const std::vector<Ball>& balls, const Bounds& bounds)
{
    const Ball& ball = balls[level.ball];
    const std::vector<Ogre::Vector3>& places = *ball.places;
    const size_t n = places.size();
    const uint32_t sp = bounds.spacing;
    if (n < 2 || sp == 0)
        return {false, "a roll in a throw without frames"};
    const size_t at = std::min<size_t>(level.time / sp, n - 1);
    if (!ReplayBody::InPlayAt(ball.thrown, at, ball.visible->size(),
                              [&ball](size_t k) { return (*ball.visible)[k] != 0; }))
        return {false, "a roll of a ball not in play"};
    const CPhysicBallListener::SoundFamily f = CPhysicBallListener::RollGroundFamily();
    const float slack = CPhysicBallListener::LEVEL_SLACK;
    // NaN fails every comparison.
    if (!(level.gain >= 0.0f && level.gain <= std::max(f.gainMin, f.gainMax) * slack) ||
        !(level.pitch >= std::min(f.pitchMin, f.pitchMax) / slack &&
          level.pitch <= std::max(f.pitchMin, f.pitchMax) * slack))
        return {false, "a roll's level is not a number or out of the game's range"};

    const size_t reach = (kRollWindowMs + sp - 1) / sp;
    size_t lo = at > reach ? at - reach : 0;
    size_t hi = std::min(n - 1, at + reach + 1);
    // Within a long game frame the samples hide where the ball was: its
    // whole frame counts, up to the longest the door reads as one.
    const size_t most = (kLongestHiddenFrameMs + sp) / sp;
    size_t first = at + 1, last = at + 1;
    while (first >= 2 && last - first < most && SameStep(places, first))
        --first;
    while (last + 1 < n && last - first < most && SameStep(places, last + 1))
        ++last;
    // The moment's frame, or a stall's end just before or after it (its
    // step straddles the samples around the moment). A frame's edges fall
    // between samples: a run of r equal steps is a frame that may have
    // lasted up to r + 2 steps, and a stall that long is read as one.
    bool stall = false;
    for (size_t k = at > 0 ? at : 1; k <= at + 2 && k < n && !stall; ++k) {
        size_t a = k, b = k;
        while (a >= 2 && b - a < most && SameStep(places, a))
            --a;
        while (b + 1 < n && b - a < most && SameStep(places, b + 1))
            ++b;
        stall = uint64_t(b - a + 3) * sp > kStallMs;
    }
    lo = std::min(lo, first >= 2 ? first - 2 : 0);
    hi = std::max(hi, std::min(n - 1, last + 1));

    const float resting = bounds.groundHeight + BallsRest::kBallRadius;
    bool down = false;
    for (size_t k = lo; k <= hi; ++k)
        down = down || std::fabs(places[k].y - resting) <= kOnGround;
    if (!down)
        return {false, "a roll of a ball in the air"};
    // Its own pace, or what a ball in play touching it then passes on: a
    // ball struck from rest, or stopped, within a sample rolls faster than
    // its samples show (up to twice its striker's speed).
    float fastest = FastestStep(places, lo, hi);
    for (size_t o = 0; o < balls.size(); ++o) {
        const Ball& other = balls[o];
        if (o == level.ball || !other.thrown || !other.places || other.places->size() != n)
            continue;
        const float pace = FastestStep(*other.places, lo, hi);
        bool touches = false;
        for (size_t k = lo; k <= hi && !touches; ++k)
            touches = places[k].distance((*other.places)[k]) <= kTouchDistance + pace + fastest;
        if (touches)
            fastest = std::max(fastest, ReplayBody::ThrowLimits::kStruckSpeedFactor * pace);
    }
    // A ball coming down (off another, off a bounce) gains what gravity
    // gives over a sample on top of its mean.
    const float dt = float(sp) / 1000.0f;
    const float speed = kSpeedMargin * fastest / dt + bounds.gravity * dt;
    const float s2 = speed * speed;
    if (stall && fastest > 0.0f)
        return {true, nullptr};
    if (!(s2 > CPhysicBallListener::ROLL_STOP_SPEED2))
        return {false, "a roll of a ball that does not move"};
    const CPhysicBallListener::SoundLevel top = CPhysicBallListener::Level(f, s2);
    if (!(level.gain <= std::max(top.gain, f.gainMin) * slack &&
          level.pitch <= std::max(top.pitch, f.pitchMin) * slack))
        return {false, "a roll louder or higher than its ball's speed gives"};
    return {true, nullptr};
}

}  // namespace

bool Read(CObjnet& in, std::vector<ReplayRoll>* rolls, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    const uint32_t count = in.ReadUInt();
    if (in.IsFailed())
        return fail("truncated rolls");
    if (uint64_t(count) * ReplayBody::kRollBytes != uint64_t(in.GetSize() - in.GetPosition()))
        return fail("roll count not the rolls received");
    rolls->clear();
    for (uint32_t k = 0; k < count; ++k) {
        ReplayRoll r;
        ReplayBody::ReadRecord(in, r);
        if (in.IsFailed())
            return fail("truncated rolls");
        rolls->push_back(r);
    }
    return true;
}

std::vector<ReplayRoll> Keep(const std::vector<ReplayRoll>& read, const std::vector<Ball>& balls, const Bounds& bounds)
{
    std::map<std::string, unsigned> leftOut;
    std::vector<ReplayRoll> kept;
    if (read.size() > ReplayBody::kMaxRolls) {
        leftOut["more roll changes than a throw records"] = unsigned(read.size());
    } else {
        // A ball's changes come in the order they were heard: one out of it
        // is no record of ours, and the ball's roll is left out whole.
        std::vector<bool> disordered(balls.size(), false);
        std::vector<uint32_t> last(balls.size(), 0);
        for (const ReplayRoll& r : read) {
            if (r.ball >= balls.size())
                continue;
            disordered[r.ball] = disordered[r.ball] || r.time < last[r.ball];
            last[r.ball] = std::max(last[r.ball], r.time);
        }
        std::vector<bool> sounding(balls.size(), false);
        for (const ReplayRoll& r : read) {
            const char* why = nullptr;
            if (r.ball >= balls.size() || !balls[r.ball].places || !balls[r.ball].visible)
                why = "a roll of a ball the match does not have";
            else if (disordered[r.ball])
                why = "a ball's roll out of the order of its moments";
            else if (r.kind > ReplayRoll::END)
                why = "an unknown roll change";
            else if (r.time > bounds.length)
                why = "a roll after the end of the throw";
            if (why) {
                ++leftOut[why];
                continue;
            }
            if (r.kind != ReplayRoll::LEVEL) {
                // Only a roll that sounds can fade.
                if (sounding[r.ball])
                    kept.push_back({r.time, r.kind, r.ball, 0.0f, 0.0f});
                sounding[r.ball] = sounding[r.ball] && r.kind == ReplayRoll::HOP;
                continue;
            }
            const Judged judged = JudgeLevel(r, balls, bounds);
            if (judged.ok) {
                kept.push_back(r);
                sounding[r.ball] = true;
                continue;
            }
            ++leftOut[judged.why];
            if (sounding[r.ball])
                kept.push_back({r.time, ReplayRoll::END, r.ball, 0.0f, 0.0f});
            sounding[r.ball] = false;
        }
    }
    for (const auto& reason : leftOut)
        PlatLog("CReplayMgr: %u of a peer's %u roll changes left out: %s", reason.second, unsigned(read.size()),
                reason.first.c_str());
    std::stable_sort(kept.begin(), kept.end(), [](const ReplayRoll& x, const ReplayRoll& y) { return x.time < y.time; });
    return kept;
}

}  // namespace ReplayRollDoor
