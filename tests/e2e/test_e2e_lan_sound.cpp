// What the players of a LAN match hear, recorded on both machines through
// OpenAL Soft's wave writer (a configuration file of each run's own): every
// ball throw lands with a sound on the machine that threw it and on the one
// that is shown it from the thrower's places, and there at the thrower's pace
// with the thrower's landings and knocks; a pause the thrower takes as its
// throw comes to rest holds its machine until "Retour". A relay's bodies are
// no louder than the game's own impacts, and a body refused at the door ends
// the match on both machines. Two computer sides, loopback only, the first
// mene.
#include <E2EDriver.h>
#include <FrameChecks.h>
#include "RelayBodies.h"

#include <CNetGameDesc.h>
#include <CObjnet.h>
#include <HalNet.h>
#include <NetMessages.h>
#include <CNetClient.h>
#include <ImpactPace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace lanrelay;

const unsigned kSeed = 20261212;
const int kRate = 22050;            // the game's sound files' rate
const double kLandingDb = -50.0;    // dBFS: a landing is far louder
// How far the other machine's roll may lie from the thrower's, over 0.3 s
// of the recordings.
const double kRollToleranceDb = 3.0;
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

// The mean level in [from, to] s, in dBFS; silence reads as `floor`.
double RmsDb(const std::vector<float>& samples, double from, double to, double floor) {
    double sum = 0.0;
    size_t n = 0;
    const size_t end = std::min(samples.size(), size_t(std::max(0.0, to) * kRate));
    for (size_t i = size_t(std::max(0.0, from) * kRate); i < end; ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return n > 0 && sum > 0.0 ? std::max(floor, 10.0 * std::log10(sum / double(n))) : floor;
}

// One impact sound a machine played: its kind ("ground", "ball", "wall"),
// ball, gain, and when, in game ms.
struct Impact {
    std::string kind, ball;
    double gain = 0.0;
    uint32_t ms = 0;
    double at = -1.0;   // s into the recording
};

struct Throw {
    int side = -1;
    bool ball = false;
    double from = 0.0, to = -1.0;   // launch state to the next throw or mene, s into the recording
    double db = -1000.0;
    // The throw in game ms from its launch to its rest: at the thrower's its
    // capture, on the other machine its replay.
    uint32_t start = 0, rest = 0;
    // On the other machine, the replay's length in the body's own time (up
    // to its rest), which no long frame stretches.
    uint32_t length = 0;
    double startAt = -1.0, restAt = -1.0;   // the same, s into the recording
    bool replayed = false;
    std::vector<Impact> impacts;
};

// Each throw of the machine's report, placed in its recording (which begins
// when the game opens its sound device), with the loudest sound in it. A
// throw is listened to until the next throw or mene begins: on the machine
// shown the throw its sounds may come after the result view.
std::vector<Throw> Listen(const e2e::GameRun& game, const fs::path& wave) {
    const std::vector<float> samples = ReadSamples(wave);
    std::vector<Throw> throws;
    std::vector<std::pair<double, double>> menuSounds;
    auto close = [&](double at) {
        if (!throws.empty() && throws.back().to < 0.0)
            throws.back().to = at;
    };
    for (const e2e::Timed& timed : e2e::ReadTimes(game.ControlDir() / "report_times.txt")) {
        const double at = timed.at;
        const std::string& line = timed.line;
        const std::vector<std::string> w = e2e::Words(line);
        if (w.size() == 2 && w[0] == "sound") {
            menuSounds.push_back({at - kMenuSoundMargin, at + kMenuSoundLength});
        } else if (line == "state CQMGMLaunchState") {
            close(at);
            throws.emplace_back();
            throws.back().from = at;
        } else if (line == "state CQMGMMeneIntroState") {
            close(at);
        } else if (throws.empty() || throws.back().to >= 0.0) {
            continue;
        } else if (w.size() == 3 && w[0] == "turn") {
            throws.back().side = std::stoi(w[1]);
        } else if (line == "throw ball") {
            throws.back().ball = true;
        } else if (w.size() == 3 && (w[0] == "throw" || w[0] == "replay") && w[1] == "start") {
            throws.back().start = uint32_t(std::stoul(w[2]));
            throws.back().startAt = at;
            throws.back().replayed = w[0] == "replay";
        } else if (w.size() == 3 && w[0] == "replay" && w[1] == "length") {
            throws.back().length = uint32_t(std::stoul(w[2]));
        } else if (w.size() == 3 && (w[0] == "throw" || w[0] == "replay") && w[1] == "rest") {
            throws.back().rest = uint32_t(std::stoul(w[2]));
            throws.back().restAt = at;
        } else if (w.size() >= 5 && w[0] == "impact") {
            // The ball's name may hold spaces: the last two words are the level and time.
            std::string ball;
            for (size_t k = 2; k + 2 < w.size(); ++k)
                ball += (k > 2 ? " " : "") + w[k];
            throws.back().impacts.push_back(
                {w[1], ball, std::stod(w[w.size() - 2]), uint32_t(std::stoul(w.back())), at});
        }
    }
    while (!throws.empty() && throws.back().to < 0.0)
        throws.pop_back();   // the run ended during it
    for (Throw& t : throws)
        t.db = PeakDb(samples, t.from, t.to, menuSounds);
    return throws;
}

void Prepare(e2e::GameRun& game, unsigned short port, const std::string& name, unsigned step) {
    game.Seed(kSeed);
    game.FixedStepMs(step);
    game.LanMachine(port, name);
    game.Env("TAVIRELO_TEST_LAN_COMPUTER", "1");
}

// Host and client meet in the lobby and start a singles match.
void MeetAndStartSingles(e2e::GameRun& host, e2e::GameRun& client) {
    std::string failure;
    ASSERT_TRUE(e2e::MeetInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(e2e::ChooseSinglesInLobby(host, client, &failure)) << failure;
    ASSERT_TRUE(host.Click("BtnStart"));
    ASSERT_TRUE(host.Reaches("^mode 0$", 120)) << host.Log();
    ASSERT_TRUE(client.Reaches("^mode 0$", 120)) << client.Log();
}

// Host and client, each recorded and `step` ms a frame, meet in the lobby and
// start a singles match.
void StartSingles(e2e::GameRun& host, e2e::GameRun& client, unsigned step, fs::path& hostWave,
                  fs::path& clientWave) {
    const unsigned short port = e2e::FreeLanPort();
    ASSERT_NE(port, 0);
    Prepare(host, port, "Lanterne", step);
    Prepare(client, port, "Falaise", step);
    hostWave = RecordTo(host);
    clientWave = RecordTo(client);
    MeetAndStartSingles(host, client);
}

// The thrower's and the other machine's view of each throw.
struct Pair {
    const Throw* thrower;
    const Throw* other;
    bool hostThrew;
};

std::vector<Pair> Pairs(const std::vector<Throw>& atHost, const std::vector<Throw>& atClient) {
    std::vector<Pair> pairs;
    for (size_t i = 0; i < std::min(atHost.size(), atClient.size()); ++i) {
        const bool hostThrew = atHost[i].side == 0;
        pairs.push_back({hostThrew ? &atHost[i] : &atClient[i], hostThrew ? &atClient[i] : &atHost[i], hostThrew});
    }
    return pairs;
}

// A gain in dB; a silent one (a glancing knock) counts as -80 dB.
double Db(double gain) { return 20.0 * std::log10(std::max(gain, 1e-4)); }

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the other machine heard of the thrower's throws.
struct Heard {
    int knocks = 0;        // ball-on-ball clicks at the throwers'
    int knocksThere = 0;   // as many of them as the other machine heard in the same throw
    int matched = 0;       // impacts heard there at the same moment, of the same ball
    int impacts = 0;
    double pace = 0.0;     // median of launch-to-rest there over at the thrower's
};

// Each throw at the thrower's and on the other machine, written to figures;
// with `strict`, what differs fails the test: the launch-to-rest time there
// more than 10 % off, an impact of the thrower's not heard there within
// 0.1 s of the same moment of the throw (scaled with the driver's limits:
// a sanitized game's frame alone can last longer) and 3 dB of its gain, one
// heard there that the thrower did not hear, or a throw with impacts silent
// in either recording.
Heard Compare(const std::vector<Throw>& atHost, const std::vector<Throw>& atClient,
              std::ostringstream& figures, bool strict) {
    Heard result;
    std::vector<double> pace;
    for (const Pair& p : Pairs(atHost, atClient)) {
        const Throw& t = *p.thrower;
        const Throw& o = *p.other;
        SCOPED_TRACE(testing::Message() << "throw from " << t.from << " s, side " << t.side);
        const bool timed = t.rest > t.start && o.rest > o.start;
        if (strict) {
            EXPECT_FALSE(t.replayed);
            EXPECT_TRUE(o.replayed);
            EXPECT_TRUE(timed) << "launch or rest not reported";
        }
        if (!timed)
            continue;
        const double ratio = double(o.rest - o.start) / double(t.rest - t.start);
        pace.push_back(ratio);
        figures << "throw side " << t.side << (t.ball ? " ball" : " target") << ": " << t.rest - t.start
                << " ms at the thrower's, " << o.rest - o.start << " ms on the other\n";
        if (strict) {
            EXPECT_NEAR(ratio, 1.0, 0.1);
        }
        int knocks = 0, knocksThere = 0;
        for (const Impact& there : o.impacts)
            knocksThere += there.kind == "ball";
        std::vector<bool> used(o.impacts.size(), false);
        for (const Impact& heard : t.impacts) {
            ++result.impacts;
            knocks += heard.kind == "ball";
            const double moment = double(heard.ms - t.start) / 1000.0;
            const Impact* match = nullptr;
            for (size_t k = 0; k < o.impacts.size() && !match; ++k) {
                const Impact& there = o.impacts[k];
                if (used[k] || there.kind != heard.kind || there.ball != heard.ball)
                    continue;
                if (std::fabs(double(there.ms - o.start) / 1000.0 - moment) <= 0.1 * e2e::TimeScale()) {
                    used[k] = true;
                    match = &there;
                }
            }
            figures << "  " << heard.kind << " of " << heard.ball << " at " << moment << " s, gain " << heard.gain;
            if (match)
                figures << "; there at " << double(match->ms - o.start) / 1000.0 << " s, gain " << match->gain;
            figures << "\n";
            result.matched += match != nullptr;
            if (!strict)
                continue;
            EXPECT_TRUE(match) << heard.kind << " of " << heard.ball << " at " << moment << " s not heard there";
            if (!match)
                continue;
            EXPECT_LT(std::fabs(Db(match->gain) - Db(heard.gain)), 3.0) << heard.kind;
        }
        // The recordings run on the wall clock, which a loaded machine's
        // frames fall behind: the throw's sounds are looked for in the whole
        // throw, the moments and levels compared in the game's own reports.
        if (strict && !t.impacts.empty()) {
            EXPECT_GT(t.db, kLandingDb) << "not in the thrower's recording";
            EXPECT_GT(o.db, kLandingDb) << "not in the other machine's recording";
        }
        for (size_t k = 0; k < o.impacts.size(); ++k) {
            if (used[k])
                continue;
            figures << "  there only: " << o.impacts[k].kind << " of " << o.impacts[k].ball << " at "
                    << double(o.impacts[k].ms - o.start) / 1000.0 << " s, gain " << o.impacts[k].gain << "\n";
            if (strict)
                ADD_FAILURE() << "the other machine heard " << o.impacts[k].kind << " of " << o.impacts[k].ball
                              << " that the thrower did not";
        }
        result.knocks += knocks;
        result.knocksThere += std::min(knocks, knocksThere);
    }
    result.pace = Median(pace);
    figures << "median launch-to-rest on the other machine over the thrower's " << result.pace
            << "; knocks heard on both machines " << result.knocksThere << " of " << result.knocks
            << "; impacts heard there at the same moment " << result.matched << " of " << result.impacts << "\n";
    return result;
}

// The report lines from the first one matching `from` on.
std::vector<std::string> LinesFrom(const e2e::GameRun& game, const std::string& from) {
    const std::vector<std::string> lines = game.Lines();
    const auto at = std::find(lines.begin(), lines.end(), from);
    return at == lines.end() ? std::vector<std::string>() : std::vector<std::string>(at, lines.end());
}

// The host pauses as its own throw comes to rest, while the client still
// replays it: the host's machine holds (no next throw under the pause, the
// client waits at the step) until "Retour", and the match then goes on to
// the end of the first mene, heard whole on both machines.

// The loudest 50 ms (root mean square, in 10 ms steps) in [from, to] s
// outside the stretches given, in dBFS.
double Loudest50Ms(const std::vector<float>& samples, double from, double to,
                   const std::vector<std::pair<double, double>>& skip) {
    const size_t window = kRate / 20, hop = kRate / 100;
    const size_t end = std::min(samples.size(), size_t(std::max(0.0, to) * kRate));
    double loudest = 0.0;
    for (size_t at = size_t(std::max(0.0, from) * kRate); at + window <= end; at += hop) {
        const double t = double(at) / kRate;
        bool skipped = false;
        for (const auto& s : skip)
            skipped = skipped || (t + 0.05 > s.first && t < s.second);
        if (skipped)
            continue;
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, sum / window);
    }
    return loudest > 0.0 ? 10.0 * std::log10(loudest) : -1000.0;
}

// The mean power in [from, to] s, in dBFS.
double MeanDb(const std::vector<float>& samples, double from, double to) {
    const size_t begin = size_t(std::max(0.0, from) * kRate);
    const size_t end = std::min(samples.size(), size_t(std::max(0.0, to) * kRate));
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin && sum > 0.0 ? 10.0 * std::log10(sum / double(end - begin)) : -1000.0;
}

// The menu sounds' stretches of a run's report, in its recording's seconds.
std::vector<std::pair<double, double>> MenuSounds(const e2e::GameRun& game) {
    std::vector<std::pair<double, double>> found;
    for (const e2e::Timed& t : e2e::ReadTimes(game.ControlDir() / "report_times.txt")) {
        const std::vector<std::string> w = e2e::Words(t.line);
        if (w.size() == 2 && w[0] == "sound")
            found.push_back({t.at - kMenuSoundMargin, t.at + kMenuSoundLength});
    }
    return found;
}

// A ball-position message rewritten; empty: passed on as it came.
using Rewrite = std::function<std::vector<unsigned char>(const std::vector<unsigned char>&)>;

// Stands between the client and the host: answers the client's look for
// games from the client's second port as the host's game, passes every
// message both ways and rewrites the host's ball positions. When either
// machine closes its connection, the relay closes the other one, as a
// machine that leaves does.
class Relay {
public:
    Relay(unsigned short hostPort, unsigned short ownPort, Rewrite rewrite) : mRewrite(std::move(rewrite)) {
        mUdp = ListenUDPPort(ownPort);
        mListen = ListenPort(ownPort, 4);
        mThread = std::thread([this, hostPort] { Run(hostPort); });
    }
    ~Relay() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        for (int s : {mUdp, mListen, mClient, mHost})
            if (s >= 0)
                SocketClose(s);
    }
    bool Up() const { return mUdp >= 0 && mListen >= 0; }
    int Rewritten() const { return mRewritten; }

private:
    void Run(unsigned short hostPort) {
        Pass(hostPort);
        for (int* s : {&mClient, &mHost})
            if (*s >= 0) {
                SocketClose(*s);
                *s = -1;
            }
    }

    void Pass(unsigned short hostPort) {
        std::vector<unsigned char> fromHost;
        unsigned char buffer[65536];
        while (!mStop) {
            bool busy = false;
            uint32_t address = 0;
            uint16_t port = 0;
            if (SocketCanRead(mUdp) == 1) {
                const int n = SocketRecvFrom(mUdp, &address, &port, buffer, int(sizeof(buffer)));
                if (n >= 4 && Be32(std::vector<unsigned char>(buffer, buffer + 4), 0) == OBJECT_CNETCLIENT_R_QUERY_GAMELIST) {
                    CNetGameDesc desc;
                    NetCopyName(desc.mName, "Lanterne");
                    desc.mPlayerCount = 1;
                    desc.mMaxPlayers = 6;
                    CObjnet record;
                    desc.Serialize(record);
                    CObjnet answer;
                    answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
                    answer.WriteObject(&record);
                    answer.End();
                    SocketSendTo(mUdp, address, port, answer.GetData(), answer.GetSize());
                }
                busy = true;
            }
            if (mClient < 0 && SocketCanRead(mListen) == 1) {
                mClient = SocketAccept(mListen);
                mHost = ConnectPort("127.0.0.1", hostPort);
                busy = true;
            }
            if (mClient >= 0 && mHost >= 0) {
                if (SocketCanRead(mClient) == 1) {
                    const int n = SocketRecv(mClient, buffer, int(sizeof(buffer)));
                    if (n <= 0 || SocketSendAll(mHost, buffer, n) != 0)
                        break;
                    busy = true;
                }
                if (SocketCanRead(mHost) == 1) {
                    const int n = SocketRecv(mHost, buffer, int(sizeof(buffer)));
                    if (n <= 0)
                        break;
                    fromHost.insert(fromHost.end(), buffer, buffer + n);
                    busy = true;
                }
                while (fromHost.size() >= 4 && fromHost.size() >= 4 + size_t(Be32(fromHost, 0))) {
                    const size_t length = Be32(fromHost, 0);
                    std::vector<unsigned char> message(fromHost.begin() + 4, fromHost.begin() + long(4 + length));
                    fromHost.erase(fromHost.begin(), fromHost.begin() + long(4 + length));
                    if (length >= 4 && Be32(message, 0) == OBJECT_CNETCLIENT_E_BALLS_POSITIONS) {
                        std::vector<unsigned char> rewritten = mRewrite(message);
                        if (!rewritten.empty()) {
                            message = rewritten;
                            ++mRewritten;
                        }
                    }
                    std::vector<unsigned char> frame;
                    PutBe32(frame, uint32_t(message.size()));
                    frame.insert(frame.end(), message.begin(), message.end());
                    if (SocketSendAll(mClient, frame.data(), int(frame.size())) != 0)
                        return;
                }
            }
            if (!busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Rewrite mRewrite;
    int mUdp = -1, mListen = -1, mClient = -1, mHost = -1;
    std::atomic<bool> mStop{false};
    std::atomic<int> mRewritten{0};
    std::thread mThread;
};

TEST(LanSound, EveryBallThrowLandsWithASoundOnBothMachines) {
    e2e::GameRun host("lan_sound_host"), client("lan_sound_client");
    fs::path hostWave, clientWave;
    ASSERT_NO_FATAL_FAILURE(StartSingles(host, client, 100, hostWave, clientWave));
    ASSERT_TRUE(host.WaitWhileProgressing("^throw rest ", e2e::kMatchStallSeconds)) << host.Log();
    ASSERT_TRUE(host.Key("escape")) << host.Log();
    std::this_thread::sleep_for(std::chrono::seconds(10));   // a person away from the pause menu
    const std::vector<std::string> paused = LinesFrom(host, "keyed escape");
    std::ostringstream pause;
    pause << "the host's report during 10 s of pause:";
    for (const std::string& line : paused)
        pause << "\n  " << line;
    std::cout << pause.str() << "\n";
    EXPECT_EQ(std::count(paused.begin(), paused.end(), "state CQMGMLaunchState"), 0) << pause.str();
    ASSERT_TRUE(host.Click("BtnPauseBack")) << host.Log();
    // The first mene, heard whole on both machines, to the next mene's start.
    ASSERT_TRUE(host.WaitWhileProgressing("^mene ", e2e::kMatchStallSeconds)) << host.Log();
    ASSERT_TRUE(client.WaitFor("^mene ", 120)) << client.Log();
    ASSERT_TRUE(host.WaitFor("^state CQMGMMeneIntroState$", 120)) << host.Log();
    ASSERT_TRUE(client.WaitFor("^state CQMGMMeneIntroState$", 120)) << client.Log();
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
        const Throw& t = h.side == 0 ? h : c;
        const Throw& o = h.side == 0 ? c : h;
        if (!h.ball)
            continue;   // the target ball is silent
        ++balls;
        const bool atThrower = t.db > kLandingDb;
        const bool atOther = o.db > kLandingDb;
        thrower += atThrower;
        shown += atOther;
        both += atThrower && atOther;
    }
    figures << "ball throws " << balls << ", heard on both machines " << both << ", at the thrower's " << thrower
            << ", at the other " << shown << "\n";
    Compare(atHost, atClient, figures, false);
    std::ofstream(host.Root() / "figures.txt") << figures.str();
    std::cout << figures.str();
    EXPECT_GT(balls, 0) << figures.str();
    EXPECT_EQ(both, balls) << figures.str();
}

// At 33 ms a frame on both machines: every throw takes as long from launch to
// rest on the other machine as at the thrower's, and every landing and knock
// the thrower heard is heard there at the same moment of the throw and level.
// The match runs until a throw has knocked a ball and both machines have
// gone on to the next throw: once a boule lies, each computer throws its
// boule onto it, so that the first mene has a knock whatever its course.
TEST(LanSound, APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine) {
    e2e::GameRun host("lan_pace_host"), client("lan_pace_client");
    fs::path hostWave, clientWave;
    host.Env("TAVIRELO_TEST_AI_AIM", "knock");
    client.Env("TAVIRELO_TEST_AI_AIM", "knock");
    ASSERT_NO_FATAL_FAILURE(StartSingles(host, client, 33, hostWave, clientWave));
    std::string line;
    ASSERT_TRUE(host.WaitWhileProgressing("^(impact ball .*|mene .*)$", e2e::kMatchStallSeconds, &line)) << host.Log();
    // The host goes on to the next throw (or mene, when it heard no knock),
    // the client as far.
    const std::string next = "^state CQMGM(Launch|MeneIntro)State$";
    ASSERT_TRUE(host.WaitFor(line.rfind("impact ball", 0) == 0 ? next : "^state CQMGMMeneIntroState$", 120))
        << host.Log();
    auto turns = [](const e2e::GameRun& game) {
        const std::vector<std::string> lines = game.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l == "state CQMGMLaunchState" || l == "state CQMGMMeneIntroState";
        });
    };
    while (turns(client) < turns(host))
        ASSERT_TRUE(client.WaitFor(next, 120)) << client.Log();
    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));

    const std::vector<Throw> atHost = Listen(host, hostWave), atClient = Listen(client, clientWave);
    std::ostringstream figures;
    const Heard heard = Compare(atHost, atClient, figures, true);
    std::ofstream(host.Root() / "figures.txt") << figures.str();
    std::cout << figures.str();
    EXPECT_GT(heard.knocks, 0) << "no ball knocked another in the first mene, though one was thrown onto another";
}

// A host at 48 and then at 64 ms a frame and a client at 33 throw high lobs
// ("Plombee") at the target ball: the client, shown the host's lobs from its
// frames, is silent from each lob's top to its landing (long frames leave
// the samples flat at the top, where a roll read from them was heard), hears
// every landing, and hears the lob's roll after it at the host's level, 0.3 s
// at a time (the host's recording against the client's, each from its own
// landing). A few lobs, not a match.
TEST(LanSound, AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding) {
    std::ostringstream figures;
    for (unsigned step : {48u, 64u}) {
        SCOPED_TRACE(testing::Message() << "host at " << step << " ms a frame");
        const std::string tag = std::to_string(step);
        e2e::GameRun host("lan_lob_host_" + tag), client("lan_lob_client_" + tag);
        const unsigned short port = e2e::FreeLanPort();
        ASSERT_NE(port, 0);
        Prepare(host, port, "Lanterne", step);
        Prepare(client, port, "Falaise", 33);
        host.Env("TAVIRELO_TEST_AI_AIM", "lob");
        client.Env("TAVIRELO_TEST_AI_AIM", "lob");
        const fs::path hostWave = RecordTo(host), clientWave = RecordTo(client);
        ASSERT_NO_FATAL_FAILURE(MeetAndStartSingles(host, client));
        // Until the host has thrown two boules (or a mene and a half went
        // by), both machines on to the next throw.
        auto launches = [](const e2e::GameRun& game) {
            const std::vector<std::string> lines = game.Lines();
            return std::count(lines.begin(), lines.end(), "state CQMGMLaunchState") +
                   std::count(lines.begin(), lines.end(), "state CQMGMMeneIntroState");
        };
        auto boulesThrown = [](const e2e::GameRun& game) {
            int thrown = 0;
            bool ball = false;
            for (const std::string& line : game.Lines()) {
                ball = line == "state CQMGMLaunchState" ? false : ball || line == "throw ball";
                thrown += ball && line.rfind("throw start ", 0) == 0;
            }
            return thrown;
        };
        while (boulesThrown(host) < 2 && launches(host) < 12)
            ASSERT_TRUE(host.WaitWhileProgressing("^state CQMGM(Launch|MeneIntro)State$", e2e::kMatchStallSeconds))
                << host.Log();
        while (launches(client) < launches(host))
            ASSERT_TRUE(client.WaitFor("^state CQMGM(Launch|MeneIntro)State$", 120)) << client.Log();
        host.Command("quit");
        client.Command("quit");
        EXPECT_TRUE(host.WaitExit(60));
        EXPECT_TRUE(client.WaitExit(60));

        const std::vector<Throw> atHost = Listen(host, hostWave), atClient = Listen(client, clientWave);
        const std::vector<float> samples = ReadSamples(clientWave), hostSamples = ReadSamples(hostWave);
        // The client's roll starts: ball and game ms, and when in its recording.
        struct RollStart {
            std::string ball;
            uint32_t ms;
            double at;
        };
        std::vector<RollStart> rolls;
        for (const e2e::Timed& timed : e2e::ReadTimes(client.ControlDir() / "report_times.txt")) {
            const std::vector<std::string> w = e2e::Words(timed.line);
            if (w.size() >= 4 && w[0] == "roll" && w[1] == "start") {
                std::string ball;
                for (size_t k = 2; k + 1 < w.size(); ++k)
                    ball += (k > 2 ? " " : "") + w[k];
                rolls.push_back({ball, uint32_t(std::stoul(w.back())), timed.at});
            }
        }
        int lobs = 0, inTheAir = 0, landings = 0, rollOff = 0, rollTenths = 0;
        for (const Pair& p : Pairs(atHost, atClient)) {
            if (!p.hostThrew || !p.thrower->ball || p.other->startAt < 0.0)
                continue;
            const Impact* landed = nullptr;
            for (const Impact& i : p.thrower->impacts)
                if (i.kind == "ground" && (!landed || i.ms < landed->ms))
                    landed = &i;
            if (!landed || landed->ms - p.thrower->start < 1000)
                continue;   // not a lob: a shot, or a boule that never came down
            ++lobs;
            const uint32_t flight = landed->ms - p.thrower->start;
            // The client's landing of the lob's ball, on its own clock.
            const Impact* heard = nullptr;
            for (const Impact& i : p.other->impacts)
                if (i.kind == "ground" && i.ball == landed->ball && (!heard || i.ms < heard->ms))
                    heard = &i;
            landings += heard != nullptr && p.other->db > kLandingDb;
            // No roll of the lob's ball starts between the replay's start and
            // its landing there; and from just past the lob's top to a frame
            // before its landing, the recording is silent.
            bool early = false;
            for (const RollStart& r : rolls)
                early = early || (r.ball == landed->ball && r.ms >= p.other->start &&
                                  (!heard || r.ms < heard->ms) && r.at < p.other->to);
            // Placed by the client's own landing, as its recording has it.
            const double landingAt = heard ? heard->at : p.other->startAt + flight / 1000.0;
            const double air = PeakDb(samples, landingAt - 0.45 * flight / 1000.0, landingAt - 0.1, {});
            inTheAir += early || air > kLandingDb;
            figures << "host at " << step << " ms: lob landing " << flight << " ms after its launch; at the client "
                    << (heard ? "heard landing" : "no landing") << (early ? ", a roll before it" : "") << ", "
                    << air << " dBFS in the air\n";
            if (!heard || landed->at < 0.0 || heard->at < 0.0)
                continue;
            // The roll after the landing's thud, over spans of two flutters
            // of its loop (0.3 s) a tenth of a second apart, where no other
            // impact sounds on either machine; the client's
            // span against the host's around it (the frames of either
            // machine place a level up to a frame apart).
            const double thud = 0.2, tenth = 0.1, span = 0.3, floorDb = -60.0;
            // The second after the landing, where the roll's levels fall
            // fastest and a hop's hold would keep the landing's, within
            // both machines' throw.
            const double last =
                std::min({p.thrower->restAt - landed->at, p.other->restAt - heard->at, thud + 1.0});
            auto quiet = [thud](const Throw& t, const Impact& own, double from, double to) {
                for (const Impact& i : t.impacts)
                    if (&i != &own && i.at > from - thud && i.at < to)
                        return false;
                return true;
            };
            std::vector<double> atThrower, atOther;
            for (double from = thud; from + span <= last; from += tenth) {
                atThrower.push_back(RmsDb(hostSamples, landed->at + from, landed->at + from + span, floorDb));
                atOther.push_back(RmsDb(samples, heard->at + from, heard->at + from + span, floorDb));
            }
            double worst = 0.0;
            std::string worstAt;
            for (size_t k = 0; k < atOther.size(); ++k) {
                const double from = thud + tenth * double(k);
                if (!quiet(*p.thrower, *landed, landed->at + from - tenth, landed->at + from + span + tenth) ||
                    !quiet(*p.other, *heard, heard->at + from - tenth, heard->at + from + span + tenth))
                    continue;
                double low = atThrower[k], high = atThrower[k];
                for (size_t n : {k - 1, k + 1}) {
                    if (n < atThrower.size()) {
                        low = std::min(low, atThrower[n]);
                        high = std::max(high, atThrower[n]);
                    }
                }
                const double off = std::max(low - atOther[k], atOther[k] - high);
                if (off > worst)
                    worstAt = "at " + std::to_string(from) + " s the client " + std::to_string(atOther[k]) +
                              " dBFS, the host " + std::to_string(low) + ".." + std::to_string(high);
                worst = std::max(worst, off);
                ++rollTenths;
            }
            rollOff += worst > kRollToleranceDb;
            figures << "  its roll after the landing: " << atOther.size() << " spans, the client at most " << worst
                    << " dB off the host's " << worstAt << "\n";
        }
        figures << "host at " << step << " ms: " << lobs << " lobs, heard in the air " << inTheAir
                << ", landings heard " << landings << ", rolls after the landing off the host's level " << rollOff
                << " (" << rollTenths << " spans compared)\n";
        EXPECT_GT(lobs, 0) << figures.str();
        EXPECT_EQ(inTheAir, 0) << figures.str();
        EXPECT_EQ(landings, lobs) << figures.str();
        EXPECT_GT(rollTenths, 0) << figures.str();
        EXPECT_EQ(rollOff, 0) << figures.str();
    }
    std::cout << figures.str();
}

// A relay rewrites every throw of the host into the loudest, lowest and
// slowest bodies the client's checks take: the first one standing still for
// 31 s, the second its own frames spaced out to 31 s under top-gain impacts
// every 250 ms, every later one with the boules in play circling the target
// ball at 4 m/s for 31 s, every other one the other way round, with full
// knocks of both boules of a pair wherever they meet head on, 250 ms apart
// at least (the circling ones heard rolling at the roll's top level
// throughout). The client, at "Son" 3, takes the spaced body but plays none
// of its impacts (its coarse frames show no pace that loud), plays no more
// than two impacts at the tuning's top gain at once, ends the still replay
// at rest, hears no wall; its own throws after them are still heard; it
// replays no throw longer than the settle limit.
TEST(LanSound, ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter) {
    const unsigned short hostPort = e2e::FreeLanPort(), clientPort = e2e::FreeLanPort();
    ASSERT_NE(hostPort, 0);
    ASSERT_NE(clientPort, 0);
    e2e::GameRun host("lan_relay_host"), client("lan_relay_client");
    Prepare(host, hostPort, "Lanterne", 33);
    Prepare(client, clientPort, "Falaise", 33);
    RecordTo(host);
    const fs::path clientWave = RecordTo(client);
    {
        const fs::path file = client.Root() / "mediaDemo" / "Config" / "Configuration.cfg";
        const std::string settings = e2e::ReadFile(file);
        const std::regex volume(R"((name="sound_vol" value=")[0-9]+("))");
        ASSERT_TRUE(std::regex_search(settings, volume));
        std::ofstream(file, std::ios::trunc) << std::regex_replace(settings, volume, "$013$02");
    }
    auto roar = std::make_shared<Roar>();
    Relay relay(hostPort, uint16_t(clientPort + 1),
                Rewrite([roar](const std::vector<unsigned char>& message) { return (*roar)(message); }));
    ASSERT_TRUE(relay.Up());
    ASSERT_NO_FATAL_FAILURE(MeetAndStartSingles(host, client));
    // The first mene whole on the client, and the next ones until the host's
    // throws went through every kind: the client's computer may end a mene
    // before the host throws its second boule (its choice draws on the
    // random stream, which the frames the network's timing gives take from).
    for (int mene = 0; mene == 0 || (mene < 3 && !roar->circled); ++mene) {
        ASSERT_TRUE(client.WaitWhileProgressing("^mene ", e2e::kMatchStallSeconds)) << client.Log();
        ASSERT_TRUE(client.WaitFor("^state CQMGMMeneIntroState$", 120)) << client.Log();
    }
    host.Command("quit");
    client.Command("quit");
    EXPECT_TRUE(host.WaitExit(60));
    EXPECT_TRUE(client.WaitExit(60));

    const std::vector<float> samples = ReadSamples(clientWave);
    const std::vector<std::pair<double, double>> menus = MenuSounds(client);
    double own = -1000.0, hostile = -1000.0, spaced = -1000.0, circling = -1000.0, circlingMean = -1000.0;
    double together = 0.0;
    // The spaced body's closest sounds on the recording and in the game:
    // frames hurried on after a stall bring them closer there than played.
    double spacedWall = -1.0;
    uint32_t spacedGame = 0;
    uint32_t longestReplay = 0, stillReplay = 0, creepingReplay = 0, spacedReplay = 0;
    uint32_t stillLength = 0, creepingLength = 0;
    int spacedPlayed = -1;
    int ownThrows = 0, ownHeard = 0, hostileSounds = 0, hostThrows = 0, walls = 0;
    int creepingKnocksPlayed = -1, farKnocksPlayed = -1;
    bool afterHostile = false;
    std::ostringstream figures;
    for (const Throw& t : Listen(client, clientWave)) {
        const double loudest = Loudest50Ms(samples, t.from, t.to, menus);
        for (const Impact& impact : t.impacts)
            walls += impact.kind == "wall";
        if (t.side == 0) {
            hostile = std::max(hostile, loudest);
            // What it played together, in gains: an impact sounds for 250 ms;
            // the report dates each by its frame, up to a 33 ms frame late.
            for (size_t k = 0; k < t.impacts.size(); ++k) {
                double sum = 0.0;
                for (size_t j = 0; j <= k; ++j)
                    sum += t.impacts[k].ms - t.impacts[j].ms < 250 - 33 ? t.impacts[j].gain : 0.0;
                together = std::max(together, sum);
            }
            hostileSounds += int(t.impacts.size());
            afterHostile = afterHostile || !t.impacts.empty();
            if (t.rest > t.start) {
                // Every body of the host came through the relay, its sounds
                // played or left out.
                afterHostile = true;
                longestReplay = std::max(longestReplay, t.rest - t.start);
                // Each of the host's throws as the relay rewrote it.
                const size_t index = size_t(hostThrows++);
                const std::string kind = index < roar->kinds.size() ? roar->kinds[index] : "";
                if (kind == "still" && index == 0) {
                    stillReplay = t.rest - t.start;
                    stillLength = t.length;
                } else if (kind == "creeping") {
                    creepingReplay = t.rest - t.start;
                    creepingLength = t.length;
                    creepingKnocksPlayed = farKnocksPlayed = 0;
                    // The body's knocks are played by its replay, up to its
                    // rest; after it, the balls are this machine's own.
                    for (const Impact& impact : t.impacts)
                        if (impact.kind == "ball" && impact.ms <= t.rest)
                            ++(impact.ms - t.start < roar->genuineMs ? farKnocksPlayed : creepingKnocksPlayed);
                } else if (kind == "spaced") {
                    spaced = loudest;
                    spacedReplay = t.rest - t.start;
                    spacedPlayed = int(t.impacts.size());
                    for (size_t k = 1; k < t.impacts.size(); ++k) {
                        const Impact& a = t.impacts[k - 1];
                        const Impact& b = t.impacts[k];
                        if (b.ms > a.ms && (spacedWall < 0.0 || b.at - a.at < spacedWall)) {
                            spacedWall = b.at - a.at;
                            spacedGame = b.ms - a.ms;
                        }
                    }
                } else if (kind == "circling") {
                    circling = std::max(circling, loudest);
                    circlingMean = std::max(circlingMean, MeanDb(samples, t.startAt, t.restAt));
                }
            }
        } else if (t.ball && !t.impacts.empty()) {
            // As loud as its loudest impact would be at the tuning's top gain.
            double gain = 0.0;
            for (const Impact& impact : t.impacts)
                gain = std::max(gain, impact.gain);
            own = std::max(own, loudest - Db(gain));
            if (afterHostile) {
                ++ownThrows;
                ownHeard += t.db > kLandingDb;
            }
        }
        figures << "throw side " << t.side << (t.ball ? " ball" : " target") << " from " << t.from << " s: loudest 50 ms "
                << loudest << " dBFS, mean over the replay " << MeanDb(samples, t.startAt, t.restAt) << " dBFS, "
                << t.impacts.size() << " impacts, launch to rest " << t.rest - t.start << " ms\n";
    }
    figures << "bodies rewritten " << relay.Rewritten() << "; the relay's sounds played " << hostileSounds
            << "; loudest 50 ms of the host's throws " << hostile << " dBFS, of the one spaced out " << spaced
            << " dBFS, of the circling ones " << circling
            << " dBFS (mean over the replay " << circlingMean << " dBFS), of the client's own impacts brought to the top gain "
            << own << " dBFS; own throws after them heard " << ownHeard << " of " << ownThrows
            << "; the still body replayed " << stillReplay << " ms (its length " << stillLength << " ms); the creeping boule's knocks played "
            << creepingKnocksPlayed << " of " << roar->creepingKnocks << ", its body of " << roar->creepMs
            << " ms (the thrower's " << roar->genuineMs << " ms) replayed " << creepingReplay << " ms (its length " << creepingLength << " ms); knocks in flight played " << farKnocksPlayed << " of " << roar->farKnocks
            << " (nearest other boule " << roar->nearestFar << " to " << roar->furthestFar << " m)"
            << "; the spaced body replayed " << spacedReplay << " ms, its sounds played " << spacedPlayed << " of "
            << roar->spacedSounds << "; the circling bodies' knocks sent " << roar->meetingKnocks
            << "; the spaced body's closest sounds " << spacedWall * 1000.0 << " ms apart on the recording ("
            << spacedGame << " ms of the game)"
            << "; longest replay " << longestReplay
            << " ms; impact gains together at most " << together << "; wall sounds heard " << walls
            << "\n";
    std::ofstream(client.Root() / "figures.txt") << figures.str();
    std::cout << figures.str();
    EXPECT_GT(relay.Rewritten(), 1) << figures.str();
    EXPECT_GT(hostileSounds, 0) << figures.str();
    EXPECT_GT(own, kLandingDb) << figures.str();
    // Two full impacts at once at most, as a throw of its own can: in dB
    // where the impacts sound at the thrower's places, as far off as the
    // client's own (the spaced body, silent now that its pace is judged);
    // in gains where boules circle next to the replay's camera (a top-gain
    // impact there is some 8 dB louder than one 10 m away). The client's
    // own level is read from its throws, each brought to the top gain by its
    // loudest impact, to within a few tenths of a dB (a throw's loudest 50 ms
    // may be another of its sounds, another distance off): a third full
    // impact at once would add 3.5 dB.
    const double referenceDb = 0.5;
    EXPECT_LE(spaced, own + Db(ImpactPace::AT_ONCE_GAINS) + referenceDb) << figures.str();
    EXPECT_LE(together, 2.0 * 1.001) << figures.str();
    EXPECT_GT(circling, kLandingDb) << figures.str();
    EXPECT_GT(ownThrows, 0) << figures.str();
    EXPECT_EQ(ownHeard, ownThrows) << figures.str();
    EXPECT_LE(longestReplay, 31000u + 1000u) << figures.str();
    // At rest for the rest time, as the thrower's own throw ends.
    EXPECT_GT(stillReplay, 0u) << figures.str();
    EXPECT_GT(stillLength, 0u) << figures.str();
    EXPECT_LE(stillLength, 1000u + 1000u) << figures.str();
    EXPECT_EQ(walls, 0) << figures.str();
    // Claims without a cause in the frames are not played: a creeping
    // boule's knocks (its body at rest as the game judges its own), knocks
    // of a boule in flight with none other within reach.
    ASSERT_TRUE(roar->crept) << figures.str();
    EXPECT_GT(roar->creepingKnocks, 0) << figures.str();
    EXPECT_EQ(creepingKnocksPlayed, 0) << figures.str();
    EXPECT_GT(creepingReplay, 0u) << figures.str();
    EXPECT_GT(creepingLength, 0u) << figures.str();
    EXPECT_LE(creepingLength, roar->genuineMs + 2000u) << figures.str();
    EXPECT_LT(creepingLength + 1000u, roar->creepMs) << figures.str();
    EXPECT_GT(roar->farKnocks, 0) << figures.str();
    EXPECT_EQ(farKnocksPlayed, 0) << figures.str();
    // Frames spaced out show a pace too slow for any top-gain impact: the
    // body is taken, its sounds left out.
    EXPECT_GT(roar->spacedSounds, 0) << figures.str();
    EXPECT_GT(spacedReplay, 0u) << figures.str();
    EXPECT_EQ(spacedPlayed, 0) << figures.str();
    EXPECT_GT(roar->meetingKnocks, 0) << figures.str();
}

// The text of a language key as the run's table holds it, in either language.
std::vector<std::string> Texts(const e2e::GameRun& game, const std::string& key) {
    std::istringstream table(e2e::ReadFile(game.Root() / "mediaDemo" / "Data" / "Lang_DB.csv"));
    std::string row;
    while (std::getline(table, row)) {
        if (row.rfind(key + ";", 0) != 0)
            continue;
        std::vector<std::string> texts;
        std::istringstream fields(row.substr(key.size() + 1));
        for (std::string text; std::getline(fields, text, ';');)
            texts.push_back(text);
        return texts;
    }
    return {};
}

// What the net-lost frame of a run says under its title, read off its frame.
std::string NetLostWords(e2e::GameRun& game, const std::string& file) {
    const fs::path shot = game.Screenshot(file);
    e2e::FrameLayout layout;
    if (shot.empty() || !layout.Load(e2e::LayoutOf(shot)))
        return "(no frame)";
    const e2e::LaidWindow* title = layout.Window("FrameResponseName");
    const e2e::LaidWindow* text = nullptr;
    for (const e2e::LaidWindow& w : layout.windows)
        if (w.name == "Text" && w.parent == "FrameResponse")
            text = &w;
    return (title ? title->text : "(no title)") + " / " + (text ? text->text : "(no text)");
}

// A relay rewrites the host's throw into a body the client refuses at the
// door: one frame over the longest replay, a sound over the top gain, a
// ball rising 10 m in a frame, a final place off the last frame, a waiting
// ball claimed thrown, frames 15 s apart.
// The client's match cannot go on without that throw: it parts from the
// host, and within a minute both machines have left the match and say why
// (the client that it refused the other machine's throw, the host that the
// connection is lost), then go back to the menu. Nobody waits for a throw
// that will not come.
TEST(LanSound, ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute) {
    struct Case {
        const char* name;
        Rewrite rewrite;
        const char* reason;   // the client's log line
    } cases[] = {
        {"lan_overcap", &OneFrameOverTheCap, "longer than a throw lasts"},
        {"lan_overtop", &AGainOverTheTop, "gain"},
        {"lan_rise", &ARiseOf10MLate, "faster than a throw can"},
        {"lan_finalplace", &AFinalPlaceOffTheLastFrame, "final place is not where its last frame leaves it"},
        {"lan_waiting", &AWaitingBallClaimedThrown, "has not seen thrown is claimed in play"},
        {"lan_15s", &FramesFifteenSecondsApart, "wider than a sender spaces them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned short hostPort = e2e::FreeLanPort(), clientPort = e2e::FreeLanPort();
        ASSERT_NE(hostPort, 0);
        ASSERT_NE(clientPort, 0);
        e2e::GameRun host(std::string(c.name) + "_host"), client(std::string(c.name) + "_client");
        Prepare(host, hostPort, "Lanterne", 100);
        Prepare(client, clientPort, "Falaise", 100);
        Relay relay(hostPort, uint16_t(clientPort + 1), c.rewrite);
        ASSERT_TRUE(relay.Up());
        ASSERT_NO_FATAL_FAILURE(MeetAndStartSingles(host, client));

        // The minute runs on each machine's own clock, which a loaded machine
        // does not stretch: read when the relay first rewrote the host's body.
        e2e::ProgressWatch watch(host);
        while (relay.Rewritten() == 0 && host.Running() && !watch.Stalled())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(relay.Rewritten(), 0) << host.Log();
        uint32_t clientFrom = 0, hostFrom = 0, clientLost = 0, hostLost = 0;
        ASSERT_TRUE(client.Clock(clientFrom)) << client.Log();
        ASSERT_TRUE(host.Clock(hostFrom)) << host.Log();

        // Each screen says it in words, read off the frame at once: nobody
        // plays here, so the message stays only a few seconds. (Saw first:
        // the clock's answer may have come after the line.)
        ASSERT_TRUE(client.Saw("^net lost ") || client.WaitWhileProgressing("^net lost ", e2e::kMatchStallSeconds))
            << client.Log();
        ASSERT_TRUE(client.Clock(clientLost)) << client.Log();
        const std::string atClient = NetLostWords(client, std::string(c.name) + "_client.png");
        // The host's reading comes after the client's frame was taken: an
        // upper bound of its moment.
        ASSERT_TRUE(host.Reaches("^net lost ", 60)) << host.Log();
        ASSERT_TRUE(host.Clock(hostLost)) << host.Log();
        const std::string atHost = NetLostWords(host, std::string(c.name) + "_host.png");
        EXPECT_LE(clientLost - clientFrom, 60000u) << "the client took " << clientLost - clientFrom << " ms to end";
        EXPECT_LE(hostLost - hostFrom, 60000u) << "the host took " << hostLost - hostFrom << " ms to end";
        EXPECT_TRUE(client.Saw("^net lost LAN_THROW_REFUSED$")) << client.Log();
        EXPECT_TRUE(host.Saw("^net lost LAN_DISCONNECT$")) << host.Log();
        const std::string clientLog = client.Log(), hostLog = host.Log();
        EXPECT_NE(clientLog.find("ball positions from controller"), std::string::npos);
        EXPECT_NE(clientLog.find(c.reason), std::string::npos) << clientLog;
        EXPECT_NE(clientLog.find("the match with it ends"), std::string::npos);
        std::cout << c.name << ": the client shows \"" << atClient << "\", the host \"" << atHost << "\", "
                  << clientLost - clientFrom << " and " << hostLost - hostFrom
                  << " ms of their clocks after the rewrite\n";
        auto says = [](const std::string& shown, const std::vector<std::string>& texts) {
            for (const std::string& t : texts)
                if (!t.empty() && shown.find(t) != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_TRUE(says(atClient, Texts(client, "LAN_THROW_REFUSED"))) << atClient;
        EXPECT_TRUE(says(atHost, Texts(host, "LAN_DISCONNECT"))) << atHost;
        EXPECT_TRUE(says(atHost, Texts(host, "LAN_STOPPED"))) << atHost;
        // Nobody plays at either machine: both go back to the menu by themselves.
        EXPECT_TRUE(client.Reaches("^mode 2$", 30)) << client.Log();
        EXPECT_TRUE(host.Reaches("^mode 2$", 30)) << host.Log();
        host.Command("quit");
        client.Command("quit");
        EXPECT_TRUE(host.WaitExit(60));
        EXPECT_TRUE(client.WaitExit(60));
    }
}

}  // namespace
