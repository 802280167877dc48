#include "CMenuLobbyingIF.h"

#include "CMenuLobbyingGameMode.h"
#include "LobbyReturn.h"

#include <CNetMgr.h>
#include <GuiPlainText.h>
#include <HalNet.h>
#include <Platform.h>

namespace {
bool InSession() { return g_NetMgr.GetState() == CNetMgr::e_connected; }
}  // namespace

CMenuLobbyingIF& CMenuLobbyingIF::Instance() {
    static CMenuLobbyingIF listener;
    return listener;
}

void CMenuLobbyingIF::Install(CMenuLobbyingGameMode* lobby) {
    mLobby = lobby;
    g_NetMgr.SetListener(this);
}

void CMenuLobbyingIF::Uninstall(CMenuLobbyingGameMode* lobby) {
    if (mLobby != lobby)
        return;
    mLobby = nullptr;
    if (g_NetMgr.GetListener() == this)
        g_NetMgr.SetListener(nullptr);
}

void CMenuLobbyingIF::OnEnumerationComplete(CNetGameDescList* games) {
    // What another machine sent is on screen from here: a GUI fault it
    // brings is logged, never the end of the game.
    if (mLobby)
        GuiGuard("games list", [&] { mLobby->ShowFoundGames(games); });
}

void CMenuLobbyingIF::OnConnectionFailed() {
    if (mLobby)
        mLobby->ShowConnectionFailed();
}

void CMenuLobbyingIF::OnLoginAccepted() {
    if (mLobby && InSession())
        GuiGuard("login", [&] {
            mLobby->BuildLan2Screen();
            mLobby->RefreshPlayersAndTeams();
        });
}

void CMenuLobbyingIF::OnPlayerAdded(int) {
    if (mLobby && InSession())
        GuiGuard("player joined", [&] { mLobby->OnPlayerJoined(); });
}

// The team screen is built by a login (or by hosting); a connection the
// host turned away never had one, and news of it must not build one.
bool CMenuLobbyingIF::TeamScreenShown() const { return mLobby && mLobby->IsTeamScreenBuilt(); }

void CMenuLobbyingIF::OnPlayerLeft(int) {
    if (TeamScreenShown() && InSession()) {
        mLobby->RefreshPlayersAndTeams();
        mLobby->ApplyTeamInfos();
    }
}

void CMenuLobbyingIF::OnHostLost() {
    if (mLobby && InSession())
        mLobby->OnHostLost();
}

void CMenuLobbyingIF::OnAnotherVersion(uint32_t) {
    if (mLobby && !mLobby->IsTeamScreenBuilt())
        mLobby->ShowAnotherVersion();
}

void CMenuLobbyingIF::OnChatMessage(int sender, const char* text) {
    const std::string line = LobbyChatLine(sender, text);
    NetTrace("OnChatMessage() => %s", line.c_str());
    if (mLobby && InSession())
        GuiGuard("chat", [&] { mLobby->AppendChatLine(line); });
}

void CMenuLobbyingIF::OnStartGame(CObjnet* gameParams) {
    NetTrace("OnStartGame() ...");
    if (mLobby && InSession() && gameParams)
        mLobby->StartMatch(*gameParams);
}

void CMenuLobbyingIF::OnPlayerUpdated(int) {
    if (TeamScreenShown())
        GuiGuard("player record", [&] {
            mLobby->RefreshPlayersAndTeams();
            mLobby->ApplyTeamInfos();
        });
}

bool CMenuLobbyingIF::OnCustomObject(int sender, CObjnet* object) {
    NetTrace("CMenuLobbyingIF::OnCustomObject()...");
    // A record is about the team screen: before this machine has one (no
    // login yet) there is nothing it could change.
    return TeamScreenShown() && object && mLobby->ApplyCustomObject(sender, *object);
}
