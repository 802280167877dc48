/*
 * Runs the physics side of the scene through the single manager gPhysicMgr. At static
 * initialisation it installs hooks into the scene manager, the framework, the scene nodes and the
 * scene graph, and they all forward to it. It keeps the world settings as registered variables and
 * pushes them into the world whenever that world is live. Each frame, Step cuts the frame time
 * into fixed world steps, then copies every registered object's body pose onto its node. The scene
 * readers build materials, objects and joints in two passes over the markup, and on failure they
 * free exactly what that load made; the ballistic helpers at the end solve the launch parabola.
 */
#include "CPhysicMgr.h"

#include "CollisionMeshPhysics.h"
#include "CPhysicJoint.h"
#include "CPhysicMaterial.h"
#include "CPhysicObject.h"
#include "PhysicLimits.h"
#include "PhysicsSteps.h"

#include <CKEMSceneGraph.h>
#include <CKEMSceneNode.h>
#include <CKEMFrameWork.h>
#include <CMarkup.h>
#include <COdeActor.h>
#include <COdeWorld.h>
#include <CPhysicsSystemODE.h>
#include <CSceneMgr.h>
#include <HalTimer.h>
#include <KEMSceneLog.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The one manager that every hook below forwards to; the scene, framework and node hooks reach no
// other instance.
CPhysicMgr gPhysicMgr;

namespace {

// Told of every fixed step (SetPhysicsStepListener).
PhysicsStepListener gStepListener = nullptr;

// Values a material record of the scene file starts from before its
// variables are read (also the world's "default" record).
const float kDefaultFriction1 = 10.0f;
const float kDefaultFriction2 = 10.0f;
const float kDefaultVelThreshold = 0.01f;
const float kDefaultSlip1 = 0.001f;
const float kDefaultSlip2 = 0.001f;
const float kDefaultBounce = 0.1f;
const float kDefaultBounceVel = 10.0f;
const float kDefaultSoftCfm = 0.001f;
const float kDefaultSoftErp = 0.5f;

// The scene's markup positioned inside its ROOT element, whatever an earlier
// reader left it on; false without one.
bool EnterRoot(CMarkup& markup)
{
    // The markup is shared by four readers in turn (settings, materials, objects, joints), so each
    // one restarts from the document top rather than searching on from wherever the previous
    // reader stopped.
    markup.ResetPos();
    if (!markup.FindElem("ROOT"))
        return false;
    markup.IntoElem();
    return true;
}

// Matches by pointer identity only, with a linear search; two distinct objects with equal contents
// do not count as the same.
template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ---- services installed into the run state, the nodes and the loader --------
void StepService() { gPhysicMgr.Step(); }

// The node hooks accept a null object and then do nothing, or return null for the node, so a node
// without physics can call them freely.
CKEMSceneNode* GetNodeHook(CPhysicObject* object) { return object ? object->GetNode() : nullptr; }
void AttachToNodeHook(CPhysicObject* object, CKEMSceneNode* node)
{
    if (object)
        object->AttachToNode(node);
}
void RegisterObjectHook(CPhysicObject* object) { gPhysicMgr.RegisterObject(object); }
void UnregisterObjectHook(CPhysicObject* object) { gPhysicMgr.RemoveObject(object); }
// Deletes unconditionally; for a null pointer this does nothing, by the language rules.
void DestroyHook(CPhysicObject* object) { delete object; }
void SyncFromNodeHook(CPhysicObject* object)
{
    if (object)
        object->SyncFromNode();
}
void UpdateNodeNameHook(CPhysicObject* object, const std::string& name)
{
    if (object)
        object->SetNodeName(name);
}
void ShowDebugHook(CPhysicObject* object, bool show)
{
    if (object)
        object->ShowDebug(show);
}

void ClearHook() { gPhysicMgr.Clear(); }
void SetDebugHook(bool debug) { gPhysicMgr.SetJointDebugFlag(debug); }
void CreateWorldHook() { gPhysicMgr.CreateWorld(); }
bool LoadSettingsAndMaterialsHook(CMarkup& scene) { return gPhysicMgr.LoadSettingsAndMaterials(scene); }
bool LoadObjectsAndJointsHook(CMarkup& scene) { return gPhysicMgr.LoadObjectsAndJoints(scene, nullptr); }

// The framework's physics system and world (it owns both).
CPhysicsSystemODE* CreatePhysicsSystemHook() { return new CPhysicsSystemODE(); }
// Without a system there is no world to create, so the framework receives null.
COdeWorld* CreatePhysicsWorldHook(CPhysicsSystemODE* system) { return system ? system->CreateWorld() : nullptr; }
void DeletePhysicsWorldHook(COdeWorld* world) { delete world; }
void DestroyPhysicsSystemHook(CPhysicsSystemODE* system)
{
    if (!system)
        return;
    // The system is shut down before it is deleted, so the framework gets both steps from one
    // call.
    system->Shutdown();
    delete system;
}

// The library hooks itself in when it is linked into a program.
const bool gPhysicsInstalled = (CPhysicMgr::Install(), true);
}

// Writes function pointers into four hook tables: the scene manager's per-frame physics step, the
// framework's system and world lifecycle, the per-node physic object calls, and the scene graph's
// clear, world and load calls. It then installs the collision mesh side. Repeated calls write the
// same pointers again.
void CPhysicMgr::Install()
{
    CSceneMgr::Services().physicsStep = &StepService;

    CKEMFrameWorkHooks& framework = CKEMFrameWork::Hooks();
    framework.createPhysicsSystem = &CreatePhysicsSystemHook;
    framework.createPhysicsWorld = &CreatePhysicsWorldHook;
    framework.deletePhysicsWorld = &DeletePhysicsWorldHook;
    framework.destroyPhysicsSystem = &DestroyPhysicsSystemHook;

    CKEMSceneNodePhysicHooks& node = CKEMSceneNode::PhysicHooks();
    node.getNode = &GetNodeHook;
    node.attachToNode = &AttachToNodeHook;
    node.registerObject = &RegisterObjectHook;
    node.unregisterObject = &UnregisterObjectHook;
    node.destroy = &DestroyHook;
    node.syncFromNode = &SyncFromNodeHook;
    node.updateNodeName = &UpdateNodeNameHook;
    node.showDebug = &ShowDebugHook;

    CKEMScenePhysicsHooks& scene = CKEMSceneGraph::PhysicsHooks();
    scene.clear = &ClearHook;
    scene.createWorld = &CreateWorldHook;
    scene.loadSettingsAndMaterials = &LoadSettingsAndMaterialsHook;
    scene.loadObjectsAndJoints = &LoadObjectsAndJointsHook;
    scene.setDebug = &SetDebugHook;

    InstallCollisionMeshPhysics();
}

// Binds the five settings to named variables. The varlist read in LoadVarList then writes straight
// into mGravity, mNbIter, mStepSize, mCFM and mERP.
CPhysicMgr::CPhysicMgr()
{
    RegisterVar(mGravityVar, "CPHYSICMGR_GRAVITY", &mGravity);
    RegisterVar(mNbIterVar, "CPHYSICMGR_NB_ITER", &mNbIter);
    RegisterVar(mStepSizeVar, "CPHYSICMGR_STEP_SIZE", &mStepSize);
    RegisterVar(mCFMVar, "CPHYSICMGR_CFM", &mCFM);
    RegisterVar(mERPVar, "CPHYSICMGR_ERP", &mERP);
    (void)gPhysicsInstalled;
}

CPhysicMgr::~CPhysicMgr()
{
    // Clear must run while mObjects is still filled, because every listed object is told to forget
    // each material before that material is deleted. The objects themselves are only unlisted here
    // and not deleted.
    Clear();
    mObjects.clear();
}

// ---- world and settings --------------------------------------------------------
void CPhysicMgr::CreateWorld()
{
    COdeWorld* world = gKEMFrameWork.GetPhysicsWorld();
    // A missing world is only logged: the overload below still resets the stored settings to their
    // defaults.
    if (!world)
        PlatLog("[physics] CreateWorld: the framework has no physics world");
    CreateWorld(world);
}

// Resets every setting to the default, and resets the step count to 0 so that the next Step first
// pulls poses from the nodes. With a live world it also sets gravity, picks a stepper and pushes
// the rest through the setters, so the stored values match what the world accepted.
void CPhysicMgr::CreateWorld(COdeWorld* world)
{
    mWorld = world;
    mStepCount = 0;
    mJointDebug = false;
    mGravity = Ogre::Vector3(0.0f, -9.81f, 0.0f);
    mStepSize = 0.1f;
    mCFM = 1e-5f;
    mNbIter = 20;
    mERP = 0.2f;
    // Without a live world only the stored values change; ApplySettings pushes them once a world
    // is live.
    if (!LiveWorld())
        return;
    mWorld->SetGravity(mGravity);
    std::vector<std::string> steppers;
    mWorld->GetStepperNames(steppers);
    // The first name the world reports is taken; the world decides that order. An empty list
    // leaves the world's own stepper in place.
    if (!steppers.empty())
        mWorld->SetStepper(steppers.front());
    SetStepSize(mStepSize);
    SetNbIter(mNbIter);
    SetCFM(mCFM);
    SetERP(mERP);
}

void CPhysicMgr::SetGravity(const Ogre::Vector3& gravity)
{
    mGravity = gravity;
    if (COdeWorld* world = LiveWorld())
        world->SetGravity(gravity);
}

void CPhysicMgr::SetNbIter(uint16_t iterations)
{
    mNbIter = iterations;
    if (COdeWorld* world = LiveWorld())
        world->SetQuickStepIterations(iterations);
}

// With a live world, the world does the checking. On refusal the stored value is set to the
// world's current step, so the mirror never holds a step the world does not use. Without a world
// the same lower bound is checked here: for example 0 or NaN is refused, logged, and the stored
// step is kept.
void CPhysicMgr::SetStepSize(float seconds)
{
    if (COdeWorld* world = LiveWorld()) {
        // The world logs and keeps its step when it refuses one.
        if (!world->SetStepSize(seconds)) {
            mStepSize = world->GetStepSize();
            return;
        }
    } else if (!std::isfinite(seconds) || !(seconds >= COdeWorld::MIN_STEP)) {
        PlatLog("[physics] step size %g s refused; keeping %g s", static_cast<double>(seconds),
                static_cast<double>(mStepSize));
        return;
    }
    mStepSize = seconds;
}

void CPhysicMgr::SetCFM(float cfm)
{
    mCFM = cfm;
    if (COdeWorld* world = LiveWorld())
        world->SetCFM(cfm);
}

void CPhysicMgr::SetERP(float erp)
{
    mERP = erp;
    if (COdeWorld* world = LiveWorld())
        world->SetERP(erp);
}

void CPhysicMgr::SetRollingResistance(float rho, float belowSpeed)
{
    if (COdeWorld* world = LiveWorld())
        world->SetRollingResistance(rho, belowSpeed);
}

void CPhysicMgr::ApplySettings()
{
    // Each setter may change the stored value (a refused step), so copy first.
    const Ogre::Vector3 gravity = mGravity;
    const uint16_t iterations = mNbIter;
    const float step = mStepSize;
    const float cfm = mCFM;
    const float erp = mERP;
    SetGravity(gravity);
    SetNbIter(iterations);
    SetStepSize(step);
    SetCFM(cfm);
    SetERP(erp);
}

// Every setter and Step go through this, so a world that COdeWorld::IsLive rejects is never
// touched and the setters then only store.
COdeWorld* CPhysicMgr::LiveWorld() const { return COdeWorld::IsLive(mWorld) ? mWorld : nullptr; }

// ---- per frame ------------------------------------------------------------------
void SetPhysicsStepListener(PhysicsStepListener listener)
{
    gStepListener = listener;
}

// Rebuilds the node pose that the sync produces: the body's pose matrix times the inverse of the
// object's shape offset. For example, a body at (0, 1, 0) with an unrotated offset of (0, 0.5, 0)
// puts the node at (0, 0.5, 0). It returns false without an actor, body or node, or when the
// position lies beyond kMaxCoordinate or any quaternion part is not finite.
bool BodyNodePose(const CPhysicObject& object, Ogre::Vector3& position, Ogre::Quaternion& orientation)
{
    const COdeActor* actor = object.GetActor();
    if (!actor || !object.GetBody() || !object.GetNode())
        return false;
    // As the sync places the node: the body's pose less the shape's offset.
    Ogre::Matrix4 bodyPose;
    bodyPose.makeTransform(actor->getPosition(), Ogre::Vector3::UNIT_SCALE, actor->getOrientation());
    const Ogre::Matrix4 world = bodyPose * object.GetTransform().inverse();
    position = world.getTrans();
    // A scaled offset leaves the axes' lengths: the node turns by their
    // directions only.
    const Ogre::Matrix3 axes = world.linear();
    // Normalising each column strips the scale, so the quaternion is built from a pure rotation.
    orientation = Ogre::Quaternion(axes.GetColumn(0).normalisedCopy(), axes.GetColumn(1).normalisedCopy(),
                                   axes.GetColumn(2).normalisedCopy());
    return physiclimits::Within(position, physiclimits::kMaxCoordinate) && std::isfinite(orientation.w) &&
           std::isfinite(orientation.x) && std::isfinite(orientation.y) && std::isfinite(orientation.z);
}

void CPhysicMgr::Step()
{
    // Only before the first Step after CreateWorld do the nodes push their poses into the bodies;
    // after that, data flows from bodies to nodes.
    if (mStepCount == 0)
        SyncAllFromNodes();

    // The frame delta is cut into whole world steps and a final partial piece. With a step of 0.1
    // s and a delta of 0.25 s, the pieces are 0.1, 0.1 and 0.05. With a delta of exactly 0.2 s,
    // the last piece fed is 0.
    float remaining = gTimer.GetDeltaSeconds();
    COdeWorld* world = LiveWorld();
    // A negative or broken frame time adds no world time.
    if (world && std::isfinite(remaining) && remaining >= 0.0f) {
        // The frame's game time: the steps' moments lie on the clock the
        // replay and the LAN peers keep a throw's sounds on, which stops
        // under the pause.
        const uint32_t to = gTimer.GetTimeMs();
        const float deltaMs = gTimer.GetDeltaMs();
        // The frame starts at the clock time minus the delta in whole milliseconds. The delta is
        // dropped when it is not positive or exceeds the clock, so the unsigned subtraction cannot
        // wrap. For example, clock 1000 and delta 16.7 give 984..1000, while clock 10 and delta
        // 16.7 give 10..10.
        const uint32_t frame = deltaMs > 0.0f && deltaMs <= float(to) ? uint32_t(deltaMs) : 0;
        world->SetFrameClock(to - frame, to);
        // A piece of at most one step runs at most one world step.
        auto feed = [world](float seconds) {
            const uint64_t before = world->GetStepCount();
            world->Step(seconds);
            if (gStepListener && world->GetStepCount() != before)
                gStepListener(world->StepMoment());
        };
        for (;;) {
            // The step size is read again on each pass, so the loop uses whatever the world holds
            // at that point.
            const float step = world->GetStepSize();
            if (step > remaining) {
                feed(remaining);
                break;
            }
            feed(step);
            remaining -= step;
        }
    }

    // The sync to nodes runs even with no live world or a rejected frame time, so the nodes still
    // follow the bodies' current poses.
    for (size_t i = 0; i < mObjects.size(); ++i)
        mObjects[i]->SyncToNode();
    if (mJointDebug) {
        for (size_t i = 0; i < mJoints.size(); ++i)
            mJoints[i]->UpdateDebug();
    }
    // This counts calls to Step, not world steps; only its zero value is used, to trigger the
    // first sync from nodes.
    ++mStepCount;
}

void CPhysicMgr::Clear()
{
    // The lists are emptied before anything is deleted, so during the deletions the manager
    // already lists no joints or materials.
    std::vector<CPhysicJoint*> joints;
    joints.swap(mJoints);
    // Each end object drops the joint from its own list before the joint is deleted, so no object
    // keeps a pointer to a freed joint.
    for (CPhysicJoint* joint : joints) {
        // The objects outlive their joints: they must not keep them listed.
        if (joint->GetObject1())
            joint->GetObject1()->RemoveJoint(joint);
        if (joint->GetObject2())
            joint->GetObject2()->RemoveJoint(joint);
        delete joint;
    }
    std::vector<CPhysicMaterial*> materials;
    materials.swap(mMaterials);
    for (CPhysicMaterial* material : materials) {
        // Every registered object forgets the material before it is freed. Objects that are not
        // registered are not told.
        for (CPhysicObject* object : mObjects)
            object->ForgetMaterial(material);
        delete material;
    }
}

// Shows or hides the debug view of every listed joint now; Step reads the flag to refresh that
// view each frame.
void CPhysicMgr::SetJointDebugFlag(bool debug)
{
    mJointDebug = debug;
    for (CPhysicJoint* joint : mJoints) {
        if (debug)
            joint->ShowDebug();
        else
            joint->HideDebug();
    }
}

// ---- objects --------------------------------------------------------------------
void CPhysicMgr::RegisterObject(CPhysicObject* object)
{
    // Null and duplicates are ignored. The manager never owns objects: removal only deactivates
    // and unlists them.
    if (!object || HasObject(object))
        return;
    object->SetActive(true);
    mObjects.push_back(object);
}

void CPhysicMgr::RemoveObject(CPhysicObject* object)
{
    auto it = std::find(mObjects.begin(), mObjects.end(), object);
    if (it == mObjects.end())
        return;
    object->SetActive(false);
    mObjects.erase(it);
}

bool CPhysicMgr::HasObject(const CPhysicObject* object) const { return Contains(mObjects, object); }

void CPhysicMgr::SyncAllFromNodes()
{
    for (size_t i = 0; i < mObjects.size(); ++i)
        mObjects[i]->SyncFromNode();
}

// ---- materials ------------------------------------------------------------------
CPhysicMaterial* CPhysicMgr::FindMaterial(const std::string& id) const
{
    for (CPhysicMaterial* material : mMaterials) {
        if (material->GetMaterialId() == id)
            return material;
    }
    return nullptr;
}

bool CPhysicMgr::HasMaterial(const CPhysicMaterial* material) const { return material && Contains(mMaterials, material); }

// Ownership passes to the manager in every non-null case. The same pointer already listed gives
// true. A different material with an id already listed is deleted and gives false, so the caller
// must not touch it afterwards.
bool CPhysicMgr::AddMaterial(CPhysicMaterial* material)
{
    if (!material)
        return false;
    if (HasMaterial(material))
        return true;
    if (FindMaterial(material->GetMaterialId())) {
        PlatLog("[physics] material \"%s\" is already listed; the second one is dropped",
                material->GetMaterialId().c_str());
        delete material;
        return false;
    }
    mMaterials.push_back(material);
    return true;
}

bool CPhysicMgr::RemoveMaterial(CPhysicMaterial* material)
{
    // A material still referenced, or not listed, is refused and stays the caller's to free. On
    // true the material has been deleted.
    if (!material || material->GetRefCount() != 0)
        return false;
    auto it = std::find(mMaterials.begin(), mMaterials.end(), material);
    if (it == mMaterials.end())
        return false;
    mMaterials.erase(it);
    delete material;
    return true;
}

// ---- joints ---------------------------------------------------------------------
bool CPhysicMgr::AddJoint(CPhysicJoint* joint)
{
    if (!joint)
        return false;
    if (HasJoint(joint))
        return true;
    // A hinge-2 joint is kept only when both ends exist and neither is static. Otherwise it is
    // unlinked from whichever ends it has and deleted, and the caller must not use it after false.
    if (joint->GetType() == JOINT_HINGE2) {
        CPhysicObject* object1 = joint->GetObject1();
        CPhysicObject* object2 = joint->GetObject2();
        const bool movable = object1 && object2 && object1->GetActorType() != CPhysicObject::STATIC_ACTOR &&
                             object2->GetActorType() != CPhysicObject::STATIC_ACTOR;
        if (!movable) {
            PlatLog("[physics] a hinge-2 joint needs two movable objects; dropped");
            if (object1)
                object1->RemoveJoint(joint);
            if (object2)
                object2->RemoveJoint(joint);
            delete joint;
            return false;
        }
    }
    mJoints.push_back(joint);
    return true;
}

// Null or unlisted joints are ignored. The object passed as keep is not asked to drop the joint,
// so that object's own list still names it afterwards. The joint is always deleted.
void CPhysicMgr::RemoveJoint(CPhysicJoint* joint, CPhysicObject* keep)
{
    auto it = std::find(mJoints.begin(), mJoints.end(), joint);
    if (!joint || it == mJoints.end())
        return;
    if (joint->GetObject1() && joint->GetObject1() != keep)
        joint->GetObject1()->RemoveJoint(joint);
    if (joint->GetObject2() && joint->GetObject2() != keep)
        joint->GetObject2()->RemoveJoint(joint);
    mJoints.erase(std::find(mJoints.begin(), mJoints.end(), joint));
    delete joint;
}

bool CPhysicMgr::HasJoint(const CPhysicJoint* joint) const { return joint && Contains(mJoints, joint); }

CPhysicJoint* CPhysicMgr::CreateJointByType(int type, CPhysicObject* object1, CPhysicObject* object2)
{
    // Anchors and axes start at zero. The caller owns the new joint and fills it from the joint
    // record; an unknown type gives null.
    const Ogre::Vector3 zero = Ogre::Vector3::ZERO;
    switch (type) {
    case JOINT_FIXED:
        return new CPhysicJoint_Fixed(object1, object2);
    case JOINT_BALL:
        return new CPhysicJoint_Ball(object1, object2, zero);
    case JOINT_HINGE:
        return new CPhysicJoint_Hinge(object1, object2, zero, zero);
    case JOINT_HINGE2:
        return new CPhysicJoint_Hinge2(object1, object2, zero, zero, zero);
    case JOINT_SLIDER:
        return new CPhysicJoint_Slider(object1, object2, zero);
    case JOINT_UNIVERSAL:
        return new CPhysicJoint_Universal(object1, object2, zero, zero, zero);
    default:
        return nullptr;
    }
}

// ---- scene file readers -----------------------------------------------------------
bool CPhysicMgr::LoadSettingsAndMaterials(const char* text)
{
    // The text is parsed into a local markup, which lives only for this call.
    CMarkup scene(text);
    return LoadSettingsAndMaterials(scene);
}

bool CPhysicMgr::LoadSettingsAndMaterials(CMarkup& scene)
{
    // Materials are read only if the settings record was readable.
    if (!LoadVarList(scene))
        return false;
    return LoadMaterials(scene);
}

bool CPhysicMgr::LoadObjectsAndJoints(const char* text, const char* prefix)
{
    CMarkup scene(text);
    return LoadObjectsAndJoints(scene, prefix);
}

bool CPhysicMgr::LoadObjectsAndJoints(CMarkup& scene, const char* prefix)
{
    // Objects come first: joint records find their two ends through the physic objects that
    // LoadObjects attaches to the nodes.
    if (!LoadObjects(scene, prefix))
        return false;
    return LoadJoints(scene);
}

// The order is to read the values into the bound members, replace out-of-range ones, then push
// them to the world. Failure leaves the members as far as the read got them, and nothing is
// applied.
bool CPhysicMgr::LoadVarList(CMarkup& markup)
{
    if (!EnterRoot(markup)) {
        PlatLog("[physics] scene text has no ROOT element");
        return false;
    }
    if (!LoadFromXml(markup, "KEM_PHYSIC_MGR_VARLIST")) {
        PlatLog("[physics] scene text: no readable KEM_PHYSIC_MGR_VARLIST");
        return false;
    }
    RefuseUnusableSettings();
    ApplySettings();
    return true;
}

// Each check is independent of the others: a failing value is logged against its variable name and
// replaced by the world default, so one bad setting does not reject the scene.
void CPhysicMgr::RefuseUnusableSettings()
{
    using namespace physiclimits;
    const char* const record = "KEM_PHYSIC_MGR_VARLIST";
    // The world's defaults stand in for what the file got wrong.
    if (!Within(mGravity, kMaxGravity)) {
        KEMSceneLog::Record(record, "CPHYSICMGR_GRAVITY", "gravity %g %g %g refused; %g %g %g used",
                            static_cast<double>(mGravity.x), static_cast<double>(mGravity.y),
                            static_cast<double>(mGravity.z), 0.0, -9.81, 0.0);
        mGravity = Ogre::Vector3(0.0f, -9.81f, 0.0f);
    }
    // Zero solver iterations are refused, as are counts above kMaxIterations.
    if (mNbIter == 0 || mNbIter > kMaxIterations) {
        KEMSceneLog::Record(record, "CPHYSICMGR_NB_ITER", "%u solver iterations refused; 20 used",
                            static_cast<unsigned>(mNbIter));
        mNbIter = 20;
    }
    // Without any softness a loop of joints makes ODE's system singular: a
    // body's rotation goes NaN and ODE aborts the process.
    if (!Within(mCFM, kMinCFM, 1.0f)) {
        KEMSceneLog::Record(record, "CPHYSICMGR_CFM", "CFM %g refused; 1e-05 used", static_cast<double>(mCFM));
        mCFM = 1e-5f;
    }
    // ERP is a fraction of the error corrected per step, so it is held within 0..1.
    if (!Within(mERP, 0.0f, 1.0f)) {
        KEMSceneLog::Record(record, "CPHYSICMGR_ERP", "ERP %g refused; 0.2 used", static_cast<double>(mERP));
        mERP = 0.2f;
    }
    // A huge step never fills (the world waits for a whole step and the balls
    // stand still); a coarse one sends a thrown ball through the ground.
    if (!Within(mStepSize, COdeWorld::MIN_STEP, kMaxStep)) {
        KEMSceneLog::Record(record, "CPHYSICMGR_STEP_SIZE", "step %g s refused; %g s used",
                            static_cast<double>(mStepSize), static_cast<double>(kFallbackStep));
        mStepSize = kFallbackStep;
    }
}

// Pass 1 only counts the records, making one default material for each. Pass 2 restarts at ROOT
// and relies on each LoadFromXml call taking the next record, so material i matches record i.
bool CPhysicMgr::LoadMaterials(CMarkup& markup)
{
    if (!EnterRoot(markup)) {
        PlatLog("[physics] scene text has no ROOT element");
        return false;
    }
    // Pass 1: one material per record.
    std::vector<CPhysicMaterial*> created;
    while (markup.FindElem("KEM_PHYSIC_MATERIAL_VARLIST")) {
        markup.IntoElem();
        created.push_back(new CPhysicMaterial("", kDefaultFriction1, kDefaultFriction2, kDefaultVelThreshold,
                                              kDefaultSlip1, kDefaultSlip2, kDefaultBounce, kDefaultBounceVel,
                                              kDefaultSoftCfm, kDefaultSoftErp));
        markup.OutOfElem();
    }

    // Pass 2: read and list them. What happened to each decides who frees
    // it if the load fails: a listed material is taken back from the list, a
    // duplicate was already deleted by AddMaterial, an unread one is ours.
    enum State { UNREAD, LISTED, DROPPED };
    std::vector<State> states(created.size(), UNREAD);
    EnterRoot(markup);
    bool ok = true;
    for (size_t i = 0; i < created.size(); ++i) {
        if (!created[i]->LoadFromXml(markup, "KEM_PHYSIC_MATERIAL_VARLIST")) {
            const std::string attribute = KEMSceneLog::UnreadableAttribute(*created[i], markup, "KEM_PHYSIC_MATERIAL_VARLIST", i);
            KEMSceneLog::Record("material record " + std::to_string(i + 1),
                                attribute.empty() ? "KEM_PHYSIC_MATERIAL_VARLIST" : attribute.c_str(),
                                "cannot be read; the scene is not loaded");
            ok = false;
            break;
        }
        // Values that fail the material's checks fall back to the defaults used in pass 1, and
        // only then is everything applied.
        created[i]->RefuseUnusableValues(MaterialDesc(kDefaultFriction1, kDefaultFriction2, kDefaultVelThreshold,
                                                      kDefaultSlip1, kDefaultSlip2, kDefaultBounce,
                                                      kDefaultBounceVel, kDefaultSoftCfm, kDefaultSoftErp));
        created[i]->applyAll();
        // A duplicate id makes AddMaterial delete the material, and its state records that so pass
        // 3 does not free it a second time.
        states[i] = AddMaterial(created[i]) ? LISTED : DROPPED;
    }
    if (ok)
        return true;

    // Pass 3: each material this load made is freed exactly once.
    for (size_t i = 0; i < created.size(); ++i) {
        // For example, with three records where the second repeats an id and the third is
        // unreadable: the first is unlisted and deleted, the second is skipped, and the third is
        // deleted. Materials listed before this load stay in place.
        if (states[i] == DROPPED)
            continue;
        if (states[i] == LISTED) {
            auto it = std::find(mMaterials.begin(), mMaterials.end(), created[i]);
            if (it != mMaterials.end())
                mMaterials.erase(it);
        }
        delete created[i];
    }
    return false;
}

namespace {

// What a node is or holds below it that a body must not drag along: the
// ground (collision meshes), cameras, or other bodies. Null when nothing.
const char* Carries(const CKEMSceneNode& node)
{
    // The node itself is tested only for being ground or a camera. Its own physic object is the
    // one being placed, so only descendants count as other bodies.
    if (node.getKEM_NodeType() == CKEMSceneNode::KEM_SCENE_COLLISIONMESH)
        return "the ground";
    if (node.getKEM_NodeType() == CKEMSceneNode::KEM_SCENE_CAMERA)
        return "a camera";
    // Without recursion: a venue may nest its nodes tens of thousands deep.
    std::vector<const CKEMSceneNode*> pending(1, &node);
    // Depth-first search with an explicit stack; when several things qualify, the first one met in
    // this order is the one reported.
    while (!pending.empty()) {
        const CKEMSceneNode* at = pending.back();
        pending.pop_back();
        for (int i = 0; i < at->GetChildCount(); ++i) {
            const CKEMSceneNode* child = at->GetChild(i);
            // Null children are skipped, and their subtrees are not searched.
            if (!child)
                continue;
            if (child->getKEM_NodeType() == CKEMSceneNode::KEM_SCENE_COLLISIONMESH)
                return "the ground";
            if (child->getKEM_NodeType() == CKEMSceneNode::KEM_SCENE_CAMERA)
                return "a camera";
            if (child->getPhysicObject())
                return "other bodies";
            pending.push_back(child);
        }
    }
    return nullptr;
}

}  // namespace

// Only movable actors are restricted; any other actor type gets null at once. The scene root is
// refused outright without walking it.
const char* CPhysicMgr::CarriedBy(int actorType, const CKEMSceneNode& node)
{
    if (actorType != CPhysicObject::MOVABLE_ACTOR)
        return nullptr;
    if (&node == CKEMSceneGraph::GetRootNode())
        return "the whole scene";
    return Carries(node);
}

// The prefix is put in front of every node name, so the same records can attach to a copy of the
// scene under prefixed names.
bool CPhysicMgr::LoadObjects(CMarkup& markup, const char* prefix)
{
    if (!EnterRoot(markup)) {
        PlatLog("[physics] scene text has no ROOT element");
        return false;
    }
    const std::string namePrefix = prefix ? prefix : "";

    // Pass 1: an object for every record that names a node; records without
    // a node name get none, and pass 2 skips them so records and objects stay paired.
    std::vector<CPhysicObject*> records;
    std::vector<CPhysicObject*> created;
    // A record with no node name element gets a null entry in records. That keeps index i aligned
    // with record i in pass 2, and nothing is created for it.
    while (markup.FindElem("KEM_PHYSIC_OBJECT_VARLIST")) {
        markup.IntoElem();
        CPhysicObject* object = nullptr;
        if (markup.FindElem("CPHYSICOBJECT_KEMNODE_NAME")) {
            // Every object starts static; pass 2 reads its real actor type from the record.
            object = new CPhysicObject(CPhysicObject::STATIC_ACTOR);
            const std::string name = namePrefix + markup.GetAttrib("value").GetBuffer();
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
            // A node that already holds an object from this load keeps it. The new object is still
            // tracked in created and read in pass 2, then freed at the end because no node holds
            // it.
            if (node && Contains(created, node->getPhysicObject())) {
                // Linking a second object would delete the first one, which
                // this load still reads into.
                PlatLog("[physics] node \"%s\" already has a physic object from this scene; record ignored",
                        name.c_str());
            } else if (node) {
                node->attachPhysicObject(object);
            } else {
                PlatLog("[physics] physic object: no node named \"%s\"", name.c_str());
            }
            // An object whose node was not found is kept in created so that the final loop deletes
            // it.
            created.push_back(object);
        }
        records.push_back(object);
        markup.OutOfElem();
    }

    // Pass 2: read the variables.
    EnterRoot(markup);
    bool ok = true;
    for (size_t i = 0; i < records.size(); ++i) {
        CPhysicObject* object = records[i];
        if (!object) {
            // Steps over the skipped record so the next LoadFromXml call reads the record that
            // belongs to it.
            markup.FindElem("KEM_PHYSIC_OBJECT_VARLIST");
            continue;
        }
        if (!object->LoadFromXml(markup, "KEM_PHYSIC_OBJECT_VARLIST")) {
            const std::string attribute = KEMSceneLog::UnreadableAttribute(*object, markup, "KEM_PHYSIC_OBJECT_VARLIST", i);
            KEMSceneLog::Value(object->GetNodeName(), attribute.empty() ? "KEM_PHYSIC_OBJECT_VARLIST" : attribute.c_str(),
                               "physic object record %u cannot be read; the scene is not loaded",
                               static_cast<unsigned>(i + 1));
            ok = false;
            break;
        }
        // The name read from the record has no prefix, so it gets one again; for example, prefix
        // "lane2_" and name "pin" give "lane2_pin".
        if (!namePrefix.empty())
            object->SetNodeName(namePrefix + object->GetNodeName());
        if (CKEMSceneNode* node = object->GetNode()) {
            if (const char* carried = CarriedBy(object->GetActorType(), *node)) {
                // Moving it would move all of that with it, every frame.
                KEMSceneLog::Value(node->getName(), "CPHYSICOBJECT_ACTOR_TYPE",
                                   "a movable body on a node that carries %s refused; no physic object", carried);
                // After the detach no node owns the object, so the final loop deletes it.
                node->detachPhysicObject();   // deleted with the objects no node took
                continue;
            }
        }
        // Only objects that passed the checks get their variables applied.
        object->ApplyVars();
    }

    // An object belongs to a node only while that node's physic object is this one. Those are kept
    // on success and removed through the node on failure; any other object is deleted here.
    for (CPhysicObject* object : created) {
        // On failure everything this load made goes; on success only the
        // objects no node took (nothing could ever reach them, and their
        // shapes would stand invisible in the world).
        if (object->GetNode() && object->GetNode()->getPhysicObject() == object) {
            if (!ok)
                object->GetNode()->removePhysicObject();
        } else {
            delete object;
        }
    }
    return ok;
}

// Joint ends are found from the names in the record through the nodes' physic objects. A name that
// matches no node, or a node without an object, leaves that end null. A record gets no joint when
// both ends are the same object, when it has no type element, or when its type is unknown.
bool CPhysicMgr::LoadJoints(CMarkup& markup)
{
    if (!EnterRoot(markup)) {
        PlatLog("[physics] scene text has no ROOT element");
        return false;
    }
    // Pass 1: the joint of each record (null when the record makes none).
    std::vector<CPhysicJoint*> records;
    while (markup.FindElem("KEM_PHYSIC_JOINT_VARLIST")) {
        markup.IntoElem();
        CPhysicObject* object1 = nullptr;
        CPhysicObject* object2 = nullptr;
        CPhysicJoint* joint = nullptr;
        if (markup.FindElem("CPHYSICJOINT_LINKED_KEM_SN1")) {
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(markup.GetAttrib("value").GetBuffer());
            object1 = node ? node->getPhysicObject() : nullptr;
        }
        if (markup.FindElem("CPHYSICJOINT_LINKED_KEM_SN2")) {
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(markup.GetAttrib("value").GetBuffer());
            object2 = node ? node->getPhysicObject() : nullptr;
        }
        std::string sameNode;
        // The test needs object1 to be non-null, so two missing ends are not treated as one node.
        if (object1 && object1 == object2) {
            // ODE aborts the process on a joint between a body and itself.
            sameNode = object1->GetNodeName();
            PlatLog("[physics] joint record: both ends name node \"%s\"; no joint", sameNode.c_str());
        }
        if (sameNode.empty() && markup.FindElem("CPHYSICJOINT_TYPE")) {
            const int type = std::atoi(markup.GetAttrib("value").GetBuffer());
            joint = CreateJointByType(type, object1, object2);
            if (!joint)
                PlatLog("[physics] joint record: unknown joint type %d", type);
        }
        records.push_back(joint);
        markup.OutOfElem();
    }

    // Pass 2: read and list them, noting what became of each.
    enum State { UNREAD, LISTED, DROPPED };
    std::vector<State> states(records.size(), UNREAD);
    EnterRoot(markup);
    bool ok = true;
    for (size_t i = 0; i < records.size(); ++i) {
        // A null entry still takes up its record; the FindElem call below steps over it so that
        // later joints read their own records.
        CPhysicJoint* joint = records[i];
        if (!joint) {
            markup.FindElem("KEM_PHYSIC_JOINT_VARLIST");
            continue;
        }
        if (!joint->LoadFromXml(markup, "KEM_PHYSIC_JOINT_VARLIST")) {
            const std::string attribute = KEMSceneLog::UnreadableAttribute(*joint, markup, "KEM_PHYSIC_JOINT_VARLIST", i);
            KEMSceneLog::Value(joint->GetLinkedName1(), attribute.empty() ? "KEM_PHYSIC_JOINT_VARLIST" : attribute.c_str(),
                               "joint record %u cannot be read; the scene is not loaded", static_cast<unsigned>(i + 1));
            ok = false;
            break;
        }
        // The joint is unlinked from both ends before it is deleted, so the objects do not keep a
        // freed joint.
        if (const char* what = joint->UnusableValue()) {
            PlatLog("[physics] joint between \"%s\" and \"%s\": %s refused; no joint",
                    joint->GetLinkedName1().c_str(), joint->GetLinkedName2().c_str(), what);
            if (joint->GetObject1())
                joint->GetObject1()->RemoveJoint(joint);
            if (joint->GetObject2())
                joint->GetObject2()->RemoveJoint(joint);
            delete joint;
            states[i] = DROPPED;
            continue;
        }
        // AddJoint can refuse a hinge-2 joint, and it has already deleted the joint when it does.
        // Parameters are applied only to a listed joint.
        if (AddJoint(joint)) {
            states[i] = LISTED;
            joint->ApplyParams();
        } else {
            states[i] = DROPPED;   // AddJoint unlinked and deleted it
        }
    }
    if (ok)
        return true;

    // Pass 3: every joint this load made leaves its objects and is deleted once.
    for (size_t i = 0; i < records.size(); ++i) {
        CPhysicJoint* joint = records[i];
        // Listed joints go through RemoveJoint, which unlinks both ends, unlists and deletes them.
        // Unread ones (the failing joint and those after it) are unlinked and deleted here.
        // Dropped ones are already gone.
        if (!joint || states[i] == DROPPED)
            continue;
        if (states[i] == LISTED) {
            RemoveJoint(joint, nullptr);
            continue;
        }
        if (joint->GetObject1())
            joint->GetObject1()->RemoveJoint(joint);
        if (joint->GetObject2())
            joint->GetObject2()->RemoveJoint(joint);
        delete joint;
    }
    return false;
}

// ---- ballistics -------------------------------------------------------------------
float ComputeLaunchSpeed(float distance, float angle, float height, float gravity)
{
    const float c = static_cast<float>(std::cos(angle));
    const float t = static_cast<float>(std::tan(angle));
    const float denominator = (t * distance - height) * c * c;
    // On or above the launch line no speed reaches the point: the square
    // root of a negative (or a division by zero) would hand NaN or infinity
    // to the aiming code and the computer opponent.
    if (!(denominator > 0.0f))
        return 0.0f;
    const float q = static_cast<float>((gravity * 0.5f * distance * distance) / denominator);
    if (!std::isfinite(q) || q < 0.0f)
        return 0.0f;
    return static_cast<float>(std::sqrt(q));
}

// Solves a x² − tan(angle) x + height = 0 for the horizontal distances at which the path reaches
// that height. The first value is the far, descending crossing and the second the near, rising
// one. For example, speed 10, 45° and gravity 9.81 give a = 0.0981 and the pair (about 10.19, 0).
// Failure returns (−1, −1).
std::pair<double, double> ComputeTrajectoryPoint(double speed, double angle, double height, double gravity)
{
    const double c = std::cos(angle);
    const double a = gravity * 0.5 / (c * c * speed * speed);
    const double b = -std::tan(angle);
    const double d = b * b - 4.0 * a * height;
    // A vertical or motionless launch, or a height above the apex.
    if (!std::isfinite(a) || !std::isfinite(d) || a == 0.0 || d < 0.0)
        return std::make_pair(-1.0, -1.0);
    const double root = std::sqrt(d);
    return std::make_pair((root - b) / (2.0 * a), (-b - root) / (2.0 * a));
}
