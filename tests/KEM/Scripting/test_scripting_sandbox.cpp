// What a script can take from the game: no call into it runs past its time
// budget or its memory bound, a script owns one node, its file stays inside
// the script folder as text, and its faults do not flood the log.
#include "ScriptingTestUtil.h"

#include <CKEMScript.h>
#include <CScriptVM.h>
#include <ScriptSandbox.h>

#include <CKEMSceneNode.h>
#include <CScenaricMgr.h>
#include <Platform.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scripting_test;

// The processor time this thread has used (ms).
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class ScriptSandboxTest : public ScriptNodeTest {
protected:
    static CScriptVM* VM(CKEMSceneNode* node) { return node->getKEMScript()->GetVM(); }

    // One log line holding every word.
    static bool Logged(const std::vector<std::string>& words)
    {
        for (const std::string& line : LogLines()) {
            bool all = true;
            for (const std::string& word : words)
                all = all && line.find(word) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
};

// Each call is stopped within its budget with a line naming the file, the
// node and the function; the node's script is then off, its later calls do
// nothing and log nothing.
TEST_F(ScriptSandboxTest, ACallPastItsBudgetIsStoppedAndTheScriptSwitchedOff)
{
    const struct {
        const char* function;
        const char* why;
    } cases[] = {
        {"EndlessLoop", "time budget"},
        {"EndlessTailCall", "time budget"},
        {"PcallInLoop", "time budget"},
        {"EndlessCoroutine", "time budget"},
        {"Backtracking", "time budget"},
        {"BacktrackingMethod", "time budget"},
        {"LoopingErrorText", "time budget"},
        {"Hog", "not enough memory"},
        {"HugeString", "not enough memory"},
    };
    for (const auto& c : cases) {
        LogLines().clear();
        const std::string name = std::string("node_") + c.function;
        CKEMSceneNode* node = Node(name, "sandbox.lua");
        const double start = ThreadCpuMs();
        EXPECT_EQ(node->VMCall(c.function, KEMVM_INT, 1, KEMVM_END), -1) << c.function;
        // The work the call did, not the wall time a loaded machine stretches:
        // stopped at its budget, not after a search or a copy that goes on.
        EXPECT_LT(ThreadCpuMs() - start, 1000.0) << c.function;
        EXPECT_TRUE(Logged({"STOPPED", "sandbox.lua", "\"" + name + "\"", c.function, c.why}))
            << c.function << "\n" << LogText();
        EXPECT_TRUE(VM(node)->IsSwitchedOff()) << c.function;
        EXPECT_EQ(VM(node)->GetState(), nullptr) << c.function;

        const size_t lines = LogLines().size();
        EXPECT_EQ(CallInt(node, "Alive", 7), 7) << c.function;
        node->VMCallLife();
        EXPECT_EQ(node->VMSetLife("Life"), -1);
        EXPECT_EQ(LogLines().size(), lines) << c.function << "\n" << LogText();
    }
    // Other nodes of the same file are untouched.
    EXPECT_EQ(CallInt(Node("healthy", "sandbox.lua"), "Alive"), 1);
}

TEST_F(ScriptSandboxTest, AnEndlessTopLevelIsStoppedAtLoad)
{
    const double start = ThreadCpuMs();
    CKEMSceneNode* node = Node("frozen", "endless_load.lua");
    EXPECT_LT(ThreadCpuMs() - start, 1000.0);
    EXPECT_TRUE(Logged({"STOPPED", "endless_load.lua", "\"frozen\"", "load", "time budget"})) << LogText();
    EXPECT_TRUE(VM(node)->IsSwitchedOff());
    EXPECT_EQ(node->VMCall("FirstManageCall", KEMVM_STRING, "frozen", KEMVM_END), 0);
}

// Honest scripts keep what the guards stand in front of, and the state's use
// of memory is bounded and counted.
TEST_F(ScriptSandboxTest, HonestUseIsUntouched)
{
    CKEMSceneNode* node = Node("honest", "sandbox.lua");
    EXPECT_TRUE(CallBool(node, "Honest")) << LogText();
    EXPECT_TRUE(CallBool(node, "CLoopsAndFinalizers")) << LogText();
    EXPECT_TRUE(CallBool(node, "BindingFinalizer")) << LogText();
    EXPECT_FALSE(VM(node)->IsSwitchedOff());
    const ScriptSandbox* sandbox = ScriptSandbox::Of(VM(node)->GetState());
    ASSERT_NE(sandbox, nullptr);
    EXPECT_GT(sandbox->Used(), 0u);
    EXPECT_LE(sandbox->Peak(), sandbox->Limit());
    // The instruction count bounds a call by what it runs.
    EXPECT_LT(sandbox->MostCallInstructions(), 100000);
    EXPECT_TRUE(CallBool(node, "Spin", 100000));
    EXPECT_GE(sandbox->MostCallInstructions(), 200000);
    EXPECT_EQ(LogCount("CScriptVM"), 0u) << LogText();
}

// The shipped scripts stay far inside both bounds, as the sandbox counts
// them (bytes and instructions, the same on any machine).
TEST_F(ScriptSandboxTest, TheGameScriptsStayFarInsideTheBounds)
{
    for (const char* file : {"awardScript.lua", "spectatorScript.lua"}) {
        CKEMSceneNode* node = Node(file, file);
        CKEMSceneNode* sender = Node("sender", "");
        node->VMCallFirstManageCall();
        for (int frame = 0; frame < 200; ++frame) {
            node->VMCallLife();
            node->SendEvent(frame % 2 ? CKEMSceneNode::EVENT_WAKEUP : CKEMSceneNode::EVENT_SLEEP, sender, 0);
        }
        const ScriptSandbox* sandbox = ScriptSandbox::Of(VM(node)->GetState());
        ASSERT_NE(sandbox, nullptr);
        EXPECT_LT(sandbox->Peak(), scriptlimits::kMemory / 8) << file;
        EXPECT_GT(sandbox->MostCallInstructions(), 0) << file;
        EXPECT_LT(sandbox->MostCallInstructions(), scriptlimits::kCallInstructions / 10) << file;
        EXPECT_FALSE(VM(node)->IsSwitchedOff()) << file;
    }
    EXPECT_EQ(LogCount("CScriptVM"), 0u) << LogText();
}

// A mistake made every frame: logged once whole, then counted in a few
// summary lines, and the script keeps running.
TEST_F(ScriptSandboxTest, AFaultRepeatedEveryFrameIsLoggedOnceThenCounted)
{
    CKEMSceneNode* node = Node("clumsy", "sandbox.lua");
    ASSERT_EQ(node->VMSetLife("Life"), 0);
    for (int frame = 0; frame < 5000; ++frame)
        node->VMCallLife();
    EXPECT_TRUE(Logged({"ERROR", "sandbox.lua", "\"clumsy\"", "Life", "undefinedHelper"})) << LogText();
    EXPECT_EQ(LogCount("undefinedHelper"), 1u) << LogText();
    EXPECT_LE(LogLines().size(), 12u) << LogText();
    EXPECT_TRUE(Logged({"\"clumsy\"", "1000 faults"})) << LogText();
    EXPECT_EQ(CallInt(node, "Alive"), 1);
    // The count so far is told when the script goes.
    node->removeScript();
    EXPECT_TRUE(Logged({"\"clumsy\"", "4999 faults"})) << LogText();
}

// A script has one owner: taking another node's (or attaching one's own
// again) is refused, and both nodes go without freeing it twice.
TEST_F(ScriptSandboxTest, AScriptOwnedByANodeCannotBeAttachedAgain)
{
    CKEMSceneNode* owner = Node("a", "share.lua");
    CKEMSceneNode* taker = Node("b", "share.lua");
    CKEMScript* owned = owner->getKEMScript();
    int result = 0;
    EXPECT_EQ(taker->VMCall("TakeScript", KEMVM_STRING, "a", KEMVM_RESULT_INT, &result, KEMVM_END), 0);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(Logged({"attachScript", "\"b\"", "REFUSED", "share.lua", "\"a\""})) << LogText();
    EXPECT_EQ(taker->VMCall("TakeOwnScript", KEMVM_RESULT_INT, &result, KEMVM_END), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(owner->getKEMScript(), owned);
    EXPECT_NE(taker->getKEMScript(), owned);
    EXPECT_EQ(owned->getKEMSceneNode(), owner);
    EXPECT_EQ(CallInt(owner, "Alive"), 1);
    EXPECT_EQ(CallInt(taker, "Alive"), 1);
    // From the engine too.
    EXPECT_EQ(taker->attachScript(owned), -1);
    mNodes.clear();
}

// A node's main script is text from inside the folder: a compiled chunk and
// a link leading out are refused, and nothing of them runs; a link that
// stays inside still loads.
TEST_F(ScriptSandboxTest, AMainScriptLoadsAsTextFromInsideTheFolderOnly)
{
    const fs::path lua = fs::current_path() / ".." / ".." / "mediaDemo" / "LUA";
    const fs::path elsewhere = fs::current_path() / ".." / ".." / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "x.lua") << "escaped = true\nfunction Escaped() return 1 end\n";
    fs::create_symlink(elsewhere / "x.lua", lua / "link.lua");
    fs::create_directory_symlink(elsewhere, lua / "dir");
    fs::create_symlink("inside.lua", lua / "alias.lua");
    {
        lua_State* L = luaL_newstate();
        ASSERT_EQ(luaL_loadstring(L, "escaped = true\nfunction Escaped() return 1 end"), LUA_OK);
        std::string bytes;
        lua_dump(L, [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        }, &bytes);
        lua_close(L);
        std::ofstream(lua / "compiled.lua", std::ios::binary) << bytes;
    }
    const struct {
        const char* path;
        const char* logged;
    } refused[] = {
        {"compiled.lua", "binary chunk"},
        {"link.lua", "outside the script folder"},
        {"dir/x.lua", "outside the script folder"},
    };
    for (const auto& c : refused) {
        LogLines().clear();
        CKEMSceneNode* node = Node(std::string("n_") + c.path, c.path);
        EXPECT_EQ(CallInt(node, "Escaped", 0), 0) << c.path;
        EXPECT_TRUE(Logged({c.path, c.logged, "\"n_" + std::string(c.path) + "\""})) << c.path << "\n" << LogText();
    }
    // Through dofile and loadfile as well.
    CKEMSceneNode* escape = Node("escape", "escape.lua");
    for (const char* path : {"link.lua", "dir/x.lua", "compiled.lua"})
        for (const char* check : {"NoDofile", "NoLoadfile"}) {
            int shut = -1;
            EXPECT_EQ(escape->VMCall(check, KEMVM_STRING, path, KEMVM_RESULT_BOOL, &shut, KEMVM_END), 0);
            EXPECT_EQ(shut, 1) << check << " " << path << "\n" << LogText();
        }
    LogLines().clear();
    CKEMSceneNode* alias = Node("alias", "alias.lua");
    EXPECT_EQ(CallInt(alias, "Escaped", 0), 0);
    EXPECT_EQ(LogCount("CScriptVM"), 0u) << LogText();
}

}  // namespace
