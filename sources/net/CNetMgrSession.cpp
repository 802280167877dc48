#include "CNetMgr.h"

#include "CNetMgrInternal.h"
#include "NetPeerText.h"

#include <HalNet.h>
#include <HalTimer.h>
#include <Platform.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using netmgr::ValidSlotIndex;

namespace {

// TCP connect that gives up after timeoutMs, leaving from the given address
// (0: the system's choice); the socket (blocking again) or -1.
int ConnectWithTimeout(uint32_t address, uint16_t port, uint32_t timeoutMs, uint32_t from) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    if (s >= FD_SETSIZE) {
        close(s);
        return -1;
    }
    if (from != 0) {
        sockaddr_in local;
        std::memset(&local, 0, sizeof(local));
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            close(s);
            return -1;
        }
    }
    const int flags = fcntl(s, F_GETFL, 0);
    fcntl(s, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    addr.sin_port = htons(port);
    int rc = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (rc != 0 && errno == EINPROGRESS) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval tv;
        tv.tv_sec = long(timeoutMs / 1000);
        tv.tv_usec = long(timeoutMs % 1000) * 1000;
        do {
            rc = select(s + 1, nullptr, &set, nullptr, &tv);
        } while (rc < 0 && errno == EINTR);
        int error = 0;
        socklen_t len = sizeof(error);
        if (rc == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            rc = 0;
        else
            rc = -1;
    }
    if (rc != 0) {
        close(s);
        return -1;
    }
    fcntl(s, F_SETFL, flags);
    return s;
}

}  // namespace

// ============================================================================
// Session
// ============================================================================

void CNetMgr::ResetSession() {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        CNetClient& slot = *mSlots[i];
        if (!slot.mActive)
            continue;
        NetTrace("CNetClient(%d)::Desactivate() => OK client", slot.mId);
        slot.Clear();
    }
    EndMatch();
    mState = active_not_connected;
    mHost = 0;
    mLeaveNotices = 0;
    mKeepAliveStamp = 0;
    mOwnIndex = 0;
    mClosed = 1;
}

void CNetMgr::CloseSession() { ResetSession(); }

void CNetMgr::SendLeaveNotices() {
    if (!mHost || mState != e_connected || mLeaveNotices == 0)
        return;
    const uint32_t notices = mLeaveNotices;
    mLeaveNotices = 0;
    for (int i = 1; i < SLOT_COUNT && mState == e_connected; ++i) {
        if (!(notices & (1u << i)) || mSlots[i]->mActive)
            continue;
        mNested.StartSignature(NETSIG_A_LEAVE_PLAYER);
        mNested.WriteUInt(uint32_t(i));
        mNested.End();
        TCPSendAction(mNested);
    }
    mOwnDesc.mPlayerCount = uint16_t(GetPlayerCount());
}

void CNetMgr::OnSlotDropped(int index, bool wasPlayer) {
    // Whatever ends a player's connection (it left, it was parted from, the
    // host went), the log says so once: the lobby and the match only show it.
    if (wasPlayer && index == 0 && !mHost)
        PlatLog("CNetMgr: the host is gone; this machine's session ends");
    else if (wasPlayer)
        PlatLog("CNetMgr: player %d is gone from the session", index);
    if (mHost && wasPlayer && index > 0 && index < SLOT_COUNT)
        mLeaveNotices |= 1u << index;
    if (mListener && (wasPlayer || !mHost))
        mListener->OnPlayerLeft(index);
    if (index == 0 && !mHost) {
        // A client without its host has no session left.
        if (mListener)
            mListener->OnHostLost();
        ResetSession();
    }
}

bool CNetMgr::HostGame(const CNetGameDesc& desc) {
    if (mState == e_not_initialized) {
        // Nobody could find or reach the game: say so rather than wait in it.
        NetTrace("CNetMgr::HostGame() => FAILED network not initialized");
        PlatLog("CNetMgr::HostGame() => FAILED, the LAN sockets are not open");
        return false;
    }
    CloseSession();
    mOwnDesc.CopyFrom(desc);
    mHost = 1;
    mOwnIndex = 0;
    mHostSignalQueue = 0;
    mClientSignalQueue = 0;
    mState = e_connected;
    mClosed = 0;
    // The host's player name is the game's name.
    mSlots[0]->Activate(-1, 0, mOwnDesc.mName);
    mSlots[0]->mLoggedIn = 1;
    mKeepAliveStamp = Now();
    return true;
}

bool CNetMgr::JoinGame(uint32_t address, uint16_t port, const char* playerName) {
    mOwnIndex = 0;
    mHostSignalQueue = 0;
    mClientSignalQueue = 0;
    char host[16];
    PlatFormat(host, sizeof(host), "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
               (address >> 8) & 0xFFu, address & 0xFFu);
    // Bounded: an address that never answers must not hold the frame for the
    // system's own connect time-out (minutes).
    const int socket = ConnectWithTimeout(address, port, mConnectTimeoutMs, mBindAddress);
    if (socket < 0) {
        NetTrace("CNetMgr::JoinGame(%s:%u) => FAILED connect", host, unsigned(port));
        PlatLog("CNetMgr::JoinGame(%s:%u) => FAILED, refused or no answer within %u ms", host, unsigned(port),
                unsigned(mConnectTimeoutMs));
        if (mListener)
            mListener->OnConnectionFailed();
        return false;
    }
    if (!mSlots[0]->Activate(socket, address, "...")) {
        // Slot 0 is taken: already in a session.
        SocketClose(socket);
        PlatLog("CNetMgr::JoinGame(%s:%u) => FAILED, already in a session", host, unsigned(port));
        return false;
    }
    mSlots[0]->mLoggedIn = 1;
    mState = e_connected;
    char name[CNetClient::NAME_SIZE];
    NetCopyName(name, playerName);
    mOutgoing.StartSignature(NETSIG_R_QUERY_LOGIN);
    mOutgoing.WriteString(name);
    mOutgoing.WriteUInt(NET_PROTOCOL_REVISION);
    mOutgoing.End();
    TCPSendAction(mOutgoing);
    mKeepAliveStamp = Now();
    // A send that failed has already ended the session.
    return mState == e_connected;
}

int CNetMgr::GetPlayerCount() const {
    int count = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (mSlots[i]->IsPlayer())
            ++count;
    return count;
}

int CNetMgr::GetConnectionCount() const {
    int count = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (mSlots[i]->mActive)
            ++count;
    return count;
}

void CNetMgr::OnLeavePlayer(CNetClient& slot, CObjnet& message) {
    if (mHost)
        return;
    const uint32_t index = message.ReadUInt();
    if (message.IsFailed() || !ValidSlotIndex(index)) {
        DropMalformed(slot, "a_leave_player");
        return;
    }
    mSlots[index]->Desactivate();
}

// ============================================================================
// Login
// ============================================================================

void CNetMgr::OnLoginRequest(CNetClient& slot, CObjnet& message) {
    char name[CNetClient::NAME_SIZE];
    if (!NetReadName(message, name)) {
        DropMalformed(slot, "r_query_login");
        return;
    }
    // A build before revisions sent the name alone.
    const uint32_t revision = message.HasMoreData() ? message.ReadUInt() : 0;
    if (mHost && (message.IsFailed() || revision != NET_PROTOCOL_REVISION)) {
        NetTrace("CNetMgr::OnLoginRequest(from=%d) => REFUSED, revision %u", slot.mId, unsigned(revision));
        PlatLog("CNetMgr: connection %d runs another version of the game (revision %u, this one %u); turned away",
                slot.mId, unsigned(revision), unsigned(NET_PROTOCOL_REVISION));
        slot.Desactivate();
        return;
    }
    if (mHost && !AcceptLoginName(slot, name))
        return;
    std::memcpy(slot.mName, name, sizeof(slot.mName));
    if (!mHost)
        return;
    slot.mLoggedIn = 1;

    mOutgoing.StartSignature(NETSIG_A_QUERY_LOGIN);
    mOutgoing.WriteInt(slot.mId);
    mOwnDesc.Serialize(mNested);
    mOutgoing.WriteObject(&mNested);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (!mSlots[i]->mActive)
            continue;
        mSlots[i]->Serialize(mNested);
        mOutgoing.WriteObject(&mNested);
    }
    mOutgoing.End();
    TCPSendActionTo(slot, mOutgoing);
    if (!slot.mActive)
        return;   // the answer could not be sent: the newcomer is gone

    if (mListener)
        mListener->OnPlayerAdded(slot.mId);

    if (mState == e_connected && slot.mActive) {
        mOutgoing.StartSignature(NETSIG_A_NEW_PLAYER);
        mOutgoing.WriteInt(slot.mId);
        slot.Serialize(mNested);
        mOutgoing.WriteObject(&mNested);
        mOutgoing.End();
        TCPSendAction(mOutgoing);
        PrepayAnnouncementAnswers(slot);
    }
    mOwnDesc.mPlayerCount = uint16_t(GetPlayerCount());
}

void CNetMgr::OnLoginAnswer(CNetClient& slot, CObjnet& message) {
    const int32_t index = message.ReadInt();
    CObjnet record;
    const bool readable = NetReadNestedObject(message, record);
    // Slot 0 is the host's: a client's own index is 1 to 5.
    if (message.IsFailed() || index < 1 || index >= SLOT_COUNT) {
        DropMalformed(slot, "a_query_login");
        return;
    }
    mOwnIndex = index;
    NetTrace("=> My index is : %d", index);
    CNetGameDesc desc;
    desc.CopyFrom(mOwnDesc);
    if (!readable || !desc.Unserialize(record)) {
        DropMalformed(slot, "a_query_login");
        return;
    }
    if (desc.IsAnotherVersion()) {
        NetTrace("CNetMgr::OnLoginAnswer() => REFUSED, revision %u", unsigned(desc.mRevision));
        PlatLog("CNetMgr: the host runs another version of the game (revision %u, this one %u); leaving it",
                unsigned(desc.mRevision), unsigned(NET_PROTOCOL_REVISION));
        slot.Desactivate();
        // Said after the loss, so that the player reads why and not only that
        // the connection ended.
        if (mListener)
            mListener->OnAnotherVersion(desc.mRevision);
        return;
    }
    mOwnDesc.CopyFrom(desc);
    if (mListener)
        mListener->OnLoginAccepted();

    while (mState == e_connected && message.HasMoreData()) {
        if (!NetReadNestedObject(message, record)) {
            if (message.IsFailed()) {
                DropMalformed(slot, "a_query_login");
                return;
            }
            continue;   // an empty field
        }
        NetClientRecord r;
        if (!CNetClient::ReadRecord(record, r)) {
            NetTrace("CNetClient(%d)::Unserialize() => FAILED, unknown object type", -1);
            continue;
        }
        if (!ValidSlotIndex(r.id)) {
            DropMalformed(slot, "a_query_login");
            return;
        }
        CNetClient& target = *mSlots[r.id];
        // Fails harmlessly on slot 0 (our link to the host) and on any slot
        // already active.
        if (target.Activate(-1, 0, r.name))
            target.mLoggedIn = 1;
        // The row as the host holds it, its team included: a player who
        // sits on his awards sends no record for the newcomer's sake.
        target.Unserialize(record);
        NetTrace("=> Adding Client [%u,name=%s]", unsigned(r.id), r.name);
        if (mListener)
            mListener->OnPlayerAdded(r.id);
    }
}

void CNetMgr::OnNewPlayer(CNetClient& slot, CObjnet& message) {
    const int32_t index = message.ReadInt();
    CObjnet record;
    const bool readable = NetReadNestedObject(message, record);
    if (message.IsFailed() || !ValidSlotIndex(index)) {
        DropMalformed(slot, "a_new_player");
        return;
    }
    if (index == mOwnIndex)
        return;
    NetClientRecord r;
    if (!readable || !CNetClient::ReadRecord(record, r)) {
        NetTrace("CNetClient(%d)::Unserialize() => FAILED, unknown object type", index);
        return;
    }
    // A player already shown is not announced twice: each announcement
    // makes every lobby send its record again.
    if (!mSlots[index]->Activate(-1, 0, r.name))
        return;
    mSlots[index]->mLoggedIn = 1;
    NetTrace("=> Adding Client [%u,name=%s]", unsigned(index), r.name);
    if (mListener)
        mListener->OnPlayerAdded(index);
}

bool CNetMgr::AcceptLoginName(CNetClient& slot, char (&name)[CNetClient::NAME_SIZE]) {
    // One login a connection: another would rename the player on the host
    // only, and make every machine announce it again.
    if (slot.mLoggedIn) {
        RefuseNotOwned(slot, "second login", slot.mId);
        return false;
    }
    const NetTextVerdict verdict = NetCheckPeerText(name);
    if (verdict != NetTextVerdict::Taken) {
        NetTrace("CNetMgr::OnLoginRequest(from=%d) => REFUSED, name %s", slot.mId, NetTextVerdictWords(verdict));
        PlatLog("CNetMgr: connection %d logged in under a name refused (%s); dropped", slot.mId,
                NetTextVerdictWords(verdict));
        slot.Desactivate();
        return false;
    }
    char asked[CNetClient::NAME_SIZE];
    std::memcpy(asked, name, sizeof(asked));
    NetMakeNameUnique(*this, slot.mId, name);
    if (std::strcmp(asked, name) != 0)
        PlatLog("CNetMgr: connection %d logged in as \"%s\", a name already taken: it plays as \"%s\"", slot.mId,
                asked, name);
    return true;
}

void CNetMgr::RelayPlayerRecord(CNetClient& slot) {
    // Rebuilt from the slot: the others see the record the host holds.
    mOutgoing.StartSignature(NETSIG_E_UPDATE_PLAYER);
    mOutgoing.WriteUInt(uint32_t(slot.mId));
    slot.Serialize(mNested);
    mOutgoing.WriteObject(&mNested);
    mOutgoing.End();
    TCPSendActionToOthers(slot, mOutgoing);
}

void CNetMgr::PrepayAnnouncementAnswers(const CNetClient& newcomer) {
    // Every lobby answers a newcomer with its player's record. The host
    // pays for that answer, so that a peer coming and going never spends
    // the others' own rate (their team changes would then be dropped).
    for (int i = 1; i < SLOT_COUNT; ++i) {
        CNetClient& other = *mSlots[i];
        if (i == newcomer.mId || !other.IsPlayer())
            continue;
        const uint32_t budget = other.mLobbyBudget + LOBBY_RECORD_COST;
        other.mLobbyBudget = budget > LOBBY_BUDGET_BYTES ? LOBBY_BUDGET_BYTES : budget;
    }
}
