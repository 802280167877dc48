// What a player hears, recorded through OpenAL Soft's wave writer (a
// configuration file of the run's own names it: no sound card is needed): the
// first menes of a computer match and a training series whose throws fail.
// The game's fixed steps keep to the wall clock that the writer follows, and
// the report's lines, timed on that clock, place each throw in the recording. Once a throw's balls have been at rest for a
// second nothing may play until the next throw: a stopped source adds
// nothing, so the mix is exactly silent there, apart from the menu sounds and
// the applause the report names. Each failure sounds the error sound (found
// by its waveform), and every ball throw lands with a sound, so a silent
// recording cannot pass. The match ends quit from the pause taken as a ball
// rolls: nothing of it is heard after "Oui".
#include <E2EDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const unsigned kSeed = 20261210;
const int kMatchMode = 0, kTrainingMode = 9;
const int kMenes = 1;             // of the computer match, played on into the next
const int kTrainingThrows = 4;
const int kRate = 22050;          // the game's sound files' rate: no resampling
const double kRestHold = 1.0;     // s after the balls' rest before silence is due
const double kMargin = 0.3;       // s around a reported sound and before the next throw
const double kSilentDb = -100.0;  // dBFS
const double kLandingDb = -50.0;  // dBFS: a landing is far louder
const double kMatchesError = 0.8;   // normalised correlation with the error sound

double Db(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

// A wave file as one channel (the channels' mean) of floats in [-1, 1],
// and a stereo file's two sides apart.
struct Recording {
    int rate = 0;
    std::vector<float> samples;
    std::vector<float> left, right;

    double Seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
    size_t At(double seconds) const {
        if (seconds <= 0.0)
            return 0;
        return std::min(samples.size(), size_t(seconds * rate));
    }
    float Peak(double from, double to) const {
        float peak = 0.0f;
        for (size_t i = At(from); i < At(to); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    static double Rms(const std::vector<float>& channel, size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to && i < channel.size(); ++i)
            sum += double(channel[i]) * channel[i];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    // The level (dBFS, RMS) of the loudest 100 ms in [from, to].
    double Loudest100Ms(double from, double to) const {
        const size_t span = size_t(rate / 10);
        double loudest = 0.0;
        for (size_t i = At(from); i + span <= At(to); i += span / 10)
            loudest = std::max(loudest, Rms(samples, i, i + span));
        return Db(loudest);
    }
    // Left less right (dB) of `sound` itself starting at `at` s: each side's
    // share of that waveform (its projection on it), which another sound
    // playing at the same time (a ball's roll) hardly moves; 0 for a mono
    // file.
    double Balance(const Recording& sound, double at) const {
        if (left.empty())
            return 0.0;
        double l = 0.0, r = 0.0;
        for (size_t i = 0, from = At(at); i < sound.samples.size() && from + i < left.size(); ++i) {
            l += double(left[from + i]) * sound.samples[i];
            r += double(right[from + i]) * sound.samples[i];
        }
        return Db(std::fabs(l)) - Db(std::fabs(r));
    }
};

uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

// PCM (8, 16 or 32 bits) or float (32 bits), plain or extensible. A data size
// of 0 or past the end (a writer that never closed its file) reads to the end.
bool ReadWave(const fs::path& file, Recording& out, std::string& why) {
    const std::string bytes = e2e::ReadFile(file);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        why = file.string() + ": not a wave file";
        return false;
    }
    int tag = 0, channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        size_t size = Le(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            tag = int(Le(bytes, body, 2));
            channels = int(Le(bytes, body + 2, 2));
            out.rate = int(Le(bytes, body + 4, 4));
            bits = int(Le(bytes, body + 14, 2));
            if (tag == 0xFFFE && size >= 40 && body + 26 <= bytes.size())
                tag = int(Le(bytes, body + 24, 2));   // the sub-format's first field
        } else if (id == "data") {
            if (size == 0 || body + size > bytes.size())
                size = bytes.size() - body;
            const int width = bits / 8;
            if (channels < 1 || out.rate <= 0 || !((tag == 1 && (bits == 8 || bits == 16 || bits == 32)) ||
                                                   (tag == 3 && bits == 32))) {
                why = file.string() + ": format " + std::to_string(tag) + " with " + std::to_string(bits) + " bits";
                return false;
            }
            const size_t frames = size / (size_t(width) * channels);
            out.samples.assign(frames, 0.0f);
            if (channels == 2) {
                out.left.assign(frames, 0.0f);
                out.right.assign(frames, 0.0f);
            }
            for (size_t f = 0; f < frames; ++f) {
                double sum = 0.0;
                for (int c = 0; c < channels; ++c) {
                    const size_t p = body + (f * channels + c) * width;
                    const uint32_t raw = Le(bytes, p, width);
                    double v;
                    if (tag == 3) {
                        float f32;
                        std::memcpy(&f32, &raw, sizeof f32);
                        v = f32;
                    } else if (bits == 8) {
                        v = (int(raw) - 128) / 128.0;
                    } else if (bits == 16) {
                        v = int16_t(raw) / 32768.0;
                    } else {
                        v = int32_t(raw) / 2147483648.0;
                    }
                    sum += v;
                    if (channels == 2)
                        (c == 0 ? out.left : out.right)[f] = float(v);
                }
                out.samples[f] = float(sum / channels);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    why = file.string() + ": no data";
    return false;
}

// Where in [from, to] seconds `sound` starts in the recording (its best
// normalised correlation, written to `match`); -1 when nowhere. With
// `enough`, the first start whose correlation reaches it.
double FindSound(const Recording& recording, const Recording& sound, double from, double to, double& match,
                 double enough = 2.0) {
    const std::vector<float>& r = recording.samples;
    const std::vector<float>& s = sound.samples;
    match = 0.0;
    if (s.empty() || recording.rate != sound.rate)
        return -1.0;
    double soundEnergy = 0.0;
    for (float v : s)
        soundEnergy += double(v) * v;
    double at = -1.0;
    const size_t last = std::min(recording.At(to), r.size() >= s.size() ? r.size() - s.size() : 0);
    for (size_t start = recording.At(from); start < last; ++start) {
        double dot = 0.0, energy = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            dot += double(r[start + i]) * s[i];
            energy += double(r[start + i]) * r[start + i];
        }
        if (energy > 0.0 && dot / std::sqrt(energy * soundEnergy) > match) {
            match = dot / std::sqrt(energy * soundEnergy);
            at = double(start) / recording.rate;
            if (match >= enough)
                break;
        }
    }
    return at;
}

// The best normalised correlation of `sound` with the recording for a start
// in [from, to] seconds: near 1 where the recording holds that sound at any
// gain, near 0 where it holds silence or something else.
double BestMatch(const Recording& recording, const Recording& sound, double from, double to) {
    double match = 0.0;
    FindSound(recording, sound, from, to, match);
    return match;
}

using e2e::Timed;
using e2e::ReadTimes;

// "sound <file>": the game played a menu sound.
bool IsMenuSound(const std::string& line) {
    return line.rfind("sound ", 0) == 0 && line.size() > 10 && line.compare(line.size() - 4, 4, ".wav") == 0;
}

// Where the run's recording goes and the configuration that sends it there.
fs::path RecordTo(e2e::GameRun& game, const char* channels = "mono") {
    const fs::path wave = game.Root() / "recording.wav";
    const fs::path conf = game.Root() / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = " << channels
                        << "\nsample-type = float32\nfrequency = " << kRate
                        << "\n[wave]\nfile = " << wave.string() << "\n";
    game.Env("ALSOFT_CONF", conf.string());
    game.Env("ALSOFT_DRIVERS", "wave");   // over a driver list the environment may carry
    game.Env("TAVIRELO_TEST_REAL_TIME", "1");
    game.Env("ALSOFT_LOGLEVEL", "2");   // OpenAL Soft's warnings reach the game's log
    return wave;
}

// A stretch in which only the sounds the report names may play.
struct Stretch {
    double from, to;
    std::string what;
};

// What the test reads from one recording.
struct Listening {
    std::string name;
    int ballThrows = 0, landed = 0;
    std::vector<std::string> silentThrows;
    int restStretches = 0;
    std::vector<std::string> leftovers;   // rest stretches with something playing
    double loudestDb = -std::numeric_limits<double>::infinity();
    std::string loudestAt;
    int failures = 0;
    std::vector<std::string> errorsHeard, errorsMissing;
    double recorded = 0.0;
    // A match quit from the pause taken as a ball rolls: the loudest 100 ms
    // before the pause and after "Oui" (its own click left out).
    bool quitFromPause = false;
    double beforePauseDb = 0.0, afterQuitDb = 0.0;

    std::string Figures() const {
        std::ostringstream out;
        out << name << ": " << recorded << " s recorded; ball throws " << ballThrows << ", landed " << landed
            << "; rest stretches " << restStretches << ", with sound " << leftovers.size() << ", loudest ";
        if (std::isfinite(loudestDb))
            out << loudestDb << " dBFS (" << loudestAt << ")";
        else
            out << "silent";
        out << "; failures " << failures << ", error sound found " << errorsHeard.size() << "\n";
        for (const std::string& s : leftovers)
            out << "  leftover " << s << "\n";
        for (const std::string& s : errorsHeard)
            out << "  error " << s << "\n";
        for (const std::string& s : errorsMissing)
            out << "  no error " << s << "\n";
        for (const std::string& s : silentThrows)
            out << "  no landing " << s << "\n";
        if (quitFromPause)
            out << "  quit from the pause mid-roll: loudest 100 ms before the pause " << beforePauseDb
                << " dBFS, after \"Oui\" " << afterQuitDb << " dBFS\n";
        return out.str();
    }
};

class Listener {
public:
    Listener(const std::string& name, const fs::path& root) : mRoot(root) { mResult.name = name; }

    bool Load(const fs::path& wave, std::string& why) {
        if (!ReadWave(wave, mRecording, why))
            return false;
        if (mRecording.rate != kRate) {
            why = "recorded at " + std::to_string(mRecording.rate) + " Hz";
            return false;
        }
        mResult.recorded = mRecording.Seconds();
        mTimes = ReadTimes(mRoot / "control" / "report_times.txt");
        if (mTimes.empty()) {
            why = "no timed report from the sound device on";
            return false;
        }
        return Sound("menu_error.wav", mError, why);
    }
    const std::vector<Timed>& Times() const { return mTimes; }

    // Sounds the report names, which may play in a rest stretch.
    void Expect(double at, const std::string& file) {
        Recording sound;
        std::string why;
        const double length = Sound(file, sound, why) ? sound.Seconds() : 2.0;
        mExpected.push_back({at - kMargin, at + length + kMargin, file});
    }
    void BallThrow(double from, double rest, const std::string& what) {
        ++mResult.ballThrows;
        if (Db(mRecording.Peak(from, rest)) > kLandingDb)
            ++mResult.landed;
        else
            mResult.silentThrows.push_back(what);
    }
    // From a second after the rest to the next throw, less the expected sounds.
    void RestStretch(double rest, double next, const std::string& what) {
        const double from = rest + kRestHold, to = next - kMargin;
        if (to <= from)
            return;
        ++mResult.restStretches;
        std::vector<std::pair<double, double>> parts{{from, to}};
        for (const Stretch& e : mExpected) {
            std::vector<std::pair<double, double>> cut;
            for (const auto& p : parts) {
                if (e.to <= p.first || e.from >= p.second) {
                    cut.push_back(p);
                    continue;
                }
                if (e.from > p.first)
                    cut.push_back({p.first, e.from});
                if (e.to < p.second)
                    cut.push_back({e.to, p.second});
            }
            parts = cut;
        }
        float peak = 0.0f;
        for (const auto& p : parts)
            peak = std::max(peak, mRecording.Peak(p.first, p.second));
        const double db = Db(peak);
        if (db < kSilentDb)
            return;
        std::ostringstream at;
        at << what << " " << from << "-" << to << " s: " << db << " dBFS";
        mResult.leftovers.push_back(at.str());
        if (db > mResult.loudestDb) {
            mResult.loudestDb = db;
            mResult.loudestAt = at.str();
        }
    }
    void Failure(double at, const std::string& what) {
        ++mResult.failures;
        const double match = BestMatch(mRecording, mError, at - kMargin, at + 1.0);
        std::ostringstream line;
        line << what << " at " << at << " s: correlation " << match;
        (match >= kMatchesError ? mResult.errorsHeard : mResult.errorsMissing).push_back(line.str());
    }
    // The last pause's Escape, then its "Quitter" and "Oui" clicks (the
    // menu's valid sound): the recording is set to the report by the "Oui"
    // click found in it.
    void AfterTheQuit(const fs::path& sounds) {
        const double keyed = LastTime("keyed escape");
        std::vector<double> clicks;
        for (const Timed& t : mTimes)
            if (t.at > keyed && IsMenuSound(t.line))
                clicks.push_back(t.at);
        Recording valid;
        std::string why;
        if (keyed < 0.0 || clicks.size() < 2 || !ReadWave(sounds / "menu_valid.wav", valid, why))
            return;
        // The recording trails the reports by up to a slow frame (a sanitized
        // game's can last most of a second): the "Oui" click is the last one
        // heard from "Quitter"'s report on. The two may come closer than a
        // click's length (0.13 s apart on a loaded machine): "Quitter"'s own,
        // cut short by the next, then matches less than the "Oui" click.
        double yes = -1.0;
        for (double from = clicks[0] - kMargin;;) {
            double match = 0.0;
            const double at = FindSound(mRecording, valid, from, clicks[1] + 1.0, match, 0.9);
            if (match < 0.9)
                break;
            yes = at;
            from = at + valid.Seconds() / 2;
        }
        const double lag = yes >= 0.0 ? yes - clicks[1] : 0.0;
        if (yes < 0.0)
            yes = clicks[1];
        mResult.quitFromPause = true;
        mResult.beforePauseDb = mRecording.Loudest100Ms(keyed + lag - 0.6, keyed + lag - 0.05);
        mResult.afterQuitDb = mRecording.Loudest100Ms(yes + valid.Seconds() + 0.05, yes + valid.Seconds() + 1.5);
    }
    const Listening& Result() const { return mResult; }

private:
    double LastTime(const std::string& line) const {
        double at = -1.0;
        for (const Timed& t : mTimes)
            if (t.line == line)
                at = t.at;
        return at;
    }

    bool Sound(const std::string& file, Recording& sound, std::string& why) {
        return ReadWave(mRoot / "mediaDemo" / "Sounds" / file, sound, why);
    }

    fs::path mRoot;
    Recording mRecording, mError;
    std::vector<Timed> mTimes;
    std::vector<Stretch> mExpected;
    Listening mResult;
};

// OpenAL Soft's warnings (ALSOFT_LOGLEVEL 2) in the game's log: none may say
// the game asked for the error state without a context, as it did at exit.
void ExpectNoContextlessCalls(const e2e::GameRun& game) {
    const std::string log = game.Log();
    EXPECT_EQ(log.find("null context"), std::string::npos) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
}

void Report(const Listening& heard, const fs::path& root) {
    std::ofstream(root / "figures.txt") << heard.Figures();
    std::cout << heard.Figures();
}

struct Place {
    float x, y, z;
};

// "node <name> x y z shown|hidden".
bool ParseNode(const std::string& answer, Place& at) {
    const std::vector<std::string> w = e2e::Words(answer);
    if (w.size() < 6 || w[0] != "node")
        return false;
    const size_t n = w.size();
    try {
        at = {std::stof(w[n - 4]), std::stof(w[n - 3]), std::stof(w[n - 2])};
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Watches the ball `name` from the report's node lines until it runs along
// the ground (level, and moving): true then, false once it stands still or
// after `looks` looks.
bool SeenRolling(e2e::GameRun& game, const std::string& name, int looks) {
    Place last{};
    bool seen = false;
    for (int look = 0; look < looks; ++look) {
        Place at{};
        if (!ParseNode(game.Node(name, 10), at))
            continue;
        if (seen) {
            const float along = std::hypot(at.x - last.x, at.z - last.z);
            if (along > 0.02f && std::fabs(at.y - last.y) < 0.005f)
                return true;
        }
        last = at;
        seen = true;
    }
    return false;
}

// The first menes of a tête-à-tête between two computer sides on the
// Marseille ground, as the match test plays it.
Listening ListenToMatch() {
    e2e::GameRun game("sound_match");
    const fs::path wave = RecordTo(game);
    game.Seed(kSeed);
    game.FixedStepMs(100);
    game.StartMode(kMatchMode);
    game.Toss(0);
    game.Match({"GAMEPARAMS.QuickMatch=1", "NbPlayers=0", "GameType=1", "TeamA=8", "TeamB=9", "location=3",
                "IsRegional=0"});
    Listening heard;
    heard.name = "match";
    if (!game.Start()) {
        ADD_FAILURE() << "the game did not start";
        return heard;
    }
    EXPECT_TRUE(game.WaitFor("^mode 0$", 120)) << game.Log();
    for (int mene = 1; mene <= kMenes; ++mene)
        if (!game.WaitWhileProgressing("^mene ", e2e::kMatchStallSeconds)) {
            ADD_FAILURE() << "mene " << mene << " did not end\n" << game.Log();
            break;
        }
    // A ball seen rolling after its landing, paused there, and the match
    // quit from the pause menu: "Quitter", "Oui".
    bool rolling = false;
    std::string landing;
    for (int ball = 0; ball < 8 && !rolling; ++ball) {
        if (!game.WaitFor("^throw ball$", 300) || !game.WaitFor("^impact ground ", 120, &landing))
            break;
        const std::vector<std::string> w = e2e::Words(landing);
        std::string name;
        for (size_t k = 2; k + 2 < w.size(); ++k)
            name += (k > 2 ? " " : "") + w[k];
        rolling = SeenRolling(game, name, 40);
    }
    const bool quit = rolling && game.Key("escape") && game.Click("BtnPauseQuit") && game.Click("BtnPauseConfirm");
    EXPECT_TRUE(quit) << "no ball was seen rolling, or the quit failed\n" << game.Log();
    if (quit)
        std::this_thread::sleep_for(std::chrono::seconds(2));   // the end screens
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60)) << game.Log();
    ExpectNoContextlessCalls(game);

    Listener listener("match", game.Root());
    std::string why;
    if (!listener.Load(wave, why)) {
        ADD_FAILURE() << why << "\n" << game.Log();
        return heard;
    }
    const std::vector<Timed>& times = listener.Times();
    for (const Timed& t : times)
        if (IsMenuSound(t.line))
            listener.Expect(t.at, t.line.substr(6));
    // A throw: the launch state, "throw ball|target", then the result state at
    // rest; the next launch, mene or outro state ends its stretch.
    int throwNumber = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i].line != "state CQMGMLaunchState")
            continue;
        ++throwNumber;
        const double start = times[i].at;
        bool ball = false;
        double rest = -1.0, next = -1.0;
        std::vector<Timed> failures;
        for (size_t j = i + 1; j < times.size() && next < 0.0; ++j) {
            const std::string& line = times[j].line;
            if (line == "throw ball")
                ball = true;
            else if (line == "state CQMGMLaunchResultState")
                rest = times[j].at;
            else if (rest >= 0.0 && (line == "frame FramePigIsOut" || line == "frame FramePigLaunchError"))
                failures.push_back(times[j]);
            else if (rest >= 0.0 && (line == "state CQMGMLaunchState" || line == "state CQMGMMeneIntroState" ||
                                     line == "state CQMGMOutroState"))
                next = times[j].at;
        }
        if (rest < 0.0)
            break;   // the run ended during this throw
        const std::string what = "throw " + std::to_string(throwNumber);
        if (ball)
            listener.BallThrow(start, rest, what);
        for (const Timed& f : failures)
            listener.Failure(f.at, what + " " + f.line.substr(6));
        if (next >= 0.0)
            listener.RestStretch(rest, next, what);
    }
    if (quit)
        listener.AfterTheQuit(game.Root() / "mediaDemo" / "Sounds");
    heard = listener.Result();
    Report(heard, game.Root());
    return heard;
}

// A pointing drill whose throws mostly miss the ring: each result waits a
// while before its click, as a person reads it.
Listening ListenToTraining() {
    e2e::GameRun game("sound_training");
    const fs::path wave = RecordTo(game);
    game.Seed(kSeed + 1);
    game.FixedStepMs(200);
    game.StartMode(kTrainingMode);
    game.Match({"TRAININGPARAMS.TrainingType=0"});
    game.Env("TAVIRELO_TEST_TRAINING_THROW", "10,2");
    Listening heard;
    heard.name = "training";
    if (!game.Start()) {
        ADD_FAILURE() << "the game did not start";
        return heard;
    }
    EXPECT_TRUE(game.WaitFor("^mode 9$", 120)) << game.Log();
    for (int n = 1; n <= kTrainingThrows; ++n) {
        if (!game.WaitFor("^scored ", 180)) {
            ADD_FAILURE() << "no result for throw " << n << "\n" << game.Log();
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));   // reading the result
        EXPECT_TRUE(game.Click(n % 2 ? "BtnQuitReplay" : "Root")) << game.Log();
    }
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60)) << game.Log();
    ExpectNoContextlessCalls(game);

    Listener listener("training", game.Root());
    std::string why;
    if (!listener.Load(wave, why)) {
        ADD_FAILURE() << why << "\n" << game.Log();
        return heard;
    }
    const std::vector<Timed>& times = listener.Times();
    for (const Timed& t : times) {
        if (IsMenuSound(t.line))
            listener.Expect(t.at, t.line.substr(6));
        else if (t.line.rfind("scored 1 ", 0) == 0)
            listener.Expect(t.at, "SN_ENT_C_01.wav");
    }
    // A throw: the main state, the result state at rest, "scored", then the
    // click that continues.
    int throwNumber = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i].line != "state CTrainingGMMainState")
            continue;
        ++throwNumber;
        double rest = -1.0, next = -1.0;
        for (size_t j = i + 1; j < times.size() && next < 0.0; ++j) {
            const std::string& line = times[j].line;
            if (line == "state CTrainingGMResultState")
                rest = times[j].at;
            else if (rest >= 0.0 && line.rfind("scored 0 ", 0) == 0)
                listener.Failure(times[j].at, "throw " + std::to_string(throwNumber));
            else if (rest >= 0.0 && line.rfind("clicked ", 0) == 0)
                next = times[j].at;
        }
        if (rest < 0.0)
            break;
        const std::string what = "throw " + std::to_string(throwNumber);
        listener.BallThrow(times[i].at, rest, what);
        if (next >= 0.0)
            listener.RestStretch(rest, next, what);
    }
    heard = listener.Result();
    Report(heard, game.Root());
    return heard;
}

void ExpectHeardRight(const Listening& heard) {
    SCOPED_TRACE(heard.name);
    EXPECT_GT(heard.ballThrows, 0) << "no ball throw was recorded";
    EXPECT_EQ(heard.landed, heard.ballThrows) << heard.Figures();
    EXPECT_GT(heard.restStretches, 0) << "no rest stretch was recorded";
    EXPECT_TRUE(heard.leftovers.empty()) << heard.Figures();
    EXPECT_TRUE(heard.errorsMissing.empty()) << heard.Figures();
}

TEST(Sound, NothingPlaysOnAtRestAndEveryFailureSoundsItsError) {
    // Both keep to the wall clock on X servers of their own: side by side,
    // the test takes as long as the match.
    std::future<Listening> pending = std::async(std::launch::async, ListenToTraining);
    const Listening match = ListenToMatch();
    const Listening training = pending.get();
    ExpectHeardRight(match);
    ExpectHeardRight(training);
    EXPECT_TRUE(match.quitFromPause) << "the quit from the pause was not placed in the recording";
    EXPECT_GT(match.beforePauseDb, -70.0) << "no ball was heard before the pause\n" << match.Figures();
    EXPECT_LT(match.afterQuitDb, kSilentDb) << "the held roll plays on after the quit\n" << match.Figures();
    EXPECT_GT(training.failures, 0) << "the series failed no throw: " << training.Figures();
}

// The first report line matching `prefix` at or after `from` s; -1 if none.
double TimeOf(const std::vector<Timed>& times, const std::string& prefix, double from = 0.0) {
    for (const Timed& t : times)
        if (t.at >= from && t.line.rfind(prefix, 0) == 0)
            return t.at;
    return -1.0;
}

// Escape while the drill's ball rolls, recorded in stereo: nothing of the
// drill sounds under the pause (the pause menu's own click ends it), after
// "Retour" the roll goes on, and every click of the screen plays centred.
TEST(Sound, APauseWhileABallRollsHoldsItsSoundAndScreenSoundsPlayCentred) {
    e2e::GameRun game("sound_pause");
    const fs::path wave = RecordTo(game, "stereo");
    game.Seed(kSeed + 2);
    game.FixedStepMs(33);
    game.StartMode(kTrainingMode);
    game.Match({"TRAININGPARAMS.TrainingType=0"});
    game.Env("TAVIRELO_TEST_TRAINING_THROW", "-1,1");   // a rolling point, the low angle
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^state CTrainingGMMainState$", 120)) << game.Log();
    // Escape once the ball runs along the ground (the training ground is
    // flat at 0: a ball on it stands at its radius).
    bool rolling = false;
    Place last{};
    for (int look = 0; look < 1500 && !rolling; ++look) {
        Place at{};
        if (!ParseNode(game.Node("boule 1", 10), at))
            continue;
        rolling = look > 0 && at.y < 0.05f && last.y < 0.05f && std::hypot(at.x - last.x, at.z - last.z) > 0.02f;
        last = at;
    }
    ASSERT_TRUE(rolling) << "the ball was never seen rolling\n" << game.Log();
    ASSERT_TRUE(game.Key("escape")) << game.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));   // a person reads the pause menu
    ASSERT_TRUE(game.Click("BtnPauseBack")) << game.Log();
    ASSERT_TRUE(game.WaitFor("^state CTrainingGMResultState$", 120)) << game.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(game.Click("BtnQuitReplay")) << game.Log();
    std::this_thread::sleep_for(std::chrono::seconds(2));   // its click heard whole
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60)) << game.Log();

    Recording heard;
    std::string why;
    ASSERT_TRUE(ReadWave(wave, heard, why)) << why;
    ASSERT_FALSE(heard.left.empty()) << "not recorded in stereo";
    const std::vector<Timed> times = ReadTimes(game.Root() / "control" / "report_times.txt");
    double keyed = TimeOf(times, "keyed escape");
    const double reportedBack = TimeOf(times, "sound ", keyed);   // the pause menu's "Retour" click
    ASSERT_GT(keyed, 0.0) << game.Log();
    ASSERT_GT(reportedBack, keyed + 1.0) << game.Log();
    Recording click;
    ASSERT_TRUE(ReadWave(game.Root() / "mediaDemo" / "Sounds" / "menu_cancel.wav", click, why)) << why;
    // A loaded machine's writer may lag the report's clock: the "Retour"
    // click found in the recording sets the two together.
    double match = 0.0;
    const double back = FindSound(heard, click, reportedBack - 3.0, reportedBack + 3.0, match);
    ASSERT_GE(match, 0.5) << "the Retour click is not in the recording";   // the roll may sound with it
    const double lag = back - reportedBack;
    keyed += lag;

    const double before = heard.Loudest100Ms(keyed - 0.6, keyed - 0.1);
    const double paused = heard.Loudest100Ms(keyed + 0.2, back - 0.05);
    const double after = heard.Loudest100Ms(back + click.Seconds() + 0.05, back + click.Seconds() + 0.6);
    std::ostringstream figures;
    figures << "pause " << keyed << "-" << back << " s (the recording " << lag << " s behind the report); loudest 100 ms before " << before << " dBFS, under the pause "
            << paused << " dBFS, after Retour " << after << " dBFS\n";
    int clicks = 0;
    for (const Timed& t : times) {
        if (!IsMenuSound(t.line))
            continue;
        Recording sound;
        ASSERT_TRUE(ReadWave(game.Root() / "mediaDemo" / "Sounds" / t.line.substr(6), sound, why)) << why;
        const double length = sound.Seconds();
        if (t.at + lag + length > heard.Seconds())
            continue;   // the exit came first
        // Where the click itself starts: the report's clock is a frame or
        // two off the recording's.
        double found = 0.0;
        const double at = FindSound(heard, sound, t.at + lag - 0.25, t.at + lag + 0.25, found);
        EXPECT_GE(found, 0.5) << t.line << " not found in the recording";
        if (found < 0.5)
            continue;
        const double balance = heard.Balance(sound, at);
        figures << "  " << t.line << " at " << at << " s: left less right " << balance << " dB\n";
        EXPECT_LT(std::fabs(balance), 0.5) << t.line << " at " << at << " s plays off centre";
        ++clicks;
    }
    std::ofstream(game.Root() / "figures.txt") << figures.str();
    std::cout << figures.str();
    EXPECT_GT(before, -70.0) << "no ball was heard before the pause\n" << figures.str();
    EXPECT_LT(paused, kSilentDb) << "the drill sounds under the pause\n" << figures.str();
    EXPECT_GT(after, -70.0) << "the roll did not go on after Retour\n" << figures.str();
    EXPECT_GE(clicks, 2) << figures.str();
}

}  // namespace
