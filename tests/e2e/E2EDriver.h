// The end-to-end tests' driver: starts the game executable in an assembled
// tree of its own with the test channel's environment (fixed seed, start
// mode, match settings, pre-drawn toss, fixed step), reads its report lines,
// sends it commands (click a GUI window by name, press a key, take a
// screenshot, quit) and ends it through its quit, so that what runs at the
// game's exit (a sanitized build's leak check) runs too.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ios>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Every time limit of the driver and of the tests' own loops is multiplied by
// TAVIRELO_E2E_TIME_SCALE (a positive number, 1 when unset or unreadable): a
// game built with the sanitizers runs several times slower, and must fail on
// a report or a fault, never on its own pace.
double TimeScale();
// A limit of that many seconds, scaled.
std::chrono::steady_clock::duration Limit(double seconds);
// The moment a limit of that many seconds from now runs out, scaled.
std::chrono::steady_clock::time_point Deadline(double seconds);

// The report lines that show a match going on: a turn, a throw's steps and
// impacts, a change of state, a mene's or the score's line.
extern const char kMatchProgress[];
// How long a match may show none of them before a wait calls it a stall: a
// throw of the settle limit at 33 ms a frame, on a machine where a frame
// takes 150 ms, lasts about 140 s.
constexpr int kMatchStallSeconds = 240;

// Watches a game for a course of unknown length: Stalled() once no line
// matching `progress` has come for `stallSeconds` (scaled as the limits are).
class ProgressWatch {
public:
    ProgressWatch(const class GameRun& game, int stallSeconds = kMatchStallSeconds,
                  const std::string& progress = kMatchProgress);
    bool Stalled();

private:
    const class GameRun& mGame;
    std::regex mProgress;
    int mStallSeconds;
    size_t mSeen = 0;
    std::chrono::steady_clock::time_point mUntil;
};

class GameRun {
public:
    // The tree goes to <working directory>/run_<name> and is rebuilt.
    explicit GameRun(const std::string& name);
    ~GameRun();   // quits the game when it still runs
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Before Start. Seed, step and start mode are plain settings of the
    // TAVIRELO_TEST_* variables; Match writes the settings file ("name=value"
    // or "SECTION.name=value" lines).
    void Seed(unsigned seed) { mEnv["TAVIRELO_TEST_SEED"] = std::to_string(seed); }
    void FixedStepMs(unsigned ms) { mEnv["TAVIRELO_TEST_FIXED_STEP_MS"] = std::to_string(ms); }
    void StartMode(int mode) { mEnv["TAVIRELO_TEST_START_MODE"] = std::to_string(mode); }
    void Toss(int side) { mEnv["TAVIRELO_TEST_TOSS"] = std::to_string(side); }
    void Match(const std::vector<std::string>& settings);
    void Env(const std::string& name, const std::string& value) { mEnv[name] = value; }
    // Starts on the LAN screen as the named machine, looking for games on
    // loopback from the given base port.
    void LanMachine(unsigned short port, const std::string& name) {
        Shadows(false);
        StartMode(11);
        Env("TAVIRELO_TEST_NET_PORT", std::to_string(port));
        Env("TAVIRELO_TEST_NET_BROADCAST", "127.0.0.1");
        Env("TAVIRELO_TEST_LAN_NAME", name);
    }
    // The run's own graphics setting "shadows", as the options screen
    // writes it. The LAN games draw without: their machines are looked at
    // for the match's course, screens and sounds, and the shadows' volumes
    // cost software drawing about a quarter of a game's processor time, on
    // every machine of the game.
    void Shadows(bool on);
    void Arg(const std::string& arg) { mArgs.push_back(arg); }
    // The X keyboard layout of the run's display ("fr"), set before the game
    // starts, as a player's desktop has it.
    void KeyboardLayout(const std::string& layout) { mLayout = layout; }

    // Starts the game; false when it cannot be started.
    bool Start();
    bool Running();
    // Waits for the game's end; false when it still runs after that time.
    bool WaitExit(int seconds);
    // The exit status (waitpid's) once it ended.
    int Status() const { return mStatus; }
    // Ends the game as a player does: the test channel's quit, then the wait
    // for its exit (a sanitized game checks for leaks there). Killed only
    // when it still runs after that time; true when it quit by itself.
    bool Quit(int seconds = 90);
    // Kills the game (by its process id) and reaps it: for a test about a
    // game that dies, as nothing at its exit runs.
    void Stop();

    // All report lines so far.
    std::vector<std::string> Lines() const;
    // The same, kept by the run and read on from where the last read ended;
    // valid until the next call.
    const std::vector<std::string>& Report() const;
    // Waits for a report line matching the pattern after the last line a
    // wait consumed; on success that line is consumed and returned in line.
    // False on time-out, or when the game ended without it.
    bool WaitFor(const std::string& pattern, int seconds, std::string* line = nullptr);
    // As WaitFor, for a line at the end of a course whose length the
    // machine's load decides (a whole match, a mene of long throws): it waits
    // as long as the game goes on, and fails once no line matching
    // `progress` (kMatchProgress: a throw, a state, a mene) has come for
    // `stallSeconds`, or when the game ended without the line.
    bool WaitWhileProgressing(const std::string& pattern, int stallSeconds, std::string* line = nullptr,
                              const std::string& progress = kMatchProgress);
    // As WaitFor, from the first line on, consuming nothing.
    bool Saw(const std::string& pattern) const;
    // Saw, else WaitFor: the game may answer a click after the line the
    // click led to.
    bool Reaches(const std::string& pattern, int seconds);
    // Picks item n of a list or combobox ("selected <window> <n>").
    bool Select(const std::string& window, int n);
    // Where a scene node stands and whether it is shown ("node <name> x y z
    // shown|hidden", or "node <name> missing"); "" on time-out.
    std::string Node(const std::string& name, int seconds = 30);

    // Appends one command to the game's command file.
    void Command(const std::string& command);
    // The command and the wait for its answer ("clicked <name>", "keyed
    // <name>", "screenshot <file>"); false on an "error" answer or time-out.
    bool Click(const std::string& window, int seconds = 30);
    // A click as a remote desktop sends it: the press and the release
    // together, with no hold ("tapped <name>").
    bool Tap(const std::string& window, int seconds = 30);
    // The pointer driven from outside the game through the X test extension
    // (xdotool), as remote desktops and assistive tools drive it: moved onto
    // the window's centre and, with click, pressed and released at once.
    // False when the window is not shown or xdotool fails.
    bool OutsidePointer(const std::string& window, bool click, int seconds = 30);
    // The same pointer moved onto the window, then `clicks` clicks `delayMs`
    // apart, as a person's double click (xdotool's own pace is 100 ms).
    bool OutsideClicks(const std::string& window, int clicks, int delayMs, int seconds = 30);
    // Keys struck from outside the game through the X test extension
    // (xdotool), `delayMs` apart, into the window that has the keyboard
    // focus (a "key" command gives the game its focus). False when xdotool
    // fails.
    bool OutsideKeys(const std::vector<std::string>& keys, int delayMs);
    // Text typed from outside the same way (xdotool type): a letter the
    // layout lacks goes through a spare key bound for it, as a remote
    // desktop sends it.
    bool OutsideType(const std::string& text, int delayMs);
    // A point in the game's window (x, y) and on the screen.
    struct Spot {
        int x = -1, y = -1, screenX = -1, screenY = -1;
    };
    // The window's centre; false when it is not shown or on time-out.
    bool Locate(const std::string& window, Spot& at, int seconds = 30);
    // OutsideClicks at a point of the caller's choosing (the part of a button
    // that lies over another screen's button).
    bool OutsideClicksAt(const Spot& at, int clicks, int delayMs);
    // Where the GUI draws its cursor, in window pixels; false on time-out.
    bool Cursor(int& x, int& y, int seconds = 30);
    // The game's millisecond clock (on the fixed step, the game time) as
    // the game reads it on the frame that takes the command; false on
    // time-out.
    bool Clock(uint32_t& ms, int seconds = 30);
    // Where the last OutsidePointer put the pointer, in window pixels.
    int PointerX() const { return mPointerX; }
    int PointerY() const { return mPointerY; }
    bool Key(const std::string& key, int seconds = 30);
    // The left button goes down over the window and stays down until
    // Release ("pressed <name>", "released"): a gauge runs while it is held.
    bool Press(const std::string& window, int seconds = 30);
    bool Release(int seconds = 30);
    // Writes the commands at once, so that the game runs them on consecutive
    // frames whatever the test's own pace, then waits for each one's answer
    // in turn. "wait <ms>" lets that much game time pass ("waited <ms>"): a
    // held gauge then stops at the same value on every machine, e.g.
    // {"press BtnStart", "wait 1000", "release", "wait 400", "tap BtnStart"}.
    // "move <window>" takes the pointer there with the button as it is
    // ("moved <name>"): a hold slid off its button before the release.
    bool Queue(const std::vector<std::string>& commands, int seconds = 60);
    // The screenshot's path on success, "" otherwise.
    std::filesystem::path Screenshot(const std::string& file, int seconds = 30);

    const std::filesystem::path& Root() const { return mRoot; }
    const std::filesystem::path& ControlDir() const { return mControl; }
    // The game's log (stdout and stderr).
    std::string Log() const;
    // The process id of the run's own X server (-1 when none was started),
    // for a test that takes the display away.
    pid_t DisplayPid() const { return mDisplayPid; }
    // The game's own process id while it runs (-1 otherwise), for a test that
    // stops and resumes it.
    pid_t Pid() const { return mPid; }

private:
    bool Answer(const std::string& done, const std::string& failed, int seconds);
    // xdotool moves the pointer onto the window's centre, then runs `then`.
    bool OutsideCommand(const std::string& window, const std::string& then, int seconds);
    // The game's end, once reaped: a game that was asked to quit must exit
    // with 0, and no game may leave a sanitizer's fatal error behind. With
    // TAVIRELO_E2E_GAME_LOGS set, its log goes there with how it ended.
    void Ended(const char* how);
    bool OutsideAt(const Spot& at, const std::string& then);
    // The first line of Report() that may still change: its last while the
    // game is writing it, else its end.
    size_t UnfinishedFrom() const;

    std::filesystem::path mRoot, mBin, mControl;
    std::map<std::string, std::string> mEnv;
    std::vector<std::string> mArgs;
    std::string mLayout;
    // The run's own X server: the pointer is one per display, so games
    // running side by side must not share one.
    bool StartDisplay();
    void StopDisplay();
    std::string mName;
    pid_t mPid = -1;
    pid_t mStartedPid = -1;
    pid_t mDisplayPid = -1;
    bool mQuitSent = false;
    int mStatus = 0;
    size_t mConsumed = 0;
    mutable std::vector<std::string> mReport;
    mutable std::streamoff mReportRead = 0;
    mutable bool mReportTail = false;   // mReport's last line had no end yet
    int mPointerX = -1, mPointerY = -1;
};

// A file's bytes (empty when it cannot be read), and a file written whole.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The run's media folder (the driver links the shared one) becomes a copy of
// its own, so that files in it can be changed; returns its path.
std::filesystem::path OwnMediaFolder(const GameRun& game, const char* folder);

// Words of a report line ("score 13 7" -> {"score", "13", "7"}).
std::vector<std::string> Words(const std::string& line);
// The longest run of failed target-ball throws within one mene, read from a
// match's "result ball cochonnet <0|1>" lines (1: the target ball counts).
int LongestTargetFailureRun(const std::vector<std::string>& lines);

// A base port for a LAN test (TAVIRELO_TEST_NET_PORT): it and the next port,
// where a second game on this machine goes, are free for UDP and TCP now.
// 0 when none was found.
unsigned short FreeLanPort();

// Starts the game seeded `seed` at 40 ms a frame, the toss drawn for the
// human side, and waits for the demo menu; false when it does not come.
bool StartAtDemoMenu(GameRun& game, unsigned seed);

// Waits until the human side has the turn ("turn 0 human"), answering the
// toss's buttons on the way; false when the game ended or the time ran out.
bool WaitHumanTurn(GameRun& game, int seconds);

// The report's lines with their place in the recording (s), which begins
// when the game opens its sound device ("sound device open"); read from a
// run's report_times.txt. Empty when the device never opened.
struct Timed {
    double at;
    std::string line;
};
std::vector<Timed> ReadTimes(const std::filesystem::path& file);

// Clicks the window until the report shows `line` (a screen may take a
// click only once it is drawn and its button enabled); six tries.
bool ClickUntil(GameRun& game, const char* window, const std::string& line);

// Two games on the LAN screen meet in the lobby: the host opens a game, the
// client finds it (asking again, as a player would, when the answer came
// too late for the first look), joins, and the host sees two players. On
// failure, failure holds the step and the log of the game it failed on.
bool MeetInLobby(GameRun& host, GameRun& client, std::string* failure);

// The two players of MeetInLobby choose a singles match between two nations
// at the fourth venue: the host team A, the client team B, each its pointer.
// Returns once the host shows the client's team with its pointer, as a person
// at the host would wait to see it before starting: a start clicked earlier
// is refused for a team the host has not heard of yet.
bool ChooseSinglesInLobby(GameRun& host, GameRun& client, std::string* failure);

// Types a chat line on the lobby's team screen key by key (X key names:
// "ccedilla", "dead_diaeresis") and sends it.
bool SendChatKeys(GameRun& game, const std::vector<std::string>& keys);
// The same for a line of letters, one key each.
bool SendChatLine(GameRun& game, const std::string& text);

// The first line matching `pattern` from line `from` on (its text in `line`,
// its index in `at`), waiting while the game runs and `over` says the wait
// may go on. Whether the game runs is read before its lines: a game that
// wrote the line and then ended is still read whole.
template <typename Over>
bool LineUntil(GameRun& game, size_t from, const std::string& pattern, Over over, std::string* line = nullptr,
               size_t* at = nullptr) {
    const std::regex re(pattern);
    size_t next = 0;   // the lines before it were looked at (the last may grow)
    for (;;) {
        const bool running = game.Running();
        const std::vector<std::string>& lines = game.Report();
        for (size_t i = std::max(from, next); i < lines.size(); ++i) {
            if (std::regex_search(lines[i], re)) {
                if (line)
                    *line = lines[i];
                if (at)
                    *at = i;
                return true;
            }
        }
        next = lines.empty() ? 0 : lines.size() - 1;
        if (!running || over())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// LineUntil for a screen that must come promptly: within that many seconds
// (scaled).
bool LineSince(GameRun& game, size_t from, const std::string& pattern, int seconds, std::string* line = nullptr,
               size_t* at = nullptr);

// LineUntil for the end of a course whose length the machine's load decides
// (a throw, a whole match): as long as the game shows the match going on. The
// watch starts here, so a freeze before the wait does not count against it.
bool LineWhileProgressing(GameRun& game, size_t from, const std::string& pattern, std::string* line = nullptr,
                          size_t* at = nullptr);

// The last line from `from` on that begins with the prefix; "" when none.
std::string LastLine(const GameRun& game, size_t from, const std::string& prefix);

// Looks for games (again, as a player would, while the answer is not there)
// until the one game is listed, and picks it.
bool FindTheGame(GameRun& game);

}  // namespace e2e
