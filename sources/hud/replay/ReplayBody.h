// The LAN ball-position body as its writer (the recorder) and its door (the
// reader that checks a peer's body) both see it: its layout, the bounds the
// game writes it within, and the sounds it carries.
#pragma once

#include <BallsRest.h>

#include <cstddef>
#include <cstdint>

// One impact sound the thrower's machine played during a capture: its peers
// play it at the same moment of the replay, at the same level.
struct ReplaySound {
    enum Kind : uint8_t { GROUND = 0, BALL = 1, WALL = 2 };
    uint32_t time;   // ms since the capture start
    uint8_t kind;
    uint8_t ball;    // ball index of the ball whose contact it was
    float gain;
    float pitch;
};

// What a ball's rolling sound did on the thrower's machine during a capture:
// its peers play the roll from this record, never from the places.
struct ReplayRoll {
    // LEVEL: heard at gain and pitch from then on (started when silent);
    // HOP: the ball left the ground, the roll fades after the hop allowance
    // unless a LEVEL comes first; END: the roll fades now.
    enum Kind : uint8_t { LEVEL = 0, HOP = 1, END = 2 };
    uint32_t time;   // ms since the capture start
    uint8_t kind;
    uint8_t ball;    // ball index
    float gain;      // LEVEL only; 0 otherwise
    float pitch;
};

namespace ReplayBody {

// Frames a capture holds; a body's record count stays below it.
constexpr uint32_t kCapacity = 1000;
// The capture's grid: a body's spacing is a whole number of these.
constexpr uint32_t kPeriodMs = 16;
// A ball's name as the body carries it, cut to this many bytes.
constexpr int kNameSize = 128;
// A match has 13 balls at most; a body naming more is not from a match.
constexpr uint32_t kMaxBallBlocks = 16;
// The widest the sender spaces its frames, in kPeriodMs: a body spaced
// wider is not our game's.
constexpr uint32_t kMaxStride = 64;
// No throw outlasts the thrower's settle limit: the frames sent span at
// most this (count x spacing), whatever the capture held.
constexpr uint32_t kMaxStreamMs = BallsRest::kSettleLimitMs;
// A received throw lasts no longer than a throw can; the margin takes the
// frame grid's rounding.
constexpr uint32_t kMaxReceivedStreamMs = kMaxStreamMs + 1000;
// How far from the venue a ball of a throw can be: one that rolls off the
// ground falls until the thrower's settle limit (30 s, about 4.4 km).
constexpr float kBallReachM = 5000.0f;
// A throw makes a few landings and knocks; a body carrying more is a flood.
constexpr uint32_t kMaxSounds = 128;
// Marks the sound section after the ball blocks: no ball has this index.
constexpr uint8_t kSoundsMark = 0xFF;
// Marks the roll section, last: after the ball blocks or the sounds.
constexpr uint8_t kRollsMark = 0xFE;
// The roll changes a recorded throw keeps: a start, a hop and an end per
// roll, and a level each time the ear could tell it from the last one kept
// (CReplayMgr's steps). Room is kept for every sounding roll's last level
// and its end, so every roll recorded ends where the thrower's did.
constexpr uint32_t kMaxRolls = 512;

// Bytes of one sent frame: visible byte + three floats.
constexpr uint32_t kFrameBytes = 13;
// Bytes of one sent sound: time, kind, ball, gain, pitch; and of the
// section's mark and count.
constexpr uint32_t kSoundBytes = 14;
constexpr uint32_t kSoundsHeadBytes = 5;
// Bytes of one sent roll change: time, kind, ball, gain, pitch; and of the
// section's mark and count.
constexpr uint32_t kRollBytes = 14;
constexpr uint32_t kRollsHeadBytes = 5;

// A sound and a roll change go as the same record: time, kind, ball, gain,
// pitch (kSoundBytes, kRollBytes). `In` and `Out` are the body's reader and
// writer; a short read leaves `in` failed, for the caller to see.
template <typename Record, typename In>
void ReadRecord(In& in, Record& record)
{
    record.time = in.ReadUInt();
    record.kind = uint8_t(in.ReadByte());
    record.ball = uint8_t(in.ReadByte());
    record.gain = in.ReadFloat();
    record.pitch = in.ReadFloat();
}
template <typename Record, typename Out>
void WriteRecord(Out& out, const Record& record)
{
    out.WriteUInt(record.time);
    out.WriteByte(record.kind);
    out.WriteByte(record.ball);
    out.WriteFloat(record.gain);
    out.WriteFloat(record.pitch);
}

// How fast a throw moves a ball: the fastest launch of the match's throw
// limits, and its gravity.
struct ThrowLimits {
    // A lighter ball struck head on leaves at up to twice its striker's
    // speed.
    static constexpr float kStruckSpeedFactor = 2.0f;
    // A sample may hold one physics step more than its share of time.
    static constexpr float kSpeedMargin = 1.5f;

    float topLaunchSpeed = 0.0f;   // m/s; 0: no ball may move
    float gravity = 0.0f;          // m/s²

    // Across the ground's plane, and up: gravity adds nothing there (a ball
    // rises no faster than a throw leaves the hand).
    float MaxLevelSpeed() const { return kSpeedMargin * kStruckSpeedFactor * topLaunchSpeed; }
    float MaxRiseSpeed() const { return MaxLevelSpeed(); }
    // Down, `seconds` into the throw.
    float MaxFallSpeed(float seconds) const
    {
        return kSpeedMargin * (kStruckSpeedFactor * topLaunchSpeed + gravity * (seconds > 0.0f ? seconds : 0.0f));
    }
};

// A ball of a body is in play at frame f (of n) when it is thrown and shown
// then or in the frame before: the frame at a moment may already show hidden
// the ball that made it. `shown(k)` tells whether frame k shows it.
template <typename Shown>
bool InPlayAt(bool thrown, size_t f, size_t n, const Shown& shown)
{
    return thrown && ((f < n && shown(f)) || (f > 0 && f - 1 < n && shown(f - 1)));
}

}  // namespace ReplayBody
