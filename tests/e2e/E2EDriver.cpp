/*
 * Runs the game binary as a child process for end-to-end tests and talks to it through files.
 * GameRun lays out a private run folder, can start an Xvfb display, forks the game with its own
 * environment, appends commands to control/commands.txt and reads answers from control/report.txt.
 * Report reads that file a piece at a time, and WaitFor and its kin search it with regexes from a
 * consumed mark on. Match, Shadows and the environment must be set before Start; Quit or the
 * destructor stop game and display, and Ended logs each exit and fails the test on a bad status or
 * a sanitizer report. Free helpers chain these calls into lobby, chat and menu steps, with every
 * time limit scaled by TimeScale.
 */
#include "E2EDriver.h"
#include "../net/TestPorts.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's content; binary mode keeps line ends exactly as given.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the run's symlink to a shared media folder with a private recursive copy, so a test can
// change that folder without touching the shared one; the link must exist and be a symlink, or
// read_symlink throws.
fs::path OwnMediaFolder(const GameRun& game, const char* folder) {
    const fs::path link = game.Root() / "mediaDemo" / folder;
    const fs::path shared = fs::read_symlink(link);
    fs::remove(link);
    fs::copy(shared, link, fs::copy_options::recursive);
    return link;
}

// Splits on any whitespace: runs of spaces give no empty words, and an empty line gives an empty
// vector.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Counts consecutive 'result ball cochonnet' lines whose fourth word is not 1 and returns the
// longest such run; a 1 resets the count. Example: values 0, 0, 1, 0 give runs 1, 2, 0, 1 and a
// result of 2. Other lines neither break nor extend a run.
int LongestTargetFailureRun(const std::vector<std::string>& lines) {
    int run = 0, longest = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = Words(line);
        if (w.size() != 4 || w[0] != "result" || w[1] != "ball" || w[2] != "cochonnet")
            continue;
        run = w[3] == "1" ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Multiplier for every time limit, read from TAVIRELO_E2E_TIME_SCALE; unset, empty, trailing text
// such as '2x', zero, negative or above 1000 all give 1. Example: '2.5' turns a 30 s wait into 75
// s.
double TimeScale() {
    const char* text = std::getenv("TAVIRELO_E2E_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // NaN fails the comparison; a scale past a thousand is a typing slip.
    if (*end != '\0' || !(scale > 0.0 && scale <= 1000.0))
        return 1.0;
    return scale;
}

// Converts scaled seconds to the steady clock's own tick; duration_cast truncates any fraction
// below one tick.
std::chrono::steady_clock::duration Limit(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds * TimeScale()));
}

// Deadlines use the steady clock, so a change of the system clock does not move them.
std::chrono::steady_clock::time_point Deadline(double seconds) { return std::chrono::steady_clock::now() + Limit(seconds); }

unsigned short FreeLanPort() { return testports::ReservePortPair(); }

// The toss result waits for the human's answer; any button it shows will do.
// The shell's prefix of a command run on the game's display.
static std::string OnDisplay(const std::map<std::string, std::string>& env) {
    // The run's own DISPLAY wins over the test process's; with neither, the prefix is 'DISPLAY= '
    // with an empty value.
    const auto display = env.find("DISPLAY");
    const char* inherited = std::getenv("DISPLAY");
    return "DISPLAY=" + (display != env.end() ? display->second : std::string(inherited ? inherited : "")) + " ";
}

// Seed, fixed 40 ms step and toss are set before Start, then the wait is for the whole line 'mode
// 7' for up to 120 s, scaled.
bool StartAtDemoMenu(GameRun& game, unsigned seed) {
    const int kDemoMenu = 7;
    game.Seed(seed);
    game.FixedStepMs(40);
    game.Toss(0);
    return game.Start() && game.WaitFor("^mode " + std::to_string(kDemoMenu) + "$", 120);
}

// Reads lines of the form '<ms> <text>' and returns them in seconds from the sound device's
// opening. Example: '1500 sound device open' and '4000 ball' give 0 and 2.5 s. With no such line
// the result is empty; lines without a space are skipped, and stod throws on a non-numeric first
// field.
std::vector<Timed> ReadTimes(const std::filesystem::path& file) {
    std::vector<Timed> lines;
    std::istringstream in(ReadFile(file));
    std::string text;
    double zero = -1.0;
    while (std::getline(in, text)) {
        const size_t space = text.find(' ');
        if (space == std::string::npos)
            continue;
        const double at = std::stod(text.substr(0, space)) / 1000.0;
        const std::string line = text.substr(space + 1);
        // Each later opening moves the zero, so times count from the last one.
        if (line == "sound device open")
            zero = at;
        lines.push_back({at, line});
    }
    std::vector<Timed> placed;
    if (zero < 0.0)
        return placed;
    // Only lines at or after the zero are kept, rebased on it.
    for (const Timed& t : lines)
        if (t.at >= zero)
            placed.push_back({t.at - zero, t.line});
    return placed;
}

// Up to six clicks, each followed by up to 3 s of waiting; line is a regex anchored to the whole
// report line and is not escaped. Reaches checks every line ever seen first, so an earlier match
// returns true after one click.
bool ClickUntil(GameRun& game, const char* window, const std::string& line) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        game.Click(window, 5);
        if (game.Reaches("^" + line + "$", 3))
            return true;
    }
    return false;
}

// Loops in 2 s steps, clicking each button that could hold the turn back while the human turn line
// is still missing, and stops early once the game has ended. The counter counts unscaled seconds
// while each wait inside is scaled, so the real time grows with TimeScale.
bool WaitHumanTurn(GameRun& game, int seconds) {
    for (int waited = 0; waited < seconds; waited += 2) {
        if (game.Saw("^turn 0 human$"))
            return true;
        if (!game.Running())
            return false;
        for (const char* button : {"ButtonValid", "ButtonHead", "ButtonOK"})
            if (!game.Saw("^turn 0 human$"))
                game.Click(button, 2);
        game.WaitFor("^turn 0 human$", 2);
    }
    return game.Saw("^turn 0 human$");
}

// Builds the run's tree from the built executable's folder; stage is two folders above bin, where
// mediaDemo is found.
GameRun::GameRun(const std::string& name) : mName(name) {
    const fs::path bin = fs::path(TAVIRELO_EXE).parent_path();
    const fs::path stage = bin.parent_path().parent_path();
    // ctest runs each test in its own binary folder.
    mRoot = fs::current_path() / ("run_" + name);
    mBin = mRoot / "game" / "bin";
    mControl = mRoot / "control";
    // Removing first means each run starts without an earlier run's report, commands or saves.
    fs::remove_all(mRoot);
    fs::create_directories(mBin);
    fs::create_directories(mControl);
    fs::create_directories(mRoot / "media" / "GameSav");
    // Only the .cfg files next to the executable are copied into the run's bin.
    for (const fs::directory_entry& entry : fs::directory_iterator(bin))
        if (entry.path().extension() == ".cfg")
            fs::copy_file(entry.path(), mBin / entry.path().filename());
    // The media are shared read-only; the settings folder is the run's own.
    fs::create_directories(mRoot / "mediaDemo");
    for (const fs::directory_entry& entry : fs::directory_iterator(stage / "mediaDemo")) {
        const fs::path target = mRoot / "mediaDemo" / entry.path().filename();
        // Config is copied so that Shadows edits stay in this run; every other entry becomes a
        // symlink, which OwnMediaFolder can later turn into a copy.
        if (entry.path().filename() == "Config")
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(entry.path(), target);
    }
    // Creates an empty commands.txt before the game starts; Command and Queue only ever append to
    // it.
    std::ofstream(mControl / "commands.txt");
    // Kept in mEnv, which Start sets in the child before exec.
    mEnv["TAVIRELO_TEST_CONTROL"] = mControl.string();
    mEnv["TAVIRELO_NO_MESSAGEBOX"] = "1";
}

// Sets the shadows value in the run's Configuration.cfg to on or off, keeping the text around it
// through the two captured groups; a file without the setting fails the test and is left as it is.
void GameRun::Shadows(bool on) {
    const fs::path file = mRoot / "mediaDemo" / "Config" / "Configuration.cfg";
    const std::string settings = ReadFile(file);
    const std::regex shadows(R"((name="shadows" value=")[a-z]*("))");
    if (!std::regex_search(settings, shadows)) {
        ADD_FAILURE() << "no shadows setting in " << file;
        return;
    }
    std::ofstream(file, std::ios::trunc) << std::regex_replace(settings, shadows, on ? "$1on$2" : "$1off$2");
}

// Asks the game to quit, killing it if it stays, and then stops the display.
GameRun::~GameRun() {
    Quit();
    StopDisplay();
}

// Writes the match settings one per line and names the file in TAVIRELO_TEST_MATCH; only a Start
// after this call passes the variable.
void GameRun::Match(const std::vector<std::string>& settings) {
    const fs::path file = mControl / "match.txt";
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& line : settings)
        out << line << '\n';
    mEnv["TAVIRELO_TEST_MATCH"] = file.string();
}

// Starts Xvfb with -displayfd, so the server picks a free display and writes its number to the
// pipe; TAVIRELO_E2E_OWN_DISPLAY=0 skips this and keeps the inherited DISPLAY. Returns false when
// no number arrives within 30 s, scaled.
bool GameRun::StartDisplay() {
    const char* own = std::getenv("TAVIRELO_E2E_OWN_DISPLAY");
    if (own && std::string(own) == "0")
        return true;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    mDisplayPid = fork();
    if (mDisplayPid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (mDisplayPid == 0) {
        // The display server dies with the test process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string log = (mControl / "xvfb.log").string();
        // Xvfb's output goes to xvfb.log: stdout truncates it and stderr appends to the same file.
        if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr))
            _exit(125);
        // Text typed from outside comes as a tool sends it: a key held back
        // by a loaded machine is not repeated by the server.
        if (!mLayout.empty())
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-ardelay", "30000", static_cast<char*>(nullptr));
        // Reached when no layout is set, or when the exec with the long autorepeat delay failed;
        // exit code 127 if Xvfb cannot be run at all.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end, so a dying Xvfb gives end of file instead of a hang.
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    const auto end = Deadline(30);
    // Reads one byte at a time until newline, end of file, a read error, a poll error or the
    // deadline; a poll timeout leaves revents empty and loops again.
    while (std::chrono::steady_clock::now() < end && poll(&wait, 1, 200) >= 0) {
        if (!(wait.revents & (POLLIN | POLLHUP)))
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // No digits means the server never became ready; it is stopped so no stray Xvfb stays behind.
    if (number.empty()) {
        StopDisplay();
        return false;
    }
    // Example: '99' becomes DISPLAY=:99 for the game, setxkbmap and xdotool.
    mEnv["DISPLAY"] = ":" + number;
    return true;
}

// SIGTERM and a blocking wait reap the server; -1 marks it gone, so a second call does nothing.
void GameRun::StopDisplay() {
    if (mDisplayPid > 0) {
        kill(mDisplayPid, SIGTERM);
        waitpid(mDisplayPid, nullptr, 0);
        mDisplayPid = -1;
    }
}

// Refuses a second start while a game runs, starts a display unless one is up, and sets the
// keyboard layout on it when one was chosen.
bool GameRun::Start() {
    if (mPid > 0)
        return false;
    if (mDisplayPid <= 0 && !StartDisplay())
        return false;
    // setxkbmap runs through the shell on the run's display; a nonzero exit stops the start.
    if (!mLayout.empty() && std::system((OnDisplay(mEnv) + "setxkbmap " + mLayout).c_str()) != 0)
        return false;
    const std::string log = (mControl / "game.log").string();
    // Cleared so Running can tell a game asked to quit from one that ended by itself.
    mQuitSent = false;
    mPid = fork();
    if (mPid < 0)
        return false;
    if (mPid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlive the test
        // The game runs from the run's bin, where the copied .cfg files are.
        if (chdir(mBin.c_str()) != 0)
            _exit(126);
        // The run's variables overwrite inherited ones of the same name, DISPLAY included when
        // this run has its own.
        for (const auto& variable : mEnv)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr))
            _exit(125);
        // argv[0] is the executable path, then the extra arguments, ending with the null that
        // execv needs.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TAVIRELO_EXE));
        for (std::string& arg : mArgs)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        execv(TAVIRELO_EXE, argv.data());
        _exit(127);
    }
    // Kept after mPid is reset, so Ended can still name the process.
    mStartedPid = mPid;
    return true;
}

// Non-blocking reap: once the child has exited, its status goes to mStatus and Ended runs a single
// time, because mPid is then -1. A return of 0 or an error still counts as running.
bool GameRun::Running() {
    if (mPid <= 0)
        return false;
    if (waitpid(mPid, &mStatus, WNOHANG) == mPid) {
        mPid = -1;
        Ended(mQuitSent ? "quit" : "ended by itself");
        return false;
    }
    return true;
}

// Polls Running every 50 ms until the game is reaped or the scaled deadline passes.
bool GameRun::WaitExit(int seconds) {
    const auto end = Deadline(seconds);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Kills without asking and reaps, so Ended reports 'killed'; the display is stopped in every case.
void GameRun::Stop() {
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, &mStatus, 0);
        mPid = -1;
        Ended("killed");
    }
    StopDisplay();
}

// Writes 'quit' and waits for the exit. A game already gone returns true at once; one still
// running after the limit fails the test and is killed.
bool GameRun::Quit(int seconds) {
    if (!Running())
        return true;
    Command("quit");
    const bool quit = WaitExit(seconds);
    if (!quit) {
        ADD_FAILURE() << "game " << mName << " still ran " << seconds << " s (times " << TimeScale()
                      << ") after its quit; killed";
        Stop();
    }
    StopDisplay();
    return quit;
}

namespace {
// Example: a normal exit with code 3 gives 'exit 3', and a SIGSEGV gives 'signal 11'.
std::string StatusText(int status) {
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The first sanitizer report of a game's log that the driver fails on, from
// its first line on (empty when none). An alloc-dealloc mismatch is left to
// scripts/sanitize, which knows the one OGRE's image codec makes.
std::string SanitizerReport(const std::string& log) {
    // npos is the largest size_t, so min keeps the earliest marker found.
    size_t first = std::string::npos;
    // A leak check that fails says so after the tracer's own line.
    for (const char* marker : {"ERROR: LeakSanitizer", "Tracer caught signal",
                               "Sanitizer has encountered a fatal error", "Sanitizer:DEADLYSIGNAL", "runtime error:"})
        first = std::min(first, log.find(marker));
    // Any AddressSanitizer error before the earliest marker moves the start back unless it is an
    // alloc-dealloc mismatch; the first one that moves it also ends the loop, since later hits lie
    // past the new start.
    const std::string asan = "ERROR: AddressSanitizer: ";
    for (size_t at = log.find(asan); at != std::string::npos && at < first; at = log.find(asan, at + 1))
        if (log.compare(at + asan.size(), 22, "alloc-dealloc-mismatch") != 0)
            first = at;
    if (first == std::string::npos)
        return "";
    // The report starts at the beginning of its line and is cut to 20000 characters.
    const size_t line = log.rfind('\n', first);
    return log.substr(line == std::string::npos ? 0 : line + 1, 20000);
}

// Quoted in a failure, each line marked as the game's: scripts/sanitize
// counts the report in the game's own log, not again in the test's output.
std::string Quoted(const std::string& text) {
    // Every line, the last one without a newline too, gets the prefix and a newline.
    std::string quoted;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        quoted += "game| " + line + "\n";
    return quoted;
}
}  // namespace

// Runs once per ended game: prints its end to stdout, fails the test when a quit game exited with
// anything but 0 or when any sanitizer report was left, and with TAVIRELO_E2E_GAME_LOGS set writes
// the log there, named by run and process id.
void GameRun::Ended(const char* how) {
    const std::string log = Log();
    const std::string report = SanitizerReport(log);
    const std::string status = StatusText(mStatus);
    const std::string end = std::string(how) + ", " + status;
    std::printf("e2e: game %s (%d) %s\n", mName.c_str(), int(mStartedPid), end.c_str());
    std::fflush(stdout);   // a child forked later would print it again
    // Only a quit game must end with exit 0; without a report, the last 20000 characters of the
    // log are quoted instead.
    if (std::string(how) == "quit" && status != "exit 0")
        ADD_FAILURE() << "game " << mName << " quit with " << status << "\n"
                      << Quoted(report.empty() ? log.substr(log.size() - std::min<size_t>(log.size(), 20000)) : report);
    else if (!report.empty())
        ADD_FAILURE() << "game " << mName << " (" << end << ") left a sanitizer report\n" << Quoted(report);
    if (const char* logs = std::getenv("TAVIRELO_E2E_GAME_LOGS")) {
        // current_test_info is null outside a running test, which shows as '?'.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ofstream out(fs::path(logs) / (mName + "." + std::to_string(mStartedPid) + ".log"), std::ios::binary);
        out << log << "\ne2e driver: game " << mName << " of "
            << (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("?")) << " " << end
            << "\n";
    }
}

std::vector<std::string> GameRun::Lines() const { return Report(); }

// Index of the first line that can still grow: the last line when it had no newline yet, else one
// past the end.
size_t GameRun::UnfinishedFrom() const { return mReport.size() - (mReportTail ? 1 : 0); }

const std::vector<std::string>& GameRun::Report() const {
    // The game only appends: only what came since the last read is read
    // and split. A whole match's report runs to tens of thousands of lines
    // and the waits look twenty times a second: read and searched whole
    // each time, a doublette's driver took a fifth of the game's processor
    // time.
    std::ifstream in(mControl / "report.txt", std::ios::binary);
    if (!in)
        return mReport;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < mReportRead) {   // not the file read before
        mReport.clear();
        mReportRead = 0;
        mReportTail = false;
    }
    // Nothing new since the last read: the stored lines are returned as they are.
    if (size <= mReportRead)
        return mReport;
    std::string text(static_cast<size_t>(size - mReportRead), '\0');
    in.seekg(mReportRead);
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    // gcount trims the buffer when fewer bytes came back, and the offset moves only by what was
    // read.
    text.resize(static_cast<size_t>(in.gcount()));
    mReportRead += static_cast<std::streamoff>(text.size());
    // A line still being written counted as a line, as getline reads it; it
    // is read again whole.
    if (mReportTail) {
        // Example: a tail 'turn 0 hu' and new text 'man\nscore' give the whole line 'turn 0 human'
        // and 'score' as the new tail.
        text.insert(0, mReport.back());
        mReport.pop_back();
        mReportTail = false;
    }
    size_t from = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        mReport.emplace_back(text, from, end - from);
        from = end + 1;
    }
    // Bytes after the last newline become a tail line, marked so the next read joins onto it.
    if (from < text.size()) {
        mReport.emplace_back(text, from, std::string::npos);
        mReportTail = true;
    }
    return mReport;
}

// Searches lines from mConsumed on, every 50 ms until the scaled deadline; a match moves mConsumed
// past it, so a later wait cannot find the same line, and the line is handed back through line
// when given.
bool GameRun::WaitFor(const std::string& pattern, int seconds, std::string* line) {
    const std::regex re(pattern);
    const auto end = Deadline(seconds);
    // Lines looked at once are not looked at again: a whole match's wait
    // would go over every line since the last one consumed at every look.
    size_t next = mConsumed;
    for (;;) {
        // Read the lines before looking at the process: a game that wrote
        // the line and ended at once still counts.
        const bool running = Running();
        const std::vector<std::string>& lines = Report();
        for (size_t i = next; i < lines.size(); ++i) {
            if (std::regex_search(lines[i], re)) {
                mConsumed = i + 1;
                if (line)
                    *line = lines[i];
                return true;
            }
        }
        // Complete lines already searched are skipped next time, but a tail line is searched again
        // once it grows.
        next = UnfinishedFrom();
        // A game found ended still gets this one last look at its report before the wait fails.
        if (!running || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A report line starting with any of these prefixes counts as the match moving on.
const char kMatchProgress[] = "^(turn |throw |impact |state |mene |score |replay )";

// Counting starts after the lines already in the report, so only new lines can push the deadline
// back.
ProgressWatch::ProgressWatch(const GameRun& game, int stallSeconds, const std::string& progress)
    : mGame(game), mProgress(progress), mStallSeconds(stallSeconds), mSeen(game.Report().size()),
      mUntil(Deadline(stallSeconds)) {}

// Each new progress line resets the deadline to stallSeconds from now; Stalled is true once that
// much scaled time passes without one.
bool ProgressWatch::Stalled() {
    const std::vector<std::string>& lines = mGame.Report();
    for (; mSeen < lines.size(); ++mSeen)
        if (std::regex_search(lines[mSeen], mProgress))
            mUntil = Deadline(mStallSeconds);
    return std::chrono::steady_clock::now() >= mUntil;
}

// The same search as WaitFor but with no fixed limit: it fails only when the game ends or no
// progress line has come for stallSeconds.
bool GameRun::WaitWhileProgressing(const std::string& pattern, int stallSeconds, std::string* line,
                                   const std::string& progress) {
    const std::regex re(pattern);
    ProgressWatch watch(*this, stallSeconds, progress);
    size_t next = mConsumed;
    for (;;) {
        const bool running = Running();
        const std::vector<std::string>& lines = Report();
        for (size_t i = next; i < lines.size(); ++i) {
            if (std::regex_search(lines[i], re)) {
                mConsumed = i + 1;
                if (line)
                    *line = lines[i];
                return true;
            }
        }
        next = UnfinishedFrom();
        if (!running || watch.Stalled())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Looks at every line, consumed or not, the unfinished tail included, and consumes nothing.
bool GameRun::Saw(const std::string& pattern) const {
    const std::regex re(pattern);
    for (const std::string& line : Report())
        if (std::regex_search(line, re))
            return true;
    return false;
}

// True at once if the line was ever seen, otherwise waits for it from mConsumed on.
bool GameRun::Reaches(const std::string& pattern, int seconds) {
    return Saw(pattern) || WaitFor(pattern, seconds);
}

// Waits for the success line or the game's error for that window, so a refused selection returns
// before the 30 s are up; window goes into the pattern unescaped.
bool GameRun::Select(const std::string& window, int n) {
    const std::string what = window + " " + std::to_string(n);
    Command("select " + what);
    std::string line;
    return WaitFor("^(selected " + what + "|error select " + window + ":.*)$", 30, &line) &&
           line == "selected " + what;
}

// The file is opened, appended to and closed for each command, so every line is written out before
// the next wait.
void GameRun::Command(const std::string& command) {
    if (command == "quit")
        mQuitSent = true;
    std::ofstream out(mControl / "commands.txt", std::ios::app);
    out << command << '\n';
}

// Either answer ends the wait; only a line that matches done in full counts as success.
bool GameRun::Answer(const std::string& done, const std::string& failed, int seconds) {
    std::string line;
    const std::string pattern = "^(" + done + "|" + failed + ")$";
    return WaitFor(pattern, seconds, &line) && std::regex_match(line, std::regex(done));
}

namespace {
// A name as a literal inside a pattern.
std::string Literal(const std::string& text) {
    // Puts a backslash before each regex metacharacter, $& standing for the matched character.
    // Example: 'Btn(1)' becomes 'Btn\(1\)'.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}
}  // namespace

// Returns the whole 'node <name> ...' answer line, or an empty string on timeout.
std::string GameRun::Node(const std::string& name, int seconds) {
    Command("node " + name);
    std::string line;
    if (!WaitFor("^node " + Literal(name) + " .*$", seconds, &line))
        return "";
    return line;
}

bool GameRun::Click(const std::string& window, int seconds) {
    Command("click " + window);
    return Answer("clicked " + Literal(window), "error click " + Literal(window) + ":.*", seconds);
}

bool GameRun::Tap(const std::string& window, int seconds) {
    Command("tap " + window);
    return Answer("tapped " + Literal(window), "error tap " + Literal(window) + ":.*", seconds);
}

// With click false the pointer only moves over the window; with it, xdotool presses and releases
// button 1 there.
bool GameRun::OutsidePointer(const std::string& window, bool click, int seconds) {
    return OutsideCommand(window, click ? " mousedown 1 mouseup 1" : "", seconds);
}

bool GameRun::OutsideClicks(const std::string& window, int clicks, int delayMs, int seconds) {
    Spot at;
    return Locate(window, at, seconds) && OutsideClicksAt(at, clicks, delayMs);
}

// Asks the game where the window is and parses the four numbers after its name into Spot in field
// order; an error answer or any other word count fails, and stoi throws on a non-numeric word.
bool GameRun::Locate(const std::string& window, Spot& at, int seconds) {
    Command("locate " + window);
    std::string line;
    if (!WaitFor("^(located|error locate) " + Literal(window) + "[ :].*$", seconds, &line))
        return false;
    const std::vector<std::string> w = Words(line.substr(line.find(window) + window.size()));
    if (line.rfind("located ", 0) != 0 || w.size() != 4)
        return false;
    at = {std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3])};
    return true;
}

// Moves the real pointer with xdotool to the screen coordinates, waiting until it arrives, runs
// the extra xdotool words, and only on success records at.x and at.y as the pointer's place.
bool GameRun::OutsideAt(const Spot& at, const std::string& then) {
    const auto display = mEnv.find("DISPLAY");
    const char* inherited = std::getenv("DISPLAY");
    const std::string on = display != mEnv.end() ? display->second : (inherited ? inherited : "");
    // A click's press and release go back to back, with no hold.
    const std::string command = "DISPLAY=" + on + " xdotool mousemove --sync " + std::to_string(at.screenX) + " " +
                                std::to_string(at.screenY) + then;
    if (std::system(command.c_str()) != 0)
        return false;
    mPointerX = at.x;
    mPointerY = at.y;
    return true;
}

// Keys go to xdotool as separate words, unquoted; delayMs is the gap between keys.
bool GameRun::OutsideKeys(const std::vector<std::string>& keys, int delayMs) {
    std::string command = OnDisplay(mEnv) + "xdotool key --delay " + std::to_string(delayMs);
    for (const std::string& key : keys)
        command += " " + key;
    return std::system(command.c_str()) == 0;
}

bool GameRun::OutsideType(const std::string& text, int delayMs) {
    // The text goes between single quotes in a shell command, where a quote inside would end it,
    // so such text is refused; '--' keeps a leading dash from being read as an option.
    if (text.find('\'') != std::string::npos)
        return false;
    const std::string command = OnDisplay(mEnv) + "xdotool type --delay " + std::to_string(delayMs) + " -- '" + text + "'";
    return std::system(command.c_str()) == 0;
}

bool GameRun::OutsideClicksAt(const Spot& at, int clicks, int delayMs) {
    return OutsideAt(at, " click --repeat " + std::to_string(clicks) + " --delay " + std::to_string(delayMs) + " 1");
}

bool GameRun::OutsideCommand(const std::string& window, const std::string& then, int seconds) {
    Spot at;
    return Locate(window, at, seconds) && OutsideAt(at, then);
}

// Parses 'cursor X Y', negatives allowed; an error answer or a timeout returns false and leaves x
// and y as they were.
bool GameRun::Cursor(int& x, int& y, int seconds) {
    Command("cursor");
    std::string line;
    if (!WaitFor("^(cursor [0-9-]+ [0-9-]+|error cursor:.*)$", seconds, &line) || line.rfind("error", 0) == 0)
        return false;
    const std::vector<std::string> w = Words(line);
    x = std::stoi(w[1]);
    y = std::stoi(w[2]);
    return true;
}

// No error answer is waited for, so a refusal runs out the whole wait.
bool GameRun::Clock(uint32_t& ms, int seconds) {
    Command("clock");
    std::string line;
    if (!WaitFor("^clock [0-9]+$", seconds, &line))
        return false;
    ms = uint32_t(std::stoul(Words(line)[1]));
    return true;
}

bool GameRun::Key(const std::string& key, int seconds) {
    Command("key " + key);
    return Answer("keyed " + Literal(key), "error key " + Literal(key) + ":.*", seconds);
}

// A refused press answers as a click error, so that is the pattern waited for.
bool GameRun::Press(const std::string& window, int seconds) {
    Command("press " + window);
    return Answer("pressed " + Literal(window), "error click " + Literal(window) + ":.*", seconds);
}

bool GameRun::Release(int seconds) {
    Command("release");
    return Answer("released", "error release:.*", seconds);
}

// Writes all commands at once, then waits for each answer in order, each with its own limit; an
// unknown verb or a failure stops there, though the later commands are already queued.
bool GameRun::Queue(const std::vector<std::string>& commands, int seconds) {
    {
        std::ofstream out(mControl / "commands.txt", std::ios::app);
        for (const std::string& command : commands)
            out << command << '\n';
    }
    for (const std::string& command : commands) {
        const size_t space = command.find(' ');
        const std::string verb = command.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : command.substr(space + 1);
        // The word each kind of answer starts with; a screenshot answers with its own verb.
        static const std::map<std::string, std::string> kDone = {
            {"click", "clicked"}, {"tap", "tapped"},    {"press", "pressed"}, {"release", "released"},
            {"wait", "waited"},   {"key", "keyed"},     {"screenshot", "screenshot"}, {"move", "moved"}};
        const auto done = kDone.find(verb);
        if (done == kDone.end())
            return false;
        // A press fails as a click does.
        const std::string failedVerb = verb == "press" ? "click" : verb;
        const std::string suffix = argument.empty() ? std::string() : " " + Literal(argument);
        if (!Answer(done->second + suffix, "error " + failedVerb + suffix + ":.*", seconds))
            return false;
    }
    return true;
}

// A relative file name is placed in the control folder, which is where the returned path points.
fs::path GameRun::Screenshot(const std::string& file, int seconds) {
    Command("screenshot " + file);
    if (!Answer("screenshot " + Literal(file), "error screenshot " + Literal(file) + ":.*", seconds))
        return fs::path();
    return fs::path(file).is_absolute() ? fs::path(file) : mControl / file;
}

std::string GameRun::Log() const { return ReadFile(mControl / "game.log"); }

// Focuses the entry with a click, keys each key, then sends; the first failure stops it.
bool SendChatKeys(GameRun& game, const std::vector<std::string>& keys) {
    if (!game.Click("ChatTextEntry"))
        return false;
    for (const std::string& key : keys)
        if (!game.Key(key))
            return false;
    return game.Click("BtnChatSend");
}

bool SendChatLine(GameRun& game, const std::string& text) {
    std::vector<std::string> keys;
    // Each character is keyed as its own one-character key name.
    for (char c : text)
        keys.emplace_back(1, c);
    return SendChatKeys(game, keys);
}

// The host creates a game and waits in its teams screen; then the client starts, finds it and
// joins, until the host counts two players. On the first failing step, failure gets the step's
// source text and that game's whole log.
bool MeetInLobby(GameRun& host, GameRun& client, std::string* failure) {
#define MEET_STEP(done, game)                                   \
    do {                                                        \
        if (!(done)) {                                          \
            if (failure)                                        \
                *failure = std::string(#done) + "\n" + (game).Log(); \
            return false;                                       \
        }                                                       \
    } while (0)
    MEET_STEP(host.Start(), host);
    MEET_STEP(host.Reaches("^lobby games ", 120), host);
    MEET_STEP(host.Click("BtnCreate"), host);
    MEET_STEP(host.Reaches("^lobby teams host$", 30), host);

    MEET_STEP(client.Start(), client);
    MEET_STEP(FindTheGame(client), client);
    MEET_STEP(client.Click("BtnJoin"), client);
    MEET_STEP(client.Reaches("^lobby teams client$", 30), client);
    MEET_STEP(host.Reaches("^lobby players 2$", 30), host);
    return true;
}

// Sets the host's match options, then each side's team, country and pointer by list index, and
// waits for the host's 'lobby record 1 team ...' line.
bool ChooseSinglesInLobby(GameRun& host, GameRun& client, std::string* failure) {
    MEET_STEP(host.Select("ComboBoxNbPlayers", 1), host);
    MEET_STEP(host.Select("ComboBoxRegional", 0), host);
    MEET_STEP(host.Select("ComboBoxLocation", 3), host);
    MEET_STEP(host.Select("ComboBoxTeam", 0), host);
    MEET_STEP(host.Select("ComboBoxCountryList", 8), host);
    MEET_STEP(host.Select("ComboBoxPointeur", 0), host);
    MEET_STEP(client.Select("ComboBoxTeam", 1), client);
    MEET_STEP(client.Select("ComboBoxCountryList", 9), client);
    MEET_STEP(client.Select("ComboBoxPointeur", 0), client);
    MEET_STEP(host.Reaches("^lobby record 1 team [0-9]+ players 0 ", 30), host);
#undef MEET_STEP
    return true;
}

// Wraps LineUntil with one fixed, scaled deadline.
bool LineSince(GameRun& game, size_t from, const std::string& pattern, int seconds, std::string* line, size_t* at) {
    const auto end = Deadline(seconds);
    return LineUntil(game, from, pattern, [end] { return std::chrono::steady_clock::now() >= end; }, line, at);
}

// Wraps LineUntil so it gives up only when the match stalls, with ProgressWatch's default stall
// time and pattern.
bool LineWhileProgressing(GameRun& game, size_t from, const std::string& pattern, std::string* line, size_t* at) {
    ProgressWatch watch(game);
    return LineUntil(game, from, pattern, [&watch] { return watch.Stalled(); }, line, at);
}

// The last line from index from on that starts with prefix, or empty when none does.
std::string LastLine(const GameRun& game, size_t from, const std::string& prefix) {
    const std::vector<std::string>& lines = game.Report();
    std::string last;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            last = lines[i];
    return last;
}

// Waits for the games count, clicking refresh before each of up to three further looks, and
// selects the first entry only when exactly one game is listed; any other count after four looks
// fails.
bool FindTheGame(GameRun& game) {
    std::string games;
    for (int look = 0; look < 4; ++look) {
        if (look > 0 && !game.Click("BtnRefresh"))
            return false;
        if (!game.WaitFor("^lobby games [0-9]+$", 120, &games))
            return false;
        if (games == "lobby games 1")
            return game.Select("GamesList", 0);
    }
    return false;
}

}  // namespace e2e
