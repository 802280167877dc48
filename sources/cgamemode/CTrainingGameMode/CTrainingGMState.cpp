/*
 * Gives the training states their shared link to the owning mode and the test channel's picture
 * reports. ChangeTo and Referee go through mOwner: without it they do nothing or return null.
 * ReportView and ReportPointView project a point into picture fractions and test whether the
 * trainee's body, or for a point also the wall, lies on the line of sight. ReportWallFace projects
 * the corners of the wall face turned toward the camera. None of the reports runs while the test
 * channel is off or the referee is missing.
 */
#include "CTrainingGMState.h"

#include "CTrainingGameMode.h"

#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneObject.h>
#include <CTrainingGameMaster.h>
#include <CWrapOgreCamera.h>
#include <TestReport.h>

#include <OgreAxisAlignedBox.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreRay.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

void CTrainingGMState::ChangeTo(int id) {
    if (mOwner)
        mOwner->GetMachine().ChangeState(id);
}

CTrainingGameMaster* CTrainingGMState::Referee() const {
    return mOwner ? mOwner->GetReferee() : nullptr;
}

namespace {

// The current camera; null when there is none.
const Ogre::Camera* CurrentCamera() {
    CKEMSceneCamera* node = CKEMSceneGraph::GetCurrentCamera();
    CWrapOgreCamera* wrap = node && node->GetCamera() ? node->GetCamera()->GetCamera() : nullptr;
    return wrap ? wrap->getCamera() : nullptr;
}

// The node's mesh lies on the segment from eye to point: tested in the
// node's own frame, where its turned box is square to the axes.
bool Cuts(const CKEMSceneNode* node, const Ogre::Vector3& eye, const Ogre::Vector3& point) {
    // A node that is not a scene object, is hidden or has no entity never cuts the sight.
    const CKEMSceneObject* object = dynamic_cast<const CKEMSceneObject*>(node);
    const CKEMSceneEntityHandle* handle = object && object->IsVisible() ? object->GetObjectEntityHandle() : nullptr;
    const Ogre::Entity* entity = handle ? handle->GetEntity() : nullptr;
    const Ogre::SceneNode* graphic = entity ? entity->getParentSceneNode() : nullptr;
    if (!graphic)
        return false;
    // Eye and point go into the graphic node's local frame, where the entity's bounding box is
    // axis-aligned. The segment length and the hit distance are both measured in that frame, so a
    // scaled node still compares consistently.
    const Ogre::Affine3 local = graphic->_getFullTransform().inverse();
    const Ogre::Vector3 from = local * eye, to = local * point;
    const float length = from.distance(to);
    // With the eye on the point there is no segment, and the division below is avoided.
    if (length <= 0.0f)
        return false;
    const Ogre::Ray sight(from, (to - from) / length);
    const std::pair<bool, Ogre::Real> hit = sight.intersects(entity->getBoundingBox());
    // Only a hit nearer than the point counts: a box beyond the point does not hide it.
    return hit.first && hit.second < length;
}

}  // namespace

void CTrainingGMState::ReportPointView(const char* label, const Ogre::Vector3& point) const {
    CTrainingGameMaster* referee = Referee();
    if (!TestReportEnabled() || !referee)
        return;
    const Ogre::Camera* camera = CurrentCamera();
    if (!camera) {
        TestReport("%s none", label);
        return;
    }
    // View, then projection, gives coordinates from -1 to 1. The report maps them to fractions
    // with y flipped, so ndc (0, 0) prints 0.5 0.5 and ndc (1, 1) prints 1 0, the top right.
    const Ogre::Vector3 seen = camera->getViewMatrix() * point;
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * seen;
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    bool hidden = Cuts(CGameMaster::GetPlayerNode(referee->GetCurrentPlayer()), eye, point);
    if (const CMovableGameElement* wall = referee->GetWall())
        hidden = hidden || Cuts(wall->GetNode(), eye, point);
    // ahead is 1 when the camera-space z is negative, the side an Ogre camera looks toward.
    TestReport("%s %.4f %.4f ahead %d hidden %d", label, (ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f,
               seen.z < 0.0f ? 1 : 0, hidden ? 1 : 0);
}

void CTrainingGMState::ReportView(const char* label) const {
    CTrainingGameMaster* referee = Referee();
    if (!TestReportEnabled() || !referee)
        return;
    CKEMSceneCamera* node = CKEMSceneGraph::GetCurrentCamera();
    CWrapOgreCamera* wrap = node && node->GetCamera() ? node->GetCamera()->GetCamera() : nullptr;
    const Ogre::Camera* camera = wrap ? wrap->getCamera() : nullptr;
    if (!camera) {
        TestReport("%s none", label);
        return;
    }
    const Ogre::Vector3 focus = referee->GetCameraFocus();
    const Ogre::Vector3 seen = camera->getViewMatrix() * focus;
    const Ogre::Vector3 ndc = camera->getProjectionMatrix() * seen;
    bool hidden = false;
    if (CKEMSceneObject* body = CGameMaster::GetPlayerNode(referee->GetCurrentPlayer())) {
        if (body->IsVisible()) {
            // The body's world box is refreshed before use; unlike Cuts, this tests the
            // world-aligned box rather than the local one.
            body->UpdateBounds(false, false, false);
            const CKEMBoundingBox& box = body->GetAxisAlignedBox();
            const Ogre::Vector3 eye = camera->getDerivedPosition();
            const Ogre::Ray sight(eye, (focus - eye).normalisedCopy());
            const std::pair<bool, Ogre::Real> hit = sight.intersects(Ogre::AxisAlignedBox(box.min, box.max));
            hidden = hit.first && hit.second < eye.distance(focus);
        }
    }
    TestReport("%s %.4f %.4f ahead %d hidden %d", label, (ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f,
               seen.z < 0.0f ? 1 : 0, hidden ? 1 : 0);
}

void CTrainingGMState::ReportWallFace(const char* label) const {
    CTrainingGameMaster* referee = Referee();
    const CMovableGameElement* wall = referee ? referee->GetWall() : nullptr;
    const Ogre::Camera* camera = CurrentCamera();
    if (!TestReportEnabled() || !wall || !camera)
        return;
    const CKEMSceneObject* object = dynamic_cast<const CKEMSceneObject*>(wall->GetNode());
    const CKEMSceneEntityHandle* handle = object ? object->GetObjectEntityHandle() : nullptr;
    const Ogre::Entity* entity = handle ? handle->GetEntity() : nullptr;
    const Ogre::SceneNode* graphic = entity ? entity->getParentSceneNode() : nullptr;
    if (!graphic)
        return;
    const Ogre::Affine3 toWorld = graphic->_getFullTransform();
    const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
    const Ogre::Vector3 lo = box.getMinimum(), hi = box.getMaximum(), centre = box.getCenter();
    const Ogre::Vector3 eye = toWorld.inverse() * camera->getDerivedPosition();
    // The face on the eye's side along the axis where the eye stands
    // farthest out of the box, in box half-widths.
    int axis = 0;
    // Starting below zero lets the first axis win, since every ratio is zero or more.
    float farthest = -1.0f;
    for (int a = 0; a < 3; ++a) {
        // The floor on the half-width keeps a flat box from dividing by zero. Example: half-widths
        // 1, 0.1, 2 and eye offsets 3, 0.5, 1 give ratios 3, 5, 0.5, so the face across the second
        // axis is chosen.
        const float half = std::max((hi[a] - lo[a]) * 0.5f, 1e-6f);
        const float out = std::fabs(eye[a] - centre[a]) / half;
        if (out > farthest) {
            farthest = out;
            axis = a;
        }
    }
    // u and v are the other two axes in cyclic order.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    Ogre::Vector3 corner;
    corner[axis] = eye[axis] > centre[axis] ? hi[axis] : lo[axis];
    // The four (u, v) pairs run lo-lo, hi-lo, hi-hi, lo-hi, going round the face.
    const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
    std::string line = std::string("wall ") + label;
    for (int i = 0; i < 4; ++i) {
        corner[u] = us[i];
        corner[v] = vs[i];
        // Each corner goes from local to world, then through view and projection, and is mapped to
        // fractions as in ReportPointView.
        const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * (toWorld * corner));
        char xy[48];
        std::snprintf(xy, sizeof(xy), " %.4f %.4f", (ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f);
        line += xy;
    }
    TestReport("%s", line.c_str());
}
