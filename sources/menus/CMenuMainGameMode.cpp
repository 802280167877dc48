/*
 * Main menu with three pages in one layout: start, quit confirmation and competition choices. Init
 * calls BeginMenu to load the layout and reset values, binds every button, then calls EndMenuInit
 * to show the start page and clear the per-match flags. Page buttons switch frames through
 * ShowPage. The others play a sound and end the mode with Finish, naming the next game mode.
 * Update opens the quit page whenever input action 0 is pressed.
 */
#include "CMenuMainGameMode.h"

#include "MenuBind.h"
#include "MenuServices.h"

#include <CEnvironment.h>
#include <CGUIMgr.h>
#include <CInputMgr.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <GameDifficulty.h>
#include <MatchParams.h>
#include <Platform.h>

const char CMenuMainGameMode::kLayout[] = "tavirelo_menu0.layout";

namespace {
const char kFrameBegin[] = "FrameBegin";
const char kFrameQuit[] = "FrameQuit";
const char kFrameCompetition[] = "FrameCarrChampCoupe";
const char kTitleOverlay[] = "TitleScreen";
const char kQuitOverlay[] = "CMenuQuit";
const int kEscapeChannel = 1;

void ShowFirstPage() {
    // Unlike ShowPage this makes no new GUI screen. It is used only while the menu is being set
    // up.
    gGUIMgr.Show(kFrameBegin, true);
    gGUIMgr.Show(kFrameQuit, false);
    gGUIMgr.Show(kFrameCompetition, false);
}

// Only one of the three pages is shown; each is a new screen, whose buttons
// lie where the last page's were ("Coupe" under "Competition", "Options"
// under "Accueil"): the rest of a double click stays on the page it began on.
void ShowPage(const char* page) {
    // Pages are compared by pointer, so page must be one of these three constants and not an equal
    // string.
    for (const char* frame : {kFrameBegin, kFrameQuit, kFrameCompetition})
        gGUIMgr.Show(frame, frame == page);
    gGUIMgr.NewScreen();
}
}  // namespace

CMenuMainGameMode::CMenuMainGameMode(int previousModeValue) : CGameMode(previousModeValue, 1) { StartMenuMusic(); }

void CMenuMainGameMode::BeginMenu() {
    // The difficulty chosen on the options screen becomes the current one each time this menu
    // starts.
    g_CurrentDifficulty = g_SelectedDifficulty;
    if (MenuHudHooks().initOverlayStates)
        MenuHudHooks().initOverlayStates();
    // A missing layout is only logged, and setup continues with no windows to bind.
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuMainGameMode::Init() => layout \"%s\" missing: the menu has no buttons", kLayout);
    // Menu parameters are cleared before the buttons are bound and before EndMenuInit writes its
    // flags.
    ClearMenuParameters();
}

void CMenuMainGameMode::EndMenuInit(const char* backgroundOverlay) {
    ShowFirstPage();
    gGUIMgr.ShowOverlay(backgroundOverlay);
    // Maps key mapping 0 to kEscapeChannel; Update polls action 0.
    gInputMgr.SetKeyMapping(0, kEscapeChannel);
    // These per-match values are reset each time the menu opens, and any open network session is
    // closed.
    MenuWriteInt(kMatchParamsSection, "PILE_OU_FACE", 0);
    g_NetMgr.CloseSession();
    MenuWriteInt(kMatchParamsSection, "FROM_PREVIOUS_GAME", 0);
    if (MenuHudHooks().showLoadingScreen)
        MenuHudHooks().showLoadingScreen(false);
}

bool CMenuMainGameMode::Init() {
    BeginMenu();
    using M = CMenuMainGameMode;
    BindMenuButton("btn_quickMatch", "QUICKMATCH", &M::OnBtnQuickMatch, this);
    BindMenuButton("btn_entrainement", "TRAINING", &M::OnBtnTraining, this);
    BindMenuButton("btn_competition", "COMPET", &M::OnBtnCompetition, this);
    BindMenuButton("btn_option", "OPTIONS", &M::OnBtnOptions, this);
    BindMenuButton("btn_quitter", "QUIT", &M::OnBtnQuit, this);
    // No handler is given for the quit question's text frame.
    BindMenuButton<M>("FrameText", "SURE_TO_QUIT", nullptr, this);
    BindMenuButton("BtnQuit", "YES", &M::OnBtnQuitConfirm, this);
    BindMenuButton("BtnReturn", "NO", &M::OnBtnReturn, this);
    BindMenuButton("btn_carriere", "CARRIERE", &M::OnBtnCareer, this);
    BindMenuButton("btn_champoinnat", "CHAMPIONNAT", &M::OnBtnChampionship, this);
    BindMenuButton("btn_coupe", "COUPE", &M::OnBtnCup, this);
    BindMenuButton("btn_menu", "ACCUEIL", &M::OnBtnMenu, this);
    BindMenuButton("btn_quitter2", "QUIT", &M::OnBtnQuit, this);
    EndMenuInit(kTitleOverlay);
    return true;
}

void CMenuMainGameMode::Update() {
    if (CInputMgr::IsPressed(gInputMgr.GetAction(0)))
        ShowQuitFrame();
}

bool CMenuMainGameMode::ExitMenu() {
    // Windows are destroyed before the overlays are hidden.
    gGUIMgr.DestroyAllWindows();
    HideAllOverlays();
    return true;
}

// Takes the mode as a parameter, so any CGameMode can be sent to the options screen with the same
// sound.
void CMenuMainGameMode::GoToOptions(CGameMode& mode) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mode.Finish(GAME_MODE_OPTIONS);
}

void CMenuMainGameMode::ShowQuitFrame() {
    ShowPage(kFrameQuit);
    // The quit page replaces the background overlay. OnBtnReturn puts the title overlay back.
    gGUIMgr.HideOverlay();
    gGUIMgr.ShowOverlay(kQuitOverlay);
}

bool CMenuMainGameMode::OnBtnQuickMatch(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    Finish(GAME_MODE_QUICK_MATCH_MENUS);
    return true;
}

bool CMenuMainGameMode::OnBtnTraining(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    Finish(GAME_MODE_TRAINING_MENUS);
    return true;
}

bool CMenuMainGameMode::OnBtnCompetition(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowPage(kFrameCompetition);
    return true;
}

bool CMenuMainGameMode::OnBtnOptions(const CEGUI::EventArgs&) {
    GoToOptions(*this);
    return true;
}

bool CMenuMainGameMode::OnBtnQuit(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowQuitFrame();
    return true;
}

bool CMenuMainGameMode::OnBtnQuitConfirm(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Confirming quit finishes with GAME_MODE_NONE as the next mode.
    Finish(GAME_MODE_NONE);
    return true;
}

bool CMenuMainGameMode::OnBtnReturn(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    ShowPage(kFrameBegin);
    gGUIMgr.HideOverlay();
    gGUIMgr.ShowOverlay(kTitleOverlay);
    return true;
}

bool CMenuMainGameMode::OnBtnCareer(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Only the career button clears these two match flags before leaving.
    MenuWriteInt(kMatchParamsSection, "backFromMatch", 0);
    MenuWriteInt(kMatchParamsSection, "QuickMatch", 0);
    Finish(GAME_MODE_CAREER_MENUS);
    return true;
}

bool CMenuMainGameMode::OnBtnChampionship(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    Finish(GAME_MODE_CHAMPIONSHIP_MENUS);
    return true;
}

bool CMenuMainGameMode::OnBtnCup(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    Finish(GAME_MODE_CUP_MENUS);
    return true;
}

bool CMenuMainGameMode::OnBtnMenu(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    // Returns from the competition page to the start page with the cancel sound.
    ShowPage(kFrameBegin);
    return true;
}
