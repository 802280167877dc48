// The driver's time limits as TAVIRELO_E2E_TIME_SCALE stretches them: a
// sanitized run sets it, every other run leaves the limits as written.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

const char kScale[] = "TAVIRELO_E2E_TIME_SCALE";

double LimitSeconds(double seconds) { return std::chrono::duration<double>(e2e::Limit(seconds)).count(); }

class TimeScale : public ::testing::Test {
protected:
    void TearDown() override { unsetenv(kScale); }
};

TEST_F(TimeScale, AScaleSetMultipliesEveryLimitAndNoneLeavesThemAsWritten) {
    unsetenv(kScale);
    EXPECT_DOUBLE_EQ(LimitSeconds(300), 300.0);
    const struct {
        const char* scale;
        double seconds;
    } kCases[] = {{"4", 1200.0}, {"2.5", 750.0}, {"0.5", 150.0}};
    for (const auto& c : kCases) {
        setenv(kScale, c.scale, 1);
        EXPECT_NEAR(LimitSeconds(300), c.seconds, 1e-6) << c.scale;
        const double ahead =
            std::chrono::duration<double>(e2e::Deadline(300) - std::chrono::steady_clock::now()).count();
        EXPECT_NEAR(ahead, c.seconds, 1.0) << c.scale;
    }
}

TEST_F(TimeScale, AScaleThatIsNoPositiveNumberLeavesTheLimitsAsWritten) {
    for (const char* scale : {"", "0", "-4", "four", "4x", "nan", "inf", "1e9"}) {
        setenv(kScale, scale, 1);
        EXPECT_DOUBLE_EQ(LimitSeconds(300), 300.0) << '"' << scale << '"';
    }
}

}  // namespace
