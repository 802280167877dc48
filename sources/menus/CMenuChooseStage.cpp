/*
 * Runs the screen that browses the venues in kStages with previous and next arrows. mStageIndex
 * picks a row, and ShowStage puts that row's picture material on the "StageLocation" overlay and
 * its localized name in "FrameName". OnEnter always starts from the first row with validation
 * already blinking. Validation stores the index as the game mode's location. OnLeave stops the
 * blink and removes the windows and overlay.
 */
#include "CMenuChooseStage.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <COverlayHolder.h>
#include <Platform.h>

const char CMenuChooseStage::kLayout[] = "CMenuSelectStage.layout";

namespace {
struct Stage {
    const char* nameKey;
    const char* picture;
};
const Stage kStages[CMenuChooseStage::NB_STAGES] = {
    {"MARSEILLE", "Marseille"}, {"BALTARD", "Baltar"}, {"REUNION", "Reunion"}, {"CIOTAT", "Laciotat"}};

// Keeps any index within the table: -1 gives 0, and 9 gives NB_STAGES - 1.
int Clamped(int index) { return index < 0 ? 0 : (index >= CMenuChooseStage::NB_STAGES ? CMenuChooseStage::NB_STAGES - 1 : index); }
}  // namespace

std::string CMenuChooseStage::StageMaterial(int index) {
    char material[64];
    // Index 0 gives "MENU/Terrain/Marseille".
    PlatFormat(material, sizeof material, "%s%s", "MENU/Terrain/", kStages[Clamped(index)].picture);
    return material;
}

const char* CMenuChooseStage::StageNameKey(int index) { return kStages[Clamped(index)].nameKey; }

void CMenuChooseStage::OnEnter(int) {
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseStage::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay("CMenuChooseStage");
    if (mMenuGameMode)
        SetWindowText("MenuText", GetText(mMenuGameMode->GetName().c_str()));
    using M = CMenuChooseStage;
    BindMenuButton("BtnValid", "MATCH", &M::OnBtnValid, this);
    BindMenuButton<CMenu>("BtnBack", "BK", &CMenu::OnBtnBack, this);
    BindMenuButton("BtnPrev", "PREV", &M::OnBtnPrev, this);
    BindMenuButton("BtnNext", "NEXT", &M::OnBtnNext, this);
    // The first stage can be validated at once.
    if (MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(kValidButton);
    SetWindowText("FrameName", GetText("MARSEILLE"));
    ClearFlags();
    // Each visit starts back at the first venue.
    mStageIndex = 0;
    ShowStage();
}

void CMenuChooseStage::OnLeave(int) {
    if (MenuHudHooks().stopWindowEffect)
        MenuHudHooks().stopWindowEffect(kValidButton);
    gGUIMgr.DestroyAllWindows();
    gGUIMgr.HideOverlay();
}

void CMenuChooseStage::ShowStage() {
    SetOverlayMaterial("StageLocation", StageMaterial(mStageIndex));
    SetWindowText("FrameName", GetText(StageNameKey(mStageIndex)));
}

// At either end the arrow has no venue further to show: silent, as every
// click that changes nothing.
bool CMenuChooseStage::OnBtnNext(const CEGUI::EventArgs&) {
    if (mStageIndex < NB_STAGES - 1) {
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
        ++mStageIndex;
    }
    // Redraws even when the index did not move.
    ShowStage();
    return true;
}

bool CMenuChooseStage::OnBtnPrev(const CEGUI::EventArgs&) {
    if (mStageIndex > 0) {
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
        --mStageIndex;
    }
    ShowStage();
    return true;
}

bool CMenuChooseStage::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mValidated = 1;
    if (mMenuGameMode)
        mMenuGameMode->SetLocation(mStageIndex);
    return true;
}
