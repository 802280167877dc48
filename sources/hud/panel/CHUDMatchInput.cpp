// The mouse side of the throw-control panel: subscriptions and handlers.
#include "CHUDMatch.h"

#include "CHUDMgr.h"
#include "CHudGameSource.h"

#include <CAimGuide.h>
#include <CBall.h>
#include <CGUIMgr.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <LaunchSet.h>
#include <Platform.h>

#include <CEGUI/Window.h>

#include <vector>

namespace {

// The window that raised the event; an empty name for other arguments.
CEGUI::String SourceName(const CEGUI::EventArgs& args)
{
    // Handlers receive base EventArgs. Anything that is not a window event, or has no window,
    // yields an empty name that matches no button, so the handlers' name branches do nothing.
    const CEGUI::WindowEventArgs* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return windowArgs && windowArgs->window ? windowArgs->window->getName() : CEGUI::String();
}

// The picture that lies under each button.
const char* PictureOf(const CEGUI::String& button)
{
    // Linear search; a name not in the table gives null, which the general hover branch checks
    // before tinting.
    static const struct {
        const char* button;
        const char* picture;
    } kPictures[] = {
        {"BtnPointer", "Hud_pointer"},
        {"BtnShooter", "Hud_tirer"},
        {"BtnAngle1", "Hud_angle1"},
        {"BtnAngle2", "Hud_angle2"},
        {"BtnAngle3", "Hud_angle3"},
        {"BtnEffet", "Hud_effet"},
        {"BtnStart", "Hud_start"},
        {"BtnLeft", "HUD/Radar/fleches/G"},
        {"BtnRight", "HUD/Radar/fleches/D"},
        {"BtnCamPlus", "HUD/Radar/cameraPlus"},
        {"BtnCamMoins", "HUD/Radar/cameraMoins"},
    };
    for (const auto& entry : kPictures)
        if (button == entry.button)
            return entry.picture;
    return nullptr;
}

// Same order as in the panel's drawing file: the index is the angle choice minus one.
const char* const kAnglePictures[3] = {"Hud_angle1", "Hud_angle2", "Hud_angle3"};

}  // namespace

void CHUDMatch::Subscribe()
{
    // The event member refers to CEGUI's static event name strings, which outlive this list.
    struct Binding {
        const char* window;
        const CEGUI::String& event;
        bool (CHUDMatch::*handler)(const CEGUI::EventArgs&);
    };
    const CEGUI::String& down = CEGUI::Window::EventMouseButtonDown;
    const CEGUI::String& up = CEGUI::Window::EventMouseButtonUp;
    const CEGUI::String& click = CEGUI::Window::EventMouseClick;
    const CEGUI::String& enters = CEGUI::Window::EventMouseEntersSurface;
    const CEGUI::String& leaves = CEGUI::Window::EventMouseLeavesSurface;
    // These buttons take both enter and leave; the start button is bound here only for hover, not
    // for a press.
    const char* const hovered[] = {"BtnShooter", "BtnPointer", "BtnAngle1", "BtnAngle2",
                                   "BtnAngle3", "BtnStart", "BtnEffet"};

    // Option buttons act on the mouse press, not on the click.
    std::vector<Binding> bindings = {
        {"BtnShooter", down, &CHUDMatch::OnShooterClicked},
        {"BtnPointer", down, &CHUDMatch::OnPointerClicked},
        {"BtnAngle1", down, &CHUDMatch::OnAngle1Clicked},
        {"BtnAngle2", down, &CHUDMatch::OnAngle2Clicked},
        {"BtnAngle3", down, &CHUDMatch::OnAngle3Clicked},
        {"BtnEffet", down, &CHUDMatch::OnSpinClicked},
    };
    for (const char* window : hovered)
        bindings.push_back({window, enters, &CHUDMatch::OnMouseEnters});
    for (const char* window : hovered)
        bindings.push_back({window, leaves, &CHUDMatch::OnMouseLeaves});
    for (const char* window : {"infosP1", "infosP2", "infosP3"})
        bindings.push_back({window, down, &CHUDMatch::OnPlayerInfoClicked});
    // Arrows use both press and release, so a held press keeps the turn request set.
    for (const char* window : {"BtnLeft", "BtnRight"})
        bindings.push_back({window, down, &CHUDMatch::OnRadarArrowDown});
    for (const char* window : {"BtnLeft", "BtnRight"})
        bindings.push_back({window, up, &CHUDMatch::OnRadarArrowUp});
    for (const char* window : {"BtnLeft", "BtnRight"})
        bindings.push_back({window, enters, &CHUDMatch::OnMouseEnters});
    for (const char* window : {"BtnLeft", "BtnRight"})
        bindings.push_back({window, leaves, &CHUDMatch::OnMouseLeaves});
    // Camera buttons act on a full click.
    for (const char* window : {"BtnCamPlus", "BtnCamMoins"})
        bindings.push_back({window, click, &CHUDMatch::OnCameraZoomClicked});
    for (const char* window : {"BtnCamPlus", "BtnCamMoins"})
        bindings.push_back({window, enters, &CHUDMatch::OnMouseEnters});
    for (const char* window : {"BtnCamPlus", "BtnCamMoins"})
        bindings.push_back({window, leaves, &CHUDMatch::OnMouseLeaves});

    for (const Binding& binding : bindings) {
        CEGUI::Window* window = gGUIMgr.GetWindow(binding.window);
        // A missing window is logged and skipped, so the other windows are still bound.
        if (!window) {
            PlatLog("CHUDMatch: no window %s in the match layout", binding.window);
            continue;
        }
        // Each connection is kept so the destructor can disconnect it.
        mConnections.push_back(window->subscribeEvent(binding.event, CEGUI::Event::Subscriber(binding.handler, this)));
    }
}

CHUDMatch::~CHUDMatch()
{
    // A connection of a window already destroyed is no longer connected.
    for (CEGUI::Event::Connection& connection : mConnections)
        if (connection.isValid())
            connection->disconnect();
}

void CHUDMatch::SetThrowMode(int32_t mode, const CEGUI::EventArgs& args)
{
    // Callers have checked IsLocalTurn, so mGameMaster is set here.
    mThrowMode = mode;
    LaunchSet* launch = mGameMaster->GetLaunchSet();
    CPlayer* thrower = mGameMaster->GetCurrentPlayer();
    // Outside the aiming step only the mirror changes; the next
    // RefreshAngleButtons puts it back.
    if (launch && launch->mStep == 1 && thrower) {
        thrower->mThrowMode = mode;
        // Hands the changed thrower back to the game source.
        mGameMaster->SetCurrentPlayer(thrower);
    }
    // Options are published in every case, even when only the mirror changed.
    mGameMaster->SetShootOptions();
    if (mode == CPlayer::THROW_POINTING)
        ShowPointingChoice();
    else
        ShowShootingChoice();
    // Redraws as if the pointer had left the button: the hover tint goes, and the new mode's role
    // picture, labels and chosen angle are drawn.
    OnMouseLeaves(args);
}

bool CHUDMatch::OnPointerClicked(const CEGUI::EventArgs& args)
{
    if (!IsLocalTurn() || mLocked)
        return true;
    SetThrowMode(CPlayer::THROW_POINTING, args);
    return true;
}

bool CHUDMatch::OnShooterClicked(const CEGUI::EventArgs& args)
{
    if (!IsLocalTurn() || mLocked)
        return true;
    SetThrowMode(CPlayer::THROW_SHOOTING, args);
    return true;
}

void CHUDMatch::SetAngle(int32_t choice)
{
    // The choice is stored before the guide is changed; with no guide, only the pictures and the
    // published options follow it.
    mAngleChoice = choice;
    if (CAimGuide* guide = mGameMaster->GetAimGuide()) {
        // Choice 1 takes the guide's minimum, 3 its maximum and anything else its default;
        // SyncAngleFromAim later reads the choice back by equality with these.
        guide->mLaunchAngle = choice == 1 ? guide->mAngleMin : choice == 3 ? guide->mAngleMax : guide->mDefaultAngle;
        // The speed is recomputed for the new angle, and the estimate is flagged as needing an
        // update.
        guide->mLaunchSpeed = guide->SpeedToAimPoint(guide->mLaunchAngle);
        guide->mEstimateNeeded = true;
    }
    mGameMaster->SetShootOptions();
    switch (choice) {
    case 1:
        SetAngle1State();
        break;
    case 2:
        SetAngle2State();
        break;
    // Any choice other than 1 or 2 draws angle 3.
    default:
        SetAngle3State();
        break;
    }
}

bool CHUDMatch::OnAngle1Clicked(const CEGUI::EventArgs&)
{
    // Angle 1 is refused while shooting, where its picture is hidden.
    if (!IsLocalTurn() || mThrowMode == CPlayer::THROW_SHOOTING || mLocked)
        return true;
    SetAngle(1);
    return true;
}

bool CHUDMatch::OnAngle2Clicked(const CEGUI::EventArgs&)
{
    if (!IsLocalTurn() || mLocked)
        return true;
    SetAngle(2);
    return true;
}

bool CHUDMatch::OnAngle3Clicked(const CEGUI::EventArgs&)
{
    if (!IsLocalTurn() || mLocked)
        return true;
    SetAngle(3);
    return true;
}

bool CHUDMatch::OnSpinClicked(const CEGUI::EventArgs&)
{
    // On another player's turn a click only clears the spin picture's tint.
    if (!IsLocalTurn()) {
        UntintPicture("Hud_effet");
        return true;
    }
    // A spin outside 0..3 would index past kNext, so nothing changes.
    if (mLocked || mSpin < 0 || mSpin > 3)
        return true;
    // none, left, centre, right, none
    static const int32_t kNext[4] = {2, 3, 1, 0};
    // Example: spin 2 (left) gives kNext[2] = 1 (centre); spin 3 (right) gives 0 (none).
    mSpin = kNext[mSpin];
    LaunchSet* launch = mGameMaster->GetLaunchSet();
    // The ball carries the spin only if the launch set has one; the panel's value changes
    // regardless.
    if (launch && launch->mBall)
        launch->mBall->mEffect = mSpin;
    mGameMaster->SetShootOptions();
    SetSpinIcon();
    return true;
}

bool CHUDMatch::OnPlayerInfoClicked(const CEGUI::EventArgs& args)
{
    // Works on any turn, unlike the option buttons, but not while locked.
    if (mLocked || !mGameMaster)
        return true;
    const CEGUI::String name = SourceName(args);
    const int32_t perTeam = mGameMaster->GetPlayersPerTeam();
    uint32_t index = 0;
    // A frame beyond the team's size falls back to the first player. Example: infosP3 with two
    // players per team selects index 0, and any other name also gives 0.
    if (name == "infosP2" && perTeam > 1)
        index = 1;
    else if (name == "infosP3" && perTeam > 2)
        index = 2;
    mGameMaster->SelectTeamPlayer(index);
    mGameMaster->SetShootOptions();
    // The newly selected thrower's mode is drawn.
    RefreshAngleButtons();
    return true;
}

bool CHUDMatch::OnRadarArrowDown(const CEGUI::EventArgs& args)
{
    const CEGUI::String name = SourceName(args);
    CAimGuide* guide = mGameMaster ? mGameMaster->GetAimGuide() : nullptr;
    // The arrow shows pressed, and the guide's turn request is -1 for left or 1 for right; it
    // stays set until OnRadarArrowUp clears it.
    if (name == "BtnLeft") {
        SetOverlayMaterial("HUD/Radar/fleches/G", "HUD/Radar/Fleche_G_S");
        if (guide)
            guide->mTurnRequest = -1;
    } else if (name == "BtnRight") {
        SetOverlayMaterial("HUD/Radar/fleches/D", "HUD/Radar/Fleche_D_S");
        if (guide)
            guide->mTurnRequest = 1;
    }
    return true;
}

bool CHUDMatch::OnRadarArrowUp(const CEGUI::EventArgs& args)
{
    const CEGUI::String name = SourceName(args);
    if (name == "BtnLeft")
        SetOverlayMaterial("HUD/Radar/fleches/G", "HUD/Radar/Fleche_G");
    else if (name == "BtnRight")
        SetOverlayMaterial("HUD/Radar/fleches/D", "HUD/Radar/Fleche_D");
    else
        return true;
    if (CAimGuide* guide = mGameMaster ? mGameMaster->GetAimGuide() : nullptr) {
        // Release stops both turning and distance movement.
        guide->mTurnSpeed = 0.0f;
        guide->mDistanceSpeed = 0.0f;
        guide->mTurnRequest = 0;
    }
    return true;
}

bool CHUDMatch::OnCameraZoomClicked(const CEGUI::EventArgs& args)
{
    const CEGUI::String name = SourceName(args);
    // Hover tints on both camera buttons are removed first, whatever the source.
    UntintPicture("HUD/Radar/cameraPlus");
    UntintPicture("HUD/Radar/cameraMoins");
    if (!mGameMaster)
        return true;
    // Zooming out works on any turn and brings the launch HUD back.
    if (name == "BtnCamMoins") {
        mGameMaster->SetZoomFactor(1.0f);
        mGameMaster->UpdateMatchCamera(1);
        mGameMaster->ResetFreeCamera();
        CHUDMgr::ShowZoomHUD(false);
        CHUDMgr::ShowLaunchHUD(true);
        // A trainee throws alone: no side's players to choose from.
        if (mGameMaster->GetKind() == CHudGameSource::KIND_TRAINING)
            for (const char* window : {"infosP1", "infosP2", "infosP3", "TextInfosPlayer"})
                gGUIMgr.Show(window, false);
    } else if (name == "BtnCamPlus" && IsLocalTurn() && mGameMaster->GetRemainingBalls() >= 1) {
        mGameMaster->SetZoomFactor(3.0f);
        mGameMaster->UpdateMatchCamera(2);
        if (CAimGuide* guide = mGameMaster->GetAimGuide()) {
            // The aim axis is marked unshown and hidden before the zoom HUD replaces the launch
            // HUD.
            guide->mAxisShown = false;
            guide->DrawAxis();
            guide->HideAxis();
        }
        CHUDMgr::ShowLaunchHUD(false);
        CHUDMgr::ShowZoomHUD(true);
    }
    return true;
}

bool CHUDMatch::OnMouseEnters(const CEGUI::EventArgs& args)
{
    // Hovering does nothing on another player's turn.
    if (!IsLocalTurn())
        return true;
    const CEGUI::String name = SourceName(args);
    // Angle tints are cleared first, so at most one angle picture carries the hover tint.
    for (const char* picture : kAnglePictures)
        UntintPicture(picture);
    if (name == "BtnStart") {
        // Once the launch reaches step 5 the start button never counts as hovered, and nothing
        // else is drawn.
        if (LaunchStep() >= 5) {
            mStartHover = false;
            return true;
        }
        // Hovering the start button counts only with an angle chosen.
        if (mAngleChoice != 0)
            mStartHover = true;
    }
    // While locked, the hover flag above is still kept, but no tint is drawn and the chaser keeps
    // running.
    if (mLocked)
        return true;

    if (name == "BtnAngle1" || name == "BtnAngle2" || name == "BtnAngle3") {
        for (const char* picture : kAnglePictures)
            UntintPicture(picture);
        TintPicture(PictureOf(name), kHoverColour);
    } else if (name == "BtnCamPlus" || name == "BtnCamMoins") {
        const float zoom = mGameMaster->GetZoomFactor();
        // Only the button that would change the view lights up.
        const bool zoomed = zoom != 1.0f;
        if (mGameMaster->GetRemainingBalls() >= 1 && (name == "BtnCamPlus") != zoomed)
            TintPicture(PictureOf(name), kHoverColour);
    } else if (name != "BtnStart") {
        if (const char* picture = PictureOf(name))
            TintPicture(picture, kHoverColour);
    }
    // Hovering stops the chaser; leaving restarts it only while no angle is chosen.
    mBlinkOn = false;
    return true;
}

bool CHUDMatch::OnMouseLeaves(const CEGUI::EventArgs& args)
{
    if (!IsLocalTurn())
        return true;
    const CEGUI::String name = SourceName(args);
    // Leaving the start button always drops its hover flag, even while locked.
    if (name == "BtnStart")
        mStartHover = false;
    if (mAngleChoice == 0)
        mBlinkOn = true;
    if (mLocked)
        return true;

    // Redraws from plain: the role pictures are unmarked here, and the mode's picture is marked
    // below.
    RefreshRoleButtons();
    // With an angle chosen, only the start picture's tint is removed. With none, the angle
    // pictures are redrawn plain and the switch below draws nothing.
    if (mAngleChoice != 0)
        UntintPicture("Hud_start");
    else
        RefreshAnglePictures();
    // Arrows and camera buttons lose their hover tint.
    if (name == "BtnLeft" || name == "BtnRight" || name == "BtnCamPlus" || name == "BtnCamMoins")
        UntintPicture(PictureOf(name));

    const bool shooting = mThrowMode == CPlayer::THROW_SHOOTING;
    if (shooting)
        SetOverlayMaterial("Hud_tirer", "HUD/Hud_tirer_S");
    else
        SetOverlayMaterial("Hud_pointer", "HUD/Hud_pointer_S");
    DrawModeLabels();

    const char* const plain3 = shooting ? "HUD/Hud_angle3_tir" : "HUD/Hud_angle3";
    // Draws the chosen angle's material and the others plain, with angle 3 in the mode's variant.
    switch (mAngleChoice) {
    case 1:
        SetOverlayMaterial("Hud_angle1", "HUD/Hud_angle1_S");
        SetOverlayMaterial("Hud_angle2", "HUD/Hud_angle2");
        SetOverlayMaterial("Hud_angle3", plain3);
        break;
    case 2:
        SetOverlayMaterial("Hud_angle1", "HUD/Hud_angle1");
        SetOverlayMaterial("Hud_angle2", "HUD/Hud_angle2_S");
        SetOverlayMaterial("Hud_angle3", plain3);
        break;
    case 3:
        SetOverlayMaterial("Hud_angle1", "HUD/Hud_angle1");
        SetOverlayMaterial("Hud_angle2", "HUD/Hud_angle2");
        SetOverlayMaterial("Hud_angle3", shooting ? "HUD/Hud_angle3_tir_S" : "HUD/Hud_angle3_S");
        break;
    default:
        break;
    }
    // Finally all angle and spin tints are removed, so no hover tint survives the leave.
    for (const char* picture : kAnglePictures)
        UntintPicture(picture);
    UntintPicture("Hud_effet");
    return true;
}
