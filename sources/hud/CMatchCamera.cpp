/*
 * Drives the match camera in one of three modes, set by which call came last: ResetToLaunchCamera
 * (none), SwitchToCamera followed by TrackPosition, TrackLookAt and StartTimers (tracking), or
 * StartFreeCamera (free). Update runs each frame unless mHold is set. It either steps the two
 * tracks and applies them to the tracking camera, or turns a right-button drag into an orbit of
 * the free camera. A node track eases its point toward a node that may move, and a path track
 * samples a scene path by elapsed time. The free camera is put back at its orbit distance by
 * PlaceAtDistance, which enforces the height and slope limits and the limit boxes.
 */
#include "CMatchCamera.h"

#include <CInputMgr.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneGraphicHandle.h>
#include <CKEMSceneNode.h>
#include <CKEMScenePath.h>
#include <HalTimer.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kLaunchCamera = "CameraLancer";
const int kWorldSpace = 2;
const int kLocalSpace = 0;
const int kScenePathType = 6;
const float kMinCameraHeight = 0.5f;
const float kMaxUpSlope = 0.9f;
// A drag across the whole window moves the camera this far.
const float kOrbitSpan = 24.0f;

Ogre::Vector3 WorldPosition(const CKEMSceneNode* node) {
    Ogre::Vector3 position;
    node->GetPosition(position, kWorldSpace);
    return position;
}

// Converts the timer's milliseconds into the seconds that the tracks use.
float NowSeconds() { return gTimer.GetTimeMs() / 1000.0f; }

// Keeps the direction's height, rescales its horizontal part to the length
// that leaves it a unit vector.
void SetSlope(Ogre::Vector3& u, float height) {
    // Example: u = (0.6, 0, 0.8) with height 0.9 has its horizontal part scaled to sqrt(0.19) ≈
    // 0.436, which gives about (0.261, 0.9, 0.349).
    Ogre::Vector2 horizontal(u.x, u.z);
    horizontal.normalise();
    horizontal *= std::sqrt(std::max(0.0f, 1.0f - height * height));
    u.x = horizontal.x;
    u.z = horizontal.y;
    u.y = height;
}

}  // namespace

CKEMSceneCamera* CMatchCamera::FindCamera(const std::string& name) {
    // Null when no node has that name or when the node found is not a camera.
    return dynamic_cast<CKEMSceneCamera*>(CKEMSceneGraph::FindNode(name));
}

void CMatchCamera::MakeCurrent(CKEMSceneCamera* camera) {
    CKEMSceneGraph::SetCurrentCamera(camera);
    // Switching cameras also turns the scene graph's debug mode off.
    CKEMSceneGraph::SetDebugMode(false);
}

void CMatchCamera::Init() {
    mOrbiting = 0;
    mEnabled = 1;
    mLastUpdate = gTimer.GetTimeMs();
    mMode = MODE_NONE;
    mTrackingCamera = nullptr;
    mFreeCamera = nullptr;
    mBoxASet = 0;
    mBoxBSet = 0;
    BindKeys();
    // A default camera found earlier is kept; otherwise the lookup is tried again on each Init.
    if (!mDefaultCamera)
        mDefaultCamera = FindCamera(kLaunchCamera);
    if (mDefaultCamera)
        MakeCurrent(mDefaultCamera);
}

bool CMatchCamera::ResetToLaunchCamera() {
    if (!mDefaultCamera)
        mDefaultCamera = FindCamera(kLaunchCamera);
    if (!mDefaultCamera)
        return false;
    mMode = MODE_NONE;
    MakeCurrent(mDefaultCamera);
    return true;
}

bool CMatchCamera::SwitchToCamera(const std::string& name) {
    CKEMSceneCamera* camera = FindCamera(name);
    if (!camera) {
        ResetToLaunchCamera();
        return false;
    }
    mTrackingCamera = camera;
    // Both tracks go back to their defaults (no kind, not running), so an earlier source no longer
    // drives the new camera.
    mPositionTrack = Track();
    mLookAtTrack = Track();
    mMode = MODE_TRACKING;
    MakeCurrent(camera);
    return true;
}

bool CMatchCamera::TrackPosition(CKEMSceneNode* source, const Ogre::Vector3& offset, float duration) {
    if (!source)
        return false;
    Track& track = mPositionTrack;
    if (source->getKEM_NodeType() == kScenePathType) {
        const CKEMScenePath* path = static_cast<const CKEMScenePath*>(source);
        track.kind = TRACK_PATH;
        // A path track starts at the path's first point plus the offset.
        path->GetPoint(track.current, 0, false);
        track.current += offset;
        track.pathPointCount = path->GetPointCount();
    } else {
        track.kind = TRACK_NODE;
        track.pathPointCount = 0;
        // A node track starts from where the camera stands, so the move begins there and not with
        // a jump.
        track.current = mTrackingCamera ? WorldPosition(mTrackingCamera) : Ogre::Vector3::ZERO;
    }
    track.offset = offset;
    // The start time is set by StartTimers; until that call the track does not run.
    track.start = 0.0f;
    track.progress = 0.0f;
    track.duration = duration;
    track.source = source;
    return true;
}

bool CMatchCamera::TrackLookAt(CKEMSceneNode* source, const Ogre::Vector3& offset, float duration) {
    if (!source)
        return false;
    Track& track = mLookAtTrack;
    if (source->getKEM_NodeType() == kScenePathType) {
        const CKEMScenePath* path = static_cast<const CKEMScenePath*>(source);
        track.kind = TRACK_PATH;
        path->GetPoint(track.current, 0, false);
        track.current += offset;
        track.pathPointCount = path->GetPointCount();
    } else {
        track.kind = TRACK_NODE;
        track.pathPointCount = 0;
        if (mTrackingCamera) {
            // Straight ahead at the source's distance: the turn starts from
            // where the camera looks now.
            const Ogre::Vector3 camera = WorldPosition(mTrackingCamera);
            const float distance = camera.distance(WorldPosition(source));
            track.current = camera + mTrackingCamera->GetDirection() * distance;
        } else {
            track.current = WorldPosition(source);
        }
    }
    track.offset = offset;
    track.start = 0.0f;
    track.progress = 0.0f;
    track.duration = duration;
    track.source = source;
    return true;
}

void CMatchCamera::StartTimers() {
    const float now = NowSeconds();
    mPositionTrack.start = now;
    mLookAtTrack.start = now;
    mPositionTrack.running = 1;
    mLookAtTrack.running = 1;
}

bool CMatchCamera::StartFreeCamera(const std::string& name, float orbitDistance) {
    CKEMSceneCamera* camera = FindCamera(name);
    if (!camera) {
        ResetToLaunchCamera();
        return false;
    }
    mFreeCamera = camera;
    MakeCurrent(camera);
    mMode = MODE_FREE;
    // Each free session starts looking at the home look point.
    mLookTarget = mHomeLookPoint;
    mOrbitDistance = orbitDistance;
    return true;
}

void CMatchCamera::Update() {
    // A held camera freezes, and its last update time is not refreshed either.
    if (mHold)
        return;
    if (mMode == MODE_FREE)
        UpdateFreeCamera();
    else if (mMode == MODE_TRACKING)
        UpdateTracks();
    mLastUpdate = gTimer.GetTimeMs();
}

void CMatchCamera::SetLimitBoxA(const Ogre::Vector3& corner1, const Ogre::Vector3& corner2) {
    // Corners may come in any order. Example: (5, 0, -2) and (1, 3, 4) give the minimum (1, 0, -2)
    // and the maximum (5, 3, 4).
    mBoxAMin = corner1;
    mBoxAMin.makeFloor(corner2);
    mBoxAMax = corner1;
    mBoxAMax.makeCeil(corner2);
    mBoxASet = 1;
}

void CMatchCamera::SetLimitBoxB(const Ogre::Vector3& corner1, const Ogre::Vector3& corner2) {
    mBoxBMin = corner1;
    mBoxBMin.makeFloor(corner2);
    mBoxBMax = corner1;
    mBoxBMax.makeCeil(corner2);
    mBoxBSet = 1;
}

void CMatchCamera::ClampToLimits(Ogre::Vector3& camera, Ogre::Vector3& look) const {
    // Only the ground plane of each box counts; heights have their own floor.
    if (mBoxASet) {
        // The camera's 0.5 floor applies only when box A is set, and the look point's 0 floor only
        // when box B is set.
        camera.x = std::clamp(camera.x, mBoxAMin.x, mBoxAMax.x);
        camera.z = std::clamp(camera.z, mBoxAMin.z, mBoxAMax.z);
        camera.y = std::max(camera.y, kMinCameraHeight);
    }
    if (mBoxBSet) {
        look.x = std::clamp(look.x, mBoxBMin.x, mBoxBMax.x);
        look.z = std::clamp(look.z, mBoxBMin.z, mBoxBMax.z);
        look.y = std::max(look.y, 0.0f);
    }
}

void CMatchCamera::PlaceAtDistance(Ogre::Vector3& camera, const Ogre::Vector3& target,
                                   const Ogre::Vector3& reference, float distance) const {
    Ogre::Vector3 u = camera - target;
    u.normalise();
    // A horizontal direction that points away from the reference side is mirrored, so the camera
    // stays on the side it orbited from.
    if (u.x * reference.x + u.z * reference.z < 0.0f) {
        u.x = -u.x;
        u.z = -u.z;
    }
    // A target too deep for any slope would need more than straight up (no
    // unit vector) and lose the horizontal direction: the steepest slope
    // allowed is as high as the camera goes.
    if (distance > 0.0f && target.y + distance * u.y < kMinCameraHeight)
        SetSlope(u, std::min(kMaxUpSlope, (kMinCameraHeight - target.y) / distance));
    if (u.y > kMaxUpSlope)
        SetSlope(u, kMaxUpSlope);
    camera = target + u * distance;
    Ogre::Vector3 look = target;
    ClampToLimits(camera, look);
}

void CMatchCamera::BindKeys() {
    gInputMgr.SetKeyMapping(ACTION_ORBIT, 468);        // right mouse button
    gInputMgr.SetKeyMapping(ACTION_LEFT_BUTTON, 467);  // left mouse button
    gInputMgr.SetKeyMapping(ACTION_KEY_R, 19);
    gInputMgr.SetKeyMapping(ACTION_KEY_F, 33);
    gInputMgr.SetKeyMapping(ACTION_KEY_SPACE, 57);
}

void CMatchCamera::UpdateFreeCamera() {
    if (!mEnabled || !mFreeCamera)
        return;
    const uint16_t orbit = gInputMgr.GetAction(ACTION_ORBIT);
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    gInputMgr.GetMousePosition(mouseX, mouseY);
    // Pressing the button records the pointer as the drag reference and releasing it ends the
    // orbit; the camera moves only while the button is held.
    if (CInputMgr::IsPressed(orbit)) {
        mMouseRefX = mouseX;
        mMouseRefY = mouseY;
        mOrbiting = 1;
    } else if (CInputMgr::IsReleased(orbit)) {
        mOrbiting = 0;
    }
    if (!mOrbiting || !(orbit & KEM_INPUT_LEVEL))
        return;

    const Ogre::Vector3 start = WorldPosition(mFreeCamera);
    // The radius is taken before the move: the fixed orbit distance when one was given, or
    // otherwise the current distance, so the orbit keeps its size.
    const float distance = mOrbitDistance > 0.0f ? mOrbitDistance : start.distance(mLookTarget);
    // The reference side is taken before the move, so PlaceAtDistance keeps the camera on that
    // side.
    const Ogre::Vector3 reference = (start - mLookTarget).normalisedCopy();
    mFreeCamera->translate(
        Ogre::Vector3(kOrbitSpan * (mMouseRefX - mouseX), kOrbitSpan * (mouseY - mMouseRefY), 0.0f), kLocalSpace);
    Ogre::Vector3 camera = WorldPosition(mFreeCamera);
    PlaceAtDistance(camera, mLookTarget, reference, distance);
    mFreeCamera->setPosition(camera, true);
    mFreeCamera->LookAt(mLookTarget);
    // The reference moves along with the pointer, so each frame applies only that frame's
    // movement.
    mMouseRefX = mouseX;
    mMouseRefY = mouseY;
}

void CMatchCamera::StepTrack(Track& track) {
    if (!track.running || !track.source)
        return;
    const float now = NowSeconds();
    if (track.kind == TRACK_NODE) {
        const Ogre::Vector3 target = WorldPosition(track.source) + track.offset;
        // With no duration the point snaps to the node every frame and the track keeps running.
        if (track.duration <= 0.0f) {
            track.current = target;
            return;
        }
        const float tau = (now - track.start) / track.duration;
        if (tau >= 1.0f) {
            track.progress = 1.0f;
            track.current = target;
            track.running = 0;
        } else if (tau > 0.0f) {
            // The share of what is left: a moving target is still met at the end.
            const float step = (tau - track.progress) / (1.0f - track.progress);
            track.current += (target - track.current) * step;
            track.progress = tau;
        }
    } else if (track.kind == TRACK_PATH) {
        // A path track without a duration goes straight to its last point and stops.
        float tau = track.duration > 0.0f ? (now - track.start) / track.duration : 1.0f;
        tau = std::max(tau, 0.0f);
        if (tau >= 1.0f) {
            tau = 1.0f;
            track.running = 0;
        }
        const CKEMScenePath* path = static_cast<const CKEMScenePath*>(track.source);
        const int points = track.pathPointCount;
        const unsigned total = static_cast<unsigned>(std::max(points, 0)) * 1000u;
        // The position runs from 0 to (points - 1) * 1000 out of points * 1000. Example: 4 points
        // at tau 0.5 give 1500 of 4000.
        const unsigned at = static_cast<unsigned>((points * 1000.0f - 1000.0f) * tau);
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        if (points > 0)
            path->GetPositionAt(total, at, point);
        // The sampled point is relative to the path, so the path's world position is added.
        track.current = point + WorldPosition(path) + track.offset;
    }
}

void CMatchCamera::UpdateTracks() {
    if (mMode != MODE_TRACKING)
        return;
    // Stopped tracks keep their last point, and the camera is still held to it below.
    if (mPositionTrack.running)
        StepTrack(mPositionTrack);
    if (mLookAtTrack.running)
        StepTrack(mLookAtTrack);
    if (!mTrackingCamera)
        return;
    // A camera at rest is left as it stands: placing or turning a node, even
    // to where it already is, has OGRE queue it and its parents for an
    // update, which allocates every frame of a held view.
    if (mPositionTrack.kind != TRACK_NONE) {
        Ogre::Vector3 at;
        mTrackingCamera->GetPosition(at, CKEMSceneGraphicHandle::SPACE_PARENT);
        if (at != mPositionTrack.current)
            mTrackingCamera->setPosition(mPositionTrack.current, true);
    }
    if (mLookAtTrack.kind != TRACK_NONE) {
        Ogre::Vector3 from;
        Ogre::Quaternion turned;
        mTrackingCamera->GetPosition(from, CKEMSceneGraphicHandle::SPACE_WORLD);
        mTrackingCamera->GetOrientation(turned, CKEMSceneGraphicHandle::SPACE_PARENT);
        if (mLooked.camera != mTrackingCamera || mLooked.from != from || mLooked.target != mLookAtTrack.current ||
            mLooked.orientation != turned) {
            mTrackingCamera->LookAt(mLookAtTrack.current);
            mLooked.camera = mTrackingCamera;
            mLooked.from = from;
            mLooked.target = mLookAtTrack.current;
            // The orientation is read back after LookAt, so next frame's comparison matches
            // exactly unless something else turns the camera.
            mTrackingCamera->GetOrientation(mLooked.orientation, CKEMSceneGraphicHandle::SPACE_PARENT);
        }
    }
}
