/*
 * Implements the static CKEMSceneGraph operations on two file-level structs: the node tree's root
 * and debug flag, and the camera holder. Tree operations start from gGraph.root and use explicit
 * stacks. Camera functions keep the current, previous and default pointers and a single viewport,
 * and ForgetCamera clears them when a camera node goes away. Hooks and physics hooks are called
 * only when set. CreateRootNode also gives the scene manager's services CurrentCameraMatrix.
 */
#include "CKEMSceneGraph.h"

#include "CKEMSceneCamera.h"
#include "CKEMSceneNode.h"

#include <CSceneMgr.h>
#include <CWrapOgreCamera.h>
#include <CWrapOgreViewport.h>
#include <CWrapOgreWorld.h>
#include <KEMException.h>
#include <Platform.h>

#include <OgreRoot.h>

#include <utility>
#include <vector>

namespace {

struct SceneGraph {
    CKEMSceneNode* root = nullptr;
    // Starts true, so a first SetDebugMode(true) returns early and passes nothing to the physics
    // or the nodes.
    bool debug = true;
};

struct CameraHolder {
    CKEMSceneCamera* defaultCamera = nullptr;
    CWrapOgreViewport* viewport = nullptr;
    CKEMSceneCamera* currentCamera = nullptr;
    CKEMSceneCamera* previousCamera = nullptr;
};

SceneGraph gGraph;
CameraHolder gCameras;

// The holder deletes its viewport at exit, while the 3D engine still runs;
// once the engine is gone the viewport went with its window.
struct ViewportReleaser {
    // Runs during static destruction and deletes the viewport only while the engine's root
    // singleton still exists.
    ~ViewportReleaser() {
        if (Ogre::Root::getSingletonPtr())
            delete gCameras.viewport;
        gCameras.viewport = nullptr;
    }
} gViewportReleaser;

bool CurrentCameraMatrix(Ogre::Matrix4& out) {
    if (!gCameras.currentCamera)
        return false;
    gCameras.currentCamera->GetWorldMatrix(out);
    return true;
}

// The viewport stops drawing through a camera that is going.
void LeaveViewport(CKEMSceneCamera* camera) {
    // Every link from the wrapper to the engine camera is checked before the comparison, and the
    // viewport is cleared only if it shows this camera.
    if (!gCameras.viewport || !camera || !camera->GetCamera() || !camera->GetCamera()->GetCamera())
        return;
    if (gCameras.viewport->getCamera() == camera->GetCamera()->GetCamera())
        gCameras.viewport->setCamera(nullptr);
}

}  // namespace

CKEMSceneGraphHooks& CKEMSceneGraph::Hooks() {
    static CKEMSceneGraphHooks hooks;
    return hooks;
}

CKEMScenePhysicsHooks& CKEMSceneGraph::PhysicsHooks() {
    static CKEMScenePhysicsHooks hooks;
    return hooks;
}

void CKEMSceneGraph::CreateRootNode() {
    if (gGraph.root)
        DestroyRootNode();
    CKEMSceneNode::SetSceneRoot(nullptr);
    CKEMSceneNode* root = new CKEMSceneNode(nullptr);
    root->setName("KEM_ROOT");
    gGraph.root = root;
    CKEMSceneNode::SetSceneRoot(root);
    // The run state places the sound listener on the current camera.
    CSceneMgr::Services().currentCameraMatrix = &CurrentCameraMatrix;
    if (Hooks().createMenuSounds)
        Hooks().createMenuSounds();
}

void CKEMSceneGraph::DestroyRootNode() {
    // The release hook runs even when there is no root to destroy.
    if (Hooks().releaseMenuSounds)
        Hooks().releaseMenuSounds();
    CKEMSceneNode* root = gGraph.root;
    if (!root)
        return;
    // Cameras deleted with the tree leave the holder through ForgetCamera.
    gGraph.root = nullptr;
    CKEMSceneNode::SetSceneRoot(nullptr);
    delete root;
}

CKEMSceneNode* CKEMSceneGraph::GetRootNode() { return gGraph.root; }

CKEMSceneNode* CKEMSceneGraph::FindNode(const std::string& name, CKEMSceneNode* start) {
    if (name.empty())
        return nullptr;
    if (!start)
        start = gGraph.root;
    if (!start)
        return nullptr;
    // Pre-order with an explicit stack: a scene file decides the depth. The
    // stack keeps its room between searches (several run every frame).
    thread_local std::vector<CKEMSceneNode*> pending;
    pending.clear();
    pending.push_back(start);
    while (!pending.empty()) {
        CKEMSceneNode* node = pending.back();
        pending.pop_back();
        if (node->getName() == name)
            return node;
        const std::vector<CKEMSceneNode*>& children = node->GetChildren();
        // Children are pushed in reverse so the first child is popped first: children A, B, C
        // leave the stack C, B, A, and A is visited next.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return nullptr;
}

bool CKEMSceneGraph::DeleteNode(const std::string& name) {
    CKEMSceneNode* node = FindNode(name);
    if (!node)
        return false;
    // Deleting the root goes through DestroyRootNode, so the menu sounds are released and
    // gGraph.root is cleared rather than left dangling.
    if (node == gGraph.root) {
        DestroyRootNode();
        return true;
    }
    if (CKEMSceneNode* parent = node->getParent())
        parent->detachChild(node);
    delete node;
    return true;
}

void CKEMSceneGraph::SetDebugMode(bool debug) {
    // An unchanged value returns here, before the physics hook and before the tree walk.
    if (debug == gGraph.debug)
        return;
    gGraph.debug = debug;
    if (PhysicsHooks().setDebug)
        PhysicsHooks().setDebug(debug);
    if (!gGraph.root)
        return;
    // Starts from the root's children, so the root node itself is never given the debug mode.
    std::vector<CKEMSceneNode*> pending(gGraph.root->GetChildren().rbegin(), gGraph.root->GetChildren().rend());
    while (!pending.empty()) {
        CKEMSceneNode* node = pending.back();
        pending.pop_back();
        node->setDebugMode(debug);
        const std::vector<CKEMSceneNode*>& children = node->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

bool CKEMSceneGraph::getDebugMode() { return gGraph.debug; }

void CKEMSceneGraph::CreateDefaultCamera() {
    CWrapOgreWorld* world = CWrapOgreWorld::GetCurrentWorld();
    if (!world)
        KEM_THROW_SRC("the default camera needs the graphics world", "CKEMSceneGraph");
    CKEMSceneCamera* camera = new CKEMSceneCamera(nullptr);
    camera->setName("DefaultCam");
    gCameras.defaultCamera = camera;
    // No viewport exists yet at this point, so this call only records the camera; the viewport
    // below is built with it directly.
    SetCurrentCamera(camera);

    // Any earlier viewport is deleted first, so only one viewport is held at a time.
    delete gCameras.viewport;
    gCameras.viewport = nullptr;
    CWrapOgreViewport* viewport = world->CreateViewport(camera->GetCamera()->GetCamera());
    gCameras.viewport = viewport;
    viewport->setDimensions(0.0f, 0.0f, 1.0f, 1.0f);
    viewport->setZOrder(9);
}

void CKEMSceneGraph::DestroyDefaultCamera() {
    // Also makes the outgoing camera the previous one.
    SetCurrentCamera(nullptr);
    delete gCameras.viewport;
    gCameras.viewport = nullptr;
}

void CKEMSceneGraph::SetCurrentCamera(CKEMSceneCamera* camera) {
    // previous is overwritten on every call, so setting the same camera twice makes previous equal
    // to current.
    gCameras.previousCamera = gCameras.currentCamera;
    gCameras.currentCamera = camera;
    if (camera && gCameras.viewport && camera->GetCamera())
        gCameras.viewport->setCamera(camera->GetCamera()->GetCamera());
}

void CKEMSceneGraph::ForgetCamera(CKEMSceneCamera* camera) {
    if (!camera)
        return;
    // Each holder slot is checked separately, because one camera can be current, previous and
    // default at the same time.
    LeaveViewport(camera);
    if (gCameras.currentCamera == camera)
        gCameras.currentCamera = nullptr;
    if (gCameras.previousCamera == camera)
        gCameras.previousCamera = nullptr;
    if (gCameras.defaultCamera == camera)
        gCameras.defaultCamera = nullptr;
}

CKEMSceneCamera* CKEMSceneGraph::GetCurrentCamera() { return gCameras.currentCamera; }
CKEMSceneCamera* CKEMSceneGraph::GetPreviousCamera() { return gCameras.previousCamera; }
CKEMSceneCamera* CKEMSceneGraph::GetDefaultCamera() { return gCameras.defaultCamera; }
CWrapOgreViewport* CKEMSceneGraph::GetViewport() { return gCameras.viewport; }
