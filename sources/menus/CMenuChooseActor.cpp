/*
 * Screen where each human team picks the actors for its slots. OnEnter loads the teams according
 * to the tournament type; FillActorButtons fills the slots with the squad's default players; the
 * arrow buttons cycle the selected slot through squad players that are not chosen yet;
 * UpdatePowerBars shows the current player's preview and bars. mSquad, mChosen (indexed by squad
 * position), mSlotPlayers (squad index per slot, -1 for none), mCurrentSlot and
 * mCurrentPlayerIndex are shared by every handler. OnBtnValid stores each team's picks in the game
 * mode and moves on to the next team until mValidated.
 */
#include "CMenuChooseActor.h"

#include "CMenuGameMode.h"
#include "MenuBind.h"

#include <CDebugRenderer.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneLight.h>
#include <CKEMSceneObject.h>
#include <COverlayHolder.h>
#include <CPlayer.h>
#include <CWrapOgreWorld.h>
#include <CaracDB.h>
#include <Platform.h>
#include <SkillBarColours.h>
#include <Team.h>
#include <TeamDB.h>
#include <TestReport.h>

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <CEGUI/Window.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

const char CMenuChooseActor::kLayout[] = "CMenuSelectActor.layout";
const char CMenuChooseActor::kCaracsOverlay[] = "CMenuChooseActor/Caracs";
// Name given to the preview's scene node; DeletePreview asks the scene graph to delete the node
// under this name.
const char CMenuChooseActor::kPreviewNode[] = "toto";

namespace {
const char kLightNode[] = "ChooseActorLight";
// The preview stands left of centre, in front of the camera that OnEnter places at z = 5.
const Ogre::Vector3 kPreviewPosition(-1.1f, -1.2f, 0.0f);
// When a team is validated, OnBtnValid moves its current actor's node here, away from the preview
// position.
const Ogre::Vector3 kParkingPosition(-10.4f, -0.5f, 0.0f);
// The scale and the bars stand right of their names ("TextSpeedScale",
// "TextPowerBars"), clear of the preview's border; a bar row is one line of
// its names' font high.
const float kScaleLeft = 0.58f;
// The full width of the speed scale's five pieces; ScaleBars shares it out in sixteenths of speed.
const float kScaleWidth = 0.2539f;
const float kScaleTop = 0.44791f;
const float kScaleHeight = 0.04083f;
// Each skill row is a fill piece plus an empty piece, together kCaracWidth wide, and rows sit
// kCaracRowStep apart starting at kCaracTop.
const float kCaracLeft = 0.58f;
const float kCaracWidth = 0.2246f;
const float kCaracTop = 0.49609f;
const float kCaracRowStep = 0.0234f;
const float kCaracHeight = 0.0156f;
// The scale's last bar marks its end: no value of the player sizes it.
const float kScaleEndWidth = 0.004f;

// Any role other than shooter or pointer reads as MIDDLE.
const char* RoleKey(int role) {
    return role == CPlayer::ROLE_SHOOTER ? "SHOOTER" : (role == CPlayer::ROLE_POINTER ? "POINTER" : "MIDDLE");
}

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// Null when there is no overlay manager; callers check before showing or hiding the overlay.
Ogre::Overlay* CaracsOverlay() {
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    return overlays ? overlays->getByName(CMenuChooseActor::kCaracsOverlay) : nullptr;
}

// Relative metrics make every value a fraction of the screen; a missing element is skipped.
void PlaceBar(const std::string& name, float left, float top, float width, float height) {
    Ogre::OverlayElement* element = FindOverlayElement(name);
    if (!element)
        return;
    element->setMetricsMode(Ogre::GMM_RELATIVE);
    element->setLeft(left);
    element->setTop(top);
    element->setWidth(width);
    element->setHeight(height);
}

void SetTextColour(const std::string& window, CEGUI::argb_t colour) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->setProperty("TextColours", CEGUI::PropertyHelper<CEGUI::ColourRect>::toString(CEGUI::ColourRect(colour)));
}
}  // namespace

void CMenuChooseActor::ScaleBars(const float speeds[4], float lefts[6], float widths[6]) {
    const float bounds[6] = {0.0f, speeds[0], speeds[1], speeds[2], speeds[3], 16.0f};
    float left = kScaleLeft;
    for (int j = 0; j < 5; ++j) {
        const float fraction = (bounds[j + 1] - bounds[j]) * 0.0625f;
        widths[j] = fraction * kScaleWidth;
        lefts[j] = left;
        left += widths[j];
    }
    lefts[5] = left;
    widths[5] = kScaleEndWidth;
}

// The width is value / maximum × 0.2246, so 5 out of 10 gives 0.1123, and the result is capped at
// kCaracWidth.
float CMenuChooseActor::CaracWidth(uint32_t value, uint32_t maximum) {
    // A value past its maximum (or a negative one read as unsigned) fills
    // the bar rather than running past it.
    if (maximum == 0)
        return 0.0f;
    const float width = float(value) / float(maximum) * 10.0f * 0.02246f;
    return std::min(width, kCaracWidth);
}

// Origin 2 selects national teams and mTeamCountries; any other value selects regional teams and
// mTeamRegions. Without a game mode it is 1.
int CMenuChooseActor::Origin() const { return mMenuGameMode ? mMenuGameMode->GetTeamOrigin() : 1; }

// Checks the index against both MAX_SQUAD and the squad's actual size, so a short squad gives null
// past its end.
CPlayer* CMenuChooseActor::SquadPlayer(int index) const {
    if (index < 0 || index >= MAX_SQUAD || index >= int(mSquad.size()))
        return nullptr;
    return mSquad[index];
}

// Valid team indices are 0 to 5; any other index, like an unknown id, gives null, which SetTeam
// logs.
Team* CMenuChooseActor::TeamOf(int teamIndex) const {
    if (teamIndex < 0 || teamIndex >= 6)
        return nullptr;
    return Origin() == 2 ? TeamDB::GetNationalTeam(mTeamCountries[teamIndex])
                         : TeamDB::GetRegionalTeam(mTeamRegions[teamIndex]);
}

// The squad is emptied before the lookup, so a missing team or player list leaves this screen with
// no players at all.
void CMenuChooseActor::SetTeam(Team* team) {
    mCurrentTeam = team;
    mSquad.clear();
    if (!team) {
        PlatLog("CMenuChooseActor: no team for this id: the squad is empty");
        return;
    }
    if (PlayerList* players = PlayerDB::GetTeamPlayers(team))
        mSquad = *players;
    else
        PlatLog("CMenuChooseActor: team \"%s\" has no player list", team->mName.c_str());
}

// Every piece of selection state is reset first, so nothing from an earlier visit survives into
// the loaders below.
void CMenuChooseActor::OnEnter(int) {
    std::fill(std::begin(mChosen), std::end(mChosen), 0);
    std::fill(std::begin(mSlotPlayers), std::end(mSlotPlayers), -1);
    std::fill(std::begin(mTeamRegions), std::end(mTeamRegions), 0);
    std::fill(std::begin(mTeamCountries), std::end(mTeamCountries), 0);
    mCurrentPlayer = nullptr;
    mPreview = nullptr;
    mPreviewPlayer = nullptr;
    mCurrentTeam = nullptr;
    mSquad.clear();

    if (MenuHudHooks().showLoadingScreen)
        MenuHudHooks().showLoadingScreen(true);
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuChooseActor::OnEnter() => layout \"%s\" missing: the screen has no buttons", kLayout);
    using M = CMenuChooseActor;
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);
    BindMenuButton("BtnBack", "BK", &M::OnBtnBack, this);
    BindMenuButton("BtnPrevMesh", nullptr, &M::OnBtnPrevMesh, this);
    BindMenuButton("BtnNextMesh", nullptr, &M::OnBtnNextMesh, this);
    SetWindowText("FrameName", GetText("ACTOR_CHOICE"));
    SetWindowText("TextActor", GetText("ACTOR"));
    SetWindowText("TextCarac", GetText("CARAC"));
    SetWindowText("TextSel", GetText("SEL"));
    if (mMenuGameMode)
        SetWindowText("FrameText", mMenuGameMode->GetName());
    SetWindowText("TextPowerBars", GetText("POWER_BARS"));
    SetWindowText("TextSpeedScale", GetText("SPEED_SCALE"));
    gGUIMgr.Show("Root", true);
    // The slot buttons are bound once a team fills them.
    for (int s = 1; s <= MAX_SLOTS; ++s)
        if (CEGUI::Window* w = gGUIMgr.GetWindow(Numbered("BtnActor", s)))
            w->subscribeEvent(CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&M::OnBtnActor, this));

    ClearFlags();
    mCurrentTeamNumber = 0;
    mCurrentPlayerIndex = 0;

    // Without a game mode the screen acts as a quick match. A cup loads up to six human teams;
    // quick match and championship load two.
    const int tournament = mMenuGameMode ? mMenuGameMode->GetTournamentType() : CMenuGameMode::TOURNAMENT_QUICK_MATCH;
    if (tournament == CMenuGameMode::TOURNAMENT_CUP)
        LoadChosenTeams();
    else if (tournament == CMenuGameMode::TOURNAMENT_QUICK_MATCH || tournament == CMenuGameMode::TOURNAMENT_CHAMPIONSHIP)
        LoadChosenTeams2();
    // Tints and per-row materials are set once here; the bars' positions are set for each player
    // in UpdatePowerBars.
    BuildPowerBars();

    if (CWrapOgreWorld::GetCurrentWorld()) {
        try {
            // Deleting a light left by an earlier visit before creating a new one keeps a single
            // light of this name in the scene.
            CKEMSceneGraph::DeleteNode(kLightNode);
            mLight = new CKEMSceneLight(nullptr);
            mLight->setName(kLightNode);
            mLight->setPosition(Ogre::Vector3(0.0f, 0.0f, 5.0f), false);
            mLight->SetDiffuseColour(Ogre::ColourValue(247 / 255.0f, 232 / 255.0f, 180 / 255.0f, 1.0f));
        } catch (const std::exception& e) {
            PlatLog("CMenuChooseActor::OnEnter() => no light for the preview: %s", e.what());
            mLight = nullptr;
        }
        // The camera is placed at the light's position, looking at the preview position.
        if (CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera()) {
            camera->setPosition(Ogre::Vector3(0.0f, 0.0f, 5.0f), false);
            camera->SetNearClip(0.1f);
        }
    }

    // A career picks for team 0 only, and its earlier stages' choices lock slots through
    // SetupActorSlots.
    if (mMenuGameMode && tournament == CMenuGameMode::TOURNAMENT_CAREER) {
        mPlayersPerTeam = mMenuGameMode->GetNbPlayersPerTeam();
        mCurrentSlot = 0;
        if (Origin() == 2)
            mTeamCountries[0] = mMenuGameMode->GetTeamCountry(0);
        else
            mTeamRegions[0] = mMenuGameMode->GetTeamRegion(0);
        ShowTeamName(0);
        SetTeam(TeamOf(0));
        FillActorButtons(mPlayersPerTeam);
        SetupActorSlots();
    }

    // Builds the preview and the bars for the index that the loaders left as the first slot's
    // player.
    UpdatePowerBars(mCurrentPlayerIndex);
    RefreshActorTexts();
    gGUIMgr.ShowOverlay("CMenuChooseActor");
    if (Ogre::Overlay* caracs = CaracsOverlay())
        caracs->show();
    if (MenuHudHooks().showLoadingScreen)
        MenuHudHooks().showLoadingScreen(false);
}

void CMenuChooseActor::OnLeave(int) {
    // The preview goes first, so the player's node link is cleared before the windows and the
    // scene change.
    DeletePreview();
    mCurrentPlayer = nullptr;
    // Stops the blinks that FillActorButtons started on the shown slot buttons.
    for (int s = 1; s <= std::min<int>(mPlayersPerTeam, MAX_SLOTS); ++s)
        if (MenuHudHooks().stopWindowEffect)
            MenuHudHooks().stopWindowEffect(Numbered("BtnActor", s));
    if (Ogre::Overlay* caracs = CaracsOverlay())
        caracs->hide();
    // The preview's light goes with the screen: one more per visit would
    // brighten every later scene.
    if (mLight) {
        CKEMSceneGraph::DeleteNode(kLightNode);
        mLight = nullptr;
    }
    gGUIMgr.DestroyAllWindows();
    gGUIMgr.HideOverlay();
}

// Cup: one team for each human, at most six. mCurrentTeamNumber is 1-based, so team 1 is index 0.
void CMenuChooseActor::LoadChosenTeams() {
    mTeamAComputer = mTeamBComputer = false;
    mPlayersPerTeam = mMenuGameMode->GetNbPlayersPerTeam();
    const int humans = std::min(mMenuGameMode->GetNbPlayers(), 6);
    for (int i = 0; i < humans; ++i) {
        if (Origin() == 2)
            mTeamCountries[i] = mMenuGameMode->GetTeamCountry(i);
        else
            mTeamRegions[i] = mMenuGameMode->GetTeamRegion(i);
    }
    mCurrentTeamNumber = 1;
    SetTeam(TeamOf(0));
    ShowTeamName(0);
    mCurrentSlot = 0;
    FillActorButtons(mPlayersPerTeam);
}

// Two teams. When team A is the computer's, picking starts at team 2 (index 1); otherwise at team
// 1.
void CMenuChooseActor::LoadChosenTeams2() {
    mTeamAComputer = mMenuGameMode->IsTeamAAi();
    mTeamBComputer = mMenuGameMode->IsTeamBAi();
    mPlayersPerTeam = mMenuGameMode->GetNbPlayersPerTeam();
    for (int i = 0; i < 2; ++i) {
        if (Origin() == 2)
            mTeamCountries[i] = mMenuGameMode->GetTeamCountry(i);
        else
            mTeamRegions[i] = mMenuGameMode->GetTeamRegion(i);
    }
    mCurrentTeamNumber = mTeamAComputer ? 2 : 1;
    SetTeam(TeamOf(mCurrentTeamNumber - 1));
    ShowTeamName(mCurrentTeamNumber - 1);
    mCurrentSlot = 0;
    FillActorButtons(mPlayersPerTeam);
}

// The line shows the TEAM text, " : " and the team's screen name.
void CMenuChooseActor::ShowTeamName(int teamIndex) {
    const Team* team = TeamOf(teamIndex);
    SetWindowText("RegionText", std::string(GetText("TEAM")) + " : " + GetTeamScreenName(team));
}

// Shows and blinks the first slots buttons and hides the rest, clearing their players. Members
// that PlayerDB collects are then given to slots in squad order: with members at squad indices 1,
// 3 and 4 and three slots, mSlotPlayers becomes {1, 3, 4}, mChosen marks those three, and index 1
// becomes the current player.
void CMenuChooseActor::FillActorButtons(int slots) {
    // A game type the flow has not set yet shows one slot.
    if (slots < 1 || slots > MAX_SLOTS)
        slots = 1;
    for (int s = 1; s <= slots; ++s) {
        gGUIMgr.Show(Numbered("BtnActor", s), true);
        if (MenuHudHooks().startWindowEffect)
            MenuHudHooks().startWindowEffect(Numbered("BtnActor", s));
        gGUIMgr.Show(Numbered("TxtActor", s), true);
    }
    for (int s = slots + 1; s <= MAX_SLOTS; ++s) {
        gGUIMgr.Show(Numbered("BtnActor", s), false);
        gGUIMgr.Show(Numbered("TxtActor", s), false);
        mSlotPlayers[s - 1] = -1;
    }
    std::vector<CPlayer*> members;
    PlayerDB::CollectPlayers(mCurrentTeam, slots, members);
    int k = 0;
    for (int index = 0; index < MAX_SQUAD; ++index) {
        CPlayer* player = SquadPlayer(index);
        const bool member = player && std::find(members.begin(), members.end(), player) != members.end();
        if (member && k < MAX_SLOTS) {
            SetWindowText(Numbered("TxtActor", k + 1), player->GetName());
            DebugPrintText("default player " + std::to_string(k + 1) + " " + player->GetName(), true, false);
            mChosen[index] = 1;
            mSlotPlayers[k] = index;
            if (k == 0)
                mCurrentPlayerIndex = index;
            ++k;
        } else {
            mChosen[index] = 0;
        }
    }
    ShowRoleTexts(slots);
}

// Writes each filled slot's role on its button and stops at the first empty slot (-1), so later
// slots keep their previous text.
void CMenuChooseActor::ShowRoleTexts(int slots) {
    for (int s = 0; s < std::min(slots, int(MAX_SLOTS)); ++s) {
        if (mSlotPlayers[s] == -1)
            break;
        const CPlayer* player = SquadPlayer(mSlotPlayers[s]);
        SetWindowText(Numbered("BtnActor", s + 1), GetText(RoleKey(player ? player->mRole : 0)));
    }
}

// The counter is the current index plus one over six: index 2 shows "(3/6)". The selected slot's
// name is red and shows the current player; the other slots are black.
void CMenuChooseActor::RefreshActorTexts() {
    SetWindowText("TextActor",
                  std::string(GetText("ACTOR_CHOICE")) + " (" + std::to_string(mCurrentPlayerIndex + 1) + "/" + "6" + ")");
    for (int s = 0; s < MAX_SLOTS; ++s) {
        const std::string window = Numbered("TxtActor", s + 1);
        if (s == mCurrentSlot) {
            SetTextColour(window, 0xFFFF0000);
            if (mCurrentPlayer)
                SetWindowText(window, mCurrentPlayer->GetName());
        } else {
            SetTextColour(window, 0xFF000000);
        }
    }
    if (mCurrentPlayer)
        SetWindowText("CurPlayer", mCurrentPlayer->GetName());
    ShowRoleTexts(mPlayersPerTeam);
}

// Every click a person makes on these buttons counts, however quick: the GUI
// hands each one over, and keeps a double click begun on an earlier screen
// from reaching this one. A click that changes nothing is silent.
bool CMenuChooseActor::OnBtnActor(const CEGUI::EventArgs& args) {
    // The slot is the one whose button name matches the clicked window; a click from any other
    // window is ignored without a sound.
    const auto* windowArgs = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    const std::string name = windowArgs && windowArgs->window ? windowArgs->window->getName().c_str() : "";
    int slot = -1;
    for (int s = 0; s < MAX_SLOTS; ++s)
        if (name == Numbered("BtnActor", s + 1))
            slot = s;
    if (slot < 0)
        return true;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mCurrentSlot = slot;
    // An empty slot holds -1, so UpdatePowerBars fails and the role text shows "erreur".
    mCurrentPlayerIndex = mSlotPlayers[mCurrentSlot];
    if (!UpdatePowerBars(mCurrentPlayerIndex))
        SetWindowText("TextCarac", "erreur");
    RefreshActorTexts();
    return true;
}

// Steps down from the current index to the nearest player not yet chosen, then swaps the chosen
// marks. With players 0, 2 and 4 chosen and 2 current, index 1 becomes current: 2 is freed and 1
// marked. With no free player below, nothing changes and no sound plays.
bool CMenuChooseActor::OnBtnPrevMesh(const CEGUI::EventArgs&) {
    // An empty slot (a squad short of a role) takes the last free player.
    int index = mCurrentPlayerIndex < 0 ? std::min<int>(MAX_SQUAD, int(mSquad.size())) - 1 : mCurrentPlayerIndex;
    while (index >= 0 && IsChosen(index))
        --index;
    if (index < 0)
        index = mCurrentPlayerIndex;
    if (index != mCurrentPlayerIndex && SquadPlayer(index)) {
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
        if (mCurrentPlayerIndex >= 0 && mCurrentPlayerIndex < MAX_SQUAD)
            mChosen[mCurrentPlayerIndex] = 0;
        mChosen[index] = 1;
        mCurrentPlayerIndex = index;
        if (!UpdatePowerBars(index))
            SetWindowText("TextCarac", "erreur");
    }
    // The slot records the current index even when nothing changed, which keeps it in step after a
    // click on an empty slot.
    mSlotPlayers[mCurrentSlot] = mCurrentPlayerIndex;
    RefreshActorTexts();
    TestReport("actor %d", mCurrentPlayerIndex);
    return true;
}

// Steps up from the current index to the nearest unchosen player below the squad's size. With 0, 2
// and 4 chosen and 2 current, 3 becomes current; from 4 with 5 chosen, the search runs past the
// squad's end and nothing changes.
bool CMenuChooseActor::OnBtnNextMesh(const CEGUI::EventArgs&) {
    // A squad shorter than six ends the search at its last player.
    const int squad = std::min<int>(MAX_SQUAD, int(mSquad.size()));
    // An empty slot (a squad short of a role) takes the first free player.
    int index = mCurrentPlayerIndex < 0 ? 0 : mCurrentPlayerIndex;
    while (index >= 0 && index < squad && IsChosen(index))
        ++index;
    if (index >= squad || index < 0)
        index = mCurrentPlayerIndex;
    if (index != mCurrentPlayerIndex && SquadPlayer(index)) {
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
        if (mCurrentPlayerIndex >= 0 && mCurrentPlayerIndex < MAX_SQUAD)
            mChosen[mCurrentPlayerIndex] = 0;
        mChosen[index] = 1;
        mCurrentPlayerIndex = index;
        if (!UpdatePowerBars(index))
            SetWindowText("TextCarac", "erreur");
    }
    mSlotPlayers[mCurrentSlot] = mCurrentPlayerIndex;
    RefreshActorTexts();
    TestReport("actor %d", mCurrentPlayerIndex);
    return true;
}

namespace {

// The four rows share one picture: each bar gets a material of its own, so
// that each row keeps its own colour.
void GiveOwnMaterial(const std::string& name) {
    // The clone is named after the current material plus "/" and the element's name: "Bar" for
    // "ActorPowerBar00" becomes "Bar/ActorPowerBar00". An existing clone is reused on a later
    // visit, and a material that already carries the suffix is left as it is, so the names do not
    // grow.
    Ogre::OverlayElement* element = FindOverlayElement(name);
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!element || !materials || !element->getMaterial())
        return;
    const std::string suffix = "/" + name;
    const std::string& current = element->getMaterialName();
    if (current.size() > suffix.size() && current.compare(current.size() - suffix.size(), suffix.size(), suffix) == 0)
        return;
    Ogre::MaterialPtr own = materials->getByName(current + suffix);
    if (!own)
        own = element->getMaterial()->clone(current + suffix);
    element->setMaterial(own);
}

}  // namespace

void CMenuChooseActor::BuildPowerBars() {
    // One tint for each of the scale's six pieces; the sixth is the end mark.
    static const Ogre::ColourValue kScaleTints[6] = {Ogre::ColourValue(1, 1, 0), Ogre::ColourValue(0, 1, 0), Ogre::ColourValue(1, 1, 0),
                                                     Ogre::ColourValue(1, 0.5f, 0), Ogre::ColourValue(1, 0, 0), Ogre::ColourValue(1, 1, 1)};
    for (int j = 0; j < 6; ++j) {
        const std::string name = Numbered("MainActorPowerBar", j);
        SetOverlayTint(name, kScaleTints[j], 1.0f);
        // Only the top and height are fixed here; UpdatePowerBars sets each piece's left and
        // width.
        if (Ogre::OverlayElement* element = FindOverlayElement(name)) {
            element->setMetricsMode(Ogre::GMM_RELATIVE);
            element->setTop(kScaleTop);
            element->setHeight(kScaleHeight);
        }
    }
    // Rows: balance, spin, mental, stamina, in the match panel's colours.
    static const Ogre::ColourValue kSkillTints[4] = {skillbar::kBalance, skillbar::kSpin, skillbar::kMental,
                                                     skillbar::kPhysique};
    for (int r = 0; r < 4; ++r) {
        // Only the fill piece gets a material of its own; the empty piece is tinted with
        // skillbar::kEmpty.
        GiveOwnMaterial("ActorPowerBar" + std::to_string(r) + "0");
        SetOverlayTint("ActorPowerBar" + std::to_string(r) + "0", kSkillTints[r], 1.0f);
        SetOverlayTint("ActorPowerBar" + std::to_string(r) + "1", skillbar::kEmpty, 1.0f);
    }
}

// The index must lie in the squad's range. mCurrentPlayer is set even when it becomes null, and on
// a failure the bars keep the previous player's layout.
bool CMenuChooseActor::UpdatePowerBars(int index) {
    if (index < 0 || index >= MAX_SQUAD)
        return false;
    CPlayer* player = SquadPlayer(index);
    mCurrentPlayer = player;
    if (!player)
        return false;
    SetWindowText("CurPlayer", player->GetName());
    if (!ShowActorPreview())
        return false;

    // Shooters are measured on their shooting profile; every other role on pointing.
    const int kind = player->mRole == CPlayer::ROLE_SHOOTER ? CPlayer::THROW_SHOOTING : CPlayer::THROW_POINTING;
    const float speeds[4] = {player->GetProfileSpeed0(kind), player->GetProfileSpeed1(kind),
                             player->GetProfileSpeed2(kind), player->GetProfileSpeed3(kind)};
    float lefts[6], widths[6];
    ScaleBars(speeds, lefts, widths);
    for (int j = 0; j < 6; ++j)
        PlaceBar(Numbered("MainActorPowerBar", j), lefts[j], kScaleTop, widths[j], kScaleHeight);

    const ThrowProfile* profile = player->GetProfile(kind);
    // Balance and spin are out of 10, mental and stamina out of 100. Without a profile, the last
    // two bars are empty.
    const uint32_t values[4] = {uint32_t(player->GetBalanceWithStress(kind)), uint32_t(player->GetEffectsWithMalus(kind)),
                                uint32_t(profile ? profile->mMental : 0), uint32_t(profile ? profile->mPhysique : 0)};
    const uint32_t maxima[4] = {10, 10, 100, 100};
    for (int r = 0; r < 4; ++r) {
        const float filled = CaracWidth(values[r], maxima[r]);
        // Row 3 sits at 0.49609 + 3 × 0.0234 = 0.56629.
        const float top = kCaracTop + r * kCaracRowStep;
        PlaceBar("ActorPowerBar" + std::to_string(r) + "0", kCaracLeft, top, filled, kCaracHeight);
        // The empty piece starts where the fill ends and takes the rest of kCaracWidth.
        PlaceBar("ActorPowerBar" + std::to_string(r) + "1", kCaracLeft + filled, top, kCaracWidth - filled, kCaracHeight);
    }
    return true;
}

// Deleting by name, with a direct delete as fallback, removes the preview in both cases. Clearing
// the player's node link afterwards means the player no longer points at the deleted node.
void CMenuChooseActor::DeletePreview() {
    if (!mPreview)
        return;
    // A node the scene graph does not hold (no root) is this screen's own.
    if (!CKEMSceneGraph::DeleteNode(kPreviewNode))
        delete mPreview;
    mPreview = nullptr;
    if (mPreviewPlayer)
        mPreviewPlayer->SetNode(nullptr);
    mPreviewPlayer = nullptr;
}

// Returns false only when there is no player or no mesh name; a missing world, a missing model or
// an exception still returns true, without a preview.
bool CMenuChooseActor::ShowActorPreview() {
    CPlayer* player = mCurrentPlayer;
    if (!player)
        return false;
    const std::string mesh = player->GetMeshName();
    // The old preview goes before any check, so a player without a mesh leaves no preview at all.
    DeletePreview();
    if (mesh.empty())
        return false;
    SetWindowText("TextCarac", GetText(RoleKey(player->mRole)));

    // Without a 3D world (or the player's model) the screen still works,
    // without its preview.
    if (!CWrapOgreWorld::GetCurrentWorld())
        return true;
    if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(mesh)) {
        PlatLog("CMenuChooseActor::ShowActorPreview() => model \"%s\" missing: no preview", mesh.c_str());
        return true;
    }
    try {
        mPreview = new CKEMSceneObject(mesh, "", nullptr);
        mPreview->setName(kPreviewNode);
        mPreviewPlayer = player;
        player->SetNode(mPreview);
        mPreview->setPosition(kPreviewPosition, false);
        mPreview->rotate(Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y), 0);
        mPreview->setToVisible(true);
        player->ApplyClothes(GetTeamDisplayName(mCurrentTeam));
        player->ApplySkin(CPlayer::PART_SKIN);
        player->ApplySkin(CPlayer::PART_SHOES);
        // A pose from 1 to 9: a rand() of 16383 gives 4 and "AP_POZ_04", and 0 is raised to 1.
        // Values of rand() beyond 32767 are capped at 9.
        int pose = int(std::rand() / 32767.0 * 10.0);
        pose = std::max(1, std::min(9, pose));
        char animation[32];
        PlatFormat(animation, sizeof animation, "%s%i", "AP_POZ_0", pose);
        mPreview->playAnimBlending(animation, 0.0f, 0.0f, true);
    } catch (const std::exception& e) {
        PlatLog("CMenuChooseActor::ShowActorPreview() => no preview of \"%s\": %s", mesh.c_str(), e.what());
        // A half-built preview is removed, including the player's node link.
        DeletePreview();
    }
    return true;
}

// All slots are written, so unused slots store -1.
void CMenuChooseActor::StoreSlots(int teamIndex) {
    if (!mMenuGameMode)
        return;
    for (int s = 0; s < MAX_SLOTS; ++s)
        mMenuGameMode->SetActorChoice(teamIndex, s, mSlotPlayers[s]);
}

bool CMenuChooseActor::OnBtnValid(const CEGUI::EventArgs&) {
    // Once validated, further clicks do nothing until the screen is entered again.
    if (!mMenuGameMode || mValidated)
        return true;
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    const int tournament = mMenuGameMode->GetTournamentType();
    int& t = mCurrentTeamNumber;

    // Cup: each next team (index t) whose country, or region, repeats an earlier one is skipped. t
    // moves on and the on-screen picks are stored under index t - 2. With t = 2 and index 2
    // repeating index 0, t becomes 3 and the picks go to index 1. For regions, the check is
    // skipped when t is 1 or the region is 0.
    if (tournament == CMenuGameMode::TOURNAMENT_CUP) {
        for (;;) {
            bool repeat = false;
            // The team arrays hold six entries, so index t is read only below 6.
            if (t < 6) {
                if (Origin() == 2) {
                    for (int j = 0; j < t && !repeat; ++j)
                        repeat = mTeamCountries[t] != 0 && mTeamCountries[j] == mTeamCountries[t];
                } else if (t != 1 && mTeamRegions[t] != 0) {
                    for (int j = 0; j < t && !repeat; ++j)
                        repeat = mTeamRegions[j] == mTeamRegions[t];
                }
            }
            if (!repeat)
                break;
            ++t;
            StoreSlots(t - 2);
        }
        SetWindowText("BtnValid", GetText("CTN"));
        ShowTeamName(t - 1);
        SetTeam(TeamOf(t - 1));
    }

    const int teams = mMenuGameMode->GetNbTeams();
    // A career has one team: storing team 0's picks ends the screen.
    if (tournament == CMenuGameMode::TOURNAMENT_CAREER) {
        StoreSlots(0);
        mValidated = 1;
        return true;
    }
    // The last team: its picks go to index t - 2 after the step. With two teams and t = 2, t
    // becomes 3 and index 1 is stored.
    if (t >= teams) {
        ++t;
        SetWindowText("BtnValid", GetText("CTN"));
        mValidated = 1;
        StoreSlots(t - 2);
        return true;
    }
    // Stores the current team (index t - 1) and then moves to the next.
    StoreSlots(t - 1);
    ++t;
    SetWindowText("BtnValid", GetText("CTN"));
    // Moves the validated team's actor away before the next team's preview replaces it.
    if (mCurrentPlayer && mCurrentPlayer->GetNode())
        mCurrentPlayer->GetNode()->setPosition(kParkingPosition, false);

    if (tournament == CMenuGameMode::TOURNAMENT_QUICK_MATCH && mTeamBComputer && t == 2) {
        // The computer's team always plays squad players 0, 2 and 4.
        SetTeam(TeamOf(1));
        mMenuGameMode->SetPlayerTeam(0, 0);
        mSlotPlayers[0] = 0;
        mSlotPlayers[1] = 2;
        mSlotPlayers[2] = 4;
        StoreSlots(1);
        mValidated = 1;
        return true;
    }
    // The next team starts again from its default players in its first slot.
    SetTeam(TeamOf(t - 1));
    mCurrentSlot = 0;
    FillActorButtons(mPlayersPerTeam);
    UpdatePowerBars(mCurrentPlayerIndex);
    RefreshActorTexts();
    ShowTeamName(t - 1);
    // The next team is a screen of its own under the same buttons: the rest
    // of a double click on "Continuer" must not validate it unseen.
    gGUIMgr.NewScreen();
    return true;
}

// Career stages past the first lock the slots picked at earlier stages and open the next one. At
// stage 3, slots 0 and 1 get team 0's stored choices with their buttons disabled, and slot 2 takes
// the first squad player not yet chosen. Without a game mode the stage is 1, so the lambdas, which
// use mMenuGameMode, run only when there is one.
void CMenuChooseActor::SetupActorSlots() {
    const int stage = mMenuGameMode ? mMenuGameMode->GetCareerType() : 1;
    auto lockSlot = [this](int slot) {
        int p = mMenuGameMode->GetActorChoice(0, slot);
        // The player the previous stage opened this slot with leaves it: he
        // is free again for the slot opened now.
        const int opened = mSlotPlayers[slot];
        if (opened >= 0 && opened < MAX_SQUAD && opened != p)
            mChosen[opened] = 0;
        mSlotPlayers[slot] = p;
        if (p >= 0 && p < MAX_SQUAD)
            mChosen[p] = 1;
        if (CEGUI::Window* button = gGUIMgr.GetWindow(Numbered("BtnActor", slot + 1)))
            button->setEnabled(false);
        if (const CPlayer* player = SquadPlayer(p))
            SetWindowText(Numbered("TxtActor", slot + 1), player->GetName());
    };
    // The first squad player not yet chosen fills the slot and becomes current; with none free,
    // the slot stays as it is.
    auto openSlot = [this](int slot) {
        for (int i = 0; i < std::min<int>(MAX_SQUAD, int(mSquad.size())); ++i)
            if (!mChosen[i]) {
                mSlotPlayers[slot] = i;
                mCurrentPlayerIndex = i;
                mChosen[i] = 1;
                return;
            }
    };
    if (stage > 1) {
        std::fill(std::begin(mChosen), std::end(mChosen), 0);
        std::fill(std::begin(mSlotPlayers), std::end(mSlotPlayers), -1);
        lockSlot(0);
        mCurrentSlot = 1;
        openSlot(1);
    }
    if (stage > 2) {
        lockSlot(1);
        mCurrentSlot = 2;
        openSlot(2);
    }
    // From stage 4 on, slot 2 is locked as well: its opened pick is released first, and its stored
    // player becomes current.
    if (stage > 3) {
        if (mSlotPlayers[2] >= 0 && mSlotPlayers[2] < MAX_SQUAD)
            mChosen[mSlotPlayers[2]] = 0;
        lockSlot(2);
        mCurrentPlayerIndex = mSlotPlayers[2];
    }
    // A career screen offers no way back.
    if (CEGUI::Window* back = gGUIMgr.GetWindow("BtnBack"))
        back->setEnabled(false);
}
