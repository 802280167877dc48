/*
 * Runs the screen that chooses between a local game and a LAN game. OnEnter starts on the local
 * choice and clears the game mode's LAN setting. It shows the validate button disabled, with no
 * choice named yet. Choose stores the choice, passes it to the game mode and the "TextChosen"
 * label through ShowChoice, and moves the blink effect onto the clicked button. At validation a
 * LAN choice sends the flow straight to mode kLanLobbyMode, while a local choice raises mValidated
 * so the normal sequence of screens goes on.
 */
#include "CMenuChooseLan.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <ControlerTable.h>
#include <Platform.h>

const char CMenuChooseLan::kLayout[] = "CMenuLANSelect.layout";

namespace {
// Mode number handed to SetNextMode for the LAN lobby.
const int kLanLobbyMode = 11;
}

void CMenuChooseLan::OnEnter(int) {
    mChoice = CHOICE_LOCAL;
    ClearFlags();
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseLan::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay("CMenuChooseLan");
    gGUIMgr.Show("FrameLAN", true);
    if (mMenuGameMode)
        SetWindowText("MenuText", GetText(mMenuGameMode->GetName().c_str()));
    SetWindowText("TextInfos", GetText("LAN_INFO"));
    SetWindowText("FrameLANText", GetText("LAN_FRAME"));
    // Nothing is chosen until a choice is clicked ("Continuer" waits for it):
    // the screen names no choice before then.
    SetWindowText("TextChosen", "");
    gGUIMgr.Show(kValidButton, true);
    using M = CMenuChooseLan;
    BindMenuButton("BtnLAN", "LAN", &M::OnBtnLan, this);
    BindMenuButton("BtnLocal", "LOCAL", &M::OnBtnLocal, this);
    BindMenuButton<CMenu>("BtnBack", "BK", &CMenu::OnBtnBack, this);
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);
    // Nothing from an earlier visit stays chosen in the game mode until a button is clicked.
    if (mMenuGameMode)
        mMenuGameMode->SetLanGame(0);
    if (CEGUI::Window* valid = gGUIMgr.GetWindow(kValidButton))
        valid->setEnabled(false);
}

// Keeps the game mode and the "TextChosen" label on the same choice; any value other than
// CHOICE_LAN is labelled "LOCAL".
void CMenuChooseLan::ShowChoice() {
    if (mMenuGameMode)
        mMenuGameMode->SetLanGame(mChoice);
    SetWindowText("TextChosen", GetText(mChoice == CHOICE_LAN ? "LAN" : "LOCAL"));
}

void CMenuChooseLan::Choose(int choice) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mChoice = choice;
    ShowChoice();
    EnableValidBlink();
    // With only two buttons, stopping the other one and starting the chosen one leaves exactly one
    // blinking.
    const char* chosen = choice == CHOICE_LAN ? "BtnLAN" : "BtnLocal";
    const char* other = choice == CHOICE_LAN ? "BtnLocal" : "BtnLAN";
    if (MenuHudHooks().stopWindowEffect)
        MenuHudHooks().stopWindowEffect(other);
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(chosen);
}

bool CMenuChooseLan::OnBtnLan(const CEGUI::EventArgs&) {
    Choose(CHOICE_LAN);
    return true;
}

bool CMenuChooseLan::OnBtnLocal(const CEGUI::EventArgs&) {
    Choose(CHOICE_LOCAL);
    return true;
}

bool CMenuChooseLan::OnBtnValid(const CEGUI::EventArgs&) {
    ResetControlers();
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // The lobby takes over at once: no further screen, no match parameters.
    if (mChoice == CHOICE_LAN) {
        if (mMenuGameMode)
            mMenuGameMode->SetNextMode(kLanLobbyMode);
    } else {
        // Only the local path raises mValidated; the LAN path leaves the flag down and hands over
        // through SetNextMode.
        mValidated = 1;
    }
    return true;
}
