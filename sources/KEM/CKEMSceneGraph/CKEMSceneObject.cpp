/*
 * Implements a scene-graph node that displays a loaded 3D resource, plus a handle that owns the
 * node's OGRE entity. The constructor and LoadMesh pick a resource kind from the file extension
 * and create a graphics node. An entity handle then loads a mesh or OSM scene into that node and
 * supplies bounds, the debug box, materials and cached animation states. Animations are driven by
 * name: playAnimBlending makes a new animation current and moves the previous one into a single
 * fading slot, and Manage calls UpdateAnimations each frame to ramp their weights by timer
 * milliseconds. When a one-shot ends, the object falls back to the looping "return" animation.
 * Billboard objects are turned toward the current camera in Manage, and PostLoadInit reapplies
 * saved variables by reloading the resource.
 */
#include "CKEMSceneObject.h"

#include "CKEMSceneCamera.h"
#include "CKEMSceneGraph.h"
#include "CKEMSceneNodeKind.h"

#include <CGraphicElementRegistry.h>
#include <CScenaricMgr.h>
#include <CWrapOgreEntity.h>
#include <CWrapOgreNode.h>
#include <CWrapOgreWorld.h>
#include <HalTimer.h>
#include <KEMException.h>
#include <Platform.h>
#include <makeUniqueName.h>

#include <OgreAnimationState.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubEntity.h>

#include <algorithm>
#include <cmath>

using namespace KEMSceneNodeKind;

namespace {

// Blend-in and blend-out time in seconds used by playAnim, stopAnim and the automatic return to
// the looping animation.
const float kDefaultBlend = 0.3f;

// Turns a duration into an absolute timer deadline in milliseconds, truncated toward zero; e.g.
// now 10000 and 0.3 s give 10300.
uint32_t AddSeconds(uint32_t nowMs, float seconds) {
    return static_cast<uint32_t>(static_cast<double>(nowMs) + static_cast<double>(seconds) * 1000.0);
}

}  // namespace

// ---- entity handle ---------------------------------------------------------------------

CKEMSceneEntityHandle::CKEMSceneEntityHandle(CKEMSceneObject* owner)
    : mOwner(owner), mDebugId(makeUniqueName("debugID")) {
    // The OGRE scene node is cached once here; without a wrapper node it stays null and
    // UpdateBounds does nothing.
    if (CWrapOgreNode* node = WrapperNode(owner))
        mOgreNode = node->getOgreNode();
}

CKEMSceneEntityHandle::~CKEMSceneEntityHandle() {
    // The debug shape is keyed by mDebugId, so it is removed before the handle disappears.
    if (mOwner->getDebugMode())
        ShowDebug(false, mOwner->GetOrientedBox());
    delete mAnimationNames;
    mAnimationNames = nullptr;
    if (mEntityWrapper) {
        // The entity is unregistered and detached before the wrapper is deleted, so neither the
        // registry nor the node keeps a freed pointer; a failed detach is only logged and
        // destruction goes on.
        if (CGraphicElementRegistry* registry = CGraphicElementRegistry::GetCurrent())
            registry->UnregisterElement(mEntityWrapper);
        if (CWrapOgreNode* node = WrapperNode(mOwner)) {
            try {
                node->detachEntity(mEntityWrapper);
            } catch (const CKEMException& e) {
                PlatLog("CKEMSceneEntityHandle: %s", e.GetReason().c_str());
            }
        }
        delete mEntityWrapper;
        mEntityWrapper = nullptr;
        // mEntity came from the wrapper, so it is cleared along with it.
        mEntity = nullptr;
    }
}

bool CKEMSceneEntityHandle::Load(const std::string& resource) {
    // An empty resource loads nothing and still reports success.
    if (resource.empty())
        return true;
    CWrapOgreNode* node = WrapperNode(mOwner);
    // Dispatches on the class type the owner derived from the extension; scene resources and plain
    // nodes load nothing here and return true.
    switch (mOwner->getKEM_NodeType()) {
    case CKEMSceneNode::KEM_SCENEOBJECT_MESH: {
        CWrapOgreEntity* entity = World()->CreateEntity(resource);
        // Shadows start on; the owner later applies its own stored setting.
        entity->setCastShadows(true);
        mEntityWrapper = entity;
        mEntity = entity->getEntity();
        if (node) {
            node->attachEntity(entity);
            // Registration happens only when there is a node to attach to, matching the
            // destructor's unregister.
            if (CGraphicElementRegistry* registry = CGraphicElementRegistry::GetCurrent())
                registry->RegisterElement(entity, node);
        }
        // Names are stored in the state set's iteration order, and GetAnimationIndex returns
        // positions in this list; without a state set the list stays null and every animation
        // lookup reports nothing.
        if (Ogre::AnimationStateSet* states = mEntity->getAllAnimationStates()) {
            mAnimationNames = new std::vector<std::string>();
            for (const auto& state : states->getAnimationStates())
                mAnimationNames->push_back(state.first);
        }
        // Forces the next UpdateBounds to rebuild the local box even when recompute is false.
        mLocalBoxDirty = true;
        return true;
    }
    case CKEMSceneNode::KEM_SCENEOBJECT_OSM:
        return World()->LoadOsmScene(resource, node, "osm");
    default:
        return true;
    }
}

// Refills the world axis-aligned box on every call, rebuilds the oriented box's local extent only
// on request or after a load, and updates its axes only when axes is true.
void CKEMSceneEntityHandle::UpdateBounds(CKEMBoundingBox& aabb, CKEMOrientedBox& obb, bool recompute, bool axes) {
    if (!mEntityWrapper || !mEntity || !mOgreNode)
        return;
    // Passing true makes OGRE refresh the world box from the node's current transform first.
    const Ogre::AxisAlignedBox& world = mEntity->getWorldBoundingBox(true);
    const Ogre::Vector3 position = mOgreNode->_getDerivedPosition();
    if (world.isFinite()) {
        aabb.min = world.getMinimum();
        aabb.max = world.getMaximum();
    } else {
        // A box that is not finite (null or infinite) collapses to the node's world position.
        aabb.min = aabb.max = position;
    }

    if (recompute || mLocalBoxDirty) {
        const Ogre::AxisAlignedBox& local = mEntity->getBoundingBox();
        if (local.isFinite()) {
            const Ogre::Vector3 scale = mOgreNode->_getDerivedScale();
            const Ogre::Vector3 a = local.getMinimum() * scale;
            const Ogre::Vector3 b = local.getMaximum() * scale;
            // A negative scale swaps the corners.
            Ogre::Vector3 low = a;
            Ogre::Vector3 high = a;
            // Example: local min (-1,0,-1) and max (1,2,1) with scale (-2,1,1) give a=(2,0,-1) and
            // b=(-2,2,1), so low becomes (-2,0,-1) and high (2,2,1).
            low.makeFloor(b);
            high.makeCeil(b);
            obb.SetFromBox(low, high);
        }
        // Cleared even when the local box is not finite, so only an explicit recompute tries it
        // again.
        mLocalBoxDirty = false;
    }

    const Ogre::Quaternion orientation = mOgreNode->_getDerivedOrientation();
    // The stored local center is rotated by the node's world orientation and offset from its world
    // position.
    obb.center = position + orientation * obb.localCenter;
    if (axes) {
        Ogre::Matrix3 rotation;
        orientation.ToRotationMatrix(rotation);
        obb.SetAxes(rotation);
    }
    if (mOwner->getDebugMode())
        ShowDebug(true, obb);
}

void CKEMSceneEntityHandle::ShowDebug(bool show, const CKEMOrientedBox& obb) {
    // Both hooks are optional; when one is missing, that draw or removal is skipped.
    const CKEMSceneGraphHooks& hooks = CKEMSceneGraph::Hooks();
    if (show) {
        if (hooks.drawDebugBox)
            hooks.drawDebugBox(mDebugId, obb);
    } else if (hooks.removeDebugShape) {
        hooks.removeDebugShape(mDebugId);
    }
}

bool CKEMSceneEntityHandle::SetMaterial(unsigned index, const std::string& material) {
    // The index is checked against the count before getSubEntity, so an out-of-range index yields
    // false.
    if (!mEntity || index >= mEntity->getNumSubEntities())
        return false;
    Ogre::SubEntity* sub = mEntity->getSubEntity(index);
    if (!sub->getSubMesh())
        return false;
    sub->setMaterialName(material);
    return true;
}

bool CKEMSceneEntityHandle::GetMaterial(unsigned index, std::string& material) const {
    // Cleared first so every false return leaves an empty name.
    material.clear();
    if (!mEntity || index >= mEntity->getNumSubEntities())
        return false;
    Ogre::SubEntity* sub = mEntity->getSubEntity(index);
    if (!sub->getSubMesh())
        return false;
    material = sub->getMaterialName();
    return true;
}

void CKEMSceneEntityHandle::SetEntityMaterial(const std::string& material) {
    // Applies to the whole entity through the wrapper; does nothing before a mesh is loaded.
    if (mEntityWrapper)
        mEntityWrapper->setMaterialName(material);
}

Ogre::AnimationState* CKEMSceneEntityHandle::GetAnimationState(const std::string& name) const {
    if (!mEntity || !mAnimationNames)
        return nullptr;
    const Ogre::AnimationStateSet* states = mEntity->getAllAnimationStates();
    // A different state set would make cached pointers stale, so both slots are emptied before
    // searching.
    if (states != mFoundIn) {
        for (FoundState& found : mFound)
            found = FoundState();
        mFoundIn = states;
    }
    for (const FoundState& found : mFound)
        if (found.state && found.name == name)
            return found.state;
    // OGRE throws for an unknown name: such a name is ignored here.
    if (!mEntity->hasAnimationState(name))
        return nullptr;
    Ogre::AnimationState* state = mEntity->getAnimationState(name);
    FoundState& slot = mFound[mFoundNext];
    // Slots fill alternately: looking up A, B, then C puts A in slot 0 and B in slot 1, then C
    // replaces A, keeping the two most recent names.
    mFoundNext ^= 1;
    slot.name = name;
    slot.state = state;
    return state;
}

uint16_t CKEMSceneEntityHandle::GetAnimationIndex(const std::string& name) const {
    if (!mAnimationNames)
        return CKEMSceneObject::NO_ANIMATION;
    auto it = std::find(mAnimationNames->begin(), mAnimationNames->end(), name);
    // NO_ANIMATION doubles as the absent marker, so a name at position 65535 or later is reported
    // as absent.
    if (it == mAnimationNames->end() || it - mAnimationNames->begin() >= CKEMSceneObject::NO_ANIMATION)
        return CKEMSceneObject::NO_ANIMATION;
    return static_cast<uint16_t>(it - mAnimationNames->begin());
}

// ---- object -------------------------------------------------------------------------------

CKEMSceneObject::ClassRegistrar& CKEMSceneObject::RegisterObjectClassHook() {
    // Null until the scripting library stores a registrar through the returned reference.
    static ClassRegistrar hook = nullptr;
    return hook;
}

namespace {

// A "scene" resource is taken from the scenes folder by its own file name.
std::string SceneResourcePath(const std::string& resource) {
    // Only backslashes count as separators: "a\b\x.scene" keeps "x.scene", while a path with
    // forward slashes is appended whole.
    const size_t slash = resource.find_last_of('\\');
    return "..\\..\\media\\Artefacts\\sceneObjects\\scenes\\" +
           (slash == std::string::npos ? resource : resource.substr(slash + 1));
}

}  // namespace

int CKEMSceneObject::GetResourceKind(const std::string& resource) {
    // Case-sensitive and only after the last dot: "tree.mesh" is a mesh, "map.osm" and "file" (no
    // dot) are plain nodes.
    const size_t dot = resource.find_last_of('.');
    if (dot == std::string::npos)
        return KEM_SCENENODE;
    const std::string extension = resource.substr(dot + 1);
    if (extension == "mesh")
        return KEM_SCENEOBJECT_MESH;
    if (extension == "scene")
        return KEM_SCENEOBJECT_SCENE;
    if (extension == "OSM")
        return KEM_SCENEOBJECT_OSM;
    return KEM_SCENENODE;
}

CKEMSceneObject::CKEMSceneObject(const std::string& resource, const std::string& material, CKEMSceneNode* parent)
    : CKEMSceneNode(parent) {
    // The graphic handle must exist before create names the node and before the entity handle
    // caches its OGRE node.
    SetGraphicNode(new CKEMSceneGraphicHandle(this));
    mResource = resource;
    SetClassType(GetResourceKind(resource));
    if (mClassType == KEM_SCENEOBJECT_SCENE)
        mResource = SceneResourcePath(resource);
    setName(mGraphicHandle->create(ParentGraphicNode(this)));

    // Built after the graphics node exists, so its constructor can cache the OGRE scene node.
    CKEMSceneEntityHandle* entity = new CKEMSceneEntityHandle(this);
    SetGraphicObject(entity);
    if (!mResource.empty()) {
        entity->Load(mResource);
        CKEMSceneNode::UpdateBounds(true, true, true);
    }

    mMaterial = material;
    if (!mMaterial.empty())
        SetEntityMaterial(mMaterial);
    mCastShadows = true;
    if (entity->GetEntity())
        entity->GetEntity()->setCastShadows(true);

    // The registered variables point at these members, so saved values land here and PostLoadInit
    // reloads from them.
    RegisterVar(mResourceVar, "CKEMSCENEOBJECT_MRESSOURCE", &mResource);
    RegisterVar(mMaterialVar, "CKEMSCENEOBJECT_MMATERIAL", &mMaterial);
    RegisterVar(mCastShadowsVar, "CKEMSCENEOBJECT_MCASTSHADOWS", &mCastShadows);
    RegisterVar(mNeedTangentVar, "CKEMSCENEOBJECT_MNEED_TANGENT", &mNeedTangent);
    RegisterVar(mBillboardVar, "CKEMSCENEOBJECT_IS_BILLBOARD", &mBillboard);
    RegisterVar(mBillboardConstraintVar, "CKEMSCENEOBJECT_BILL_CONSTRAINT", &mBillboardConstraint);
}

CKEMSceneObject::~CKEMSceneObject() {
    TermScriptFirst();   // the script's Term still sees the whole node
}

CKEMSceneEntityHandle* CKEMSceneObject::GetObjectEntityHandle() const {
    return static_cast<CKEMSceneEntityHandle*>(GetEntityHandle());
}

// ---- resource ------------------------------------------------------------------------------

void CKEMSceneObject::LoadMesh(const std::string& resource) {
    // Compared against the stored value, which for scene resources is the rewritten scenes-folder
    // path.
    if (resource == mResource)
        return;
    mResource = resource;
    SetClassType(GetResourceKind(resource));
    if (mClassType == KEM_SCENEOBJECT_SCENE)
        mResource = SceneResourcePath(resource);

    // A new graphics node with the old one's place: the node keeps its
    // transform, visibility and children through the reload.
    CKEMSceneGraphicHandle* oldHandle = mGraphicHandle;
    CWrapOgreNode* oldNode = oldHandle ? oldHandle->getNode() : nullptr;
    CKEMSceneGraphicHandle* handle = new CKEMSceneGraphicHandle(this);
    handle->create(ParentGraphicNode(this));
    if (CWrapOgreNode* node = handle->getNode()) {
        if (oldNode) {
            node->setPosition(oldNode->getPosition());
            node->setOrientation(oldNode->getOrientation());
            node->setScale(oldNode->getScale());
        }
        // Only children whose OGRE node hangs directly under the old node are moved; others keep
        // their parents.
        for (CKEMSceneNode* child : mChildren) {
            CKEMSceneGraphicHandle* childHandle = child->GetGraphicNode();
            if (childHandle && childHandle->getNode() && oldNode && childHandle->getNode()->getParentNode() == oldNode)
                handle->reparent(childHandle);
        }
    }
    SetGraphicObject(nullptr);   // the old entity goes while its node exists
    // The new handle is installed only after the old entity is gone; the entity handle built next
    // caches this new node.
    SetGraphicNode(handle);

    CKEMSceneEntityHandle* entity = new CKEMSceneEntityHandle(this);
    SetGraphicObject(entity);
    entity->Load(mResource);
    CKEMSceneNode::UpdateBounds(true, true, true);

    // Load turns shadows on, so the stored flag is applied afterwards.
    if (entity->GetEntity())
        entity->GetEntity()->setCastShadows(mCastShadows);
    mGraphicHandle->setVisible(mVisible);
    // Tangents belonged to the old mesh; PostLoadInit rebuilds them when its saved flag was set.
    mNeedTangent = false;
    // Reapplies the stored name to the new graphics node.
    setName(mName);
}

// The name is stored even without an entity handle; PostLoadInit reapplies it after reloading.
void CKEMSceneObject::SetEntityMaterial(const std::string& material) {
    if (CKEMSceneEntityHandle* entity = GetObjectEntityHandle())
        entity->SetEntityMaterial(material);
    mMaterial = material;
}

void CKEMSceneObject::SetCastShadows(bool cast) {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    // Nothing is stored when there is no entity or the entity already has that value.
    if (!entity || !entity->GetEntity() || entity->GetEntity()->getCastShadows() == cast)
        return;
    mCastShadows = cast;
    entity->GetEntity()->setCastShadows(cast);
}

void CKEMSceneObject::BuildTangents() {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (!entity || !entity->GetEntity())
        return;
    const Ogre::MeshPtr& mesh = entity->GetEntity()->getMesh();
    try {
        unsigned short source = 0;
        unsigned short index = 0;
        // OGRE returns true when tangents already exist, so they are built only otherwise, using
        // the source and index it filled in.
        if (!mesh->suggestTangentVectorBuildParams(Ogre::VES_TANGENT, source, index))
            mesh->buildTangentVectors(Ogre::VES_TANGENT, source, index);
        // Recorded even when tangents already existed, so a reload through PostLoadInit rebuilds
        // them.
        mNeedTangent = true;
    } catch (const Ogre::Exception& e) {
        // A mesh without texture coordinates has nothing to build them from.
        PlatLog("CKEMSceneObject(%s): no tangents: %s", getName().c_str(), e.getDescription().c_str());
    }
}

void CKEMSceneObject::SetBillboard(bool billboard, uint32_t constraint) {
    mBillboard = billboard;
    mBillboardConstraint = constraint;
    // Only enabling registers with the scenaric manager; disabling just clears the flag that
    // Manage checks.
    if (billboard)
        gScenaricMgr.Register(this);
}

Ogre::Matrix4 CKEMSceneObject::GetBoneTransform(const std::string& bone) const {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    // The identity is returned for a missing entity, a mesh without skeleton, or an unknown bone.
    if (!entity || !entity->GetEntity() || !entity->GetEntity()->hasSkeleton())
        return Ogre::Matrix4::IDENTITY;
    Ogre::SkeletonInstance* skeleton = entity->GetEntity()->getSkeleton();
    if (!skeleton->hasBone(bone))
        return Ogre::Matrix4::IDENTITY;
    return skeleton->getBone(bone)->_getFullTransform();
}

// ---- virtual operations ---------------------------------------------------------------------

void CKEMSceneObject::RegisterScriptClass(lua_State* state) {
    CKEMSceneNode::RegisterScriptClass(state);
    // The base class is bound first, then the object extension if a registrar was installed.
    if (RegisterObjectClassHook())
        RegisterObjectClassHook()(state);
}

void CKEMSceneObject::PostLoadInit() {
    const std::string resource = mResource;
    const bool needTangent = mNeedTangent;
    // Clearing mResource stops LoadMesh's same-name check from skipping the reload; mNeedTangent
    // is saved first because LoadMesh resets it.
    mResource.clear();
    LoadMesh(resource);
    if (!mMaterial.empty())
        SetEntityMaterial(mMaterial);
    SetCastShadows(mCastShadows);
    if (needTangent)
        BuildTangents();
    SetBillboard(mBillboard, mBillboardConstraint);
    // The base runs last, after the entity and its settings exist again.
    CKEMSceneNode::PostLoadInit();
}

void CKEMSceneObject::Manage() {
    CKEMSceneNode::Manage();
    // Runs after the base update each frame and replaces the node's orientation.
    if (mBillboard)
        TurnToCamera();
    if (mPlaying)
        UpdateAnimations();
}

void CKEMSceneObject::Reset() {
    CKEMSceneNode::Reset();
    // Only the current animation is rewound; any fading one is dropped.
    if (mPlaying)
        resetAnim(mCurrentName);
}

void CKEMSceneObject::TurnToCamera() {
    CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
    if (!camera)
        return;
    Ogre::Vector3 eye;
    Ogre::Vector3 position;
    camera->GetPosition(eye, CKEMSceneGraphicHandle::SPACE_WORLD);
    GetPosition(position, CKEMSceneGraphicHandle::SPACE_WORLD);
    if (mBillboardConstraint >= 1 && mBillboardConstraint <= 3)
        eye[mBillboardConstraint - 1] = position[mBillboardConstraint - 1];
    const float distance = (eye - position).length();
    // The camera at the node gives no direction.
    if (!(distance > 1e-6f))
        return;
    const float sign = position.y < eye.y ? 1.0f : -1.0f;
    position.y = eye.y;
    const Ogre::Vector3 horizontal = eye - position;
    // The horizontal-to-full distance ratio is the elevation's cosine, clamped against rounding
    // before acos; e.g. 3 up and 4 across give distance 5, cosine 0.8, angle about 0.6435 rad.
    const float cosine = std::max(-1.0f, std::min(1.0f, horizontal.length() / distance));
    const float angle = std::acos(cosine);
    // Yaw first so -Z faces the camera horizontally, then pitch about local X.
    SetOrientation(Ogre::Vector3::NEGATIVE_UNIT_Z.getRotationTo(horizontal, Ogre::Vector3::ZERO), true);
    rotate(Ogre::Quaternion(Ogre::Radian(sign * angle), Ogre::Vector3::UNIT_X), CKEMSceneGraphicHandle::SPACE_LOCAL);
}

// ---- animations --------------------------------------------------------------------------------

void CKEMSceneObject::ForgetFading(bool resetTimes) {
    if (mFadingIndex != NO_ANIMATION) {
        if (Ogre::AnimationState* fading = GetObjectEntityHandle()->GetAnimationState(mFadingName)) {
            fading->setEnabled(false);
            // The fading state is disabled and rewound before its name is dropped; callers pass
            // false when they set new blend-out times right after.
            fading->setTimePosition(0.0f);
        }
    }
    mFadingName.clear();
    mFadingIndex = NO_ANIMATION;
    if (resetTimes)
        mBlendOutStart = mBlendOutEnd = 0;
}

void CKEMSceneObject::playAnimBlending(const std::string& name, float blendIn, float blendOut, bool loop) {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr;
    // An unknown name or missing entity changes nothing; the current animation keeps playing.
    if (!state)
        return;
    const uint32_t now = gTimer.GetTimeMs();

    // There is one fading slot, so an animation still fading out is cut off when another starts.
    if (mFadingIndex != NO_ANIMATION && mCurrentIndex != NO_ANIMATION)
        ForgetFading(false);
    // A zero blend-out stops the current animation at once, so nothing moves into the fading slot.
    if (blendOut == 0.0f && mCurrentIndex != NO_ANIMATION) {
        if (Ogre::AnimationState* current = entity->GetAnimationState(mCurrentName)) {
            current->setEnabled(false);
            current->setTimePosition(0.0f);
        }
        mCurrentName.clear();
        mCurrentIndex = NO_ANIMATION;
    }

    mFadingName = mCurrentName;
    mFadingIndex = mCurrentIndex;
    if (mFadingIndex != NO_ANIMATION && blendOut > 0.0f) {
        mBlendOutStart = now;
        // E.g. now 5000 with blendOut 0.3 gives a window from 5000 to 5300.
        mBlendOutEnd = AddSeconds(now, blendOut);
    }

    state->setEnabled(true);
    mCurrentName = name;
    // The index is NO_ANIMATION for names beyond the index range; UpdateAnimations then skips this
    // animation.
    mCurrentIndex = entity->GetAnimationIndex(name);
    mPlaying = true;

    // A looping play becomes the return animation that one-shots fall back to; non-looping plays
    // leave it unchanged.
    if (loop) {
        state->setLoop(true);
        mReturnIndex = mCurrentIndex;
        mReturnName = name;
    } else {
        state->setLoop(false);
    }

    if (mCurrentIndex != NO_ANIMATION && blendIn > 0.0f) {
        mBlendInStart = now;
        mBlendInEnd = AddSeconds(now, blendIn);
        // Weight starts at zero and UpdateAnimations ramps it up.
        state->setWeight(0.0f);
    } else {
        // No blend-in: an earlier one must not weigh on this animation.
        mBlendInStart = mBlendInEnd = 0;
    }
}

void CKEMSceneObject::playAnim(const std::string& name) { playAnimBlending(name, kDefaultBlend, kDefaultBlend, false); }

// The name is ignored; Manage stops advancing animations, which keep their times and weights.
void CKEMSceneObject::pauseAnim(const std::string&) { mPlaying = false; }

void CKEMSceneObject::stopAnim(const std::string& name) {
    // With a different return animation set, stopping blends back into it instead of stopping
    // anything.
    if (mReturnIndex != NO_ANIMATION && mReturnName != name) {
        playAnimBlending(mReturnName, kDefaultBlend, kDefaultBlend, true);
        return;
    }
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr) {
        state->setEnabled(false);
        state->setTimePosition(0.0f);
    }
    // The current slot is cleared only for a matching name; the fading one is dropped regardless.
    if (name == mCurrentName) {
        mCurrentName.clear();
        mCurrentIndex = NO_ANIMATION;
        mBlendInStart = mBlendInEnd = 0;
    }
    ForgetFading(true);
    mPlaying = false;
}

void CKEMSceneObject::resetAnim(const std::string& name) {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr)
        state->setTimePosition(0.0f);
    // Clearing blend-in lets the current animation play at full weight.
    mBlendInStart = mBlendInEnd = 0;
    ForgetFading(true);
}

bool CKEMSceneObject::isAnimOver(const std::string& name) const {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr;
    if (!state || state->getLoop())
        return false;
    // Non-looping OGRE states clamp their time at the length, so exact equality means a one-shot
    // has run out.
    return state->getTimePosition() == state->getLength();
}

void CKEMSceneObject::setLoopAnim(const std::string& name, bool loop) {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr)
        state->setLoop(loop);
}

bool CKEMSceneObject::isAnimLooping(const std::string& name) const {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr;
    return state && state->getLoop();
}

float CKEMSceneObject::getAnimLength(const std::string& name) const {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr;
    return state ? state->getLength() : 0.0f;
}

void CKEMSceneObject::setAnimTimePosition(const std::string& name, float seconds) {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr)
        state->setTimePosition(seconds);
}

float CKEMSceneObject::getAnimTimePosition(const std::string& name) const {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    Ogre::AnimationState* state = entity ? entity->GetAnimationState(name) : nullptr;
    return state ? state->getTimePosition() : 0.0f;
}

void CKEMSceneObject::UpdateAnimations() {
    CKEMSceneEntityHandle* entity = GetObjectEntityHandle();
    if (!entity)
        return;
    const uint32_t now = gTimer.GetTimeMs();
    const float dt = gTimer.GetDeltaSeconds();

    if (mFadingIndex != NO_ANIMATION) {
        if (now >= mBlendOutEnd) {
            ForgetFading(true);
        } else if (Ogre::AnimationState* fading = entity->GetAnimationState(mFadingName)) {
            // Weight falls linearly over the window: at 5150 in 5000–5300, t is 0.5 and weight
            // 0.5; at or past the end ForgetFading disables it.
            const float t = float(now - mBlendOutStart) / float(mBlendOutEnd - mBlendOutStart);
            fading->setWeight(1.0f - t);
            fading->addTime(dt);
        }
    }

    if (mCurrentIndex != NO_ANIMATION) {
        if (Ogre::AnimationState* current = entity->GetAnimationState(mCurrentName)) {
            float weight = 1.0f;
            if (now < mBlendInEnd)
                weight = float(now - mBlendInStart) / float(mBlendInEnd - mBlendInStart);
            current->setWeight(weight);
            // Advances by the frame delta; OGRE wraps looping states and clamps the others.
            current->addTime(dt);
        }
    }

    // When a one-shot other than the return animation has ended, the object blends back into the
    // looping return animation.
    if (mReturnIndex != NO_ANIMATION && mReturnIndex != mCurrentIndex && mCurrentIndex != NO_ANIMATION &&
        isAnimOver(mCurrentName))
        playAnimBlending(mReturnName, kDefaultBlend, kDefaultBlend, true);
}
