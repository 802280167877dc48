// The door of the LAN ball-position body: the body read whole, field by
// field, against the bounds the game writes it within.
#include "CReplayDoor.h"

#include "ReplayPath.h"
#include "ReplayRollDoor.h"

#include <CBall.h>
#include <CObjnet.h>
#include <CPhysicBallListener.h>
#include <ImpactPace.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace ReplayPath;
using namespace ReplayBody;

namespace {

bool Finite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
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

bool Fail(std::string* why, const char* text)
{
    if (why)
        *why = text;
    return false;
}

const char* KindName(uint8_t kind)
{
    return kind == ReplaySound::BALL ? "knock" : kind == ReplaySound::WALL ? "wall sound" : "landing";
}

}  // namespace

CReplayDoor::CReplayDoor(Bounds bounds) : mBounds(std::move(bounds))
{
    ThrowLimits& limits = mBounds.limits;
    if (!(limits.topLaunchSpeed >= 0.0f && limits.topLaunchSpeed < 1e5f && limits.gravity >= 0.0f &&
          limits.gravity < 1e5f))
        limits = ThrowLimits{};
}

Ogre::AxisAlignedBox CReplayDoor::ReachOf(const Ogre::AxisAlignedBox& venue)
{
    Ogre::AxisAlignedBox reach;
    if (!venue.isFinite() || !Finite(venue.getMinimum()) || !Finite(venue.getMaximum()))
        return reach;
    const Ogre::Vector3 margin(kBallReachM);
    reach.setExtents(venue.getMinimum() - margin, venue.getMaximum() + margin);
    return reach;
}

bool CReplayDoor::ReadBlocks(CObjnet& r, uint32_t count, std::vector<Track>& tracks, std::vector<bool>& seen,
                             std::string* why) const
{
    const std::vector<std::string>& balls = mBounds.balls;
    const KnownBalls& known = mBounds.known;
    // A ball is in play only when this machine saw it thrown, or when this
    // throw launches it: a body cannot bring a waiting ball into play.
    auto seenThrown = [&known](uint32_t index) {
        return (index < known.states.size() && known.states[index] != CBall::STATE_NONE) ||
               int64_t(index) == known.thrown;
    };
    uint32_t blocks = 0;
    seen.assign(balls.size(), false);
    while (r.HasMoreData()) {
        // The sound and roll sections follow the blocks; their marks are no
        // ball's index.
        const uint8_t next = r.GetData()[r.GetPosition()];
        if (next == kSoundsMark || next == kRollsMark)
            break;
        const uint32_t index = uint8_t(r.ReadByte());
        if (++blocks > kMaxBallBlocks)
            return Fail(why, "more ball blocks than a match has balls");
        char name[kNameSize];
        r.ReadStringInto(name, sizeof(name));
        const int32_t state = r.ReadInt();
        r.ReadInt();   // visible and physics are read as flags: any value is one
        r.ReadInt();
        const float x = r.ReadFloat();
        const float y = r.ReadFloat();
        const float z = r.ReadFloat();
        if (r.IsFailed())
            return Fail(why, "truncated ball block");
        // Only the match's own balls may be moved: any other node (the
        // ground, the venue, a camera) would be hidden, moved or have its
        // static body handled as a ball's.
        name[kNameSize - 1] = '\0';
        if (index >= balls.size() || balls[index].empty() || balls[index] != name)
            return Fail(why, "a block names a node that is not that ball of the match");
        if (seen[index])
            return Fail(why, "a ball named twice");
        seen[index] = true;
        if (state < CBall::STATE_NONE || state > CBall::STATE_OUT)
            return Fail(why, "unknown ball state");
        if (state != CBall::STATE_NONE && !seenThrown(index))
            return Fail(why, "a ball this machine has not seen thrown is claimed in play");
        Track& track = tracks[index];
        track.thrown = state != CBall::STATE_NONE;
        track.boule = CPhysicBallListener::IsBoule(name);
        track.final = Ogre::Vector3(x, y, z);
        if (!Within(mBounds.reach, x, y, z))
            return Fail(why, "a ball's place is not finite or out of the venue's reach");
        const uint32_t left = uint32_t(r.GetSize() - r.GetPosition());
        if (uint64_t(count) * kFrameBytes > left)
            return Fail(why, "record count larger than the frames received");
        for (uint32_t k = 0; k < count; ++k) {
            track.visible.push_back(r.ReadByte() == 1 ? 1 : 0);
            const float fx = r.ReadFloat();
            const float fy = r.ReadFloat();
            const float fz = r.ReadFloat();
            if (r.IsFailed())
                return Fail(why, "truncated frames");
            if (!Within(mBounds.reach, fx, fy, fz))
                return Fail(why, "a frame's place is not finite or out of the venue's reach");
            track.places.emplace_back(fx, fy, fz);
        }
    }
    return true;
}

bool CReplayDoor::ReadSounds(CObjnet& r, uint32_t length, uint32_t spacing, const std::vector<Track>& tracks,
                             std::vector<ReplaySound>& read, std::string* why) const
{
    r.ReadByte();   // the section's mark
    const uint32_t count = r.ReadUInt();
    if (r.IsFailed())
        return Fail(why, "truncated sounds");
    if (count > kMaxSounds)
        return Fail(why, "more sounds than a throw keeps");
    if (uint64_t(count) * kSoundBytes > uint64_t(r.GetSize() - r.GetPosition()))
        return Fail(why, "sound count larger than the sounds received");
    const float slack = CPhysicBallListener::LEVEL_SLACK;
    for (uint32_t k = 0; k < count; ++k) {
        ReplaySound s;
        ReplayBody::ReadRecord(r, s);
        if (r.IsFailed())
            return Fail(why, "truncated sounds");
        if (s.time > length)
            return Fail(why, "a sound after the end of the throw");
        if (s.kind > ReplaySound::WALL)
            return Fail(why, "unknown sound kind");
        if (s.ball >= mBounds.balls.size() || mBounds.balls[s.ball].empty() || s.ball >= tracks.size())
            return Fail(why, "a sound of a ball the match does not have");
        // The listener plays a ball's contacts only while the ball is in
        // play: thrown, and shown (a ball out of play is hidden at once).
        const Track& track = tracks[s.ball];
        const size_t frame = spacing > 0 ? std::min<size_t>(s.time / spacing, track.visible.size()) : 0;
        if (!InPlayAt(track, frame))
            return Fail(why, "a sound of a ball not in play");
        // NaN fails every comparison; a hair of slack for the float steps
        // the thrower's level took.
        const CPhysicBallListener::ImpactBounds bounds = CPhysicBallListener::Bounds(ReplaySound::Kind(s.kind));
        if (!(s.gain >= 0.0f && s.gain <= bounds.gainMax * slack))
            return Fail(why, "a sound's gain is not finite or louder than the game plays it");
        if (!(s.pitch >= bounds.pitchMin / slack && s.pitch <= bounds.pitchMax * slack))
            return Fail(why, "a sound's pitch is not finite or out of the game's range");
        // No throw of ours makes these, whatever its frames show.
        if (s.kind == ReplaySound::WALL && !mBounds.wall)
            return Fail(why, "a wall sound in a venue without a wall");
        // Knocks sound between two boules only: the target ball plays none.
        if (s.kind == ReplaySound::BALL && !track.boule)
            return Fail(why, "a knock of a ball that is not a boule");
        read.push_back(s);
    }
    if (r.HasMoreData() && r.GetData()[r.GetPosition()] != kRollsMark)
        return Fail(why, "data after the sounds");
    return true;
}

bool CReplayDoor::CheckMotion(const std::vector<Track>& tracks, uint32_t spacing, uint32_t* lastMove,
                              std::string* why) const
{
    *lastMove = 0;
    const ThrowLimits& limits = mBounds.limits;
    const float dt = float(spacing) / 1000.0f;
    for (size_t b = 0; b < tracks.size(); ++b) {
        const Track& ball = tracks[b];
        for (size_t k = 1; k < ball.places.size(); ++k) {
            const Ogre::Vector3 step = ball.places[k] - ball.places[k - 1];
            if (step == Ogre::Vector3::ZERO)
                continue;
            // A ball in the hand, not thrown yet, or out of play is out of the
            // simulation and hidden: it stands where it is.
            if (!ball.thrown)
                return Fail(why, "a ball not thrown moves in the frames");
            if (!ball.visible[k - 1] && !ball.visible[k])
                return Fail(why, "a ball out of play moves in the frames");
            // Reach keeps every place finite: so is the step. Only a fall
            // grows with the throw's time.
            const float level = Ogre::Vector2(step.x, step.z).length();
            const float vertical = step.y > 0.0f ? limits.MaxRiseSpeed() : limits.MaxFallSpeed(float(k) * dt);
            if (!(level <= limits.MaxLevelSpeed() * dt && std::fabs(step.y) <= vertical * dt))
                return Fail(why, "a ball moves faster than a throw can");
            if (MovesAsTheGameJudgesIt(tracks, b, k, dt))
                *lastMove = std::max(*lastMove, uint32_t(k));
        }
    }
    if (!LeavesItsLastFrameAtItsFinalPlace(tracks, spacing))
        return Fail(why, "a ball's final place is not where its last frame leaves it");
    return true;
}

bool CReplayDoor::LeavesItsLastFrameAtItsFinalPlace(const std::vector<Track>& tracks, uint32_t spacing) const
{
    // The sender samples the capture's grid up to the throw's end, so its
    // last sample may fall up to a grid step short of the place the ball
    // was sent at: the ball may have gone on from there at its own pace of
    // the last frames, or at what a ball meeting it then passed on (a ball
    // knocked out of play as the throw's last move). A hair for the float
    // steps.
    const float dt = float(spacing) / 1000.0f;
    std::vector<float> pace(tracks.size(), 0.0f);
    for (size_t b = 0; b < tracks.size(); ++b) {
        const Path& places = tracks[b].places;
        if (!places.empty())
            pace[b] = FastestStep(places, places.size() > kPaceSteps ? places.size() - kPaceSteps : 1,
                                  places.size() - 1);
    }
    for (size_t b = 0; b < tracks.size(); ++b) {
        const Track& ball = tracks[b];
        if (ball.places.empty())
            continue;
        const Ogre::Vector3 last = ball.places.back();
        float gone = pace[b];
        for (size_t o = 0; o < tracks.size(); ++o) {
            const float passed = ThrowLimits::kStruckSpeedFactor * pace[o];
            if (o != b && ball.thrown && tracks[o].thrown && tracks[o].places.size() == ball.places.size() &&
                tracks[o].places.back().distance(last) <= kTouchDistance + kSampleSpeedMargin * passed)
                gone = std::max(gone, passed);
        }
        const float slack = kSampleSpeedMargin * gone + 2.0f * mBounds.limits.gravity * dt * dt +
                            BallsRest::kRestSpeed * dt + 0.001f;
        if (!(ball.final.distance(last) <= slack))
            return false;
    }
    return true;
}

void CReplayDoor::Admit(std::vector<ReplaySound> read, const std::vector<Track>& judged, Body* body) const
{
    auto leaveOut = [body](const ReplaySound& s, const char* rule) {
        body->leftOut.push_back({s, rule});
        PlatLog("CReplayDoor: a peer's %s of ball %u at %u ms left out: %s", KindName(s.kind), unsigned(s.ball),
                unsigned(s.time), rule);
    };
    // The thrower's listeners played its sounds under the same pace on the
    // same moments, so a whole throw passes; what it refuses is a body the
    // game never makes. Left out rather than refused: the rest of the throw
    // is still the thrower's.
    std::stable_sort(read.begin(), read.end(), [](const ReplaySound& x, const ReplaySound& y) { return x.time < y.time; });
    ImpactPace pace;
    body->sounds.clear();
    const uint32_t length = body->playable * body->spacing;
    for (const ReplaySound& s : read) {
        if (const char* rule = CauseMissing(s, judged, body->spacing))
            leaveOut(s, rule);
        else if (!pace.Admit(s.time, s.ball, s.kind == ReplaySound::BALL, s.gain))
            leaveOut(s, "closer to the sounds before it than the game plays them");
        else if (s.time >= length && body->playable < body->count)
            leaveOut(s, "after the throw's rest");
        else
            body->sounds.push_back(s);
    }
}

bool CReplayDoor::Read(const CObjnet& in, Body* body, std::string* why) const
{
    const int at = in.GetPosition();
    if (in.IsFailed() || !in.GetData() || at < 4 || at > in.GetSize())
        return Fail(why, "no body");
    // A reader of our own over the same bytes, so that nothing is consumed.
    CObjnet r;
    r.AttachBuffer(const_cast<unsigned char*>(in.GetData()) + at - 4, in.GetSize() - at + 4);
    const uint32_t word = r.ReadUInt();
    if (r.IsFailed())
        return Fail(why, "no record count");
    const uint32_t count = word & 0xFFFFu;
    const uint32_t stride = (word >> 16) + 1;
    if (count > 0 && count >= kCapacity)
        return Fail(why, "record count larger than the ring");
    // Any spacing a long throw needs up to the widest our sender writes,
    // but no replay longer than a throw.
    if (stride > kMaxStride)
        return Fail(why, "frames spaced wider than a sender spaces them");
    const uint32_t spacing = stride * kPeriodMs;
    if (uint64_t(count) * spacing > kMaxReceivedStreamMs)
        return Fail(why, "frame spacing makes the throw longer than a throw lasts");
    Body read;
    read.count = count;
    read.spacing = spacing;
    read.tracks.resize(mBounds.balls.size());
    std::vector<bool> seen;
    if (!ReadBlocks(r, count, read.tracks, seen, why))
        return false;
    std::vector<ReplaySound> sounds;
    if (r.HasMoreData() && r.GetData()[r.GetPosition()] == kSoundsMark &&
        !ReadSounds(r, count * spacing, spacing, read.tracks, sounds, why))
        return false;
    // The rolls, last, read by a reader of their own and held to the frames.
    std::vector<ReplayRoll> rolls;
    if (r.HasMoreData()) {
        r.ReadByte();   // the section's mark
        if (!ReplayRollDoor::Read(r, &rolls, why))
            return false;
    }
    // The recorder is rebuilt from the body and sent on from it: a body
    // without some ball would leave that ball out of every later body.
    for (size_t i = 0; i < mBounds.balls.size(); ++i) {
        if (!mBounds.balls[i].empty() && !seen[i]) {
            if (why)
                *why = "ball " + std::to_string(i) + " of the match is missing";
            return false;
        }
    }
    uint32_t lastMove = 0;
    if (!CheckMotion(read.tracks, spacing, &lastMove, why))
        return false;
    if (!body)
        return true;
    // The thrower's throw ends once its balls have stood still for the rest
    // time: what a body shows after that is not played.
    const uint32_t rest = (BallsRest::kRestHoldMs + spacing - 1) / spacing;
    read.playable = count == 0 ? 0 : std::min(count, lastMove + 1 + std::max(rest, 1u));
    // The throw ended within a sample's time after its last sample, each
    // ball where its block leaves it (held to that above): a sound or roll
    // of those last moments has its cause between the two.
    std::vector<Track> judged = read.tracks;
    for (Track& track : judged) {
        if (!track.places.empty()) {
            track.places.push_back(track.final);
            track.visible.push_back(track.visible.back());
        }
    }
    Admit(std::move(sounds), judged, &read);
    std::vector<ReplayRollDoor::Ball> shown(judged.size());
    for (size_t b = 0; b < judged.size(); ++b)
        if (!mBounds.balls[b].empty())
            shown[b] = {judged[b].thrown, &judged[b].visible, &judged[b].places};
    read.rolls = ReplayRollDoor::Keep(rolls, shown,
                                      {spacing, read.playable * spacing, mBounds.groundHeight, mBounds.limits.gravity});
    *body = std::move(read);
    return true;
}
