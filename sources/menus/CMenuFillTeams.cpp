/*
 * Runs the team-assignment screen: one row per player of the flow, each with a marker on side A or
 * side B and arrows to move it, plus Continue and Back buttons. OnEnter fills the rows from the
 * flow's player names. It puts the first GetGameType() players on side A and the rest on side B,
 * and writes each side into the flow. Name clicks swap a player's side and arrow clicks set it;
 * both go through MovePlayerLeft/Right, which keep mSide, mTeamACount, mTeamBCount and the flow's
 * player teams in step, and then ApplyValidRule. OnBtnValid refuses a team above
 * MAX_HUMANS_PER_TEAM and otherwise sets mValidated.
 */
#include "CMenuFillTeams.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"
#include "MenuServices.h"
#include "MenuTextFormat.h"

#include <CGUIMgr.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <GuiText.h>
#include <Platform.h>
#include <TeamDB.h>

#include <CEGUI/FontManager.h>
#include <CEGUI/InputEvent.h>
#include <CEGUI/Window.h>

#include <string>

const char CMenuFillTeams::kLayout[] = "CMenuFillTeams.layout";

namespace {
const char kOverlay[] = "CMenuFillTeams";
const char kNameFont[] = "lucida-8";

// Builds the window and overlay names of a row: Row("BtnA", 3, "Left") gives "BtnA3Left" and
// Row("Teams/p", 3, "_L") gives "Teams/p3_L".
std::string Row(const char* prefix, int n, const char* suffix = "") {
    return prefix + std::to_string(n) + suffix;
}

// Starts or stops the blinking effect through the HUD hooks, and does nothing when the matching
// hook is not set.
void Blink(const std::string& window, bool on) {
    auto effect = on ? MenuHudHooks().startWindowEffect : MenuHudHooks().stopWindowEffect;
    if (effect)
        effect(window);
}

// A window the layout lacks is skipped.
void ShowWindow(const std::string& name, bool show) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(name.c_str()))
        w->setVisible(show);
}

void ShowElement(const std::string& name, bool show) {
    if (show)
        ShowOverlayElement(name);
    else
        HideOverlayElement(name);
}

// The row (and for arrows the side letter) from the name of the window that
// raised the event: "BtnP" + n, "BtnA" + n + "Left" / "Right". 0 when the
// name does not fit.
int RowOf(const CEGUI::EventArgs& args, size_t prefixLength, char* side = nullptr) {
    // Only window events carry a window name; any other event gives row 0.
    const auto* we = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!we || !we->window)
        return 0;
    std::string name = we->window->getName().c_str();
    if (name.size() <= prefixLength)
        return 0;
    // Both prefixes are four letters, so callers pass 4: "BtnA2Left" gives digit '2' and side 'L',
    // and "BtnP5" gives side '\0'.
    char digit = name[prefixLength];
    if (side)
        *side = name.size() > prefixLength + 1 ? name[prefixLength + 1] : '\0';
    // Only a single digit from 1 to MAX_ROWS names a row; anything else gives 0, which every
    // caller treats as no row.
    if (digit < '1' || digit > '0' + CMenuFillTeams::MAX_ROWS)
        return 0;
    return digit - '0';
}
}  // namespace

// A missing layout is only logged: the rest of OnEnter still runs, and the window lookups below
// then find nothing.
void CMenuFillTeams::OnEnter(int) {
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuFillTeams::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay(kOverlay);
    ClearFlags();
    mSelectedPlayer = 0;
    // Without a flow no row counts as used, so every row takes the hidden branch below.
    mPlayerCount = mMenuGameMode ? mMenuGameMode->GetNbPlayers() : 0;
    mTeamACount = mTeamBCount = 0;
    // The game type is used as players per team: with 4 players and game type 2, rows 1–2 start on
    // side A and rows 3–4 on side B, so both counts end at 2.
    const int perTeam = mMenuGameMode ? mMenuGameMode->GetGameType() : 0;

    using M = CMenuFillTeams;
    for (int n = 1; n <= MAX_ROWS; ++n) {
        const std::string name = Row("BtnP", n);
        const std::string arrows[2] = {Row("BtnA", n, "Left"), Row("BtnA", n, "Right")};
        BindMenuButton<M>(name.c_str(), nullptr, &M::OnBtnPlayer, this);
        // Every row is reset to SIDE_NONE; ShowMarker then gives used rows their real side, and
        // hidden rows keep NONE.
        mSide[n - 1] = SIDE_NONE;
        if (n - 1 < mPlayerCount && mMenuGameMode) {
            if (CEGUI::Window* w = gGUIMgr.GetWindow(name.c_str())) {
                w->show();
                if (CEGUI::FontManager::getSingleton().isDefined(kNameFont))
                    w->setFont(kNameFont);
                GuiSetWindowText(w, mMenuGameMode->GetPlayerName(n - 1));
            }
            Blink(name, true);
            ShowMarker(n, n - 1 < perTeam ? SIDE_A : SIDE_B);
            if (n - 1 < perTeam)
                ++mTeamACount;
            else
                ++mTeamBCount;
            // Reads back the side ShowMarker just stored, so the flow and the screen agree from
            // the start.
            mMenuGameMode->SetPlayerTeam(n - 1, mSide[n - 1]);
            ShowOverlayElement(Row("Teams/a", n, "_L"));
            ShowOverlayElement(Row("Teams/a", n, "_R"));
            for (const std::string& arrow : arrows) {
                if (CEGUI::Window* w = gGUIMgr.GetWindow(arrow.c_str())) {
                    w->show();
                    w->subscribeEvent(CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&M::OnBtnArrow, this));
                    w->subscribeEvent(CEGUI::Window::EventMouseButtonUp, CEGUI::Event::Subscriber(&M::OnArrowUp, this));
                    w->subscribeEvent(CEGUI::Window::EventMouseButtonDown,
                                      CEGUI::Event::Subscriber(&M::OnArrowDown, this));
                }
            }
        } else {
            ShowWindow(name, false);
            ShowWindow(arrows[0], false);
            ShowWindow(arrows[1], false);
            // An unused row hides both of its side markers and both of its arrow pictures.
            for (const char* element : {"_L", "_R"}) {
                HideOverlayElement(Row("Teams/p", n, element));
                HideOverlayElement(Row("Teams/a", n, element));
            }
        }
    }

    BindMenuButton<M>(kValidButton, nullptr, &M::OnBtnValid, this);
    BindMenuButton<M>("BtnBack", nullptr, &M::OnBtnBack, this);
    SetWindowText("BtnBack", GetText("BK"));
    SetWindowText(kValidButton, GetText("CTN"));
    SetWindowText("TextError", GetText("FILL_INFOS"));
    SetWindowText("MenuText", mMenuGameMode ? GetText(mMenuGameMode->GetName().c_str()) : "");
    SetWindowText("FrameWindowName", GetText("FILL_TEAMS_FRAME_NAME"));

    ShowTeamBanner(0, "Teams/region1", "BtnLeft");
    ShowTeamBanner(1, "Teams/region2", "BtnRight");

    // Continue starts enabled whatever the initial split; ApplyValidRule only runs after a move.
    if (CEGUI::Window* valid = gGUIMgr.GetWindow(kValidButton))
        valid->setEnabled(true);
}

// Team origin 1 means regions, and any other value means countries. The flag material comes from
// the second name table and the button text from the first; only country names go through the
// language table.
void CMenuFillTeams::ShowTeamBanner(int team, const char* flagElement, const char* button) {
    if (!mMenuGameMode)
        return;
    if (mMenuGameMode->GetTeamOrigin() == 1) {
        int id = mMenuGameMode->GetTeamRegion(team);
        SetOverlayMaterial(flagElement,
                           "MENU/Country/flag/" + TeamDB::GetRegionName(TeamDB::GetSecondRegionNames(), id));
        SetWindowText(button, TeamDB::GetRegionName(TeamDB::GetRegionNames(), id));
    } else {
        int id = mMenuGameMode->GetTeamCountry(team);
        SetOverlayMaterial(flagElement,
                           "MENU/Country/flag/" + TeamDB::GetCountryName(TeamDB::GetSecondCountryNames(), id));
        SetWindowText(button, GetText(TeamDB::GetCountryName(TeamDB::GetCountryNames(), id).c_str()));
    }
}

// Showing one marker hides the other, and SIDE_NONE hides both; player is 1-based, and the side is
// also recorded in mSide.
void CMenuFillTeams::ShowMarker(int player, int side) {
    ShowElement(Row("Teams/p", player, "_L"), side == SIDE_A);
    ShowElement(Row("Teams/p", player, "_R"), side == SIDE_B);
    mSide[player - 1] = side;
}

// Rows in use always hold SIDE_A or SIDE_B, so a change of side moves one player between the
// counts, while a move to the same side leaves them as they are; the error text is cleared on
// every move.
void CMenuFillTeams::MovePlayerLeft(int player) {
    if (player < 1 || player > MAX_ROWS)
        return;
    SetWindowText("TextError", "");
    if (mSide[player - 1] != SIDE_A) {
        ++mTeamACount;
        --mTeamBCount;
    }
    ShowMarker(player, SIDE_A);
    if (mMenuGameMode)
        mMenuGameMode->SetPlayerTeam(player - 1, SIDE_A);
}

// Mirror of MovePlayerLeft: from side A, mTeamACount drops and mTeamBCount rises.
void CMenuFillTeams::MovePlayerRight(int player) {
    if (player < 1 || player > MAX_ROWS)
        return;
    SetWindowText("TextError", "");
    if (mSide[player - 1] != SIDE_B) {
        --mTeamACount;
        ++mTeamBCount;
    }
    ShowMarker(player, SIDE_B);
    if (mMenuGameMode)
        mMenuGameMode->SetPlayerTeam(player - 1, SIDE_B);
}

// Only the chosen row blinks; passing 0 stops every row.
void CMenuFillTeams::SelectRow(int player) {
    mSelectedPlayer = player;
    for (int n = 1; n <= MAX_ROWS; ++n)
        Blink(Row("BtnP", n), n == player);
}

// With game type 2 and counts of 3 and 1, Continue is disabled until a player moves back to side
// B.
void CMenuFillTeams::ApplyValidRule() {
    const int perTeam = mMenuGameMode ? mMenuGameMode->GetGameType() : 0;
    if (CEGUI::Window* valid = gGUIMgr.GetWindow(kValidButton))
        valid->setEnabled(mTeamACount <= perTeam && mTeamBCount <= perTeam);
}

// Only rows up to mPlayerCount react, so clicks on hidden rows are dropped.
bool CMenuFillTeams::OnBtnPlayer(const CEGUI::EventArgs& args) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    int n = RowOf(args, 4);
    // Only rows in use hold a player to move.
    if (n < 1 || n > mPlayerCount)
        return true;
    SelectRow(n);
    // The current side is read from the flow rather than from mSide; every move sets both
    // together.
    if (mMenuGameMode && mMenuGameMode->GetPlayerTeam(n - 1) == SIDE_A)
        MovePlayerRight(n);
    else
        MovePlayerLeft(n);
    ApplyValidRule();
    return true;
}

// An arrow name without 'L' or 'R' after the digit selects the row but moves nothing; the valid
// rule is still applied.
bool CMenuFillTeams::OnBtnArrow(const CEGUI::EventArgs& args) {
    char side = '\0';
    int n = RowOf(args, 4, &side);
    if (n < 1 || n > mPlayerCount)
        return true;
    SelectRow(n);
    if (side == 'R')
        MovePlayerRight(n);
    else if (side == 'L')
        MovePlayerLeft(n);
    ApplyValidRule();
    return true;
}

// Swaps the arrow picture to its pressed material ("_S" suffix) while the button is held and back
// on release, with "G" for left and "D" for right. It also sets the selected row, checking only
// that the row is between 1 and MAX_ROWS.
static bool ArrowPicture(const CEGUI::EventArgs& args, bool down, int& selected) {
    char side = '\0';
    int n = RowOf(args, 4, &side);
    if (n < 1 || (side != 'L' && side != 'R'))
        return true;
    selected = n;
    std::string material = std::string("HUD/Radar/Fleche_") + (side == 'L' ? "G" : "D") + (down ? "_S" : "");
    SetOverlayMaterial(Row("Teams/a", n, side == 'L' ? "_L" : "_R"), material);
    return true;
}

bool CMenuFillTeams::OnArrowDown(const CEGUI::EventArgs& args) { return ArrowPicture(args, true, mSelectedPlayer); }
bool CMenuFillTeams::OnArrowUp(const CEGUI::EventArgs& args) { return ArrowPicture(args, false, mSelectedPlayer); }

bool CMenuFillTeams::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Team A is checked first: fullTeam is 1 when A has too many humans, 2 when only B does, and
    // that number goes into the error text.
    int fullTeam = mTeamACount > MAX_HUMANS_PER_TEAM ? 1 : (mTeamBCount > MAX_HUMANS_PER_TEAM ? 2 : 0);
    if (fullTeam != 0) {
        SetWindowText("TextError", MenuFormatInt(GetText("NB_PL_ERR"), fullTeam));
        return true;
    }
    if (mMenuGameMode) {
        // A side left with no human is handed to the AI.
        mMenuGameMode->SetTeamAAi(mTeamACount <= 0);
        mMenuGameMode->SetTeamBAi(mTeamBCount <= 0);
    }
    // The screen stays open here; mValidated is the only sign of the choice.
    mValidated = 1;
    return true;
}
