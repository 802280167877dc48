#include "CNetMgr.h"

#include "CNetMgrInternal.h"
#include "NetPeerText.h"

#include <HalNet.h>
#include <HalTimer.h>
#include <Platform.h>

#include <cstring>
#include <string>

using netmgr::Elapsed;
using netmgr::ValidSlotIndex;

// ============================================================================
// What a machine accepts from a peer: the lobby's messages
// ============================================================================

void CNetMgr::DropMalformed(CNetClient& slot, const char* what) {
    NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => FAILED, malformed %s", slot.mId, what);
    PlatLog("CNetMgr: client %d sent a malformed %s message; dropped", slot.mId, what);
    slot.Desactivate();
}

void CNetMgr::RefuseNotOwned(const CNetClient& slot, const char* what, int64_t named) {
    NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => REFUSED %s (%lld)", slot.mId, what, (long long)named);
    // One line a second per peer: a flood of refusals must not flood the log.
    CNetClient& s = *mSlots[slot.mId];
    const uint32_t now = Now();
    if (s.mLobbyDropLogTick != 0 && !Elapsed(s.mLobbyDropLogTick, 1000, now))
        return;
    s.mLobbyDropLogTick = now ? now : 1;
    PlatLog("CNetMgr: client %d sent a %s (%lld); dropped, not passed on", slot.mId, what, (long long)named);
}

bool CNetMgr::TakeLobbyBudget(CNetClient& slot, uint32_t cost, uint32_t now) {
    const int32_t elapsed = int32_t(now - slot.mLobbyBudgetTick);
    if (elapsed > 0) {
        const uint64_t refill = uint64_t(elapsed) * LOBBY_BYTES_PER_SECOND / 1000;
        if (refill > 0) {
            const uint64_t budget = uint64_t(slot.mLobbyBudget) + refill;
            slot.mLobbyBudget = budget > LOBBY_BUDGET_BYTES ? LOBBY_BUDGET_BYTES : uint32_t(budget);
            slot.mLobbyBudgetTick = now;
        }
    }
    if (cost <= slot.mLobbyBudget) {
        slot.mLobbyBudget -= cost;
        return true;
    }
    RefuseNotOwned(slot, "lobby message over its rate", cost);
    return false;
}

void CNetMgr::OnChat(CNetClient& slot, CObjnet& message) {
    const uint32_t sender = message.ReadUInt();
    int length = 0;
    char* received = message.ReadString(&length);
    const std::string text = NetCutChatLine(received ? std::string(received, size_t(length)) : std::string());
    CObjnet::Free(received);
    if (message.IsFailed() || !ValidSlotIndex(sender)) {
        DropMalformed(slot, "e_chat_message");
        return;
    }
    if (mHost) {
        // A line is its connection's player's: never shown under another name.
        if (sender != uint32_t(slot.mId)) {
            RefuseNotOwned(slot, "chat line in another player's name", sender);
            return;
        }
        if (!TakeLobbyBudget(slot, uint32_t(message.GetSize()) + LOBBY_MESSAGE_COST, Now()))
            return;
    }
    // Checked on every machine: a host of an older build passes on what it
    // took.
    const NetTextVerdict verdict = NetCheckPeerText(text.c_str());
    if (verdict == NetTextVerdict::Blank) {
        NetTrace("CNetMgr::OnChat(from=%d) => blank line dropped", slot.mId);
        return;
    }
    if (verdict != NetTextVerdict::Taken) {
        if (mHost)
            RefuseNotOwned(slot,
                           verdict == NetTextVerdict::NotUtf8 ? "chat line that is not UTF-8"
                                                              : "chat line with characters that draw nothing",
                           sender);
        else
            NetTrace("CNetMgr::OnChat(from=%d) => line with %s dropped", slot.mId, NetTextVerdictWords(verdict));
        return;
    }
    if (mListener)
        mListener->OnChatMessage(int(sender), text.c_str());
    if (mHost)
        TCPSendAction(message);   // back to every client, the sender included
}

void CNetMgr::OnCustomObject(CNetClient& slot, CObjnet& message) {
    const uint32_t sender = message.ReadUInt();
    CObjnet object;
    const bool readable = NetReadNestedObject(message, object);
    if (message.IsFailed() || !ValidSlotIndex(sender)) {
        DropMalformed(slot, "e_custom_object");
        return;
    }
    if (mHost) {
        if (sender != uint32_t(slot.mId)) {
            RefuseNotOwned(slot, "lobby record in another player's name", sender);
            return;
        }
        if (!TakeLobbyBudget(slot, LOBBY_RECORD_COST, Now()))
            return;
    }
    // The listener judges whether the sender may change what the object
    // names; the host passes on only what it accepted.
    const bool accepted = readable && mListener && mListener->OnCustomObject(int(sender), &object);
    if (!mHost)
        return;
    if (accepted)
        TCPSendAction(message);
    else
        RefuseNotOwned(slot, "lobby record it may not send", sender);
}

void CNetMgr::OnUpdatePlayer(CNetClient& slot, CObjnet& message) {
    const uint32_t index = message.ReadUInt();
    CObjnet record;
    const bool readable = NetReadNestedObject(message, record);
    if (message.IsFailed() || !ValidSlotIndex(index)) {
        DropMalformed(slot, "e_update_player");
        return;
    }
    if (mHost) {
        // A player updates its own record only.
        if (index != uint32_t(slot.mId)) {
            RefuseNotOwned(slot, "record of another player", index);
            return;
        }
        if (!TakeLobbyBudget(slot, LOBBY_RECORD_COST, Now()))
            return;
    }
    // Slots the session does not hold are nobody's to update.
    char loginName[CNetClient::NAME_SIZE];
    std::memcpy(loginName, mSlots[index]->mName, sizeof(loginName));
    if (!readable || !mSlots[index]->mActive || !mSlots[index]->Unserialize(record)) {
        if (mHost)
            RefuseNotOwned(slot, "player record that does not read", index);
        return;
    }
    // A player is named once, by its login as the host took it: a record
    // renames nobody, here or on the screens the host passes it to.
    if (mHost)
        std::memcpy(mSlots[index]->mName, loginName, sizeof(loginName));
    if (mListener)
        mListener->OnPlayerUpdated(int(index));
    if (mHost)
        RelayPlayerRecord(slot);
}

void CNetMgr::OnHostStartGame(CNetClient& slot, CObjnet& message) {
    CObjnet params;
    const bool readable = NetReadNestedObject(message, params);
    if (message.IsFailed()) {
        DropMalformed(slot, "e_host_start_game");
        return;
    }
    if (readable && mListener)
        mListener->OnStartGame(&params);
}
