// The driver's time limits as TAVIRELO_E2E_TIME_SCALE stretches them: a
// sanitized run sets it, every other run leaves the limits as written. Its
// reading of a game's report as the game writes it, a piece at a time.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// The report as the game leaves it between two reads: cut anywhere, a line
// half written included.
TEST(Report, ReadOnWhereTheLastReadEndedItHoldsEveryLineOnceAndALineCutInTwoWhole) {
    e2e::GameRun game("report_reading");
    const auto append = [&](const char* text) {
        std::ofstream(game.ControlDir() / "report.txt", std::ios::app | std::ios::binary) << text;
    };
    append("mode 7\nturn 0 comp");
    EXPECT_EQ(game.Lines(), (std::vector<std::string>{"mode 7", "turn 0 comp"}));
    EXPECT_FALSE(game.WaitFor("^turn 0 computer$", 0));
    append("uter\n\nscore 1 0\n");
    EXPECT_EQ(game.Lines(), (std::vector<std::string>{"mode 7", "turn 0 computer", "", "score 1 0"}));
    std::string line;
    EXPECT_TRUE(game.WaitFor("^turn 0 ", 0, &line));
    EXPECT_EQ(line, "turn 0 computer");
    EXPECT_FALSE(game.WaitFor("^mode 7$", 0)) << "a line consumed came again";
    EXPECT_TRUE(game.Saw("^mode 7$"));
    append("final 1 0");
    EXPECT_TRUE(game.WaitFor("^score 1 0$", 0));
    EXPECT_TRUE(game.WaitFor("^final 1 0$", 0));
    EXPECT_EQ(game.Lines().size(), 5u);
}

}  // namespace
