// The throw-control panel on OGRE without a display, with the game's staged
// overlay scripts, materials and pictures, and the panel's windows on CEGUI's Null renderer.
// Mouse events are fired on the windows, so the subscriptions are exercised.
#include "HudTestUtil.h"
#include "OgreHeadless.h"

#include <CAimGuide.h>
#include <CBall.h>
#include <CHUDMatch.h>
#include <CHUDMgr.h>
#include <CHudGameSource.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <LaunchSet.h>
#include <Team.h>

#include <CEGUI/InputEvent.h>

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the panel's questions about the match from public fields each test sets, and keeps what
// the panel does back to it: published counts SetShootOptions calls, placed and selected keep the
// last player set and index chosen, cameraState the last camera state, zoom the factor written,
// freeCameraResets the resets asked for.
class PanelGame : public CHudGameSource {
public:
    int32_t GetKind() const override { return KIND_MATCH; }
    bool HasMatchState() const override { return true; }
    // Any side other than 0 or 1 gives null, so a bad side index never reads past the two-entry
    // teams array.
    Team* GetTeam(int32_t side) const override { return side == 0 || side == 1 ? teams[side] : nullptr; }
    int32_t GetScore(int32_t) const override { return 0; }
    int32_t GetSideToPlay() const override { return 0; }
    int32_t GetSuccessfulThrows() const override { return 0; }
    int32_t GetThrowsMade() const override { return 0; }
    CPlayer* GetCurrentPlayer() const override { return thrower; }
    LaunchSet* GetLaunchSet() const override { return launch; }
    CAimGuide* GetAimGuide() const override { return guide; }
    Terrain* GetTerrain() const override { return nullptr; }
    const std::vector<CBall*>& GetBalls() const override { return balls; }
    bool IsTargetBallThrown() const override { return true; }
    bool IsLocalHumanTurn() const override { return localTurn; }

    // Tests zero published before an action and then expect 0 when the panel ignored it or 1 when
    // it published the options once.
    void SetShootOptions() override { ++published; }
    void SetCurrentPlayer(CPlayer* player) override { placed = player; }
    void SelectTeamPlayer(uint32_t index) override { selected = static_cast<int32_t>(index); }
    void UpdateMatchCamera(int32_t state) override { cameraState = state; }
    int32_t GetRemainingBalls() const override { return remaining; }
    float GetZoomFactor() const override { return zoom; }
    void SetZoomFactor(float value) override { zoom = value; }
    void ResetFreeCamera() override { ++freeCameraResets; }
    int32_t GetPlayersPerTeam() const override { return perTeam; }

    Team* teams[2] = {nullptr, nullptr};
    CPlayer* thrower = nullptr;
    LaunchSet* launch = nullptr;
    CAimGuide* guide = nullptr;
    std::vector<CBall*> balls;
    // Setting localTurn to false is how the tests make it another side's or the computer's turn.
    bool localTurn = true;
    int published = 0;
    CPlayer* placed = nullptr;
    int32_t selected = -1;
    int32_t cameraState = 0;
    // remaining and perTeam start at 3; the zoom and player-frame tests lower them per case.
    int32_t remaining = 3;
    float zoom = 1.0f;
    int freeCameraResets = 0;
    int32_t perTeam = 3;
};

// The panel reads time through CHUDMatch::sClock, which SetUp points at TestClock; tests move gNow
// by hand, so the chaser advances only when a test adds to it and two calls with no change in
// between see the same time.
int64_t gNow = 1000;
int64_t TestClock() { return gNow; }

class ThrowPanelTest : public HudGuiTest {
protected:
    // The OverlaySystem is created before the staged media load because overlay scripts need
    // OGRE's overlay manager, which that object sets up; the load's error text is kept rather than
    // asserted so each test fails in SetUp with the message.
    static void SetUpTestSuite()
    {
        sOverlaySystem = new Ogre::OverlaySystem();
        sMediaError = LoadStagedOverlays("ThrowPanelTest");
    }
    static void TearDownTestSuite()
    {
        // The test resource group goes before the overlay system is deleted, undoing
        // SetUpTestSuite in reverse.
        Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup("ThrowPanelTest");
        delete sOverlaySystem;
        sOverlaySystem = nullptr;
    }

    void SetUp() override
    {
        // An empty string means the staged media loaded; any other text stops the test before a
        // panel is built.
        ASSERT_EQ(sMediaError, "");
        HudGuiTest::SetUp();
        CHUDMgr::InitOverlayStates();
        // The real clock is saved here and put back in TearDown so later suites read real time
        // again.
        sRealClock = CHUDMatch::sClock;
        CHUDMatch::sClock = TestClock;
        gNow = 1000;
        mGuide.reset(new CAimGuide());
        // Minimum, default and maximum angles of 10, 30 and 60 degrees are the values the angle
        // buttons are expected to set for presets 1, 2 and 3.
        mGuide->mAngleMin = 10.0f;
        mGuide->mDefaultAngle = 30.0f;
        mGuide->mAngleMax = 60.0f;
        mGuide->mLaunchAngle = 30.0f;
        mGuide->mAimPoint = Ogre::Vector3(6.0f, 0.02f, 0.0f);
        mLaunch.reset(new LaunchSet(mGuide.get()));
        // Step 1 is where the thrower still aims: the mode test shows step 2 blocks a mode switch,
        // and the start-hover test shows steps 1 and 4 allow hover while 5 does not.
        mLaunch->mStep = 1;
        mBall.reset(new CBall(CBall::KIND_BALL, nullptr));
        // This ball's mEffect is where the spin button writes and what Refresh is expected to
        // clear.
        mLaunch->mBall = mBall.get();
        mThrower.reset(new CPlayer("Aurele"));
        mTeam.reset(new Team("T"));
        mTeam->mPlayers = {mThrower.get()};
        // Both sides share one team, so whichever side the panel asks about it finds the same
        // thrower.
        mGame.teams[0] = mGame.teams[1] = mTeam.get();
        mGame.thrower = mThrower.get();
        mGame.launch = mLaunch.get();
        mGame.guide = mGuide.get();
    }
    void TearDown() override
    {
        // The panel is destroyed first, before the launch set and guide it was refreshed with, so
        // none of its windows can act on freed objects.
        mPanel.reset();
        mLaunch.reset();
        mGuide.reset();
        CHUDMatch::sClock = sRealClock;
        // CHUDMgr::Destroy clears the overlay state InitOverlayStates made in SetUp, so each test
        // starts from fresh overlays.
        CHUDMgr::Destroy();
        HudGuiTest::TearDown();
    }

    // The panel for a new throw of a thrower in `mode`.
    CHUDMatch& Start(int32_t mode)
    {
        mThrower->mThrowMode = mode;
        // Resetting the pointer destroys the previous case's panel before a new one subscribes to
        // the same windows.
        mPanel.reset(new CHUDMatch());
        mPanel->Refresh(&mGame);
        // Forcing no angle and the given mode after Refresh makes every test begin from the same
        // panel state, whatever Refresh derived from the guide.
        mPanel->mAngleChoice = 0;
        mPanel->mThrowMode = mode;
        return *mPanel;
    }

    // The event is fired straight on the named window with no pointer position, so only the
    // handler subscribed there runs; the ASSERT returns from Fire alone, not from the test.
    static void Fire(const char* window, const CEGUI::String& event)
    {
        CEGUI::Window* target = Window(window);
        ASSERT_NE(target, nullptr) << window;
        CEGUI::MouseEventArgs args(target);
        target->fireEvent(event, args);
    }
    // A click here is a button press; the panel's option buttons answer on press, while the zoom
    // buttons are driven with EventMouseClick.
    static void Click(const char* window) { Fire(window, CEGUI::Window::EventMouseButtonDown); }

    static Ogre::OverlayElement* Element(const std::string& name)
    {
        return Ogre::OverlayManager::getSingleton().getOverlayElement(name);
    }
    static std::string MaterialOf(const std::string& name) { return Element(name)->getMaterialName(); }
    static std::string Text(const char* window) { return Window(window)->getText().c_str(); }
    // Reads the colour blend of texture unit 0 in pass 0 of technique 0, the unit the tint helpers
    // change.
    static const Ogre::LayerBlendModeEx& BlendOf(const std::string& name)
    {
        return Element(name)->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getColourBlendMode();
    }
    // A hover or chaser tint is a manual blend of the texture half-way (factor 0.5) into the given
    // colour; the one-argument overload only checks that some manual blend is on.
    static bool Tinted(const std::string& name, const Ogre::ColourValue& colour)
    {
        const Ogre::LayerBlendModeEx& mode = BlendOf(name);
        return mode.operation == Ogre::LBX_BLEND_MANUAL && mode.colourArg2 == colour && mode.factor == 0.5f;
    }
    static bool Tinted(const std::string& name) { return BlendOf(name).operation == Ogre::LBX_BLEND_MANUAL; }

    static Ogre::OverlaySystem* sOverlaySystem;
    static std::string sMediaError;
    // Not static despite its prefix: each test's fixture keeps its own saved clock.
    int64_t (*sRealClock)() = nullptr;
    PanelGame mGame;
    std::unique_ptr<CAimGuide> mGuide;
    std::unique_ptr<LaunchSet> mLaunch;
    std::unique_ptr<CBall> mBall;
    std::unique_ptr<CPlayer> mThrower;
    std::unique_ptr<Team> mTeam;
    std::unique_ptr<CHUDMatch> mPanel;
};

Ogre::OverlaySystem* ThrowPanelTest::sOverlaySystem = nullptr;
std::string ThrowPanelTest::sMediaError;

TEST_F(ThrowPanelTest, RefreshDrawsTheThrowersModeWithStartDisabled)
{
    struct Case {
        int32_t mode;
        const char* chosenElement;
        const char* chosenMaterial;
        bool angle1Visible;
        const char* angle3;
        const char* labels[3];
    };
    const Case cases[] = {
        {CPlayer::THROW_POINTING, "Hud_pointer", "HUD/Hud_pointer_S", true, "HUD/Hud_angle3",
         {"BTN_ROLL", "BTN_NORMAL", "BTN_PLUMB"}},
        {CPlayer::THROW_SHOOTING, "Hud_tirer", "HUD/Hud_tirer_S", false, "HUD/Hud_angle3_tir",
         {nullptr, "BTN_NORMAL", "BTN_JUMP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The ball is given a spin before Start so the check that Refresh leaves it at none means
        // something.
        mBall->mEffect = CBall::EFFECT_SIDE_LEFT;
        mGame.published = 0;
        CHUDMatch& panel = Start(c.mode);

        EXPECT_EQ(panel.mThrowMode, c.mode);
        EXPECT_EQ(MaterialOf(c.chosenElement), c.chosenMaterial);
        EXPECT_EQ(Element("Hud_angle1")->isVisible(), c.angle1Visible);
        EXPECT_EQ(MaterialOf("Hud_angle3"), c.angle3);
        const char* labels[3] = {"TextAngle1", "TextAngle2", "TextAngle3"};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Text(labels[k]), c.labels[k] ? GetText(c.labels[k]) : " ") << labels[k];
        EXPECT_EQ(Text("TextEffects"), GetText("BTN_EFFECTS"));
        EXPECT_EQ(MaterialOf("Hud_start"), "HUD/Hud_start_disabled");
        EXPECT_FALSE(panel.mStartEnabled);
        EXPECT_EQ(MaterialOf("Hud_effet"), "HUD/Hud_effet_nul");
        EXPECT_EQ(mBall->mEffect, CBall::EFFECT_NONE);
        EXPECT_TRUE(panel.mBlinkOn);
        EXPECT_FALSE(panel.mLocked);
        EXPECT_GE(mGame.published, 1);
    }
}

TEST_F(ThrowPanelTest, ModeButtonsSwitchTheThrowerOnlyAtTheAimingStep)
{
    CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
    panel.mAngleChoice = 1;

    // At step 1 the click switches the thrower, hands him back to SetCurrentPlayer, and moves
    // choice 1 to 2 because angle 1 is hidden while shooting.
    Click("BtnShooter");
    EXPECT_EQ(mThrower->mThrowMode, CPlayer::THROW_SHOOTING);
    EXPECT_EQ(mGame.placed, mThrower.get());
    EXPECT_EQ(panel.mAngleChoice, 2);   // angle 1 is not offered while shooting
    EXPECT_EQ(MaterialOf("Hud_tirer"), "HUD/Hud_tirer_S");
    EXPECT_EQ(MaterialOf("Hud_pointer"), "HUD/Hud_pointer");
    EXPECT_FALSE(Element("Hud_angle1")->isVisible());
    EXPECT_EQ(MaterialOf("Hud_angle2"), "HUD/Hud_angle2_S");

    Click("BtnPointer");
    EXPECT_EQ(mThrower->mThrowMode, CPlayer::THROW_POINTING);
    EXPECT_EQ(MaterialOf("Hud_pointer"), "HUD/Hud_pointer_S");
    EXPECT_EQ(Text("TextAngle1"), GetText("BTN_ROLL"));
    EXPECT_EQ(Text("TextAngle2"), GetText("BTN_NORMAL"));
    EXPECT_EQ(Text("TextAngle3"), GetText("BTN_PLUMB"));

    // Once the throw is under way only the mirror changes, and the next
    // refresh puts it back.
    mGame.placed = nullptr;
    mLaunch->mStep = 2;
    Click("BtnShooter");
    EXPECT_EQ(mThrower->mThrowMode, CPlayer::THROW_POINTING);
    EXPECT_EQ(mGame.placed, nullptr);
    EXPECT_EQ(panel.mThrowMode, CPlayer::THROW_SHOOTING);
    // RefreshAngleButtons takes the mode from the thrower again, undoing the panel's own mirror.
    panel.RefreshAngleButtons();
    EXPECT_EQ(panel.mThrowMode, CPlayer::THROW_POINTING);
    EXPECT_EQ(MaterialOf("Hud_pointer"), "HUD/Hud_pointer_S");
}

TEST_F(ThrowPanelTest, AngleButtonsSetThePresetAndItsSpeed)
{
    struct Case {
        int32_t mode;
        const char* button;
        int32_t choice;       // 0: the click is ignored
        float angle;
        const char* element;
        const char* material;
    };
    const Case cases[] = {
        {CPlayer::THROW_POINTING, "BtnAngle1", 1, 10.0f, "Hud_angle1", "HUD/Hud_angle1_S"},
        {CPlayer::THROW_POINTING, "BtnAngle2", 2, 30.0f, "Hud_angle2", "HUD/Hud_angle2_S"},
        {CPlayer::THROW_POINTING, "BtnAngle3", 3, 60.0f, "Hud_angle3", "HUD/Hud_angle3_S"},
        {CPlayer::THROW_SHOOTING, "BtnAngle1", 0, 30.0f, "Hud_angle1", "HUD/Hud_angle1"},
        {CPlayer::THROW_SHOOTING, "BtnAngle3", 3, 60.0f, "Hud_angle3", "HUD/Hud_angle3_tir_S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " mode " + std::to_string(c.mode));
        // Angle and estimate flag are reset each case so the checks show only this click's effect;
        // the ignored shooting click must leave the angle at 30.
        mGuide->mLaunchAngle = 30.0f;
        mGuide->mEstimateNeeded = false;
        CHUDMatch& panel = Start(c.mode);
        mGame.published = 0;

        Click(c.button);
        EXPECT_EQ(panel.mAngleChoice, c.choice);
        EXPECT_EQ(mGuide->mLaunchAngle, c.angle);
        EXPECT_EQ(MaterialOf(c.element), c.material);
        if (c.choice) {
            // The speed the click sets is the guide's SpeedToAimPoint for the chosen angle; for 60
            // degrees it must equal SpeedToAimPoint(60).
            EXPECT_FLOAT_EQ(mGuide->mLaunchSpeed, mGuide->SpeedToAimPoint(c.angle));
            EXPECT_TRUE(mGuide->mEstimateNeeded);
            EXPECT_EQ(mGame.published, 1);
        } else {
            EXPECT_EQ(mGame.published, 0);
        }
    }
}

TEST_F(ThrowPanelTest, OptionButtonsIgnoreOtherTurnsAndALockedPanel)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
        // With false it is not the local turn; with true it is the local turn but the panel is
        // locked: each must ignore the mode, angle and spin buttons.
        mGame.localTurn = locked;   // a locked panel on the local turn, or the computer's turn
        panel.mLocked = locked;
        mGame.published = 0;
        for (const char* button : {"BtnShooter", "BtnAngle3", "BtnEffet"})
            Click(button);
        EXPECT_EQ(mThrower->mThrowMode, CPlayer::THROW_POINTING);
        EXPECT_EQ(panel.mAngleChoice, 0);
        EXPECT_EQ(panel.mSpin, 0);
        EXPECT_EQ(mGame.published, 0);
    }
}

TEST_F(ThrowPanelTest, SpinCyclesThroughLeftCentreRightAndNone)
{
    // From no spin, each press moves 0 to 2, 2 to 1, 1 to 3 and 3 back to 0, writing the same
    // value to the ball and showing the matching picture.
    CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
    const struct {
        int32_t spin;
        const char* material;
    } steps[] = {{2, "HUD/Hud_effet_gauche"}, {1, "HUD/Hud_effet_centre"}, {3, "HUD/Hud_effet_droit"},
                 {0, "HUD/Hud_effet_nul"}};
    for (const auto& step : steps) {
        Click("BtnEffet");
        EXPECT_EQ(panel.mSpin, step.spin);
        EXPECT_EQ(mBall->mEffect, step.spin);
        EXPECT_EQ(MaterialOf("Hud_effet"), step.material);
    }
    // With no ball in the launch set only the panel changes.
    mLaunch->mBall = nullptr;
    Click("BtnEffet");
    EXPECT_EQ(panel.mSpin, 2);
    EXPECT_EQ(MaterialOf("Hud_effet"), "HUD/Hud_effet_gauche");
}

TEST_F(ThrowPanelTest, PlayerFramesSelectOnlyPlayersTheSideHas)
{
    const struct {
        int32_t perTeam;
        const char* frame;
        int32_t index;
    } cases[] = {
        {3, "infosP1", 0}, {3, "infosP2", 1}, {3, "infosP3", 2},
        {2, "infosP2", 1}, {2, "infosP3", 0}, {1, "infosP2", 0},
    };
    Start(CPlayer::THROW_POINTING);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " of " + std::to_string(c.perTeam));
        mGame.perTeam = c.perTeam;
        mGame.selected = -1;
        Click(c.frame);
        EXPECT_EQ(mGame.selected, c.index);
    }
}

TEST_F(ThrowPanelTest, RadarArrowsTurnWhilePressedOnAnyTurn)
{
    CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
    // The arrows must work on another side's turn with the panel locked, unlike the option
    // buttons.
    mGame.localTurn = false;
    panel.mLocked = true;
    const struct {
        const char* button;
        const char* element;
        int request;
        const char* pressed;
        const char* released;
    } arrows[] = {{"BtnLeft", "HUD/Radar/fleches/G", -1, "HUD/Radar/Fleche_G_S", "HUD/Radar/Fleche_G"},
                  {"BtnRight", "HUD/Radar/fleches/D", 1, "HUD/Radar/Fleche_D_S", "HUD/Radar/Fleche_D"}};
    for (const auto& arrow : arrows) {
        SCOPED_TRACE(arrow.button);
        Fire(arrow.button, CEGUI::Window::EventMouseButtonDown);
        EXPECT_EQ(mGuide->mTurnRequest, arrow.request);
        EXPECT_EQ(MaterialOf(arrow.element), arrow.pressed);
        // Non-zero speeds are set while held so the release can be seen to zero both.
        mGuide->mTurnSpeed = 0.7f;
        mGuide->mDistanceSpeed = 0.3f;
        Fire(arrow.button, CEGUI::Window::EventMouseButtonUp);
        EXPECT_EQ(mGuide->mTurnRequest, 0);
        EXPECT_EQ(mGuide->mTurnSpeed, 0.0f);
        EXPECT_EQ(mGuide->mDistanceSpeed, 0.0f);
        EXPECT_EQ(MaterialOf(arrow.element), arrow.released);
    }
}

TEST_F(ThrowPanelTest, ZoomOnlyOnTheLocalTurnWithABallLeftAndBackAlways)
{
    const struct {
        bool localTurn;
        int32_t remaining;
        float zoom;
    } cases[] = {{true, 1, 3.0f}, {false, 3, 1.0f}, {true, 0, 1.0f}};
    Start(CPlayer::THROW_POINTING);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.localTurn) + " " + std::to_string(c.remaining));
        mGame.zoom = 1.0f;
        mGame.cameraState = 0;
        mGame.localTurn = c.localTurn;
        mGame.remaining = c.remaining;
        mGuide->mAxisShown = true;
        Fire("BtnCamPlus", CEGUI::Window::EventMouseClick);
        EXPECT_EQ(mGame.zoom, c.zoom);
        EXPECT_EQ(mGame.cameraState, c.zoom == 3.0f ? 2 : 0);
        EXPECT_EQ(mGuide->mAxisShown, c.zoom != 3.0f);
        if (c.zoom == 3.0f) {
            EXPECT_TRUE(CHUDMgr::sZoomGroup->GetOverlays().front()->isVisible());
        }

        // The zoom-out is fired on a non-local turn to show it works on any turn: zoom back to 1,
        // camera state 1, a free-camera reset and the launch buttons shown.
        mGame.localTurn = false;
        Fire("BtnCamMoins", CEGUI::Window::EventMouseClick);
        EXPECT_EQ(mGame.zoom, 1.0f);
        EXPECT_EQ(mGame.cameraState, 1);
        EXPECT_GE(mGame.freeCameraResets, 1);
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("HUD/Hud_lancer_boutons")->isVisible());
    }
}

TEST_F(ThrowPanelTest, HoverTintsThePictureUnderTheButtonAndStopsTheChaser)
{
    const struct {
        const char* button;
        const char* picture;
        float zoom;
        bool tinted;
    } cases[] = {
        {"BtnShooter", "Hud_tirer", 1.0f, true},
        {"BtnAngle2", "Hud_angle2", 1.0f, true},
        {"BtnEffet", "Hud_effet", 1.0f, true},
        {"BtnLeft", "HUD/Radar/fleches/G", 1.0f, true},
        {"BtnCamPlus", "HUD/Radar/cameraPlus", 1.0f, true},
        {"BtnCamPlus", "HUD/Radar/cameraPlus", 3.0f, false},
        {"BtnCamMoins", "HUD/Radar/cameraMoins", 1.0f, false},
        {"BtnCamMoins", "HUD/Radar/cameraMoins", 3.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " zoom " + std::to_string(c.zoom));
        CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
        mGame.zoom = c.zoom;
        Fire(c.button, CEGUI::Window::EventMouseEntersSurface);
        EXPECT_EQ(Tinted(c.picture, CHUDMatch::kHoverColour), c.tinted);
        // Entering any button stops the angle chaser; leaving starts it again because no angle has
        // been chosen.
        EXPECT_FALSE(panel.mBlinkOn);
        Fire(c.button, CEGUI::Window::EventMouseLeavesSurface);
        EXPECT_FALSE(Tinted(c.picture));
        EXPECT_TRUE(panel.mBlinkOn);   // no angle chosen yet
    }
}

TEST_F(ThrowPanelTest, StartHoverNeedsAnAngleAndABallStillInHand)
{
    const struct {
        int32_t angle;
        int32_t step;
        bool hover;
    } cases[] = {{0, 1, false}, {2, 1, true}, {2, 4, true}, {2, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " at step " + std::to_string(c.step));
        CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
        panel.mAngleChoice = c.angle;
        mLaunch->mStep = c.step;
        Fire("BtnStart", CEGUI::Window::EventMouseEntersSurface);
        EXPECT_EQ(panel.mStartHover, c.hover);
        Fire("BtnStart", CEGUI::Window::EventMouseLeavesSurface);
        EXPECT_FALSE(panel.mStartHover);
    }
}

TEST_F(ThrowPanelTest, ChaserStepsOncePerSecondOverTheOfferedAngles)
{
    const struct {
        int32_t mode;
        std::vector<int> lit;   // angle picture tinted at each step
    } cases[] = {{CPlayer::THROW_POINTING, {1, 2, 3, 1}}, {CPlayer::THROW_SHOOTING, {2, 3, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CHUDMatch& panel = Start(c.mode);
        for (int lit : c.lit) {
            // One tick of the test clock is one chaser step here; the second call below, with no
            // tick, must leave the same picture lit.
            ++gNow;
            panel.BlinkAngleButtons();
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(Tinted("Hud_angle" + std::to_string(k), CHUDMatch::kChaserColour), k == lit)
                    << "picture " << k << " at step lit " << lit;
            // Within the same second nothing moves.
            panel.BlinkAngleButtons();
            EXPECT_TRUE(Tinted("Hud_angle" + std::to_string(lit), CHUDMatch::kChaserColour));
        }
    }
}

TEST_F(ThrowPanelTest, StartButtonRedrawsOnlyOnAChangeOfState)
{
    CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
    // Armed shows the animated picture untinted; disarmed shows the disabled one.
    panel.SetStartButtonState(true);
    EXPECT_EQ(MaterialOf("Hud_start"), "HUD/Hud_start_anim");
    EXPECT_FALSE(Tinted("Hud_start"));
    panel.SetStartButtonState(false);
    EXPECT_EQ(MaterialOf("Hud_start"), "HUD/Hud_start_disabled");

    // The picture redrawn from elsewhere: a second "disabled" leaves it alone.
    SetOverlayMaterial("Hud_start", "HUD/Hud_start_anim");
    CHUDMatch::UntintPicture("Hud_start");
    panel.SetStartButtonState(false);
    EXPECT_EQ(MaterialOf("Hud_start"), "HUD/Hud_start_anim");
    EXPECT_FALSE(Tinted("Hud_start"));
}

TEST_F(ThrowPanelTest, OtherTurnsMirrorTheOptionsChosenElsewhere)
{
    const struct {
        float angle;
        int32_t choice;
        const char* element;
        const char* material;
    } cases[] = {{10.0f, 1, "Hud_angle1", "HUD/Hud_angle1_S"},
                 {60.0f, 3, "Hud_angle3", "HUD/Hud_angle3_S"},
                 {42.5f, 2, "Hud_angle2", "HUD/Hud_angle2_S"}};
    // On a non-local turn the panel mirrors the guide's angle and the ball's spin rather than
    // taking clicks.
    mGame.localTurn = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        mGuide->mLaunchAngle = c.angle;
        // The effect is set before and again after Start because Refresh clears it, as the first
        // test shows.
        mBall->mEffect = CBall::EFFECT_SIDE_RIGHT;
        CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
        mBall->mEffect = CBall::EFFECT_SIDE_RIGHT;
        // SyncAngleFromAim maps 10 to choice 1, 60 to 3 and 42.5 to 2, and copies the ball's right
        // spin into mSpin and its picture.
        panel.SyncAngleFromAim();
        EXPECT_EQ(panel.mAngleChoice, c.choice);
        EXPECT_EQ(MaterialOf(c.element), c.material);
        EXPECT_EQ(panel.mSpin, CBall::EFFECT_SIDE_RIGHT);
        EXPECT_EQ(MaterialOf("Hud_effet"), "HUD/Hud_effet_droit");
    }
    // The mode is redrawn at every call on such a turn.
    SetOverlayMaterial("Hud_pointer", "HUD/Hud_pointer");
    mPanel->RefreshAngleButtons();
    EXPECT_EQ(MaterialOf("Hud_pointer"), "HUD/Hud_pointer_S");
}

TEST_F(ThrowPanelTest, TintingAFlatColourNeverDrawsTheMissingTexture)
{
    // A picture of one flat colour has no texture: its unit's texture source
    // would be OGRE's warning stripes.
    Ogre::MaterialPtr flat = Ogre::MaterialManager::getSingleton().create("ThrowPanelTest/Flat", "ThrowPanelTest");
    Ogre::TextureUnitState* unit = flat->getTechnique(0)->getPass(0)->createTextureUnitState();
    const Ogre::ColourValue own(0.2f, 0.6f, 0.2f);
    unit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, own);
    Element("HUD/Radar/cameraPlus")->setMaterial(flat);

    CHUDMatch::TintPicture("HUD/Radar/cameraPlus", CHUDMatch::kHoverColour);
    // Tinting a flat-colour unit must blend manually with neither source taken from a texture.
    EXPECT_EQ(unit->getColourBlendMode().operation, Ogre::LBX_BLEND_MANUAL);
    EXPECT_NE(unit->getColourBlendMode().source1, Ogre::LBS_TEXTURE);
    EXPECT_NE(unit->getColourBlendMode().source2, Ogre::LBS_TEXTURE);
    CHUDMatch::UntintPicture("HUD/Radar/cameraPlus");
    // Untinting restores the unit's own operation: source 1 manual with its own green colour.
    EXPECT_EQ(unit->getColourBlendMode().operation, Ogre::LBX_SOURCE1);
    EXPECT_EQ(unit->getColourBlendMode().source1, Ogre::LBS_MANUAL);
    EXPECT_EQ(unit->getColourBlendMode().colourArg1, own);

    // A picture with a texture blends it half-way into the colour and goes back to modulation.
    CHUDMatch::TintPicture("Hud_effet", CHUDMatch::kHoverColour);
    EXPECT_TRUE(Tinted("Hud_effet", CHUDMatch::kHoverColour));
    EXPECT_EQ(BlendOf("Hud_effet").source1, Ogre::LBS_TEXTURE);
    CHUDMatch::UntintPicture("Hud_effet");
    EXPECT_EQ(BlendOf("Hud_effet").operation, Ogre::LBX_MODULATE);
}

}  // namespace

namespace {

TEST_F(ThrowPanelTest, WindowsThatOutliveThePanelNoLongerCallIt)
{
    Start(CPlayer::THROW_POINTING);
    // The panel is destroyed while its windows remain; a press on an angle button or an arrow must
    // then change neither the guide's angle nor its turn request.
    mPanel.reset();
    mGuide->mLaunchAngle = 30.0f;
    Click("BtnAngle3");
    Fire("BtnLeft", CEGUI::Window::EventMouseButtonDown);
    EXPECT_EQ(mGuide->mLaunchAngle, 30.0f);
    EXPECT_EQ(mGuide->mTurnRequest, 0);
}

}  // namespace

namespace {

// The pointer and left button the GUI reads each frame, as the input
// channels give them.
struct PanelPointer {
    // Static so the plain function pointers in the input hooks can read them; SetUp resets them
    // for each test.
    static inline float x = 0.0f, y = 0.0f;
    static inline bool down = false;
    static bool Position(float& outX, float& outY)
    {
        outX = x;
        outY = y;
        return true;
    }
    // Reports a non-zero level only for the left-button channel while down is set, and zero for
    // every other channel.
    static uint16_t Channel(int channel) { return channel == CGUIMgr::CHANNEL_MOUSE_LEFT && down ? 0x00FF : 0; }
};

// The panel on the game's match layout, with the pointer and the button
// going through the GUI's frame as in play.
class StartButtonTest : public ThrowPanelTest {
protected:
    void SetUp() override
    {
        ThrowPanelTest::SetUp();
        // The game's scheme and match layout are loaded so window sizes and positions are the real
        // ones PointAt measures.
        ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
        ASSERT_TRUE(gGUIMgr.LoadLayout("QuickMatchLayouts.layout"));
        // The GUI's input hooks are swapped for PanelPointer and restored in TearDown, so later
        // tests read real input again.
        mSavedHooks = CGUIMgr::InputHooks();
        CGUIMgr::InputHooks() = {&PanelPointer::Position, &PanelPointer::Channel};
        PanelPointer::x = PanelPointer::y = 0.5f;
        PanelPointer::down = false;
        // One frame lets the GUI read the centred pointer with the button up before a test moves
        // anything.
        Frame();
    }
    void TearDown() override
    {
        CGUIMgr::InputHooks() = mSavedHooks;
        ThrowPanelTest::TearDown();
    }
    // Each frame is one GUI update reading pointer and button through the hooks.
    static void Frame() { gGUIMgr.Update(); }
    // The pointer goes to the window's centre, nudged by `dx` pixels.
    static void PointAt(const char* window, float dx = 0.0f)
    {
        // The window's centre in pixels is divided by the display size, since Position reports a
        // fraction of the display; a window spanning 100 to 200 px on an 800 px display gives x =
        // 150 / 800 = 0.1875, or 151 / 800 with dx = 1.
        const CEGUI::Rectf area = Window(window)->getUnclippedOuterRect().get();
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        PanelPointer::x = ((area.d_min.d_x + area.d_max.d_x) * 0.5f + dx) / display.d_width;
        PanelPointer::y = (area.d_min.d_y + area.d_max.d_y) * 0.5f / display.d_height;
        Frame();
    }
    static void ClickHere()
    {
        // Press and release fall in separate frames so the GUI sees the button go down and then
        // up.
        PanelPointer::down = true;
        Frame();
        PanelPointer::down = false;
        Frame();
    }

    CGUIInputHooks mSavedHooks;
};

// Every press on a start button drawn armed must start the throw: the start
// counts as hovered wherever the pointer stands on it (come after the angle,
// or resting there while the panel was hidden and shown again), and never
// where it is not to be pressed (the panel hidden, no angle, the ball gone).
TEST_F(StartButtonTest, TheStartAnswersWhereverThePointerStands)
{
    enum Path { ENTERS_AFTER_THE_ANGLE, STILL_WHILE_THE_PANEL_CAME_BACK, PANEL_HIDDEN, NO_ANGLE, BALL_GONE };
    const struct {
        const char* name;
        Path path;
        bool hover;
    } cases[] = {
        {"enters after the angle", ENTERS_AFTER_THE_ANGLE, true},
        {"still while the panel came back", STILL_WHILE_THE_PANEL_CAME_BACK, true},
        {"panel hidden", PANEL_HIDDEN, false},
        {"no angle", NO_ANGLE, false},
        {"ball gone", BALL_GONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
        mLaunch->mStep = 1;
        // The angle is chosen by a real press through the GUI frame, except on the no-angle path.
        PointAt("BtnAngle2");
        if (c.path != NO_ANGLE)
            ClickHere();
        EXPECT_EQ(panel.mAngleChoice, c.path == NO_ANGLE ? 0 : 2);
        PointAt("BtnStart");
        if (c.path == STILL_WHILE_THE_PANEL_CAME_BACK || c.path == PANEL_HIDDEN) {
            // The pause takes the panel away; the hand rests on the mouse.
            gGUIMgr.Show("FrameButtons", false);
            PointAt("BtnStart", 1.0f);
            if (c.path == STILL_WHILE_THE_PANEL_CAME_BACK) {
                gGUIMgr.Show("FrameButtons", true);
                Frame();
            }
        }
        if (c.path == BALL_GONE)
            mLaunch->mStep = 5;
        // FollowStartButton must decide hover from where the pointer stands, not from an entry
        // event.
        panel.FollowStartButton();
        EXPECT_EQ(panel.mStartHover, c.hover);
        // The panel is shown again and the pointer moved off the start button so the next case
        // starts away from it.
        gGUIMgr.Show("FrameButtons", true);
        PointAt("BtnEffet");
    }
}

// A gauge that starts over says why until it runs again; the text is
// written only when it changes.
TEST_F(StartButtonTest, AGaugeThatStartsOverSaysWhy)
{
    CHUDMatch& panel = Start(CPlayer::THROW_POINTING);
    CEGUI::Window* notice = Window("TextThrowOutcome");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    const struct {
        int32_t cause;
        const char* key;
    } cases[] = {{LaunchSet::RESTART_TOO_SOON, "GAUGE_TOO_SOON"},
                 {LaunchSet::RESTART_PAST_TOP, "GAUGE_PAST_TOP"},
                 {LaunchSet::RESTART_NONE, nullptr}};
    for (const auto& c : cases) {
        // Too-soon and past-top each show their text; RESTART_NONE hides the notice.
        panel.SayGaugeRestart(c.cause);
        EXPECT_EQ(notice->isVisible(), c.key != nullptr) << c.cause;
        if (c.key) {
            EXPECT_EQ(Text("TextThrowOutcome"), GetText(c.key));
        }
    }
    // The same cause twice is no change, so the panel must not rewrite the text a test put there.
    panel.SayGaugeRestart(LaunchSet::RESTART_TOO_SOON);
    notice->setText("kept");
    panel.SayGaugeRestart(LaunchSet::RESTART_TOO_SOON);
    EXPECT_EQ(Text("TextThrowOutcome"), "kept");
    // A new throw takes the notice away.
    panel.Refresh(&mGame);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(ThrowPanelTest, ShippedMediaHoldEveryPictureAndElementThePanelNames)
{
    const char* const materials[] = {
        "HUD/Hud_pointer", "HUD/Hud_pointer_S", "HUD/Hud_tirer", "HUD/Hud_tirer_S", "HUD/Hud_angle1",
        "HUD/Hud_angle1_S", "HUD/Hud_angle2", "HUD/Hud_angle2_S", "HUD/Hud_angle3", "HUD/Hud_angle3_S",
        "HUD/Hud_angle3_tir", "HUD/Hud_angle3_tir_S", "HUD/Hud_effet_nul", "HUD/Hud_effet_centre",
        "HUD/Hud_effet_gauche", "HUD/Hud_effet_droit", "HUD/Hud_start_anim", "HUD/Hud_start_disabled",
        "HUD/Radar/Fleche_G", "HUD/Radar/Fleche_G_S", "HUD/Radar/Fleche_D", "HUD/Radar/Fleche_D_S"};
    for (const char* name : materials) {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
        ASSERT_TRUE(material) << name;
        // Each picture's first texture unit of its first pass is read, the unit the tint helpers
        // blend.
        const Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->getTextureUnitState(0);
        ASSERT_NE(unit, nullptr) << name;
        // A tint blends the texture: each picture must have one, and it must be shipped.
        ASSERT_FALSE(unit->getTextureName().empty()) << name;
        EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("ThrowPanelTest",
                                                                             unit->getTextureName()))
            << unit->getTextureName();
    }
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    // Every overlay element the panel or these tests name must exist in the staged overlay
    // scripts.
    for (const char* element : {"Hud_pointer", "Hud_tirer", "Hud_angle1", "Hud_angle2", "Hud_angle3", "Hud_effet",
                                "Hud_start", "HUD/Radar/fleches/G", "HUD/Radar/fleches/D", "HUD/Radar/cameraPlus",
                                "HUD/Radar/cameraMoins"})
        EXPECT_TRUE(overlays.hasOverlayElement(element)) << element;
}

}  // namespace
