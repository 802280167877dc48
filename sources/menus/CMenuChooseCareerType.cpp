/*
 * Lets the user pick one of four championships (France face-to-face, doublette, triplette, or
 * world) and confirm it. Each championship button writes its settings into the shared game mode at
 * click time: game type, career type and, for all but face-to-face, team origin. The same click
 * enables validation and moves the blinking to that button. Validation then only raises mValidated
 * for the base menu. In a career tournament, OnEnter limits the usable buttons to the current
 * career step and reports which stay open.
 */
#include "CMenuChooseCareerType.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <Platform.h>
#include <TestReport.h>

#include <CEGUI/Window.h>

#include <string>

const char CMenuChooseCareerType::kLayout[] = "CMenuSelectCareerType.layout";

namespace {
const char kFaceToFace[] = "BtnFrancefaceToFace";
const char kDoublette[] = "BtnFranceDoublette";
const char kTriplette[] = "BtnFranceTriplette";
const char kWorld[] = "BtnWorldChamp";
// Index i is career step i + 1; the step filter in OnEnter and the blink reset in Clicked both
// rely on this order.
const char* const kChampButtons[] = {kFaceToFace, kDoublette, kTriplette, kWorld};

// A missing window is ignored, so a layout lacking a button still loads.
void Disable(const char* window) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->setEnabled(false);
}
}  // namespace

// The pick and flags are reset on every entry, so returning to the screen starts with no
// championship chosen and validation disabled.
void CMenuChooseCareerType::OnEnter(int) {
    mGameType = 0;
    ClearFlags();
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseCareerType::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay("CMenuChooseCareerType");
    if (mMenuGameMode)
        SetWindowText("MenuText", GetText(mMenuGameMode->GetName().c_str()));
    SetWindowText("FrameName", GetText("SELECT_CHAMP"));
    SetWindowText("TextInfosButtons", "");

    using M = CMenuChooseCareerType;
    BindMenuButton(kFaceToFace, "CH_FR_FTF", &M::OnBtnFranceFaceToFace, this);
    BindMenuButton(kDoublette, "CH_FR_DBL", &M::OnBtnFranceDoublette, this);
    BindMenuButton(kTriplette, "CH_FR_TPL", &M::OnBtnFranceTriplette, this);
    BindMenuButton(kWorld, "CH_WL_TPL", &M::OnBtnWorldChamp, this);
    BindMenuButton<CMenu>("BtnBack", "BK", &CMenu::OnBtnBack, this);
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);

    // It blinks while disabled, until a championship enables it.
    Disable(kValidButton);
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(kValidButton);
    SetWindowText("TextInfosButtons", GetText("TP"));

    if (!mMenuGameMode || mMenuGameMode->GetTournamentType() != CMenuGameMode::TOURNAMENT_CAREER)
        return;
    // Only the current step's championship stays usable; past the first step
    // there is no way back from here.
    const int step = mMenuGameMode->GetCareerType();
    // Steps outside 1 to 4 leave all four buttons usable. For step 3, buttons 0, 1 and 3 are
    // disabled and so is Back, leaving only the triplette.
    if (step >= 1 && step <= 4) {
        for (int i = 0; i < 4; ++i)
            if (i != step - 1)
                Disable(kChampButtons[i]);
        if (step > 1)
            Disable("BtnBack");
    }
    // The end-to-end tests read which stages are open.
    std::string open;
    for (int i = 0; i < 4; ++i) {
        const CEGUI::Window* w = gGUIMgr.GetWindow(kChampButtons[i]);
        // Builds a comma list of 1-based step numbers, such as "3" in the step 3 case or "1,2,3,4"
        // outside a career; an empty list is reported as none.
        if (w && !w->isDisabled())
            open += open.empty() ? std::to_string(i + 1) : "," + std::to_string(i + 1);
    }
    TestReport("career stages open %s", open.empty() ? "none" : open.c_str());
}

// Validation stays disabled until the first click here, and its blink keeps running until
// OnBtnValid stops it.
void CMenuChooseCareerType::Clicked(const char* button) {
    if (CEGUI::Window* valid = gGUIMgr.GetWindow(kValidButton))
        valid->setEnabled(true);
    if (MenuHudHooks().stopWindowEffect)
        for (const char* champ : kChampButtons)
            MenuHudHooks().stopWindowEffect(champ);
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(button);
}

// Sets no team origin, so the origin already held by the game mode stands.
bool CMenuChooseCareerType::OnBtnFranceFaceToFace(const CEGUI::EventArgs&) {
    mGameType = 1;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMenuGameMode) {
        mMenuGameMode->SetGameType(1);
        mMenuGameMode->SetCareerType(1);
    }
    Clicked(kFaceToFace);
    return true;
}

bool CMenuChooseCareerType::OnBtnFranceDoublette(const CEGUI::EventArgs&) {
    mGameType = 2;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMenuGameMode) {
        mMenuGameMode->SetGameType(2);
        mMenuGameMode->SetCareerType(2);
        mMenuGameMode->SetTeamOrigin(1);
    }
    Clicked(kDoublette);
    return true;
}

bool CMenuChooseCareerType::OnBtnFranceTriplette(const CEGUI::EventArgs&) {
    mGameType = 3;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMenuGameMode) {
        mMenuGameMode->SetGameType(3);
        mMenuGameMode->SetCareerType(3);
        mMenuGameMode->SetTeamOrigin(1);
    }
    Clicked(kTriplette);
    return true;
}

// Same game type as the triplette, but with career type 4 and team origin 2 instead of 1.
bool CMenuChooseCareerType::OnBtnWorldChamp(const CEGUI::EventArgs&) {
    mGameType = 3;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mMenuGameMode) {
        mMenuGameMode->SetGameType(3);
        mMenuGameMode->SetTeamOrigin(2);
        mMenuGameMode->SetCareerType(4);
    }
    Clicked(kWorld);
    return true;
}

// Only raises mValidated; the championship handlers have already written every setting.
bool CMenuChooseCareerType::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mValidated = 1;
    if (MenuHudHooks().stopWindowEffect)
        MenuHudHooks().stopWindowEffect(kValidButton);
    return true;
}
