// A host of a LAN match on loopback receiving ball positions: hostile ones
// refused, never relayed, and bodies ahead of every machine judged first.
#include "ReplayTestUtil.h"

#include <LaunchSet.h>

namespace {

using namespace replaytest;

// The lines the game logged while a test listened.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
void CollectLog(const char* line)
{
    Logged().push_back(line);
}

// Peers of a LAN match on loopback: a host with the game's own receiver
// of ball positions, a client that sends hostile ones for its own throw's
// controller, and a well-behaved client that counts what the host relays.
// Every hostile body is refused by the host, with one log line, reaches no
// other machine and leaves the scene as it was; and its sender's throw will
// never come whole, so the host parts from it: the sender's session ends,
// the other client hears it leave, nobody waits for it. A thrower that
// joins after it sends a genuine body, which is taken, relayed and replayed.
TEST_F(ReplayTest, TheHostRefusesHostileBallPositionsOnceRelaysNothingAndPartsFromTheirSender)
{
    using namespace nettest;
    CMainApp::Hooks().initReplay();
    CKEMSceneNode* target = AddBall("cochonnet", 0.5f);
    CKEMSceneNode* ball = AddBall("boule 1", 1.0f);
    SetUpMatch(gReplayMgr, {target, ball});
    struct Bystander {
        CKEMSceneNode* node;
        Ogre::Vector3 at;
    };
    const std::vector<Bystander> bystanders = {{AddNode("terrain", Ogre::Vector3::ZERO), Ogre::Vector3::ZERO},
                                               {AddNode("terrain_collision", Ogre::Vector3::ZERO), Ogre::Vector3::ZERO},
                                               {AddNode("venue_cam", Ogre::Vector3(0, 8, 14)), Ogre::Vector3(0, 8, 14)}};
    ResetControlers();
    g_ControlerTableFilled = 1;
    ControlerTable[0].mType = e_lan2;   // the throw of the client in slot 1
    ControlerTable[0].mLaunchSetReceived = true;

    ClockNow() = 1000;
    HalSetTimeSource(&TestClock);
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    Node host(port), fair(port);
    ASSERT_TRUE(host.mgr.Init());
    CNetGameDesc desc(kLoopback, host.mgr.GetPort());
    desc.mMaxPlayers = 6;
    // A game is named after its host; a client refuses one without a name.
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(host.mgr.HostGame(desc));
    host.mgr.GameServices().ballsPositions = g_NetMgr.GameServices().ballsPositions;
    static int relayed;
    relayed = 0;
    fair.mgr.GameServices().ballsPositions = [](int32_t, CObjnet&) {
        ++relayed;
        return NetBodyVerdict::Taken;
    };
    // The thrower of slot 1 joins before the other client, and again after
    // each parting.
    std::unique_ptr<Node> thrower;
    auto join = [&](Node& client) {
        ASSERT_TRUE(client.mgr.JoinGame(kLoopback, host.mgr.GetPort(), "peer"));
        ASSERT_TRUE(PumpUntil({&host.mgr, &client.mgr, &fair.mgr}, [&] { return client.listener.Has("login"); }));
        PumpRounds({&host.mgr, &client.mgr, &fair.mgr}, 20);
        ASSERT_EQ(client.mgr.GetOwnIndex(), 1);
    };
    thrower.reset(new Node(port));
    ASSERT_NO_FATAL_FAILURE(join(*thrower));
    ASSERT_TRUE(fair.mgr.JoinGame(kLoopback, host.mgr.GetPort(), "fair"));
    ASSERT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr}, [&] { return fair.listener.Has("login"); }));
    PumpRounds({&host.mgr, &thrower->mgr, &fair.mgr}, 20);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Ogre::Vector3 inside(0.2f, 0.04f, 3.0f);
    auto send = [&](const std::function<void(CObjnet&)>& body) {
        CObjnet& out = thrower->mgr.GetOutgoingMessage();
        out.StartSignature(NETSIG_E_BALLS_POSITIONS);
        out.WriteUInt(1);
        out.WriteInt(e_lan2);
        body(out);
        out.End();
        return thrower->mgr.TCPSendAction(out);
    };
    struct Case {
        const char* what;
        std::function<void(CObjnet&)> body;
    };
    const Case cases[] = {
        {"NaN places", [&](CObjnet& out) {
             out.WriteUInt(2);
             WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(nan, nan, nan), {inside, Ogre::Vector3(nan, 0, 0)});
         }},
        {"places of 1e30", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(1e30f, 0, 0), {Ogre::Vector3(0, 1e30f, 0)});
         }},
        {"the ground's collision node", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "terrain_collision", 1, inside, {inside});
         }},
        {"the venue and its camera", [&](CObjnet& out) {
             out.WriteUInt(0);
             WriteBlock(out, 0, "terrain", 3, Ogre::Vector3(0, -50, 0), {});
             WriteBlock(out, 1, "venue_cam", 3, Ogre::Vector3(0, -50, 0), {});
         }},
        {"one ball of the match only", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 1, "boule 1", 1, inside, {inside});
         }},
        {"a good ball block before a bad one", [&](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "cochonnet", 1, inside, {inside});
             WriteBlock(out, 1, "boule 1", 1, inside, {Ogre::Vector3(0, 0, -1e30f)});
         }},
    };
    PlatSetLogSink(&CollectLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!thrower) {
            thrower.reset(new Node(port));
            ASSERT_NO_FATAL_FAILURE(join(*thrower));
        }
        Logged().clear();
        host.listener.events.clear();
        fair.listener.events.clear();
        ASSERT_TRUE(send(c.body));
        EXPECT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr},
                              [&] { return !thrower->mgr.IsConnected() && fair.listener.Has("left:1"); }));
        PumpRounds({&host.mgr, &thrower->mgr, &fair.mgr}, 20);
        int drops = 0, partings = 0;
        for (const std::string& line : Logged()) {
            drops += line.find("dropped") != std::string::npos;
            partings += line.find("the match with it ends") != std::string::npos;
        }
        EXPECT_EQ(drops, 1);
        EXPECT_EQ(partings, 1);
        EXPECT_EQ(relayed, 0);
        EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);
        // Every machine of the match hears that the thrower is gone.
        EXPECT_EQ(host.listener.Count("refused:1"), 1);
        EXPECT_EQ(host.listener.Count("left:1"), 1);
        EXPECT_FALSE(thrower->mgr.IsConnected()) << "the refused sender's session goes on";
        EXPECT_TRUE(thrower->listener.Has("hostlost"));
        EXPECT_TRUE(fair.mgr.IsConnected());
        EXPECT_FALSE(fair.mgr.GetSlot(1).mActive);
        thrower.reset();
    }
    PlatSetLogSink(nullptr);

    // A genuine thrower's places come through, to every machine.
    thrower.reset(new Node(port));
    ASSERT_NO_FATAL_FAILURE(join(*thrower));
    ASSERT_TRUE(send([&](CObjnet& out) {
        out.WriteUInt(2);
        WriteBlock(out, 0, "cochonnet", 1, inside, {inside, inside});
        WriteBlock(out, 1, "boule 1", 1, Ogre::Vector3(-0.3f, 0.04f, 2.0f),
                   {Ogre::Vector3(-0.29f, 0.04f, 2.01f), Ogre::Vector3(-0.3f, 0.04f, 2.0f)});
    }));
    EXPECT_TRUE(PumpUntil({&host.mgr, &thrower->mgr, &fair.mgr}, [] { return relayed == 1; }));
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    EXPECT_TRUE(thrower->mgr.IsConnected());
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    for (uint32_t t = 0; gReplayMgr.Replay(t); t += 8)
        updateSceneGraph();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_TRUE(WorldPosition(ball).positionEquals(Ogre::Vector3(-0.3f, 0.04f, 2.0f), 1e-4f));
    for (const Bystander& b : bystanders) {
        SCOPED_TRACE(b.node->getName());
        EXPECT_TRUE(b.node->IsVisible());
        EXPECT_EQ(WorldPosition(b.node), b.at);
    }
    HalSetTimeSource(nullptr);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A client that sends its step's signal, its launch set and its body in one
// burst is ahead of every machine, its host included. The host passes on no
// body it has not judged: it holds it, unseen by the others, until it
// reaches that throw, then takes it and passes it on, or refuses it and
// parts from its sender alone. The other client stays with its host.
TEST_F(ReplayTest, ABodyAheadOfEveryMachineIsJudgedByTheHostBeforeAnyOtherMachineSeesIt)
{
    using namespace nettest;
    CMainApp::Hooks().initReplay();
    SetUpMatch(gReplayMgr, {AddBall("cochonnet", 0.5f), AddBall("boule 1", 1.0f)});
    ResetControlers();
    g_ControlerTableFilled = 1;
    ControlerEntry& entry = ControlerTable[0];
    entry.mType = e_lan2;   // the throw of the client in slot 1

    // This process's own manager is the host: the receiver reads its steps.
    const uint16_t port = FindFreePortPair();
    ASSERT_NE(port, 0);
    const uint16_t savedPort = g_NetMgr.GetBasePort();
    g_NetMgr.SetBasePort(port);
    ASSERT_TRUE(g_NetMgr.Init());
    Recorder hostHeard;
    g_NetMgr.SetListener(&hostHeard);
    CNetGameDesc desc(kLoopback, g_NetMgr.GetPort());
    desc.mMaxPlayers = 6;
    NetCopyName(desc.mName, "host");
    ASSERT_TRUE(g_NetMgr.HostGame(desc));
    static int relayed;
    relayed = 0;
    Node thrower(port), fair(port);
    fair.mgr.GameServices().ballsPositions = [](int32_t, CObjnet&) {
        ++relayed;
        return NetBodyVerdict::Taken;
    };
    std::vector<CNetMgr*> all{&g_NetMgr, &thrower.mgr, &fair.mgr};
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int round = 0; round < 3000; ++round) {
            for (CNetMgr* m : all)
                m->Manage();
            if (done())
                return true;
            usleep(1000);
        }
        return false;
    };
    ASSERT_TRUE(thrower.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "peer"));
    ASSERT_TRUE(pumpUntil([&] { return thrower.listener.Has("login"); }));
    ASSERT_EQ(thrower.mgr.GetOwnIndex(), 1);
    ASSERT_TRUE(fair.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "fair"));
    ASSERT_TRUE(pumpUntil([&] { return fair.listener.Has("login") && thrower.mgr.GetPlayerCount() == 3; }));

    const Ogre::Vector3 inside(0.2f, 0.04f, 3.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "a body with NaN places" : "an honest body sent at once");
        relayed = 0;
        for (CNetMgr* m : all)
            m->BeginMatch();
        // The burst: the thrower's signal of the next throw, its launch set
        // (as the game's receiver marks it), then its places.
        thrower.mgr.SendNextStepSignal();
        entry.mLaunchSetReceived = true;
        entry.mLaunchSetStep = 1;
        entry.mBallPositionsReceived = false;
        CObjnet& out = thrower.mgr.GetOutgoingMessage();
        out.StartSignature(NETSIG_E_BALLS_POSITIONS);
        out.WriteUInt(1);
        out.WriteInt(e_lan2);
        out.WriteUInt(2);
        WriteBlock(out, 0, "cochonnet", 1, inside, {inside, inside});
        WriteBlock(out, 1, "boule 1", 1, lies ? Ogre::Vector3(nan, nan, nan) : Ogre::Vector3(-0.3f, 0.04f, 2.0f),
                   {Ogre::Vector3(-0.29f, 0.04f, 2.01f), Ogre::Vector3(-0.3f, 0.04f, 2.0f)});
        out.End();
        ASSERT_TRUE(thrower.mgr.TCPSendAction(out));
        ASSERT_TRUE(pumpUntil([&] { return entry.mBallPositionsReceived; }));
        for (int round = 0; round < 30; ++round)
            for (CNetMgr* m : all)
                m->Manage();
        EXPECT_EQ(relayed, 0) << "passed on before the host judged it";
        EXPECT_FALSE(fair.listener.Has("hostlost"));

        // Every machine comes to the throw; the host reaches it and judges.
        g_NetMgr.SendNextStepSignal();
        fair.mgr.SendNextStepSignal();
        ASSERT_TRUE(pumpUntil([&] { return g_NetMgr.TakeNextStep(); }));
        EXPECT_EQ(LaunchSet::sReplay.takeHeld(e_lan2, 1), !lies);
        if (lies) {
            ASSERT_TRUE(pumpUntil([&] { return fair.listener.Has("left:1") && !thrower.mgr.IsConnected(); }));
            EXPECT_EQ(hostHeard.Count("refused:1"), 1);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return relayed == 1; }));
            EXPECT_TRUE(thrower.mgr.IsConnected());
        }
        for (int round = 0; round < 30; ++round)
            for (CNetMgr* m : all)
                m->Manage();
        EXPECT_EQ(relayed, lies ? 0 : 1);
        EXPECT_TRUE(fair.mgr.IsConnected()) << "the honest client stays with its host";
        EXPECT_FALSE(fair.listener.Has("hostlost"));
        for (CNetMgr* m : all)
            m->EndMatch();
    }
    g_NetMgr.SetListener(nullptr);
    g_NetMgr.Shutdown();
    g_NetMgr.SetBasePort(savedPort);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

}  // namespace
