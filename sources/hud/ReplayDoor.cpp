// The door of the LAN ball-position body: every check of a peer's throw
// before the recorder reads it, and the bounds it shares with the game's own
// contact listener.
#include "CReplayMgr.h"

#include <CBall.h>
#include <CKEMSceneNode.h>
#include <CObjnet.h>
#include <CPhysicBallListener.h>
#include <BallsRest.h>
#include <ImpactPace.h>
#include <PhysicTricksEffects.h>
#include <Platform.h>
#include <ReplayDoor.h>
#include <ReplayRollDoor.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ReplayBody::kFrameBytes;
using ReplayBody::kSoundBytes;

template <typename Track>
bool InPlayAt(const Track& track, size_t f)
{
    return ReplayBody::InPlayAt(track.thrown, f, track.visible.size(),
                                [&track](size_t k) { return track.visible[k] != 0; });
}
// An impact's ball is looked at over this many frames either side of the
// frame at its moment: the contact came within the game frame that ended
// there, which the samples around it share.
const uint32_t kSoundFrames = 2;
// An impact's cause is looked for this far either side of its moment: the
// samples of one game frame lie on the line between its two poses, and the
// game is played at frames of up to 200 ms.
const uint32_t kCauseWindowMs = 250;
// Two balls touch with their centres this far apart: a boule's diameter,
// and a hair for the float steps of the places (m).
const float kTouchDistance = 2.0f * BallsRest::kBallRadius + 0.005f;
// A frame's places give a ball's mean speed over the frame: an impact may
// have come this much faster.
const float kImpactSpeedMargin = 1.5f;
// A ball's path between two samples is no longer than its fastest step
// around them shows, give or take the float steps (m).
const float kSamePlace = 0.001f;
// The steps either side of a game frame whose pace bounds the paths in it:
// a sample straddling the frame's start shows only part of the pace
// before it.
const size_t kPaceSteps = 3;
// Two steps of one game frame, interpolated, differ by no more than this (m).
const float kSameStep = 1e-4f;
// The longest game frame whose inside the door leaves unbounded: a run of
// equal steps longer than this is a ball moving evenly over many frames (a
// boule creeping), whose speeds bound its impacts. The game's own frames
// are far shorter; a thrower stalled longer than this has its impacts in
// the stall held to the frames' speeds.
const uint32_t kLongestHiddenFrameMs = 1000;

bool Finite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Samples within one game frame are equal steps on the line between its
// two poses: step k (places[k] - places[k - 1]) equals the one before it.
bool SameStep(const std::vector<Ogre::Vector3>& places, size_t k)
{
    const Ogre::Vector3 step = places[k] - places[k - 1];
    return k >= 2 && step != Ogre::Vector3::ZERO && step.distance(places[k - 1] - places[k - 2]) <= kSameStep;
}

// How close the segment from a to b passes to the origin.
float SegmentReach(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    const Ogre::Vector3 d = b - a;
    const float length2 = d.squaredLength();
    const float t = length2 > 0.0f ? std::min(1.0f, std::max(0.0f, -a.dotProduct(d) / length2)) : 0.0f;
    return (a + d * t).length();
}

// Whether a relative path (one ball's place less another's, sample by
// sample) comes within `reach` of the origin over steps lo to hi. Over a
// game frame the samples lie on the straight line between its two poses;
// the two balls' real path between them bends only where they meet
// something, and is no longer than the fastest relative pace around the
// frame covers in its time. It lies within the ellipse whose foci are the
// frame's ends (a sample beyond its run of equal steps) and whose string is
// that length: within half the ellipse's minor axis of the chord. Only
// samples `from` to `to` of `between` are read.
bool ComesWithin(const std::vector<Ogre::Vector3>& between, size_t from, size_t to, size_t lo, size_t hi, float reach,
                 uint32_t spacing)
{
    if (to >= between.size() || from > to)
        return false;
    if (from == to)
        return between[from].length() <= reach;
    const size_t most = (kLongestHiddenFrameMs + spacing) / spacing;
    for (size_t k = std::max(lo, from + 1); k <= hi && k <= to; ++k) {
        size_t first = k, last = k;
        while (first >= from + 2 && last - first + 1 < most && SameStep(between, first))
            --first;
        while (last + 1 <= to && last - first + 1 < most && SameStep(between, last + 1))
            ++last;
        const size_t a = first >= from + 2 ? first - 2 : from;
        const size_t b = std::min(to, last + 1);
        float fastest = 0.0f;
        const size_t paceFrom = first > from + kPaceSteps ? first - kPaceSteps : from + 1;
        for (size_t j = paceFrom; j <= to && j <= last + kPaceSteps; ++j)
            fastest = std::max(fastest, between[j].distance(between[j - 1]));
        const float string = fastest * float(b - a) + kSamePlace;
        const float chord = between[b].distance(between[a]);
        const float bulge = 0.5f * std::sqrt(std::max(0.0f, string * string - chord * chord));
        if (SegmentReach(between[a], between[b]) <= reach + bulge)
            return true;
        k = std::max(k, last);
    }
    return false;
}

// NaN fails every comparison, so it is out of any box too.
bool Within(const Ogre::AxisAlignedBox& box, float x, float y, float z)
{
    if (!box.isFinite() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    const Ogre::Vector3& lo = box.getMinimum();
    const Ogre::Vector3& hi = box.getMaximum();
    return x >= lo.x && x <= hi.x && y >= lo.y && y <= hi.y && z >= lo.z && z <= hi.z;
}

}  // namespace

void CReplayMgr::SetThrowLimits(float topLaunchSpeed, float gravity)
{
    if (!(topLaunchSpeed >= 0.0f && topLaunchSpeed < 1e5f && gravity >= 0.0f && gravity < 1e5f)) {
        PlatLog("CReplayMgr: throw limits %g m/s under %g m/s2 are not a throw's; no ball may move",
                double(topLaunchSpeed), double(gravity));
        topLaunchSpeed = gravity = 0.0f;
    }
    mTopLaunchSpeed = topLaunchSpeed;
    mGravity = gravity;
}

float CReplayMgr::MaxLevelSpeed() const
{
    return SPEED_MARGIN * STRUCK_SPEED_FACTOR * mTopLaunchSpeed;
}

float CReplayMgr::MaxFallSpeed(float seconds) const
{
    return SPEED_MARGIN * (STRUCK_SPEED_FACTOR * mTopLaunchSpeed + mGravity * std::max(seconds, 0.0f));
}

void CReplayMgr::SetVenueBounds(const Ogre::AxisAlignedBox& venue)
{
    const Ogre::Vector3& lo = venue.getMinimum();
    const Ogre::Vector3& hi = venue.getMaximum();
    if (!venue.isFinite() || !Finite(lo) || !Finite(hi)) {
        PlatLog("CReplayMgr: the venue has no finite bounds; no ball positions will be taken");
        mReach.setNull();
        return;
    }
    const Ogre::Vector3 reach(BALL_REACH_M);
    mReach.setExtents(venue.getMinimum() - reach, venue.getMaximum() + reach);
}

bool CReplayMgr::ReadSounds(CObjnet& in, uint32_t length, uint32_t spacing, const std::vector<BallTrack>& balls,
                            std::vector<ReplaySound>* sounds, std::string* why) const
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    const uint32_t count = in.ReadUInt();
    if (in.IsFailed())
        return fail("truncated sounds");
    if (count > MAX_SOUNDS)
        return fail("more sounds than a throw keeps");
    if (uint64_t(count) * kSoundBytes > uint64_t(in.GetSize() - in.GetPosition()))
        return fail("sound count larger than the sounds received");
    std::vector<ReplaySound> read;
    for (uint32_t k = 0; k < count; ++k) {
        ReplaySound s;
        s.time = in.ReadUInt();
        s.kind = uint8_t(in.ReadByte());
        s.ball = uint8_t(in.ReadByte());
        s.gain = in.ReadFloat();
        s.pitch = in.ReadFloat();
        if (in.IsFailed())
            return fail("truncated sounds");
        if (s.time > length)
            return fail("a sound after the end of the throw");
        if (s.kind > ReplaySound::WALL)
            return fail("unknown sound kind");
        if (!MatchBall(s.ball) || s.ball >= balls.size())
            return fail("a sound of a ball the match does not have");
        // The listener plays a ball's contacts only while the ball is in
        // play: thrown, and shown (a ball out of play is hidden at once).
        // The frame at a sound's moment may already show the ball hidden
        // that made it: the one before counts too.
        const BallTrack& track = balls[s.ball];
        const size_t frame = spacing > 0 ? std::min<size_t>(s.time / spacing, track.visible.size()) : 0;
        if (!InPlayAt(track, frame))
            return fail("a sound of a ball not in play");
        // NaN fails every comparison. A hair of slack for the float steps
        // the thrower's level took.
        const CPhysicBallListener::ImpactBounds bounds = CPhysicBallListener::Bounds(ReplaySound::Kind(s.kind));
        if (!(s.gain >= 0.0f && s.gain <= bounds.gainMax * CPhysicBallListener::LEVEL_SLACK))
            return fail("a sound's gain is not finite or louder than the game plays it");
        const float slack = CPhysicBallListener::LEVEL_SLACK;
        if (!(s.pitch >= bounds.pitchMin / slack && s.pitch <= bounds.pitchMax * slack))
            return fail("a sound's pitch is not finite or out of the game's range");
        if (!CheckSoundMotion(s, balls, spacing, why))
            return false;
        read.push_back(s);
    }
    // The rolls may follow, under their own mark.
    if (in.HasMoreData() && in.GetData()[in.GetPosition()] != ROLLS_MARK)
        return fail("data after the sounds");
    if (!sounds)
        return true;
    // A sound whose cause the frames do not show is left out, as one the
    // pace refuses: the rest of the throw is still the thrower's.
    std::vector<ReplaySound> caused;
    for (const ReplaySound& s : read)
        if (ShowsItsCause(s, balls, spacing))
            caused.push_back(s);
    if (caused.size() < read.size())
        PlatLog("CReplayMgr: %u of a peer's %u sounds left out: their frames do not show their cause",
                unsigned(read.size() - caused.size()), unsigned(read.size()));
    LeaveOutWhatTheGameDoesNotPlay(caused, sounds);
    if (sounds->size() < caused.size())
        PlatLog("CReplayMgr: %u of a peer's %u sounds left out: closer together than a throw makes them",
                unsigned(caused.size() - sounds->size()), unsigned(caused.size()));
    return true;
}

void CReplayMgr::LeaveOutWhatTheGameDoesNotPlay(std::vector<ReplaySound> read, std::vector<ReplaySound>* kept)
{
    // The thrower's listeners played its sounds under the same pace on the
    // same moments, so a whole throw passes; what it refuses is a body the
    // game never makes. Left out rather than refused: the rest of the throw
    // is still the thrower's.
    std::stable_sort(read.begin(), read.end(), [](const ReplaySound& x, const ReplaySound& y) { return x.time < y.time; });
    ImpactPace pace;
    kept->clear();
    for (const ReplaySound& s : read)
        if (pace.Admit(s.time, s.ball, s.kind == ReplaySound::BALL, s.gain))
            kept->push_back(s);
}

bool CReplayMgr::CheckPositionsBody(const CObjnet& in, std::string* why) const
{
    return CheckBody(in, nullptr, nullptr, nullptr, why);
}

bool CReplayMgr::CheckMotion(const std::vector<BallTrack>& balls, uint32_t spacing, uint32_t* lastMove,
                             std::string* why) const
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    *lastMove = 0;
    const float dt = float(spacing) / 1000.0f;
    for (size_t b = 0; b < balls.size(); ++b) {
        const BallTrack& ball = balls[b];
        for (size_t k = 1; k < ball.places.size(); ++k) {
            const Ogre::Vector3 step = ball.places[k] - ball.places[k - 1];
            if (step == Ogre::Vector3::ZERO)
                continue;
            // A ball in the hand, not thrown yet, or out of play is out of the
            // simulation and hidden: it stands where it is.
            if (!ball.thrown)
                return fail("a ball not thrown moves in the frames");
            if (!ball.visible[k - 1] && !ball.visible[k])
                return fail("a ball out of play moves in the frames");
            // Reach keeps every place finite: so is the step. Only a fall
            // grows with the throw's time; a ball rises no faster than a
            // throw leaves the hand.
            const float level = Ogre::Vector2(step.x, step.z).length();
            const float vertical = step.y > 0.0f ? MaxRiseSpeed() : MaxFallSpeed(float(k) * dt);
            if (!(level <= MaxLevelSpeed() * dt && std::fabs(step.y) <= vertical * dt))
                return fail("a ball moves faster than a throw can");
            if (MovesAsTheGameJudgesIt(balls, b, k, dt))
                *lastMove = std::max(*lastMove, uint32_t(k));
        }
    }
    // Where the thrower's balls lay when it wrote the body: where their last
    // samples leave them. A sender of ours samples the throw's end itself;
    // an older one left its last sample up to a sample before it, and a
    // ball may have gone on from there at its own pace of the last frames,
    // or at what a ball meeting it then passed on (a ball knocked out of
    // play as the throw's last move). A hair for the float steps.
    std::vector<float> pace(balls.size(), 0.0f);
    for (size_t b = 0; b < balls.size(); ++b) {
        const std::vector<Ogre::Vector3>& places = balls[b].places;
        for (size_t k = places.size() > kPaceSteps ? places.size() - kPaceSteps : 1; k < places.size(); ++k)
            pace[b] = std::max(pace[b], places[k].distance(places[k - 1]));
    }
    for (size_t b = 0; b < balls.size(); ++b) {
        const BallTrack& ball = balls[b];
        if (ball.places.empty())
            continue;
        const Ogre::Vector3 last = ball.places.back();
        float gone = pace[b];
        for (size_t o = 0; o < balls.size(); ++o) {
            const float passed = STRUCK_SPEED_FACTOR * pace[o];
            if (o != b && ball.thrown && balls[o].thrown && balls[o].places.size() == ball.places.size() &&
                balls[o].places.back().distance(last) <= kTouchDistance + kImpactSpeedMargin * passed)
                gone = std::max(gone, passed);
        }
        const float slack = kImpactSpeedMargin * gone + 2.0f * mGravity * dt * dt + BallsRest::kRestSpeed * dt + 0.001f;
        if (!(ball.final.distance(last) <= slack))
            return fail("a ball's final place is not where its last frame leaves it");
    }
    return true;
}

bool CReplayMgr::MovesAsTheGameJudgesIt(const std::vector<BallTrack>& balls, size_t b, size_t k, float dt)
{
    // The thrower's throw is at rest once every ball in play creeps
    // (BallsRest) for the rest time, and the ground stops a ball slower than
    // its stop speed that touches no other: neither is a move that keeps a
    // replay going.
    const BallTrack& ball = balls[b];
    const float speed = ball.places[k].distance(ball.places[k - 1]) / dt;
    if (!(speed > BallsRest::kRestSpeed))
        return false;
    if (speed >= VelTresholdStab)
        return true;
    for (size_t o = 0; o < balls.size(); ++o) {
        if (o == b || k >= balls[o].places.size() || !InPlayAt(balls[o], k))
            continue;
        if (ball.places[k].distance(balls[o].places[k]) <= kTouchDistance)
            return true;
    }
    return false;
}

bool CReplayMgr::CheckSoundMotion(const ReplaySound& sound, const std::vector<BallTrack>& balls, uint32_t,
                                  std::string* why) const
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    // No throw of ours makes these. An impact whose ball the frames do not
    // show moving is thin evidence, not a lie (a faint click of a ball
    // lying against another): it is left out with the sounds whose cause
    // the frames do not show.
    if (sound.kind == ReplaySound::WALL && !mVenueWall)
        return fail("a wall sound in a venue without a wall");
    // Knocks sound between two boules only: the target ball plays none.
    if (sound.kind == ReplaySound::BALL && !balls[sound.ball].boule)
        return fail("a knock of a ball that is not a boule");
    return true;
}

bool CReplayMgr::ShowsItsCause(const ReplaySound& sound, const std::vector<BallTrack>& balls, uint32_t spacing) const
{
    const BallTrack& own = balls[sound.ball];
    const size_t n = own.places.size();
    if (spacing == 0 || n < 2)
        return false;
    const float dt = float(spacing) / 1000.0f;
    const size_t at = std::min<size_t>(sound.time / spacing, n - 1);
    const size_t reach = std::max<size_t>(kSoundFrames, (kCauseWindowMs + spacing - 1) / spacing);
    const size_t lo = at > reach ? at - reach : 0;
    const size_t hi = std::min(n - 1, at + reach);
    // The contact came within the game frame of its moment: its ball, or
    // for a knock the pair, moves in the samples around it.
    const size_t nearLo = at > kSoundFrames ? at - kSoundFrames + 1 : 1;
    const size_t nearHi = std::min(n - 1, at + kSoundFrames);
    auto movesNear = [&](const BallTrack& track) {
        for (size_t k = nearLo; k <= nearHi && k < track.places.size(); ++k)
            if (track.places[k] != track.places[k - 1])
                return true;
        return false;
    };
    // Samples within one game frame are equal steps on the line between its
    // two poses: a long game frame hides what happened in it, a hop, the
    // speed at the impact. There the frames bound no level.
    auto oneFrame = [&](const std::vector<Ogre::Vector3>& places, size_t k) {
        if (!SameStep(places, k))
            return false;
        // Steps first - 1 to last are equal; the walk stops once the run is
        // longer than a hidden frame, so a creep of hundreds of frames is
        // not walked again for every sample of every sound.
        const uint64_t most = (kLongestHiddenFrameMs + spacing) / spacing;
        size_t first = k, last = k;
        while (first > 2 && last - first + 2 <= most && SameStep(places, first - 1))
            --first;
        while (last + 1 < places.size() && last - first + 2 <= most && SameStep(places, last + 1))
            ++last;
        return uint64_t(last - first + 2) * spacing <= kLongestHiddenFrameMs + spacing;
    };
    auto coarse = [&](const BallTrack& track) {
        for (size_t k = lo + 1; k <= hi; ++k)
            if (oneFrame(track.places, k))
                return true;
        return false;
    };
    if (sound.kind == ReplaySound::WALL)
        return movesNear(own);
    // The balls in play around the moment, and each one's fastest step then.
    std::vector<const BallTrack*> near;
    for (size_t o = 0; o < balls.size(); ++o) {
        const BallTrack& track = balls[o];
        bool inPlay = o == sound.ball;
        for (size_t k = lo; k <= hi && !inPlay && track.places.size() == n; ++k)
            inPlay = InPlayAt(track, k);
        if (inPlay)
            near.push_back(&track);
    }
    std::vector<float> fastest(near.size(), 0.0f);
    for (size_t i = 0; i < near.size(); ++i)
        for (size_t k = lo + 1; k <= hi; ++k)
            fastest[i] = std::max(fastest[i], near[i]->places[k].distance(near[i]->places[k - 1]) / dt);
    std::vector<Ogre::Vector3> between(n);
    auto touch = [&](const BallTrack& x, const BallTrack& y, size_t from, size_t to) {
        for (size_t k = lo; k <= hi; ++k)
            between[k] = x.places[k] - y.places[k];
        return ComesWithin(between, lo, hi, from, to, kTouchDistance, spacing);
    };
    // The speeds the frames allow a ball around the moment: its own fastest
    // step, or what a ball it touches passes on to it (a ball struck from
    // rest, or stopped, within a sample moves faster than its samples show;
    // a struck ball may leave at up to twice its striker's speed), with the
    // margin of a mean over a sample.
    std::vector<size_t> group(near.size());
    for (size_t i = 0; i < near.size(); ++i)
        group[i] = i;
    auto root = [&group](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < near.size(); ++i)
        for (size_t j = i + 1; j < near.size(); ++j)
            if (root(i) != root(j) && touch(*near[i], *near[j], lo + 1, hi))
                group[root(i)] = root(j);
    std::vector<float> passed(near.size(), 0.0f);
    for (size_t i = 0; i < near.size(); ++i)
        passed[root(i)] = std::max(passed[root(i)], fastest[i]);
    auto allowed = [&](size_t i) {
        return kImpactSpeedMargin * std::max(fastest[i], STRUCK_SPEED_FACTOR * passed[root(i)]);
    };
    const size_t self = size_t(std::find(near.begin(), near.end(), &own) - near.begin());
    const float slack = CPhysicBallListener::LEVEL_SLACK;
    if (sound.kind == ReplaySound::GROUND) {
        // The listener sounds a landing as the ball meets the ground, at the
        // level of its speed then: the ball comes down around the moment (or,
        // within a long game frame, moves as the game judges its balls moving).
        bool down = false;
        for (size_t k = lo + 1; k <= hi; ++k) {
            const Ogre::Vector3 step = own.places[k] - own.places[k - 1];
            down = down || step.y < 0.0f || (oneFrame(own.places, k) && MovesAsTheGameJudgesIt(balls, sound.ball, k, dt));
        }
        const float s = allowed(self);
        const float top = CPhysicBallListener::Level(CPhysicBallListener::HitGroundFamily(), s * s).gain;
        return down && (coarse(own) || sound.gain <= top * slack);
    }
    if (sound.kind != ReplaySound::BALL)
        return true;
    // A knock: a second boule in play whose path comes within touching
    // distance of this one's in the samples of the moment's game frame, the
    // pair moving then, at a level no louder than the pair's fastest closing
    // step, or than what the balls they touch could pass on to one of them,
    // gives.
    for (size_t i = 0; i < near.size(); ++i) {
        const BallTrack& other = *near[i];
        if (i == self || !other.boule)
            continue;
        if (!movesNear(own) && !movesNear(other))
            continue;
        if (!touch(own, other, nearLo, nearHi))
            continue;
        float closing = 0.0f;
        for (size_t k = lo + 1; k <= hi; ++k)
            closing = std::max(closing, between[k].distance(between[k - 1]) / dt);
        const float s = kImpactSpeedMargin * std::max(closing, STRUCK_SPEED_FACTOR * passed[root(i)]);
        if (coarse(own) || coarse(other) || sound.gain <= CPhysicBallListener::ClickLevel(s * s, 1.0f).gain * slack)
            return true;
    }
    return false;
}

bool CReplayMgr::CheckBody(const CObjnet& in, std::vector<ReplaySound>* sounds, std::vector<ReplayRoll>* rolls,
                           uint32_t* playable, std::string* why) const
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    const int at = in.GetPosition();
    if (in.IsFailed() || !in.GetData() || at < 4 || at > in.GetSize())
        return fail("no body");
    // A reader of our own over the same bytes, so that nothing is consumed.
    CObjnet r;
    r.AttachBuffer(const_cast<unsigned char*>(in.GetData()) + at - 4, in.GetSize() - at + 4);
    const uint32_t word = r.ReadUInt();
    if (r.IsFailed())
        return fail("no record count");
    const uint32_t count = word & 0xFFFFu;
    const uint32_t stride = (word >> 16) + 1;
    if (count > 0 && count >= mCapacity)
        return fail("record count larger than the ring");
    // Any spacing a long throw needs up to the widest our sender writes,
    // but no replay longer than a throw.
    if (stride > MAX_STRIDE)
        return fail("frames spaced wider than a sender spaces them");
    const uint32_t spacing = stride * PERIOD_MS;
    if (uint64_t(count) * spacing > MAX_RECEIVED_STREAM_MS)
        return fail("frame spacing makes the throw longer than a throw lasts");
    // A ball is in play only when this machine saw it thrown, or when this
    // throw launches it: a body cannot bring a waiting ball into play.
    const KnownBalls known = mKnownBalls ? mKnownBalls() : KnownBalls{};
    auto seenThrown = [&known](uint32_t index) {
        return (index < known.states.size() && known.states[index] != CBall::STATE_NONE) ||
               int64_t(index) == known.thrown;
    };
    uint32_t blocks = 0;
    std::vector<bool> seen(mMatchBalls.size(), false);
    std::vector<BallTrack> tracks(mMatchBalls.size());
    bool soundsFollow = false, rollsFollow = false;
    while (r.HasMoreData()) {
        const uint32_t index = uint8_t(r.ReadByte());
        if (index == SOUNDS_MARK || index == ROLLS_MARK) {
            soundsFollow = index == SOUNDS_MARK;
            rollsFollow = index == ROLLS_MARK;
            break;
        }
        if (++blocks > MAX_BALL_BLOCKS)
            return fail("more ball blocks than a match has balls");
        char name[NAME_SIZE];
        r.ReadStringInto(name, sizeof(name));
        const int32_t state = r.ReadInt();
        r.ReadInt();   // visible and physics are read as flags: any value is one
        r.ReadInt();
        const float x = r.ReadFloat();
        const float y = r.ReadFloat();
        const float z = r.ReadFloat();
        if (r.IsFailed())
            return fail("truncated ball block");
        // Only the match's own balls may be moved: any other node (the
        // ground, the venue, a camera) would be hidden, moved or have its
        // static body handled as a ball's.
        const CKEMSceneNode* ball = MatchBall(index);
        name[NAME_SIZE - 1] = '\0';
        if (!ball || ball->getName() != name)
            return fail("a block names a node that is not that ball of the match");
        if (seen[index])
            return fail("a ball named twice");
        seen[index] = true;
        if (state < CBall::STATE_NONE || state > CBall::STATE_OUT)
            return fail("unknown ball state");
        if (state != CBall::STATE_NONE && !seenThrown(index))
            return fail("a ball this machine has not seen thrown is claimed in play");
        tracks[index].thrown = state != CBall::STATE_NONE;
        tracks[index].boule = CPhysicBallListener::IsBoule(name);
        tracks[index].final = Ogre::Vector3(x, y, z);
        if (!Within(mReach, x, y, z))
            return fail("a ball's place is not finite or out of the venue's reach");
        const uint32_t left = uint32_t(r.GetSize() - r.GetPosition());
        if (uint64_t(count) * kFrameBytes > left)
            return fail("record count larger than the frames received");
        for (uint32_t k = 0; k < count; ++k) {
            tracks[index].visible.push_back(r.ReadByte() == 1 ? 1 : 0);
            const float fx = r.ReadFloat();
            const float fy = r.ReadFloat();
            const float fz = r.ReadFloat();
            if (r.IsFailed())
                return fail("truncated frames");
            if (!Within(mReach, fx, fy, fz))
                return fail("a frame's place is not finite or out of the venue's reach");
            tracks[index].places.emplace_back(fx, fy, fz);
        }
    }
    if (soundsFollow) {
        std::string reason;
        if (!ReadSounds(r, count * spacing, spacing, tracks, sounds, &reason))
            return fail(reason.c_str());
        rollsFollow = r.HasMoreData() && uint8_t(r.ReadByte()) == ROLLS_MARK;
    } else if (sounds) {
        sounds->clear();
    }
    std::vector<ReplayRoll> readRolls;
    if (rollsFollow) {
        std::string reason;
        if (!ReplayRollDoor::Read(r, &readRolls, &reason))
            return fail(reason.c_str());
    }
    // The recorder is rebuilt from the body and sent on from it: a body
    // without some ball would leave that ball out of every later body.
    for (size_t i = 0; i < mMatchBalls.size(); ++i) {
        if (mMatchBalls[i] && !seen[i]) {
            if (why)
                *why = "ball " + std::to_string(i) + " of the match is missing";
            return false;
        }
    }
    uint32_t lastMove = 0;
    if (!CheckMotion(tracks, spacing, &lastMove, why))
        return false;
    // The thrower's throw ends once its balls have stood still for the rest
    // time: what a body shows after that is not played.
    const uint32_t rest = (BallsRest::kRestHoldMs + spacing - 1) / spacing;
    const uint32_t kept = count == 0 ? 0 : std::min(count, lastMove + 1 + std::max(rest, 1u));
    if (playable)
        *playable = kept;
    if (rolls) {
        std::vector<ReplayRollDoor::Ball> shown(tracks.size());
        for (size_t b = 0; b < tracks.size(); ++b)
            if (mMatchBalls[b])
                shown[b] = {tracks[b].thrown, &tracks[b].visible, &tracks[b].places};
        *rolls = ReplayRollDoor::Keep(readRolls, shown, {spacing, kept * spacing, mGroundHeight, mGravity});
    }
    if (sounds && kept < count) {
        const uint32_t length = kept * spacing;
        sounds->erase(std::remove_if(sounds->begin(), sounds->end(),
                                     [length](const ReplaySound& s) { return s.time >= length; }),
                      sounds->end());
    }
    return true;
}
