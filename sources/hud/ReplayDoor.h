// The LAN ball-position body as its writer (the recorder) and its door (the
// checks a peer's body passes before it is read) both see it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ReplayBody {

// Bytes of one sent frame: visible byte + three floats.
constexpr uint32_t kFrameBytes = 13;
// Bytes of one sent sound: time, kind, ball, gain, pitch; and of the
// section's mark and count.
constexpr uint32_t kSoundBytes = 14;
constexpr uint32_t kSoundsHeadBytes = 5;

// A ball of a body is in play at frame f (of n) when it is thrown and shown
// then or in the frame before: the frame at a moment may already show hidden
// the ball that made it. `shown(k)` tells whether frame k shows it.
template <typename Shown>
bool InPlayAt(bool thrown, size_t f, size_t n, const Shown& shown)
{
    return thrown && ((f < n && shown(f)) || (f > 0 && f - 1 < n && shown(f - 1)));
}

}  // namespace ReplayBody
