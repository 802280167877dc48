// The LAN receiver of ball positions: the controller and the body checked
// first, once a throw from the thrower, and bodies held for a throw this
// machine has not reached.
#include "ReplayTestUtil.h"

#include <LaunchSet.h>

namespace {

using namespace replaytest;

// The LAN receiver of ball positions: a body for a controller the match does
// not have, or one that does not read whole, leaves the last throw's replay
// and the controller's flag alone.
TEST_F(ReplayTest, TheNetworkReceiverChecksTheControllerAndTheBodyFirst)
{
    CMainApp::Hooks().initReplay();
    ASSERT_NE(g_NetMgr.GameServices().ballsPositions, nullptr);
    SetUpMatch(gReplayMgr, {AddBall("x", 0)});
    AddNode("terrain_collision", Ogre::Vector3::ZERO);
    ResetControlers();
    ControlerTable[0].mType = e_lan2;
    ControlerTable[0].mLaunchSetReceived = true;   // its throw is in flight
    auto message = [](int32_t controller, bool whole, const char* name = "x") {
        auto m = std::make_unique<CObjnet>();
        m->Start(kTypeId);
        m->WriteUInt(1);
        m->WriteInt(controller);
        m->WriteUInt(2);
        WriteBlock(*m, 0, name, 3.0f, {1, 1});
        if (!whole)
            m->WriteByte(0);   // a second block cut short
        m->End();
        m->Rewind();
        m->ReadUInt();
        m->ReadInt();
        return m;
    };
    auto good = message(e_lan2, true);
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan2, *good), NetBodyVerdict::Taken);
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    ControlerTable[0].mBallPositionsReceived = false;
    ASSERT_EQ(gReplayMgr.mEntities.GetCount(), 1);

    // A body for no controller of the match is only dropped; a body the game
    // never makes is refused, which ends the match with its sender.
    struct Case {
        const char* what;
        int32_t controller;
        bool whole;
        const char* name;
        NetBodyVerdict verdict;
    };
    for (const Case& c : {Case{"unknown controller", e_lan5, true, "x", NetBodyVerdict::Dropped},
                          Case{"unfilled controller", e_undefined, true, "x", NetBodyVerdict::Dropped},
                          Case{"body cut short", e_lan2, false, "x", NetBodyVerdict::Refused},
                          Case{"the ground's node", e_lan2, true, "terrain_collision", NetBodyVerdict::Refused}}) {
        SCOPED_TRACE(c.what);
        auto bad = message(c.controller, c.whole, c.name);
        EXPECT_EQ(g_NetMgr.GameServices().ballsPositions(c.controller, *bad), c.verdict);
        EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);
        EXPECT_EQ(gReplayMgr.mEntities.GetCount(), 1);
        EXPECT_EQ(gReplayMgr.mWriteIndex, 2u);
    }
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A well-formed body is taken only from the machine that threw, once a
// throw: another peer's body sent at any time, or a second body for the same
// throw, would replace the places this machine ranks the mene from.
TEST_F(ReplayTest, BallPositionsAreTakenOnlyFromTheThrowerAndOnceAThrow)
{
    CMainApp::Hooks().initReplay();
    SetUpMatch(gReplayMgr, {AddBall("x", 0)});
    ResetControlers();
    ControlerTable[0].mType = e_lan2;   // throws now
    ControlerTable[1].mType = e_lan3;   // waits for its turn
    auto body = [](int32_t controller, float z) {
        auto m = std::make_unique<CObjnet>();
        m->Start(kTypeId);
        m->WriteUInt(1);
        m->WriteInt(controller);
        m->WriteUInt(1);
        WriteBlock(*m, 0, "x", 1, Ogre::Vector3(0.1f, 0.04f, z), {Ogre::Vector3(0.1f, 0.04f, z)});
        m->End();
        m->Rewind();
        m->ReadUInt();
        m->ReadInt();
        return m;
    };
    auto take = [](int32_t controller, CObjnet& m) { return g_NetMgr.GameServices().ballsPositions(controller, m); };

    // Nobody has thrown yet: nothing is taken.
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 2.0f)), NetBodyVerdict::Dropped);
    EXPECT_FALSE(ControlerTable[0].mBallPositionsReceived);

    ControlerTable[0].mLaunchSetReceived = true;
    EXPECT_EQ(take(e_lan3, *body(e_lan3, 4.0f)), NetBodyVerdict::Dropped) << "a peer whose turn it is not";
    EXPECT_FALSE(ControlerTable[1].mBallPositionsReceived);
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 2.0f)), NetBodyVerdict::Taken);
    EXPECT_TRUE(ControlerTable[0].mBallPositionsReceived);
    EXPECT_EQ(take(e_lan2, *body(e_lan2, 5.0f)), NetBodyVerdict::Dropped) << "a second body for the same throw";

    // What is replayed is the thrower's one body.
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[0]->GetNode()).z, 2.0f, 1e-4f);
    gReplayMgr.DeleteAllEntities();
    ResetControlers();
}

// A machine held up (a stall, swap, a closed lid) is still at its own
// throw when the next thrower's body comes: the body is held until this
// machine reaches that throw and judged against the balls as they stand
// there, as its launch set waits for it. A body that lies at its own throw
// is refused then, and the recorder keeps what it held.
// This machine alone in a match stands for a LAN peer, one throw behind
// another machine's: its signal of the next throw sent, the throw not yet
// passed, controller 0 the other machine's. Whatever a test's assertions
// do, the match, the recorder and the controllers are left as they were
// found: a failing test leaves nothing to the next.
class PeerMatch {
public:
    PeerMatch() : mSavedState(g_NetMgr.mState)
    {
        g_NetMgr.mState = CNetMgr::e_connected;
        g_NetMgr.BeginMatch();
        g_NetMgr.SendNextStepSignal();
        mStarted = g_NetMgr.TakeNextStep();
        g_NetMgr.SendNextStepSignal();
        ResetControlers();
        ControlerTable[0].mType = e_lan1;
    }
    ~PeerMatch()
    {
        g_NetMgr.EndMatch();
        g_NetMgr.mState = mSavedState;
        gReplayMgr.DeleteAllEntities();
        ResetControlers();
        if (CMainApp::Hooks().freeReplay)
            CMainApp::Hooks().freeReplay();
    }
    PeerMatch(const PeerMatch&) = delete;
    PeerMatch& operator=(const PeerMatch&) = delete;
    bool Started() const { return mStarted && g_NetMgr.GetStepsPassed() == 1u; }

private:
    int32_t mSavedState;
    bool mStarted = false;
};

// The ball-position body of throw 1 by controller e_lan1 as it arrives, ball
// 1 left at z, ball 2 in play or waiting.
std::unique_ptr<CObjnet> PeerBody(bool thirdInPlay, float z = 3.0f)
{
    auto m = std::make_unique<CObjnet>();
    m->Start(kTypeId);
    m->WriteUInt(1);
    m->WriteInt(e_lan1);
    m->WriteUInt(1);
    const Ogre::Vector3 x(0, 0.04f, 0), y(0.5f, 0.04f, z), w(2, 0.04f, 0);
    WriteBlock(*m, 0, "x", CBall::STATE_LAUNCHED, x, {x});
    WriteBlock(*m, 1, "y", CBall::STATE_LAUNCHED, y, {y});
    WriteBlock(*m, 2, "z", thirdInPlay ? CBall::STATE_LAUNCHED : CBall::STATE_NONE, w, {w});
    m->End();
    m->Rewind();
    m->ReadUInt();
    m->ReadInt();
    return m;
}

TEST_F(ReplayTest, ABodyAheadOfThisMachineIsJudgedAtItsOwnThrow)
{
    CMainApp::Hooks().initReplay();
    PeerMatch match;
    ASSERT_TRUE(match.Started());
    ASSERT_NE(LaunchSet::sReplay.takeHeld, nullptr);
    SetUpMatch(gReplayMgr, {AddBall("x", 0), AddBall("y", 1), AddBall("z", 2)});
    // Ball 0 was this machine's throw; the next launches ball 1; ball 2 waits.
    int current = 0;
    gReplayMgr.SetKnownBalls([&current] {
        CReplayMgr::KnownBalls known;
        known.states = {CBall::STATE_LAUNCHED, CBall::STATE_NONE, CBall::STATE_NONE};
        known.thrown = current;
        return known;
    });
    ControlerEntry& entry = ControlerTable[0];
    const uint32_t next = ControlerMessageStep(e_lan1);
    ASSERT_EQ(next, 2u);

    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "a ball still waiting claimed in play" : "the next throw's honest body");
        current = 0;
        entry.mLaunchSetReceived = true;
        entry.mLaunchSetStep = next;
        entry.mBallPositionsReceived = false;
        const uint32_t heldBefore = gReplayMgr.mWriteIndex;
        ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(lies)), NetBodyVerdict::Held);
        EXPECT_TRUE(entry.mBallPositionsReceived);
        EXPECT_EQ(entry.mBallPositionsStep, next);
        EXPECT_EQ(gReplayMgr.mWriteIndex, heldBefore) << "read before its throw";
        // This machine reaches the throw: its referee's current ball is the
        // one the body launches.
        current = 1;
        EXPECT_EQ(LaunchSet::sReplay.takeHeld(e_lan1, next), !lies);
        EXPECT_EQ(gReplayMgr.mWriteIndex, lies ? heldBefore : 1u);
        // Asked again for the same throw, nothing is held any more.
        EXPECT_TRUE(LaunchSet::sReplay.takeHeld(e_lan1, next));
    }
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[1]->GetNode()).z, 3.0f, 1e-4f) << "the honest body is what is replayed";
}

// A body held for a throw this machine had not reached (an earlier match's
// last throw, say) is superseded by the controller's body that comes for
// that throw once this machine is there: reaching the throw takes nothing
// held, and the places replayed are the later body's.
TEST_F(ReplayTest, AThrowsOwnBodySupersedesOneHeldForIt)
{
    CMainApp::Hooks().initReplay();
    PeerMatch match;
    ASSERT_TRUE(match.Started());
    SetUpMatch(gReplayMgr, {AddBall("x", 0), AddBall("y", 1), AddBall("z", 2)});
    gReplayMgr.SetKnownBalls([] {
        CReplayMgr::KnownBalls known;
        known.states = {CBall::STATE_LAUNCHED, CBall::STATE_NONE, CBall::STATE_NONE};
        known.thrown = 1;
        return known;
    });
    ControlerEntry& entry = ControlerTable[0];
    const uint32_t next = ControlerMessageStep(e_lan1);
    entry.mLaunchSetReceived = true;
    entry.mLaunchSetStep = next;
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(false, 3.0f)), NetBodyVerdict::Held);
    ASSERT_EQ(gReplayMgr.mWriteIndex, 0u) << "held, not read";
    // This machine reaches the throw before the held body is asked for, and
    // a body for it comes now: read at once.
    ASSERT_TRUE(g_NetMgr.TakeNextStep());
    ASSERT_EQ(g_NetMgr.GetStepsPassed(), next);
    entry.mBallPositionsReceived = false;
    ASSERT_EQ(g_NetMgr.GameServices().ballsPositions(e_lan1, *PeerBody(false, 5.0f)), NetBodyVerdict::Taken);
    ASSERT_EQ(gReplayMgr.mWriteIndex, 1u);
    EXPECT_TRUE(LaunchSet::sReplay.takeHeld(e_lan1, next));
    gReplayMgr.StartReplay(0);
    gReplayMgr.TakeReceivedState();
    gReplayMgr.ApplyFinalState(Balls());
    updateSceneGraph();
    EXPECT_NEAR(WorldPosition(mBalls[1]->GetNode()).z, 5.0f, 1e-4f) << "the held body replaced the throw's own";
}

}  // namespace
