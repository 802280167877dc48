/*
 * Shows the podium: the flag and name of each of up to three teams, and an award picture under
 * each. ShowPodium looks flags up in the region tables and ShowPodiumOtherList in the country
 * tables; both go through ShowPlaces. ShowAwards sets the award pictures on the overlay elements'
 * materials. The caller watches mValidated (Valid button) and mBack (back button).
 */
#include "CHUDVictory.h"

#include "TournamentScreenText.h"

#include <CGUIMgr.h>
#include <CHUDMgr.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <DecorTable.h>
#include <MenuBind.h>
#include <Platform.h>
#include <Team.h>
#include <TeamDB.h>

#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlayElement.h>

using namespace TournamentScreen;

const char CHUDVictory::kLayout[] = "victory.layout";
const char CHUDVictory::kFlagMaterial[] = "MENU/Country/flag/";
const char CHUDVictory::kNoAward[] = "transp.tga";

namespace {
// By place: the GUI window and flag element, and the award element.
const char* const kPlaces[3] = {"FirstTeam", "SecondTeam", "ThirdTeam"};
// Index 0 is first place, 1 second and 2 third, in the same order as the teams handed to
// ShowPlaces and ShowAwards.
const char* const kAwards[3] = {"FirstAward", "SecondAward", "ThirdAward"};

// The id's name in the map, or empty.
std::string NameOfId(const TeamNameMap& names, int32_t id) {
    // A linear search that returns the first entry in map order whose id matches; an id that no
    // entry holds gives an empty string.
    for (const auto& entry : names)
        if (entry.second == id)
            return entry.first;
    return std::string();
}

// The award picture on the element's own material, see-through where the
// picture is.
void SetAwardPicture(const std::string& element, std::string picture) {
    // With no element, or a material without a first pass, nothing changes and the element keeps
    // its picture.
    Ogre::OverlayElement* overlayElement = FindOverlayElement(element);
    if (!overlayElement)
        return;
    const Ogre::MaterialPtr& material = overlayElement->getMaterial();
    if (!material || !material->getTechnique(0) || !material->getTechnique(0)->getPass(0))
        return;
    // A missing picture becomes kNoAward, so the element shows nothing rather than a stale or
    // missing texture.
    if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(picture)) {
        PlatLog("CHUDVictory::ShowAwards() => picture \"%s\" missing: %s shows none", picture.c_str(),
                element.c_str());
        picture = CHUDVictory::kNoAward;
    }
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // The pass's first texture unit is reused when there is one; otherwise one is created, so the
    // picture always goes into unit 0.
    Ogre::TextureUnitState* unit =
        pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
    // The pictures carry their own alpha channel.
    unit->setTextureName(picture, Ogre::TEX_TYPE_2D);
    // Zero mipmaps: the picture is drawn at its own size on the overlay.
    unit->setNumMipmaps(0);
}
}  // namespace

CHUDVictory::CHUDVictory() {
    // A missing layout is logged and the constructor carries on, so the Valid binding and the
    // overlay still take effect.
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CHUDVictory => layout \"%s\" missing: the podium shows no names", kLayout);
    CHUDMgr::ShowLoadingScreen(false);
    SetText("FrameText", GetText("RESULTS"));
    BindMenuButton("BtnValid", "CTN", &CHUDVictory::OnValidClicked, this);
    // The back button is bound but hidden: only OnClicked can set mBack, and it plays no sound.
    BindMenuButton("BtnBack", nullptr, &CHUDVictory::OnClicked, this);
    gGUIMgr.Show("BtnBack", false);
    gGUIMgr.ShowOverlay("CHUDVictory");
}

CHUDVictory::~CHUDVictory() {
    gGUIMgr.DestroyAllWindows();
    gGUIMgr.HideOverlay();
}

// Two steps: the display name gives an id in the first table, and the second table's entry with
// that same id names the picture. A name that is not in the first table gives an empty string.
std::string CHUDVictory::GetTeamPictureName(const std::string& displayName, bool regional) {
    const TeamNameMap& names = regional ? TeamDB::GetRegionNames() : TeamDB::GetCountryNames();
    const TeamNameMap& pictures = regional ? TeamDB::GetSecondRegionNames() : TeamDB::GetSecondCountryNames();
    const auto found = names.find(displayName);
    if (found == names.end())
        return std::string();
    return NameOfId(pictures, found->second);
}

// Places are looked up among regions.
void CHUDVictory::ShowPodium(const Team* first, const Team* second, const Team* third) {
    const Team* const teams[3] = {first, second, third};
    ShowPlaces(teams, true);
}

// Places are looked up among countries.
void CHUDVictory::ShowPodiumOtherList(const Team* first, const Team* second, const Team* third) {
    const Team* const teams[3] = {first, second, third};
    ShowPlaces(teams, false);
}

void CHUDVictory::ShowPlaces(const Team* const teams[3], bool regional) {
    for (int place = 0; place < 3; ++place) {
        const Team* team = teams[place];
        // A missing team hides both the GUI window and the overlay element of its place; the other
        // places still show.
        if (!team) {
            gGUIMgr.Show(kPlaces[place], false);
            HideOverlayElement(kPlaces[place]);
            continue;
        }
        const std::string name = GetText(team->mName.c_str());
        std::string picture = GetTeamPictureName(name, regional);
        // The display text is the current language's: in another language
        // than the tables' the team's own id still finds its flag.
        if (picture.empty())
            picture = regional ? NameOfId(TeamDB::GetSecondRegionNames(), team->mRegionId)
                               : NameOfId(TeamDB::GetSecondCountryNames(), team->mCountryId);
        // The material is the flag prefix followed by the picture name; an empty picture leaves
        // the bare prefix.
        SetOverlayMaterial(kPlaces[place], kFlagMaterial + picture);
        SetTeamName(kPlaces[place], name);
    }
}

void CHUDVictory::ShowAwards(const Team* first, const Team* second, const Team* third) {
    const Team* const teams[3] = {first, second, third};
    for (int place = 0; place < 3; ++place) {
        // A place without a team keeps whatever award picture its element had.
        if (!teams[place])
            continue;
        const std::string decor = SelectAwardDecor(teams[place]);
        // A team without an award decor gets kNoAward; otherwise the decor name takes a ".tga"
        // extension.
        SetAwardPicture(kAwards[place], decor.empty() ? std::string(kNoAward) : decor + ".tga");
    }
}

bool CHUDVictory::OnValidClicked(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mValidated = true;
    return true;
}

bool CHUDVictory::OnClicked(const CEGUI::EventArgs&) {
    mBack = true;
    return true;
}
