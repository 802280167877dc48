// The toss's wait for the other machines of a LAN match: a machine whose
// person holds the pause is late by the silence since its last word about
// it, never by the pause itself; one that says nothing is parted from at
// the bound, as before.
#include <CQMGMTossState.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

const uint32_t kNone = UINT32_MAX;   // no pause word in this match

struct Case {
    const char* what;
    uint32_t awaited;
    uint32_t waited;
    std::map<int, uint32_t> wordAges;   // slot -> age of its last pause word
    uint32_t late;
    bool overOthers;
    uint32_t paused;
};

}  // namespace

TEST(TossPause, AMachineIsLateByItsSilenceNotByItsPause) {
    const Case cases[] = {
        {"within the bound nobody is late", 1u << 1, 29999, {}, 0, false, 0},
        {"a silent client at the bound", 1u << 1, 30000, {}, 1u << 1, false, 0},
        {"a silent host past the grace", 1u << 0, 40000, {}, 1u << 0, true, 0},
        {"45 s in a pause still heard", 1u << 1, 45000, {{1, 2000}}, 0, false, 1u << 1},
        {"10 s after the pause ended", 1u << 1, 55000, {{1, 10000}}, 0, false, 0},
        {"frozen in the pause: silent 30 s", 1u << 1, 80000, {{1, 30000}}, 1u << 1, false, 0},
        {"frozen in the pause past the grace", 1u << 2, 90000, {{2, 40000}}, 1u << 2, true, 0},
        {"the paused one spared, the silent one not", (1u << 1) | (1u << 2), 31000, {{1, 500}}, 1u << 2, false,
         1u << 1},
        {"a word of a machine not awaited changes nothing", 1u << 1, 31000, {{2, 500}}, 1u << 1, false, 0},
        {"an old word spares only as long as the wait", 1u << 1, 30000, {{1, kNone - 1}}, 1u << 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t paused = 0xFFu;
        const CQMGMTossState::TossLateness got = CQMGMTossState::JudgeLateness(
            c.awaited, c.waited,
            [&c](int slot) {
                const auto it = c.wordAges.find(slot);
                return it == c.wordAges.end() ? kNone : it->second;
            },
            &paused);
        EXPECT_EQ(got.late, c.late);
        EXPECT_EQ(got.overOthers, c.overOthers);
        EXPECT_EQ(paused, c.paused);
    }
}
