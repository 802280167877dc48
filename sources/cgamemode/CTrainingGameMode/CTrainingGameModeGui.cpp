// The training mode's GUI: the match layout and its bindings, the pause
// frame with the volumes and the quit confirmation, the end frame's buttons.
#include "CTrainingGameMode.h"

#include <CEnvironment.h>
#include <CGUIMgr.h>
#include <CHUDMatch.h>
#include <CHUDMgr.h>
#include <CHUDPanels.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <CQMGMState.h>
#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <CTrainingGameMaster.h>
#include <Platform.h>

#include <CEGUI/InputEvent.h>
#include <CEGUI/Window.h>

#include <string>

namespace {

// Training reuses the quick match's layout: it loads the same windows, hides the ones it has no
// use for and gives the rest training texts.
const char kLayout[] = "QuickMatchLayouts.layout";

// Binds a member handler of this mode to one window's event. A window the layout lacks is skipped
// without a message, so that button simply stays unbound.
template <class Handler>
void Subscribe(const char* window, const CEGUI::String& event, Handler handler, CTrainingGameMode* mode) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->subscribeEvent(event, CEGUI::Event::Subscriber(handler, mode));
}

void SetText(const char* window, const char* key) {
    SetWindowTextOf(window, GetText(key));
}

// Reads a "SETTINGS" value without creating it (last argument false). An absent variable reads as
// 0, so the volume texts show "0" rather than failing.
int SettingsInt(const char* name) {
    CEnvironmentVariable* variable = gSceneMgr.GetEnvironment().GetVariable("SETTINGS", name, false);
    return variable ? variable->GetInt() : 0;
}

}  // namespace

// Order matters here. The layout must be loaded before any window is hidden, given text or
// subscribed, and the referee must exist before the panels, because each panel is filled from it.
// A failed load is only logged, and every later window step then finds nothing and does nothing.
void CTrainingGameMode::BuildHUD() {
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CTrainingGameMode::BuildHUD() => no \"%s\": the training plays without its windows", kLayout);
    // As a match: the overlay groups, when no menu built them.
    if (!CHUDMgr::sLaunchGroup)
        CHUDMgr::InitOverlayStates();
    CTrainingGameMaster* referee = GetReferee();
    // The four panels are created here and kept in the mode's pointers; the getters hand them to
    // the training states.
    mThrowPanel = new CHUDMatch();
    mThrowPanel->Refresh(referee);
    mRadar = new CHUDRadar();
    CHUDMgr::InitRadarPig(*mRadar);
    CHUDMgr::InitRadarBalls(*mRadar, referee);
    mPlayerPanel = new CHUDPlayerPanel();
    CHUDMgr::InitPlayerPanel(*mPlayerPanel, referee);
    mMatchInfos = new CHUDInfoPanel();
    mMatchInfos->mGameMaster = referee;
    CHUDMgr::RefreshMatchInfos(*mMatchInfos);
    // The top bar's score ("3 / 4", throws scored over throws made) says
    // what it counts; the first team's name has that place in a match.
    SetWindowTextOf("HUDInfosTeam1Name", GetText("TR_SCORE"));
    // Set only once the panels are built and filled.
    mHudReady = 1;

    // Every frame of the match layout that training does not start with is hidden, including the
    // pause and end frames. TogglePause and the states show them when they are needed.
    static const char* const kHidden[] = {
        "FramePigLaunchError", "FrameResponse", "FrameButtons", "FrameHeadTail",      "FramePigIsOut",
        "FrameEndMatchAwards", "FrameEndMatch", "TextLeft",     "TextRight",          "FramePause",
        "FrameEndTournament",  "TextReplay",    "BtnReplay",    "TextContinue",       "TextBtnReplay",
        "BtnQuitTraining"};
    for (const char* window : kHidden)
        gGUIMgr.Show(window, false);

    // Pairs of window name and language key; each window gets its key's text through SetText. In
    // the end frame, "BtnEndMatchChangeTeam" reads "BK_MENU" because its handler leads back to the
    // menus.
    static const char* const kTexts[][2] = {
        {"ButtonOK", "VALID"},           {"TextBtnReplay", "BTN_REPLAY"},   {"ButtonHead", "HEAD"},
        {"ButtonTail", "TAIL"},          {"ButtonValid", "VALID"},          {"BtnEndMatchReplay", "RETRY"},
        {"BtnEndMatchQuit", "QUIT"},     {"TextInfosPlayer", "TEXT_INFOS_PLAYER"},
        {"BtnAwardsChangeTeam", "CHG_TEAM"}, {"BtnAwardsChangeGameType", "CHG_GAME_TYPE"},
        {"BtnEndMatchChangeTeam", "BK_MENU"}, {"BtnEndMatchChangeGameType", "CHG_GAME_TYPE"},
        {"TextLeft", "LEFT"},            {"TextRight", "RIGHT"},            {"BtnPauseQuit", "QUIT"},
        {"BtnPauseBack", "BK"},          {"BtnPauseConfirm", "YES"},        {"BtnPauseCancel", "NO"},
        {"TextPauseQuit", "SURE_TO_QUIT_TRAIN"}, {"TextVolAmb", "NOISE"}, {"TextVolMus", "MUSIC"}};
    for (const auto& text : kTexts)
        SetText(text[0], text[1]);

    using W = CEGUI::Window;
    typedef CTrainingGameMode M;
    Subscribe("BtnPauseQuit", W::EventMouseClick, &M::OnBtnPauseQuit, this);
    Subscribe("BtnPauseBack", W::EventMouseClick, &M::OnBtnPauseBack, this);
    Subscribe("BtnPauseCancel", W::EventMouseClick, &M::OnBtnPauseCancel, this);
    Subscribe("BtnPauseConfirm", W::EventMouseClick, &M::OnBtnPauseConfirm, this);
    Subscribe("BtnAmbMoins", W::EventMouseClick, &M::OnBtnAmbMinus, this);
    Subscribe("BtnAmbPlus", W::EventMouseClick, &M::OnBtnAmbPlus, this);
    Subscribe("BtnMusicMoins", W::EventMouseClick, &M::OnBtnMusicMinus, this);
    Subscribe("BtnMusicPlus", W::EventMouseClick, &M::OnBtnMusicPlus, this);
    // "Root" gets the click handler and all three free-camera handlers. A click outside the result
    // state returns false, so the event is not marked as handled.
    Subscribe("Root", W::EventMouseClick, &M::OnRootClick, this);
    Subscribe("Root", W::EventMouseButtonDown, &M::OnFreeCameraDown, this);
    Subscribe("Root", W::EventMouseButtonUp, &M::OnFreeCameraUp, this);
    Subscribe("Root", W::EventMouseMove, &M::OnFreeCameraMove, this);
    Subscribe("BtnQuitReplay", W::EventMouseButtonDown, &M::OnQuitReplayDown, this);
    Subscribe("BtnQuitReplay", W::EventMouseEntersArea, &M::OnQuitReplayEnter, this);
    Subscribe("BtnQuitReplay", W::EventMouseLeavesArea, &M::OnQuitReplayLeave, this);
    Subscribe("BtnEndMatchReplay", W::EventMouseButtonDown, &M::OnBtnEndReplay, this);
    Subscribe("BtnEndMatchChangeTeam", W::EventMouseButtonDown, &M::OnBtnEndChangeTeam, this);

    // The volume texts start from the saved settings: for example, a stored sound_vol of 7 shows
    // "7".
    SetWindowTextOf("VolAmb", std::to_string(SettingsInt("sound_vol")));
    SetWindowTextOf("VolMus", std::to_string(SettingsInt("music_vol")));
}

bool CTrainingGameMode::OnBtnPauseQuit(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // The question takes the pause frame's place (half over it, it cut
    // through its rows); a "no" brings the pause frame back.
    gGUIMgr.Show("FramePause", false);
    gGUIMgr.Show("FrameConfirmQuit", true);
    // Brought to the front so that the question draws above every other open window.
    if (CEGUI::Window* confirm = gGUIMgr.GetWindow("FrameConfirmQuit"))
        confirm->moveToFront();
    // The rest of a double click on "Quitter" must not answer the question.
    gGUIMgr.NewScreen();
    return true;
}

bool CTrainingGameMode::OnBtnPauseBack(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    TogglePause();
    return true;
}

// Undoes OnBtnPauseQuit step by step: the question is hidden, the pause frame comes back, and
// NewScreen is called as in OnBtnPauseQuit.
bool CTrainingGameMode::OnBtnPauseCancel(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    gGUIMgr.Show("FrameConfirmQuit", false);
    gGUIMgr.Show("FramePause", true);
    gGUIMgr.NewScreen();
    return true;
}

// The IsFinished guard makes a second confirm, for example from a double click, do nothing once
// Finish has run.
bool CTrainingGameMode::OnBtnPauseConfirm(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    if (IsFinished())
        return true;
    PlatLog("CTrainingGameMode::OnBtnPauseConfirm() => training quit: back to the main menu");
    for (const char* window : {"FramePause", "FrameConfirmQuit", "FrameButtons", "TextLeft", "TextRight"})
        gGUIMgr.Show(window, false);
    if (CHUDMgr::sPauseGroup)
        CHUDMgr::sPauseGroup->HideAll();
    CHUDMgr::ShowLoadingScreen(true);
    // The drill is left: what the pause held is never heard again.
    gSceneMgr.ReleaseHold(false);
    gSceneMgr.Resume();
    // The panel is unlocked and the pause's saved frame and overlay are forgotten, so TogglePause
    // has nothing left to restore once the mode ends.
    if (mThrowPanel)
        mThrowPanel->mLocked = false;
    mHiddenFrame = nullptr;
    mHiddenOverlay.clear();
    mPaused = false;
    Finish(GAME_MODE_MAIN_MENU);
    return true;
}

// ChangeVolume's first argument picks the category (false for ambient sound, true for music), and
// the second is the step, +1 or -1.
bool CTrainingGameMode::OnBtnAmbPlus(const CEGUI::EventArgs&) {
    ChangeVolume(false, +1);
    return true;
}

bool CTrainingGameMode::OnBtnAmbMinus(const CEGUI::EventArgs&) {
    ChangeVolume(false, -1);
    return true;
}

bool CTrainingGameMode::OnBtnMusicPlus(const CEGUI::EventArgs&) {
    ChangeVolume(true, +1);
    return true;
}

bool CTrainingGameMode::OnBtnMusicMinus(const CEGUI::EventArgs&) {
    ChangeVolume(true, -1);
    return true;
}

// The end-frame buttons act only in the outro state; in any other state a press just plays its
// sound. Under the pause they do nothing at all.
bool CTrainingGameMode::OnBtnEndReplay(const CEGUI::EventArgs&) {
    if (mPaused)
        return true;   // the end frame is not the pause's: nothing to hear
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMachine.GetCurrentState() == TRAINING_STATE_OUTRO)
        mOutroState.SetRetry();
    return true;
}

bool CTrainingGameMode::OnBtnEndChangeTeam(const CEGUI::EventArgs&) {
    if (mPaused)
        return true;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    if (mMachine.GetCurrentState() == TRAINING_STATE_OUTRO)
        mOutroState.SetBack();
    return true;
}

bool CTrainingGameMode::OnQuitReplayDown(const CEGUI::EventArgs& args) {
    if (mPaused)
        return true;   // the result waits under the pause
    // The sound plays before the button is checked, so a right press on this button still sounds,
    // but it returns false and leaves the event unhandled.
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (mouse.button != CEGUI::LeftButton)
        return false;
    if (mMachine.GetCurrentState() == TRAINING_STATE_RESULT)
        mResultState.SetContinue();
    return true;
}

// Hovering swaps the overlay's material for its "_S" form, and leaving puts the plain one back.
bool CTrainingGameMode::OnQuitReplayEnter(const CEGUI::EventArgs&) {
    SetOverlayMaterial("Hud_lancer_result_quit", "HUD/QuitFreeCamButton_S");
    return true;
}

bool CTrainingGameMode::OnQuitReplayLeave(const CEGUI::EventArgs&) {
    SetOverlayMaterial("Hud_lancer_result_quit", "HUD/QuitFreeCamButton");
    return true;
}

// Root clicks reach the result state only while it is the current state.
bool CTrainingGameMode::OnRootClick(const CEGUI::EventArgs& args) {
    if (mMachine.GetCurrentState() != TRAINING_STATE_RESULT)
        return false;
    return mResultState.OnRootClick(args);
}

// The free-camera events go to the game master when there is one; without it they are reported as
// unhandled.
bool CTrainingGameMode::OnFreeCameraDown(const CEGUI::EventArgs& args) {
    return mGameMaster ? mGameMaster->CaptureFreeCameraInput(args) : false;
}

bool CTrainingGameMode::OnFreeCameraUp(const CEGUI::EventArgs& args) {
    return mGameMaster ? mGameMaster->ReleaseFreeCameraInput(args) : false;
}

bool CTrainingGameMode::OnFreeCameraMove(const CEGUI::EventArgs& args) {
    return mGameMaster ? mGameMaster->MoveFreeCamera(args) : false;
}
