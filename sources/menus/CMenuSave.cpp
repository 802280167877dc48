/*
 * Save-slot screen inside a competition menu flow. OnEnter reloads the slot records, picks the
 * table row from the flow's tournament type, loads the layout and lists slots 1..SLOT_COUNT.
 * Clicking a slot selects it: a free slot enables Create, while a used slot enables Erase and
 * Valid. Erase asks for confirmation in a separate frame. Valid stores the chosen slot and then
 * either sets mStart for a used slot, reports a free slot that cannot be written, or sets
 * mValidated. Update starts the match through the owning game mode once mStart is set.
 */
#include "CMenuSave.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"
#include "MenuServices.h"

#include <CGUIMgr.h>
#include <CLangDB.h>
#include <CompetitionStart.h>
#include <GuiPlainText.h>
#include <MatchParams.h>
#include <Platform.h>
#include <SaveSlots.h>

#include <CEGUI/Exceptions.h>
#include <CEGUI/InputEvent.h>
#include <CEGUI/Window.h>

#include <string>

const char CMenuSave::kLayout[] = "CMenuSave.layout";

namespace {

const char kOverlay[] = "CMenuSave";
const char kEmptySlotKey[] = "EMPTY_SAVE_SLOT_INFO";
// The line under the slots that says why the last choice did not go through.
const char kFaultWindow[] = "TextSaveFault";

// Example: slot 3 uses the windows "Slot3" and "nS3".
std::string SlotWindow(int slot) { return "Slot" + std::to_string(slot); }
std::string NumberWindow(int slot) { return "nS" + std::to_string(slot); }

void EnableWindow(const char* name, bool enable) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(name))
        w->setEnabled(enable);
}

void ShowWindow(const char* name, bool show) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(name))
        w->setVisible(show);
}

// The slot table row of a flow kind; other kinds keep the row as it was.
int SaveTypeIndexOf(int tournamentType, int current) {
    // The quick-match and any other types fall to the default branch.
    switch (tournamentType) {
    case CMenuGameMode::TOURNAMENT_CAREER: return SAVE_KIND_CAREER;
    case CMenuGameMode::TOURNAMENT_CHAMPIONSHIP: return SAVE_KIND_CHAMPIONSHIP;
    case CMenuGameMode::TOURNAMENT_CUP: return SAVE_KIND_CUP;
    default: return current;
    }
}

// Null for a slot outside 1..6 or a kind outside the table.
SaveSlot* SlotRecord(int typeIndex, int slot) {
    // A bad index returns null here. IsSlotFree counts that case as free, so code guarded by it
    // never reads a null record.
    if (typeIndex < 0 || typeIndex >= SAVE_SLOT_KIND_COUNT || slot < 1 || slot > SAVE_SLOTS_PER_KIND)
        return nullptr;
    // Rows are laid out by kind. Example: typeIndex 1 and slot 2 give index SAVE_SLOTS_PER_KIND +
    // 1.
    return &g_SaveSlotTable[typeIndex * SAVE_SLOTS_PER_KIND + slot - 1];
}

void SetTextColour(const std::string& window, const char* argb) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    if (!w)
        return;
    // The same colour is given to all four corners.
    const std::string colours = std::string("tl:") + argb + " tr:" + argb + " bl:" + argb + " br:" + argb;
    try {
        w->setProperty("TextColours", colours);
    } catch (const CEGUI::Exception& e) {
        PlatLog("CMenuSave: text colour of \"%s\": %s", window.c_str(), e.what());
    }
}

}  // namespace

bool CMenuSave::IsSlotFree(int slot) const {
    const SaveSlot* record = SlotRecord(mSaveTypeIndex, slot);
    // A slot is used unless its info equals the localized empty-slot text.
    return !record || record->mInfo == GetText(kEmptySlotKey);
}

void CMenuSave::OnEnter(int) {
    // The whole record of each save, not its header alone: a save the flow
    // refused (or would refuse) reads as unreadable, not as its old date.
    RefreshCompetitionSaveSlots();
    // Resetting mSlotsBound lets FillSlotList subscribe to the freshly loaded slot windows.
    mSlotsBound = 0;
    // -1 means no slot is chosen. Create, Erase and Valid do nothing until a click sets a slot.
    mCurrentSlot = -1;
    ClearFlags();
    mStart = 0;
    if (mMenuGameMode)
        mSaveTypeIndex = SaveTypeIndexOf(mMenuGameMode->GetTournamentType(), mSaveTypeIndex);

    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuSave::OnEnter() => layout \"%s\" missing: the save screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay(kOverlay);

    SetWindowText("FrameName", mMenuGameMode ? mMenuGameMode->GetName() : std::string());
    SetWindowText("FrameSaveText", GetText("SAVE"));
    SetWindowText("FrameSaveList", GetText("LIST"));

    using M = CMenuSave;
    BindMenuButton<M>("BtnValid", nullptr, &M::OnBtnValid, this);
    // Back goes to the base CMenu handler.
    BindMenuButton<CMenu>("BtnBack", nullptr, &CMenu::OnBtnBack, this);
    BindMenuButton<M>("BtnConfSuppr", nullptr, &M::OnBtnConfirmErase, this);
    BindMenuButton<M>("BtnBackSuppr", nullptr, &M::OnBtnCancelErase, this);
    BindMenuButton<M>("BtnCreate", nullptr, &M::OnBtnCreate, this);
    BindMenuButton<M>("BtnErase", nullptr, &M::OnBtnErase, this);

    static const char* const kTexts[][2] = {
        {"BtnBack", "BK"},         {"BtnValid", "CTN"},       {"BtnCreate", "CREATE"},
        {"BtnErase", "SUPPR"},     {"BtnConfSuppr", "YES"},   {"BtnBackSuppr", "NO"},
        {"textConfSuppr", "CONF_SUPPR"},
    };
    for (const auto& row : kTexts)
        SetWindowText(row[0], GetText(row[1]));

    ShowWindow("FrameConfSuppr", false);
    // Every action button stays off until a slot is clicked.
    EnableWindow("BtnValid", false);
    EnableWindow("BtnErase", false);
    EnableWindow("BtnCreate", false);
    SetWindowText(kFaultWindow, std::string());
    FillSlotList();
}

void CMenuSave::FillSlotList() {
    for (int slot = 1; slot <= SLOT_COUNT; ++slot) {
        const std::string name = SlotWindow(slot);
        if (CEGUI::Window* w = gGUIMgr.GetWindow(name)) {
            // Subscribing happens only on the first fill after entry, so the refill after an erase
            // adds no second click handler.
            if (!mSlotsBound)
                w->subscribeEvent(CEGUI::Window::EventMouseClick,
                                  CEGUI::Event::Subscriber(&CMenuSave::OnSlotSelected, this));
            const SaveSlot* record = SlotRecord(mSaveTypeIndex, slot);
            // record is read only when the slot is used, which guarantees a non-null record.
            GuiSetPlainText(w, IsSlotFree(slot) ? std::string(GetText("EMPTY")) : record->mInfo);
        }
        // The number label is set even when the slot window itself is missing.
        SetWindowText(NumberWindow(slot), std::to_string(slot));
    }
    mSlotsBound = 1;
}

void CMenuSave::HighlightSlot(int slot) {
    for (int i = 1; i <= SLOT_COUNT; ++i)
        SetTextColour(NumberWindow(i), i == slot ? "FFFF0000" : "FF000000");
}

bool CMenuSave::OnSlotSelected(const CEGUI::EventArgs& args) {
    // Valid is turned off first and turned back on below only for a used slot.
    EnableWindow("BtnValid", false);
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    const CEGUI::Window* clicked = windowArgs ? windowArgs->window : nullptr;
    const std::string name = clicked ? std::string(clicked->getName().c_str()) : std::string();
    // "Slot" and one digit; any other name selects nothing.
    const int slot = name.size() >= 5 ? name[4] - '0' : -1;
    if (slot < 1 || slot > SLOT_COUNT) {
        PlatLog("CMenuSave::OnSlotSelected() => \"%s\" is not a slot window", name.c_str());
        return true;
    }
    mCurrentSlot = slot;
    HighlightSlot(slot);
    SetWindowText(kFaultWindow, std::string());
    const bool free = IsSlotFree(slot);
    EnableWindow("BtnCreate", free);
    EnableWindow("BtnErase", !free);
    // For a free slot, Valid waits for Create.
    if (!free)
        EnableWindow("BtnValid", true);
    return true;
}

bool CMenuSave::OnBtnCreate(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mCurrentSlot == -1)
        return true;
    EnableWindow("BtnValid", true);
    // Only the shown text changes. The record still reads as empty, so Valid takes the free-slot
    // branch.
    SetWindowText(SlotWindow(mCurrentSlot), GetText("NEW_SAVE"));
    return true;
}

bool CMenuSave::OnBtnErase(const CEGUI::EventArgs&) {
    // The error sound plays even when no slot is chosen.
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_ERROR);
    if (mCurrentSlot == -1)
        return true;
    SetWindowText("textConfSuppr", GetText("CONF_SUPPR"));
    ShowWindow("FrameConfSuppr", true);
    // The question is a screen of its own: the rest of a double click on
    // "Supprimer" must not answer it.
    gGUIMgr.NewScreen();
    return true;
}

bool CMenuSave::OnBtnCancelErase(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    ShowWindow("FrameConfSuppr", false);
    gGUIMgr.NewScreen();
    return true;
}

bool CMenuSave::OnBtnConfirmErase(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowWindow("FrameConfSuppr", false);
    // The screen is renewed before the erase, so the frame is closed whether or not the erase
    // succeeds.
    gGUIMgr.NewScreen();
    SaveSlot* record = SlotRecord(mSaveTypeIndex, mCurrentSlot);
    if (!record)
        return true;
    // A save that stays would come back at the next start: the slot keeps
    // its text and stays chosen for another try.
    if (!EraseSaveSlot(*record)) {
        SetWindowText(kFaultWindow, GetText("ERASE_FAILED"));
        return true;
    }
    // After a successful erase, the refilled list shows the slot as empty, and Valid and Erase go
    // off.
    FillSlotList();
    EnableWindow("BtnValid", false);
    EnableWindow("BtnErase", false);
    return true;
}

bool CMenuSave::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mCurrentSlot == -1)
        return true;
    // The slot is stored counting from 0: slot 1 is written as 0.
    MenuWriteInt("SAVE", "save_slot", mCurrentSlot - 1);
    if (mMenuGameMode)
        MenuWriteInt(kMatchParamsSection, "tournamentType", mMenuGameMode->GetTournamentType());
    if (!IsSlotFree(mCurrentSlot)) {
        // A used slot is resumed: Update starts the match on the next frame.
        mStart = 1;
    } else if (const SaveSlot* record = SlotRecord(mSaveTypeIndex, mCurrentSlot); record && !CanWriteSaveSlot(*record)) {
        // Its matches could never be saved: the player hears it before
        // playing one.
        SetWindowText(kFaultWindow, GetText("SLOT_NOT_WRITABLE"));
    } else {
        // A free, writable slot only sets mValidated.
        mValidated = 1;
    }
    return true;
}

void CMenuSave::Update() {
    // UpdateValidBack runs every frame, before the start check and even without a game mode.
    UpdateValidBack(false);
    if (!mMenuGameMode)
        return;
    if (mStart) {
        // The screen's windows are destroyed before the match starts.
        gGUIMgr.DestroyAllWindows();
        mMenuGameMode->StartMatch();
    }
}
