// The match mode's GUI: the match layout and its bindings, the pause menu,
// the end-of-match buttons and the match description written back for the
// menus.
#include "CQuickMatchGameMode.h"

#include <LaunchOptions.h>
#include <CGUIMgr.h>
#include <CTournament.h>
#include <CompetitionStart.h>
#include <CHUDMgr.h>
#include <CHUDPanels.h>
#include <CLangDB.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <MatchParams.h>
#include <MatchState.h>
#include <Platform.h>
#include <SaveSlots.h>
#include <Team.h>
#include <TeamDB.h>
#include <TestReport.h>
#include <TournamentSaveRecord.h>
#include <CEnvironment.h>
#include <GameDifficulty.h>
#include <GuiText.h>
#include <LobbyReturn.h>
#include <MatchText.h>

#include <CEGUI/InputEvent.h>
#include <CEGUI/Window.h>

#include <CEGUI/WindowManager.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const char kLayout[] = "QuickMatchLayouts.layout";
const char kMissedResultWindow[] = "TextLastMatch";

CEnvironment& Env() {
    return gSceneMgr.GetEnvironment();
}

void WriteInt(const char* section, const char* name, int value) {
    if (CEnvironmentVariable* variable = Env().GetVariable(section, name, true)) {
        variable->FreeValue();
        variable->SetInt(value);
    }
}

void WriteString(const char* name, const std::string& text) {
    if (CEnvironmentVariable* variable = Env().GetVariable(kMatchParamsSection, name, true))
        variable->SetString(text.c_str());
}

template <class Handler>
void Subscribe(const char* window, const CEGUI::String& event, Handler handler, CQuickMatchGameMode* mode) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->subscribeEvent(event, CEGUI::Event::Subscriber(handler, mode));
}

void SetText(const char* window, const char* key) {
    SetWindowTextOf(window, GetText(key));
}

}  // namespace

// Rebuilds the match screen in a fixed order: it drops the last match's objects, loads the layout,
// optionally builds the HUD panels, resumes the scene and then binds the windows. With buildHud
// false, no radar, player panel or info panel is made, and the free-camera handlers stay unbound.
void CQuickMatchGameMode::ResetMatch(bool buildHud) {
    ReleaseMatchObjects();
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CQuickMatchGameMode::ResetMatch() => no \"%s\": the match plays without its windows", kLayout);
    if (buildHud) {
        // The menus build the HUD's overlay groups; a match started without
        // them (straight from the command line) builds its own, or its
        // windows would show without the pictures they lie on.
        if (!CHUDMgr::sLaunchGroup)
            CHUDMgr::InitOverlayStates();
        // The radar, player panel and info panel all exist before HudSource() is asked for the
        // source, which is then handed to each of them.
        CreateThrowPanel();
        mRadar = new CHUDRadar();
        CHUDMgr::InitRadarPig(*mRadar);
        mPlayerPanel = new CHUDPlayerPanel();
        mMatchInfos = new CHUDInfoPanel();
        mHudReady = 1;
        CHudGameSource* source = HudSource();
        CHUDMgr::InitRadarBalls(*mRadar, source);
        CHUDMgr::InitPlayerPanel(*mPlayerPanel, source);
        mMatchInfos->mGameMaster = source;
        SetPanelPaused(false);
    }
    // The scene resumes whether or not the HUD was built, so a reset never leaves the match held.
    gSceneMgr.Resume();
    BindMatchWindows(buildHud);
}

// Puts every match window back to its starting look on each reset: it hides the frames that the
// state machine opens later, reshows the radar buttons, fills texts from language keys and
// subscribes the handlers. A window missing from the layout is skipped by both ShowWindow's
// callers and Subscribe.
void CQuickMatchGameMode::BindMatchWindows(bool buildHud) {
    // Frames and texts that only the match's later states should reveal; hiding them all here
    // means no window from the last match leaks into the new one.
    static const char* const kHiddenAtReset[] = {
        "FramePigLaunchError", "FrameResponse",      "FrameButtons",      "TextLeft",      "TextRight",
        "FrameHeadTail",       "FramePigIsOut",      "TextReplay",        "BtnReplay",     "TextContinue",
        "TextBtnReplay",       "TextInfosPlayer",    "Team1Name",         "Team2Name",     "HUDInfosTeam1Name",
        "HUDInfosTeam2Name",   "textScore",          "CurrentGamer",      "BtnQuitTraining", "FramePause",
        "FrameEndMatch",       "FrameEndMatchAwards", "FrameEndTournament", "BtnQuitReplay"};
    for (const char* window : kHiddenAtReset)
        ShowWindow(window, false);
    // A tournament's end frame hid the radar's click areas.
    for (const char* window : {"BtnLeft", "BtnRight", "BtnCamPlus", "BtnCamMoins"})
        ShowWindow(window, true);

    // Each row pairs a window name with the language key of its text.
    static const char* const kTexts[][2] = {
        {"ButtonOK", "VALID"},           {"FramePigName", "BAD_LAUNCH"},
        {"FrameResponseName", "RESULT"}, {"TextLeft", "LEFT"},
        {"TextRight", "RIGHT"},          {"ButtonHead", "HEAD"},
        {"ButtonTail", "TAIL"},          {"ButtonValid", "VALID"},
        {"ButtonValidPigOut", "CTN"},    {"TextReplay", "CLIC_TO_CTN"},
        {"TextContinue", "CTN"},         {"TextBtnReplay", "BTN_REPLAY"},
        {"TextInfosPlayer", "TEXT_INFOS_PLAYER"}, {"BtnQuitTraining", "QUIT"},
        {"BtnPauseQuit", "QUIT"},        {"BtnPauseBack", "BK"},
        {"TextPauseQuit", "SURE_TO_QUIT_PARTY"}, {"BtnPauseConfirm", "YES"},
        {"BtnPauseCancel", "NO"},        {"TextVolAmb", "NOISE"},
        {"TextVolMus", "MUSIC"},         {"BtnEndMatchReplay", "BK_MENU"},
        {"BtnEndMatchQuit", "QUIT"},     {"BtnEndMatchChangeTeam", "CHG_TEAM"},
        {"BtnEndMatchChangeGameType", "CHG_GAME_TYPE"}, {"BtnAwardsEndMatch", "BK_MENU"},
        {"BtnAwardsChangeTeam", "CHG_TEAM"}, {"BtnAwardsChangeGameType", "CHG_GAME_TYPE"},
        {"BtnEndTournamentReplay", "RETRY"}, {"BtnEndTournamentQuit", "BK_MENU"},
        {"BtnEndTournamentChangeTeam", "CHG_TEAM"}, {"BtnEndTournamentChangeGameType", "CHG_GAME_TYPE"},
        {"TextEndTournament", "END_TOURNAMENT"}};
    for (const auto& text : kTexts)
        SetText(text[0], text[1]);

    using W = CEGUI::Window;
    typedef CQuickMatchGameMode M;
    // The pause menu's "yes" (BtnPauseConfirm) and the end frames' quit buttons share QuitToMenu,
    // which tells them apart only through mPauseRequested.
    Subscribe("BtnPauseQuit", W::EventMouseClick, &M::OnBtnPauseQuit, this);
    Subscribe("BtnPauseBack", W::EventMouseClick, &M::OnBtnPauseBack, this);
    Subscribe("BtnPauseConfirm", W::EventMouseClick, &M::QuitToMenu, this);
    Subscribe("BtnPauseCancel", W::EventMouseClick, &M::OnBtnPauseCancel, this);
    Subscribe("BtnAmbPlus", W::EventMouseClick, &M::OnBtnAmbPlus, this);
    Subscribe("BtnAmbMoins", W::EventMouseClick, &M::OnBtnAmbMinus, this);
    Subscribe("BtnMusicPlus", W::EventMouseClick, &M::OnBtnMusicPlus, this);
    Subscribe("BtnMusicMoins", W::EventMouseClick, &M::OnBtnMusicMinus, this);
    Subscribe("BtnReplay", W::EventMouseClick, &M::OnBtnReplay, this);
    Subscribe("BtnReplay", W::EventMouseEntersArea, &M::OnReplayEnter, this);
    Subscribe("BtnReplay", W::EventMouseLeavesArea, &M::OnReplayLeave, this);
    // Unlike a plain root click, this button reaches OnContinueClick, which passes true to
    // SetContinueClicked.
    Subscribe("BtnQuitReplay", W::EventMouseButtonDown, &M::OnContinueClick, this);
    Subscribe("BtnQuitReplay", W::EventMouseEntersArea, &M::OnQuitReplayEnter, this);
    Subscribe("BtnQuitReplay", W::EventMouseLeavesArea, &M::OnQuitReplayLeave, this);
    Subscribe("ButtonOK", W::EventMouseButtonDown, &M::OnBtnOkPigLaunchError, this);
    Subscribe("ButtonValidPigOut", W::EventMouseButtonDown, &M::OnBtnValidPigOut, this);
    // Root gets OnRootClick on every reset; when the HUD is built, the same button-down event also
    // reaches OnFreeCameraDown.
    Subscribe("Root", W::EventMouseButtonDown, &M::OnRootClick, this);
    Subscribe("BtnAwardsReplay", W::EventMouseButtonDown, &M::OnBtnReplayMatch, this);
    Subscribe("BtnAwardsEndMatch", W::EventMouseButtonDown, &M::BackToLobby, this);
    Subscribe("BtnAwardsChangeTeam", W::EventMouseButtonDown, &M::ChangeTeam, this);
    Subscribe("BtnAwardsChangeGameType", W::EventMouseButtonDown, &M::ChangeGameType, this);
    Subscribe("BtnEndMatchReplay", W::EventMouseButtonDown, &M::OnBtnReplayMatch, this);
    Subscribe("BtnEndMatchQuit", W::EventMouseButtonDown, &M::QuitToMenu, this);
    Subscribe("BtnEndMatchChangeTeam", W::EventMouseButtonDown, &M::ChangeTeam, this);
    Subscribe("BtnEndMatchChangeGameType", W::EventMouseButtonDown, &M::ChangeGameType, this);
    Subscribe("BtnEndTournamentReplay", W::EventMouseButtonDown, &M::OnBtnReplayMatch, this);
    Subscribe("BtnEndTournamentQuit", W::EventMouseButtonDown, &M::QuitToMenu, this);
    Subscribe("BtnEndTournamentChangeTeam", W::EventMouseButtonDown, &M::ChangeTeam, this);
    Subscribe("BtnEndTournamentChangeGameType", W::EventMouseButtonDown, &M::ChangeGameType, this);
    // The free camera needs the HUD, so its three mouse handlers are only bound when the HUD was
    // built.
    if (buildHud) {
        Subscribe("Root", W::EventMouseButtonDown, &M::OnFreeCameraDown, this);
        Subscribe("Root", W::EventMouseButtonUp, &M::OnFreeCameraUp, this);
        Subscribe("Root", W::EventMouseMove, &M::OnFreeCameraMove, this);
    }
}

// Returning false leaves the event unhandled. That happens while the scene is held by the pause
// and for any button other than the left. A left click in the launch-result state marks that
// state's continue.
bool CQuickMatchGameMode::OnRootClick(const CEGUI::EventArgs& args) {
    // Beside the pause menu a click is no one's: the result under it waits.
    if (gSceneMgr.IsHeld())
        return false;
    // Any click here cancels a pending pause request, so a later QuitToMenu sees it as coming from
    // an end frame.
    mPauseRequested = 0;
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (mouse.button != CEGUI::LeftButton)
        return false;
    if (mMachine.GetCurrentState() == QM_STATE_LAUNCH_RESULT)
        mLaunchResultState.SetContinueClicked();
    return true;
}

// Same checks as OnRootClick, but a left click on the quit-replay button passes true to
// SetContinueClicked.
bool CQuickMatchGameMode::OnContinueClick(const CEGUI::EventArgs& args) {
    if (gSceneMgr.IsHeld())
        return false;
    mPauseRequested = 0;
    const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (mouse.button != CEGUI::LeftButton)
        return false;
    if (mMachine.GetCurrentState() == QM_STATE_LAUNCH_RESULT)
        mLaunchResultState.SetContinueClicked(true);
    return true;
}

// Closes the launch result's info frames only in that state; the sound and the cleared pause
// request happen in any state.
bool CQuickMatchGameMode::OnBtnValidPigOut(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMachine.GetCurrentState() == QM_STATE_LAUNCH_RESULT)
        mLaunchResultState.CloseInfoFrames();
    return true;
}

// Like OnBtnValidPigOut, but it also refreshes the match info panel when that panel was built.
bool CQuickMatchGameMode::OnBtnOkPigLaunchError(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMachine.GetCurrentState() == QM_STATE_LAUNCH_RESULT)
        mLaunchResultState.CloseInfoFrames();
    if (mMatchInfos)
        CHUDMgr::RefreshMatchInfos(*mMatchInfos);
    return true;
}

// The replay starts only in the launch-result state and outside the pause hold. The click is still
// reported as handled when nothing starts.
bool CQuickMatchGameMode::OnBtnReplay(const CEGUI::EventArgs&) {
    if (mMachine.GetCurrentState() == QM_STATE_LAUNCH_RESULT && !gSceneMgr.IsHeld())
        mLaunchResultState.StartReplay();
    return true;
}

// mReplayHovered records that the pointer is on the replay button, and the hint text changes to
// match.
bool CQuickMatchGameMode::OnReplayEnter(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    mReplayHovered = 1;
    SetText("TextReplay", "CLIC_TO_REPLAY");
    return true;
}

// Restores the default "click to continue" hint and clears the hover flag.
bool CQuickMatchGameMode::OnReplayLeave(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    mReplayHovered = 0;
    SetText("TextReplay", "CLIC_TO_CTN");
    return true;
}

// Hover highlight is done by swapping the overlay's material, which is set back in
// OnQuitReplayLeave.
bool CQuickMatchGameMode::OnQuitReplayEnter(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    SetOverlayMaterial("Hud_lancer_result_quit", "HUD/QuitFreeCamButton_S");
    return true;
}

bool CQuickMatchGameMode::OnQuitReplayLeave(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    SetOverlayMaterial("Hud_lancer_result_quit", "HUD/QuitFreeCamButton");
    return true;
}

bool CQuickMatchGameMode::OnBtnPauseQuit(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // The question takes the pause frame's place (half over it, it cut
    // through its rows); a "no" brings the pause frame back.
    ShowWindow("FramePause", false);
    ShowWindow("FrameConfirmQuit", true);
    if (CEGUI::Window* confirm = gGUIMgr.GetWindow("FrameConfirmQuit"))
        confirm->moveToFront();
    // The rest of a double click on "Quitter" must not answer the question.
    gGUIMgr.NewScreen();
    return true;
}

// Undoes OnBtnPauseQuit: the question hides, the pause frame returns, and NewScreen keeps the same
// click from reaching the pause frame.
bool CQuickMatchGameMode::OnBtnPauseCancel(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    ShowWindow("FrameConfirmQuit", false);
    ShowWindow("FramePause", true);
    gGUIMgr.NewScreen();
    return true;
}

// ApplyPause runs after the request is cleared, so it works from a request of zero.
bool CQuickMatchGameMode::OnBtnPauseBack(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    mPauseRequested = 0;
    ApplyPause();
    return true;
}

// The first argument picks the channel (false ambient, true music) and the second is one step up
// or down; the four volume buttons differ only in these.
bool CQuickMatchGameMode::OnBtnAmbPlus(const CEGUI::EventArgs&) {
    ChangeVolume(false, +1);
    return true;
}

bool CQuickMatchGameMode::OnBtnAmbMinus(const CEGUI::EventArgs&) {
    ChangeVolume(false, -1);
    return true;
}

bool CQuickMatchGameMode::OnBtnMusicPlus(const CEGUI::EventArgs&) {
    ChangeVolume(true, +1);
    return true;
}

bool CQuickMatchGameMode::OnBtnMusicMinus(const CEGUI::EventArgs&) {
    ChangeVolume(true, -1);
    return true;
}

// Shared by QuitToMenu and BackToLobby. It hides every pause and end frame, releases the pause
// hold without replaying what it held, resumes the scene, the HUD panel and the network, and
// forgets the frame the pause had hidden. The state machine is left untouched.
void CQuickMatchGameMode::LeaveMatchScreens() {
    mPauseRequested = 0;
    static const char* const kFrames[] = {"FrameEndMatch", "FrameEndMatchAwards", "FrameEndTournament",
                                          "FramePause",    "FrameConfirmQuit",    "TextInfosPlayer",
                                          "FrameButtons",  "TextLeft",            "TextRight"};
    for (const char* frame : kFrames)
        ShowWindow(frame, false);
    if (CHUDMgr::sPauseGroup)
        CHUDMgr::sPauseGroup->HideAll();
    // The match is left: what the pause held is never heard again.
    gSceneMgr.ReleaseHold(false);
    gSceneMgr.Resume();
    SetPanelPaused(false);
    g_NetMgr.SetMatchPaused(false);
    mHiddenFrame = nullptr;
    if (mMatchInfos)
        CHUDMgr::HideMatchInfos();
}

// Reached from the pause menu's confirm, from the end-match and end-tournament quit buttons, and
// from BackToLobby outside a LAN session. A press too soon after the last one returns false and
// does nothing.
bool CQuickMatchGameMode::QuitToMenu(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (!AcceptPress()) {
        PlatLog("CQuickMatchGameMode::QuitToMenu() => ignored: too soon after the last press");
        return false;
    }
    // Read before LeaveMatchScreens, which clears mPauseRequested; swapping these lines would make
    // every quit look like an end-frame quit.
    const bool fromPause = mPauseRequested != 0;
    PlatLog("CQuickMatchGameMode::QuitToMenu() => %s", fromPause ? "from the pause menu" : "from an end frame");
    LeaveMatchScreens();
    // The forfeit path needs a quick match, a quit from the pause menu and both scores below the
    // target. Example: with target 3 and scores 1 and 2, the side named by ForfeitWinnerSide is
    // set to 3 and the other keeps its score; the outro then plays instead of a return home.
    if (mQuickMatch && fromPause && mMatchState &&
        mMatchState->mScoreA < static_cast<uint32_t>(mMatchState->mTargetScore) &&
        mMatchState->mScoreB < static_cast<uint32_t>(mMatchState->mTargetScore)) {
        // The quitting player forfeits: the match ends in the outro, won by
        // the other side.
        const uint32_t target = static_cast<uint32_t>(mMatchState->mTargetScore);
        const Team* const sides[2] = {mMatchState->mTeamA, mMatchState->mTeamB};
        // Side index 0 means team A gets the target score; any other value gives it to team B.
        if (ForfeitWinnerSide(mLanMatch, sides) == 0)
            mMatchState->mScoreA = target;
        else
            mMatchState->mScoreB = target;
        gSceneMgr.Resume();
        mMachine.ChangeState(QM_STATE_OUTRO);
        if (mLanMatch && g_NetMgr.IsConnected()) {
            // The match is over here: the other machines must not wait for
            // this one's throws. Leaving the session ends it there as a lost
            // connection does, which every build understands.
            PlatLog("CQuickMatchGameMode::QuitToMenu() => this machine leaves the LAN match");
            g_NetMgr.CloseSession();
        }
        return true;
    }
    // Every quit that is not a forfeit shows the loading screen and ends the mode toward the home
    // menu.
    CHUDMgr::ShowLoadingScreen(true);
    Finish(HomeMenuModeId());
    return true;
}

// Bound to the awards frame's end-match button. In a live LAN session it ends the mode toward the
// LAN lobby and keeps the session open.
bool CQuickMatchGameMode::BackToLobby(const CEGUI::EventArgs& args) {
    // Without the session there is no lobby with the others to go back to:
    // the button then reads and does what it does after any match.
    if (!mLanMatch || !g_NetMgr.IsConnected())
        return QuitToMenu(args);
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // The second click of a double click finds the mode on its way already.
    if (IsFinished() || mNextLanMatch || !AcceptPress()) {
        PlatLog("CQuickMatchGameMode::BackToLobby() => ignored: already leaving, or too soon after the last press");
        return false;
    }
    PlatLog("CQuickMatchGameMode::BackToLobby() => back to the lobby, the session kept");
    LeaveMatchScreens();
    // Tells the next mode that a match came before. GoToNextLanMatch's path writes 0 instead.
    WriteInt(kMatchParamsSection, "FROM_PREVIOUS_GAME", 1);
    TestReport("lan back to lobby");
    Finish(GAME_MODE_LAN_LOBBY);
    return true;
}

// True only for a LAN match whose state machine has reached the outro or the awards, meaning its
// end has been shown here.
bool CQuickMatchGameMode::IsLanMatchOver() const {
    const int state = mMachine.GetCurrentState();
    return mLanMatch && (state == QM_STATE_OUTRO || state == QM_STATE_AWARDS);
}

// Accepts the host's start of the next LAN match at most once. It is refused when a start was
// already taken, or when the mode finished toward anything but the lobby. If the host's parameters
// fail BeginLanMatch, the session is closed and false is returned.
bool CQuickMatchGameMode::TakeNextLanMatch(CObjnet& params) {
    // "Retour au salon" pressed in the frame the start came: the mode is on
    // its way to the lobby, but the others already wait at the new match's
    // toss. It goes there instead, as the lobby would have.
    const bool leavingForLobby = IsFinished() && GetNextModeId() == GAME_MODE_LAN_LOBBY;
    if (mNextLanMatch || (IsFinished() && !leavingForLobby)) {
        // Said, since the others then wait at the toss for this machine.
        if (mNextLanMatch)
            PlatLog("CQuickMatchGameMode::TakeNextLanMatch() => ignored: the host's start was taken already");
        else
            PlatLog("CQuickMatchGameMode::TakeNextLanMatch() => ignored: this mode has ended (next mode %d)",
                    GetNextModeId());
        return false;
    }
    if (!BeginLanMatch(params)) {
        PlatLog("CQuickMatchGameMode::TakeNextLanMatch() => the host's match parameters are refused: session closed");
        g_NetMgr.CloseSession();
        return false;
    }
    // A machine still at the last match's end follows the others: the host
    // started only once its own match had ended, so every throw of it has
    // been sent already; what remains here is its showing.
    PlatLog("CQuickMatchGameMode::TakeNextLanMatch() => the host started the next match (this machine in state %d)",
            mMachine.GetCurrentState());
    TestReport("lobby start %d", g_NetMgr.GetOwnIndex());
    // Only a machine that neither left for the lobby nor reached the outro or awards keeps the
    // result it did not show. KeepMissedLanResult itself still drops a match where no side has
    // reached the target.
    if (!leavingForLobby && !IsLanMatchOver())
        KeepMissedLanResult();
    // Set in every accepted case, so a second start from the host is refused above. Outside the
    // lobby case, this flag is all that is set here.
    mNextLanMatch = true;
    if (leavingForLobby) {
        // No Update runs after the finish: the way to the match starts here.
        WriteInt(kMatchParamsSection, "FROM_PREVIOUS_GAME", 0);
        GoToNextLanMatch();
    }
    return true;
}

// A function-local static, so the text lives beyond this mode object and is the same string for
// every instance of the class.
std::string& CQuickMatchGameMode::MissedLanResult() {
    static std::string result;
    return result;
}

// Builds a one-line text such as the LAST_MATCH label followed by the winner's name and score.
// Example: with target 5 and scores 5 and 3, the check passes; won and lost take the score of the
// side MatchWinnerSide names and the other's.
void CQuickMatchGameMode::KeepMissedLanResult() {
    const MatchState* state = mMatchState;
    const uint32_t target = state ? static_cast<uint32_t>(state->mTargetScore) : 0;
    // Only a finished match has a result to tell.
    if (!state || (state->mScoreA < target && state->mScoreB < target))
        return;
    const int winner = MatchWinnerSide(state->mScoreA, state->mScoreB);
    const uint32_t won = winner == 0 ? state->mScoreA : state->mScoreB;
    const uint32_t lost = winner == 0 ? state->mScoreB : state->mScoreA;
    std::string text = ComposeMatchResultText(false, GetTeamScreenName(state->GetTeam(winner)), won, lost);
    // The composed result may hold line breaks; they become spaces so the text fits a single line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    MissedLanResult() = std::string(GetText("LAST_MATCH")) + " " + text;
    PlatLog("CQuickMatchGameMode => the last match's end was not shown here: \"%s\" on the next presentation",
            MissedLanResult().c_str());
}

// Shows mMissedResult in a line at the top of the root sheet, but only while the presentation runs
// (launch-match or intro state, no refusal shown). Outside it, the line is hidden and the text
// cleared, so it cannot appear again later. Once visible, further calls return at once.
void CQuickMatchGameMode::FollowMissedLanResult() {
    const int state = mMachine.GetCurrentState();
    const bool presenting = !mRefusalShown && (state == QM_STATE_LAUNCH_MATCH || state == QM_STATE_INTRO);
    CEGUI::System* system = gGUIMgr.GetSystem();
    CEGUI::Window* sheet = system ? system->getDefaultGUIContext().getRootWindow() : nullptr;
    // isChild is tested first because CEGUI's getChild throws when the name is absent.
    CEGUI::Window* line = sheet && sheet->isChild(kMissedResultWindow) ? sheet->getChild(kMissedResultWindow) : nullptr;
    if (!presenting || mMissedResult.empty()) {
        if (line)
            line->hide();
        mMissedResult.clear();
        return;
    }
    if (!sheet || (line && line->isVisible()))
        return;
    // Creating the window or setting its properties can throw a CEGUI exception; the text is then
    // cleared so later calls stop retrying.
    try {
        if (!line) {
            line = CEGUI::WindowManager::getSingleton().createWindow("Tavirelo/StaticText", kMissedResultWindow);
            line->setProperty("Font", "lucida-10");
            line->setProperty("HorzFormatting", "CentreAligned");
            line->setProperty("TextColours", "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF");
            // Clicks pass through the line to the windows under it, so Root's handlers still get
            // them, and the line stays above the layout's windows.
            line->setMousePassThroughEnabled(true);
            line->setAlwaysOnTop(true);
            // Relative area: 4% to 96% of the sheet's width and 2% to 8% of its height. On a
            // 1280x720 sheet that is x 51 to 1229 and y 14 to 58.
            line->setArea(CEGUI::URect(CEGUI::UDim(0.04f, 0), CEGUI::UDim(0.02f, 0), CEGUI::UDim(0.96f, 0),
                                       CEGUI::UDim(0.08f, 0)));
            sheet->addChild(line);
        }
        GuiSetWindowText(line, mMissedResult);
        line->show();
        TestReport("missed result shown");
    } catch (const CEGUI::Exception& e) {
        PlatLog("CQuickMatchGameMode::FollowMissedLanResult(): %s", e.what());
        mMissedResult.clear();
    }
}

void CQuickMatchGameMode::GoToNextLanMatch() {
    // Nothing of this match runs after the start: every machine draws the
    // same numbers from here on, as from the lobby.
    KemSrand(0);
    // The next match is a fresh quick-match mode; the loading screen is up before Finish.
    CHUDMgr::ShowLoadingScreen(true);
    Finish(GAME_MODE_QUICK_MATCH);
}

// Bound to the replay buttons of the awards, end-match and end-tournament frames. The outro or
// awards state is told to continue, and the tournament-info state is told to retry. In any other
// state it only hides the pause frame and resumes.
bool CQuickMatchGameMode::OnBtnReplayMatch(const CEGUI::EventArgs&) {
    mPauseRequested = 0;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (!AcceptPress())
        return false;
    ShowWindow("FramePause", false);
    switch (mMachine.GetCurrentState()) {
    case QM_STATE_OUTRO:
        mOutroState.OnContinue();
        break;
    case QM_STATE_AWARDS:
        mAwardsState.OnContinue();
        break;
    case QM_STATE_TOURNAMENT_INFO:
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
        mTournamentInfoState.SetRetry();
        break;
    default:
        break;
    }
    gSceneMgr.Resume();
    SetPanelPaused(false);
    return true;
}

// Ends the match toward the menus of the current tournament type, whose number 1..4 indexes the
// two route tables below. Example: ChangeTeam with tournamentType 2 uses kTeam[1] and writes
// mNbGamersTeams 1 and back_in_state 3 before going to the championship menus.
bool CQuickMatchGameMode::LeaveForMenus(bool changeGameType) {
    mPauseRequested = 0;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (!AcceptPress())
        return false;
    const int tournamentType = ReadMatchInt(Env(), kMatchParamsSection, "tournamentType");
    Env().GetVariable(kMatchParamsSection, "back_in_state", true);
    // The full match description is written before the route overwrites its own fields, so those
    // writes win.
    StoreMatchParams();
    ShowWindow("FrameEndMatchAwards", false);
    ShowWindow("FrameEndMatch", false);
    ShowWindow("FrameEndTournament", false);
    gGUIMgr.HideOverlay();
    CHUDMgr::ShowLoadingScreen(true);
    gSceneMgr.Resume();
    // By tournament type: gamer teams (-1 unchanged), screen to reopen, mode.
    struct Route {
        int gamers;
        int backInState;
        int mode;
    };
    // In gamers, -2 means the current player count is written, -1 leaves mNbGamersTeams as it is,
    // and any other value is written as given.
    static const Route kGameType[] = {{-2, 2, GAME_MODE_QUICK_MATCH_MENUS},
                                      {1, 2, GAME_MODE_CHAMPIONSHIP_MENUS},
                                      {-2, 2, GAME_MODE_CUP_MENUS},
                                      {1, 2, GAME_MODE_CAREER_MENUS}};
    static const Route kTeam[] = {{-1, 4, GAME_MODE_QUICK_MATCH_MENUS},
                                  {1, 3, GAME_MODE_CHAMPIONSHIP_MENUS},
                                  {-1, 3, GAME_MODE_CUP_MENUS},
                                  {1, 2, GAME_MODE_CAREER_MENUS}};
    // A type outside 1..4 has no route; the mode then stays, with the scene and HUD panel resumed,
    // and false is returned.
    if (tournamentType < 1 || tournamentType > 4) {
        PlatLog("CQuickMatchGameMode::%s() => tournamentType %d is not 1..4: no menu to go back to",
                changeGameType ? "ChangeGameType" : "ChangeTeam", tournamentType);
        gSceneMgr.Resume();
        SetPanelPaused(false);
        return false;
    }
    const Route& route = (changeGameType ? kGameType : kTeam)[tournamentType - 1];
    if (route.gamers == -2)
        WriteInt(kMatchParamsSection, "mNbGamersTeams", mNbPlayers);
    else if (route.gamers >= 0)
        WriteInt(kMatchParamsSection, "mNbGamersTeams", route.gamers);
    WriteInt(kMatchParamsSection, "back_in_state", route.backInState);
    // Another team or game type is a new career (its slot chosen on the
    // save screen), not the next stage of this one in its slot.
    if (tournamentType == 4)
        WriteInt(kMatchParamsSection, "backFromMatch", 0);
    Finish(route.mode);
    return true;
}

bool CQuickMatchGameMode::ChangeGameType(const CEGUI::EventArgs&) {
    return LeaveForMenus(true);
}

bool CQuickMatchGameMode::ChangeTeam(const CEGUI::EventArgs&) {
    return LeaveForMenus(false);
}

// Writes this match's setup into the environment for the menus. Players are numbered from 1, so
// Player1Team comes from mPlayerTeam[0]. A quick match stores its two sides, AI flags and
// controllers, then returns. Any other match stores its team list with one actor entry per slot.
void CQuickMatchGameMode::StoreMatchParams() {
    // 32 bytes hold the longest name built here, "Team_%i_actor_%i", for ordinary indices.
    char name[32];
    WriteInt("GAMEPARAMS", "QuickMatch", mQuickMatch);
    WriteInt(kMatchParamsSection, "GameType", mGameType);
    WriteInt(kMatchParamsSection, "IsRegional", mIsRegional);
    WriteInt(kMatchParamsSection, "NbPlayers", mNbPlayers);
    WriteInt(kMatchParamsSection, "mNbPlayersPerTeam", mGameType);
    WriteInt(kMatchParamsSection, "TeamBeforeNational", mTeamBeforeNational);
    for (int i = 1; i <= mNbPlayers; ++i) {
        PlatFormat(name, sizeof(name), "Player%iTeam", i);
        WriteInt(kMatchParamsSection, name, mParams.mPlayerTeam[i - 1]);
        PlatFormat(name, sizeof(name), "Player%iName", i);
        WriteString(name, mParams.mPlayerName[i - 1]);
    }
    if (mQuickMatch) {
        WriteInt(kMatchParamsSection, "GameMode", mGameModeValue);
        for (int side = 0; side < 2; ++side) {
            const Team* team = mSides[side];
            PlatFormat(name, sizeof(name), "Team_%i", side);
            // A missing side is written as 0.
            WriteInt(kMatchParamsSection, name, team ? (mIsRegional ? team->mCountryId : team->mRegionId) : 0);
        }
        WriteInt(kMatchParamsSection, "isTeamAAi", mSides[0] && mSides[0]->mComputer ? 1 : 0);
        WriteInt(kMatchParamsSection, "isTeamBAi", mSides[1] && mSides[1]->mComputer ? 1 : 0);
        for (int i = 1; i <= mNbPlayers; ++i) {
            PlatFormat(name, sizeof(name), "CONTROLER_%i", i);
            // Controller n is simply mapped to player n.
            WriteInt(kMatchParamsSection, name, i);
        }
        return;
    }
    for (size_t t = 0; t < mTeamList.size(); ++t) {
        PlatFormat(name, sizeof(name), "Team_%i", static_cast<int>(t));
        WriteInt(kMatchParamsSection, name, mTeamList[t]);
        // Example: with mGameType 3 and a team whose list holds two actors, Team_0_actor_0 and _1
        // get their ids and Team_0_actor_2 gets -1.
        for (int j = 0; j < mGameType; ++j) {
            PlatFormat(name, sizeof(name), "Team_%i_actor_%i", static_cast<int>(t), j);
            const bool has = t < mActorLists.size() && static_cast<size_t>(j) < mActorLists[t].size();
            WriteInt(kMatchParamsSection, name, has ? mActorLists[t][static_cast<size_t>(j)] : -1);
        }
    }
}

// Sends the career back to its menus with backFromMatch set. StoreMatchParams runs first so the
// Team_0 override below is not overwritten by the team list.
void CQuickMatchGameMode::ReturnToCareer(bool lastStep) {
    WriteInt(kMatchParamsSection, "backFromMatch", 1);
    StoreMatchParams();
    // After the world stage (between nations) the career goes on with the
    // gamer's region.
    if (!mIsRegional && mTeamBeforeNational > 0)
        WriteInt(kMatchParamsSection, "Team_0", mTeamBeforeNational);
    // The stage comes from the tournament itself: a career resumed from its
    // save has no stage of the menus behind it.
    int stage = 1;
    if (g_pCurrentTournament)
        stage = NextCareerStage(*g_pCurrentTournament);
    if (lastStep)
        stage = 3;
    WriteInt(kMatchParamsSection, "careerStep", stage);
    // The next stage plays at this one's difficulty, whatever the options
    // say by then.
    KeepCareerDifficulty(Env(), g_CurrentDifficulty);
    Finish(GAME_MODE_CAREER_MENUS);
}

// Saves the tournament into the current save slot's file, with a description of the match rebuilt
// from this mode's fields. Without a slot, or when the folder cannot be made, it returns false
// before writing.
bool CQuickMatchGameMode::SaveTournament(const std::string& path) {
    if (!mCurrentSaveSlot) {
        PlatLog("CQuickMatchGameMode::SaveTournament(\"%s\") => no current save slot; nothing saved", path.c_str());
        return false;
    }
    // A bare file name has an empty parent path, and then no folder is created.
    const std::filesystem::path folder = std::filesystem::path(PlatFixPath(path)).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        // The error_code overload reports failure in error instead of throwing, so a failure
        // becomes a logged false.
        std::filesystem::create_directories(folder, error);
        if (error) {
            PlatLog("CQuickMatchGameMode::SaveTournament(\"%s\") => cannot create the folder \"%s\": %s",
                    path.c_str(), folder.string().c_str(), error.message().c_str());
            return false;
        }
    }
    SaveMatchDescription match;
    match.mDifficulty = static_cast<uint32_t>(g_CurrentDifficulty);
    match.mGameType = mGameType;
    match.mNbPlayers = mNbPlayers;
    match.mIsRegional = mIsRegional;
    match.mTeamBeforeNational = mTeamBeforeNational;
    // A venue outside 0..SAVED_VENUE_COUNT-1 leaves mVenue at its default.
    if (mParams.mLocation >= 0 && mParams.mLocation < SAVED_VENUE_COUNT)
        match.mVenue = mParams.mLocation;
    for (size_t t = 0; t < mTeamList.size(); ++t) {
        SavedTeamLineUp lineUp;
        lineUp.mTeamId = mTeamList[t];
        if (t < mActorLists.size())
            lineUp.mActors = mActorLists[t];
        match.mTeams.push_back(lineUp);
    }
    for (int i = 0; i < mNbPlayers; ++i) {
        SavedHumanPlayer player;
        player.mSide = mParams.mPlayerTeam[i];
        player.mName = mParams.mPlayerName[i];
        match.mPlayers.push_back(player);
    }
    const bool saved = SaveTournamentToFile(path, *mCurrentSaveSlot, match);
    // Stays true once any save has succeeded, even if a later one fails.
    mTournamentSaved = mTournamentSaved || saved;
    return saved;
}

bool CQuickMatchGameMode::HasSaveSlot() const {
    return mCurrentSaveSlot && !mCurrentSaveSlot->mPath.empty();
}

// mSaveFailed holds the result of the last attempt only. Without a slot it returns false and
// leaves mSaveFailed untouched.
bool CQuickMatchGameMode::SaveToCurrentSlot() {
    if (!HasSaveSlot())
        return false;
    mSaveFailed = !SaveTournament(mCurrentSaveSlot->mPath);
    if (mSaveFailed)
        TestReport("tournament save failed");
    return !mSaveFailed;
}

// Shows why the match cannot be played, at most once and never after the mode has finished. The
// only way out is the frame's button, which leads home through OnRefusalSeen. mRefusalShown also
// stops FollowMissedLanResult from presenting.
void CQuickMatchGameMode::RefuseToPlay(const char* reasonKey) {
    if (mRefusalShown || IsFinished())
        return;
    CHUDMgr::ShowLoadingScreen(false);
    // The layout is loaded again here, since a refusal can come before any reset has loaded it.
    CEGUI::Window* frame = gGUIMgr.LoadLayout(kLayout) ? gGUIMgr.GetWindow("FrameResponse") : nullptr;
    CEGUI::Window* button = frame ? gGUIMgr.GetWindow("FrameResponse/ButtonValid") : nullptr;
    if (!frame || !button || !frame->getParent()) {
        // Nowhere to say it: back at once, the log holds the reason.
        Finish(HomeMenuModeId());
        return;
    }
    // The match sheet shows nothing else: no match runs behind the message.
    CEGUI::Window* sheet = frame->getParent();
    // This hides every child of the sheet, the response frame included; the frame is shown again
    // further down.
    for (size_t i = 0; i < sheet->getChildCount(); ++i)
        sheet->getChildAtIdx(i)->hide();
    SetWindowTextOf("FrameResponseName", GetText("MATCH_REFUSED"));
    // A null reason falls back to MATCH_REFUSED_TEAM on screen, and to "?" in the log.
    SetWindowTextOf("FrameResponse/Text", GetText(reasonKey ? reasonKey : "MATCH_REFUSED_TEAM"));
    GuiSetWindowText(button, GetText("BK_MENU"));
    button->show();
    // BindMatchWindows gives this button no handler, so the one added here is what it does during
    // a refusal.
    button->subscribeEvent(CEGUI::Window::EventMouseClick,
                           CEGUI::Event::Subscriber(&CQuickMatchGameMode::OnRefusalSeen, this));
    frame->show();
    frame->moveToFront();
    mRefusalShown = true;
    PlatLog("CQuickMatchGameMode => the match cannot be played (%s): said on screen", reasonKey ? reasonKey : "?");
    TestReport("refused %s", reasonKey ? reasonKey : "?");
}

// The IsFinished check keeps a second click from finishing the mode twice.
bool CQuickMatchGameMode::OnRefusalSeen(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (!IsFinished()) {
        CHUDMgr::ShowLoadingScreen(true);
        Finish(HomeMenuModeId());
    }
    return true;
}
