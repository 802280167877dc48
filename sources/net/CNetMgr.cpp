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

CNetMgr g_NetMgr;

using netmgr::Elapsed;
using netmgr::ValidSlotIndex;

namespace {

// The peer's IPv4 address, first octet in the high byte; 0 when unknown.
uint32_t PeerAddress(int socket) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    socklen_t len = sizeof(addr);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        return 0;
    return ntohl(addr.sin_addr.s_addr);
}

}  // namespace

uint32_t CNetMgr::Now() const { return mClock ? mClock() : HalGetTimeMs(); }

bool NetReadNestedObject(CObjnet& message, CObjnet& nested) {
    nested.Reset();
    if (message.IsFailed())
        return false;
    const int at = message.GetPosition();
    // ReadBufferInto checks the length word against what remains and steps
    // over the whole field; the nested object then works on those bytes.
    message.ReadBufferInto(nullptr, 0);
    if (message.IsFailed())
        return false;
    const uint32_t length = CObjnet::ReadU32At(message.GetData() + at);
    if (length == 0)
        return false;
    nested.AttachBuffer(message.GetData() + at + 4, int(length));
    return true;
}

// ============================================================================
// Life cycle
// ============================================================================

CNetMgr::CNetMgr() {
    NetStartup();
    for (int i = 0; i < SLOT_COUNT; ++i) {
        mSlots[i] = new CNetClient();
        // Ids are what messages name peers by; they are fixed here already so
        // that a manager whose Init failed still tells its slots apart.
        mSlots[i]->mId = i;
        mSlots[i]->mManager = this;
    }
    mReceiveBuffer = new unsigned char[BUFFER_SIZE];
    mOutgoingBuffer = new unsigned char[BUFFER_SIZE];
    mNestedBuffer = new unsigned char[BUFFER_SIZE];
    std::memset(mReceiveBuffer, 0, BUFFER_SIZE);
    std::memset(mOutgoingBuffer, 0, BUFFER_SIZE);
    std::memset(mNestedBuffer, 0, BUFFER_SIZE);
    mReceive.AttachBuffer(mReceiveBuffer, BUFFER_SIZE);
    mOutgoing.AttachBuffer(mOutgoingBuffer, BUFFER_SIZE);
    mNested.AttachBuffer(mNestedBuffer, BUFFER_SIZE);
}

CNetMgr::~CNetMgr() {
    mReceive.Reset();
    mOutgoing.Reset();
    mNested.Reset();
    delete[] mReceiveBuffer;
    delete[] mOutgoingBuffer;
    delete[] mNestedBuffer;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        delete mSlots[i];
        mSlots[i] = nullptr;
    }
}

bool CNetMgr::Init() {
    // A second Init starts from closed sockets rather than leaking the first.
    if (m_udp_socket >= 0 || mListenSocket >= 0)
        Shutdown();

    mPort = mBasePort;
    m_udp_socket = ListenUDPPort(mPort, mBindAddress);
    if (m_udp_socket < 0) {
        const uint16_t fallback = uint16_t(mBasePort + 1);
        NetTrace("CNetMgr::Init() => FAILED (UDP) ListenUDPPort(%u) trying %u", unsigned(mPort), unsigned(fallback));
        mPort = fallback;
        m_udp_socket = ListenUDPPort(mPort, mBindAddress);
        if (m_udp_socket < 0) {
            NetTrace("CNetMgr::Init() => FAILED (UDP) ListenUDPPort(%u)", unsigned(mPort));
            PlatLog("CNetMgr::Init() => FAILED (UDP) ListenUDPPort(%u): no LAN play", unsigned(mPort));
            return false;
        }
    }
    SocketEnableBroadcast(m_udp_socket);

    mListenSocket = ListenPort(mPort, LISTEN_BACKLOG, mBindAddress);
    if (mListenSocket < 0) {
        SocketClose(m_udp_socket);
        m_udp_socket = -1;
        NetTrace("CNetMgr::Init() => FAILED (TCP) ListenPortNumber(%u)", unsigned(mPort));
        PlatLog("CNetMgr::Init() => FAILED (TCP) ListenPortNumber(%u): no LAN play", unsigned(mPort));
        return false;
    }

    for (int i = 0; i < SLOT_COUNT; ++i)
        mSlots[i]->mId = i;
    CloseSession();
    return true;
}

void CNetMgr::Shutdown() {
    CloseSession();
    SocketClose(m_udp_socket);
    m_udp_socket = -1;
    SocketClose(mListenSocket);
    mListenSocket = -1;
    mState = e_not_initialized;
}

// ============================================================================
// Per frame
// ============================================================================

void CNetMgr::Manage() {
    const uint32_t now = Now();

    // Bounded: datagrams past the bound wait in the socket for the next
    // frame (or are dropped by the system when it is full).
    for (int datagrams = 0;
         datagrams < DATAGRAMS_PER_FRAME && m_udp_socket >= 0 && SocketCanReadTimeout(m_udp_socket, 0, 0) == 1;
         ++datagrams) {
        uint32_t address = 0;
        uint16_t port = 0;
        const int n = SocketRecvFrom(m_udp_socket, &address, &port, mReceiveBuffer, BUFFER_SIZE);
        if (n < 1)
            break;
        mReceive.AttachBuffer(mReceiveBuffer, n);
        _OnUDPCObjnetReceived(address, port);
    }

    if (mState == e_connected) {
        for (int i = 0; i < SLOT_COUNT && mState == e_connected; ++i) {
            CNetClient& slot = *mSlots[i];
            if (!slot.mActive || slot.mSocket < 0 || (i == 0 && mHost))
                continue;
            PollSlot(slot, now);
        }
        for (int i = 0; i < SLOT_COUNT && mState == e_connected; ++i)
            if (mSlots[i]->mActive && mSlots[i]->mSocket >= 0)
                FlushSlot(*mSlots[i], now);
        if (mState == e_connected)
            SendLeaveNotices();
        if (mState == e_connected)
            AcceptPending();
        if (mState == e_connected)
            CheckTimeOuts(now);
        if (mState == e_connected && Elapsed(mKeepAliveStamp, KEEPALIVE_PERIOD_MS, now)) {
            mKeepAliveStamp = now;
            mOutgoing.StartSignature(NETSIG_E_KEEPALIVE);
            mOutgoing.End();
            TCPSendAction(mOutgoing);
        }
        if (mState == e_connected && mInMatch && mMatchPaused && Elapsed(mPausedWordStamp, PAUSED_WORD_PERIOD_MS, now))
            SendPausedWord(now);
    }

    if (mState == e_enumaration_in_progress && Elapsed(mEnumerationStart, ENUMERATION_WINDOW_MS, Now())) {
        mState = e_enumaration_complete;
        NetTrace("CNetMgr::Manage() STATE  e_enumaration_in_progress *-> e_enumaration_complete");
        if (mListener)
            mListener->OnEnumerationComplete(&mFoundGames);
    }
}

void CNetMgr::PollSlot(CNetClient& slot, uint32_t now) {
    // Everything waiting is read, up to a bound: a burst of small messages
    // drains in a frame, a flood cannot hold it.
    for (int reads = 0; reads < READS_PER_FRAME && slot.mActive && mState == e_connected; ++reads) {
        const int readable = SocketCanRead(slot.mSocket);
        if (readable < 0)
            slot.Desactivate();
        if (readable != 1)
            break;
        _OnTCPIncomingClientDatas(slot, now);
    }
}

void CNetMgr::_OnTCPIncomingClientDatas(CNetClient& slot, uint32_t now) {
    // Any readable poll is a sign of life, even one that ends the connection.
    slot.mLastReceiveTick = now;
    unsigned char* buffer = slot.GetReceiveBuffer();

    if (slot.mExpectedFrameLength == 0) {
        const int n = SocketRecv(slot.mSocket, buffer + slot.mBytesReceived, int(4 - slot.mBytesReceived));
        if (n <= 0) {
            slot.Desactivate();
            return;
        }
        slot.mBytesReceived += uint32_t(n);
        if (slot.mBytesReceived < 4)
            return;
        const uint32_t length = CObjnet::ReadU32At(buffer);
        slot.mBytesReceived = 0;
        if (length == 0) {
            NetTrace("CNetMgr::_OnTCPIncomingClientDatas(%u) => Error , data flow inconsistency(1)", unsigned(slot.mId));
            PlatLog("CNetMgr: client %d sent an empty frame; dropped", slot.mId);
            slot.Desactivate();
            return;
        }
        if (length > CNetClient::RECEIVE_BUFFER_SIZE) {
            // The frame cannot fit the slot's buffer: the stream is garbage.
            NetTrace("CNetMgr::_OnTCPIncomingClientDatas(%u) => Error , data flow inconsistency(2)", unsigned(slot.mId));
            PlatLog("CNetMgr: client %d announced a %u-byte frame (limit %u); dropped", slot.mId, length,
                    CNetClient::RECEIVE_BUFFER_SIZE);
            slot.Desactivate();
            return;
        }
        slot.mExpectedFrameLength = length;
        return;
    }

    const int n = SocketRecv(slot.mSocket, buffer + slot.mBytesReceived,
                             int(slot.mExpectedFrameLength - slot.mBytesReceived));
    if (n <= 0) {
        slot.Desactivate();
        return;
    }
    slot.mBytesReceived += uint32_t(n);
    if (slot.mBytesReceived < slot.mExpectedFrameLength)
        return;

    CObjnet message;
    message.AttachBuffer(buffer, int(slot.mExpectedFrameLength));
    // Cleared before the dispatch: handlers may drop or reuse the slot.
    slot.mExpectedFrameLength = 0;
    slot.mBytesReceived = 0;
    NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%u)", unsigned(slot.mId));
    _OnTCPCObjnetReceived(slot, message);
}

void CNetMgr::AcceptPending() {
    for (int accepts = 0; accepts < ACCEPTS_PER_FRAME && mState == e_connected; ++accepts) {
        if (mListenSocket < 0 || SocketCanRead(mListenSocket) != 1)
            return;
        const int socket = SocketAccept(mListenSocket);
        if (socket < 0)
            return;
        const int maxPlayers = mOwnDesc.mMaxPlayers < SLOT_COUNT ? int(mOwnDesc.mMaxPlayers) : SLOT_COUNT;
        // Only players count against the game's size: a connection that has
        // not logged in gives its slot up to a newcomer.
        if (mClosed == 0 && mHost && GetPlayerCount() < maxPlayers && maxPlayers > 1) {
            bool taken = false;
            for (int pass = 0; pass < 2 && !taken; ++pass) {
                for (int i = 1; i < maxPlayers && !taken; ++i) {
                    if (mSlots[i]->mActive)
                        continue;
                    NetTrace("CNetMgr::Manage() -> Accepting new Client(%u)", unsigned(i));
                    mSlots[i]->Activate(socket, PeerAddress(socket), "...");
                    mSlots[i]->mAcceptSeq = ++mAcceptSeq;
                    taken = true;
                    // A player's login follows its connect at once: read now,
                    // so that it is a player before anyone else may connect.
                    PollSlot(*mSlots[i], Now());
                }
                if (!taken && (pass > 0 || !EvictIdleConnection(maxPlayers)))
                    break;
            }
            if (taken)
                continue;
        }
        // A client, a closed or a full host refuses the connection.
        SocketClose(socket);
    }
}

bool CNetMgr::EvictIdleConnection(int maxPlayers) {
    CNetClient* oldest = nullptr;
    for (int i = 1; i < maxPlayers && i < SLOT_COUNT; ++i) {
        CNetClient& slot = *mSlots[i];
        if (!slot.mActive || slot.mLoggedIn || slot.mSocket < 0)
            continue;
        if (!oldest || int32_t(slot.mAcceptSeq - oldest->mAcceptSeq) < 0)
            oldest = &slot;
    }
    if (!oldest)
        return false;
    // Traced only: a stream of such connections must not flood the log.
    NetTrace("CNetMgr::Manage() -> Client(%u) NO LOGIN, gives way to a new connection", unsigned(oldest->mId));
    oldest->Desactivate();
    return true;
}

void CNetMgr::CheckTimeOuts(uint32_t now) {
    if (mHost) {
        for (int i = 1; i < SLOT_COUNT && mState == e_connected; ++i) {
            CNetClient& slot = *mSlots[i];
            if (!slot.mActive)
                continue;
            if (!slot.mLoggedIn && (mClosed != 0 || Elapsed(slot.mActivatedTick, LOGIN_TIMEOUT_MS, now))) {
                NetTrace("CNetMgr::Manage() -> Client(%u,%s) NO LOGIN, TIMED OUT ", unsigned(i), slot.mName);
                if (mClosed == 0)
                    PlatLog("CNetMgr: connection %u did not log in within %u ms; dropped", unsigned(i),
                            unsigned(LOGIN_TIMEOUT_MS));
            } else if (Elapsed(slot.mLastReceiveTick, TIMEOUT_MS, now)) {
                NetTrace("CNetMgr::Manage() -> Client(%u,%s) TIMED OUT ", unsigned(i), slot.mName);
            } else {
                continue;
            }
            slot.Desactivate();
            SendLeaveNotices();
        }
        return;
    }
    const CNetClient& host = *mSlots[0];
    if (host.mActive && !Elapsed(host.mLastReceiveTick, TIMEOUT_MS, now))
        return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        NetTrace("CNetMgr::Manage() -> Client(%u,%s) TIMED OUT ", unsigned(i), mSlots[i]->mName);
        mSlots[i]->Desactivate();
    }
    mOwnDesc.mPlayerCount = 0;
}

// ============================================================================
// Sending
// ============================================================================

namespace {
// A frame the peer can take: a type id at least, and no more than its buffer.
bool FrameSizeOk(const CObjnet& message, const char* who) {
    const int size = message.GetSize();
    if (size >= 4 && size <= CNetMgr::BUFFER_SIZE && message.GetData())
        return true;
    NetTrace("CNetMgr::%s() => FAILED message size %d", who, size);
    PlatLog("CNetMgr::%s() => FAILED, a %d-byte message cannot be framed (4 to %d bytes)", who, size,
            CNetMgr::BUFFER_SIZE);
    return false;
}
}  // namespace

void CNetMgr::SendFramed(CNetClient& slot, const CObjnet& message) {
    const int size = message.GetSize();
    unsigned char header[4];
    CObjnet::WriteU32At(uint32_t(size), header);
    // Whole frames only ever enter the queue: a frame cut short would shift
    // every later frame of the stream.
    if (slot.mPending.size() - slot.mPendingSent + 4 + size_t(size) > SEND_QUEUE_LIMIT) {
        NetTrace("CNetMgr::SendFramed(%d) => FAILED peer cannot keep up", slot.mId);
        PlatLog("CNetMgr: client %d does not read what it is sent (%u bytes waiting); dropped", slot.mId,
                unsigned(slot.mPending.size() - slot.mPendingSent));
        slot.Desactivate();
        return;
    }
    if (slot.mPending.empty())
        slot.mSendProgressTick = Now();
    slot.mPending.insert(slot.mPending.end(), header, header + 4);
    slot.mPending.insert(slot.mPending.end(), message.GetData(), message.GetData() + size);
    FlushSlot(slot, Now());
}

bool CNetMgr::FlushSlot(CNetClient& slot, uint32_t now) {
    while (slot.mPendingSent < slot.mPending.size()) {
        ssize_t n;
        do {
            n = send(slot.mSocket, slot.mPending.data() + slot.mPendingSent, slot.mPending.size() - slot.mPendingSent,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            slot.mPendingSent += size_t(n);
            slot.mSendProgressTick = now;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Elapsed(slot.mSendProgressTick, SEND_STALL_MS, now))
                return true;
            NetTrace("CNetMgr::FlushSlot(%d) => FAILED peer stopped reading", slot.mId);
            PlatLog("CNetMgr: client %d took nothing for %u ms; dropped", slot.mId, unsigned(SEND_STALL_MS));
        }
        slot.Desactivate();
        return false;
    }
    slot.mPending.clear();
    slot.mPendingSent = 0;
    return true;
}

bool CNetMgr::TCPSendAction(const CObjnet& message) {
    if (mState != e_connected) {
        NetTrace("CNetMgr::TCPSendAction() => FAILED not Connected");
        return false;
    }
    if (!FrameSizeOk(message, "TCPSendAction"))
        return false;
    if (mHost) {
        // A connection hears nothing of the session before its login answer.
        for (int i = 1; i < SLOT_COUNT; ++i)
            if (mSlots[i]->IsPlayer())
    SendFramed(*mSlots[i], message);
    } else if (mSlots[0]->mActive) {
        SendFramed(*mSlots[0], message);
    }
    return true;
}

bool CNetMgr::TCPSendActionTo(const CNetClient& slot, const CObjnet& message) {
    if (!mHost) {
        NetTrace("CNetMgr::TCPSendActionTo() => FAILED , reserved to Hosts");
        return false;
    }
    if (!ValidSlotIndex(slot.mId) || mSlots[slot.mId] != &slot || !slot.mActive)
        return false;
    if (!FrameSizeOk(message, "TCPSendActionTo"))
        return false;
    SendFramed(*mSlots[slot.mId], message);
    return true;
}

bool CNetMgr::TCPSendActionToOthers(const CNetClient& from, const CObjnet& message) {
    if (!mHost) {
        NetTrace("CNetMgr::TCPSendActionTo() => FAILED , reserved to Hosts");
        return false;
    }
    if (!FrameSizeOk(message, "TCPSendActionToOthers"))
        return false;
    for (int i = 1; i < SLOT_COUNT; ++i)
        if (mSlots[i]->IsPlayer() && mSlots[i]->mId != from.mId)
SendFramed(*mSlots[i], message);
    return true;
}

bool CNetMgr::TCPSendChatMessage(const char* text) {
    if (mState != e_connected) {
        NetTrace("CNetMgr::TCPSendChatMessage() => FAILED not Connected");
        return false;
    }
    mNested.StartSignature(NETSIG_E_CHAT_MESSAGE);
    mNested.WriteUInt(uint32_t(mOwnIndex));
    mNested.WriteString(NetCutChatLine(text ? text : "").c_str());
    mNested.End();
    return TCPSendAction(mNested);
}

bool CNetMgr::TCPSendCustomObject(const CObjnet& object) {
    if (mState != e_connected) {
        NetTrace("CNetMgr::TCPSendCustomObject() => FAILED not Connected");
        return false;
    }
    if (&object == &mOutgoing) {
        PlatLog("CNetMgr::TCPSendCustomObject() => FAILED, the object is the outgoing message itself");
        return false;
    }
    mOutgoing.StartSignature(NETSIG_E_CUSTOM_OBJECT);
    mOutgoing.WriteUInt(uint32_t(mOwnIndex));
    mOutgoing.WriteObject(&object);
    mOutgoing.End();
    return TCPSendAction(mOutgoing);
}

bool CNetMgr::UDPSendTo(uint32_t address, uint16_t port, const CObjnet& message) {
    if (m_udp_socket < 0) {
        NetTrace("CNetMgr::UDPSendTo() => FAILED m_udp_socket == INVALID_SOCKET)");
        return false;
    }
    if (!FrameSizeOk(message, "UDPSendTo"))
        return false;
    return SocketSendTo(m_udp_socket, address, port, message.GetData(), message.GetSize()) > 0;
}

// ============================================================================
// TCP: dispatch
// ============================================================================

void CNetMgr::_OnTCPCObjnetReceived(CNetClient& slot, CObjnet& message) {
    const unsigned from = unsigned(slot.mId);
    const uint32_t type = message.GetTypeId();
    // A connection speaks for no player before its login, and a peer of
    // this game logs in first: anything else it sends ends the connection.
    if (mHost && !slot.mLoggedIn && type != OBJECT_CNETCLIENT_R_QUERY_LOGIN && type != OBJECT_CNETCLIENT_E_KEEPALIVE &&
        NetIsKnownKind(type)) {
        NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => REFUSED, message before its login", slot.mId);
        PlatLog("CNetMgr: connection %d sent a message before logging in; dropped", slot.mId);
        slot.Desactivate();
        return;
    }
    switch (type) {
    case OBJECT_CNETCLIENT_E_KEEPALIVE:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_KEEPALIVE] from client %u", RoleName(), from);
        return;
    case OBJECT_CNETCLIENT_A_LEAVE_PLAYER:
        OnLeavePlayer(slot, message);
        return;
    case OBJECT_CNETCLIENT_E_CHATMESSAGE:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_CHATMESSAGE] from client %u", RoleName(), from);
        OnChat(slot, message);
        return;
    case OBJECT_CNETCLIENT_E_CUSTOM_OBJECT:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_CUSTOM_OBJECT] from client %u", RoleName(), from);
        OnCustomObject(slot, message);
        return;
    case OBJECT_CNETCLIENT_E_UPDATE_PLAYER:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_UPDATE_PLAYER] from client %u", RoleName(), from);
        OnUpdatePlayer(slot, message);
        return;
    case OBJECT_CNETCLIENT_E_NEXT_STEP_SIGNAL_HOST:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_NEXT_STEP_SIGNAL_HOST] from client %u  HostQueue=%d", RoleName(),
                 from, mHostSignalQueue);
        OnNextStepSignal(slot, message, true);
        return;
    case OBJECT_CNETCLIENT_E_NEXT_STEP_SIGNAL_CLIENTS:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_NEXT_STEP_SIGNAL_CLIENTS] from client %u => ClientQueue=%d",
                 RoleName(), from, mClientSignalQueue);
        OnNextStepSignal(slot, message, false);
        return;
    case OBJECT_CNETCLIENT_E_SHOOT_PARAMS:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_SHOOT_PARAMS] from client %u", RoleName(), from);
        OnThrowMessage(slot, message, OBJECT_CNETCLIENT_E_SHOOT_PARAMS);
        return;
    case OBJECT_CNETCLIENT_E_SHOOT_OPTIONS:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_SHOOT_OPTIONS] from client %u", RoleName(), from);
        OnThrowMessage(slot, message, OBJECT_CNETCLIENT_E_SHOOT_OPTIONS);
        return;
    case OBJECT_CNETCLIENT_E_LAUNCHSET:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_LAUNCHSET] from client %u", RoleName(), from);
        OnThrowMessage(slot, message, OBJECT_CNETCLIENT_E_LAUNCHSET);
        return;
    case OBJECT_CNETCLIENT_E_BALLS_POSITIONS:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_BALLS_POSITIONS] from client %u", RoleName(), from);
        OnThrowMessage(slot, message, OBJECT_CNETCLIENT_E_BALLS_POSITIONS);
        return;
    case OBJECT_CNETCLIENT_E_MATCH_PAUSED:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_MATCH_PAUSED] from client %u", RoleName(), from);
        OnMatchPaused(slot, message);
        return;
    case OBJECT_CNETCLIENT_R_QUERY_LOGIN:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_R_QUERY_LOGIN] from client %u", RoleName(), from);
        OnLoginRequest(slot, message);
        return;
    case OBJECT_CNETCLIENT_A_QUERY_LOGIN:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_A_QUERY_LOGIN] from client %u", RoleName(), from);
        if (!mHost)
            OnLoginAnswer(slot, message);
        return;
    case OBJECT_CNETCLIENT_A_NEW_PLAYER:
        NetTrace("[%s]  recv [OBJECT_CNETCLIENT_E_NEW_PLAYER] from client %u", "Client", from);
        if (!mHost)
            OnNewPlayer(slot, message);
        return;
    case OBJECT_E_HOST_START_GAME:
        NetTrace("[%s]  recv [OBJECT_E_HOST_START_GAME] from client %u", RoleName(), from);
        if (!mHost)
            OnHostStartGame(slot, message);
        return;
    default:
        return;   // unknown kinds are dropped silently and never relayed
    }
}
