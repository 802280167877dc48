/*
 * A scene node that tells its script, through OnEnterTrigger and OnLeaveTrigger, the name of a
 * node entering or leaving it, and keeps the node's volume as an oriented box and an axis-aligned
 * world box. The Part holds the debug mesh, the mesh's local corners, a dirty flag and a unique id
 * that names the shape for the scene graph's debug hooks. createDebugGeometry loads the mesh for
 * the geometry type and copies its bounds into the Part. updateVolume scales those corners by the
 * node's derived scale, then places the box at the node's derived position and orientation. It
 * runs when debug mode turns on, when the type changes in debug mode, after a load, and from
 * UpdateBounds.
 */
#include "CKEMSceneTrigger.h"

#include "CKEMSceneGraph.h"
#include "CKEMSceneNodeKind.h"

#include <CWrapOgreEntity.h>
#include <CWrapOgreNode.h>
#include <makeUniqueName.h>

#include <OgreEntity.h>
#include <OgreMatrix3.h>
#include <OgreSceneNode.h>

#include <cmath>

using namespace KEMSceneNodeKind;

namespace {

// Used only when mGeometryType equals GEOMETRY_SPHERE; every other type gets the cube.
const char* const kSphereMesh = "triggerGeometrySphere.mesh";
const char* const kCubeMesh = "triggerGeometryCube.mesh";

}  // namespace

// ---- part ---------------------------------------------------------------------------

CKEMSceneTrigger::Part::Part(CKEMSceneTrigger* trigger) : owner(trigger), debugId(makeUniqueName("debugID")) {}

CKEMSceneTrigger::Part::~Part() { DestroyDebugEntity(WrapperNode(owner), debugEntity); }

// ---- trigger ------------------------------------------------------------------------

CKEMSceneTrigger::CKEMSceneTrigger(CKEMSceneNode* parent, int geometryType)
    : CKEMSceneNode(parent), mGeometryType(geometryType) {
    SetClassType(KEM_SCENE_TRIGGER);
    SetGraphicNode(new CKEMSceneGraphicHandle(this));
    setName(mGraphicHandle->create(ParentGraphicNode(this)));
    // The trigger owns the Part and deletes it in its destructor.
    mPart = new Part(this);
    RegisterVar(mGeometryTypeVar, "CKEMSCENETRIGGER_MGEOMETRYTYPE", &mGeometryType);
}

CKEMSceneTrigger::~CKEMSceneTrigger() {
    TermScriptFirst();   // the script's Term still sees the whole node
    // The shape is removed only in debug mode and only when the hook is installed.
    if (getDebugMode() && CKEMSceneGraph::Hooks().removeDebugShape)
        CKEMSceneGraph::Hooks().removeDebugShape(mPart->debugId);
    // The debug mesh goes while the graphics node still exists.
    delete mPart;
    mPart = nullptr;
}

void CKEMSceneTrigger::SetGeometryType(int type) {
    // The same type rebuilds nothing.
    if (type == mGeometryType)
        return;
    mGeometryType = type;
    // Outside debug mode only the field changes; the mesh is made when debug mode turns on.
    if (getDebugMode()) {
        createDebugGeometry();
        updateVolume(mAABB, mOBB, true, true);
    }
}

int CKEMSceneTrigger::OnEvent(uint32_t id, CKEMSceneNode* other) {
    // A null node reaches the script as an empty name.
    const char* name = other ? other->getName().c_str() : "";
    // Other event ids call no script and still return 0.
    if (id == EVENT_TRIGGER_ENTER)
        VMCall("OnEnterTrigger", KEMVM_STRING, name, KEMVM_END);
    else if (id == EVENT_TRIGGER_LEAVE)
        VMCall("OnLeaveTrigger", KEMVM_STRING, name, KEMVM_END);
    return 0;
}

void CKEMSceneTrigger::setDebugMode(bool debug) {
    CKEMSceneNode::setDebugMode(debug);
    const CKEMSceneGraphHooks& hooks = CKEMSceneGraph::Hooks();
    if (debug) {
        createDebugGeometry();
        updateVolume(mAABB, mOBB, true, true);   // draws the debug box
    } else {
        // The Part's local corners stay as they were, so the boxes keep their size.
        destroyDebugGeometry();
        if (hooks.removeDebugShape)
            hooks.removeDebugShape(mPart->debugId);
    }
}

void CKEMSceneTrigger::UpdateBounds(bool scaleChanged, bool orientationChanged, bool recursive) {
    // recompute takes scaleChanged and axes takes orientationChanged; the centre and world box are
    // updated on every call.
    updateVolume(mAABB, mOBB, scaleChanged, orientationChanged);
    if (recursive)
        UpdateBoundsBelow(scaleChanged, orientationChanged);
}

void CKEMSceneTrigger::PostLoadInit() {
    CKEMSceneNode::PostLoadInit();
    // The file wrote the type straight into its field: show it as a new one.
    if (getDebugMode())
        createDebugGeometry();
    updateVolume(mAABB, mOBB, true, true);
}

void CKEMSceneTrigger::createDebugGeometry() {
    // Destroyed first, so a type change never leaves the old mesh behind.
    destroyDebugGeometry();
    mPart->debugEntity =
        CreateDebugEntity(WrapperNode(this), mGeometryType == GEOMETRY_SPHERE ? kSphereMesh : kCubeMesh, "");
    if (mPart->debugEntity && mPart->debugEntity->getEntity()) {
        const Ogre::AxisAlignedBox& box = mPart->debugEntity->getEntity()->getBoundingBox();
        // A missing entity or an infinite box keeps the previous corners.
        if (box.isFinite()) {
            mPart->localMin = box.getMinimum();
            mPart->localMax = box.getMaximum();
        }
    }
    // Set even when no mesh was made, so the next updateVolume rebuilds the box whatever recompute
    // says.
    mPart->localBoxDirty = true;
}

void CKEMSceneTrigger::destroyDebugGeometry() { DestroyDebugEntity(WrapperNode(this), mPart->debugEntity); }

void CKEMSceneTrigger::updateVolume(CKEMBoundingBox& aabb, CKEMOrientedBox& obb, bool recompute, bool axes) {
    CWrapOgreNode* wrapper = WrapperNode(this);
    // Without an Ogre node both boxes stay as they were.
    if (!wrapper || !wrapper->getOgreNode())
        return;
    const Ogre::SceneNode* node = wrapper->getOgreNode();

    // E.g. corners (-1,-1,-1) and (1,1,1) at scale (2,-1,1) give a=(-2,1,-1) and b=(2,-1,1); floor
    // and ceil give low (-2,-1,-1) and high (2,1,1).
    if (recompute || mPart->localBoxDirty) {
        const Ogre::Vector3 scale = node->_getDerivedScale();
        const Ogre::Vector3 a = mPart->localMin * scale;
        const Ogre::Vector3 b = mPart->localMax * scale;
        // A negative scale swaps the corners.
        Ogre::Vector3 low = a;
        Ogre::Vector3 high = a;
        low.makeFloor(b);
        high.makeCeil(b);
        obb.SetFromBox(low, high);
        mPart->localBoxDirty = false;
    }

    const Ogre::Quaternion orientation = node->_getDerivedOrientation();
    obb.center = orientation * obb.localCenter + node->_getDerivedPosition();
    if (axes) {
        Ogre::Matrix3 rotation;
        orientation.ToRotationMatrix(rotation);
        obb.SetAxes(rotation);
    }

    // The world box around the volume, whether or not the debug mesh is
    // shown: the activity test reads it.
    Ogre::Vector3 reach = Ogre::Vector3::ZERO;
    // Each world axis reaches the sum of |axis component| times half extent; a box turned 45°
    // about z with half extents (1,1,0) reaches about 0.707+0.707=1.414 on x.
    for (int i = 0; i < 3; ++i) {
        const Ogre::Vector3 axis = obb.axes.GetColumn(i);
        reach += Ogre::Vector3(std::abs(axis.x), std::abs(axis.y), std::abs(axis.z)) * obb.halfExtents[i];
    }
    aabb.min = obb.center - reach;
    aabb.max = obb.center + reach;

    if (getDebugMode() && CKEMSceneGraph::Hooks().drawDebugBox)
        CKEMSceneGraph::Hooks().drawDebugBox(mPart->debugId, obb);
}
