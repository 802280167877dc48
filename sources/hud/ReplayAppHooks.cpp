// Hands the replay recorder to the application's start-up and shutdown, and
// the LAN's ball-position messages to the recorder.
#include "CReplayMgr.h"

#include <CMainApp.h>
#include <CNetMgr.h>
#include <ControlerTable.h>
#include <CPhysicBallListener.h>
#include <PhysicsSteps.h>
#include <HalTimer.h>
#include <LaunchSet.h>
#include <Platform.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A body that came while this machine was still at an earlier throw (held
// up by a stall, swap or a closed lid): it is judged against the balls as
// they stand at its own throw, once this machine gets there, as its launch
// set waits for it. A peer runs at most a step ahead: one per controller.
// A host holds a body unjudged without passing it on: the others take it
// only once the host has taken it at its throw.
struct HeldBody {
    int32_t controller;
    uint32_t step;
    std::vector<uint8_t> bytes;   // a type id, then the body from its count word
    std::vector<uint8_t> relay;   // host: the whole message, to pass on once taken
};
std::vector<HeldBody> gHeld;

void Forget(int32_t controller)
{
    gHeld.erase(std::remove_if(gHeld.begin(), gHeld.end(),
                               [controller](const HeldBody& held) { return held.controller == controller; }),
                gHeld.end());
}

void Hold(int32_t controller, uint32_t step, const CObjnet& body)
{
    Forget(controller);
    const int at = body.GetPosition();
    HeldBody held{controller, step, std::vector<uint8_t>(4, 0), {}};
    if (body.GetData() && at >= 0 && at <= body.GetSize())
        held.bytes.insert(held.bytes.end(), body.GetData() + at, body.GetData() + body.GetSize());
    if (g_NetMgr.IsHost() && body.GetData())
        held.relay.assign(body.GetData(), body.GetData() + body.GetSize());
    gHeld.push_back(std::move(held));
}

// Checks the body, then rebuilds the replay from it; false when refused.
bool TakeBody(int32_t controller, CObjnet& body)
{
    std::string why;
    if (!gReplayMgr.CheckPositionsBody(body, &why)) {
        PlatLog("Replay: ball positions from controller %d dropped: %s", controller, why.c_str());
        return false;
    }
    bool refused = false;
    gReplayMgr.UnserializePositions(body, &refused);
    return !refused;
}

// At throw `step` of `controller`: a body held for it is judged now. A
// refused one ends the match with the machine it came from, as at its
// arrival.
bool TakeHeldBallsPositions(int32_t controller, uint32_t step)
{
    const auto held = std::find_if(gHeld.begin(), gHeld.end(), [controller](const HeldBody& h) {
        return h.controller == controller;
    });
    if (held == gHeld.end() || held->step > step)
        return true;
    const HeldBody body = std::move(*held);
    gHeld.erase(held);
    if (body.step < step)
        return true;   // of a throw gone by: dropped with its launch set
    CObjnet in;
    in.SetData(body.bytes.data(), int(body.bytes.size()));
    // On the host the body came from its thrower, on a client through the host.
    const int slot = g_NetMgr.IsHost() ? controller - CNetMgr::LAN_CONTROLLER_BASE : 0;
    if (TakeBody(controller, in)) {
        PlatLog("Replay: ball positions from controller %d held until throw %u taken", controller, step);
        if (g_NetMgr.IsHost() && !body.relay.empty()) {
            CObjnet whole;
            whole.SetData(body.relay.data(), int(body.relay.size()));
            g_NetMgr.RelayTakenThrow(slot, whole);
        }
        return true;
    }
    if (slot >= 0 && slot < CNetMgr::SLOT_COUNT)
        g_NetMgr.PartFromRefusedThrow(g_NetMgr.GetSlot(slot));
    return false;
}

NetBodyVerdict ReceiveBallsPositions(int32_t controller, CObjnet& body)
{
    // Checked before the body is read: positions for a controller this match
    // does not have, or a body that does not read whole or would touch more
    // than the match's balls, must not replace the replay of the last throw.
    // A refusal is the one line logged for the message (the host does not
    // pass it on either).
    ControlerEntry& entry = FindControler(controller);
    // Unfilled entries have the undefined type: that is no controller either.
    if (controller == e_undefined || &entry == &g_DummyControler) {
        PlatLog("Replay: ball positions for unknown controller %d dropped", controller);
        return NetBodyVerdict::Dropped;
    }
    // The throw the body belongs to; a machine held up is still at an
    // earlier one, whose balls are not the body's.
    const uint32_t step = ControlerMessageStep(controller);
    const bool ahead = g_NetMgr.InMatch() && step > g_NetMgr.GetStepsPassed();
    // A body our game never makes: its sender's throw will not come whole,
    // and the match cannot go on with it.
    std::string why;
    if (!ahead && !gReplayMgr.CheckPositionsBody(body, &why)) {
        PlatLog("Replay: ball positions from controller %d dropped: %s", controller, why.c_str());
        return NetBodyVerdict::Refused;
    }
    // Only the machine that threw sends the places its throw left: its launch
    // set came first on the same connection and waits for them, once. Any
    // other body (a peer whose turn it is not, a second body for one throw)
    // would replace the places this machine ranks the mene from.
    const bool inFlight = entry.mLaunchSetReceived && entry.mLaunchSetStep == step;
    const bool already = entry.mBallPositionsReceived && entry.mBallPositionsStep == step;
    if (!inFlight || already) {
        PlatLog("Replay: ball positions from controller %d dropped: %s", controller,
                already ? "this throw's places came already" : "it has no throw in flight");
        return NetBodyVerdict::Dropped;
    }
    NetBodyVerdict verdict = NetBodyVerdict::Taken;
    if (ahead) {
        PlatLog("Replay: ball positions from controller %d held: they are of throw %u, this machine is at %u",
                controller, step, g_NetMgr.GetStepsPassed());
        Hold(controller, step, body);
        verdict = NetBodyVerdict::Held;
    } else {
        // Whatever this controller's held body was (one of an earlier
        // match's last throw, say), this throw's places supersede it.
        Forget(controller);
        bool refused = false;
        gReplayMgr.UnserializePositions(body, &refused);
        if (refused)
            return NetBodyVerdict::Refused;
    }
    entry.mBallPositionsReceived = true;
    entry.mBallPositionsStep = step;
    return verdict;
}

void RecordImpact(const CKEMSceneNode* ball, ReplaySound::Kind kind, float gain, float pitch, uint32_t moment)
{
    gReplayMgr.RecordSound(ball, kind, gain, pitch, moment);
}

void RecordRoll(const CKEMSceneNode* ball, ReplayRoll::Kind kind, float gain, float pitch, uint32_t moment)
{
    gReplayMgr.RecordRoll(ball, kind, gain, pitch, moment);
}

void CaptureStep(uint32_t moment)
{
    gReplayMgr.CaptureStep(moment);
}

void InitReplay()
{
    gReplayMgr.mReplaying = false;
    gReplayMgr.mCapturing = false;
    gReplayMgr.mWriteIndex = 0;
    gReplayMgr.Init();
    // Installed here, not at static initialisation: g_NetMgr lives in another
    // file and may be constructed after this one.
    g_NetMgr.GameServices().ballsPositions = &ReceiveBallsPositions;
    LaunchSet::sReplay.takeHeld = &TakeHeldBallsPositions;
    CPhysicBallListener::sImpactPlayed = &RecordImpact;
    CPhysicBallListener::sRollPlayed = &RecordRoll;
    SetPhysicsStepListener(&CaptureStep);
    gHeld.clear();
}

void FreeReplay()
{
    gHeld.clear();
    CPhysicBallListener::sImpactPlayed = nullptr;
    CPhysicBallListener::sRollPlayed = nullptr;
    SetPhysicsStepListener(nullptr);
    gReplayMgr.DeleteAllEntities();
}

bool InstallReplayAppHooks()
{
    CMainAppHooks& hooks = CMainApp::Hooks();
    hooks.initReplay = &InitReplay;
    hooks.freeReplay = &FreeReplay;
    return true;
}

}  // namespace

// Referenced by the link options of the library so that this file is kept.
extern const bool gReplayAppHooksInstalled;
const bool gReplayAppHooksInstalled = InstallReplayAppHooks();
