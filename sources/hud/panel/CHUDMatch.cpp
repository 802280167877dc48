/*
 * Draws and drives the match HUD's throw-control panel from the referee's state. Each picture is
 * an overlay element whose look changes in two ways: its material is swapped by name, or the first
 * texture unit of that material is tinted. Labels are language texts set in GUI windows. Refresh
 * resets the panel for each throw and draws the thrower's mode; the Refresh… and SetAngleNState
 * calls redraw with one picture marked chosen, while SyncAngleFromAim copies angle, mode and spin
 * from the aim guide and launch set. BlinkAngleButtons steps a tint across the angle pictures on
 * sClock, and SayGaugeRestart and SayStartWaits share one notice line through ShowNotice.
 */
#include "CHUDMatch.h"

#include "CHudGameSource.h"

#include <CAimGuide.h>
#include <CBall.h>
#include <CGUIMgr.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <GuiText.h>
#include <LaunchSet.h>
#include <Platform.h>
#include <Team.h>

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlayElement.h>

#include <ctime>

namespace {

// Whole seconds from std::time. As the default sClock it makes each chaser step wait at least one
// second, since BlinkAngleButtons needs more than 0.5 between readings.
int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// A label window shows the text of a language key; a null key blanks it
// with one space.
void SetLabel(const char* window, const char* key)
{
    // A window missing from the layout is skipped without a message.
    if (CEGUI::Window* label = gGUIMgr.GetWindow(window))
        GuiSetWindowText(label, key ? GetText(key) : " ");
}

// Walks material, technique 0, pass 0 and texture unit 0, returning null at the first missing or
// empty level, so tinting or untinting a picture that lacks any of these does nothing.
Ogre::TextureUnitState* FirstTextureUnit(const std::string& element)
{
    Ogre::OverlayElement* picture = FindOverlayElement(element);
    if (!picture)
        return nullptr;
    const Ogre::MaterialPtr& material = picture->getMaterial();
    if (!material || material->getNumTechniques() == 0)
        return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        return nullptr;
    Ogre::Pass* pass = technique->getPass(0);
    return pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : nullptr;
}

// Ordered by angle: the index is the angle choice minus one, which BlinkAngleButtons uses to step
// the chaser.
const char* const kAnglePictures[3] = {"Hud_angle1", "Hud_angle2", "Hud_angle3"};

// The line over the panel that says why the power gauge started over.
const char kRestartNotice[] = "TextThrowOutcome";

}  // namespace

// All three are the manual second argument of TintPicture's half-and-half blend: hover for a
// pointed-at button, chaser for the blinking angle, disabled for the start picture.
const Ogre::ColourValue CHUDMatch::kHoverColour(0.0f, 0.21f, 1.0f, 0.2f);
const Ogre::ColourValue CHUDMatch::kChaserColour(1.0f, 0.21f, 0.0f, 0.2f);
const Ogre::ColourValue CHUDMatch::kDisabledColour(0.2f, 0.2f, 0.2f, 0.2f);

int64_t (*CHUDMatch::sClock)() = CalendarSeconds;

// A picture drawn from a texture blends it half-way into the colour. A flat
// colour (a unit with no texture) blends its own colour instead: the texture
// source of such a unit is OGRE's warning texture, whose stripes would show.
void CHUDMatch::TintPicture(const std::string& element, const Ogre::ColourValue& colour)
{
    Ogre::TextureUnitState* unit = FirstTextureUnit(element);
    if (!unit)
        return;
    // A named texture means a textured picture, so the texture is blended with the colour at
    // factor 0.5.
    if (!unit->getTextureName().empty()) {
        unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL,
                                   Ogre::ColourValue::White, colour, 0.5f);
        return;
    }
    const Ogre::LayerBlendModeEx& mode = unit->getColourBlendMode();
    // A flat unit keeps its colour as the first manual argument. After one tint the blend still
    // has a manual first source holding that colour, so tinting again reuses it instead of
    // blending the tint into itself.
    const Ogre::ColourValue own = mode.source1 == Ogre::LBS_MANUAL ? mode.colourArg1 : Ogre::ColourValue::White;
    unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_MANUAL, Ogre::LBS_MANUAL, own, colour, 0.5f);
}

void CHUDMatch::UntintPicture(const std::string& element)
{
    Ogre::TextureUnitState* unit = FirstTextureUnit(element);
    if (!unit)
        return;
    if (!unit->getTextureName().empty()) {
        // Modulate is the plain textured look that the tint replaced.
        unit->setColourOperation(Ogre::LBO_MODULATE);
        return;
    }
    const Ogre::LayerBlendModeEx& mode = unit->getColourBlendMode();
    // A flat unit goes back to showing only its own colour; one whose first source is not manual
    // was never tinted here and is left as it is.
    if (mode.source1 == Ogre::LBS_MANUAL)
        unit->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, mode.colourArg1);
}

CHUDMatch::CHUDMatch()
{
    Subscribe();
    mStartWindow = gGUIMgr.GetWindow("BtnStart");
    // The pointer is cleared when the layout destroys the button; PointerOnStart and
    // WindowOverStart check it before use.
    if (mStartWindow)
        mConnections.push_back(mStartWindow->subscribeEvent(
            CEGUI::Window::EventDestructionStarted, CEGUI::Event::Subscriber([this](const CEGUI::EventArgs&) {
                mStartWindow = nullptr;
                return true;
            })));
    SetLabel("TextEffects", "BTN_EFFECTS");
    // Set to true first because SetStartButtonState redraws only on a change, so this forces the
    // disabled picture to be drawn.
    mStartEnabled = true;
    SetStartButtonState(false);
    mBlinkIndex = 1;
    // Counting from construction, the first chaser step comes once the clock has moved on at least
    // one whole second.
    mBlinkStart = sClock();
}

// False with no game source, so a handler that passed this check may use mGameMaster.
bool CHUDMatch::IsLocalTurn() const { return mGameMaster && mGameMaster->IsLocalHumanTurn(); }

int32_t CHUDMatch::LaunchStep() const
{
    const LaunchSet* launch = mGameMaster ? mGameMaster->GetLaunchSet() : nullptr;
    // Step 0 when there is no game source or no launch set.
    return launch ? launch->mStep : 0;
}

void CHUDMatch::Refresh(CHudGameSource* gameMaster)
{
    mGameMaster = gameMaster;
    mStartHover = false;
    // Both calls clear the notice line; each touches the window only if the shown state changes.
    SayStartWaits(START_WAIT_NONE);
    SayGaugeRestart(LaunchSet::RESTART_NONE);
    mAngleChoice = 0;
    mSpin = 0;
    LaunchSet* launch = mGameMaster ? mGameMaster->GetLaunchSet() : nullptr;
    // The spin is wiped on the ball only once a launch has begun (step not 0) and a ball exists.
    if (launch && launch->mStep != 0 && launch->mBall)
        launch->mBall->mEffect = CBall::EFFECT_NONE;

    SetOverlayMaterial("Hud_effet", "HUD/Hud_effet_nul");
    if (mGameMaster)
        mGameMaster->SetShootOptions();
    SetSpinIcon();
    RefreshRoleButtons();
    RefreshAnglePictures();

    if (mGameMaster && mGameMaster->HasMatchState()) {
        const int32_t side = mGameMaster->GetSideToPlay();
        // Only sides 0 and 1 are looked up; any other side leaves the mode drawn as before.
        const Team* team = side == 0 || side == 1 ? mGameMaster->GetTeam(side) : nullptr;
        const CPlayer* player = team ? team->GetCurrentPlayer() : nullptr;
        if (player) {
            // Differs from the thrower's mode, so the redraw below always happens.
            mThrowMode = player->mThrowMode + 1;
            // On the local human's turn the buttons follow the thrower; otherwise the panel
            // mirrors what the computer or peer set.
            if (mGameMaster->IsLocalHumanTurn()) {
                RefreshAngleButtons();
                SetSpinIcon();
                RefreshAnglePictures();
            } else {
                SyncAngleFromAim();
            }
        }
    }

    // Does nothing if the start picture was already disabled.
    SetStartButtonState(false);
    for (const char* window : {"FrameButtons", "FramePlayerName", "TextLeft", "TextRight"})
        gGUIMgr.Show(window, true);
    // Unlocked so the option buttons take the mouse again.
    mLocked = false;

    // Marks the chosen role picture and draws angle 3 in the mode's variant, with all angles
    // unchosen.
    if (mThrowMode == CPlayer::THROW_SHOOTING) {
        SetOverlayMaterial("Hud_tirer", "HUD/Hud_tirer_S");
        SetOverlayMaterial("Hud_angle1", "HUD/Hud_angle1");
        SetOverlayMaterial("Hud_angle2", "HUD/Hud_angle2");
        SetOverlayMaterial("Hud_angle3", "HUD/Hud_angle3_tir");
    } else {
        SetOverlayMaterial("Hud_pointer", "HUD/Hud_pointer_S");
        SetOverlayMaterial("Hud_angle1", "HUD/Hud_angle1");
        SetOverlayMaterial("Hud_angle2", "HUD/Hud_angle2");
        SetOverlayMaterial("Hud_angle3", "HUD/Hud_angle3");
    }
    SetLabel("TextShoot", "BTN_SHOOT");
    SetLabel("TextPoint", "BTN_POINT");
    DrawModeLabels();

    // The spin picture loses any tint, and the chaser may run again until an angle is chosen or
    // hovered.
    UntintPicture("Hud_effet");
    mBlinkOn = true;
    SetOverlayMaterial("Hud_effet", "HUD/Hud_effet_nul");
}

void CHUDMatch::DrawModeLabels()
{
    // Shooting blanks angle 1's label, since that picture is hidden, and names angle 3 jump
    // instead of plumb.
    const bool shooting = mThrowMode == CPlayer::THROW_SHOOTING;
    SetLabel("TextAngle1", shooting ? nullptr : "BTN_ROLL");
    SetLabel("TextAngle2", "BTN_NORMAL");
    SetLabel("TextAngle3", shooting ? "BTN_JUMP" : "BTN_PLUMB");
}

void CHUDMatch::RefreshAngleButtons()
{
    const CPlayer* thrower = mGameMaster ? mGameMaster->GetCurrentPlayer() : nullptr;
    // Redraws when the thrower's mode differs from the drawn one, or on every call of a turn that
    // is not the local human's. Example: drawn 1, thrower 0 gives mode 0 and the shooting choice.
    if (thrower && (thrower->mThrowMode != mThrowMode || !mGameMaster->IsLocalHumanTurn())) {
        mThrowMode = thrower->mThrowMode;
        if (mThrowMode == CPlayer::THROW_SHOOTING)
            ShowShootingChoice();
        else
            ShowPointingChoice();
    }
    // Angle 1's picture follows the mode even when nothing was redrawn.
    if (mThrowMode == CPlayer::THROW_SHOOTING)
        HideOverlayElement("Hud_angle1");
    else
        ShowOverlayElement("Hud_angle1");
}

void CHUDMatch::ShowPointingChoice()
{
    // Marks the pointing role picture and restores angle 1 and the pointing angle 3, with their
    // labels.
    RefreshRoleButtons(CPlayer::THROW_POINTING);
    ShowOverlayElement("Hud_angle1");
    SetOverlayMaterial("Hud_angle3", "HUD/Hud_angle3");
    SetLabel("TextAngle1", "BTN_ROLL");
    SetLabel("TextAngle2", "BTN_NORMAL");
    SetLabel("TextAngle3", "BTN_PLUMB");
}

void CHUDMatch::ShowShootingChoice()
{
    RefreshRoleButtons(CPlayer::THROW_SHOOTING);
    HideOverlayElement("Hud_angle1");
    // Angle 1 is not offered while shooting.
    if (mAngleChoice == 1)
        mAngleChoice = 2;
    SetOverlayMaterial("Hud_angle3", "HUD/Hud_angle3_tir");
    SetLabel("TextAngle1", nullptr);
    SetLabel("TextAngle2", "BTN_NORMAL");
    SetLabel("TextAngle3", "BTN_JUMP");
}

// Each picture gets its final material at once: set plain and then chosen
// in every frame of a computer's turn, the pictures changed material twice
// a frame, each change a material lookup by name.
void CHUDMatch::RefreshRoleButtons(int chosenMode)
{
    // Untinting acts on the material the element holds now, so it runs before the swap to the new
    // material.
    UntintPicture("Hud_tirer");
    UntintPicture("Hud_pointer");
    // With the default -1 neither comparison matches, so both pictures are drawn plain.
    SetOverlayMaterial("Hud_tirer", chosenMode == CPlayer::THROW_SHOOTING ? "HUD/Hud_tirer_S" : "HUD/Hud_tirer");
    SetOverlayMaterial("Hud_pointer", chosenMode == CPlayer::THROW_POINTING ? "HUD/Hud_pointer_S" : "HUD/Hud_pointer");
}

void CHUDMatch::RefreshAnglePictures(int chosenAngle)
{
    // Hover or chaser tints are removed before the redraw.
    for (const char* picture : kAnglePictures)
        UntintPicture(picture);
    SetOverlayMaterial("Hud_angle1", chosenAngle == 1 ? "HUD/Hud_angle1_S" : "HUD/Hud_angle1");
    SetOverlayMaterial("Hud_angle2", chosenAngle == 2 ? "HUD/Hud_angle2_S" : "HUD/Hud_angle2");
    // Angle 3's plain and chosen materials follow the mode. Example: chosenAngle 3 while pointing
    // gives Hud_angle3_S; chosenAngle 0 while shooting gives Hud_angle3_tir.
    if (chosenAngle == 3)
        SetOverlayMaterial("Hud_angle3",
                           mThrowMode != CPlayer::THROW_SHOOTING ? "HUD/Hud_angle3_S" : "HUD/Hud_angle3_tir_S");
    else
        SetOverlayMaterial("Hud_angle3",
                           mThrowMode == CPlayer::THROW_POINTING ? "HUD/Hud_angle3" : "HUD/Hud_angle3_tir");
}

void CHUDMatch::SetAngle1State()
{
    RefreshAnglePictures(1);
}

void CHUDMatch::SetAngle2State()
{
    RefreshAnglePictures(2);
}

void CHUDMatch::SetAngle3State()
{
    RefreshAnglePictures(3);
}

void CHUDMatch::SetSpinIcon()
{
    static const char* const kSpinPictures[4] = {"HUD/Hud_effet_nul", "HUD/Hud_effet_centre",
                                                 "HUD/Hud_effet_gauche", "HUD/Hud_effet_droit"};
    // Indexes the four spin pictures by mSpin; a value outside 0..3 leaves the picture unchanged.
    if (mSpin >= 0 && mSpin <= 3)
        SetOverlayMaterial("Hud_effet", kSpinPictures[mSpin]);
}

void CHUDMatch::SetStartButtonState(bool enabled)
{
    if (enabled == mStartEnabled)
        return;
    mStartEnabled = enabled;
    // Enabling clears the grey tint and shows the animated start; disabling tints grey and shows
    // the disabled start.
    if (enabled) {
        UntintPicture("Hud_start");
        SetOverlayMaterial("Hud_start", "HUD/Hud_start_anim");
    } else {
        TintPicture("Hud_start", kDisabledColour);
        SetOverlayMaterial("Hud_start", "HUD/Hud_start_disabled");
    }
}

void CHUDMatch::BlinkAngleButtons()
{
    const int64_t now = sClock();
    // Read before the guards, but the start moves only when a step is taken. Time therefore keeps
    // adding up while the chaser is off, and the first step after it resumes comes at once.
    const double elapsed = static_cast<double>(now - mBlinkStart);
    if (!IsLocalTurn() || !mBlinkOn)
        return;
    // With whole-second clock values this means at least one second has passed.
    if (!(elapsed > 0.5))
        return;
    mBlinkStart = now;
    // Shooting hides angle 1, so its turn in the chase is skipped.
    if (mThrowMode == CPlayer::THROW_SHOOTING && mBlinkIndex == 1)
        mBlinkIndex = 2;
    // An index outside 1..3 takes no step, though mBlinkStart has already moved.
    if (mBlinkIndex < 1 || mBlinkIndex > 3)
        return;
    // Tints the lit picture and draws the other two plain. Example: index 3 gives lit 2, which
    // tints Hud_angle3 and untints Hud_angle1 and Hud_angle2; the next index is 3 % 3 + 1 = 1.
    const int32_t lit = mBlinkIndex - 1;
    TintPicture(kAnglePictures[lit], kChaserColour);
    UntintPicture(kAnglePictures[(lit + 1) % 3]);
    UntintPicture(kAnglePictures[(lit + 2) % 3]);
    mBlinkIndex = mBlinkIndex % 3 + 1;
}

void CHUDMatch::SyncAngleFromAim()
{
    if (!mGameMaster)
        return;
    if (const CAimGuide* guide = mGameMaster->GetAimGuide()) {
        // A click sets one of the presets exactly, so equality tells the choice.
        if (guide->mLaunchAngle == guide->mAngleMin)
            mAngleChoice = 1;
        else if (guide->mLaunchAngle == guide->mAngleMax)
            mAngleChoice = 3;
        else
            mAngleChoice = 2;
    } else {
        // With no aim guide the middle angle is assumed.
        mAngleChoice = 2;
    }
    if (const CPlayer* thrower = mGameMaster->GetCurrentPlayer())
        mThrowMode = thrower->mThrowMode;
    const LaunchSet* launch = mGameMaster->GetLaunchSet();
    // No launch set or no ball means no spin.
    mSpin = launch && launch->mBall ? launch->mBall->mEffect : 0;
    SetSpinIcon();
    RefreshAngleButtons();
    // Drawn after RefreshAngleButtons so the chosen picture's material is the last one set.
    switch (mAngleChoice) {
    case 1:
        SetAngle1State();
        break;
    case 3:
        SetAngle3State();
        break;
    default:
        SetAngle2State();
        break;
    }
    UntintPicture("Hud_effet");
}

bool CHUDMatch::PointerOnStart() const
{
    CEGUI::System* system = CEGUI::System::getSingletonPtr();
    // A hidden button, or one the layout destroyed, never counts as pointed at.
    if (!system || !mStartWindow || !mStartWindow->isEffectiveVisible())
        return false;
    CEGUI::GUIContext& context = system->getDefaultGUIContext();
    CEGUI::Window* root = context.getRootWindow();
    // The window the GUI would give a press to: a frame over the button
    // (the pause frame) takes it.
    return root && root->getTargetChildAtPosition(context.getMouseCursor().getPosition()) == mStartWindow;
}

std::string CHUDMatch::WindowOverStart() const
{
    CEGUI::System* system = CEGUI::System::getSingletonPtr();
    if (!system || !mStartWindow || !mStartWindow->isEffectiveVisible())
        return std::string();
    CEGUI::GUIContext& context = system->getDefaultGUIContext();
    CEGUI::Window* root = context.getRootWindow();
    const CEGUI::Vector2f at = context.getMouseCursor().getPosition();
    // Nothing is reported unless the pointer lies on the button's own area.
    if (!root || !mStartWindow->isHit(at, true))
        return std::string();
    const CEGUI::Window* target = root->getTargetChildAtPosition(at);
    if (target == mStartWindow)
        return std::string();
    // A window over the button gives its name path; a missing target reads "(none)".
    return target ? std::string(target->getNamePath().c_str()) : std::string("(none)");
}

void CHUDMatch::FollowStartButton()
{
    // Recomputed every frame rather than kept from enter and leave events. Example: with no angle
    // chosen, or with launch step 5 or more, it is false wherever the pointer is.
    mStartHover = IsLocalTurn() && mAngleChoice != 0 && LaunchStep() < 5 && PointerOnStart();
}

void CHUDMatch::SayGaugeRestart(int32_t cause)
{
    // Repeating the cause already shown changes nothing.
    if (cause == mRestartShown)
        return;
    mRestartShown = cause;
    ShowNotice();
}

void CHUDMatch::SayStartWaits(int32_t why)
{
    if (why == mStartWaitShown)
        return;
    mStartWaitShown = why;
    ShowNotice();
}

void CHUDMatch::ShowNotice()
{
    CEGUI::Window* notice = gGUIMgr.GetWindow(kRestartNotice);
    if (!notice)
        return;
    // A wait outranks a restart. Example: START_WAIT_STILL together with RESTART_TOO_SOON shows
    // GAUGE_WAIT_STILL.
    const char* key = mStartWaitShown == START_WAIT_STILL             ? "GAUGE_WAIT_STILL"
                      : mStartWaitShown == START_WAIT_THROWER         ? "GAUGE_WAIT_THROWER"
                      : mRestartShown == LaunchSet::RESTART_TOO_SOON    ? "GAUGE_TOO_SOON"
                      : mRestartShown == LaunchSet::RESTART_PAST_TOP    ? "GAUGE_PAST_TOP"
                      : mRestartShown == LaunchSet::RESTART_HOLD_BROKEN ? "GAUGE_HOLD_BROKEN"
                                                                        : nullptr;
    if (key)
        GuiSetWindowText(notice, GetText(key));
    // With no key the line is hidden and its old text is left in place.
    notice->setVisible(key != nullptr);
}
