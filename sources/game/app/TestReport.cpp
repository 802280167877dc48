/*
 * Runs the end-to-end tests' channel. Report lines are appended to files in the directory named by
 * TAVIRELO_TEST_CONTROL, and the other test settings are parsed from the environment. One Channel,
 * created on first use and guarded by its mutex, holds the files. ReportFile reads the variable
 * once, so later changes to it are ignored. Most settings are read again on each call, but the
 * training throw is parsed once and cached.
 */
#include "TestReport.h"

#include <Platform.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// read marks that the variable was consulted, so an open is tried at most once even when it fails.
// A null file means reporting is off, and times may be null on its own.
struct Channel {
    bool read = false;
    std::string dir;
    FILE* file = nullptr;
    FILE* times = nullptr;
    std::chrono::steady_clock::time_point opened;
    std::mutex mutex;
};

Channel& TheChannel() {
    static Channel channel;
    return channel;
}

// Opened on first use, kept for the whole run (the stream is flushed per line).
FILE* ReportFile(Channel& channel) {
    // Only the first call opens. A failed open is never retried.
    if (!channel.read) {
        channel.read = true;
        const char* dir = std::getenv("TAVIRELO_TEST_CONTROL");
        if (dir && *dir) {
            channel.dir = dir;
            const std::string path = channel.dir + "/report.txt";
            // Appending lets several runs collect in one file.
            channel.file = std::fopen(path.c_str(), "a");
            if (!channel.file)
                PlatLog("TestReport: cannot open \"%s\": no test report", path.c_str());
            // Each line again with the wall-clock milliseconds since the channel
            // opened: a recording of the sound runs on that clock, not on the
            // game's fixed step.
            channel.times = std::fopen((channel.dir + "/report_times.txt").c_str(), "a");
            channel.opened = std::chrono::steady_clock::now();
        }
    }
    return channel.file;
}

}  // namespace

bool TestReportEnabled() {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> lock(channel.mutex);
    return ReportFile(channel) != nullptr;
}

void TestReport(const char* format, ...) {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> lock(channel.mutex);
    FILE* file = ReportFile(channel);
    if (!file)
        return;
    // vsnprintf cuts longer output to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // One event a line whatever the caller formatted.
    for (char* c = line; *c; ++c)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    std::fprintf(file, "%s\n", line);
    std::fflush(file);
    if (channel.times) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              channel.opened);
        // A line reads like "1500 lan port ...", where 1500 is milliseconds since the open.
        std::fprintf(channel.times, "%lld %s\n", static_cast<long long>(ms.count()), line);
        std::fflush(channel.times);
    }
}

int TestToss() {
    const char* toss = std::getenv("TAVIRELO_TEST_TOSS");
    if (!toss)
        return -1;
    // Only the exact texts "0" and "1" count, so " 1" or "01" give -1.
    if (std::strcmp(toss, "0") == 0)
        return 0;
    if (std::strcmp(toss, "1") == 0)
        return 1;
    return -1;
}

int TestTargetScore(int normal) {
    const char* target = std::getenv("TAVIRELO_TEST_TARGET");
    if (!target)
        return normal;
    char* end = nullptr;
    const long value = std::strtol(target, &end, 10);
    // "7" gives 7, while "", "7x" and "14" all give normal.
    return (end != target && *end == '\0' && value >= 1 && value <= 13) ? static_cast<int>(value) : normal;
}

bool TestFixedSeed(unsigned& seed) {
    const char* text = std::getenv("TAVIRELO_TEST_SEED");
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Trailing characters reject the value, so "12a" leaves seed unchanged and returns false.
    if (*end != '\0')
        return false;
    seed = static_cast<unsigned>(value);
    return true;
}

bool TestAutoplay() {
    const char* autoplay = std::getenv("TAVIRELO_TEST_AUTOPLAY");
    return autoplay && std::strcmp(autoplay, "1") == 0;
}

const char* TestLanName() {
    const char* name = std::getenv("TAVIRELO_TEST_LAN_NAME");
    return name && *name ? name : nullptr;
}

namespace {

// Level and angle of TAVIRELO_TEST_TRAINING_THROW, read once.
struct TrainingThrow {
    int level = kTestThrowOff;
    int angle = 2;
};

const TrainingThrow& TheTrainingThrow() {
    // Parsed on first use only. "3,1" gives level 3 and angle 1, and "3" gives angle 2. "11" is
    // out of range, so the level stays kTestThrowOff.
    static const TrainingThrow setting = [] {
        TrainingThrow read;
        const char* text = std::getenv("TAVIRELO_TEST_TRAINING_THROW");
        if (!text || !*text)
            return read;
        char* end = nullptr;
        const long level = std::strtol(text, &end, 10);
        long angle = 2;
        bool good = end != text && level >= -1 && level <= 10;
        if (good && *end == ',') {
            const char* next = end + 1;
            angle = std::strtol(next, &end, 10);
            good = end != next && angle >= 1 && angle <= 3;
        }
        // The check on *end also rejects text after the angle, as in "3,1x".
        if (!good || *end != '\0') {
            PlatLog("TestReport: TAVIRELO_TEST_TRAINING_THROW \"%s\" is not <level>[,<angle>]: ignored", text);
            return read;
        }
        read.level = static_cast<int>(level);
        read.angle = static_cast<int>(angle);
        return read;
    }();
    return setting;
}

}  // namespace

int TestTrainingThrowLevel() { return TheTrainingThrow().level; }

int TestTrainingThrowAngle() { return TheTrainingThrow().angle; }

const char* TestControlDir() {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> lock(channel.mutex);
    ReportFile(channel);
    // Returns "" when report.txt did not open, even if the directory was set. The pointer stays
    // valid because dir is only assigned on the first read.
    return channel.file ? channel.dir.c_str() : "";
}
