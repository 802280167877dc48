// Shared by the scripting tests: the media tree scripts run from, the log,
// and calls that return a script's result.
#pragma once

#include <CKEMScript.h>
#include <CKEMSceneNode.h>
#include <Platform.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scripting_test {

namespace fs = std::filesystem;

inline std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLog(const char* line) { LogLines().push_back(line ? line : ""); }

inline size_t LogCount(const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : LogLines())
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

inline std::string LogText()
{
    std::string all;
    for (const std::string& line : LogLines())
        all += line + "\n";
    return all;
}

// The teardown tests' tree, root made the scene root:
// root -> {keep -> kept, top -> {middle -> leaf, side}}. Each Node is made
// as Node(name, parent).
template <class Node>
std::map<std::string, Node*> TeardownTree()
{
    std::map<std::string, Node*> nodes;
    auto make = [&](const char* name, const char* parent) {
        nodes[name] = new Node(name, parent ? nodes.at(parent) : nullptr);
    };
    make("root", nullptr);
    CKEMSceneNode::SetSceneRoot(nodes["root"]);
    make("keep", "root");
    make("kept", "keep");
    make("top", "root");
    make("middle", "top");
    make("leaf", "middle");
    make("side", "top");
    return nodes;
}

// Its names, as the teardown script's Plan reads them.
inline const char* const kTeardownNames = "root keep kept top middle leaf side";

// While alive: a scratch tree whose <root>/game/bin is the working directory
// and whose <root>/mediaDemo/LUA holds the test scripts and the game's own,
// and the log captured.
class ScriptMedia {
public:
    ScriptMedia()
    {
        char pattern[] = "/tmp/tavirelo_scripting_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        mRoot = made ? made : "/tmp/tavirelo_scripting_failed";
        const fs::path lua = mRoot / "mediaDemo" / "LUA";
        fs::create_directories(lua);
        fs::create_directories(mRoot / "game" / "bin");
        for (const fs::path& folder : {fs::path(KEM_TEST_SOURCE_DIR) / "lua", fs::path(KEM_SOURCE_MEDIA) / "LUA"})
            for (const auto& entry : fs::directory_iterator(folder))
                fs::copy_file(entry.path(), lua / entry.path().filename());
        mPreviousDir = fs::current_path();
        fs::current_path(mRoot / "game" / "bin");
        LogLines().clear();
        PlatSetLogSink(&CaptureLog);
    }
    ~ScriptMedia()
    {
        PlatSetLogSink(nullptr);
        fs::current_path(mPreviousDir);
        fs::remove_all(mRoot);
    }
    ScriptMedia(const ScriptMedia&) = delete;
    ScriptMedia& operator=(const ScriptMedia&) = delete;

private:
    fs::path mRoot;
    fs::path mPreviousDir;
};

// A script function's numeric result (`initial` when it gives none).
inline int CallInt(CKEMSceneNode* node, const char* function, int initial = -99)
{
    int result = initial;
    EXPECT_EQ(node->VMCall(function, KEMVM_RESULT_INT, &result, KEMVM_END), 0) << function << "\n" << LogText();
    return result;
}

// A script function's boolean result for one int argument.
inline bool CallBool(CKEMSceneNode* node, const char* function, int argument = 0)
{
    int result = -1;
    EXPECT_EQ(node->VMCall(function, KEMVM_INT, argument, KEMVM_RESULT_BOOL, &result, KEMVM_END), 0)
        << function << "\n" << LogText();
    return result == 1;
}

// Scripted nodes under no parent, over the test media; gone after each test.
class ScriptNodeTest : public ::testing::Test {
protected:
    void TearDown() override { mNodes.clear(); }

    // A named node carrying the given script (none when empty).
    CKEMSceneNode* Node(const std::string& name, const std::string& script)
    {
        mNodes.emplace_back(new CKEMSceneNode(nullptr));
        CKEMSceneNode* node = mNodes.back().get();
        node->setName(name);
        if (!script.empty())
            node->attachScript(new CKEMScript(script));
        return node;
    }

    ScriptMedia mMedia;
    std::vector<std::unique_ptr<CKEMSceneNode>> mNodes;
};

}  // namespace scripting_test
