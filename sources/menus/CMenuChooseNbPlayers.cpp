/*
 * Runs the screen that sets how many humans play and what each one is called. The count buttons
 * "BtnP" n and the player buttons "BtnP" n "Mod" both reach SelectPlayer. SelectPlayer first gives
 * the player being left his default name back if his name shows nothing, then loads player n's
 * stored name into "EditName", fully selected, and makes n the edited player. Every change to the
 * box's text comes through OnNameChanged, which stores it under the edited player unless
 * mFillingBox says ShowNameInBox is only loading a stored name. RefreshRows redraws the rows from
 * mPlayerCount, and validation writes the count as both players and teams.
 */
#include "CMenuChooseNbPlayers.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <GuiText.h>
#include <KEMUtf8.h>
#include <MatchParams.h>
#include <Platform.h>

#include <CEGUI/FontManager.h>
#include <CEGUI/PropertyHelper.h>
#include <CEGUI/widgets/Editbox.h>

#include <string>

const char CMenuChooseNbPlayers::kLayout[] = "CMenuChooseNbPlayers.layout";

namespace {
const char kEditName[] = "EditName";
const char kPrompt[] = "TextInfoEnterName";
const char kCountFont[] = "Dewsbury-60";
const float kDimmed = 0.5f;

// RowName("BtnP", 3, "Mod") gives "BtnP3Mod"; RowName("TxtP", 2) gives "TxtP2".
std::string RowName(const char* prefix, int n, const char* suffix = "") {
    return prefix + std::to_string(n) + suffix;
}

void SetAlpha(const std::string& window, float alpha) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->setAlpha(alpha);
}

// If the matching hook is absent, nothing happens for that window.
void Blink(const std::string& window, bool on) {
    if (on && MenuHudHooks().startWindowEffect)
        MenuHudHooks().startWindowEffect(window);
    if (!on && MenuHudHooks().stopWindowEffect)
        MenuHudHooks().stopWindowEffect(window);
}

// The player number of "BtnP" n or "BtnP" n "Mod": the digit after "BtnP";
// 0 for a window that does not follow the pattern.
int PlayerOfWindow(const CEGUI::EventArgs& args) {
    // Only window events carry a window; any other kind of event gives 0.
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return 0;
    const std::string name = event->window->getName().c_str();
    // "BtnP" takes four characters, so index 4 holds the digit. "BtnP3Mod" gives 3, while "BtnP7"
    // gives 7, which is above MAX_PLAYERS (6), so it yields 0. Only one digit is read.
    if (name.size() < 5)
        return 0;
    const int n = name[4] - '0';
    return (n >= 1 && n <= CMenuChooseNbPlayers::MAX_PLAYERS) ? n : 0;
}

void SetPrompt(int player) {
    char text[128];
    PlatFormat(text, sizeof text, "%s %i", GetText("ENTER_NAME"), player);
    SetWindowText(kPrompt, text);
}

void SetEditColour(CEGUI::Window* edit, const char* property, const CEGUI::Colour& colour) {
    // Layouts whose edit box has no such property are left alone; the colour fills all four
    // corners of the rect.
    if (edit->isPropertyPresent(property))
        edit->setProperty(property, CEGUI::PropertyHelper<CEGUI::ColourRect>::toString(CEGUI::ColourRect(colour)));
}

// A name of blanks, or of characters that draw nothing, names nobody on the
// score board and in the saves.
bool ShowsNothing(const std::string& name) {
    // Stops at the first character that is neither blank nor invisible. An empty name counts as
    // showing nothing, and a walk that stops before the end of the string gives false.
    size_t pos = 0;
    char32_t c = 0;
    while (Utf8Next(name, pos, c))
        if (!Utf8Blank(c) && !Utf8Invisible(c))
            return false;
    return pos == name.size();
}
}  // namespace

// Championship and career use the one-player form; without a game mode the full form is used.
bool CMenuChooseNbPlayers::IsOnePlayerForm() const {
    if (!mMenuGameMode)
        return false;
    const int type = mMenuGameMode->GetTournamentType();
    return type == CMenuGameMode::TOURNAMENT_CHAMPIONSHIP || type == CMenuGameMode::TOURNAMENT_CAREER;
}

void CMenuChooseNbPlayers::OnEnter(int) {
    mPlayerCount = 1;
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseNbPlayers::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay("CMenuChooseNbPlayers");
    if (mMenuGameMode)
        SetWindowText("FrameName", GetText(mMenuGameMode->GetName().c_str()));
    SetWindowText("MenuText", GetText("SELECT_NB_PLAYERS"));

    using M = CMenuChooseNbPlayers;
    const bool onePlayer = IsOnePlayerForm();
    const bool haveFont = CEGUI::FontManager::getSingletonPtr() &&
                          CEGUI::FontManager::getSingleton().isDefined(kCountFont);
    // Each count button is bound, given the large font if it exists, and dimmed. In the one-player
    // form buttons 2 to 6 are hidden.
    for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const std::string count = RowName("BtnP", n);
        BindMenuButton<M>(count.c_str(), nullptr, &M::OnBtnCount, this);
        if (CEGUI::Window* w = gGUIMgr.GetWindow(count)) {
            if (haveFont)
                w->setFont(kCountFont);
            w->setAlpha(kDimmed);
            if (onePlayer && n > 1)
                w->setVisible(false);
        }
        // Each entry zeroes CONTROLER_1 to CONTROLER_6 in the match parameters.
        MenuWriteInt(kMatchParamsSection, RowName("CONTROLER_", n).c_str(), 0);
        const std::string player = RowName("BtnP", n, "Mod");
        BindMenuButton<M>(player.c_str(), nullptr, &M::OnBtnPlayer, this);
        SetAlpha(player, kDimmed);
    }

    CEGUI::Window* edit = gGUIMgr.GetWindow(kEditName);
    // Text set by code fires this event as well as typing; ShowNameInBox uses mFillingBox to keep
    // such text from being stored.
    if (edit)
        edit->subscribeEvent(CEGUI::Window::EventTextChanged, CEGUI::Event::Subscriber(&M::OnNameChanged, this));
    // The loop dimmed every count button; button 1 is lit to match the starting count of 1.
    SetAlpha("BtnP1", 1.0f);
    BindMenuButton<CMenu>("BtnBack", "BK", &CMenu::OnBtnBack, this);
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);
    Blink(kValidButton, true);
    gGUIMgr.Show("Root", true);

    if (edit) {
        SetEditColour(edit, "NormalTextColour", CEGUI::Colour(0.0f, 0.0f, 0.0f, 1.0f));
        SetEditColour(edit, "SelectedTextColour", CEGUI::Colour(0.7f, 0.0f, 0.0f, 1.0f));
    }

    ClearFlags();
    if (mMenuGameMode) {
        // The game mode starts at one player, matching mPlayerCount, and the box shows player 0's
        // stored name.
        mMenuGameMode->SetNbPlayers(1);
        ShowNameInBox(0);
    }
    if (edit)
        edit->setEnabled(true);
    // Indices are 0-based while the prompt is 1-based: player index 0 is prompted as player 1.
    mEditedPlayer = 0;
    SetPrompt(1);
    RefreshRows();
}

void CMenuChooseNbPlayers::Update() {
    UpdateValidBack(false);
}

void CMenuChooseNbPlayers::SelectPlayer(int n) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Must run while mEditedPlayer is still the player being left, so the index changes only at
    // the end.
    KeepAName(mEditedPlayer);
    if (auto* edit = dynamic_cast<CEGUI::Editbox*>(gGUIMgr.GetWindow(kEditName))) {
        ShowNameInBox(n - 1);
        edit->setEnabled(true);
        // With the caret at the end and the whole text selected, the first key typed replaces the
        // stored name.
        const size_t length = edit->getText().length();
        edit->setCaretIndex(length);
        edit->setSelection(0, length);
        edit->activate();
    }
    SetPrompt(n);
    mEditedPlayer = n - 1;
    RefreshRows();
}

bool CMenuChooseNbPlayers::OnBtnCount(const CEGUI::EventArgs& args) {
    const int n = PlayerOfWindow(args);
    if (n == 0) {
        PlatLog("CMenuChooseNbPlayers::OnBtnCount() => not a count button, ignored");
        return true;
    }
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Clicking "BtnP4" makes the count 4 and opens player 4 (index 3) for editing.
    mPlayerCount = n;
    SelectPlayer(n);
    return true;
}

bool CMenuChooseNbPlayers::OnBtnPlayer(const CEGUI::EventArgs& args) {
    const int n = PlayerOfWindow(args);
    if (n == 0) {
        PlatLog("CMenuChooseNbPlayers::OnBtnPlayer() => not a player button, ignored");
        return true;
    }
    SelectPlayer(n);
    return true;
}

void CMenuChooseNbPlayers::ShowNameInBox(int player) {
    CEGUI::Window* edit = gGUIMgr.GetWindow(kEditName);
    if (!edit || !mMenuGameMode)
        return;
    // Another player's name going into the box is no typing: it must not be
    // stored under the player edited so far.
    mFillingBox = true;
    GuiSetWindowText(edit, mMenuGameMode->GetPlayerName(player));
    mFillingBox = false;
}

void CMenuChooseNbPlayers::StoreBoxName() {
    // A negative index means no player is edited. While the box is being filled, the text is not
    // the edited player's.
    if (mEditedPlayer < 0 || mFillingBox)
        return;
    CEGUI::Window* edit = gGUIMgr.GetWindow(kEditName);
    if (!edit)
        return;
    std::string name = GuiWindowText(edit);
    // Length is counted by GuiTextLength: a 12-character name keeps its first 9 (MAX_NAME_LENGTH).
    if (GuiTextLength(name) > MAX_NAME_LENGTH) {
        name = GuiTextPrefix(name, MAX_NAME_LENGTH);
        GuiSetWindowText(edit, name);   // comes back here once, already short
    }
    // Row "TxtP" n follows the box as the player types.
    SetWindowText(RowName("TxtP", mEditedPlayer + 1), name);
    if (mMenuGameMode)
        mMenuGameMode->SetPlayerName(mEditedPlayer, name);
}

void CMenuChooseNbPlayers::KeepAName(int player) {
    // Leaves alone any index outside 0 to 5 and any name with at least one visible character.
    if (!mMenuGameMode || player < 0 || player >= MAX_PLAYERS || !ShowsNothing(mMenuGameMode->GetPlayerName(player)))
        return;
    const std::string name = CMenuGameMode::DefaultPlayerName(player);
    mMenuGameMode->SetPlayerName(player, name);
    SetWindowText(RowName("TxtP", player + 1), name);
    // If this is the edited player, the box also shows the default name.
    if (player == mEditedPlayer)
        ShowNameInBox(player);
}

bool CMenuChooseNbPlayers::OnNameChanged(const CEGUI::EventArgs&) {
    StoreBoxName();
    return true;
}

bool CMenuChooseNbPlayers::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Keeps the box's latest text before names are checked.
    StoreBoxName();
    // In the one-player form only player 0 is checked, whatever mPlayerCount holds.
    const int players = IsOnePlayerForm() ? 1 : mPlayerCount;
    for (int player = 0; player < players; ++player)
        KeepAName(player);
    if (mMenuGameMode) {
        // Each human player heads a team of his own.
        mMenuGameMode->SetNbPlayers(mPlayerCount);
        mMenuGameMode->SetNbGamersTeams(mPlayerCount);
    }
    mValidated = 1;
    return true;
}

void CMenuChooseNbPlayers::RefreshRows() {
    char label[64];
    // This branch dereferences mMenuGameMode freely, because IsOnePlayerForm is true only when it
    // is set.
    if (IsOnePlayerForm()) {
        const std::string player = RowName("BtnP", 1, "Mod");
        PlatFormat(label, sizeof label, "%s%i", GetText("PLAYER_ABR"), 1);
        SetWindowText(player, label);
        gGUIMgr.Show(player, true);
        SetWindowText("TxtP1", mMenuGameMode->GetPlayerName(0));
        gGUIMgr.Show("TxtP1", true);
        SetWindowText("MenuText", GetText(mMenuGameMode->GetName().c_str()));
        SetWindowText(kPrompt, GetText("ENTER_NAME_ONE_P"));
        for (int n = 2; n <= MAX_PLAYERS; ++n) {
            gGUIMgr.Show(RowName("BtnP", n, "Mod"), false);
            gGUIMgr.Show(RowName("TxtP", n), false);
        }
        return;
    }
    for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const std::string count = RowName("BtnP", n);
        const std::string player = RowName("BtnP", n, "Mod");
        const std::string name = RowName("TxtP", n);
        // Only the count in force blinks; every other count button stops and goes back to the
        // dimmed alpha.
        if (n == mPlayerCount) {
            Blink(count, true);
        } else {
            Blink(count, false);
            SetAlpha(count, kDimmed);
        }
        // With a count of 3, rows 1 to 3 show their label and name and blink, and rows 4 to 6 are
        // hidden.
        if (n <= mPlayerCount) {
            if (mMenuGameMode)
                SetWindowText(name, mMenuGameMode->GetPlayerName(n - 1));
            PlatFormat(label, sizeof label, "%s%i", GetText("PLAYER_ABR"), n);
            SetWindowText(player, label);
            gGUIMgr.Show(player, true);
            Blink(player, true);
            gGUIMgr.Show(name, true);
        } else {
            gGUIMgr.Show(player, false);
            Blink(player, false);
            gGUIMgr.Show(name, false);
        }
    }
}
