// The LAN ball-position body as its writer (the recorder) and its door (the
// checks a peer's body passes before it is read) both see it.
#pragma once

#include <cstdint>

namespace ReplayWire {

// Bytes of one sent frame: visible byte + three floats.
constexpr uint32_t kFrameBytes = 13;
// Bytes of one sent sound: time, kind, ball, gain, pitch; and of the
// section's mark and count.
constexpr uint32_t kSoundBytes = 14;
constexpr uint32_t kSoundsHeadBytes = 5;

}  // namespace ReplayWire
