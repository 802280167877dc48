// What one peer must not be able to do to a session: hold the frame (a peer
// that stops reading, a host that never answers the connect), hold the slots
// (connections that never log in), slip throw messages for controllers the
// match does not have past the host, or knock the host over with a stream of
// malformed, oversized, truncated and out-of-order messages. Also the timing
// faults: a slot stamped after the frame's clock read, a burst of small
// messages, a games-list request with bytes behind it.
#include "NetTestHelpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

using namespace nettest;

namespace {

std::vector<unsigned char> Header(uint32_t length) {
    std::vector<unsigned char> bytes(4);
    CObjnet::WriteU32At(length, bytes.data());
    return bytes;
}

std::vector<unsigned char> LaunchSetFor(int32_t controller) {
    CObjnet m;
    m.StartSignature(NETSIG_E_LAUNCHSET);
    m.WriteUInt(1);
    m.WriteInt(controller);
    for (int i = 0; i < 6; ++i)
        m.WriteFloat(1.0f);
    m.End();
    return Framed(m);
}

std::vector<unsigned char> BallsFor(int32_t controller) {
    CObjnet m;
    m.StartSignature(NETSIG_E_BALLS_POSITIONS);
    m.WriteUInt(1);
    m.WriteInt(controller);
    m.WriteUInt(0);
    m.End();
    return Framed(m);
}

// The match knows controller 9 only (the player in slot 2); a game receiver
// answers as the real ones do (false: unknown, dropped and not relayed).
ThrowLog* gLog[2];
template <int N>
void InstallMatch(CNetMgr& mgr, ThrowLog& log) {
    gLog[N] = &log;
    mgr.GameServices().launchSet = [](int32_t c, const NetLaunchSet&) {
        if (c != 9)
            return false;
        ++gLog[N]->launchSets;
        return true;
    };
    mgr.GameServices().ballsPositions = [](int32_t c, CObjnet& body) {
        body.ReadUInt();
        if (c != 9 || body.IsFailed())
            return NetBodyVerdict::Dropped;
        ++gLog[N]->ballPositions;
        return NetBodyVerdict::Taken;
    };
}

int ConnectRaw(Node& host, uint16_t port) {
    const int before = host.mgr.GetConnectionCount();
    int s = ConnectPort("127.0.0.1", port);
    EXPECT_GE(s, 0);
    EXPECT_TRUE(PumpUntil({&host.mgr}, [&] { return host.mgr.GetConnectionCount() == before + 1; }));
    return s;
}

}  // namespace

TEST_F(LanTest, AHostileStreamIsDroppedWhileTheSessionCarriesOnAndANewClientCanJoin) {
    auto host = MakeHost();
    auto anna = Join(*host, "Anna");
    ThrowLog hostLog, annaLog;
    InstallMatch<0>(host->mgr, hostLog);
    InstallMatch<1>(anna->mgr, annaLog);

    struct Attack {
        const char* what;
        std::vector<std::vector<unsigned char>> sends;   // after logging in
        bool dropped;
        bool hangUp;
    };
    CObjnet answer;   // a login answer, which only clients take
    answer.StartSignature(NETSIG_A_QUERY_LOGIN);
    answer.WriteInt(1);
    answer.End();
    CObjnet start;
    start.StartSignature(NETSIG_E_HOST_START_GAME);
    start.End();
    CObjnet noController;
    noController.StartSignature(NETSIG_E_BALLS_POSITIONS);
    noController.WriteUInt(1);
    noController.End();
    std::vector<unsigned char> cut = LaunchSetFor(8);
    cut.resize(cut.size() - 5);
    const std::vector<Attack> attacks = {
        {"unknown controllers", {LaunchSetFor(99), BallsFor(-1), LaunchSetFor(0)}, false, false},
        {"out of order: a login answer and a match start sent to the host", {Framed(answer), Framed(start)}, false,
         false},
        {"a second login", {Login("Mallory")}, false, false},
        {"oversized frame", {Header(CNetMgr::BUFFER_SIZE + 1)}, true, false},
        {"ball positions without their controller", {Framed(noController)}, true, false},
        {"truncated frame, then gone", {cut}, true, true},
    };
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.what);
        int peer = ConnectRaw(*host, port);
        ASSERT_TRUE(Send(peer, Login("Mallory")));
        for (const auto& bytes : a.sends)
            ASSERT_TRUE(Send(peer, bytes));
        if (a.hangUp) {
            SocketClose(peer);
            peer = -1;
        }
        PumpRounds({&host->mgr, &anna->mgr}, 30);
        const int slot = 2;
        EXPECT_EQ(host->mgr.GetSlot(slot).mActive, a.dropped ? 0 : 1);
        EXPECT_TRUE(host->mgr.IsConnected());
        EXPECT_TRUE(anna->mgr.IsConnected());
        if (host->mgr.GetSlot(slot).mActive)
            host->mgr.GetSlot(slot).Desactivate();
        PumpRounds({&host->mgr, &anna->mgr}, 10);
        if (peer >= 0)
            SocketClose(peer);
    }
    // Nothing for an unknown controller reached the game or was passed on.
    EXPECT_EQ(hostLog.launchSets + hostLog.ballPositions, 0);
    EXPECT_EQ(annaLog.launchSets + annaLog.ballPositions, 0);
    // Anna learnt of every client the host dropped.
    EXPECT_EQ(anna->mgr.GetSlot(2).mActive, 0);

    // A known controller, the player's own, still goes through and on to the others.
    int peer = ConnectRaw(*host, port);
    ASSERT_TRUE(Send(peer, Login("Bruno")));
    ASSERT_TRUE(Send(peer, LaunchSetFor(9)));
    ASSERT_TRUE(PumpUntil({&host->mgr, &anna->mgr}, [&] { return annaLog.launchSets == 1; }));
    EXPECT_EQ(hostLog.launchSets, 1);
    SocketClose(peer);
    PumpUntil({&host->mgr, &anna->mgr}, [&] { return host->mgr.GetPlayerCount() == 2; });

    auto carla = Join(*host, "Carla", {&anna->mgr});
    EXPECT_TRUE(carla->mgr.IsConnected());
    EXPECT_EQ(host->mgr.GetPlayerCount(), 3);
}

TEST_F(LanTest, ConnectionsThatNeverLogInLoseTheirSlotsAndPlayersCanJoinAgain) {
    auto host = MakeHost(3);
    int idle[2];
    for (int& s : idle)
        s = ConnectRaw(*host, port);
    ASSERT_EQ(host->mgr.GetConnectionCount(), 3);   // the game is full of idle connections
    // Bytes alone do not count as a login.
    CObjnet keepalive;
    keepalive.StartSignature(NETSIG_E_KEEPALIVE);
    keepalive.End();
    for (int step = 0; step < 6; ++step) {
        for (int s : idle)
            Send(s, Framed(keepalive));
        Advance(CNetMgr::LOGIN_TIMEOUT_MS / 4);
        PumpRounds({&host->mgr}, 5);
    }
    EXPECT_EQ(host->mgr.GetConnectionCount(), 1);
    for (int s : idle) {
        EXPECT_TRUE(PeerClosed(s));
        SocketClose(s);
    }
    auto anna = Join(*host, "Anna");
    EXPECT_EQ(host->mgr.GetPlayerCount(), 2);
    // A logged-in player is not held to the login time.
    Advance(CNetMgr::LOGIN_TIMEOUT_MS * 2);
    PumpRounds({&host->mgr, &anna->mgr}, 5);
    EXPECT_EQ(host->mgr.GetSlot(1).mActive, 1);
}

namespace {
// A clock that moves on 1 ms at every read, as the real one does between the
// frame's read and a slot's activation.
uint32_t MovingClock() { return ClockNow()++; }
}  // namespace

TEST_F(LanTest, ASlotStampedAfterTheFramesClockReadIsNotTimedOut) {
    auto host = MakeHost();
    HalSetTimeSource(&MovingClock);
    int peer = ConnectRaw(*host, port);
    PumpRounds({&host->mgr}, 5);
    EXPECT_EQ(host->mgr.GetSlot(1).mActive, 1);
    EXPECT_EQ(CountTraces("TIMED OUT"), 0);
    SocketClose(peer);
}

TEST_F(LanTest, HostingFailsWhenTheNetworkCouldNotStart) {
    CNetMgr mgr;   // Init never ran (or failed)
    CNetGameDesc desc(kLoopback, port);
    desc.mMaxPlayers = 4;
    EXPECT_FALSE(mgr.HostGame(desc));
    EXPECT_EQ(mgr.GetState(), CNetMgr::e_not_initialized);
    EXPECT_FALSE(mgr.IsConnected());
}

TEST_F(LanTest, ABurstOfSmallMessagesIsReadInOneFrame) {
    auto host = MakeHost();
    int peer = ConnectRaw(*host, port);
    ASSERT_TRUE(Send(peer, Login("Anna")));
    PumpRounds({&host->mgr}, 5);
    host->listener.events.clear();
    std::vector<unsigned char> burst;
    for (int i = 0; i < 100; ++i) {
        CObjnet m;
        m.StartSignature(NETSIG_E_CHAT_MESSAGE);
        m.WriteUInt(1);
        m.WriteString(std::to_string(i).c_str());
        m.End();
        const auto bytes = Framed(m);
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(Send(peer, burst));
    ASSERT_EQ(SocketCanReadTimeout(host->mgr.GetSlot(1).mSocket, 1, 0), 1);
    usleep(20000);   // the whole burst is in the socket
    host->mgr.Manage();
    EXPECT_EQ(host->listener.Count("chat:1:99"), 1);
    EXPECT_EQ(int(host->listener.events.size()), 100);
    SocketClose(peer);
}

TEST_F(LanTest, OnlyAWholeGamesListRequestIsAnswered) {
    auto host = MakeHost();
    const int asker = ListenUDPPort(0);
    ASSERT_GE(asker, 0);
    const uint16_t askerPort = SocketGetLocalPort(asker);
    CObjnet request;
    request.StartSignature(NETSIG_R_QUERY_GAMELIST);
    request.End();
    std::vector<unsigned char> whole = Bytes(request);
    std::vector<unsigned char> longer = whole;
    longer.push_back(0x55);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool answered;
    };
    for (const Case& c : {Case{"whole request", whole, true}, Case{"request with a byte behind", longer, false}}) {
        SCOPED_TRACE(c.what);
        host->mgr.HandleDatagram(c.bytes.data(), int(c.bytes.size()), kLoopback, askerPort);
        const bool got = SocketCanReadTimeout(asker, 0, 200000) == 1;
        EXPECT_EQ(got, c.answered);
        if (got) {
            unsigned char buffer[512];
            uint32_t a;
            uint16_t p;
            SocketRecvFrom(asker, &a, &p, buffer, sizeof(buffer));
        }
    }
    SocketClose(asker);
}

TEST_F(LanTest, APeerThatStopsReadingIsDroppedWithoutHoldingTheHost) {
    auto host = MakeHost();
    auto anna = Join(*host, "Anna");
    // A raw player with a tiny receive window that never reads.
    const int stuck = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(kLoopback);
    addr.sin_port = htons(host->mgr.GetPort());
    ASSERT_EQ(connect(stuck, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_TRUE(PumpUntil({&host->mgr}, [&] { return host->mgr.GetConnectionCount() == 3; }));
    ASSERT_TRUE(Send(stuck, Login("Stuck")));
    PumpRounds({&host->mgr, &anna->mgr}, 10);

    CObjnet object;
    object.StartSignature("Lobby::Settings()");
    for (int i = 0; i < 7000; ++i)
        object.WriteUInt(uint32_t(i));
    object.End();
    int sent = 0;
    // Each send must come back at once; the stuck peer goes once its queue
    // passes the limit, and Anna keeps receiving.
    while (host->mgr.GetSlot(2).mActive && sent < 400) {
        ASSERT_TRUE(host->mgr.TCPSendCustomObject(object));
        ++sent;
        PumpRounds({&host->mgr, &anna->mgr}, 1);
    }
    EXPECT_EQ(host->mgr.GetSlot(2).mActive, 0);
    EXPECT_TRUE(host->mgr.IsConnected());
    const std::string received = "custom:0:" + std::to_string(object.GetSize());
    ASSERT_TRUE(PumpUntil({&host->mgr, &anna->mgr}, [&] { return anna->listener.Count(received) == sent; }));
    EXPECT_TRUE(PumpUntil({&host->mgr, &anna->mgr}, [&] { return anna->mgr.GetSlot(2).mActive == 0; }));
    SocketClose(stuck);
}

TEST_F(LanTest, JoiningAHostThatNeverAnswersGivesUpAfterTheTimeOut) {
    // A listener whose queue is full: the kernel drops further connection
    // requests, so the connect neither succeeds nor is refused.
    const int full = ListenPort(0, 0);
    ASSERT_GE(full, 0);
    const uint16_t fullPort = SocketGetLocalPort(full);
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(kLoopback);
        addr.sin_port = htons(fullPort);
        int flags = fcntl(s, F_GETFL, 0);
        fcntl(s, F_SETFL, flags | O_NONBLOCK);
        connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        queued.push_back(s);
    }
    usleep(50000);
    {
        // Only meaningful where the kernel does drop them.
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        fcntl(probe, F_SETFL, fcntl(probe, F_GETFL, 0) | O_NONBLOCK);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(kLoopback);
        addr.sin_port = htons(fullPort);
        connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        fd_set set;
        FD_ZERO(&set);
        FD_SET(probe, &set);
        timeval tv{0, 100000};
        const bool answered = select(probe + 1, nullptr, &set, nullptr, &tv) == 1;
        SocketClose(probe);
        if (answered) {
            for (int s : queued)
                SocketClose(s);
            SocketClose(full);
            GTEST_SKIP() << "this system answers connects to a full listener";
        }
    }
    Node client(port);
    client.mgr.SetConnectTimeout(300);
    HalSetTimeSource(nullptr);
    const uint32_t before = HalGetTimeMs();
    EXPECT_FALSE(client.mgr.JoinGame(kLoopback, fullPort, "Anna"));
    const uint32_t took = HalGetTimeMs() - before;
    EXPECT_LT(took, 5000u);
    EXPECT_TRUE(client.listener.Has("connfail"));
    EXPECT_FALSE(client.mgr.IsConnected());
    for (int s : queued)
        SocketClose(s);
    SocketClose(full);
}
