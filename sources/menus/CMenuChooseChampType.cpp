/*
 * Lets the user choose between the France and world championships on a map overlay, and on
 * validation passes the choice to the game mode as its team origin. ShowFranceMap and ShowWorldMap
 * swap the map material, resize it and move the blinking between the two buttons. mChoice records
 * which map is up, so the resize happens only on a change. The map's width at entry is saved and
 * put back on leaving.
 */
#include "CMenuChooseChampType.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"
#include "MenuServices.h"

#include <CGUIMgr.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <Platform.h>

const char CMenuChooseChampType::kLayout[] = "CMenuSelectChampType.layout";
const char CMenuChooseChampType::kMapElement[] = "FranceWorldMap";

namespace {
const char kOverlay[] = "CMenuChooseChamp";
const char kFranceButton[] = "BtnFrance";
const char kWorldButton[] = "BtnWorld";

void Blink(const char* window, bool on) {
    auto effect = on ? MenuHudHooks().startWindowEffect : MenuHudHooks().stopWindowEffect;
    if (effect)
        effect(window);
}
}  // namespace

void CMenuChooseChampType::OnEnter(int) {
    // Because mChoice is CHOICE_NONE here, the ShowFranceMap call at the end of OnEnter shrinks
    // the map exactly once.
    mChoice = CHOICE_NONE;
    // Read before the layout and overlay are set up; this value is the world map width and the
    // width restored in OnLeave.
    mSavedMapWidth = GetOverlayElementWidth(kMapElement);
    ClearFlags();
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseChampType::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay(kOverlay);

    SetWindowText("MenuText", mMenuGameMode ? GetText(mMenuGameMode->GetName().c_str()) : "");
    SetWindowText("FrameName", GetText("SELECT_CHAMP_TYPE"));
    SetWindowText("TextInfos", GetText("SELECT_CHAMP_INFO"));
    SetWindowText(kFranceButton, GetText("FRANCE"));
    SetWindowText(kWorldButton, GetText("WORLD"));

    using M = CMenuChooseChampType;
    BindMenuButton<M>(kValidButton, nullptr, &M::OnBtnValid, this);
    BindMenuButton<M>("BtnBack", nullptr, &M::OnBtnBack, this);
    BindMenuButton<M>(kFranceButton, nullptr, &M::OnBtnFrance, this);
    BindMenuButton<M>(kWorldButton, nullptr, &M::OnBtnWorld, this);
    SetWindowText("BtnBack", GetText("BK"));
    SetWindowText(kValidButton, GetText("CTN"));

    ShowFranceMap();
}

void CMenuChooseChampType::ShowFranceMap() {
    SetOverlayMaterial(kMapElement, "Championnat/MapFrance");
    if (mChoice != CHOICE_FRANCE)
        SetOverlayElementWidth(kMapElement, GetOverlayElementWidth(kMapElement) / 1.5f);
    mChoice = CHOICE_FRANCE;
    Blink(kFranceButton, true);
    Blink(kWorldButton, false);
}

void CMenuChooseChampType::ShowWorldMap() {
    SetOverlayMaterial(kMapElement, "Championnat/MapWorld");
    if (mChoice != CHOICE_WORLD)
        SetOverlayElementWidth(kMapElement, mSavedMapWidth);
    mChoice = CHOICE_WORLD;
    Blink(kWorldButton, true);
    Blink(kFranceButton, false);
}

bool CMenuChooseChampType::OnBtnFrance(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowFranceMap();
    return true;
}

bool CMenuChooseChampType::OnBtnWorld(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowWorldMap();
    return true;
}

bool CMenuChooseChampType::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mValidated = 1;
    // The choice enum value is passed unchanged as the team origin.
    if (mMenuGameMode)
        mMenuGameMode->SetTeamOrigin(mChoice);
    return true;
}

void CMenuChooseChampType::OnLeave(int nextStateId) {
    // Undoes the France shrink so the next OnEnter saves the full width.
    SetOverlayElementWidth(kMapElement, mSavedMapWidth);
    Blink(kFranceButton, false);
    Blink(kWorldButton, false);
    LeaveCommon(nextStateId);
}
