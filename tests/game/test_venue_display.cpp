// The venue as the options' shadows and texture quality draw it, in the
// engine started as the game starts it on a real main window (needs a
// display: runs under xvfb-run, on Mesa's software renderer there): the
// Marseille ground with its target ball, balls and a player in front of the
// camera, and the training ground's wall seen from every side, each frame
// read back and compared.
#include <CKEMFrameWork.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneGraphicHandle.h>
#include <CKEMSceneObject.h>
#include <CWrapOgreCamera.h>
#include <CWrapOgreCore.h>
#include <CWrapOgreSystem.h>
#include <GraphicSettings.h>
#include <PlatWindow.h>
#include <Platform.h>

#include <Ogre.h>
#include <OgreRenderWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kVenue[] = "../../mediaDemo/Saved_Scenes/marseille.xml";
const char kTraining[] = "../../mediaDemo/Saved_Scenes/training.xml";
const int kWidth = 640, kHeight = 480;

// What stands in front of the camera: the target ball, balls of both sides
// and a player, all on the ground near the venue's light (-2, 6, 2).
struct Piece {
    const char* node;
    Ogre::Vector3 place;
};
const Piece kBalls[] = {
    {"cochonnet", {0.35f, 0.015f, 0.55f}},
    {"boule 1", {-0.35f, 0.0375f, 0.7f}},
    {"boule 2", {0.1f, 0.0375f, 0.2f}},
    {"boule 7", {0.7f, 0.0375f, 0.1f}},
    {"boule 8", {-0.6f, 0.0375f, 0.05f}},
};
const Ogre::Vector3 kPlayerPlace(-0.8f, 0.0f, -1.4f);
const Ogre::Vector3 kCameraPlace(0.0f, 1.7f, 2.1f);
const Ogre::Vector3 kCameraTarget(0.0f, 0.1f, -0.5f);

struct Picture {
    std::vector<float> grey;        // 0..255, row by row
    std::vector<float> brightest;   // each pixel's strongest channel, 0..255
    float At(int x, int y) const { return grey[size_t(y) * kWidth + x]; }
    float BrightestAt(int x, int y) const { return brightest[size_t(y) * kWidth + x]; }
};

struct PixelBox {
    int x0, y0, x1, y1;
};

bool StartUpHook() { return ApplyGraphicSettings(); }

class VenueSettingsOnWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartWith(1); }

    // The engine started with the given saved shadow setting on the venue,
    // with the balls and a player before the camera when `pieces`.
    static void StartWith(int shadows, const char* venue = kVenue, bool pieces = true) {
        sDir = fs::path(KEM_STAGE_DIR) / "game" / "test_venue_display";
        fs::remove_all(sDir);
        fs::create_directories(sDir);
        for (const char* file : {"KEM.ogre_plugins.cfg", "KEM.ogre.cfg", "KEM.ogre_config.cfg", "KEM.ogre_resources.cfg"})
            fs::copy_file(fs::path(KEM_STAGE_DIR) / "game" / "bin" / file, sDir / file);
        sOldDir = fs::current_path();
        fs::current_path(sDir);

        // The game's defaults, applied where the game applies them: while
        // the engine starts, before any mesh is loaded.
        TextureQualitySetting = 1;
        ShadowsSetting = shadows;
        CWrapOgreCore::SetStartupHook(&StartUpHook);
        sWindow = PlatCreateMainWindow("Tavirelo Le Jeu du Dornavelle", kWidth, kHeight);
        ASSERT_NE(sWindow, 0u);
        gKEMFrameWork.Init();
        gKEMFrameWork.CreateRenderWindow(sWindow);
        sStarted = true;
        gKEMFrameWork.RegisterFrameListener();
        CKEMSceneGraph::CreateRootNode();
        CKEMSceneGraph::CreateDefaultCamera();
        PlatShowMainWindow();

        ASSERT_EQ(CKEMFrameWork::LoadScene(venue), 1);
        if (pieces) {
            for (const Piece& ball : kBalls) {
                CKEMSceneNode* node = CKEMSceneGraph::FindNode(ball.node);
                ASSERT_NE(node, nullptr) << ball.node;
                node->setPosition(ball.place, false);
            }
            // A player's model as the referee makes one.
            sPlayer = new CKEMSceneObject("HA_AF_01.mesh", std::string(), nullptr);
            sPlayer->setPosition(kPlayerPlace, false);
        }

        CKEMSceneCamera* camera = CKEMSceneGraph::GetDefaultCamera();
        ASSERT_NE(camera, nullptr);
        CKEMSceneGraph::SetCurrentCamera(camera);
        camera->SetNearClip(0.1f);
        camera->SetAspectRatio(float(kWidth) / float(kHeight));
        LookFrom(kCameraPlace, kCameraTarget);
    }

    static void LookFrom(const Ogre::Vector3& eye, const Ogre::Vector3& target) {
        CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
        const Ogre::Vector3 back = (eye - target).normalisedCopy();
        const Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
        camera->setPosition(eye, false);
        camera->SetOrientation(Ogre::Quaternion(right, back.crossProduct(right), back), false);
    }

    static void TearDownTestSuite() {
        if (sStarted) {
            delete sPlayer;
            sPlayer = nullptr;
            CKEMFrameWork::LoadScene(nullptr);
            CKEMSceneGraph::DestroyRootNode();
            CKEMSceneGraph::DestroyDefaultCamera();
            gKEMFrameWork.Term();
        }
        g_CurrentTextureLocation.clear();
        CWrapOgreCore::SetStartupHook(nullptr);
        TextureQualitySetting = 1;
        ShadowsSetting = 1;
        PlatDestroyMainWindow();
        fs::current_path(sOldDir);
    }

    static Ogre::RenderWindow* Window() { return gKEMFrameWork.GetGraphicsSystem()->GetCore()->GetRenderWindow(); }

    static Ogre::Camera* OgreCamera() {
        return CKEMSceneGraph::GetCurrentCamera()->GetCamera()->GetCamera()->getCamera();
    }

    // The frame with the settings as the options screen applies them; also
    // saved beside the test as <name>.png for a person to look at.
    static Picture Render(int shadows, int quality, const char* name) {
        ShadowsSetting = shadows;
        ApplyShadowSetting();
        if (quality != TextureQualitySetting) {
            TextureQualitySetting = quality;
            AddTextureResourceLocation();
        }
        for (int i = 0; i < 3; ++i)
            gKEMFrameWork.RenderFrame(16.0f);
        Ogre::RenderWindow* window = Window();
        Window()->writeContentsToFile((sDir / (std::string(name) + ".png")).string());
        std::vector<uint8_t> bytes(size_t(window->getWidth()) * window->getHeight() * 4);
        Ogre::PixelBox box(window->getWidth(), window->getHeight(), 1, Ogre::PF_BYTE_RGBA, bytes.data());
        window->copyContentsToMemory(box, box);
        Picture picture;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Ogre::ColourValue c = box.getColourAt(x, y, 0);
                picture.grey.push_back(255.0f * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b));
                picture.brightest.push_back(255.0f * std::max({c.r, c.g, c.b}));
            }
        return picture;
    }

    static Ogre::Vector2 OnScreen(const Ogre::Vector3& world) {
        const Ogre::Vector3 ndc = OgreCamera()->getProjectionMatrix() * (OgreCamera()->getViewMatrix() * world);
        return {(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight};
    }

    // The screen box around a ground area of the given half size (m).
    static PixelBox Around(const Ogre::Vector3& centre, float half) {
        PixelBox box{kWidth, kHeight, 0, 0};
        for (float dx : {-half, half})
            for (float dz : {-half, half})
                for (float dy : {0.0f, 2.0f * half}) {
                    const Ogre::Vector2 p = OnScreen(centre + Ogre::Vector3(dx, dy, dz));
                    box.x0 = std::min(box.x0, int(p.x));
                    box.y0 = std::min(box.y0, int(p.y));
                    box.x1 = std::max(box.x1, int(p.x) + 1);
                    box.y1 = std::max(box.y1, int(p.y) + 1);
                }
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, kWidth);
        box.y1 = std::min(box.y1, kHeight);
        return box;
    }

    // The screen box around a patch of ground of the given half size (m).
    static PixelBox OnTheGround(const Ogre::Vector3& centre, float half) {
        PixelBox box{kWidth, kHeight, 0, 0};
        for (float dx : {-half, half})
            for (float dz : {-half, half}) {
                const Ogre::Vector2 p = OnScreen(Ogre::Vector3(centre.x + dx, 0.0f, centre.z + dz));
                box.x0 = std::max(0, std::min(box.x0, int(p.x)));
                box.y0 = std::max(0, std::min(box.y0, int(p.y)));
                box.x1 = std::min(kWidth, std::max(box.x1, int(p.x) + 1));
                box.y1 = std::min(kHeight, std::max(box.y1, int(p.y) + 1));
            }
        return box;
    }

    // Pixels of the box that the second picture draws darker by more than a
    // shade the eye tells apart.
    static int Darkened(const Picture& lit, const Picture& shaded, const PixelBox& box) {
        int count = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                if (lit.At(x, y) - shaded.At(x, y) > 12.0f)
                    ++count;
        return count;
    }

    // The ground's detail: the mean squared step between neighbouring pixels.
    static double Detail(const Picture& picture, const PixelBox& box) {
        double sum = 0.0;
        int count = 0;
        for (int y = box.y0; y + 1 < box.y1; ++y)
            for (int x = box.x0; x + 1 < box.x1; ++x) {
                const double dx = picture.At(x + 1, y) - picture.At(x, y);
                const double dy = picture.At(x, y + 1) - picture.At(x, y);
                sum += dx * dx + dy * dy;
                ++count;
            }
        return count ? sum / count : 0.0;
    }

    // Pixels of the box darkened by more than a shade the eye tells apart,
    // off the piece's own disc (its shaded side is no shadow on the ground),
    // on the side of its foot away from the light and on the side toward it.
    struct Sides {
        int away = 0, toward = 0;
    };
    static Sides DarkenedOnTheGround(const Picture& lit, const Picture& shaded, const PixelBox& box,
                                     const Ogre::Vector3& foot, const Ogre::Vector2& disc, float discRadius) {
        const Ogre::Vector3 light = LightPlace();
        Ogre::Vector3 away(foot.x - light.x, 0.0f, foot.z - light.z);
        away.normalise();
        const Ogre::Vector2 from = OnScreen(foot), along = OnScreen(foot + 0.1f * away) - from;
        Sides sides;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const Ogre::Vector2 p(x + 0.5f, y + 0.5f);
                if (p.distance(disc) <= discRadius + 1.0f || lit.At(x, y) - shaded.At(x, y) <= 12.0f)
                    continue;
                ((p - from).dotProduct(along) > 0.0f ? sides.away : sides.toward) += 1;
            }
        return sides;
    }

    static Ogre::Vector3 LightPlace() {
        Ogre::Vector3 place = Ogre::Vector3::ZERO;
        if (CKEMSceneNode* light = CKEMSceneGraph::FindNode("venue_light"))
            light->GetPosition(place, CKEMSceneGraphicHandle::SPACE_WORLD);
        return place;
    }

    // Stencil shadows are built from the meshes' edge lists: a mesh without
    // them casts nothing.
    static void ExpectEdgeLists(CKEMSceneNode* node, const char* what) {
        auto* object = dynamic_cast<CKEMSceneObject*>(node);
        const CKEMSceneEntityHandle* handle = object ? object->GetObjectEntityHandle() : nullptr;
        const Ogre::Entity* entity = handle ? handle->GetEntity() : nullptr;
        ASSERT_NE(entity, nullptr) << what;
        EXPECT_TRUE(entity->getMesh()->isEdgeListBuilt()) << what << " has no edge lists";
    }

    // Each ball and the target ball darken the ground beside their foot, on
    // the side away from the light (the crescent of their shadow that shows
    // past their disc), not toward it; the player a long patch the same way.
    // Every caster's mesh has its edge lists.
    static void ExpectShadowsBesideEveryPiece(const Picture& off, const Picture& on) {
        ASSERT_NE(LightPlace(), Ogre::Vector3::ZERO) << "no venue light";
        for (const Piece& ball : kBalls) {
            ExpectEdgeLists(CKEMSceneGraph::FindNode(ball.node), ball.node);
            const float radius = ball.place.y;
            const PixelBox box = Around(ball.place, 2.5f * radius);
            ASSERT_GT(box.x1 - box.x0, 8) << ball.node << " is not in view";
            const Ogre::Vector2 disc = OnScreen(ball.place);
            const float pixels = (OnScreen(ball.place + Ogre::Vector3(radius, 0.0f, 0.0f)) - disc).length();
            const Sides sides =
                DarkenedOnTheGround(off, on, box, Ogre::Vector3(ball.place.x, 0.0f, ball.place.z), disc, pixels);
            EXPECT_GE(sides.away, int(0.25f * pixels * pixels)) << ball.node;
            EXPECT_GT(sides.away, 2 * sides.toward) << ball.node << ": darkened toward the light";
        }
        ExpectEdgeLists(sPlayer, "the player");
        // The ground itself, a stride from the player's feet either way.
        const Ogre::Vector3 light = LightPlace();
        const Ogre::Vector3 away =
            Ogre::Vector3(kPlayerPlace.x - light.x, 0.0f, kPlayerPlace.z - light.z).normalisedCopy();
        const int beyond = Darkened(off, on, OnTheGround(kPlayerPlace + 0.7f * away, 0.25f));
        const int before = Darkened(off, on, OnTheGround(kPlayerPlace - 0.7f * away, 0.25f));
        EXPECT_GE(beyond, 600) << "the player";
        EXPECT_LE(before, 10) << "the player: darkened toward the light";
    }

    static Ogre::TexturePtr GroundTexture() {
        Ogre::MaterialPtr ground = Ogre::MaterialManager::getSingleton().getByName("KEM/Ground");
        if (!ground || !ground->getTechnique(0) || !ground->getTechnique(0)->getPass(0) ||
            !ground->getTechnique(0)->getPass(0)->getTextureUnitState(0))
            return Ogre::TexturePtr();
        return ground->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr();
    }

    static inline fs::path sDir, sOldDir;
    static inline PlatWindowHandle sWindow = 0;
    static inline bool sStarted = false;
    static inline CKEMSceneObject* sPlayer = nullptr;
};

}  // namespace

// Every ball, the target ball and the player cast a shadow on the ground from
// the venue's light with shadows on, none with shadows off; the ground away
// from them is drawn alike either way.
TEST_F(VenueSettingsOnWindow, ShadowsFallBesideEveryBallAndThePlayerOnlyWhenOn) {
    const Picture on = Render(1, 1, "shadows_on");
    const Picture off = Render(0, 1, "shadows_off");
    const Picture offAgain = Render(0, 1, "shadows_off_again");
    const Picture onAgain = Render(1, 1, "shadows_on_again");

    ExpectShadowsBesideEveryPiece(off, on);
    {
        SCOPED_TRACE("turned on again");
        ExpectShadowsBesideEveryPiece(offAgain, onAgain);
    }
    for (const Piece& ball : kBalls)
        EXPECT_EQ(Darkened(off, offAgain, Around(ball.place, 2.5f * ball.place.y)), 0) << ball.node;
    // Open ground between the player and the camera: nothing falls there.
    const PixelBox open = Around(Ogre::Vector3(-1.2f, 0.0f, 1.0f), 0.15f);
    ASSERT_GT(open.x1 - open.x0, 8);
    EXPECT_EQ(Darkened(off, on, open), 0);
}

// High quality draws the full-size gravel, low the reduced one: the ground
// shows more detail at high, and is never one flat colour; switching back
// brings the full size again.
TEST_F(VenueSettingsOnWindow, TextureQualityChangesTheGroundsDetailNeverItsTexture) {
    const PixelBox ground = Around(Ogre::Vector3(1.3f, 0.0f, 0.9f), 0.3f);
    ASSERT_GT(ground.x1 - ground.x0, 30);

    const Picture high = Render(0, 1, "textures_high");
    Ogre::TexturePtr texture = GroundTexture();
    ASSERT_TRUE(texture) << "the ground has no texture";
    EXPECT_EQ(texture->getName(), "gravel.png");
    EXPECT_EQ(texture->getWidth(), 512u);

    const Picture low = Render(0, 0, "textures_low");
    texture = GroundTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 128u);

    const double highDetail = Detail(high, ground);
    const double lowDetail = Detail(low, ground);
    EXPECT_GT(lowDetail, 2.0) << "a flat ground at low quality";
    EXPECT_GT(highDetail, 2.0 * lowDetail) << "high " << highDetail << ", low " << lowDetail;

    Render(0, 1, "textures_high_again");
    texture = GroundTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), 512u);
}


// A player who saved shadows off and turns them on in the options: the
// models already loaded cast their shadows too.
class VenueStartedWithoutShadows : public VenueSettingsOnWindow {
protected:
    static void SetUpTestSuite() { StartWith(0); }
};

TEST_F(VenueStartedWithoutShadows, ShadowsTurnedOnFallBesideEveryBallAndThePlayer) {
    const Picture off = Render(0, 1, "started_off");
    ExpectShadowsBesideEveryPiece(off, Render(1, 1, "started_off_turned_on"));
}


// ---- the training ground's wall ------------------------------------------

// Where the pointing drill's first exercise stands its wall: across the line
// from the throwing circle (0, 0, 6) to the ring 6 m away, 1.5 m before the
// ring, its long side square to that line.
const Ogre::Vector3 kWallPlace(0.0f, 0.2f, 1.5f);

// What a face of the wall shows: its pixels' mean grey and their spread (the
// stone's courses and grain), and the share drawn at full strength.
struct FaceRead {
    int pixels = 0;
    double mean = 0.0, spread = 0.0, burnt = 0.0;
};

class TrainingWallOnWindow : public VenueSettingsOnWindow {
protected:
    static void SetUpTestSuite() {
        StartWith(1, kTraining, false);
        CKEMSceneNode* wall = CKEMSceneGraph::FindNode("mur_entrainement");
        ASSERT_NE(wall, nullptr);
        wall->setPosition(kWallPlace, false);
        wall->SetOrientation(Ogre::Quaternion::IDENTITY, false);
    }

    // The four corners, in the world, of the wall's face whose outward
    // normal is the mesh's own axis `axis` (0 x, 1 y, 2 z) on the `side`
    // (+1 or -1).
    static std::vector<Ogre::Vector3> FaceCorners(int axis, int side) {
        auto* wall = dynamic_cast<CKEMSceneObject*>(CKEMSceneGraph::FindNode("mur_entrainement"));
        const Ogre::Entity* entity = wall ? wall->GetObjectEntityHandle()->GetEntity() : nullptr;
        if (!entity || !entity->getParentSceneNode())
            return {};
        entity->getParentSceneNode()->_update(true, true);
        const Ogre::Affine3 toWorld = entity->getParentSceneNode()->_getFullTransform();
        const Ogre::AxisAlignedBox& box = entity->getBoundingBox();
        const Ogre::Vector3 lo = box.getMinimum(), hi = box.getMaximum();
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
        std::vector<Ogre::Vector3> corners;
        for (int i = 0; i < 4; ++i) {
            Ogre::Vector3 corner;
            corner[axis] = side > 0 ? hi[axis] : lo[axis];
            corner[u] = us[i];
            corner[v] = vs[i];
            corners.push_back(toWorld * corner);
        }
        return corners;
    }

    // The face read over the middle of its picture, clear of its edges.
    static FaceRead ReadFace(const Picture& picture, const std::vector<Ogre::Vector3>& corners) {
        FaceRead read;
        if (corners.size() != 4)
            return read;
        float px[4], py[4], cx = 0.0f, cy = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const Ogre::Vector2 p = OnScreen(corners[i]);
            px[i] = p.x;
            py[i] = p.y;
            cx += 0.25f * p.x;
            cy += 0.25f * p.y;
        }
        for (int i = 0; i < 4; ++i) {
            px[i] = cx + (px[i] - cx) * 0.7f;
            py[i] = cy + (py[i] - cy) * 0.7f;
        }
        auto inside = [&](float x, float y) {
            int sign = 0;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const float cross = (px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]);
                const int s = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
                if (s != 0 && sign != 0 && s != sign)
                    return false;
                if (s != 0)
                    sign = s;
            }
            return true;
        };
        double sum = 0.0, squares = 0.0;
        int burnt = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!inside(x + 0.5f, y + 0.5f))
                    continue;
                const double grey = picture.At(x, y);
                sum += grey;
                squares += grey * grey;
                burnt += picture.BrightestAt(x, y) >= 250.0f;
                ++read.pixels;
            }
        if (read.pixels > 0) {
            read.mean = sum / read.pixels;
            read.spread = std::sqrt(std::max(0.0, squares / read.pixels - read.mean * read.mean));
            read.burnt = double(burnt) / read.pixels;
        }
        return read;
    }
};

// The drill's wall as the views of the drill show it: from the throwing
// circle (its face toward the thrower), from the ring's side (the result's
// view of its far face), close by each end (the result's free camera) and
// from above. Every face shows its stone, neither dark nor one flat colour,
// and none is washed out or burnt white, with shadows on or off and the
// textures of either quality.
TEST_F(TrainingWallOnWindow, EveryFaceOfTheDrillsWallReadsFromTheViewsThatShowIt) {
    const struct {
        const char* name;
        Ogre::Vector3 eye, target;
        int axis, side;
    } views[] = {
        {"circle", {0.4f, 1.4f, 5.5f}, kWallPlace, 2, +1},
        {"ring", {0.6f, 1.2f, -1.5f}, kWallPlace, 2, -1},
        {"right end", {1.5f, 0.6f, 1.7f}, kWallPlace + Ogre::Vector3(0.6f, 0.0f, 0.0f), 0, +1},
        {"left end", {-1.5f, 0.6f, 1.3f}, kWallPlace - Ogre::Vector3(0.6f, 0.0f, 0.0f), 0, -1},
        {"above", {0.3f, 1.6f, 2.0f}, kWallPlace, 1, +1},
    };
    for (const auto& view : views) {
        LookFrom(view.eye, view.target);
        for (const int shadows : {1, 0})
            for (const int quality : {1, 0}) {
                const std::string name = std::string("wall_") + view.name + (shadows ? "_shadows" : "_flat") +
                                         (quality ? "_high" : "_low");
                SCOPED_TRACE(name);
                const FaceRead face = ReadFace(Render(shadows, quality, name.c_str()), FaceCorners(view.axis, view.side));
                std::printf("%s: %d pixels, mean %.1f, spread %.1f, burnt %.3f\n", name.c_str(), face.pixels,
                            face.mean, face.spread, face.burnt);
                ASSERT_GE(face.pixels, 400) << "the face is not in the picture";
                EXPECT_GT(face.mean, 50.0) << "the face is dark";
                EXPECT_LT(face.mean, 200.0) << "the face is washed out";
                EXPECT_LT(face.burnt, 0.02) << "the face is burnt white";
                EXPECT_GT(face.spread, 6.0) << "the face is one flat colour";
            }
    }
    LookFrom(kCameraPlace, kCameraTarget);
}
