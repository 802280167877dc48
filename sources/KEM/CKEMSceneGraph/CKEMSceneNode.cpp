/*
 * Keeps a tree of scene nodes, mirrors each node's pose into a graphics handle and an optional
 * physics body, and drives a per-frame script. Loading goes through PostLoadInit, which links the
 * node under the parent its saved parent name designates, applies cleaned-up initial conditions
 * and creates the script. Manage then runs each frame, dispatching queued events and the life
 * function. Script-facing setters first try a pose on the graphics handle and refuse it if any
 * node of the subtree would leave the reach or a fixed node would be carried. Deletion has two
 * phases: TermScriptFirst unlinks the whole subtree into mUnlinked and runs each Term, then
 * DeleteUnlinked deletes those nodes deepest first; script and physics work goes through
 * process-wide hook tables, and a missing hook skips that step.
 */
#include "CKEMSceneNode.h"

#include <CKEMSceneGraphicHandle.h>
#include <CKEMSceneNameIndex.h>
#include <CScenaricMgr.h>
#include <HalNet.h>
#include <KEMCrc32.h>
#include <KEMException.h>
#include <Platform.h>

#include <OgreMatrix3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace {

// Root that parentless nodes join on construction and that findParentNamed searches when no name
// index is active; it is cleared when the root itself is torn down.
CKEMSceneNode* gSceneRoot = nullptr;
// Used by LogSink for any node without its own sink; this code never deletes it.
CKEMSceneNodeLogSink* gDefaultLogSink = nullptr;
// Predicate telling whether a node is fixed; while it is null, FixedNodeCarried reports none, so
// no script move is refused for that reason.
CKEMSceneNode::ScriptFixedTest gScriptFixedTest = nullptr;

// Below this the target of LookAt counts as the node's own position.
const float kLookAtMinDistance = 1e-6f;

// The parent a node's parent name designates: through the scene file's name
// index while one is being linked, else searching from the root. The empty
// name designates none.
CKEMSceneNode* findParentNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (CKEMSceneNameIndex* index = CKEMSceneNameIndex::Current())
        return index->Find(name);
    return CKEMSceneNameIndex::SearchTree(gSceneRoot, name);
}

// Reports whether node is top or lies below it, by walking node's parent chain; callers pass the
// prospective parent as node to catch a loop before linking.
bool isInSubtree(const CKEMSceneNode* node, const CKEMSceneNode* top)
{
    // Only the node itself is below a node without children; walking up from
    // the new parent would cost the depth of the tree at every link.
    if (top->GetChildren().empty())
        return node == top;
    for (; node; node = node->getParent())
        if (node == top)
            return true;
    return false;
}

// Calls `visit` on every node below `top`, a node before its children and
// the children in order, with an explicit stack: a scene file decides the depth.
template <class Node, class Visit>
void VisitBelow(Node* top, Visit&& visit)
{
    // Children are pushed reversed so the first child is popped first: for a top with children A
    // (holding B) and C the visits run A, B, C, and top itself is never visited.
    std::vector<Node*> pending(top->GetChildren().rbegin(), top->GetChildren().rend());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(*node);
        const auto& children = node->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Returns a new[] copy including the terminator; the caller owns it and frees it with delete[], as
// the destructor does for mLifeFunction.
char* copyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// ---- plug-ins and root --------------------------------------------------------

CKEMSceneNodeScriptHooks& CKEMSceneNode::ScriptHooks()
{
    // Function-local statics built on first use, so hooks can be installed before any node exists;
    // each hook field is tested before it is called.
    static CKEMSceneNodeScriptHooks hooks;
    return hooks;
}

CKEMSceneNodePhysicHooks& CKEMSceneNode::PhysicHooks()
{
    static CKEMSceneNodePhysicHooks hooks;
    return hooks;
}

CKEMSceneNode* CKEMSceneNode::GetSceneRoot() { return gSceneRoot; }
void CKEMSceneNode::SetSceneRoot(CKEMSceneNode* root) { gSceneRoot = root; }

void CKEMSceneNode::SetDefaultLogSink(CKEMSceneNodeLogSink* sink) { gDefaultLogSink = sink; }

// The node owns its sink: a new one deletes the old, and setting the same pointer again returns
// early so the sink is not deleted under itself.
void CKEMSceneNode::SetLogSink(CKEMSceneNodeLogSink* sink)
{
    if (sink == mLogSink)
        return;
    delete mLogSink;
    mLogSink = sink;
}

// A node's own sink wins over the process-wide default; when both are null, the VMLog calls drop
// their text.
CKEMSceneNodeLogSink* CKEMSceneNode::LogSink() const { return mLogSink ? mLogSink : gDefaultLogSink; }

// ---- life -----------------------------------------------------------------------

CKEMSceneNode::CKEMSceneNode(CKEMSceneNode* parent)
{
    // Event slots start empty; a node given no parent joins the root, unless it is the root itself
    // or no root exists.
    ClearEvents();
    if (parent)
        parent->attachChild(this);
    else if (gSceneRoot && gSceneRoot != this)
        gSceneRoot->attachChild(this);

    // Binds each field to the key under which RegisterVar records it; PostLoadInit later reads the
    // loaded name, parent name, initial conditions, script path, pick and visibility back from
    // these fields.
    RegisterVar(mClassTypeVar, "CKEMSCENENODE_CLASSTYPE", &mClassType);
    RegisterVar(mNameVar, "CKEMSCENENODE_NAME", &mName);
    RegisterVar(mParentNameVar, "CKEMSCENENODE_PARENTNAME", &mParentName);
    RegisterVar(mPositionVar, "CKEMSCENENODE_POSITION_IC", &mPositionIC);
    RegisterVar(mOrientationVar, "CKEMSCENENODE_ORIENTATION_IC", &mOrientationIC);
    RegisterVar(mScaleVar, "CKEMSCENENODE_SCALE_IC", &mScaleIC);
    RegisterVar(mScriptPathVar, "CKEMSCENENODE_SCRIPT_PATH", &mScriptPath);
    RegisterVar(mPickVar, "CKEMSCENENODE_PICK_MODE", &mPick);
    RegisterVar(mVisibleVar, "CKEMSCENENODE_VISIBLE", &mVisible);
}

namespace {

// Counts tree and name changes: teardowns, deletions, renames, SetNames and detachments bump it,
// so a reader comparing two values learns whether anything changed in between. Attaching a node
// that had no parent does not bump it.
uint64_t gTreeChanges = 0;

}  // namespace

uint64_t CKEMSceneNode::GetTreeChangeCount() { return gTreeChanges; }

void CKEMSceneNode::TermScriptFirst()
{
    // Runs once: the destructor calls it, and a node already reached by an ancestor's teardown has
    // mTermsRun set and returns here.
    if (mTermsRun)
        return;
    mTermsRun = true;
    // Unlinking first fixes the subtree's membership in mUnlinked, so Terms that move or delete
    // nodes cannot change which nodes are visited below.
    UnlinkForTeardown();
    // By identity: another node may carry the same name.
    if (gScenaricMgr.IndexOf(this) >= 0) {
        // A node reached through an ancestor's teardown is expected to still be registered; only a
        // node deleted directly warns.
        if (!mUnlinkedBy)
            NetTrace("CKEMSceneNode::~CKEMSceneNode()=> *WARNING* object %s is still in CScenaricMgr",
                     mName.c_str());
        // Unregistering runs this node's Term while its script is still attached, before any node
        // below is touched.
        gScenaricMgr.Unregister(this);
    }
    // The nodes below, parents before children, each while it is still whole.
    // A Term that deletes one of them first runs that node's Term from its
    // destructor and clears its entry.
    for (size_t i = 0; i < mUnlinked.size(); ++i) {
        CKEMSceneNode* node = mUnlinked[i];
        if (!node || node->mTermsRun)
            continue;
        // Marked before unregistering so that, if a Term deletes this node, its destructor does
        // not run its Term a second time.
        node->mTermsRun = true;
        gScenaricMgr.Unregister(node);
    }
}

void CKEMSceneNode::UnlinkForTeardown()
{
    // Guards against a second teardown and marks the node so that attachChild and SetParent refuse
    // it from now on.
    if (mTornDown)
        return;
    mTornDown = true;
    ++gTreeChanges;
    if (mParent)
        mParent->detachChild(this);
    // With the root gone, later nodes are built parentless and ScriptDetachChild leaves nodes
    // where they are.
    if (gSceneRoot == this)
        gSceneRoot = nullptr;
    // Parents before children, with an explicit stack: a scene file decides
    // the depth.
    std::vector<CKEMSceneNode*> pending(mChildren.rbegin(), mChildren.rend());
    mChildren.clear();
    while (!pending.empty()) {
        CKEMSceneNode* node = pending.back();
        pending.pop_back();
        node->mParent = nullptr;
        node->mTornDown = true;
        // These two back-links let a node deleted early by some Term null its own slot rather than
        // leave a dangling pointer there.
        node->mUnlinkedBy = this;
        node->mUnlinkedAt = mUnlinked.size();
        mUnlinked.push_back(node);
        pending.insert(pending.end(), node->mChildren.rbegin(), node->mChildren.rend());
        node->mChildren.clear();
    }
}

CKEMSceneNode::~CKEMSceneNode()
{
    ++gTreeChanges;
    TermScriptFirst();
    // Deleted by a Term before the teardown that unlinked it came to it.
    if (mUnlinkedBy)
        mUnlinkedBy->mUnlinked[mUnlinkedAt] = nullptr;
    // Removes the node from an active name index so lookups made while linking cannot return it.
    if (CKEMSceneNameIndex* index = CKEMSceneNameIndex::Current())
        index->Forget(this);
    // Neither side of an overlap may keep a deleted node.
    for (CKEMSceneNode* node : mOverlappedBy)
        node->mOverlaps.erase(this);
    mOverlappedBy.clear();
    for (const CKEMSceneNode* node : mOverlaps)
        const_cast<CKEMSceneNode*>(node)->mOverlappedBy.erase(this);
    mOverlaps.clear();

    // The nodes below go before this node's physics, graphics and script, in the order
    // DeleteUnlinked describes.
    DeleteUnlinked();

    // removePhysicObject destroys the body only if the physics hooks report this node as its
    // owner.
    removePhysicObject();
    // The graphic object goes first: it may still reach its entity, which the
    // graphics node deletes with itself.
    delete mGraphicObject;
    mGraphicObject = nullptr;
    if (mGraphicHandle) {
        mGraphicHandle->destroy();
        delete mGraphicHandle;
        mGraphicHandle = nullptr;
    }
    removeScript();
    delete mLogSink;
    mLogSink = nullptr;
    // mLifeFunction comes from copyText, hence delete[].
    delete[] mLifeFunction;
    mLifeFunction = nullptr;
}

// What UnlinkForTeardown took, and nothing else, in reverse: every node goes
// before the one it hung under, so a graphics node never deletes a child's
// graphics node behind its owner's back. Their Terms have run; none of them
// has children, so no destructor deletes further and the stack stays flat.
void CKEMSceneNode::DeleteUnlinked()
{
    // Counts down from the end: for B, D, C it deletes C, D, then B, so D goes before its former
    // parent B.
    for (size_t i = mUnlinked.size(); i-- > 0;)
        delete mUnlinked[i];   // its destructor clears the entry
    // Swapping with an empty vector releases the buffer as well as the elements.
    std::vector<CKEMSceneNode*>().swap(mUnlinked);
}

void CKEMSceneNode::SetGraphicNode(CKEMSceneGraphicHandle* handle)
{
    // The node owns its handle: replacing it destroys the old graphics node and deletes the
    // handle, and passing the current handle again changes nothing.
    if (handle == mGraphicHandle)
        return;
    if (mGraphicHandle) {
        mGraphicHandle->destroy();
        delete mGraphicHandle;
    }
    mGraphicHandle = handle;
}

void CKEMSceneNode::SetGraphicObject(CKEMSceneGraphicObject* object)
{
    // The graphic object is owned too; the old one is deleted on replacement.
    if (object == mGraphicObject)
        return;
    delete mGraphicObject;
    mGraphicObject = object;
}

// ---- virtual operations ------------------------------------------------------------

void CKEMSceneNode::setDebugMode(bool debug)
{
    mDebug = debug;
    if (mPhysicObject && PhysicHooks().showDebug)
        PhysicHooks().showDebug(mPhysicObject, debug);
    // Scene and OSM nodes never forward debug drawing to their graphic object, the same test
    // UpdateBounds uses.
    if (mClassType != KEM_SCENEOBJECT_SCENE && mClassType != KEM_SCENEOBJECT_OSM && mGraphicObject)
        mGraphicObject->ShowDebug(debug, mOBB);
}

bool CKEMSceneNode::SetPickMode(bool pick)
{
    // Returns the stored flag, so the result always equals the argument.
    mPick = pick;
    return mPick;
}

void CKEMSceneNode::setToVisible(bool visible)
{
    mVisible = visible;
    if (mGraphicHandle)
        mGraphicHandle->setVisible(visible);
}

void CKEMSceneNode::translate(const Ogre::Vector3& move, int space)
{
    // Without a handle nothing happens, not even a bounds update; otherwise bounds and bodies are
    // refreshed for the whole subtree, since children move with the node.
    if (!mGraphicHandle)
        return;
    mGraphicHandle->translate(move, space);
    UpdateBounds(false, false, true);
    SyncPhysics(true);
}

void CKEMSceneNode::setPosition(const Ogre::Vector3& position, bool syncPhysics)
{
    if (!mGraphicHandle)
        return;
    mGraphicHandle->setPosition(position);
    UpdateBounds(false, false, true);
    // With syncPhysics false, bodies stay where they were, while bounds are still updated for the
    // whole subtree.
    if (syncPhysics)
        SyncPhysics(true);
}

void CKEMSceneNode::RegisterScriptClass(lua_State* state)
{
    if (ScriptHooks().registerNodeClass)
        ScriptHooks().registerNodeClass(state);
}

void CKEMSceneNode::OnContactContinue(IOdeContactReceiver* other, ContactInfo& info)
{
    // Contact callbacks forward to the listener with the other party cast to a node; the cast
    // yields null when the other receiver is not a scene node.
    if (mContactListener)
        mContactListener->OnContactContinue(this, dynamic_cast<CKEMSceneNode*>(other), info);
}

void CKEMSceneNode::OnContactBegin(IOdeContactReceiver* other, ContactInfo& info)
{
    if (mContactListener)
        mContactListener->OnContact(this, dynamic_cast<CKEMSceneNode*>(other), info);
}

void CKEMSceneNode::OnContactEnd(IOdeContactReceiver* other)
{
    if (mContactListener)
        mContactListener->OnContactEnd(this, dynamic_cast<CKEMSceneNode*>(other));
}

void CKEMSceneNode::UpdateBounds(bool scaleChanged, bool orientationChanged, bool recursive)
{
    // The two flags tell the graphic object which parts of the pose changed; recursive extends the
    // same update to every descendant.
    if (mClassType != KEM_SCENEOBJECT_SCENE && mClassType != KEM_SCENEOBJECT_OSM && mGraphicObject)
        mGraphicObject->UpdateBounds(mAABB, mOBB, scaleChanged, orientationChanged);
    if (recursive)
        UpdateBoundsBelow(scaleChanged, orientationChanged);
}

void CKEMSceneNode::UpdateBoundsBelow(bool scaleChanged, bool orientationChanged)
{
    // Each descendant gets a non-recursive call, since VisitBelow already reaches the whole
    // subtree; a recursive call would visit deeper nodes more than once.
    VisitBelow(this, [&](CKEMSceneNode& node) { node.UpdateBounds(scaleChanged, orientationChanged, false); });
}

void CKEMSceneNode::SyncPhysics(bool recursive)
{
    // Pushes the node's pose into its body, if there is one and a sync hook is installed.
    if (mPhysicObject && PhysicHooks().syncFromNode)
        PhysicHooks().syncFromNode(mPhysicObject);
    if (recursive)
        VisitBelow(this, [](CKEMSceneNode& node) { node.SyncPhysics(false); });
}

void CKEMSceneNode::PostLoadInit()
{
    // Re-applying the loaded name renames the graphics node and enters the node in the active name
    // index, so later nodes of the same file can find it as their parent.
    setName(mName);

    // SetParent only moves a node that already has a parent, which the constructor gave it unless
    // no root existed.
    if (CKEMSceneNode* parent = findParentNamed(mParentName)) {
        // A file naming the node itself or one of its descendants as parent
        // would close a loop in the tree.
        if (isInSubtree(parent, this))
            PlatLog("CKEMSceneNode::PostLoadInit: node \"%s\" cannot hang under \"%s\"", mName.c_str(),
                    mParentName.c_str());
        else
            SetParent(parent);
    }

    // Initial conditions come after linking, so the pose is set under the final parent.
    ApplyInitialConditions();
    setToVisible(mVisible);
    SetPickMode(mPick);

    if (!mScriptPath.empty()) {
        // Copied first, because removeScript clears mScriptPath.
        const std::string path = mScriptPath;
        removeScript();
        CKEMScript* script = ScriptHooks().create ? ScriptHooks().create(path) : nullptr;
        if (script)
            attachScript(script);
        else
            mScriptPath = path;   // kept, so that the node is saved with it
    }
}

void CKEMSceneNode::Manage()
{
    // The counter advances on each call, even on frames the period then skips.
    ++mFrameCounter;

    // When the node turns active, the flags are saved and the period bits cleared; when it turns
    // inactive, the saved flags come back.
    if (mActive != mPrevActive) {
        if (mActive) {
            mSavedUpdateFlags = mUpdateFlags;
            mUpdateFlags &= ~UPDATE_PERIOD_MASK;
        } else {
            mUpdateFlags = mSavedUpdateFlags;
        }
        mPrevActive = mActive;
    }

    const uint32_t period = mUpdateFlags & UPDATE_PERIOD_MASK;
    if (period == UPDATE_PERIOD_NEVER)
        return;
    // With a period of 3, frames 1, 4, 7 and so on pass, where the counter modulo 3 is 1; a zero
    // period skips this test.
    if (period > 0 && mFrameCounter % period != 1)
        return;

    const int queued = mEventCount;
    // Events are dispatched in queue order through the handler table, and the count is reset once
    // after the loop, not per event.
    for (int i = 0; i < queued && i < MAX_EVENTS; ++i) {
        const int index = FindEventHandler(mEventIds[i]);
        // An event whose id has no handler is dropped without a word.
        if (index >= 0 && mEvents[index].handler)
            (this->*mEvents[index].handler)(mEventIds[i], mEventArgs[i].sender, mEventArgs[i].argument);
    }
    mEventCount = 0;

    // The script's life function runs first, then the C++ life callback, both after the events.
    if (mLifeFunction)
        VMCallLife();
    if (mLifeCallback)
        (this->*mLifeCallback)();
}

void CKEMSceneNode::FirstManage()
{
    // On its first managed frame the node is shown, and the bounds of its whole subtree are
    // computed with scale and orientation both marked changed.
    if (mGraphicHandle)
        mGraphicHandle->setVisible(true);
    UpdateBounds(true, true, true);
    ++mFrameCounter;
    mFirstManageDone = 1;
}

void CKEMSceneNode::RegisterEvents()
{
    // Installs the default wake-up and sleep handlers in the event table.
    AddScriptEvent(EVENT_WAKEUP, &CKEMSceneNode::WakeUp);
    AddScriptEvent(EVENT_SLEEP, &CKEMSceneNode::Sleep);
}

void CKEMSceneNode::ClearEvents()
{
    // Clearing also empties the handler table, so the default WakeUp and Sleep handlers must be
    // added again afterwards, as Reset does.
    mEventCount = 0;
    for (int i = 0; i < MAX_EVENTS; ++i) {
        mEventIds[i] = 0;
        mEventArgs[i] = QueuedEvent();
        mEvents[i] = EventEntry();
    }
    mHandlesOverlap = 0;
}

void CKEMSceneNode::Reset()
{
    // Drops the life callback and restarts the frame count and first-manage state, snapshots the
    // update flags, then reinstalls the two default handlers.
    mLifeCallback = nullptr;
    mFrameCounter = 0;
    mFirstManageDone = 0;
    ClearEvents();
    mSavedUpdateFlags = mUpdateFlags;
    AddScriptEvent(EVENT_WAKEUP, &CKEMSceneNode::WakeUp);
    AddScriptEvent(EVENT_SLEEP, &CKEMSceneNode::Sleep);
}

void CKEMSceneNode::Term()
{
    // Calls the script's Term with the frame counter; without a script nothing happens.
    if (mScript)
        VMCallTerm();
}

void CKEMSceneNode::PostManage() {}

int CKEMSceneNode::WakeUp(uint32_t, CKEMSceneNode*, int)
{
    // Sleep sets and WakeUp clears the same bits, then each flags the manager for compaction.
    mUpdateFlags &= ~UPDATE_SLEEP_BITS;
    gScenaricMgr.SetCompactionNeeded();
    return 0;
}

int CKEMSceneNode::Sleep(uint32_t, CKEMSceneNode*, int)
{
    mUpdateFlags |= UPDATE_SLEEP_BITS;
    gScenaricMgr.SetCompactionNeeded();
    return 0;
}

int CKEMSceneNode::VMSetLife(const char* name)
{
    // Refused with -1 without a script or Lua state; a null or empty name clears the life
    // function, so Manage stops calling it.
    if (!mScript || !ScriptHooks().hasLuaState || !ScriptHooks().hasLuaState(mScript))
        return -1;
    delete[] mLifeFunction;
    mLifeFunction = (name && *name) ? copyText(name) : nullptr;
    return 0;
}

void CKEMSceneNode::VMCallFirstManageCall()
{
    VMLogMessage("in VMCallFirstManageCall()");
    VMCall("FirstManageCall", KEMVM_STRING, mName.c_str(), KEMVM_END);
}

void CKEMSceneNode::VMCallLife()
{
    // The life function receives the frame counter as its only argument.
    VMCall(mLifeFunction, KEMVM_INT, static_cast<int>(mFrameCounter), KEMVM_END);
}

void CKEMSceneNode::VMCallTerm()
{
    VMLogMessage("in VMCallTerm()");
    VMCall("Term", KEMVM_INT, static_cast<int>(mFrameCounter), KEMVM_END);
}

void CKEMSceneNode::VMCallOnWakeUp(const char* senderName, int argument)
{
    VMLogMessage("in VMCallOnWakeUp()");
    VMCall("OnWakeUp", KEMVM_STRING, senderName, KEMVM_INT, argument, KEMVM_END);
}

void CKEMSceneNode::VMCallOnSleep(const char* senderName, int argument)
{
    VMLogMessage("in VMCallOnSleep()");
    VMCall("OnSleep", KEMVM_STRING, senderName, KEMVM_INT, argument, KEMVM_END);
}

int CKEMSceneNode::VMCall(const char* function, ...)
{
    // Arguments come as a type code then a value, ended by KEMVM_END: VMCall("OnWakeUp",
    // KEMVM_STRING, name, KEMVM_INT, 3, KEMVM_END) yields two arguments. Returns 0 without a
    // script, a function name or a call hook, else the hook's result.
    if (!mScript || !function)
        return 0;

    // Scripts are called every frame with a few arguments: those stay on the
    // stack; a longer list spills to the heap.
    const int kInline = 8;
    CKEMVMArg inlineArgs[kInline];
    std::vector<CKEMVMArg> spill;
    int count = 0;
    bool wellFormed = true;
    bool resultRequested = false;
    va_list list;
    va_start(list, function);
    for (;;) {
        CKEMVMArg arg;
        arg.type = va_arg(list, int);
        if (arg.type == KEMVM_END)
            break;
        if (arg.type == KEMVM_INT) {
            arg.intValue = va_arg(list, int);
        } else if (arg.type == KEMVM_DOUBLE) {
            // Variadic float arguments are promoted to double, so a double is read here.
            arg.doubleValue = va_arg(list, double);
        } else if (arg.type == KEMVM_STRING) {
            arg.text = va_arg(list, const char*);
        } else if (arg.type >= KEMVM_RESULT_INT && arg.type <= KEMVM_RESULT_NONE) {
            // At most one result slot is allowed; a second one marks the list malformed and stops
            // reading.
            if (resultRequested) {
                wellFormed = false;
                break;
            }
            resultRequested = true;
            arg.result = va_arg(list, void*);
        } else {
            // Unknown code: the size of what follows is unknown, stop reading.
            wellFormed = false;
            break;
        }
        // The first eight arguments stay inline; the ninth copies them into spill and appends
        // itself, so spill then holds all arguments in order.
        if (count < kInline) {
            inlineArgs[count] = arg;
        } else {
            if (count == kInline)
                spill.assign(inlineArgs, inlineArgs + kInline);
            spill.push_back(arg);
        }
        ++count;
    }
    va_end(list);

    if (!ScriptHooks().call)
        return 0;
    // The arguments read before a malformed code are still passed, with wellFormed false for the
    // hook to act on.
    return ScriptHooks().call(this, mScript, function, count > kInline ? spill.data() : inlineArgs, count,
                              wellFormed);
}

int CKEMSceneNode::OnEvent(uint32_t, CKEMSceneNode*) { return 0; }

// ---- names and links -------------------------------------------------------------

void CKEMSceneNode::setName(const std::string& name)
{
    // The graphics node is renamed first; then the active index and the physics body learn the new
    // name.
    if (mGraphicHandle)
        mGraphicHandle->rename(name);
    mName = name;
    ++gTreeChanges;
    if (CKEMSceneNameIndex* index = CKEMSceneNameIndex::Current())
        index->Add(this);
    if (mPhysicObject && PhysicHooks().updateNodeName)
        PhysicHooks().updateNodeName(mPhysicObject, mName);
}

void CKEMSceneNode::SetNames(const std::string& name, const std::string& parentName)
{
    // Sets both names without renaming the graphics node or touching the index or physics;
    // PostLoadInit applies them later.
    mName = name;
    mParentName = parentName;
    ++gTreeChanges;
}

void CKEMSceneNode::attachChild(CKEMSceneNode* node)
{
    // Refusals in order: null or already a child (silent), a loop, then a node under teardown on
    // either side.
    if (!node || node->mParent == this)
        return;
    // isInSubtree(this, node) is true when this is node itself or lies below it.
    if (isInSubtree(this, node)) {
        PlatLog("CKEMSceneNode::attachChild: \"%s\" cannot hang under itself or its own subtree (\"%s\")",
                node->mName.c_str(), mName.c_str());
        return;
    }
    // What a teardown unlinked it deletes: linked again, it would take a
    // living node with it or be deleted from two places.
    if (node->mTornDown || mTornDown) {
        PlatLog("CKEMSceneNode::attachChild: \"%s\" cannot hang under \"%s\": \"%s\" is being deleted",
                node->mName.c_str(), mName.c_str(), (node->mTornDown ? node : this)->mName.c_str());
        return;
    }
    // A node has one parent: two would delete it twice.
    if (node->mParent)
        node->mParent->detachChild(node);
    mChildren.push_back(node);
    node->mParent = this;
    node->mParentName = mName;
}

bool CKEMSceneNode::ScriptAttachChild(CKEMSceneNode* node)
{
    // Returns false only when the node or a node below it is fixed; every other case returns true,
    // including refusals, which only log.
    if (!node || node->mParent == this)
        return true;
    // The node would follow its new parent, and the fixed node with it.
    if (node->FixedNodeCarried())
        return false;
    if (isInSubtree(this, node)) {
        attachChild(node);   // refuses and logs
        return true;
    }
    // A node that already has a parent goes through SetParent, which keeps its world pose; a
    // parentless one is linked as it is.
    if (node->mParent)
        node->SetParent(this);
    else
        attachChild(node);
    return true;
}

bool CKEMSceneNode::ScriptDetachChild(CKEMSceneNode* node)
{
    // Only a direct child is moved; anything else succeeds without change.
    if (!node || node->mParent != this)
        return true;
    CKEMSceneNode* root = gSceneRoot;
    // isInSubtree(root, node) holds when the root is the node itself or lies below it, where
    // moving it under the root would close a loop.
    if (!root || root == this || isInSubtree(root, node))
        return true;   // already under the root, or no root to own it: it stays
    if (node->FixedNodeCarried())
        return false;
    // Moved under the root with its world pose kept by SetParent.
    node->SetParent(root);
    return true;
}

void CKEMSceneNode::detachChild(CKEMSceneNode* node)
{
    // From both ends: a scene file's nodes leave the root first to last as
    // they are linked, a subtree is deleted last child first.
    size_t front = 0;
    // Example: removing C from A, B, C, D checks A, then D, then B, then C, which matches at index
    // 2.
    size_t back = mChildren.size();
    while (front < back) {
        if (mChildren[front] == node)
            break;
        if (mChildren[--back] == node) {
            front = back;
            break;
        }
        ++front;
    }
    // When nothing matches, front ends on a non-matching element or past the end, and nothing
    // changes.
    if (front >= mChildren.size() || mChildren[front] != node)
        return;
    mChildren.erase(mChildren.begin() + front);
    node->mParent = nullptr;
    // Only an actual detach bumps the change count.
    ++gTreeChanges;
}

void CKEMSceneNode::SetParent(CKEMSceneNode* parent)
{
    // A node without a parent, a null target or the current parent leaves everything as it is.
    if (!mParent || !parent || parent == mParent)
        return;
    if (isInSubtree(parent, this)) {
        PlatLog("CKEMSceneNode::SetParent: \"%s\" cannot hang under its own subtree (\"%s\")", mName.c_str(),
                parent->getName().c_str());
        return;
    }
    if (parent->mTornDown) {
        PlatLog("CKEMSceneNode::SetParent: \"%s\" cannot hang under \"%s\", which is being deleted", mName.c_str(),
                parent->getName().c_str());
        return;
    }

    Ogre::Vector3 oldPosition;
    Ogre::Quaternion oldOrientation;
    // The world pose is captured before the move so it can be restored afterwards.
    GetPosition(oldPosition, CKEMSceneGraphicHandle::SPACE_WORLD);
    GetOrientation(oldOrientation, CKEMSceneGraphicHandle::SPACE_WORLD);

    CKEMSceneNode* oldParent = mParent;
    // Graphics are first taken off the old parent's graphics node, then the tree links change,
    // then the graphics node is hung again.
    if (oldParent->mGraphicHandle && mGraphicHandle) {
        try {
            oldParent->mGraphicHandle->removeChild(mGraphicHandle);
        } catch (const CKEMException& e) {
            // Not under the old parent's graphics node: moving it below is enough.
            PlatLog("CKEMSceneNode::SetParent(%s): %s", mName.c_str(), e.GetReason().c_str());
        }
    }
    oldParent->detachChild(this);
    parent->attachChild(this);

    if (!mGraphicHandle)
        return;
    // Under a parent without graphics node (the root, a plain node) the
    // graphics node hangs under the 3D engine's root, so that it stays shown.
    if (parent->mGraphicHandle)
        parent->mGraphicHandle->reparent(mGraphicHandle);
    else
        mGraphicHandle->attachToRoot();

    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    GetPosition(position, CKEMSceneGraphicHandle::SPACE_WORLD);
    GetOrientation(orientation, CKEMSceneGraphicHandle::SPACE_WORLD);
    // Translating by the world difference puts the node back where it was: it was at (5,0,0), is
    // at (7,0,0) after reparenting, so it moves by (-2,0,0).
    translate(oldPosition - position, CKEMSceneGraphicHandle::SPACE_WORLD);

    Ogre::Matrix3 oldRotation;
    Ogre::Matrix3 newRotation;
    Ogre::Matrix3 inverse;
    oldOrientation.ToRotationMatrix(oldRotation);
    orientation.ToRotationMatrix(newRotation);
    newRotation.Inverse(inverse, 1e-6f);
    // A local rotation by inverse(new) times old turns the new orientation back into the old one,
    // since new · new⁻¹ · old = old.
    rotate(Ogre::Quaternion(inverse * oldRotation), CKEMSceneGraphicHandle::SPACE_LOCAL);
}

// ---- transforms -------------------------------------------------------------------

void CKEMSceneNode::GetPosition(Ogre::Vector3& out, int space) const
{
    // Without a handle the getters return the origin, no rotation, unit scale and the identity
    // matrix.
    out = mGraphicHandle ? mGraphicHandle->getPosition(space) : Ogre::Vector3::ZERO;
}

void CKEMSceneNode::GetOrientation(Ogre::Quaternion& out, int space) const
{
    out = mGraphicHandle ? mGraphicHandle->getOrientation(space) : Ogre::Quaternion::IDENTITY;
}

void CKEMSceneNode::rotate(const Ogre::Quaternion& rotation, int space)
{
    if (!mGraphicHandle)
        return;
    mGraphicHandle->rotate(rotation, space);
    // Bounds are updated with orientation marked changed and bodies synced, both for the whole
    // subtree.
    UpdateBounds(false, true, true);
    SyncPhysics(true);
}

void CKEMSceneNode::SetOrientation(const Ogre::Quaternion& orientation, bool syncPhysics)
{
    if (!mGraphicHandle)
        return;
    mGraphicHandle->setOrientation(orientation);
    UpdateBounds(false, true, true);
    if (syncPhysics)
        SyncPhysics(true);
}

void CKEMSceneNode::GetScale(Ogre::Vector3& out) const
{
    out = mGraphicHandle ? mGraphicHandle->getScale() : Ogre::Vector3::UNIT_SCALE;
}

void CKEMSceneNode::GetWorldMatrix(Ogre::Matrix4& out) const
{
    if (!mGraphicHandle) {
        out = Ogre::Matrix4::IDENTITY;
        return;
    }
    float m[16];
    mGraphicHandle->getFullTransform(m);
    // Matrix4 takes its entries row by row, so m is read in row-major order.
    out = Ogre::Matrix4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
                        m[14], m[15]);
}

void CKEMSceneNode::SetScale(const Ogre::Vector3& scale)
{
    // apply updates one node's scale, bounds and body without recursing; the loop below walks the
    // subtree.
    auto apply = [](CKEMSceneNode* node, const Ogre::Vector3& newScale) {
        node->mGraphicHandle->setScale(newScale);
        node->UpdateBounds(true, false, false);
        node->SyncPhysics(false);
    };
    // A leaf (a marker fitted to the view every frame) needs no stack.
    if (mChildren.empty()) {
        if (mGraphicHandle)
            apply(this, scale);
        return;
    }
    // Each node's new scale is its old one times its parent's ratio; a node
    // without graphics node keeps its scale and passes none on.
    std::vector<std::pair<CKEMSceneNode*, Ogre::Vector3>> pending{{this, scale}};
    while (!pending.empty()) {
        CKEMSceneNode* node = pending.back().first;
        const Ogre::Vector3 newScale = pending.back().second;
        pending.pop_back();
        // Skipping here also skips its children, which keep their scales.
        if (!node->mGraphicHandle)
            continue;
        const Ogre::Vector3 oldScale = node->mGraphicHandle->getScale();
        apply(node, newScale);
        for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it) {
            Ogre::Vector3 childScale;
            (*it)->GetScale(childScale);
            for (int i = 0; i < 3; ++i)
                if (oldScale[i] != 0.0f)   // a zero scale has no ratio: leave that component
                    childScale[i] = childScale[i] * newScale[i] / oldScale[i];
            pending.emplace_back(*it, childScale);
        }
    }
}

namespace {
// Far beyond any venue; positions past it overflow OGRE's bounds and ODE's
// collision space once squared.
const float kMaxNodeCoordinate = 1.0e6f;
// A node's children and bodies are placed relative to it by dividing by its
// scale: none of its components may be (nearly) zero.
const float kMinNodeScale = 1.0e-4f;
const float kMaxNodeScale = 1.0e4f;

bool Finite(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool UsablePosition(const Ogre::Vector3& v)
{
    return Finite(v) && std::fabs(v.x) <= kMaxNodeCoordinate && std::fabs(v.y) <= kMaxNodeCoordinate &&
           std::fabs(v.z) <= kMaxNodeCoordinate;
}

bool UsableScale(const Ogre::Vector3& v)
{
    for (int i = 0; i < 3; ++i) {
        const float size = std::fabs(v[i]);
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too.
        if (!(size >= kMinNodeScale && size <= kMaxNodeScale))
            return false;
    }
    return true;
}
}

void CKEMSceneNode::ApplyInitialConditions()
{
    // The node's own conditions first, then each descendant's in parent-first order, so a child's
    // own values replace whatever the parent's SetScale passed down.
    ApplyOwnInitialConditions();
    VisitBelow(this, [](CKEMSceneNode& node) { node.ApplyOwnInitialConditions(); });
}

void CKEMSceneNode::ApplyOwnInitialConditions()
{
    // Scene files may carry broken values; OGRE asserts on them and ODE
    // aborts on a rotation it cannot normalise.
    if (!UsablePosition(mPositionIC)) {
        PlatLog("[scene] node \"%s\": position refused, the origin used", mName.c_str());
        mPositionIC = Ogre::Vector3::ZERO;
    }
    const Ogre::Real norm = mOrientationIC.Norm();
    if (!std::isfinite(norm) || norm < 1e-6f) {
        PlatLog("[scene] node \"%s\": orientation refused, no rotation used", mName.c_str());
        mOrientationIC = Ogre::Quaternion::IDENTITY;
    }
    if (!UsableScale(mScaleIC)) {
        PlatLog("[scene] node \"%s\": scale refused, a scale of 1 used", mName.c_str());
        mScaleIC = Ogre::Vector3::UNIT_SCALE;
    }
    // Scale first, then position and orientation, each syncing bodies.
    SetScale(mScaleIC);
    setPosition(mPositionIC, true);
    SetOrientation(mOrientationIC, true);
}

void CKEMSceneNode::SetInitialConditions(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                         const Ogre::Vector3& scale)
{
    // Only stores; nothing moves until ApplyInitialConditions.
    mPositionIC = position;
    mOrientationIC = orientation;
    mScaleIC = scale;
}

// ---- poses asked for by scripts ------------------------------------------------------

// The bodies' reach (a node's body follows it), inside the scene file's.
const float CKEMSceneNode::kScriptReach = 1.0e5f;

namespace {
bool WithinScriptReach(const Ogre::Matrix4& world)
{
    // Any NaN or infinity anywhere fails; the translation sits in column 3 of OGRE's matrices.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(world[row][column]))
                return false;
    return std::fabs(world[0][3]) <= CKEMSceneNode::kScriptReach &&
           std::fabs(world[1][3]) <= CKEMSceneNode::kScriptReach &&
           std::fabs(world[2][3]) <= CKEMSceneNode::kScriptReach;
}
}

// OGRE only marks a moved node's children for the next frame's update, so
// the subtree's poses are composed here from each node's local pose.
bool CKEMSceneNode::SubtreeWithinScriptReach(const Ogre::Matrix4& world) const
{
    // A child without a graphics node is skipped together with its whole subtree.
    std::vector<std::pair<const CKEMSceneNode*, Ogre::Matrix4>> pending{{this, world}};
    while (!pending.empty()) {
        const CKEMSceneNode* node = pending.back().first;
        const Ogre::Matrix4 nodeWorld = pending.back().second;
        pending.pop_back();
        if (!WithinScriptReach(nodeWorld))
            return false;
        for (const CKEMSceneNode* child : node->mChildren) {
            if (!child->mGraphicHandle)
                continue;
            Ogre::Matrix4 local;
            local.makeTransform(child->mGraphicHandle->getPosition(CKEMSceneGraphicHandle::SPACE_LOCAL),
                                child->mGraphicHandle->getScale(),
                                child->mGraphicHandle->getOrientation(CKEMSceneGraphicHandle::SPACE_LOCAL));
            // A child's world pose is its parent's world matrix times its own local transform
            // built from position, scale and orientation.
            pending.emplace_back(child, nodeWorld * local);
        }
    }
    return true;
}

// Tries the change on the graphics node alone (no bounds, no bodies: those
// are what OGRE and ODE break on), reads the result, and puts it back.
bool CKEMSceneNode::ScriptPoseWithinReach(const std::function<void(CKEMSceneGraphicHandle&)>& change) const
{
    if (!mGraphicHandle)
        return true;   // the setters do nothing without one
    // Only position and orientation are saved and restored, which covers each change the script
    // setters pass in.
    const Ogre::Vector3 position = mGraphicHandle->getPosition(CKEMSceneGraphicHandle::SPACE_LOCAL);
    const Ogre::Quaternion orientation = mGraphicHandle->getOrientation(CKEMSceneGraphicHandle::SPACE_LOCAL);
    change(*mGraphicHandle);
    Ogre::Matrix4 world;
    GetWorldMatrix(world);
    const bool within = SubtreeWithinScriptReach(world);
    mGraphicHandle->setPosition(position);
    mGraphicHandle->setOrientation(orientation);
    return within;
}

void CKEMSceneNode::SetScriptFixedTest(ScriptFixedTest test) { gScriptFixedTest = test; }

const CKEMSceneNode* CKEMSceneNode::FixedNodeCarried() const
{
    // Returns the node itself if fixed, else the first fixed node below it in parent-first order,
    // else null.
    if (!gScriptFixedTest)
        return nullptr;
    if (gScriptFixedTest(*this))
        return this;
    const CKEMSceneNode* fixed = nullptr;
    VisitBelow(this, [&](const CKEMSceneNode& node) {
        // VisitBelow cannot stop early, so the remaining nodes are still visited but no longer
        // tested once one is found.
        if (!fixed && gScriptFixedTest(node))
            fixed = &node;
    });
    return fixed;
}

bool CKEMSceneNode::ScriptSetPosition(const Ogre::Vector3& position, bool syncPhysics)
{
    // The graphics node ignores a NaN without a word: refused here, said.
    if (FixedNodeCarried() || !Finite(position) ||
        !ScriptPoseWithinReach([&](CKEMSceneGraphicHandle& handle) { handle.setPosition(position); }))
        return false;
    setPosition(position, syncPhysics);
    return true;
}

bool CKEMSceneNode::ScriptTranslate(const Ogre::Vector3& move, int space)
{
    if (FixedNodeCarried() || !Finite(move) ||
        !ScriptPoseWithinReach([&](CKEMSceneGraphicHandle& handle) { handle.translate(move, space); }))
        return false;
    translate(move, space);
    return true;
}

bool CKEMSceneNode::ScriptRotate(const Ogre::Quaternion& rotation, int space)
{
    // OGRE normalises in float, where components past 1e19 overflow to a
    // zero rotation that flattens the node (and the ground with it).
    if (FixedNodeCarried())
        return false;
    // Example: a w of 1e20 squares to 1e40, past float's range but fine in double, so the
    // quaternion still normalises to (1,0,0,0).
    const double w = rotation.w, x = rotation.x, y = rotation.y, z = rotation.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    // A zero or non-finite norm gives no rotation and is refused.
    if (!std::isfinite(norm) || !(norm > 0.0))
        return false;
    const Ogre::Quaternion unit(static_cast<float>(w / norm), static_cast<float>(x / norm),
                                static_cast<float>(y / norm), static_cast<float>(z / norm));
    if (!ScriptPoseWithinReach([&](CKEMSceneGraphicHandle& handle) { handle.rotate(unit, space); }))
        return false;
    rotate(unit, space);
    return true;
}

void CKEMSceneNode::LookAt(const Ogre::Vector3& target)
{
    Ogre::Vector3 position;
    GetPosition(position, CKEMSceneGraphicHandle::SPACE_WORLD);
    const float distance = (target - position).length();
    // The target at the node gives no direction (and acos(0/0) no pitch).
    if (!(distance > kLookAtMinDistance))
        return;

    // Example: from the origin to (0,1,-1) the distance is √2, level is (0,1,0), horizontal is 1,
    // the cosine is about 0.707, so the pitch is +π/4, upward.
    const float sign = target.y > position.y ? 1.0f : -1.0f;
    const Ogre::Vector3 level(position.x, target.y, position.z);
    const float horizontal = (target - level).length();
    // Clamped because rounding can push the ratio just past 1, where acos gives NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, horizontal / distance));
    const float pitch = sign * std::acos(cosine);

    // The yaw turns -Z toward the horizontal direction; the pitch is then applied about the node's
    // own X axis.
    SetOrientation(Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(target - level), true);
    rotate(Ogre::Quaternion(Ogre::Radian(pitch), Ogre::Vector3::UNIT_X), CKEMSceneGraphicHandle::SPACE_LOCAL);
}

Ogre::Vector3 CKEMSceneNode::GetDirection() const
{
    Ogre::Matrix4 world;
    GetWorldMatrix(world);
    // The negated third column of the world matrix, the node's -Z axis in world space; it carries
    // the node's scale and is not normalised.
    return Ogre::Vector3(-world[0][2], -world[1][2], -world[2][2]);
}

// ---- script ---------------------------------------------------------------------------

int CKEMSceneNode::attachScript(CKEMScript* script)
{
    // Returns -1 for a null or refused script, otherwise the manager's registration result.
    if (!script)
        return -1;
    // Two nodes holding one script would both delete it.
    CKEMSceneNode* owner = ScriptHooks().getOwner ? ScriptHooks().getOwner(script) : nullptr;
    // Any script with an owner is refused, this node included, as is the one already attached.
    if (owner || script == mScript) {
        PlatLog("CKEMSceneNode::attachScript(\"%s\") => REFUSED: the script \"%s\" already belongs to node \"%s\"",
                mName.c_str(), ScriptHooks().getPath ? ScriptHooks().getPath(script).c_str() : "",
                owner ? owner->getName().c_str() : mName.c_str());
        return -1;
    }
    // The previous script is destroyed only once the new one has been accepted.
    if (mScript && mScript != script && ScriptHooks().destroy)
        ScriptHooks().destroy(mScript);
    mScript = script;
    if (ScriptHooks().getPath)
        mScriptPath = ScriptHooks().getPath(script);
    if (ScriptHooks().setOwner)
        ScriptHooks().setOwner(script, this);
    return gScenaricMgr.Register(this);
}

void CKEMSceneNode::removeScript()
{
    if (!mScript)
        return;
    gScenaricMgr.Unregister(this);   // runs Term while the script still exists
    if (ScriptHooks().destroy)
        ScriptHooks().destroy(mScript);
    mScript = nullptr;
    // Callers that want the path back after removal, as ReloadScript and PostLoadInit do, restore
    // it themselves.
    mScriptPath.clear();
}

void CKEMSceneNode::ReloadScript()
{
    // Copied first; if creation fails, the path is put back so that a later reload can try again.
    const std::string path = mScriptPath;
    removeScript();
    if (path.empty())
        return;
    CKEMScript* script = ScriptHooks().create ? ScriptHooks().create(path) : nullptr;
    if (script)
        attachScript(script);
    else
        mScriptPath = path;
}

// ---- physics --------------------------------------------------------------------------

void CKEMSceneNode::attachPhysicObject(CPhysicObject* object)
{
    if (object == mPhysicObject)
        return;
    const CKEMSceneNodePhysicHooks& hooks = PhysicHooks();
    // An object tied to another node throws; one tied to this node or to none is accepted.
    if (object && hooks.getNode && hooks.getNode(object) && hooks.getNode(object) != this)
        KEM_THROW_SRC("a physic object may not be link to 2 scenaric!", "CKEMSceneNode");
    // Replacing destroys the previous body; passing null just removes it.
    removePhysicObject();
    mPhysicObject = object;
    if (!object)
        return;
    if (hooks.attachToNode)
        hooks.attachToNode(object, this);
    if (hooks.registerObject)
        hooks.registerObject(object);
}

void CKEMSceneNode::removePhysicObject()
{
    if (!mPhysicObject)
        return;
    const CKEMSceneNodePhysicHooks& hooks = PhysicHooks();
    // A body reporting another owner is neither unregistered nor destroyed, and the pointer is
    // kept.
    if (hooks.getNode && hooks.getNode(mPhysicObject) != this)
        return;
    if (hooks.unregisterObject)
        hooks.unregisterObject(mPhysicObject);
    if (hooks.destroy)
        hooks.destroy(mPhysicObject);
    mPhysicObject = nullptr;
}

void CKEMSceneNode::detachPhysicObject()
{
    // Unlike removePhysicObject, the body is unregistered but not destroyed, and the pointer is
    // forgotten.
    if (!mPhysicObject)
        return;
    const CKEMSceneNodePhysicHooks& hooks = PhysicHooks();
    if (hooks.getNode && hooks.getNode(mPhysicObject) != this)
        return;
    if (hooks.unregisterObject)
        hooks.unregisterObject(mPhysicObject);
    mPhysicObject = nullptr;
}

// ---- events -----------------------------------------------------------------------------

void CKEMSceneNode::NoteOverlapHandlers()
{
    // mHandlesOverlap records whether either overlap event has a handler; only AddScriptEvent
    // refreshes it, SetEventHandler does not.
    mHandlesOverlap = (FindEventHandler(EVENT_OVERLAP_BEGIN) >= 0 || FindEventHandler(EVENT_OVERLAP_END) >= 0) ? 1 : 0;
}

int CKEMSceneNode::FindEventHandler(uint32_t id) const
{
    // Id 0 marks a free slot, so it is never looked up.
    if (id == 0)
        return -1;
    for (int i = 0; i < MAX_EVENTS; ++i)
        if (mEvents[i].id == id)
            return i;
    return -1;
}

int CKEMSceneNode::AddScriptEvent(uint32_t id, EventHandler handler)
{
    const int result = SetEventHandler(id, handler);
    if (id == EVENT_OVERLAP_BEGIN || id == EVENT_OVERLAP_END)
        NoteOverlapHandlers();
    return result;
}

int CKEMSceneNode::SetEventHandler(uint32_t id, EventHandler handler)
{
    // A null handler clears the id's slot (-1 if it has none); an existing id gets its handler
    // replaced; a new id takes the first free slot, or -1 when the table is full.
    const int index = FindEventHandler(id);
    if (!handler) {
        if (index < 0)
            return -1;
        mEvents[index] = EventEntry();
        return 0;
    }
    if (index >= 0) {
        mEvents[index].handler = handler;
        return 0;
    }
    if (id == 0)
        return -1;
    for (int i = 0; i < MAX_EVENTS; ++i) {
        if (mEvents[i].id == 0) {
            mEvents[i].id = id;
            mEvents[i].handler = handler;
            return 0;
        }
    }
    return -1;
}

int CKEMSceneNode::SendEvent(uint32_t id, CKEMSceneNode* sender, int argument)
{
    // For wake-up and sleep the script is told first, with the sender's name or an empty one; then
    // the C++ handler runs, and its result is returned, or -1 without one.
    if (mScript) {
        const char* senderName = sender ? sender->getName().c_str() : "";
        if (id == EVENT_WAKEUP)
            VMCallOnWakeUp(senderName, argument);
        else if (id == EVENT_SLEEP)
            VMCallOnSleep(senderName, argument);
    }
    const int index = FindEventHandler(id);
    if (index < 0 || !mEvents[index].handler)
        return -1;
    return (this->*mEvents[index].handler)(id, sender, argument);
}

int CKEMSceneNode::QueueEvent(uint32_t id, CKEMSceneNode* sender, int argument)
{
    // The queue holds at most MAX_EVENTS entries; further events are refused with -1 until Manage
    // empties it.
    if (mEventCount >= MAX_EVENTS)
        return -1;
    mEventIds[mEventCount] = id;
    mEventArgs[mEventCount].argument = argument;
    mEventArgs[mEventCount].sender = sender;
    ++mEventCount;
    return 0;
}

int CKEMSceneNode::VMOnEvent(const char* eventName, const char* functionName)
{
    // Event names are keyed by their CRC-32, so two names with the same checksum share one entry;
    // a null function name is stored as empty.
    mScriptEvents.emplace(KEMCrc32String(eventName), functionName ? functionName : "");
    return 1;
}

int CKEMSceneNode::OnScriptEvent(uint32_t id, int argument)
{
    auto it = mScriptEvents.find(id);
    if (it == mScriptEvents.end())
        return -1;
    // The registered function gets the argument as its only parameter; an unregistered id returns
    // -1.
    return VMCall(it->second.c_str(), KEMVM_INT, argument, KEMVM_END);
}

int CKEMSceneNode::VMLogMessage(const char* text)
{
    if (CKEMSceneNodeLogSink* sink = LogSink())
        sink->Message(text);
    return 0;
}

int CKEMSceneNode::VMLogWarning(const char* text)
{
    if (CKEMSceneNodeLogSink* sink = LogSink())
        sink->Warning(text);
    return 0;
}

int CKEMSceneNode::VMLogError(const char* text)
{
    if (CKEMSceneNodeLogSink* sink = LogSink())
        sink->Error(text);
    return 0;
}

// ---- overlaps ----------------------------------------------------------------------------

void CKEMSceneNode::AddOverlap(const CKEMSceneNode* node)
{
    // Overlaps are recorded on both sides so the destructor can clear each from the other; a node
    // never overlaps itself.
    if (!node || node == this)
        return;
    mOverlaps.insert(node);
    const_cast<CKEMSceneNode*>(node)->mOverlappedBy.insert(this);
}

bool CKEMSceneNode::IsOverlapping(const std::string& name) const
{
    // Names are compared, so any overlapping node of that name counts.
    for (const CKEMSceneNode* node : mOverlaps)
        if (node->getName() == name)
            return true;
    return false;
}

void CKEMSceneNode::RemoveOverlap(const std::string& name)
{
    // Collected first, since erasing from mOverlaps while iterating it would invalidate the loop;
    // every overlapping node with that name is removed.
    std::vector<const CKEMSceneNode*> named;
    for (const CKEMSceneNode* node : mOverlaps)
        if (node->getName() == name)
            named.push_back(node);
    for (const CKEMSceneNode* node : named)
        RemoveOverlap(node);
}

void CKEMSceneNode::RemoveOverlap(const CKEMSceneNode* node)
{
    // The back-link is cleared only when the overlap was recorded.
    if (mOverlaps.erase(node) != 0)
        const_cast<CKEMSceneNode*>(node)->mOverlappedBy.erase(this);
}
