/*
 * Maps world positions onto the radar overlay and draws the aiming axis over it. InitRadarPig
 * resets the radar and measures the marker size, and InitRadarBalls measures the radar and the
 * terrain and clears the orientation sign. UpdateRadar, run each frame, then picks that sign from
 * the thrower's facing and places the player, the axis bands, the graduations, the two teams' ball
 * markers and the target ball. The target ball's projected point becomes the zoom focus that
 * UpdateRadarZoomButtons centres on. Every point goes first through ProjectRadarPoint (world x and
 * z to radar units) and then through RadarElementCorner (zoom, view offset and centring).
 */
#include "CHUDMgr.h"
#include "HudOverlayElements.h"
#include "CHUDPanels.h"
#include "CHudGameSource.h"

#include <CAimGuide.h>
#include <CBall.h>
#include <CDebugRenderer.h>
#include <CGameElement.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneNode.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <LaunchSet.h>
#include <Platform.h>
#include <Terrain.h>

#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace {

const int kWorldSpace = 2;
const char kPig[] = "HUD/Radar/PIG";
const char kPlayer[] = "HUD/Radar/PLAYER";

struct AxisBand {
    const char* line;
    const char* material;
};
// Same colour bands as the power gauge, from the hand outward.
const AxisBand kAxisBands[7] = {
    {"radar axis min", "debug_black"},     {"radar axis yellow inf", "debug_yellow"},
    {"radar axis green", "debug_green"},   {"radar axis yellow sup", "debug_yellow"},
    {"radar axis orange", "debug_orange"}, {"radar axis red", "debug_red"},
    {"radar axis black", "debug_black"},
};

// Builds the name as the prefix followed by the decimal number, cut to the 64-byte buffer.
std::string NumberedName(const char* prefix, int number) {
    char name[64];
    PlatFormat(name, sizeof(name), "%s%d", prefix, number);
    return name;
}

// Elements named by a prefix and a number from 1: each name is built once and
// its element kept, since the radar hides or places them every frame.
class NumberedElements {
public:
    explicit NumberedElements(const char* prefix) : mPrefix(prefix) {}
    // Numbers start at 1; asking for a number past the end builds every name and element up to it.
    const std::string& Name(int number) {
        Grow(number);
        return mNames[size_t(number - 1)];
    }
    Ogre::OverlayElement* Get(int number) {
        Grow(number);
        return mElements[size_t(number - 1)].Get();
    }

private:
    // On an empty set, Grow(3) builds prefix1, prefix2 and prefix3 in that order, so the name at
    // index i always carries number i + 1.
    void Grow(int number) {
        while (mNames.size() < size_t(number)) {
            mNames.push_back(NumberedName(mPrefix, int(mNames.size()) + 1));
            mElements.emplace_back(mNames.back().c_str());
        }
    }
    const char* mPrefix;
    // Deques: a name's text stays where its element's reference points.
    std::deque<std::string> mNames;
    std::deque<HudElementRef> mElements;
};

NumberedElements gGraduations("HUD/Radar/GradAxe");
NumberedElements gBalls[2] = {NumberedElements("HUD/Radar/BALL1"), NumberedElements("HUD/Radar/BALL2")};
HudElementRef gPigElement(kPig);
HudElementRef gPlayerElement(kPlayer);
const char kBallPrefix[] = "HUD/Radar/BALL";
HudElementRef gBall10("HUD/Radar/BALL10");
HudElementRef gZoomOut("HUD/Radar/cameraMoins");
HudElementRef gZoomIn("HUD/Radar/cameraPlus");

// The axis bands' line and material names as the debug renderer takes them.
const std::string& BandLine(int band) {
    // Built on the first call and then kept, so the per-frame debug renderer calls take a
    // reference and build no string. Valid bands are 0 to 6.
    static const std::string kLines[7] = {kAxisBands[0].line, kAxisBands[1].line, kAxisBands[2].line,
                                          kAxisBands[3].line, kAxisBands[4].line, kAxisBands[5].line,
                                          kAxisBands[6].line};
    return kLines[band];
}
const std::string& BandMaterial(int band) {
    static const std::string kMaterials[7] = {kAxisBands[0].material, kAxisBands[1].material, kAxisBands[2].material,
                                              kAxisBands[3].material, kAxisBands[4].material, kAxisBands[5].material,
                                              kAxisBands[6].material};
    return kMaterials[band];
}

void HideElement(Ogre::OverlayElement* element) {
    if (element)
        element->hide();
}

// Placed on the radar at a point of its own scale, shown while inside it.
void PlaceElement(CHUDRadar& radar, Ogre::OverlayElement* element, const Ogre::Vector2& point) {
    // A missing element is skipped, so a radar without a given marker still updates the rest.
    if (!element)
        return;
    // Sizes are forced only after the zoom buttons have run; until then a marker keeps its own
    // overlay size. When zoomed, markers are 1.5 times the measured pig size.
    if (radar.mSizesSet) {
        const float factor = radar.mZoomX == 1.0f ? 1.0f : 1.5f;
        element->setDimensions(radar.mMarkerWidth * factor, radar.mMarkerHeight * factor);
    }
    const Ogre::Vector2 corner = RadarElementCorner(radar, point, element->getWidth(), element->getHeight());
    element->setPosition(corner.x, corner.y);
    // Only the far edges are tested: the marker shows while its corner lies left of the radar's
    // width and above its height.
    if (corner.x < radar.mWidth && corner.y < radar.mHeight)
        element->show();
    else
        element->hide();
}

Ogre::Vector2 Project(const CHUDRadar& radar, const Ogre::Vector3& world) {
    return ProjectRadarPoint(radar, world.x, world.z);
}

size_t GraduationCount(const CHUDRadar& radar) {
    const CAimGuide* guide = radar.mGameMaster ? radar.mGameMaster->GetAimGuide() : nullptr;
    // With no game source or aim guide there are no graduations to hide.
    return guide ? guide->mGraduations.size() : 0;
}

}  // namespace

Ogre::Vector2 ProjectRadarPoint(const CHUDRadar& radar, float x, float z) {
    // A radar without a terrain size has nothing to map onto.
    if (radar.mTerrainWidth <= 0.0f || radar.mTerrainDepth <= 0.0f)
        return Ogre::Vector2(radar.mWidth / 2, radar.mHeight / 2);
    // mSign flips both axes so that the radar follows the side the camera faces. Example: a
    // terrain 20 wide, a radar 0.2 wide and x = 5 give (5 + 10) * 0.2 / 20 = 0.15 with sign 1, and
    // (-5 + 10) * 0.01 = 0.05 with sign -1.
    const float s = static_cast<float>(radar.mSign);
    return Ogre::Vector2((s * x + radar.mTerrainWidth / 2) * radar.mWidth / radar.mTerrainWidth,
                         (s * z + radar.mTerrainDepth / 2) * radar.mHeight / radar.mTerrainDepth);
}

Ogre::Vector2 RadarElementCorner(const CHUDRadar& radar, const Ogre::Vector2& point, float width, float height) {
    // The zoom scales about the radar's centre after the view offset is taken off, and half the
    // element's size is subtracted so that the point falls at its middle. Example: radar width
    // 0.2, zoom 1.5, no offset, point 0.15 and element width 0.02 give 0.225 - 0.15 + 0.1 - 0.01 =
    // 0.165.
    const float halfW = radar.mWidth / 2, halfH = radar.mHeight / 2;
    return Ogre::Vector2((point.x - radar.mViewOffset.x) * radar.mZoomX - halfW * radar.mZoomX + halfW - width / 2,
                         (point.y - radar.mViewOffset.y) * radar.mZoomY - halfH * radar.mZoomY + halfH - height / 2);
}

void ClipRadarSegment(const CHUDRadar& radar, Ogre::Vector2& start, Ogre::Vector2& end) {
    const float W = radar.mWidth, H = radar.mHeight;
    // n points from end toward start, so a negative t would move an end away from the segment, and
    // such moves are skipped.
    Ogre::Vector2 n = start - end;
    n.normalise();
    // An end beyond an edge moves along the segment toward the other end.
    if (end.y > H && n.y != 0.0f) {
        // Example: start (0.1, 0.1), end (0.1, 0.3) and H = 0.2 give n = (0, -1) and t = 0.1,
        // which moves the end to (0.1, 0.2).
        const float t = (H - end.y) / n.y;
        if (t >= 0.0f)
            end += t * n;
    }
    if (end.x > W && n.x != 0.0f) {
        const float t = (W - end.x) / n.x;
        if (t >= 0.0f)
            end += t * n;
    }
    if (start.y > H && n.y != 0.0f) {
        const float t = (start.y - H) / n.y;
        if (t >= 0.0f)
            start -= t * n;
    }
    if (start.x > W && n.x != 0.0f) {
        const float t = (start.x - W) / n.x;
        if (t >= 0.0f)
            start -= t * n;
    }
}

void CHUDMgr::InitRadarPig(CHUDRadar& radar) {
    // Every field returns to its default before the pig's size becomes the marker size; without a
    // pig element that size stays at its default.
    radar = CHUDRadar();
    if (Ogre::OverlayElement* pig = FindHudElement(kPig)) {
        radar.mMarkerWidth = pig->getWidth();
        radar.mMarkerHeight = pig->getHeight();
    }
}

void CHUDMgr::ReleaseRadar(CHUDRadar& radar) {
    // Only the two names are cleared; sizes, the game source and the zoom are kept.
    radar.mElementName.clear();
    radar.mBallPrefix.clear();
}

void CHUDMgr::InitRadarBalls(CHUDRadar& radar, CHudGameSource* gameMaster) {
    radar.mGameMaster = gameMaster;
    radar.mElementName = "HUD/Radar";
    radar.mBallPrefix = "HUD/Radar/BALL";
    if (Ogre::OverlayElement* element = FindHudElement(radar.mElementName)) {
        radar.mWidth = element->getWidth();
        radar.mHeight = element->getHeight();
    }
    const Terrain* terrain = gameMaster ? gameMaster->GetTerrain() : nullptr;
    // Without a terrain both sizes are zero, which makes ProjectRadarPoint put every point at the
    // radar's centre.
    radar.mTerrainWidth = terrain ? std::fabs(terrain->mMaxX - terrain->mMinX) : 0.0f;
    radar.mTerrainDepth = terrain ? std::fabs(terrain->mMaxZ - terrain->mMinZ) : 0.0f;
    // A zero sign makes the next UpdateRadar choose the orientation from the current player.
    radar.mSign = 0;
    radar.mViewOffset = Ogre::Vector2::ZERO;
    radar.mZoomX = radar.mZoomY = 1.0f;
    HideRadarMarkers(radar);
    // Cleared last: markers keep their own sizes until the zoom buttons are next updated.
    radar.mSizesSet = false;
}

void CHUDMgr::UpdateRadarZoomButtons(CHUDRadar& radar, float zoom) {
    radar.mZoomX = radar.mZoomY = zoom;
    if (zoom == 1.0f) {
        radar.mViewOffset = Ogre::Vector2::ZERO;
        SetOverlayMaterial(gZoomOut.Get(), "HUD/Radar/Camera_moins_S");
        SetOverlayMaterial(gZoomIn.Get(), "HUD/Radar/Camera_plus");
    } else {
        // The offset puts the focus at the radar's centre: in RadarElementCorner, (focus - offset
        // - half) * zoom + half reduces to half at any zoom.
        radar.mViewOffset = radar.mZoomFocus - Ogre::Vector2(radar.mWidth / 2, radar.mHeight / 2);
        SetOverlayMaterial(gZoomOut.Get(), "HUD/Radar/Camera_moins");
        SetOverlayMaterial(gZoomIn.Get(), "HUD/Radar/Camera_plus_S");
    }
    radar.mSizesSet = true;
}

void CHUDMgr::SetRadarElementSize(const std::string& name, const CHUDRadar& radar, float zoom) {
    Ogre::OverlayElement* element = FindHudElement(name);
    if (!element)
        return;
    // Uses the same factor as PlaceElement, so a marker sized here matches one that is placed.
    const float factor = zoom == 1.0f ? 1.0f : 1.5f;
    element->setDimensions(radar.mMarkerWidth * factor, radar.mMarkerHeight * factor);
}

void CHUDMgr::PlaceRadarElement(CHUDRadar& radar, const std::string& name, const Ogre::Vector2& point) {
    PlaceElement(radar, FindHudElement(name), point);
}

void CHUDMgr::ProjectToRadar(CHUDRadar& radar, const Ogre::Vector3& from, const Ogre::Vector3& to,
                             const std::string& material, const std::string& lineName) {
    Ogre::Vector2 start = Project(radar, from);
    Ogre::Vector2 end = Project(radar, to);
    // Clipping works in radar units, before the points become viewport coordinates.
    ClipRadarSegment(radar, start, end);
    CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
    if (!camera)
        return;
    // Radar units serve as viewport coordinates: the line shows over a radar
    // placed at the screen's top-left corner.
    Ogre::Vector3 eye;
    camera->GetPosition(eye, kWorldSpace);
    // Both ends lie 4 units along their viewport rays from the eye, so the line is drawn just in
    // front of the camera.
    const Ogre::Vector3 a = eye + 4.0f * camera->GetViewportRay(start.x, start.y).getDirection();
    const Ogre::Vector3 b = eye + 4.0f * camera->GetViewportRay(end.x, end.y).getDirection();
    CDebugRenderer::AddLine(lineName, a, b, material);
}

void CHUDMgr::HideRadarAxis(CHUDRadar& radar) {
    // All seven bands go, whichever of them were drawn.
    for (int band = 0; band < 7; ++band)
        gDebugRenderer.RemoveShape(BandLine(band));
    // Only as many graduation markers as the guide has now are hidden.
    const size_t count = GraduationCount(radar);
    for (size_t i = 0; i < count; ++i)
        HideElement(gGraduations.Get(static_cast<int>(i + 1)));
}

void CHUDMgr::HideRadarMarkers(CHUDRadar& radar) {
    HideRadarAxis(radar);
    for (int k = 1; k <= 6; ++k) {
        HideElement(gBalls[0].Get(k));
        HideElement(gBalls[1].Get(k));
    }
    HideElement(gPigElement.Get());
    // Hiding also leaves the zoom at 1, so the axis can be drawn again. The player marker is not
    // hidden here.
    radar.mZoomX = radar.mZoomY = 1.0f;
}

void CHUDMgr::UpdateRadar(CHUDRadar& radar) {
    CHudGameSource* gm = radar.mGameMaster;
    if (!gm)
        return;
    CPlayer* player = gm->GetCurrentPlayer();
    if (player) {
        if (radar.mSign == 0) {
            // Chosen once per throw so that the radar matches the camera's side.
            Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
            if (player->GetNode())
                player->GetNode()->GetOrientation(orientation, kWorldSpace);
            // The sign stays fixed until InitRadarBalls clears it again, even if the player turns
            // during the throw.
            radar.mSign = orientation.zAxis().z > 0.0f ? 1 : -1;
        }
        PlaceElement(radar, gPlayerElement.Get(), Project(radar, player->GetWorldPosition()));
    }

    const LaunchSet* launch = gm->GetLaunchSet();
    CAimGuide* guide = gm->GetAimGuide();
    const Terrain* terrain = gm->GetTerrain();
    // The axis is drawn only while the radar is not zoomed, the launch step is below 5, and there
    // are a guide with a player and a terrain.
    if (radar.mZoomX == 1.0f && launch && launch->mStep < 5 && guide && guide->mPlayer && terrain) {
        const Ogre::Vector3 origin = guide->mPlayer->GetReleasePoint(guide->mPlayer->mThrowMode);
        Ogre::Vector3 direction = guide->mAimPoint - origin;
        Ogre::Vector3 hit;
        // The axis ends where the aim ray meets the terrain. With no hit its length is zero, so
        // every band is removed.
        const float length =
            terrain->IntersectRay(Ogre::Ray(origin, direction), hit) ? origin.distance(hit) : 0.0f;
        direction.normalise();
        // Each band ends at its limit, cut to the axis length. Example: length 12, minimum 1,
        // graduations 3, 5, 7 and 9 and maximum 15 give the bands 0-1, 1-3, 3-5, 5-7, 7-9 and
        // 9-12; the last band would start at 12, which is not below 12, so it is removed.
        const float limits[6] = {
            std::min(guide->mAxisMin, length),
            std::min(guide->GetGraduationDistance0(), length),
            std::min(guide->GetGraduationDistance1(), length),
            std::min(guide->GetGraduationDistance2(), length),
            std::min(guide->GetGraduationDistance3(), length),
            std::min(guide->GetMaxDistance(), length),
        };
        float from = 0.0f;
        for (int band = 0; band < 7; ++band) {
            const float to = band < 6 ? limits[band] : length;
            if (from >= length)
                gDebugRenderer.RemoveShape(BandLine(band));
            else
                ProjectToRadar(radar, origin + direction * from, origin + direction * to, BandMaterial(band),
                               BandLine(band));
            from = to;
        }
        for (size_t i = 0; i < guide->mGraduations.size(); ++i) {
            Ogre::OverlayElement* element = gGraduations.Get(static_cast<int>(i + 1));
            const CAxisGraduation* graduation = guide->mGraduations[i];
            // A graduation outside the terrain, or a null graduation, is hidden rather than
            // placed.
            if (graduation && !terrain->IsOutside(*graduation))
                PlaceElement(radar, element, Project(radar, graduation->GetWorldPosition()));
            else
                HideElement(element);
        }
    } else {
        HideRadarAxis(radar);
    }

    if (radar.mBallPrefix == kBallPrefix)
        HideElement(gBall10.Get());
    else
        HideOverlayElement(radar.mBallPrefix + "10");
    // All ball markers are hidden first, so balls that are skipped below stay hidden.
    for (int k = 1; k <= 6; ++k) {
        HideElement(gBalls[0].Get(k));
        HideElement(gBalls[1].Get(k));
    }
    const std::vector<CBall*>& balls = gm->GetBalls();
    // Index 0 holds the target ball, and the rest split evenly between the two sides. Example: 13
    // balls give half = 6, so balls 1 to 6 use the BALL1 markers 1 to 6 and balls 7 to 12 use the
    // BALL2 markers 1 to 6.
    const int half = (static_cast<int>(balls.size()) - 1) / 2;
    for (size_t c = 1; c < balls.size(); ++c) {
        const CBall* ball = balls[c];
        if (!ball || ball->IsTarget() || ball->mState == CBall::STATE_NONE)
            continue;
        const int number = static_cast<int>(c);
        Ogre::OverlayElement* element = number <= half ? gBalls[0].Get(number) : gBalls[1].Get(number - half);
        PlaceElement(radar, element, Project(radar, ball->GetWorldPosition()));
    }

    if (gm->IsTargetBallThrown() && !balls.empty() && balls[0]) {
        // The target's projected point is kept as the zoom focus for the next
        // UpdateRadarZoomButtons.
        radar.mZoomFocus = Project(radar, balls[0]->GetWorldPosition());
        PlaceElement(radar, gPigElement.Get(), radar.mZoomFocus);
    } else {
        HideElement(gPigElement.Get());
    }
}
