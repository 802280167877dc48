#include "CNetMgrQuickMatchIF.h"

#include "CQuickMatchGameMode.h"

#include <CNetMgr.h>
#include <LobbyReturn.h>
#include <Platform.h>
#include <TestReport.h>

#include <string>

void CNetMgrQuickMatchIF::EnterNetLost(const char* reasonKey) {
    if (!mOwner || mOwner->GetMachine().GetCurrentState() == QM_STATE_NET_LOST)
        return;
    mOwner->mNetLostState.SetReason(reasonKey);
    mOwner->GetMachine().ChangeState(QM_STATE_NET_LOST);
}

void CNetMgrQuickMatchIF::OnPlayerLeft(int index) {
    if (mOwner && mOwner->IsLanMatchOver()) {
        PlatLog("CNetMgrQuickMatchIF::OnPlayerLeft(%d) => after the match's end: nothing was lost", index);
        TestReport("lan left after the end %d", index);
        return;
    }
    if (g_NetMgr.IsConnected())
        EnterNetLost(CQMGMNetLostState::kConnectionLostKey);
}

void CNetMgrQuickMatchIF::OnHostLost() {
    if (mOwner && mOwner->IsLanMatchOver()) {
        PlatLog("CNetMgrQuickMatchIF::OnHostLost() => after the match's end: the session is over, the match is not lost");
        TestReport("lan host left after the end");
        // From the outro too: the awards that follow say it.
        mOwner->mAwardsState.OnSessionEnded();
        return;
    }
    EnterNetLost(CQMGMNetLostState::kConnectionLostKey);
}

void CNetMgrQuickMatchIF::OnStartGame(CObjnet* params) {
    PlatLog("CNetMgrQuickMatchIF::OnStartGame() => the host starts the next match");
    if (mOwner && params && g_NetMgr.IsConnected() && mOwner->IsLanMatch())
        mOwner->TakeNextLanMatch(*params);
}

bool CNetMgrQuickMatchIF::OnCustomObject(int sender, CObjnet* object) {
    if (!object || !mOwner || !mOwner->IsLanMatch() || !LobbyHoldRecord(sender, *object))
        return false;
    TestReport("lan lobby record held from %d", sender);
    // A host still on its awards passes a lobby record on as its lobby
    // would: every lobby that takes it judges it as its own lobby does.
    return true;
}

void CNetMgrQuickMatchIF::OnThrowRefused(int) { EnterNetLost(CQMGMNetLostState::kThrowRefusedKey); }

void CNetMgrQuickMatchIF::OnChatMessage(int sender, const char* text) {
    const std::string line = LobbyChatLine(sender, text);
    PlatLog("OnChatMessage() => %s", line.c_str());
    // Said in the lobby by a peer already back there: shown on return.
    if (mOwner && mOwner->IsLanMatch())
        LobbyKeepChatLine(line);
}
