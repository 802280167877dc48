#include "ReplayRollDoor.h"

#include "ReplayPath.h"

#include <BallsRest.h>
#include <CObjnet.h>
#include <CPhysicBallListener.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ReplayRollDoor {

namespace {

using ReplayPath::FastestStep;
using ReplayPath::kPaceSteps;

// A ball lies on the ground when its centre is within this of its resting
// height: the ground's bumps, and a sample straddling a landing (m). A
// lob's top is metres up.
const float kOnGround = 0.1f;

struct Judged {
    bool ok;
    const char* why;
};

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

    // The level was set in a physics step between samples at and at + 1,
    // read with the pace of the steps beside them: the samples are the
    // thrower's physics path, whatever its frames.
    const size_t lo = at > kPaceSteps ? at - kPaceSteps : 0;
    const size_t hi = std::min(n - 1, at + 1 + kPaceSteps);

    const float resting = bounds.groundHeight + BallsRest::kBallRadius;
    bool down = false;
    for (size_t k = lo; k <= hi; ++k)
        down = down || std::fabs(places[k].y - resting) <= kOnGround;
    if (!down)
        return {false, "a roll of a ball in the air"};
    // Its own pace, or what a ball in play touching it then passes on: a
    // ball struck from rest, or stopped, within a sample rolls faster than
    // its samples show (up to twice its striker's speed).
    float fastest = FastestStep(places, lo + 1, hi);
    for (size_t o = 0; o < balls.size(); ++o) {
        const Ball& other = balls[o];
        if (o == level.ball || !other.thrown || !other.places || other.places->size() != n)
            continue;
        const float pace = FastestStep(*other.places, lo + 1, hi);
        bool touches = false;
        for (size_t k = lo; k <= hi && !touches; ++k)
            touches = places[k].distance((*other.places)[k]) <= ReplayPath::kTouchDistance + pace + fastest;
        if (touches)
            fastest = std::max(fastest, ReplayBody::ThrowLimits::kStruckSpeedFactor * pace);
    }
    // A ball coming down (off another, off a bounce) gains what gravity
    // gives over a sample on top of its mean.
    const float dt = float(sp) / 1000.0f;
    const float speed = ReplayPath::kSampleSpeedMargin * fastest / dt + bounds.gravity * dt;
    const float s2 = speed * speed;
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
