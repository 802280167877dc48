#include "TestLanStart.h"

#include "CGameMaster.h"
#include "ControlerTable.h"
#include "TestReport.h"

#include <CNetMgr.h>
#include <CObjnet.h>
#include <NetMessages.h>
#include <Platform.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const uint32_t kLoopback = 0x7F000001u;
// Machines with an address of their own look for games on 127.0.0.1 to
// 127.0.0.8, as a broadcast would on a LAN of that many.
const int kLoopbackMachines = 8;

// 127.0.0.0/8 without its network and broadcast addresses.
bool IsLoopbackHost(uint32_t address) {
    return (address >> 24) == 127u && address != 0x7F000000u && address != 0x7FFFFFFFu;
}

bool ParsePort(const char* text, uint16_t& port) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 1 || value > 65534)
        return false;
    port = uint16_t(value);
    return true;
}

// A dotted IPv4 address, first octet in the high byte.
bool ParseAddress(const char* text, uint32_t& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    if (!text || std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
        return false;
    address = (a << 24) | (b << 16) | (c << 8) | d;
    return true;
}

// One ball block of a ball-position body: final state and place, then
// `frames` frames at that place.
void WriteBallBlock(CObjnet& out, uint8_t index, const char* name, int32_t visible, float x, float y, float z,
                    uint32_t frames) {
    out.WriteByte(index);
    out.WriteString(name);
    out.WriteInt(1);
    out.WriteInt(visible);
    out.WriteInt(1);
    for (float v : {x, y, z})
        out.WriteFloat(v);
    for (uint32_t r = 0; r < frames; ++r) {
        out.WriteByte(uint8_t(visible));
        for (float v : {x, y, z})
            out.WriteFloat(v);
    }
}

// Well-formed ball positions with hostile values, one kind a throw in turn,
// the venue and its cameras first.
void SendHostileBallPositions(int32_t controller) {
    static int throwCount = 0;
    const int kind = (throwCount++ + 3) % 4;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CObjnet message;
    message.StartSignature(NETSIG_E_BALLS_POSITIONS);
    message.WriteUInt(static_cast<uint32_t>(g_NetClient.mId));
    message.WriteInt(controller);
    message.WriteUInt(2);
    switch (kind) {
    case 0:
        WriteBallBlock(message, 1, "boule 1", 1, nan, nan, nan, 2);
        break;
    case 1:
        WriteBallBlock(message, 1, "boule 1", 1, 1e30f, 0.0f, -1e30f, 2);
        break;
    case 2:
        WriteBallBlock(message, 1, "terrain_collision", 1, 0.0f, 0.5f, 0.0f, 2);
        break;
    default:
        WriteBallBlock(message, 0, "terrain", 0, 0.0f, -100.0f, 0.0f, 2);
        WriteBallBlock(message, 1, "CameraLancer", 0, 0.0f, -100.0f, 0.0f, 2);
        WriteBallBlock(message, 2, "CameraSuiviLancer", 0, 0.0f, -100.0f, 0.0f, 2);
        break;
    }
    message.End();
    g_NetMgr.TCPSendAction(message);
    TestReport("hostile balls %d", kind);
}

}  // namespace

void TestLanStartUp(bool virtualClock) {
    if (virtualClock)
        g_NetMgr.SetClock(&PlatGetTimeMs);
    uint32_t target = 0;
    const bool targeted = ParseAddress(std::getenv("TAVIRELO_TEST_NET_BROADCAST"), target);
    if (targeted)
        g_NetMgr.SetBroadcastAddress(target);
    // Loopback only: the test's machines never bind an address of the LAN.
    const char* addressText = std::getenv("TAVIRELO_TEST_NET_ADDRESS");
    uint32_t address = 0;
    bool own = false;
    if (addressText) {
        own = ParseAddress(addressText, address) && IsLoopbackHost(address);
        if (!own)
            PlatLog("TestLanStartUp: TAVIRELO_TEST_NET_ADDRESS \"%s\" is not a loopback address: ignored", addressText);
    }
    uint16_t port = 0;
    const bool ownPort = ParsePort(std::getenv("TAVIRELO_TEST_NET_PORT"), port);
    if (ownPort || own) {
        if (ownPort)
            g_NetMgr.SetBasePort(port);
        if (own) {
            g_NetMgr.SetBindAddress(address);
            if (!targeted) {
                g_NetMgr.SetBroadcastAddress(kLoopback);
                g_NetMgr.SetEnumerationSpan(kLoopbackMachines);
            }
        } else if (!targeted) {
            // A port of the test's own never broadcasts: games are found on loopback.
            g_NetMgr.SetBroadcastAddress(kLoopback);
        }
        if (g_NetMgr.Init())
            TestReport("lan port %u", unsigned(g_NetMgr.GetPort()));
        else
            TestReport("lan error sockets %u", unsigned(g_NetMgr.GetBasePort()));
        if (own)
            TestReport("lan address %s", addressText);
    }
    const char* computer = std::getenv("TAVIRELO_TEST_LAN_COMPUTER");
    if (computer && std::strcmp(computer, "1") == 0)
        g_OwnSidesComputerPlayed = 1;
    const char* hostile = std::getenv("TAVIRELO_TEST_LAN_HOSTILE_BALLS");
    if (hostile && std::strcmp(hostile, "1") == 0)
        CGameMaster::sAfterOwnBallPositions = &SendHostileBallPositions;
}
