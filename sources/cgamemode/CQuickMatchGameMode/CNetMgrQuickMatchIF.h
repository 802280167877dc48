// The LAN listener of the match mode: a lost peer or host, or a peer whose
// throw this machine refused, moves the match to the net-lost state, which
// says which. Once the match has ended here, a peer that leaves leaves a
// finished match: nothing is told as lost. Lobby traffic from peers back in
// the lobby is kept for this machine's return there.
#pragma once

#include <CNetMgrInterface.h>

class CQuickMatchGameMode;

class CNetMgrQuickMatchIF : public CNetMgrInterface {
public:
    explicit CNetMgrQuickMatchIF(CQuickMatchGameMode* owner) : mOwner(owner) {}
    virtual ~CNetMgrQuickMatchIF() = default;

    void OnEnumerationComplete(CNetGameDescList*) override {}
    void OnConnectionFailed() override {}
    void OnLoginAccepted() override {}
    void OnPlayerAdded(int) override {}
    void OnPlayerLeft(int index) override;
    void OnHostLost() override;
    void OnThrowRefused(int index) override;
    void OnChatMessage(int sender, const char* text) override;
    // The host started the next match while this machine is still on the
    // last one's end: it goes along.
    void OnStartGame(CObjnet* params) override;
    void OnPlayerUpdated(int) override {}
    // A peer back in the lobby already: its records wait for this machine's
    // own lobby, and a host passes them on to the others meanwhile.
    bool OnCustomObject(int sender, CObjnet* object) override;

private:
    // Once: a lost host also reports every slot it drops, and entering the
    // state again would undo a press of its button. The first reason stands.
    void EnterNetLost(const char* reasonKey);

    CQuickMatchGameMode* mOwner;
};
