// Every message revision this game has shipped, with the fingerprints of
// what its writers put on the wire (the CRC-32 of the layout tests' fixed
// messages). A line is never edited once written: a change of the messages
// raises NET_PROTOCOL_REVISION, pins the new fingerprints beside it and adds
// a line here. The layout tests fail until all three agree.
#pragma once

#include <NetMessages.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

struct NetLayoutPin {
    uint32_t revision;
    uint32_t session;     // the session's own messages, their records included
    uint32_t ballsBody;   // a throw's ball-position body
    uint32_t throws;      // a throw's launch message and presets
};

constexpr NetLayoutPin kNetLayoutHistory[] = {
    {2, 0xd0bc0902u, 0x16b80612u, 0x96972a97u},
    {3, 0x54fc020du, 0xb11c6282u, 0x96972a97u},
    {4, 0x04289c1eu, 0xb11c6282u, 0x96972a97u},
};

// This revision's line; null when it has none yet.
inline const NetLayoutPin* PinOfThisRevision() {
    for (const NetLayoutPin& pin : kNetLayoutHistory)
        if (pin.revision == NET_PROTOCOL_REVISION)
            return &pin;
    return nullptr;
}

// CRC-32 (the message type ids' own) over bytes, continued from crc.
inline uint32_t LayoutCrc(const unsigned char* bytes, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace nettest
