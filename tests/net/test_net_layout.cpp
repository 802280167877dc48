// The wire layout of the session's messages is pinned to the message
// revision: every kind the network manager writes, taken off the wire from a
// real host and client on 127.0.0.1 with fixed names and values, hashes to
// the fingerprint pinned beside NET_PROTOCOL_REVISION. A field added, dropped,
// widened or moved without raising the revision fails here, before two
// builds that cannot understand each other meet on a LAN.
#include "NetLayoutPins.h"
#include "NetTestHelpers.h"

#include <cstdio>
#include <map>

using namespace nettest;

namespace {

using Message = std::vector<unsigned char>;

// The next whole frame a raw peer receives, pumping the managers meanwhile.
Message ReadFrame(int socket, std::initializer_list<CNetMgr*> managers) {
    Message body;
    unsigned char header[4];
    size_t got = 0;
    bool haveHeader = false;
    size_t want = 4;
    for (int round = 0; round < 3000; ++round) {
        for (CNetMgr* m : managers)
            m->Manage();
        while (SocketCanReadTimeout(socket, 0, 0) == 1) {
            unsigned char* into = haveHeader ? body.data() + got : header + got;
            const int n = SocketRecv(socket, into, int(want - got));
            if (n <= 0)
                return {};
            got += size_t(n);
            if (got < want)
                continue;
            if (haveHeader)
                return body;
            haveHeader = true;
            body.resize(CObjnet::ReadU32At(header));
            got = 0;
            want = body.size();
            if (want == 0)
                return body;
        }
        usleep(1000);
    }
    return {};
}

uint32_t TypeOf(const Message& m) { return m.size() >= 4 ? CObjnet::ReadU32At(m.data()) : 0; }

// Frames a raw peer receives until one of the kind comes (the others are kept
// for later asks).
struct RawPeer {
    int socket = -1;
    std::vector<Message> waiting;
    Message Next(uint32_t kind, std::initializer_list<CNetMgr*> managers) {
        for (size_t i = 0; i < waiting.size(); ++i)
            if (TypeOf(waiting[i]) == kind) {
                Message m = waiting[i];
                waiting.erase(waiting.begin() + long(i));
                return m;
            }
        for (int frames = 0; frames < 32; ++frames) {
            Message m = ReadFrame(socket, managers);
            if (m.empty())
                return m;
            if (TypeOf(m) == kind)
                return m;
            waiting.push_back(m);
        }
        return {};
    }
};

Message Datagram(int socket, std::initializer_list<CNetMgr*> managers) {
    unsigned char buffer[2048];
    uint32_t from = 0;
    uint16_t fromPort = 0;
    for (int round = 0; round < 3000; ++round) {
        for (CNetMgr* m : managers)
            m->Manage();
        if (SocketCanReadTimeout(socket, 0, 0) == 1) {
            const int n = SocketRecvFrom(socket, &from, &fromPort, buffer, int(sizeof(buffer)));
            return n > 0 ? Message(buffer, buffer + n) : Message();
        }
        usleep(1000);
    }
    return {};
}

std::string Hex(const Message& m) {
    std::string out;
    char two[3];
    for (unsigned char b : m) {
        std::snprintf(two, sizeof(two), "%02x", b);
        out += two;
    }
    return out;
}

}  // namespace

TEST_F(LanTest, TheSessionsWireLayoutIsPinnedToTheMessageRevision) {
    // Kind -> the bytes one of its messages carries.
    std::map<std::string, Message> taken;

    // ---- the host's side: a games-list answer, two logins, lobby traffic ----
    {
        auto host = MakeHost(6, "Partie");
        const int asker = ListenUDPPort(uint16_t(port + 1), kLoopback);
        ASSERT_GE(asker, 0);
        CObjnet request;
        request.StartSignature(NETSIG_R_QUERY_GAMELIST);
        request.End();
        ASSERT_GT(SocketSendTo(asker, kLoopback, port, request.GetData(), request.GetSize()), 0);
        taken["a_query_gamelist"] = Datagram(asker, {&host->mgr});
        SocketClose(asker);

        RawPeer anne, bruno;
        anne.socket = ConnectPort("127.0.0.1", port);
        ASSERT_GE(anne.socket, 0);
        ASSERT_TRUE(Send(anne.socket, Login("Anne")));
        taken["a_query_login"] = anne.Next(OBJECT_CNETCLIENT_A_QUERY_LOGIN, {&host->mgr});
        taken["a_new_player"] = anne.Next(OBJECT_CNETCLIENT_A_NEW_PLAYER, {&host->mgr});
        bruno.socket = ConnectPort("127.0.0.1", port);
        ASSERT_GE(bruno.socket, 0);
        ASSERT_TRUE(Send(bruno.socket, Login("Bruno")));
        ASSERT_FALSE(bruno.Next(OBJECT_CNETCLIENT_A_QUERY_LOGIN, {&host->mgr}).empty());
        ASSERT_FALSE(anne.Next(OBJECT_CNETCLIENT_A_NEW_PLAYER, {&host->mgr}).empty());
        ASSERT_TRUE(Send(bruno.socket, UpdatePlayer(2, "Bruno", 1)));
        taken["e_update_player"] = anne.Next(OBJECT_CNETCLIENT_E_UPDATE_PLAYER, {&host->mgr});

        ASSERT_TRUE(host->mgr.TCPSendChatMessage("Salut"));
        taken["e_chat_message"] = anne.Next(OBJECT_CNETCLIENT_E_CHATMESSAGE, {&host->mgr});
        CObjnet custom;
        custom.StartSignature("CGameInfosPacketV2");
        custom.WriteInt(2);
        custom.End();
        ASSERT_TRUE(host->mgr.TCPSendCustomObject(custom));
        taken["e_custom_object"] = anne.Next(OBJECT_CNETCLIENT_E_CUSTOM_OBJECT, {&host->mgr});
        host->mgr.BeginMatch();
        host->mgr.SendNextStepSignal();
        taken["e_next_step_signal_clients"] = anne.Next(OBJECT_CNETCLIENT_E_NEXT_STEP_SIGNAL_CLIENTS, {&host->mgr});
        host->mgr.SetMatchPaused(true);
        taken["e_match_paused"] = anne.Next(OBJECT_CNETCLIENT_E_MATCH_PAUSED, {&host->mgr});
        host->mgr.EndMatch();
        Advance(CNetMgr::KEEPALIVE_PERIOD_MS + 1);
        taken["e_keepalive"] = anne.Next(OBJECT_CNETCLIENT_E_KEEPALIVE, {&host->mgr});
        SocketClose(bruno.socket);
        taken["a_leave_player"] = anne.Next(OBJECT_CNETCLIENT_A_LEAVE_PLAYER, {&host->mgr});
        SocketClose(anne.socket);
    }

    // ---- the joining side: a games-list request and a login ----
    {
        Node seeker(port);
        ASSERT_TRUE(seeker.mgr.Init());
        const int game = ListenUDPPort(uint16_t(port + 1), kLoopback);
        ASSERT_GE(game, 0);
        ASSERT_TRUE(seeker.mgr.StartEnumeration());
        taken["r_query_gamelist"] = Datagram(game, {&seeker.mgr});
        SocketClose(game);
    }
    {
        const int fakeHost = ListenPort(port, 10);
        ASSERT_GE(fakeHost, 0);
        Node client(port);
        ASSERT_TRUE(client.mgr.JoinGame(kLoopback, port, "Bob"));
        RawPeer link;
        link.socket = SocketAccept(fakeHost);
        ASSERT_GE(link.socket, 0);
        taken["r_query_login"] = link.Next(OBJECT_CNETCLIENT_R_QUERY_LOGIN, {&client.mgr});
        SocketClose(link.socket);
        SocketClose(fakeHost);
    }

    ASSERT_EQ(taken.size(), 12u);
    uint32_t fingerprint = 0;
    std::string shown;
    for (const auto& kind : taken) {
        EXPECT_FALSE(kind.second.empty()) << kind.first << " never came";
        fingerprint = LayoutCrc(reinterpret_cast<const unsigned char*>(kind.first.data()), kind.first.size(),
                                fingerprint);
        fingerprint = LayoutCrc(kind.second.data(), kind.second.size(), fingerprint);
        shown += "\n  " + kind.first + ": " + Hex(kind.second);
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08xu", fingerprint);
    EXPECT_EQ(fingerprint, NET_LAYOUT_SESSION)
        << "the session's messages changed (now " << hex << "): raise NET_PROTOCOL_REVISION, pin the new "
        << "fingerprint beside it and add its line to NetLayoutPins.h" << shown;
    const NetLayoutPin* pin = PinOfThisRevision();
    ASSERT_NE(pin, nullptr) << "revision " << NET_PROTOCOL_REVISION << " has no line in NetLayoutPins.h";
    EXPECT_EQ(pin->session, NET_LAYOUT_SESSION) << "a revision's line may not be re-pinned: raise the revision";
    EXPECT_EQ(pin->ballsBody, NET_LAYOUT_BALLS_BODY) << "a revision's line may not be re-pinned: raise the revision";
    EXPECT_EQ(pin->throws, NET_LAYOUT_THROWS) << "a revision's line may not be re-pinned: raise the revision";
}
