/*
 * Holds behaviour shared by the menu screens. UpdateValidBack turns the mValidated and mBack flags
 * that the button handlers set into Next and Back calls on the game mode. The Valid button's blink
 * starts in EnableValidBlink and stops in LeaveValidBlink, and LeaveCommon tears the screen down.
 */
#include "CMenu.h"

#include "CMenuGameMode.h"
#include "MenuServices.h"

#include <CGUIMgr.h>
#include <CInputMgr.h>

#include <CEGUI/Window.h>

const char CMenu::kValidButton[] = "BtnValid";

// Runs on every update: each call while mValidated is set calls Next again. When mBack is also
// set, Next runs first and then Back.
void CMenu::UpdateValidBack(bool cheatKey) {
    if (!mMenuGameMode)
        return;
    if ((cheatKey && CInputMgr::IsPressed(gInputMgr.GetAction(CMenuGameMode::ACTION_CHEAT_NEXT))) || mValidated)
        mMenuGameMode->Next();
    if (mBack)
        mMenuGameMode->Back();
}

void CMenu::LeaveCommon(int) {
    gGUIMgr.DestroyAllWindows();
    gGUIMgr.HideOverlay();
}

void CMenu::LeaveValidBlink(int) {
    // The hooks are optional; without them the button simply does not blink.
    if (MenuHudHooks().stopWindowEffect)
        MenuHudHooks().stopWindowEffect(kValidButton);
}

// Enables the button even when there is no hook to start its blink.
void CMenu::EnableValidBlink() {
    if (CEGUI::Window* valid = gGUIMgr.GetWindow(kValidButton))
        valid->setEnabled(true);
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(kValidButton);
}

bool CMenu::OnBtnBack(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    mBack = 1;
    return true;
}
