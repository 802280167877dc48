// Small helpers the network manager's files share.
#pragma once

#include "CNetMgr.h"

#include <cstdint>

namespace netmgr {

// True once more than limit ms have passed since the stamp. A stamp taken
// after `now` (a slot activated later in the same frame) counts as no time
// at all, never as an unsigned wrap of 49 days.
inline bool Elapsed(uint32_t since, uint32_t limit, uint32_t now) {
    const int32_t elapsed = int32_t(now - since);
    return elapsed > 0 && uint32_t(elapsed) > limit;
}

inline bool ValidSlotIndex(int64_t index) { return index >= 0 && index < CNetMgr::SLOT_COUNT; }

}  // namespace netmgr
