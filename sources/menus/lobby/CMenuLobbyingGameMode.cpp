// The lobby mode itself and its games-list screen.
#include "CMenuLobbyingGameMode.h"

#include "CMenuLobbyingIF.h"
#include "LobbyWidgets.h"

#include "../MenuBind.h"
#include "../MenuServices.h"

#include <CGUIMgr.h>
#include <CInputMgr.h>
#include <CLangDB.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CNetClient.h>
#include <GuiText.h>
#include <HalNet.h>
#include <KEMUtf8.h>
#include <MatchParams.h>
#include <NetPeerText.h>
#include <Platform.h>
#include <TestReport.h>

#include <CEGUI/CEGUI.h>

const char CMenuLobbyingGameMode::kLayoutGames[] = "CMenuLobbyingGameMode_LAN1.layout";
const char CMenuLobbyingGameMode::kLayoutTeams[] = "CMenuLobbyingGameMode_LAN2.layout";

namespace {

const char kOverlay[] = "CMenuLobbyingGameMode";
const char kGamesList[] = "GamesList";
const char kGameJoinName[] = "GameJoinName";
// The Enter key sends the chat entry: input action 2 on DirectInput scan code 28.
const int kEnterAction = 2;
const int kEnterKey = 28;
// A second instance on one computer (the fallback port) names its game so.
const char kSecondHostName[] = "Host 2";

// The computer's name (or the test's player name), at most 31 bytes. A
// computer without a name a host would take plays as "Player".
std::string LocalName() {
    std::string name;
    if (const char* test = TestLanName()) {
        name = Utf8Cut(test, CNetClient::NAME_SIZE - 1);
    } else {
        char host[CNetClient::NAME_SIZE] = {0};
        NetGetHostName(host, sizeof(host));
        name = host;
    }
    if (NetCheckPeerText(name.c_str()) != NetTextVerdict::Taken)
        name = Utf8Cut(GetText("PLAYER"), CNetClient::NAME_SIZE - 1);
    return name;
}

}  // namespace

CMenuLobbyingGameMode::CMenuLobbyingGameMode(int previousModeValue)
    : CGameMode(previousModeValue, GAME_MODE_LAN_LOBBY) {
    ShowOverlayElement("DEMO/version");
    StartMenuMusic();
}

CMenuLobbyingGameMode::~CMenuLobbyingGameMode() {
    // A mode deleted without its Exit must not stay the network's listener.
    CMenuLobbyingIF::Instance().Uninstall(this);
}

void CMenuLobbyingGameMode::BuildGamesListScreen() {
    if (!gGUIMgr.LoadLayout(kLayoutGames))
        PlatLog("CMenuLobbyingGameMode::BuildGamesListScreen() => layout \"%s\" missing: the lobby has no buttons",
                kLayoutGames);
    using M = CMenuLobbyingGameMode;
    BindMenuButton<M>("FrameName", "LAN_FRAME_NAME", nullptr, this);
    BindMenuButton<M>("MenuText", "LAN_FRAME_NAME", nullptr, this);
    BindMenuButton("BtnCreate", "LAN_HOST", &M::OnBtnCreate, this);
    lobby::StartBlink("BtnCreate");
    BindMenuButton("BtnJoin", "LAN_JOIN", &M::OnBtnJoin, this);
    lobby::StartBlink("BtnJoin");
    BindMenuButton("BtnBack", "BK", &M::OnBtnBack, this);
    BindMenuButton("BtnValid", "CTN", &M::OnBtnValid, this);
    lobby::Enable("BtnValid", false);
    BindMenuButton("BtnRefresh", "LAN_REFRESH", &M::OnBtnRefresh, this);
    if (CEGUI::Listbox* list = lobby::List(kGamesList))
        list->subscribeEvent(CEGUI::Listbox::EventSelectionChanged,
                             CEGUI::Event::Subscriber(&M::OnGamesListSelection, this));
    lobby::SetText(kGameJoinName, GetText("NO_GAME_SEL"));
    gGUIMgr.ShowOverlay(kOverlay);
    lobby::Show("LAN1", true);
    lobby::Show("LAN2", false);
    mTeamScreenBuilt = false;
}

bool CMenuLobbyingGameMode::Init() {
    BuildGamesListScreen();
    gInputMgr.SetKeyMapping(kEnterAction, kEnterKey);

    const bool backFromMatch = MenuReadInt(kMatchParamsSection, "FROM_PREVIOUS_GAME") == 1;
    // One way back per match: a later visit to the lobby starts afresh.
    if (backFromMatch)
        MenuWriteInt(kMatchParamsSection, "FROM_PREVIOUS_GAME", 0);
    if (backFromMatch && !g_NetMgr.IsConnected())
        PlatLog("CMenuLobbyingGameMode::Init() => back from a LAN match whose session ended: the games list");
    CMenuLobbyingIF::Instance().Install(this);
    if (backFromMatch && g_NetMgr.IsConnected()) {
        // Back from a LAN match with the session still open. The team screen
        // is whole before the network is heard again: a record, a chat line
        // or a start that comes in the next frame finds it as the last match
        // left it, and changes it as it would any lobby.
        mEnumerationStarted = 1;
        mBackFromMatch = true;
        BuildLan2Screen();
        ResumeAfterMatch();
        mBackFromMatch = false;
    } else {
        mEnumerationStarted = 0;
        mTeamScreenPending = 0;
    }
    return true;
}

void CMenuLobbyingGameMode::Update() {
    if (mGamesListPending) {
        // Built here, not under the click of the window it destroys.
        mGamesListPending = false;
        BuildGamesListScreen();
        mEnumerationStarted = 0;
    }
    if (mEnumerationStarted == 0 && g_NetMgr.GetState() == CNetMgr::active_not_connected) {
        mEnumerationStarted = 1;
        g_NetMgr.StartEnumeration();
        ShowPleaseWait();
    } else if (mEnumerationStarted == 0 && g_NetMgr.GetState() == CNetMgr::e_not_initialized) {
        // The sockets could not be opened: no game can be found or hosted.
        mEnumerationStarted = 1;
        ClearGamesList();
        lobby::AddListItem(lobby::List(kGamesList), GetText("CNX_FAILED"), 0);
        PlatLog("CMenuLobbyingGameMode::Update() => the LAN is not available: no game can be found or hosted");
        TestReport("lobby nonet");
    }
    if (mTeamScreenPending) {
        BuildLan2Screen();
        CMenuLobbyingIF::Instance().Install(this);
    }
    // The channel shows the Enter a frame's worth after the letters typed
    // behind it reached the box: it sends only when the box did not hear
    // the key itself.
    const uint16_t enter = gInputMgr.GetAction(kEnterAction);
    if (CInputMgr::IsPressed(enter) && !ChatEntryTakesKeys())
        SendChatEntry();
    if (mChatPending)
        FlushChat();
    mChatLinesThisFrame = 0;
}

bool CMenuLobbyingGameMode::Exit() {
    CMenuLobbyingIF::Instance().Uninstall(this);
    g_NetMgr.SetListener(nullptr);
    gGUIMgr.DestroyAllWindows();
    HideAllOverlays();
    return true;
}

void CMenuLobbyingGameMode::ShowPleaseWait() {
    ClearGamesList();
    lobby::AddListItem(lobby::List(kGamesList), GetText("LAN_PLEASEWAIT"), 0);
}

void CMenuLobbyingGameMode::ClearGamesList() {
    if (CEGUI::Listbox* list = lobby::List(kGamesList))
        list->resetList();
}

bool CMenuLobbyingGameMode::SelectComboItemById(int id, const char* combobox) {
    CEGUI::Combobox* combo = lobby::Combo(combobox);
    if (!combo || combo->getItemCount() == 0)
        return false;
    for (size_t i = 0; i < combo->getItemCount(); ++i) {
        CEGUI::ListboxItem* item = combo->getListboxItemFromIndex(i);
        if (item && static_cast<int>(item->getID()) == id) {
            combo->clearAllSelections();
            combo->setItemSelectState(item, true);
            combo->setText(item->getText());
            return true;
        }
    }
    return false;
}

void CMenuLobbyingGameMode::ShowFoundGames(CNetGameDescList* games) {
    lobby::StartBlink("BtnRefresh");
    ClearGamesList();
    CEGUI::Listbox* list = lobby::List(kGamesList);
    int count = 0, others = 0;
    for (CNetGameDesc* game = games ? games->GetHead() : nullptr; game; game = CNetGameDescList::Next(game)) {
        const uint32_t a = game->mAddress;
        NetTrace(" Found Game: host=%s ip=%u.%u.%u.%u Port=%u", game->mName, (a >> 24) & 0xFFu, (a >> 16) & 0xFFu,
                 (a >> 8) & 0xFFu, a & 0xFFu, unsigned(game->mPort));
        char line[128];
        PlatFormat(line, sizeof(line), "%s  (%u.%u.%u.%u:%u) (%u/%u)", game->mName, (a >> 24) & 0xFFu,
                   (a >> 16) & 0xFFu, (a >> 8) & 0xFFu, a & 0xFFu, unsigned(game->mPort), unsigned(game->mPlayerCount),
                   unsigned(game->mMaxPlayers));
        std::string shown = line;
        // Listed all the same, so that the player knows the game is there
        // and why it cannot be joined; the mark leads, where a long name
        // cannot push it out of the list's width.
        if (game->IsAnotherVersion()) {
            shown = std::string(GetText("LAN_OTHER_VERSION")) + "  " + line;
            ++others;
        }
        lobby::AddListItem(list, shown, 0, game);
        ++count;
    }
    if (count == 0)
        lobby::AddListItem(list, GetText("NOGAMEFOUND"), 0);
    TestReport("lobby games %d", count);
    if (others > 0)
        TestReport("lobby games of another version %d", others);
}

void CMenuLobbyingGameMode::ShowConnectionFailed() {
    ClearGamesList();
    lobby::AddListItem(lobby::List(kGamesList), GetText("CNX_FAILED"), 0);
    lobby::SetText(kGameJoinName, GetText("CNX_FAILED"));
    TestReport("lobby joinfail");
}

void CMenuLobbyingGameMode::ShowTurnedAway() {
    ClearGamesList();
    CEGUI::Listbox* list = lobby::List(kGamesList);
    lobby::AddListItem(list, GetText("CNX_FAILED"), 0);
    lobby::AddListItem(list, GetText("CNX_GO_BACK"), 0);
    lobby::SetText(kGameJoinName, GetText("CNX_FAILED"));
    TestReport("lobby turnedaway");
}

void CMenuLobbyingGameMode::ShowAnotherVersion() {
    ClearGamesList();
    CEGUI::Listbox* list = lobby::List(kGamesList);
    lobby::AddListItem(list, GetText("CNX_OTHER_VERSION"), 0);
    lobby::AddListItem(list, GetText("CNX_GO_BACK"), 0);
    lobby::SetText(kGameJoinName, GetText("CNX_OTHER_VERSION"));
    TestReport("lobby otherversion");
}

bool CMenuLobbyingGameMode::OnBtnRefresh(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (g_NetMgr.StartEnumeration()) {
        lobby::StopBlink("BtnRefresh");
        ShowPleaseWait();
        lobby::SetText(kGameJoinName, GetText("NO_GAME_SEL"));
    }
    return true;
}

bool CMenuLobbyingGameMode::OnBtnCreate(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    CNetGameDesc desc(0, 0);
    desc.mPlayerCount = 0;
    desc.mMaxPlayers = CNetMgr::SLOT_COUNT;
    const std::string name = g_NetMgr.GetPort() == g_NetMgr.GetBasePort() ? LocalName() : kSecondHostName;
    NetCopyName(desc.mName, name.c_str());
    if (!g_NetMgr.HostGame(desc)) {
        // Nobody could find the game: say so instead of waiting in it.
        ClearGamesList();
        lobby::AddListItem(lobby::List(kGamesList), GetText("CNX_FAILED"), 0);
        lobby::SetText(kGameJoinName, GetText("CNX_FAILED"));
        TestReport("lobby hostfail");
        return true;
    }
    g_NetMgr.SetListener(nullptr);
    mTeamScreenPending = 1;
    return true;
}

bool CMenuLobbyingGameMode::OnBtnJoin(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    CEGUI::Listbox* list = lobby::List(kGamesList);
    CEGUI::ListboxItem* item = list ? list->getFirstSelectedItem() : nullptr;
    if (!item || !item->getUserData())
        return true;
    // The record lives in the manager's found-games list, which the join
    // leaves alone; copied all the same, as the list is emptied below.
    CNetGameDesc game;
    game.CopyFrom(*static_cast<CNetGameDesc*>(item->getUserData()));
    if (game.IsAnotherVersion()) {
        // Its host would turn our login away, or, a build before revisions,
        // take it and show our name until we left: not even a connect.
        NetTrace("CMenuLobbyingGameMode::OnBtnJoin(%s) => not joined, revision %u", game.mName,
                 unsigned(game.mRevision));
        lobby::SetText(kGameJoinName, GetText("CNX_OTHER_VERSION"));
        TestReport("lobby otherversion");
        return true;
    }
    ClearGamesList();
    lobby::AddListItem(list, GetText("CNX_IN_PROGRESS"), 0);
    lobby::SetText(kGameJoinName, GetText("CNX_IN_PROGRESS"));
    g_NetMgr.JoinGame(game.mAddress, game.mPort, LocalName().c_str());
    return true;
}

bool CMenuLobbyingGameMode::OnBtnBack(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    if (mTeamScreenBuilt && !g_NetMgr.IsConnected()) {
        // The session ended under the team screen (its host left): the words
        // there send the player to the list of games, and so does the button.
        PlatLog("CMenuLobbyingGameMode::OnBtnBack() => the session is over: back to the games list");
        TestReport("lobby back to the games list");
        mGamesListPending = true;
        return true;
    }
    g_NetMgr.CloseSession();
    Finish(GAME_MODE_MAIN_MENU);
    return true;
}

bool CMenuLobbyingGameMode::OnBtnValid(const CEGUI::EventArgs&) { return true; }

bool CMenuLobbyingGameMode::OnGamesListSelection(const CEGUI::EventArgs&) {
    CEGUI::Listbox* list = lobby::List(kGamesList);
    CEGUI::ListboxItem* item = list ? list->getFirstSelectedItem() : nullptr;
    if (item)
        lobby::SetPlainText(kGameJoinName, GuiItemText(*item));
    return true;
}
