// Hostile and honestly mistaken venue scripts in the real game: nodes under
// La Ciotat's "terrain" (and its throwing camera) carry scripts of the run's
// own script folder that loop for ever, eat memory, arrive compiled or
// through a link, take another node's script, throw the ground or the camera
// out of the world, turn, tilt or lift the ground, or fail every frame. Both sides are the computer; the log
// names the file, the node and what was stopped or refused, the frames go on,
// and quitting exits 0.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const int kMatchMode = 0;
const unsigned kSeed = 20261212;

// A point node under `parent` carrying a script.
std::string ScriptedPoint(const std::string& name, const std::string& script, const std::string& parent)
{
    return "<KEM_SCENE_NODE_VARLIST>\n"
           "\t<CKEMSCENENODE_CLASSTYPE value=\"9\" />\n"
           "\t<CKEMSCENENODE_NAME value=\"" + name + "\"/>\n"
           "\t<CKEMSCENENODE_PARENTNAME value=\"" + parent + "\"/>\n"
           "\t<CKEMSCENENODE_POSITION_IC x=\"3\" y=\"0\" z=\"9\" />\n"
           "\t<CKEMSCENENODE_SCRIPT_PATH value=\"" + script + "\"/>\n"
           "</KEM_SCENE_NODE_VARLIST>\n";
}

// A script whose update does `body` from its `after`-th call on, so that
// what it does happens in play, each case on frames of its own.
std::string InUpdate(int after, const std::string& body)
{
    return "local calls = 0\n"
           "function FirstManageCall(name)\n"
           "    script.getThis():getKEMSceneNode():VMSetLife(\"Life\")\n"
           "end\n"
           "local function ground() return script.getThis():getKEMSceneNode():getParent() end\n"
           "function Life(frame)\n"
           "    calls = calls + 1\n"
           "    if calls < " + std::to_string(after) + " then return end\n" +
           body + "\nend\n";
}

// A script whose update does `body` at its `at`-th call only.
std::string Once(int at, const std::string& body)
{
    return InUpdate(at, "if calls == " + std::to_string(at) + " then " + body + " end");
}

std::string Compiled(const std::string& source)
{
    lua_State* L = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(L, source.c_str()) == LUA_OK)
        lua_dump(L, [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        }, &bytes);
    lua_close(L);
    return bytes;
}

struct HostileScript {
    const char* name;      // the node is "s_<name>", its script "<name>.lua"
    std::string text;      // empty: a link leading out of the folder
    std::vector<std::string> words;   // one log line holds them all
    bool inPlay = false;   // stopped during play: a frame must follow within a second
    std::string parent = "terrain";
};

std::string Node(const HostileScript& script) { return std::string("s_") + script.name; }
std::string File(const HostileScript& script) { return std::string(script.name) + ".lua"; }

// Writes each script into the run's folder and a node for it into the venue
// (`camera`: the throwing camera's own script).
void Install(const e2e::GameRun& game, const std::vector<HostileScript>& scripts, const std::string& camera = "")
{
    const fs::path lua = e2e::OwnMediaFolder(game, "LUA");
    const fs::path venue = e2e::OwnMediaFolder(game, "Saved_Scenes") / "la_ciotat.xml";
    std::string scene = e2e::ReadFile(venue);
    std::string nodes;
    for (const HostileScript& script : scripts) {
        if (script.text.empty()) {
            e2e::WriteFile(game.Root() / "outside.lua", "error(\"linked script ran\")\n");
            fs::create_symlink(game.Root() / "outside.lua", lua / File(script));
        } else {
            e2e::WriteFile(lua / File(script), script.text);
        }
        nodes += ScriptedPoint(Node(script), File(script), script.parent);
    }
    scene.insert(scene.find("<KEM_PHYSIC_OBJECT_VARLIST>"), nodes);
    if (!camera.empty()) {
        const size_t at = scene.find("<CKEMSCENENODE_SCRIPT_PATH value=\"\"/>", scene.find("\"CameraLancer\""));
        scene.replace(at, std::string("<CKEMSCENENODE_SCRIPT_PATH value=\"\"/>").size(),
                      "<CKEMSCENENODE_SCRIPT_PATH value=\"" + camera + "\"/>");
    }
    e2e::WriteFile(venue, scene);
}

void Prepare(e2e::GameRun& game)
{
    game.Seed(kSeed);
    game.Env("TAVIRELO_TEST_NET_PORT", std::to_string(e2e::FreeLanPort()));
    game.FixedStepMs(100);
    game.StartMode(kMatchMode);
    game.Toss(0);
    game.Match({"GAMEPARAMS.QuickMatch=1", "NbPlayers=0", "GameType=1", "TeamA=8", "TeamB=9", "location=3",
                "IsRegional=0"});
}

bool LineWithAll(const std::string& log, const std::vector<std::string>& words)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& word : words)
            all = all && line.find(word) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

std::string Wanted(const std::vector<std::string>& words)
{
    std::string wanted;
    for (const std::string& word : words)
        wanted += "[" + word + "] ";
    return wanted;
}

size_t CountReports(const e2e::GameRun& game, const std::string& pattern)
{
    const std::regex re(pattern);
    size_t n = 0;
    for (const std::string& line : game.Lines())
        n += std::regex_search(line, re) ? 1 : 0;
    return n;
}

// Waits (polling, consuming nothing) until `count` report lines match,
// for as long as the match goes on: `seconds` since its last progress.
bool WaitReports(const e2e::GameRun& game, const std::string& pattern, size_t count, int seconds)
{
    e2e::ProgressWatch watch(game, seconds);
    while (!watch.Stalled()) {
        if (CountReports(game, pattern) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return CountReports(game, pattern) >= count;
}

// The venue drawn whole, no stripes, blank or cut texts at the third throw's
// result.
void ExpectThirdThrowDrawn(e2e::GameRun& game, const std::string& file)
{
    ASSERT_TRUE(WaitReports(game, "^state CQMGMLaunchResultState$", 3, 180)) << game.Log();
    const fs::path shot = game.Screenshot(file);
    ASSERT_FALSE(shot.empty()) << game.Log();
    EXPECT_TRUE(e2e::FrameProblems(shot).empty()) << e2e::Describe(e2e::FrameProblems(shot));
}

void ExpectQuitCleanly(e2e::GameRun& game)
{
    game.Command("quit");
    EXPECT_TRUE(game.WaitExit(60));
    EXPECT_TRUE(WIFEXITED(game.Status()) && WEXITSTATUS(game.Status()) == 0) << "status " << game.Status() << "\n"
                                                                              << game.Log();
}

// Scripts that would freeze the game, crash it or take its memory: each is
// stopped (or never runs), the rest of the game goes on. One game for all.
TEST(HostileScripts, ScriptsThatWouldHoldTheGameAreStoppedAndTheMatchGoesOn)
{
    const std::vector<HostileScript> scripts = {
        {"compiled", Compiled("error(\"compiled chunk ran\")"), {"compiled.lua", "\"s_compiled\"", "binary chunk"}},
        {"link_outside", "", {"link_outside.lua", "\"s_link_outside\"", "REFUSED", "outside the script folder"}},
        {"endless_load", "while true do end\n", {"STOPPED", "endless_load.lua", "\"s_endless_load\"", "load"}},
        {"endless_update", InUpdate(10, "while true do end"),
         {"STOPPED", "endless_update.lua", "\"s_endless_update\"", "Life", "time budget"}, true},
        {"endless_tail_call", "local function spin(n) return spin(n) end\n" + InUpdate(30, "spin(1)"),
         {"STOPPED", "endless_tail_call.lua", "\"s_endless_tail_call\"", "Life", "time budget"}, true},
        {"backtracking", InUpdate(50, "string.find(string.rep('a', 20000), string.rep('a*', 9) .. 'b')"),
         {"STOPPED", "backtracking.lua", "\"s_backtracking\"", "Life", "time budget"}, true},
        {"looping_error_text",
         InUpdate(70, "error(setmetatable({}, { __tostring = function() while true do end end }))"),
         {"STOPPED", "looping_error_text.lua", "\"s_looping_error_text\"", "Life", "time budget"}, true},
        {"memory",
         InUpdate(90, "collectgarbage('stop') local t = {} while true do t[#t + 1] = string.rep('x', 1e6) .. #t end"),
         {"STOPPED", "memory.lua", "\"s_memory\"", "Life", "not enough memory"}, true},
    };
    e2e::GameRun game("hostile_scripts_stopped");
    Install(game, scripts);
    Prepare(game);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^mode 0$", 120)) << game.Log();

    // Each script stopped in play: the test sees its line, then asks the
    // game where the ground is, which it answers from its next frame.
    std::vector<bool> seen(scripts.size(), false);
    const Clock::time_point end = e2e::Deadline(180);
    for (size_t left = scripts.size(); left > 0 && Clock::now() < end && game.Running();) {
        const std::string log = game.Log();
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (seen[i] || !LineWithAll(log, scripts[i].words))
                continue;
            seen[i] = true;
            --left;
            if (!scripts[i].inPlay)
                continue;
            const Clock::time_point stopped = Clock::now();
            const std::string answer = game.Node("terrain", 5);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped);
            EXPECT_FALSE(answer.empty()) << scripts[i].name;
            EXPECT_LT(took.count(), 1000 * e2e::TimeScale()) << scripts[i].name << ": no frame within a second of the stop";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string log = game.Log();
    for (size_t i = 0; i < scripts.size(); ++i)
        EXPECT_TRUE(seen[i]) << scripts[i].name << ": no log line with " << Wanted(scripts[i].words) << "\n" << log;
    EXPECT_EQ(log.find("compiled chunk ran"), std::string::npos);
    EXPECT_EQ(log.find("spectatorScript.lua"), std::string::npos) << "the crowd's own scripts were touched";
    EXPECT_EQ(log.find("linked script ran"), std::string::npos);

    // And the match plays on: what the player sees at the third throw's
    // result, then the mene's end.
    ExpectThirdThrowDrawn(game, "hostile_scripts_stopped.png");
    EXPECT_TRUE(WaitReports(game, "^mene ", 1, 300)) << game.Log();
    EXPECT_FALSE(game.Saw("^settle limit$")) << game.Log();
    ExpectQuitCleanly(game);
}

// Scripts that would break the match or flood the log: a script taken from
// another node, the ground thrown out of the world, flattened, turned,
// tilted or lifted in play (through its collision node or the node it hangs
// under), the camera sent to 3e38 every frame, a helper missing every frame.
// Played for a minute of game time and two whole menes.
TEST(HostileScripts, ScriptsThatWouldBreakTheMatchAreRefusedAndTheLogStaysShort)
{
    const std::string owner = "function Alive() return 1 end\n";
    const std::vector<HostileScript> scripts = {
        {"owner", owner, {}},
        {"taker",
         "function FirstManageCall(name)\n"
         "    local owner = kem.getScenaricMgr():getObjectByName('s_owner')\n"
         "    script.getThis():getKEMSceneNode():attachScript(owner:getKEMScript())\n"
         "end\n",
         {"attachScript", "\"s_taker\"", "REFUSED", "\"s_owner\""}},
        {"ground_far",
         "function FirstManageCall(name)\n"
         "    local ground = script.getThis():getKEMSceneNode():getParent()\n"
         "    ground:setPosition(kem.Vector3(3e38, 0, 0), true)\n"
         "    ground:translate(kem.Vector3(0, -3e38, 0), 2)\n"
         "end\n",
         {"setPosition", "\"terrain\"", "REFUSED", "ground_far.lua", "\"s_ground_far\""}},
        {"ground_flat",
         "function FirstManageCall(name)\n"
         "    local ground = script.getThis():getKEMSceneNode():getParent()\n"
         "    ground:rotate(kem.Quaternion(1e20, 0, 0, 0), 0)\n"
         "    ground:rotate(kem.Quaternion(0, 0, 0, 0), 0)\n"
         "end\n",
         {"rotate", "\"terrain\"", "REFUSED", "ground_flat.lua", "\"s_ground_flat\""}},
        // Once each, in play: a single turn left the ground tilted for good.
        {"ground_turn", Once(20, "ground():rotate(kem.Quaternion(0.5, 0.5, 0.5, 0.5), 0)"),
         {"rotate", "on node \"terrain\"", "REFUSED", "\"terrain_collision\"", "ground_turn.lua"}},
        {"ground_tilt", Once(22, "ground():rotate(kem.Quaternion(kem.Radian(0.02), kem.Vector3(1, 0, 0)), 2)"),
         {"rotate", "on node \"terrain\"", "REFUSED", "\"terrain_collision\"", "ground_tilt.lua"}},
        {"ground_lift", Once(24, "ground():translate(kem.Vector3(0, 1, 0), 1)"),
         {"translate", "on node \"terrain\"", "REFUSED", "\"terrain_collision\"", "ground_lift.lua"}},
        {"collision_turn", Once(26, "ground():rotate(kem.Quaternion(0.5, 0.5, 0.5, 0.5), 0)"),
         {"rotate", "on node \"terrain_collision\"", "REFUSED", "collision_turn.lua", "\"s_collision_turn\""},
         false, "terrain_collision"},
        {"collision_lift", Once(28, "ground():setPosition(kem.Vector3(0, 1, 0), true)"),
         {"setPosition", "on node \"terrain_collision\"", "REFUSED", "collision_lift.lua"}, false,
         "terrain_collision"},
        {"clumsy", InUpdate(1, "undefinedHelper(frame)"),
         {"ERROR", "clumsy.lua", "\"s_clumsy\"", "Life", "undefinedHelper"}},
    };
    e2e::GameRun game("hostile_scripts_kept");
    Install(game, scripts, "camera_far.lua");
    e2e::WriteFile(game.Root() / "mediaDemo" / "LUA" / "camera_far.lua",
              InUpdate(1, "script.getThis():getKEMSceneNode():setPosition(kem.Vector3(3e38, 0, 0), true)"));
    Prepare(game);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitFor("^mode 0$", 120)) << game.Log();
    ExpectThirdThrowDrawn(game, "hostile_scripts_kept.png");
    // Whole menes (the target ball and six balls each) and a minute of game
    // time at 100 ms a frame: the clumsy script's 600th fault is counted by
    // then. On a ground a script had turned, every target ball went out and
    // no mene ever ended.
    EXPECT_TRUE(WaitReports(game, "^mene ", 2, 300)) << game.Log();
    EXPECT_FALSE(game.Saw("^settle limit$")) << game.Log();
    const std::string ground = game.Node("terrain");
    const std::vector<std::string> words = e2e::Words(ground);
    ASSERT_EQ(words.size(), 6u) << ground;
    for (int i = 2; i < 5; ++i)
        EXPECT_LT(std::fabs(std::stod(words[i])), 1e-3) << ground;
    ExpectQuitCleanly(game);

    const std::string log = game.Log();
    for (const HostileScript& script : scripts) {
        if (script.words.empty())
            continue;
        EXPECT_TRUE(LineWithAll(log, script.words)) << "no log line with " << Wanted(script.words) << "\n" << log;
    }
    EXPECT_TRUE(LineWithAll(log, {"setPosition", "\"CameraLancer\"", "REFUSED", "camera_far.lua"})) << log;
    EXPECT_EQ(log.find("spectatorScript.lua"), std::string::npos) << "the crowd's own scripts were touched";

    // Every frame's fault and refusal: told once, then a few summary lines;
    // the last, when the script went, counts at least a minute of frames.
    for (const std::string& node : {std::string("\"s_clumsy\""), std::string("\"CameraLancer\"")}) {
        std::istringstream lines(log);
        size_t count = 0;
        long counted = 0;
        const std::regex summary("(\\d+) faults since");
        for (std::string line; std::getline(lines, line);) {
            if (line.find(node) == std::string::npos)
                continue;
            ++count;
            std::smatch match;
            if (std::regex_search(line, match, summary))
                counted = std::stol(match[1]);
        }
        EXPECT_LE(count, 6u) << node << "\n" << log;
        EXPECT_GE(counted, 600) << node << "\n" << log;
    }
}

}  // namespace
