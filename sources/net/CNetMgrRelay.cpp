#include "CNetMgr.h"

#include "CNetMgrInternal.h"

#include <HalNet.h>
#include <HalTimer.h>
#include <Platform.h>

#include <cmath>
#include <initializer_list>

namespace {

// Every value of a throw (metres, degrees, speeds, balance, spin) is far
// below this; NaN, infinities and huge numbers would end in the physics or
// the scene graph of every machine.
constexpr float kThrowValueLimit = 1.0e5f;
bool ThrowValuesSane(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v) || std::fabs(v) > kThrowValueLimit)
            return false;
    return true;
}

}  // namespace

// ============================================================================
// The throw's messages: checked, given to the game, relayed by the host
// ============================================================================

void CNetMgr::PartFromRefusedThrow(CNetClient& slot) {
    // Closing the connection is what every build reads as the end of the
    // match: the peer's match stops as on a lost connection, and a host
    // tells its other clients that the peer left. A client that refused its
    // host's relay leaves the session, and the host hears it go.
    NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => REFUSED throw, parting", slot.mId);
    PlatLog("CNetMgr: %s %d sent a throw this game cannot play; the match with it ends", mHost ? "client" : "host",
            slot.mId);
    if (mListener)
        mListener->OnThrowRefused(slot.mId);
    if (slot.mActive)
        slot.Desactivate();
}

bool CNetMgr::RelayTakenThrow(int fromSlot, const CObjnet& message) {
    if (!mHost || fromSlot <= 0 || fromSlot >= SLOT_COUNT || !mSlots[fromSlot]->mActive)
        return false;
    return TCPSendActionToOthers(*mSlots[fromSlot], message);
}

void CNetMgr::OnThrowMessage(CNetClient& slot, CObjnet& message, uint32_t typeId) {
    message.ReadUInt();   // the sender's slot id, informational
    const int32_t controller = message.ReadInt();
    if (message.IsFailed()) {
        DropMalformed(slot, "throw");
        return;
    }
    // A player throws for its own controller only, never for the host's,
    // another player's or the computer's.
    if (mHost && int64_t(controller) != int64_t(slot.mId) + LAN_CONTROLLER_BASE) {
        RefuseNotOwned(slot, "throw message for a controller it does not own", controller);
        return;
    }
    bool accepted = false;
    switch (typeId) {
    case OBJECT_CNETCLIENT_E_SHOOT_PARAMS: {
        NetShootParams v;
        v.presetShootingAngle = message.ReadFloat();
        v.presetUnbalance = message.ReadFloat();
        v.presetBalanceGoAndBack = message.ReadUInt();
        v.presetPower = message.ReadFloat();
        v.power = message.ReadFloat();
        v.speed = message.ReadFloat();
        v.shootingAngle = message.ReadFloat();
        v.balance = message.ReadFloat();
        // A message cut short would store half-read values on every machine.
        if (message.IsFailed()) {
            DropMalformed(slot, "e_shoot_params");
            return;
        }
        if (!ThrowValuesSane({v.presetShootingAngle, v.presetUnbalance, v.presetPower, v.power, v.speed,
                              v.shootingAngle, v.balance})) {
            RefuseNotOwned(slot, "throw message with values out of range", controller);
            return;
        }
        accepted = mGameServices.shootParams && mGameServices.shootParams(controller, v);
        break;
    }
    case OBJECT_CNETCLIENT_E_SHOOT_OPTIONS: {
        NetShootOptions v;
        v.angle = message.ReadFloat();
        v.playerIndex = message.ReadUInt();
        v.throwMode = message.ReadUInt();
        v.ballEffect = message.ReadUInt();
        v.aimX = message.ReadFloat();
        v.aimY = message.ReadFloat();
        v.aimZ = message.ReadFloat();
        v.fatigue = message.ReadInt();
        v.stress = message.ReadInt();
        v.ballsLeft = message.ReadUInt();
        if (message.IsFailed()) {
            DropMalformed(slot, "e_shoot_options2");
            return;
        }
        if (!ThrowValuesSane({v.angle, v.aimX, v.aimY, v.aimZ})) {
            RefuseNotOwned(slot, "throw message with values out of range", controller);
            return;
        }
        accepted = mGameServices.shootOptions && mGameServices.shootOptions(controller, v);
        break;
    }
    case OBJECT_CNETCLIENT_E_LAUNCHSET: {
        NetLaunchSet v;
        for (float& value : v.values)
            value = message.ReadFloat();
        if (message.IsFailed()) {
            DropMalformed(slot, "e_launchset");
            return;
        }
        if (!ThrowValuesSane({v.values[0], v.values[1], v.values[2], v.values[3], v.values[4], v.values[5]})) {
            RefuseNotOwned(slot, "throw message with values out of range", controller);
            return;
        }
        accepted = mGameServices.launchSet && mGameServices.launchSet(controller, v);
        break;
    }
    default: {
        // The body belongs to the replay manager, which reads it itself.
        const NetBodyVerdict verdict =
            mGameServices.ballsPositions ? mGameServices.ballsPositions(controller, message) : NetBodyVerdict::Dropped;
        if (verdict == NetBodyVerdict::Refused) {
            PartFromRefusedThrow(slot);
            return;
        }
        if (verdict == NetBodyVerdict::Held) {
            // Nobody else sees it before this machine has judged it.
            NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => ball positions for controller %d held", slot.mId,
                     controller);
            return;
        }
        accepted = verdict == NetBodyVerdict::Taken;
        break;
    }
    }
    if (!accepted) {
        // Not passed on either: the other machines would only apply it blindly.
        // The game logs why it refused the message; here it is only traced.
        NetTrace("CNetMgr::_OnTCPCObjnetReceived(from=%d) => throw message for controller %d dropped", slot.mId,
                 controller);
        return;
    }
    if (mHost && slot.mActive)
        TCPSendActionToOthers(slot, message);
}
