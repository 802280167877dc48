/*
 * Ties a scene node to an ODE actor in the manager's live world. The actor is static or movable,
 * and it carries at most one box, sphere or capsule shape with an optional reference-counted
 * material. Poses flow both ways. SyncFromNode puts the actor where the node's shape node (at the
 * offset mTransform, not inheriting the node's scale) sits in the world. SyncToNode moves the node
 * so that the shape lands on the body, and it skips the work while a cached copy of the last
 * synced chain still matches. Every ODE accessor first checks that the world is still live, and
 * joints linked to the object are rebuilt after each pose or mass change.
 */
#include "CPhysicObject.h"

#include "CPhysicJoint.h"
#include "CPhysicMaterial.h"
#include "CPhysicMgr.h"
#include "PhysicLimits.h"

#include <CGraphicElementRegistry.h>
#include <CKEMSceneGraphicHandle.h>
#include <CKEMSceneNode.h>
#include <COdeActor.h>
#include <COdeBody.h>
#include <COdeShapes.h>
#include <COdeWorld.h>
#include <CWrapOgreEntity.h>
#include <CWrapOgreNode.h>
#include <CWrapOgreWorld.h>
#include <KEMException.h>
#include <KEMSceneLog.h>
#include <PhysicDesc.h>
#include <Platform.h>

#include <OgreMatrix3.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// ODE aborts the process on a rotation it cannot normalise.
bool UsableRotation(const Ogre::Quaternion& q)
{
    // Ogre's Quaternion::Norm is the squared length, so the test refuses a quaternion whose
    // components are all near 1e-4 or below (squared length 4e-8), as well as any NaN or infinity.
    const Ogre::Real norm = q.Norm();
    return std::isfinite(norm) && norm > 1e-6f;
}

using physiclimits::kMaxCoordinate;
using physiclimits::kMaxSize;

// The shape's offset must be an affine pose ODE and OGRE can take: the node's
// pose is the body's times its inverse, so a single huge element (whose
// determinant is still fine) or a squashed axis puts NaN into the node.
bool UsableTransform(const Ogre::Matrix4& transform)
{
    // Every element must be finite and no larger in magnitude than kMaxCoordinate.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(transform[row][column]) || std::fabs(transform[row][column]) > kMaxCoordinate)
                return false;
    // The bottom row must be exactly 0 0 0 1: a projective row has no pose.
    if (transform[3][0] != 0.0f || transform[3][1] != 0.0f || transform[3][2] != 0.0f || transform[3][3] != 1.0f)
        return false;
    const Ogre::Matrix3 m = transform.linear();
    Ogre::Real lengths = 1.0f;
    for (int column = 0; column < 3; ++column) {
        const Ogre::Real length = m.GetColumn(column).length();
        // The negated form also refuses a NaN length. Each axis scale must lie between 1e-3 and
        // 1e3.
        if (!(length >= 1e-3f && length <= 1e3f))
            return false;
        lengths *= length;
    }
    // Columns that are nearly parallel make no rotation either.
    const Ogre::Real det = m.Determinant();
    return std::isfinite(det) && std::fabs(det) > 1e-3f * lengths;
}

bool UsableBoxSize(const Ogre::Vector3& size)
{
    using physiclimits::kMinSize;
    // Each axis must pass physiclimits::Within between kMinSize and kMaxSize.
    return physiclimits::Within(size.x, kMinSize, kMaxSize) && physiclimits::Within(size.y, kMinSize, kMaxSize) &&
           physiclimits::Within(size.z, kMinSize, kMaxSize);
}

bool UsableLength(float value) { return physiclimits::Within(value, physiclimits::kMinSize, kMaxSize); }

// The rotation of a transform whose 3x3 part may carry a scale.
Ogre::Quaternion RotationOf(const Ogre::Matrix4& transform)
{
    // Normalising each column strips the per-axis scale before the axes are read as a rotation,
    // and the result is normalised again.
    const Ogre::Matrix3 m = transform.linear();
    Ogre::Vector3 x = m.GetColumn(0);
    Ogre::Vector3 y = m.GetColumn(1);
    Ogre::Vector3 z = m.GetColumn(2);
    x.normalise();
    y.normalise();
    z.normalise();
    Ogre::Quaternion q(x, y, z);
    q.normalise();
    return q;
}

// A node's world pose by OGRE's rule, composed from the top of its chain:
// OGRE refreshes a child's derived pose only in its frame update, so after
// a parent moved the cached values are stale until the next frame.
void WorldPose(const Ogre::Node* node, Ogre::Vector3& position, Ogre::Quaternion& orientation, Ogre::Vector3& scale)
{
    // Every body's sync walks its chain each step: the chain stays on the
    // stack unless a file nests its nodes deeper.
    const size_t kInline = 16;
    // The chain is gathered node first and root last. Up to 16 links use the stack array. A deeper
    // chain copies those 16 into `deep` once and appends the rest, so `chain` points at whichever
    // holds them all.
    const Ogre::Node* inlineChain[kInline];
    std::vector<const Ogre::Node*> deep;
    size_t depth = 0;
    for (const Ogre::Node* n = node; n; n = n->getParent(), ++depth) {
        if (depth < kInline) {
            inlineChain[depth] = n;
        } else {
            if (depth == kInline)
                deep.assign(inlineChain, inlineChain + kInline);
            deep.push_back(n);
        }
    }
    const Ogre::Node* const* chain = depth > kInline ? deep.data() : inlineChain;
    position = Ogre::Vector3::ZERO;
    orientation = Ogre::Quaternion::IDENTITY;
    scale = Ogre::Vector3::UNIT_SCALE;
    // `i-- > 0` visits depth-1 down to 0, so composition runs from the root down to the node.
    for (size_t i = depth; i-- > 0;) {
        const Ogre::Node* n = chain[i];
        // OGRE's rule: the local position is scaled and rotated by the accumulated parent pose.
        // For example, a parent at (10,0,0) with scale 2 puts a child at local (1,0,0) at
        // (12,0,0). Orientation and scale are replaced, not combined, where the node does not
        // inherit them.
        position = orientation * (scale * n->getPosition()) + position;
        orientation = n->getInheritOrientation() ? orientation * n->getOrientation() : n->getOrientation();
        scale = n->getInheritScale() ? scale * n->getScale() : n->getScale();
    }
}
}

CPhysicObject::CPhysicObject(int actorType) : mActorType(actorType)
{
    // The scene-file keys are bound to the fields, so a loader fills these fields and ApplyVars
    // later builds the actor and shape from them.
    RegisterVar(mNodeNameVar, "CPHYSICOBJECT_KEMNODE_NAME", &mNodeName);
    RegisterVar(mActorTypeVar, "CPHYSICOBJECT_ACTOR_TYPE", &mActorType);
    RegisterVar(mShapeTypeVar, "CPHYSICOBJECT_SHAPE_TYPE", &mShapeType);
    RegisterVar(mMassVar, "CPHYSICOBJECT_MASS", &mMass);
    RegisterVar(mBoxSizeVar, "CPHYSICOBJECT_BOX_SIZE", &mBoxSize);
    RegisterVar(mSphereRadiusVar, "CPHYSICOBJECT_SPHERE_RADIUS", &mSphereRadius);
    RegisterVar(mCapsuleHeightVar, "CPHYSICOBJECT_CAPSULE_HEIGHT", &mCapsuleHeight);
    RegisterVar(mCapsuleRadiusVar, "CPHYSICOBJECT_CAPSULE_RADIUS", &mCapsuleRadius);
    RegisterVar(mTransformVar, "CPHYSICOBJECT_TRANSFORM", &mTransform);
    RegisterVar(mMaterialIdVar, "CPHYSICOBJECT_MATERIAL_ID", &mMaterialId);

    COdeWorld* world = gPhysicMgr.GetWorld();
    // Only static and movable types get an actor at once, with no contact listener yet. An unknown
    // type in a live world gets none and nothing is logged.
    if ((actorType == STATIC_ACTOR || actorType == MOVABLE_ACTOR) && COdeWorld::IsLive(world)) {
        mWorld = world;
        mActor = world->CreateActor(nullptr, ActorDesc(actorType == MOVABLE_ACTOR ? ActorDesc::TYPE_MOVABLE
                                                                                   : ActorDesc::TYPE_STATIC));
        mBody = mActor->getBody();
    } else if (!COdeWorld::IsLive(world)) {
        PlatLog("[physics] physic object made without a physics world: it has no actor");
    }
}

CPhysicObject::~CPhysicObject()
{
    // The loop works on a copy so that mJoints may change while it runs. Passing `this` as `keep`
    // means the manager leaves this object's list alone, which is why it is cleared afterwards.
    std::vector<CPhysicJoint*> joints = mJoints;
    for (CPhysicJoint* joint : joints) {
        if (gPhysicMgr.HasJoint(joint)) {
            gPhysicMgr.RemoveJoint(joint, this);
        } else {
            // Not the manager's yet (a load in progress): it must not keep us.
            joint->ForgetObject(this);
        }
    }
    mJoints.clear();
    // A node unregisters its object first; an object deleted directly must
    // not stay listed either.
    if (gPhysicMgr.HasObject(this))
        gPhysicMgr.RemoveObject(this);
    // HideDebug must run before the shape node is deleted, because it detaches the entity from
    // that node.
    ReleaseMaterial();
    HideDebug();
    ReleaseActor();
    delete mShapeNode;
    mShapeNode = nullptr;
}

// Once the framework has deleted the world, every accessor returns null, so pointers into the dead
// world are never handed out.
COdeWorld* CPhysicObject::LiveWorld() const { return COdeWorld::IsLive(mWorld) ? mWorld : nullptr; }
COdeActor* CPhysicObject::GetActor() const { return LiveWorld() ? mActor : nullptr; }
COdeBody* CPhysicObject::GetBody() const { return LiveWorld() ? mBody : nullptr; }
COdeGeom* CPhysicObject::GetGeom() const { return LiveWorld() ? mGeom : nullptr; }

void CPhysicObject::ReleaseActor()
{
    // ODE is touched only while the world lives; a dead world took its actors with it. The
    // pointers are cleared in both cases.
    if (COdeWorld* world = LiveWorld()) {
        if (mActor && mGeom)
            mActor->removeShape(mGeom);
        world->RemoveActor(mActor);
    }
    mActor = nullptr;
    mGeom = nullptr;
    mBody = nullptr;
    mWorld = nullptr;
}

void CPhysicObject::ReleaseMaterial()
{
    // A material the manager no longer lists has been deleted.
    if (mMaterial && gPhysicMgr.HasMaterial(mMaterial))
        mMaterial->Release();
    mMaterial = nullptr;
}

void CPhysicObject::ForgetMaterial(const CPhysicMaterial* material)
{
    // The pointer is dropped without calling Release, and only when it is the given material.
    if (material && mMaterial == material)
        mMaterial = nullptr;
}

// ---- node ---------------------------------------------------------------------------
void CPhysicObject::AttachToNode(CKEMSceneNode* node)
{
    // A null node is stored as well, and the call then stops before any graphics work.
    mNode = node;
    if (!node)
        return;
    mNodeName = node->getName();
    // Contacts of an object made in code reach its node as well.
    if (COdeActor* actor = GetActor())
        actor->setContactListener(node);

    // Any earlier shape node and debug mesh are dropped before a new shape node is built.
    HideDebug();
    delete mShapeNode;
    mShapeNode = nullptr;
    CWrapOgreWorld* graphics = CWrapOgreWorld::GetCurrentWorld();
    CKEMSceneGraphicHandle* handle = node->GetGraphicNode();
    if (graphics && handle && handle->getNode()) {
        // A shape node exists only when both a graphics world and the node's graphic node exist.
        // It does not inherit scale, so the debug mesh scaled to the shape size is not also scaled
        // by the node.
        mShapeNode = graphics->CreateNode("");
        mShapeNode->setInheritScale(false);
        handle->getNode()->reparent(mShapeNode);
        mShapeNode->setPosition(mTransform.getTrans());
        mShapeNode->setOrientation(RotationOf(mTransform));
    }
    SyncFromNode();
}

void CPhysicObject::UpdateNodeName()
{
    if (mNode)
        mNodeName = mNode->getName();
}

// ---- actor, shape, mass -------------------------------------------------------------
void CPhysicObject::CreateActor(int actorType)
{
    // The enabled state survives the rebuild. A new object with no actor starts enabled.
    const bool enabled = GetActor() ? mActor->isEnabled() : true;
    ReleaseActor();
    mActorType = actorType;
    COdeWorld* world = gPhysicMgr.GetWorld();
    // Without a live world the object ends up with no actor, although mActorType already holds the
    // requested type.
    if (!COdeWorld::IsLive(world)) {
        PlatLog("[physics] physic object of \"%s\": no physics world", mNodeName.c_str());
        return;
    }
    if (actorType == STATIC_ACTOR || actorType == MOVABLE_ACTOR) {
        mWorld = world;
        // The node is passed as the contact listener here, unlike in the constructor.
        mActor = world->CreateActor(mNode, ActorDesc(actorType == MOVABLE_ACTOR ? ActorDesc::TYPE_MOVABLE
                                                                                : ActorDesc::TYPE_STATIC));
        mBody = mActor->getBody();
        mActor->setEnabled(enabled);
        // A hinge-2 needs two movable objects.
        if (actorType == STATIC_ACTOR)
            RemoveHinge2Joints();
    } else {
        KEMSceneLog::Value(mNodeName, "CPHYSICOBJECT_ACTOR_TYPE", "actor type %d unknown; no actor", actorType);
    }
    SyncFromNode();
}

// The old geom is detached only while the actor's world lives, but the pointer is cleared in every
// case.
void CPhysicObject::BuildShapes(int shapeType, CPhysicMaterial* material)
{
    if (mGeom) {
        if (GetActor())
            mActor->removeShape(mGeom);
        mGeom = nullptr;
    }
    mShapeType = shapeType;

    if (material) {
        // A material is adopted only if the manager lists it, its id still finds a listed
        // material, and it differs from the current one. Re-passing the current material keeps the
        // reference count unchanged. An unlisted material leaves both the current material and
        // mMaterialId as they were.
        if (gPhysicMgr.HasMaterial(material) && gPhysicMgr.FindMaterial(material->GetMaterialId()) &&
            material != mMaterial) {
            ReleaseMaterial();
            mMaterial = material;
            mMaterialId = material->GetMaterialId();
            mMaterial->AddRef();
        }
    } else {
        ReleaseMaterial();
        mMaterialId = "Default";
    }

    // An empty name stands for no material.
    const std::string materialName = mMaterial ? mMaterial->GetMaterialId() : std::string();
    std::unique_ptr<ShapeDesc> desc;
    switch (shapeType) {
    case SHAPE_BOX:
        if (!UsableBoxSize(mBoxSize)) {
            KEMSceneLog::Value(mNodeName, "CPHYSICOBJECT_BOX_SIZE", "box size %g %g %g refused; no shape",
                               static_cast<double>(mBoxSize.x), static_cast<double>(mBoxSize.y),
                               static_cast<double>(mBoxSize.z));
            break;
        }
        desc.reset(new BoxShapeDesc(mBoxSize, materialName));
        break;
    case SHAPE_SPHERE:
        // ODE refuses these with an exception; they come from scene files.
        if (!UsableLength(mSphereRadius)) {
            KEMSceneLog::Value(mNodeName, "CPHYSICOBJECT_SPHERE_RADIUS", "sphere radius %g refused; no shape",
                               static_cast<double>(mSphereRadius));
            break;
        }
        desc.reset(new SphereShapeDesc(mSphereRadius, materialName));
        break;
    case SHAPE_CAPSULE:
        if (!UsableLength(mCapsuleRadius) || !UsableLength(mCapsuleHeight)) {
            // The log names the radius key when the radius is bad, and the height key otherwise.
            KEMSceneLog::Value(mNodeName,
                               UsableLength(mCapsuleRadius) ? "CPHYSICOBJECT_CAPSULE_HEIGHT" : "CPHYSICOBJECT_CAPSULE_RADIUS",
                               "capsule %g x %g refused; no shape", static_cast<double>(mCapsuleHeight),
                               static_cast<double>(mCapsuleRadius));
            break;
        }
        desc.reset(new CapsuleShapeDesc(mCapsuleHeight, mCapsuleRadius, materialName));
        break;
    default:
        KEMSceneLog::Value(mNodeName, "CPHYSICOBJECT_SHAPE_TYPE", "shape type %d unknown; no shape", shapeType);
        break;
    }
    // A refused or unknown shape leaves the actor with no geom.
    if (desc && GetActor()) {
        mGeom = mActor->attachShape(*desc, 0.0f, 0);
        // The new geom starts at the actor's pose.
        if (!mBody) {
            mActor->setPosition(mActor->getPosition());
            mActor->setOrientation(mActor->getOrientation());
        }
    }
    // While the node is in debug mode, the debug mesh is rebuilt to match the new shape.
    if (mNode && mNode->getDebugMode())
        CreateDebugShapes();
}

void CPhysicObject::SetBoxShape(const Ogre::Vector3& size)
{
    mBoxSize = size;
    BuildShapes(SHAPE_BOX, mMaterial);
    // The unit debug mesh is scaled to the box size, and only for a size BuildShapes accepted.
    if (mShapeNode && UsableBoxSize(size))
        mShapeNode->setScale(size);
}

void CPhysicObject::SetSphereShape(float radius)
{
    mSphereRadius = radius;
    BuildShapes(SHAPE_SPHERE, mMaterial);
    if (mShapeNode && UsableLength(radius))
        mShapeNode->setScale(Ogre::Vector3(radius, radius, radius));
}

void CPhysicObject::SetCapsuleShape(float height, float radius)
{
    mCapsuleHeight = height;
    mCapsuleRadius = radius;
    BuildShapes(SHAPE_CAPSULE, mMaterial);
    if (mShapeNode && UsableLength(radius) && UsableLength(height))
        mShapeNode->setScale(Ogre::Vector3(radius, height, radius));
}

void CPhysicObject::SetMass(float mass)
{
    COdeBody* body = GetBody();
    // A static actor, a dead world or a zero mass leaves both the body and mMass unchanged.
    if (!body || mass == 0.0f)
        return;
    // A tiny mass leaves an inertia whose inverse overflows within a step.
    if (!physiclimits::Within(mass, physiclimits::kMinMass, physiclimits::kMaxMass)) {
        PlatLog("[physics] \"%s\": mass %g refused, the body keeps its mass", mNodeName.c_str(),
                static_cast<double>(mass));
        return;
    }
    mMass = mass;
    body->setTotalMass(mass);
    // Joints are rebuilt after the body's mass changes.
    RecreateJoints();
}

void CPhysicObject::ApplyVars()
{
    // The transform is checked first, because CreateActor ends in SyncFromNode, which reads
    // mTransform.
    if (!UsableTransform(mTransform)) {
        PlatLog("[physics] \"%s\": transform refused (no usable rotation, or a value out of range); identity used",
                mNodeName.c_str());
        const Ogre::Vector3 offset = mTransform.getTrans();
        const bool usable = physiclimits::Within(offset, kMaxCoordinate);
        // The offset is kept when it is in range, and zeroed otherwise. For example, a refused
        // transform at (1,2,3) becomes a pure translation by (1,2,3).
        mTransform.makeTransform(usable ? offset : Ogre::Vector3::ZERO, Ogre::Vector3::UNIT_SCALE,
                                 Ogre::Quaternion::IDENTITY);
    }
    CreateActor(mActorType);
    // A null result (unknown id) makes BuildShapes release the material and set the id to
    // "Default".
    CPhysicMaterial* material = gPhysicMgr.FindMaterial(mMaterialId);
    BuildShapes(mShapeType, material);
    SetMass(mMass);
    // The shape is built a second time here so that the shape node also gets scaled to the size.
    switch (mShapeType) {
    case SHAPE_BOX:
        SetBoxShape(mBoxSize);
        break;
    case SHAPE_SPHERE:
        SetSphereShape(mSphereRadius);
        break;
    case SHAPE_CAPSULE:
        SetCapsuleShape(mCapsuleHeight, mCapsuleRadius);
        break;
    default:
        break;
    }
    // The shape node is moved to the offset, which may have been reset above.
    if (mShapeNode) {
        mShapeNode->setPosition(mTransform.getTrans());
        mShapeNode->setOrientation(RotationOf(mTransform));
    }
    SyncFromNode();
}

// ---- poses --------------------------------------------------------------------------
void CPhysicObject::ShapeWorldPose(Ogre::Vector3& position, Ogre::Quaternion& orientation) const
{
    Ogre::Vector3 scale;
    // With a shape node, the shape's pose comes straight from its chain.
    if (mShapeNode) {
        WorldPose(mShapeNode->getOgreNode(), position, orientation, scale);
        return;
    }
    // A node without graphics sits at the origin.
    Ogre::Vector3 nodePosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion nodeOrientation = Ogre::Quaternion::IDENTITY;
    if (mNode && mNode->GetGraphicNode() && mNode->GetGraphicNode()->getNode())
        WorldPose(mNode->GetGraphicNode()->getNode()->getOgreNode(), nodePosition, nodeOrientation, scale);
    // Only the node's position and orientation apply here; its scale is ignored, matching a shape
    // node that does not inherit scale.
    position = nodePosition + nodeOrientation * mTransform.getTrans();
    orientation = nodeOrientation * RotationOf(mTransform);
}

void CPhysicObject::SyncFromNode()
{
    if (COdeActor* actor = GetActor()) {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        ShapeWorldPose(position, orientation);
        // The log flag is reset by any usable rotation, so a broken pose is logged once per run of
        // bad frames.
        if (UsableRotation(orientation)) {
            actor->setOrientation(orientation);
            mBadPoseLogged = false;
        } else if (!mBadPoseLogged) {
            // A zero or broken node rotation: the body keeps its own.
            PlatLog("[physics] \"%s\": the node's rotation cannot be used; the body keeps its own",
                    mNodeName.c_str());
            mBadPoseLogged = true;
        }
        // A non-finite position leaves the actor's position unchanged.
        if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
            actor->setPosition(position);
    }
    // Joints are rebuilt after every sync, so their anchors follow the new pose.
    RecreateJoints();
}

bool CPhysicObject::SyncedPoseHolds(const Ogre::Vector3& bodyPosition, const Ogre::Quaternion& bodyOrientation,
                                    const Ogre::Node* shown) const
{
    const SyncedPose& last = mSynced;
    // Exact float equality is used. The cache holds only when the body pose, the offset, the shown
    // node and its local pose all equal what was recorded.
    if (!last.valid || last.shown != shown || last.bodyPosition != bodyPosition ||
        last.bodyOrientation != bodyOrientation || last.transform != mTransform ||
        shown->getPosition() != last.shownPosition || shown->getOrientation() != last.shownOrientation)
        return false;
    const Ogre::Node* n = shown->getParent();
    // Exactly `links` ancestors are compared. A shorter chain now fails on the node comparison
    // before anything is read from the null pointer, and a longer one fails the final null test.
    for (size_t i = 0; i < last.links; ++i, n = n->getParent()) {
        const SyncedPose::Link& link = last.chain[i];
        if (n != link.node || n->getPosition() != link.position || n->getOrientation() != link.orientation ||
            n->getScale() != link.scale || n->getInheritOrientation() != link.inheritOrientation ||
            n->getInheritScale() != link.inheritScale)
            return false;
    }
    return n == nullptr;
}

void CPhysicObject::RecordSyncedPose(const Ogre::Vector3& bodyPosition, const Ogre::Quaternion& bodyOrientation,
                                     const Ogre::Node* shown)
{
    SyncedPose& last = mSynced;
    // The cache stays invalid when the chain has more than kLinks ancestors, so such bodies
    // recompute their pose every step.
    last.valid = false;
    size_t links = 0;
    for (const Ogre::Node* n = shown->getParent(); n; n = n->getParent(), ++links) {
        if (links == SyncedPose::kLinks)
            return;
        last.chain[links] = {n, n->getPosition(), n->getOrientation(), n->getScale(), n->getInheritOrientation(),
                             n->getInheritScale()};
    }
    last.links = links;
    last.bodyPosition = bodyPosition;
    last.bodyOrientation = bodyOrientation;
    last.transform = mTransform;
    last.shown = shown;
    last.shownPosition = shown->getPosition();
    last.shownOrientation = shown->getOrientation();
    last.valid = true;
}

void CPhysicObject::SyncToNode()
{
    COdeActor* actor = GetActor();
    // Only a movable actor (one with a body) attached to a node with a graphic node is synced.
    if (!actor || !mBody || !mNode)
        return;
    CKEMSceneGraphicHandle* handle = mNode->GetGraphicNode();
    if (!handle || !handle->getNode())
        return;
    const Ogre::Node* shown = handle->getNode()->getOgreNode();
    const Ogre::Vector3 bodyPosition = actor->getPosition();
    const Ogre::Quaternion bodyOrientation = actor->getOrientation();
    if (shown && SyncedPoseHolds(bodyPosition, bodyOrientation, shown))
        return;

    // The node's world pose that puts the shape where the body is.
    Ogre::Matrix4 bodyPose;
    bodyPose.makeTransform(bodyPosition, Ogre::Vector3::UNIT_SCALE, bodyOrientation);
    // Since the body pose equals the node pose times the offset, the node pose is the body pose
    // times the offset's inverse. For example, an offset of (0,1,0) with the body at (5,3,0) and
    // no rotation gives the node (5,2,0).
    const Ogre::Matrix4 world = bodyPose * mTransform.inverse();
    Ogre::Vector3 position = world.getTrans();
    Ogre::Quaternion orientation = RotationOf(world);

    // Relative to whatever the node's graphics node hangs under, by OGRE's
    // own rule (position scaled by the parent's scale, orientation inherited).
    if (const Ogre::Node* parent = handle->getNode()->getOgreNode()->getParent()) {
        Ogre::Vector3 parentPosition;
        Ogre::Quaternion parentOrientation;
        Ogre::Vector3 parentScale;
        WorldPose(parent, parentPosition, parentOrientation, parentScale);
        const Ogre::Quaternion parentInverse = parentOrientation.Inverse();
        // OGRE's composition is inverted here. For example, a parent at (10,0,0) with scale 2
        // turns a world position of (14,0,0) into a local (2,0,0).
        position = (parentInverse * (position - parentPosition)) / parentScale;
        orientation = parentInverse * orientation;
    }
    // A parent scaled to nothing (set at run time) has no relative pose:
    // OGRE asserts on the NaN it would give.
    // A body flung out of the world (or a NaN pose) leaves its node where
    // it was: OGRE's bounds overflow far out.
    if (!physiclimits::Within(position, physiclimits::kMaxCoordinate) || !UsableRotation(orientation)) {
        if (!mBadPoseLogged)
            PlatLog("[physics] \"%s\": body pose %g %g %g cannot be shown; the node stays where it was",
                    mNodeName.c_str(), static_cast<double>(position.x), static_cast<double>(position.y),
                    static_cast<double>(position.z));
        mBadPoseLogged = true;
        return;
    }
    // A body at rest leaves its node where it stands: moving a node to where
    // it is still has OGRE update it and the node's bounds recomputed.
    if (!shown || shown->getPosition() != position || shown->getOrientation() != orientation) {
        handle->setPosition(position);
        handle->setOrientation(orientation);
        mNode->UpdateBounds(true, true, true);
    }
    // The pose is recorded even when nothing was written, so the next step can skip straight away.
    if (shown)
        RecordSyncedPose(bodyPosition, bodyOrientation, shown);
}

void CPhysicObject::SetTransform(const Ogre::Vector3& position)
{
    // With a shape node, mTransform is rebuilt from that node's local pose. Without one, the
    // offset's rotation is kept and any scale becomes unit.
    if (mShapeNode) {
        mShapeNode->setPosition(position);
        UpdateTransformVar();
    } else {
        mTransform.makeTransform(position, Ogre::Vector3::UNIT_SCALE, RotationOf(mTransform));
    }
    SyncFromNode();
}

void CPhysicObject::SetOrientation(const Ogre::Quaternion& orientation)
{
    // A refused orientation changes neither the offset nor the actor.
    if (!UsableRotation(orientation)) {
        PlatLog("[physics] \"%s\": orientation refused, it has no usable rotation", mNodeName.c_str());
        return;
    }
    if (mShapeNode) {
        mShapeNode->setOrientation(orientation);
        UpdateTransformVar();
    } else {
        mTransform.makeTransform(mTransform.getTrans(), Ogre::Vector3::UNIT_SCALE, orientation);
    }
    SyncFromNode();
}

void CPhysicObject::UpdateTransformVar()
{
    // mTransform mirrors the shape node's local pose with unit scale. Without a shape node it is
    // left as it is.
    if (mShapeNode)
        mTransform.makeTransform(mShapeNode->getPosition(), Ogre::Vector3::UNIT_SCALE, mShapeNode->getOrientation());
}

Ogre::Vector3 CPhysicObject::GetNodePosition(int space) const
{
    // Any space value other than world space gives the local offset.
    if (space == CKEMSceneGraphicHandle::SPACE_WORLD) {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        ShapeWorldPose(position, orientation);
        return position;
    }
    return mShapeNode ? mShapeNode->getPosition() : mTransform.getTrans();
}

Ogre::Quaternion CPhysicObject::GetNodeOrientation(int space) const
{
    if (space == CKEMSceneGraphicHandle::SPACE_WORLD) {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        ShapeWorldPose(position, orientation);
        return orientation;
    }
    return mShapeNode ? mShapeNode->getOrientation() : RotationOf(mTransform);
}

// ---- activity, forces, velocities ---------------------------------------------------
void CPhysicObject::SetActive(bool active)
{
    COdeActor* actor = GetActor();
    if (!actor)
        return;
    actor->setEnabled(active);
    // On enabling, the body is first moved to where the node now is.
    if (active)
        SyncFromNode();
}

bool CPhysicObject::IsActive() const
{
    COdeActor* actor = GetActor();
    return actor && actor->isEnabled();
}

void CPhysicObject::addForce(const Ogre::Vector3& force, int forceInWorld, const Ogre::Vector3& position,
                             int positionInWorld, float duration)
{
    // Without a body (a static actor or a dead world) the force is dropped.
    COdeBody* body = GetBody();
    if (!body)
        return;
    // A zero duration picks the ForceRequest form that takes no duration.
    if (duration == 0.0f)
        body->queueForce(ForceRequest(force, forceInWorld, position, positionInWorld));
    else
        body->queueForce(ForceRequest(force, forceInWorld, position, positionInWorld, duration));
}

void CPhysicObject::addTorque(const Ogre::Vector3& torque, int torqueInWorld, const Ogre::Vector3& position,
                              int positionInWorld, float duration)
{
    COdeBody* body = GetBody();
    if (!body)
        return;
    if (duration == 0.0f)
        body->queueTorque(ForceRequest(torque, torqueInWorld, position, positionInWorld));
    else
        body->queueTorque(ForceRequest(torque, torqueInWorld, position, positionInWorld, duration));
}

void CPhysicObject::setLinearVelocity(const Ogre::Vector3& velocity)
{
    if (COdeBody* body = GetBody())
        body->setLinearVelocity(velocity);
}

void CPhysicObject::setAngularVelocity(const Ogre::Vector3& velocity)
{
    if (COdeBody* body = GetBody())
        body->setAngularVelocity(velocity);
}

Ogre::Vector3 CPhysicObject::getLinearVelocity() const
{
    COdeBody* body = GetBody();
    // Without a body, a zero velocity is reported.
    return body ? body->getLinearVelocity() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 CPhysicObject::getAngularVelocity() const
{
    COdeBody* body = GetBody();
    return body ? body->getAngularVelocity() : Ogre::Vector3::ZERO;
}

// ---- joints -------------------------------------------------------------------------
void CPhysicObject::AddJoint(CPhysicJoint* joint)
{
    // A null joint is ignored. Duplicates are not checked.
    if (joint)
        mJoints.push_back(joint);
}

void CPhysicObject::RemoveJoint(CPhysicJoint* joint)
{
    // Only the first occurrence is removed.
    auto it = std::find(mJoints.begin(), mJoints.end(), joint);
    if (it != mJoints.end())
        mJoints.erase(it);
}

void CPhysicObject::RecreateJoints()
{
    for (size_t i = 0; i < mJoints.size(); ++i)
        mJoints[i]->Create();
}

void CPhysicObject::RemoveHinge2Joints()
{
    // The loop runs on a copy, because the removals change mJoints.
    std::vector<CPhysicJoint*> joints = mJoints;
    for (CPhysicJoint* joint : joints) {
        if (joint->GetType() != CPhysicMgr::JOINT_HINGE2)
            continue;
        if (gPhysicMgr.HasJoint(joint)) {
            // A null `keep` makes the manager take the joint off this object as well.
            gPhysicMgr.RemoveJoint(joint, nullptr);
        } else {
            // Not listed yet (being loaded): the manager refuses it when it is added.
            RemoveJoint(joint);
            joint->ForgetObject(this);
        }
    }
}

// ---- debug display ------------------------------------------------------------------
void CPhysicObject::ShowDebug(bool show)
{
    if (show)
        CreateDebugShapes();
    else
        HideDebug();
}

void CPhysicObject::CreateDebugShapes()
{
    // A second call replaces the debug mesh rather than adding another.
    if (mDebugEntity)
        HideDebug();
    CWrapOgreWorld* graphics = CWrapOgreWorld::GetCurrentWorld();
    if (!mShapeNode || !graphics)
        return;
    const char* mesh = nullptr;
    switch (mShapeType) {
    case SHAPE_BOX:
        mesh = "physicBox.mesh";
        break;
    case SHAPE_SPHERE:
        mesh = "physicSphere.mesh";
        break;
    case SHAPE_CAPSULE:
        mesh = "physicCapsule.mesh";
        break;
    default:
        // An unknown shape type has no debug mesh.
        return;
    }
    try {
        mDebugEntity = graphics->CreateEntity(mesh);
        mDebugEntity->setMaterialName("physicObjectMaterial");
    } catch (const CKEMException& e) {
        // A debug aid: a missing mesh must not stop the game.
        PlatLog("[physics] debug shape %s: %s", mesh, e.GetReason().c_str());
        // If the entity was created but setMaterialName threw, the entity is deleted here. If
        // CreateEntity threw, the pointer is still null from HideDebug.
        delete mDebugEntity;
        mDebugEntity = nullptr;
        return;
    }
    mShapeNode->attachEntity(mDebugEntity);
    // The registry maps both the entity and the shape node back to this object.
    if (CGraphicElementRegistry* registry = CGraphicElementRegistry::GetCurrent()) {
        registry->RegisterElement(mDebugEntity, mShapeNode);
        registry->RegisterPhysicNode(mShapeNode, this);
    }
    mDebugShown = true;
}

void CPhysicObject::HideDebug()
{
    if (mDebugEntity) {
        if (mShapeNode)
            mShapeNode->detachEntity(mDebugEntity);
        if (CGraphicElementRegistry* registry = CGraphicElementRegistry::GetCurrent()) {
            registry->UnregisterElement(mDebugEntity);
            registry->UnregisterPhysicNode(mShapeNode);
        }
        delete mDebugEntity;
        mDebugEntity = nullptr;
    }
    // The flag is cleared even when no entity existed.
    mDebugShown = false;
}

void CPhysicObject::SetDebugMaterial(const std::string& name)
{
    // The name is not stored: a rebuilt debug mesh gets "physicObjectMaterial" again.
    if (mDebugEntity)
        mDebugEntity->setMaterialName(name);
}
