// Scripts on node kinds that need the 3D engine (OGRE without a display).
#include "OgreHeadless.h"
#include "ScriptingTestUtil.h"

#include <CKEMScript.h>

#include <CKEMSceneObject.h>
#include <CKEMScenePath.h>
#include <CKEMSceneGraphicHandle.h>
#include <KEMCrc32.h>

#include <CWrapOgreNode.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace scripting_test;

class ScriptedObjectTest : public OgreWrapTest {};

TEST_F(ScriptedObjectTest, AnObjectNodeComesWithTheNodeAndObjectMethods)
{
    ScriptMedia media;
    std::unique_ptr<CKEMSceneObject> object(new CKEMSceneObject("", "", nullptr));
    object->setName("trophy");
    object->attachScript(new CKEMScript("api.lua"));
    EXPECT_TRUE(CallBool(object.get(), "ObjectClass")) << LogText();
    EXPECT_TRUE(CallBool(object.get(), "Move")) << LogText();
    EXPECT_EQ(LogCount("ERROR"), 0u) << LogText();
}

TEST_F(ScriptedObjectTest, TheGameScriptsRunOnAnObjectWithoutTheirAnimations)
{
    ScriptMedia media;
    for (const char* file : {"awardScript.lua", "spectatorScript.lua"}) {
        std::unique_ptr<CKEMSceneObject> object(new CKEMSceneObject("testcube.mesh", "", nullptr));
        object->attachScript(new CKEMScript(file));
        object->VMCallLife();
        object->OnScriptEvent(KEMCrc32String("highPositiveReac"), 0);
        object->VMCallLife();
        object->VMCallTerm();
        EXPECT_EQ(LogCount("CScriptVM"), 0u) << file << "\n" << LogText();
    }
}

TEST_F(ScriptedObjectTest, DeletingAScriptedObjectRunsTermWhileTheObjectStillExists)
{
    ScriptMedia media;
    CKEMSceneObject* object = new CKEMSceneObject("", "", nullptr);
    object->setName("trophy");
    object->attachScript(new CKEMScript("term_object.lua"));
    delete object;
    // The error the script raises on purpose, after using the object.
    EXPECT_EQ(LogCount("term ran on an object, animation -1"), 1u) << LogText();
}

// The point's Term still reaches the point itself: its debug marker is asked
// for (the test media has no marker mesh, which the point logs).
TEST_F(ScriptedObjectTest, DeletingAScriptedPointRunsTermWhileThePointStillExists)
{
    ScriptMedia media;
    CKEMScenePoint* point = new CKEMScenePoint(nullptr);
    point->setName("spot");
    point->attachScript(new CKEMScript("term_point.lua"));
    delete point;
    EXPECT_EQ(LogCount("term ran on a point"), 1u) << LogText();
    EXPECT_EQ(LogCount("helper_point.mesh"), 1u) << LogText();
}

// A pose a script asks for keeps the node and the nodes below it finite and
// within the world's reach, or is refused with a line naming the node and
// the script; a rotation is normalised first.
TEST_F(ScriptedObjectTest, APoseAScriptAsksForStaysWithinTheWorldsReach)
{
    ScriptMedia media;
    std::unique_ptr<CKEMSceneObject> terrain(new CKEMSceneObject("", "", nullptr));
    terrain->setName("terrain");
    CKEMSceneObject* spot = new CKEMSceneObject("", "", terrain.get());
    spot->setName("spot");
    CKEMSceneObject* far = new CKEMSceneObject("", "", spot);
    far->setPosition(Ogre::Vector3(9e4f, 0, 0), false);

    const struct {
        const char* code;
        bool refused;
        Ogre::Vector3 position;   // the terrain's afterwards
    } cases[] = {
        {"terrain():setPosition(kem.Vector3(3e38, 0, 0), true)", true, {0, 0, 0}},
        {"terrain():setPosition(kem.Vector3(0/0, 0, 0), true)", true, {0, 0, 0}},
        {"terrain():translate(kem.Vector3(0, -3e38, 0), 2)", true, {0, 0, 0}},
        // The terrain alone would be inside; the node 9e4 below it would not.
        {"terrain():setPosition(kem.Vector3(2e4, 0, 0), true)", true, {0, 0, 0}},
        {"terrain():setPosition(kem.Vector3(5e3, 0, 0), true)", false, {5e3f, 0, 0}},
        {"terrain():translate(kem.Vector3(0, 1, 0), 2)", false, {5e3f, 1, 0}},
        {"terrain():rotate(kem.Quaternion(0, 0, 0, 0), 0)", true, {5e3f, 1, 0}},
        {"terrain():rotate(kem.Quaternion(0/0, 1, 0, 0), 0)", true, {5e3f, 1, 0}},
        {"terrain():rotate(kem.Quaternion(1e19, 1e19, 1e19, 1e19), 0)", false, {5e3f, 1, 0}},
    };
    for (const auto& c : cases) {
        // A fresh script each time: a script's repeated refusals are counted, not logged.
        spot->removeScript();
        spot->attachScript(new CKEMScript("poses.lua"));
        LogLines().clear();
        EXPECT_EQ(spot->VMCall("Run", KEMVM_STRING, c.code, KEMVM_END), 0) << c.code << "\n" << LogText();
        EXPECT_EQ(LogCount("REFUSED"), c.refused ? 1u : 0u) << c.code << "\n" << LogText();
        if (c.refused) {
            EXPECT_EQ(LogCount("\"terrain\""), 1u) << LogText();
            EXPECT_EQ(LogCount("poses.lua"), 1u) << LogText();
            EXPECT_EQ(LogCount("\"spot\""), 1u) << LogText();
        }
        Ogre::Vector3 position;
        terrain->GetPosition(position, CKEMSceneGraphicHandle::SPACE_WORLD);
        EXPECT_EQ(position, c.position) << c.code;
    }
    // The huge rotation arrived as a unit one: nothing below was flattened.
    Ogre::Quaternion orientation;
    terrain->GetOrientation(orientation, CKEMSceneGraphicHandle::SPACE_WORLD);
    EXPECT_NEAR(orientation.Norm(), 1.0f, 1e-5f);
    EXPECT_NEAR(orientation.w, 0.5f, 1e-5f);
    Ogre::Matrix4 world;
    far->GetWorldMatrix(world);
    const Ogre::Vector3 expected = Ogre::Vector3(5e3f, 1, 0) + orientation * Ogre::Vector3(9e4f, 0, 0);
    EXPECT_LT(world.getTrans().distance(expected), 1.0f);
}

// The ground a match is played on (a node the game marks fixed) is not
// moved by a script, nor through any node it hangs under, whether posed or
// hung elsewhere: each such call is refused with a line naming the node it
// was made on, the ground and the script. A node below the ground still
// moves and changes parents.
TEST_F(ScriptedObjectTest, NoScriptMovesTheFixedGroundOrANodeItHangsUnder)
{
    ScriptMedia media;
    struct FixedTest {
        FixedTest() { CKEMSceneNode::SetScriptFixedTest([](const CKEMSceneNode& node) { return node.getName() == "ground"; }); }
        ~FixedTest() { CKEMSceneNode::SetScriptFixedTest(nullptr); }
    } fixed;
    struct Root {
        Root() : node(new CKEMSceneNode(nullptr)) { CKEMSceneNode::SetSceneRoot(node.get()); }
        ~Root()
        {
            node.reset();
            CKEMSceneNode::SetSceneRoot(nullptr);
        }
        std::unique_ptr<CKEMSceneNode> node;
    } root;
    root.node->setName("root");
    CKEMSceneObject* venue = new CKEMSceneObject("", "", root.node.get());
    venue->setName("venue");
    CKEMSceneObject* field = new CKEMSceneObject("", "", venue);
    field->setName("field");
    CKEMSceneObject* ground = new CKEMSceneObject("", "", field);
    ground->setName("ground");
    CKEMSceneObject* spot = new CKEMSceneObject("", "", ground);
    spot->setName("spot");
    CKEMSceneObject* post = new CKEMSceneObject("", "", root.node.get());
    post->setName("post");
    post->setPosition(Ogre::Vector3(10, 0, 0), false);
    post->attachScript(new CKEMScript("poses.lua"));

    const char* const kTurn = "kem.Quaternion(0.5, 0.5, 0.5, 0.5)";   // 120 degrees about (1, 1, 1)
    const char* const kTilt = "kem.Quaternion(kem.Radian(0.02), kem.Vector3(1, 0, 0))";
    const struct {
        std::string code;
        const char* refusedOn;   // the node the refused call was made on; null: not refused
        CKEMSceneNode* spotUnder;   // spot's parent afterwards
    } cases[] = {
        {std::string("terrain():rotate(") + kTurn + ", 0)", "ground", ground},
        {std::string("terrain():rotate(") + kTilt + ", 2)", "ground", ground},
        {"terrain():translate(kem.Vector3(0, 1, 0), 1)", "ground", ground},
        {"terrain():setPosition(kem.Vector3(0, 1, 0), true)", "ground", ground},
        {std::string("terrain():getParent():rotate(") + kTurn + ", 0)", "field", ground},
        {std::string("terrain():getParent():rotate(") + kTilt + ", 0)", "field", ground},
        {"terrain():getParent():getParent():translate(kem.Vector3(0, 1, 0), 2)", "venue", ground},
        {"terrain():getParent():getParent():setPosition(kem.Vector3(0, 1, 0), false)", "venue", ground},
        {"named('post'):attachChild(terrain())", "post", ground},
        {"named('post'):attachChild(terrain():getParent())", "post", ground},
        {"terrain():getParent():detachChild(terrain())", "field", ground},
        {"terrain():getParent():getParent():detachChild(terrain():getParent())", "venue", ground},
        {"script.getThis():getKEMSceneNode():translate(kem.Vector3(0, 1, 0), 1)", nullptr, ground},
        {std::string("script.getThis():getKEMSceneNode():rotate(") + kTurn + ", 0)", nullptr, ground},
        {"named('post'):attachChild(script.getThis():getKEMSceneNode())", nullptr, post},
        {"named('post'):detachChild(script.getThis():getKEMSceneNode())", nullptr, root.node.get()},
    };
    for (const auto& c : cases) {
        spot->removeScript();
        spot->attachScript(new CKEMScript("poses.lua"));
        LogLines().clear();
        EXPECT_EQ(spot->VMCall("Run", KEMVM_STRING, c.code.c_str(), KEMVM_END), 0) << c.code << "\n" << LogText();
        Ogre::Matrix4 world;
        ground->GetWorldMatrix(world);
        EXPECT_TRUE(world == Ogre::Matrix4::IDENTITY) << c.code << "\n" << world;
        EXPECT_EQ(ground->getParent(), field) << c.code;
        EXPECT_EQ(field->getParent(), venue) << c.code;
        EXPECT_EQ(spot->getParent(), c.spotUnder) << c.code;
        if (c.refusedOn) {
            EXPECT_EQ(LogLines().size(), 1u) << c.code << "\n" << LogText();
            EXPECT_EQ(LogCount("REFUSED"), 1u) << c.code << "\n" << LogText();
            EXPECT_EQ(LogCount(std::string("on node \"") + c.refusedOn + "\""), 1u) << c.code << "\n" << LogText();
            EXPECT_EQ(LogCount("\"ground\", which no script may move"), 1u) << c.code << "\n" << LogText();
            EXPECT_EQ(LogCount("poses.lua"), 1u) << c.code << "\n" << LogText();
        } else {
            EXPECT_EQ(LogCount("REFUSED"), 0u) << c.code << "\n" << LogText();
        }
    }
    // Moved once, in its parent's space, and kept its world place through
    // both changes of parent.
    Ogre::Vector3 moved;
    spot->GetPosition(moved, CKEMSceneGraphicHandle::SPACE_WORLD);
    EXPECT_TRUE(moved.positionEquals(Ogre::Vector3(0, 1, 0), 1e-5f)) << moved;
}

// Deleting a subtree of graphics nodes whose Terms, native or scripted,
// delete, detach or re-parent nodes inside it, above it or beside it. The
// tree: root -> {keep -> kept, top -> {middle -> leaf, side}}, each an object
// node with its graphics node under its parent's. Each node is deleted once,
// and each graphics node by its own node: the survivors' graphics nodes hang
// under their parents', the others' are gone from the scene manager.
std::set<const CKEMSceneNode*> gAliveObjects;

class TeardownObject : public CKEMSceneObject {
public:
    TeardownObject(const std::string& name, CKEMSceneNode* parent) : CKEMSceneObject("", "", parent)
    {
        setName(name);
        gAliveObjects.insert(this);
        attachScript(new CKEMScript("teardown.lua"));
    }
    ~TeardownObject() override
    {
        TermScriptFirst();
        EXPECT_EQ(gAliveObjects.erase(this), 1u) << getName() << " deleted twice";
    }
    void Term() override
    {
        if (act)
            std::exchange(act, nullptr)();
        CKEMSceneObject::Term();
    }
    std::function<void()> act;   // this node's native Term
};

TEST_F(ScriptedObjectTest, AnyTermInATeardownLeavesEachNodeAndGraphicsNodeToItsOwnDeletion)
{
    ScriptMedia media;
    using Nodes = std::map<std::string, TeardownObject*>;
    const struct {
        const char* deleted;
        const char* node;   // whose Term acts
        const char* code;   // its script's Term, or null
        std::function<void(Nodes&)> native;   // its native Term, or null
        std::set<std::string> left;
        std::map<std::string, std::string> parents;   // of the survivors below the root
    } cases[] = {
        // A node with children below it, inside the subtree.
        {"top", "top", nullptr, [](Nodes& n) { delete n["middle"]; }, {"root", "keep", "kept"}, {{"kept", "keep"}}},
        {"top", "side", nullptr, [](Nodes& n) { delete n["middle"]; }, {"root", "keep", "kept"}, {{"kept", "keep"}}},
        // A former ancestor, with the rest of its subtree.
        {"middle", "leaf", nullptr, [](Nodes& n) { delete n["top"]; }, {"root", "keep", "kept"}, {{"kept", "keep"}}},
        {"middle", "middle", nullptr, [](Nodes& n) { delete n["root"]; }, {}, {}},
        // A node with children outside the subtree.
        {"top", "leaf", nullptr, [](Nodes& n) { delete n["keep"]; }, {"root"}, {}},
        // Re-parenting a node with children out of the subtree is refused.
        {"top", "leaf", "nodes.keep:attachChild(nodes.middle)", nullptr, {"root", "keep", "kept"}, {{"kept", "keep"}}},
        {"top", "leaf", nullptr, [](Nodes& n) { n["keep"]->ScriptAttachChild(n["middle"]); }, {"root", "keep", "kept"},
         {{"kept", "keep"}}},
        // ... outside it, moving a living node's graphics node with it.
        {"middle", "leaf", "nodes.keep:attachChild(nodes.top)", nullptr, {"root", "keep", "kept", "top", "side"},
         {{"kept", "keep"}, {"top", "keep"}, {"side", "top"}}},
        {"top", "middle", "nodes.keep:detachChild(nodes.kept)", nullptr, {"root", "keep", "kept"}, {{"kept", "root"}}},
        {"middle", "leaf", nullptr, [](Nodes& n) { n["keep"]->ScriptAttachChild(n["top"]); },
         {"root", "keep", "kept", "top", "side"}, {{"kept", "keep"}, {"top", "keep"}, {"side", "top"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("delete ") + c.deleted + ", " + c.node + "'s Term: " + (c.code ? c.code : "native"));
        Nodes nodes = TeardownTree<TeardownObject>();
        std::map<std::string, std::string> ogreNames;
        for (const auto& named : nodes)
            ogreNames[named.first] = named.second->GetGraphicNode()->getNode()->getOgreNode()->getName();
        if (c.code)
            nodes[c.node]->VMCall("Plan", KEMVM_STRING, c.code, KEMVM_STRING, kTeardownNames,
                                  KEMVM_END);
        if (c.native)
            nodes[c.node]->act = [&nodes, &c] { c.native(nodes); };

        delete nodes[c.deleted];
        std::set<std::string> left;
        for (const auto& named : nodes) {
            const bool alive = gAliveObjects.count(named.second) > 0;
            if (alive)
                left.insert(named.first);
            EXPECT_EQ(mSceneManager->hasSceneNode(ogreNames[named.first]), alive) << named.first;
        }
        EXPECT_EQ(left, c.left);
        for (const auto& child : c.parents) {
            TeardownObject* node = nodes[child.first];
            ASSERT_EQ(node->getParent(), nodes[child.second]) << child.first;
            EXPECT_EQ(node->GetGraphicNode()->getNode()->getParentNode(),
                      nodes[child.second]->GetGraphicNode()->getNode()) << child.first;
        }
        if (left.count("root"))
            delete nodes["root"];
        EXPECT_TRUE(gAliveObjects.empty());
        EXPECT_TRUE(mWorld->GetRootNode()->getChildren().empty());
        CKEMSceneNode::SetSceneRoot(nullptr);
        gAliveObjects.clear();
    }
}

}  // namespace
