#include "CNetMgrQuickMatchIF.h"

#include "CQuickMatchGameMode.h"

#include <CNetMgr.h>
#include <Platform.h>

void CNetMgrQuickMatchIF::EnterNetLost(const char* reasonKey) {
    if (!mOwner || mOwner->GetMachine().GetCurrentState() == QM_STATE_NET_LOST)
        return;
    mOwner->mNetLostState.SetReason(reasonKey);
    mOwner->GetMachine().ChangeState(QM_STATE_NET_LOST);
}

void CNetMgrQuickMatchIF::OnPlayerLeft(int) {
    if (g_NetMgr.IsConnected())
        EnterNetLost(CQMGMNetLostState::kConnectionLostKey);
}

void CNetMgrQuickMatchIF::OnHostLost() { EnterNetLost(CQMGMNetLostState::kConnectionLostKey); }

void CNetMgrQuickMatchIF::OnThrowRefused(int) { EnterNetLost(CQMGMNetLostState::kThrowRefusedKey); }

void CNetMgrQuickMatchIF::OnChatMessage(int sender, const char* text) {
    const char* name = "?";
    if (sender >= 0 && sender < CNetMgr::SLOT_COUNT)
        name = g_NetMgr.GetSlot(sender).mName;
    PlatLog("OnChatMessage(%s) => %s", name, text ? text : "");
}
