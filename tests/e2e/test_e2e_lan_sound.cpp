// What the players of a LAN match hear, recorded on both machines through
// OpenAL Soft's wave writer (a configuration file of each run's own): every
// ball throw lands with a sound on the machine that threw it and on the one
// that is shown it from the thrower's places. Two computer sides, loopback
// only, the first mene.
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const unsigned kSeed = 20261212;
const int kRate = 22050;            // the game's sound files' rate
const double kLandingDb = -50.0;    // dBFS: a landing is far louder
// A menu sound's stretch from its report line: the clicks last under a second.
const double kMenuSoundMargin = 0.3, kMenuSoundLength = 2.0;   // s

// The run records what it plays as mono float samples at kRate.
fs::path RecordTo(e2e::GameRun& game) {
    const fs::path wave = game.Root() / "recording.wav";
    const fs::path conf = game.Root() / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = float32\nfrequency = " << kRate
                        << "\n[wave]\nfile = " << wave.string() << "\n";
    game.Env("ALSOFT_CONF", conf.string());
    game.Env("ALSOFT_DRIVERS", "wave");
    game.Env("TAVIRELO_TEST_REAL_TIME", "1");
    return wave;
}

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The samples of the data chunk (RecordTo's format); a writer that never
// closed its file leaves a size of 0 or past the end: read to the end.
std::vector<float> ReadSamples(const fs::path& file) {
    const std::string bytes = e2e::ReadFile(file);
    std::vector<float> samples;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
        return samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        size_t size = Le32(bytes, at + 4);
        const size_t body = at + 8;
        if (bytes.compare(at, 4, "data") == 0) {
            if (size == 0 || body + size > bytes.size())
                size = bytes.size() - body;
            samples.resize(size / 4);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 4);
            return samples;
        }
        at = body + size + (size & 1);
    }
    return samples;
}

// The loudest sample in [from, to] s outside the stretches given (menu
// sounds, which the report names).
double PeakDb(const std::vector<float>& samples, double from, double to,
              const std::vector<std::pair<double, double>>& skip) {
    float peak = 0.0f;
    const size_t end = std::min(samples.size(), size_t(std::max(0.0, to) * kRate));
    for (size_t i = size_t(std::max(0.0, from) * kRate); i < end; ++i) {
        const double at = double(i) / kRate;
        bool skipped = false;
        for (const auto& s : skip)
            skipped = skipped || (at >= s.first && at < s.second);
        if (!skipped)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak > 0.0f ? 20.0 * std::log10(peak) : -1000.0;
}

struct Throw {
    int side = -1;
    bool ball = false;
    double from = 0.0, to = -1.0;   // launch state to result state, s into the recording
    double db = -1000.0;
};

// Each throw of the machine's report, placed in its recording (which begins
// when the game opens its sound device), with the loudest sound in it.
std::vector<Throw> Listen(const e2e::GameRun& game, const fs::path& wave) {
    const std::vector<float> samples = ReadSamples(wave);
    std::istringstream in(e2e::ReadFile(game.ControlDir() / "report_times.txt"));
    std::vector<Throw> throws;
    std::vector<std::pair<double, double>> menuSounds;
    std::string text;
    double zero = -1.0;
    while (std::getline(in, text)) {
        const size_t space = text.find(' ');
        if (space == std::string::npos)
            continue;
        const double at = std::stod(text.substr(0, space)) / 1000.0;
        const std::string line = text.substr(space + 1);
        if (line == "sound device open")
            zero = at;
        if (zero < 0.0)
            continue;
        const std::vector<std::string> w = e2e::Words(line);
        if (w.size() == 2 && w[0] == "sound") {
            menuSounds.push_back({at - zero - kMenuSoundMargin, at - zero + kMenuSoundLength});
        } else if (line == "state CQMGMLaunchState") {
            throws.emplace_back();
            throws.back().from = at - zero;
        } else if (!throws.empty() && w.size() == 3 && w[0] == "turn") {
            throws.back().side = std::stoi(w[1]);
        } else if (!throws.empty() && line == "throw ball") {
            throws.back().ball = true;
        } else if (!throws.empty() && line == "state CQMGMLaunchResultState" && throws.back().to < 0.0) {
            throws.back().to = at - zero;
            throws.back().db = PeakDb(samples, throws.back().from, throws.back().to, menuSounds);
        }
    }
    while (!throws.empty() && throws.back().to < 0.0)
        throws.pop_back();   // the run ended during it
    return throws;
}

void Prepare(e2e::GameRun& game, unsigned short port, const std::string& name) {
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.LanMachine(port, name);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
}

TEST(LanSound, EveryBallThrowLandsWithASoundOnBothMachines) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    e2e::GameRun host("lan_sound_host"), client("lan_sound_client");
    Prepare(host, port, "Lanterne");
    Prepare(client, port, "Falaise");
    const fs::path hostWave = RecordTo(host), clientWave = RecordTo(client);
    std::string failure;
    ASSERT_TRUE(e2e::MeetInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(e2e::ChooseSinglesInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(host.Click("BtnStart"));
    ASSERT_TRUE(host.Reaches("^mode 0$", 120)) << host.Log();
    ASSERT_TRUE(client.Reaches("^mode 0$", 120)) << client.Log();
    // The first mene, heard whole on both machines.
    ASSERT_TRUE(host.WaitFor("^mene ", 400)) << host.Log();
    ASSERT_TRUE(client.WaitFor("^mene ", 120)) << client.Log();
    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));

    const std::vector<Throw> atHost = Listen(host, hostWave), atClient = Listen(client, clientWave);
    ASSERT_FALSE(atHost.empty()) << "no throw placed in the host's recording";
    const size_t throws = std::min(atHost.size(), atClient.size());
    int balls = 0, both = 0, thrower = 0, shown = 0;
    std::ostringstream figures;
    for (size_t i = 0; i < throws; ++i) {
        const Throw& h = atHost[i];
        const Throw& c = atClient[i];
        EXPECT_EQ(h.side, c.side) << "throw " << i + 1;
        EXPECT_EQ(h.ball, c.ball) << "throw " << i + 1;
        figures << "throw " << i + 1 << " side " << h.side << (h.ball ? " ball" : " target") << ": host " << h.db
                << " dBFS, client " << c.db << " dBFS\n";
        if (!h.ball)
            continue;   // the target ball is silent
        ++balls;
        const bool atThrower = (h.side == 0 ? h.db : c.db) > kLandingDb;
        const bool atOther = (h.side == 0 ? c.db : h.db) > kLandingDb;
        thrower += atThrower;
        shown += atOther;
        both += atThrower && atOther;
    }
    figures << "ball throws " << balls << ", heard on both machines " << both << ", at the thrower's " << thrower
            << ", at the other " << shown << "\n";
    std::ofstream(host.Root() / "figures.txt") << figures.str();
    std::cout << figures.str();
    EXPECT_GT(balls, 0) << figures.str();
    EXPECT_EQ(both, balls) << figures.str();
}

}  // namespace
