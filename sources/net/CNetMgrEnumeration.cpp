#include "CNetMgr.h"

#include "CNetMgrInternal.h"
#include "NetPeerText.h"

#include <HalNet.h>
#include <HalTimer.h>
#include <Platform.h>

#include <cstring>

// ============================================================================
// UDP: game enumeration
// ============================================================================

bool CNetMgr::StartEnumeration() {
    if (mState != active_not_connected && mState != e_enumaration_complete) {
        NetTrace("CNetMgr::StartEnumeration() => FAILED GetState() != active_not_connected");
        return false;
    }
    mFoundGames.Clear();
    ++mLook;
    mState = e_enumaration_in_progress;
    mEnumerationStart = Now();
    NetTrace("CNetMgr::StartEnumeration() => In Progress...");
    mOutgoing.StartSignature(NETSIG_R_QUERY_GAMELIST);
    mOutgoing.End();
    // Both ports, so that a second instance on a machine is found too.
    bool sent = false;
    for (int i = 0; i < mEnumerationSpan; ++i) {
        const uint32_t address = mBroadcastAddress + uint32_t(i);
        if (address < mBroadcastAddress)
            break;   // past the last address
        UDPSendTo(address, uint16_t(mBasePort + 1), mOutgoing);
        sent = UDPSendTo(address, mBasePort, mOutgoing) || sent;
    }
    return sent;
}

void CNetMgr::SetEnumerationSpan(int count) {
    mEnumerationSpan = count < 1 ? 1 : count > ENUMERATION_SPAN_MAX ? ENUMERATION_SPAN_MAX : count;
}

void CNetMgr::HandleDatagram(const void* data, int length, uint32_t address, uint16_t port) {
    if (!data || length < 1)
        return;
    if (length > BUFFER_SIZE)
        length = BUFFER_SIZE;   // as recvfrom would have cut it
    std::memcpy(mReceiveBuffer, data, size_t(length));
    mReceive.AttachBuffer(mReceiveBuffer, length);
    _OnUDPCObjnetReceived(address, port);
}

void CNetMgr::_OnUDPCObjnetReceived(uint32_t address, uint16_t port) {
    switch (mReceive.GetTypeId()) {
    case OBJECT_CNETCLIENT_R_QUERY_GAMELIST: {
        // Only an open host answers; our own broadcast lands here too.
        if (mState != e_connected || !mHost || mClosed != 0)
            return;
        // The request has no fields: anything more is not a request.
        CObjnet request;
        request.StartSignature(NETSIG_R_QUERY_GAMELIST);
        request.End();
        if (mReceive.GetSize() != request.GetSize())
            return;
        NetTrace("CNetMgr::_OnUDPCObjnetReceived(OBJECT_CNETCLIENT_R_QUERY_GAMELIST)...");
        mOwnDesc.mPlayerCount = uint16_t(GetPlayerCount());
        mOwnDesc.Serialize(mNested);
        mOutgoing.StartSignature(NETSIG_A_QUERY_GAMELIST);
        mOutgoing.WriteObject(&mNested);
        mOutgoing.End();
        UDPSendTo(address, port, mOutgoing);
        return;
    }
    case OBJECT_CNETCLIENT_A_QUERY_GAMELIST: {
        NetTrace("CNetMgr::_OnUDPCObjnetReceived(OBJECT_CNETCLIENT_A_QUERY_GAMELIST)...");
        if (mState != e_enumaration_in_progress)
            return;
        // A game answers from the port it is played on, the base port or the
        // one after it: nothing else can be joined.
        if (port != mBasePort && port != uint16_t(mBasePort + 1))
            return;
        CObjnet record;
        if (NetReadNestedObject(mReceive, record))
            RecordFoundGame(address, port, record);
        return;
    }
    default:
        return;
    }
}

uint32_t CNetMgr::LooksAnswered(uint32_t address, uint16_t port) const {
    for (int i = 0; i < mHeardHostCount; ++i) {
        const HeardHost& h = mHeardHosts[i];
        if (h.address == address && h.port == port)
            return h.looks + (h.lastLook != mLook ? 1 : 0);
    }
    return 1;
}

void CNetMgr::RememberHeardHost(uint32_t address, uint16_t port, uint32_t looks) {
    HeardHost* slot = nullptr;
    for (int i = 0; i < mHeardHostCount && !slot; ++i)
        if (mHeardHosts[i].address == address && mHeardHosts[i].port == port)
            slot = &mHeardHosts[i];
    if (!slot && mHeardHostCount < HEARD_HOSTS_MAX)
        slot = &mHeardHosts[mHeardHostCount++];
    if (!slot) {
        // Full: the host that answered fewest looks, longest ago, is forgotten.
        slot = &mHeardHosts[0];
        for (int i = 1; i < HEARD_HOSTS_MAX; ++i) {
            const HeardHost& h = mHeardHosts[i];
            if (h.looks < slot->looks || (h.looks == slot->looks && int32_t(h.lastLook - slot->lastLook) < 0))
                slot = &mHeardHosts[i];
        }
    }
    slot->address = address;
    slot->port = port;
    slot->looks = looks;
    slot->lastLook = mLook;
}

void CNetMgr::RecordFoundGame(uint32_t address, uint16_t port, CObjnet& record) {
    CNetGameDesc read(address, port);
    if (!read.Unserialize(record)) {
        NetTrace("CNetMgr: malformed game description from %u.%u.%u.%u:%u ignored", (address >> 24) & 0xFFu,
                 (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu, unsigned(port));
        return;
    }
    read.mLastSeen = Now();
    // A host answers a look once: a second answer from its address, true or
    // forged, changes nothing the player was shown.
    CNetGameDesc* weakest = nullptr;
    for (CNetGameDesc* game = mFoundGames.GetHead(); game; game = CNetGameDescList::Next(game)) {
        if (game->mAddress == address && game->mPort == port) {
            NetTrace("CNetMgr: a second answer from %u.%u.%u.%u:%u in one look ignored", (address >> 24) & 0xFFu,
                     (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu, unsigned(port));
            return;
        }
        if (!weakest || game->mLooksAnswered < weakest->mLooksAnswered ||
            (game->mLooksAnswered == weakest->mLooksAnswered && int32_t(game->mLastSeen - weakest->mLastSeen) > 0))
            weakest = game;
    }
    read.mLooksAnswered = LooksAnswered(address, port);
    CNetGameDesc* desc = nullptr;
    if (mFoundGames.GetCount() < FOUND_GAMES_MAX) {
        desc = new CNetGameDesc(address, port);
        mFoundGames.Append(desc);
    } else if (read.mLooksAnswered > weakest->mLooksAnswered) {
        // Full: only a host heard in more looks than the weakest entry (the
        // one heard in fewest, and of those the newest) takes its place.
        desc = weakest;
    } else {
        return;   // answers dropped here leave no trace in what is remembered
    }
    desc->CopyFrom(read);
    desc->mLastSeen = read.mLastSeen;
    desc->mLooksAnswered = read.mLooksAnswered;
    RememberHeardHost(address, port, read.mLooksAnswered);
}
