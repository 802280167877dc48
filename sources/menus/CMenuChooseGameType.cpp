/*
 * Runs the screen where the player picks the game type: face to face, doublette or triplette,
 * numbered 1 to 3. OnEnter resets the choice and loads and labels the layout. It disables any team
 * size that has too few places for the human players, except in the cup, and binds the buttons
 * with validation disabled. Each type button goes through Choose, which stores the type here and
 * in the flow's game mode and moves the blink effect onto that button. OnBtnValid writes the type
 * once more and raises mValidated.
 */
#include "CMenuChooseGameType.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <Platform.h>

const char CMenuChooseGameType::kLayout[] = "CMenuSelectGameType.layout";

namespace {
// By game type 1, 2, 3.
const char* const kTypeButtons[] = {"BtnFaceToFace", "BtnDoublette", "BtnTriplette"};

void Disable(const char* window) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->setEnabled(false);
}
}  // namespace

void CMenuChooseGameType::OnEnter(int) {
    // 0 stands for no type chosen yet; only the buttons set 1 to 3.
    mGameType = 0;
    ClearFlags();
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseGameType::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);

    mHumanPlayers = mMenuGameMode ? mMenuGameMode->GetNbPlayers() : 0;
    // Every human needs a place of his own in one of the two teams, except in
    // the cup where each human heads a team.
    if (mMenuGameMode && mMenuGameMode->GetTournamentType() != CMenuGameMode::TOURNAMENT_CUP) {
        // Two teams give face to face 2 human places, doublette 4 and triplette 6. With 3 humans
        // face to face is disabled; with 5, doublette is disabled too.
        if (mHumanPlayers > 2)
            Disable("BtnFaceToFace");
        if (mHumanPlayers > 4)
            Disable("BtnDoublette");
    }

    gGUIMgr.ShowOverlay("CMenuChooseGameType");
    if (mMenuGameMode)
        SetWindowText("MenuText", GetText(mMenuGameMode->GetName().c_str()));
    SetWindowText("FrameName", GetText("SELECT_GAME_TYPE"));
    SetWindowText("TextInfosButtons", GetText("TP"));

    using M = CMenuChooseGameType;
    BindMenuButton("BtnTriplette", "TRP", &M::OnBtnTriplette, this);
    BindMenuButton("BtnDoublette", "DBL", &M::OnBtnDoublette, this);
    BindMenuButton("BtnFaceToFace", "FAF", &M::OnBtnFaceToFace, this);
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);
    BindMenuButton<CMenu>("BtnBack", "BK", &CMenu::OnBtnBack, this);
    // Validation stays disabled until a type button has been clicked.
    Disable(kValidButton);
}

void CMenuChooseGameType::Choose(int gameType) {
    mGameType = gameType;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    EnableValidBlink();
    if (mMenuGameMode)
        mMenuGameMode->SetGameType(gameType);
    // Every type button stops blinking first, so only the chosen one blinks afterwards.
    if (MenuHudHooks().stopWindowEffect)
        for (const char* button : kTypeButtons)
            MenuHudHooks().stopWindowEffect(button);
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(kTypeButtons[gameType - 1]);
}

bool CMenuChooseGameType::OnBtnFaceToFace(const CEGUI::EventArgs&) {
    Choose(1);
    return true;
}

bool CMenuChooseGameType::OnBtnDoublette(const CEGUI::EventArgs&) {
    Choose(2);
    return true;
}

bool CMenuChooseGameType::OnBtnTriplette(const CEGUI::EventArgs&) {
    Choose(3);
    return true;
}

bool CMenuChooseGameType::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMenuGameMode)
        mMenuGameMode->SetGameType(mGameType);
    // Only raises the screen's flag; moving on is left to the code that reads mValidated.
    mValidated = 1;
    return true;
}
