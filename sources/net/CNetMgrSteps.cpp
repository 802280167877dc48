#include "CNetMgr.h"

#include "CNetMgrInternal.h"

#include <HalNet.h>
#include <HalTimer.h>
#include <Platform.h>

using netmgr::Elapsed;
using netmgr::ValidSlotIndex;

// ============================================================================
// The steps of a LAN match
// ============================================================================

void CNetMgr::BeginMatch() {
    mInMatch = true;
    ++mMatchSerial;
    mMatchPlayers = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (mSlots[i]->IsPlayer() || i == mOwnIndex)
            mMatchPlayers |= 1u << i;
    for (uint32_t& steps : mStepsSignalled)
        steps = 0;
    mStepsPassed = 0;
    mHostSignalsTaken = mHostSignalsReceived = 0;
    // A match begins unpaused: a pause this machine held in the match
    // before is said again by the match that takes it over.
    mMatchPaused = false;
    for (uint32_t& tick : mPausedWordTick)
        tick = 0;
    // Whatever came before the start (a lobby's signals) counts for nothing.
    mHostSignalQueue = 0;
    mClientSignalQueue = 0;
    NetTrace("CNetMgr::BeginMatch() => match %u, players 0x%02x", mMatchSerial, mMatchPlayers);
}

void CNetMgr::EndMatch() {
    mInMatch = false;
    mMatchPlayers = 0;
    mMatchPaused = false;
    for (uint32_t& tick : mPausedWordTick)
        tick = 0;
    mHostSignalQueue = 0;
    mClientSignalQueue = 0;
}

uint32_t CNetMgr::GetStepsSignalled(int slot) const {
    return ValidSlotIndex(slot) ? mStepsSignalled[slot] : 0;
}

void CNetMgr::CountPendingSignals() {
    int32_t pending = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if ((mMatchPlayers & (1u << i)) && mStepsSignalled[i] > mStepsPassed)
            pending += int32_t(mStepsSignalled[i] - mStepsPassed);
    mClientSignalQueue = pending;
}

void CNetMgr::SendNextStepSignal() {
    if (!mInMatch || !ValidSlotIndex(mOwnIndex)) {
        NetTrace("CNetMgr::SendNextStepSignal() => not sent, no match");
        return;
    }
    // One signal a step: the peers would take a second for the next step.
    if (mStepsSignalled[mOwnIndex] > mStepsPassed) {
        NetTrace("CNetMgr::SendNextStepSignal() => step %u already signalled", mStepsPassed + 1);
        return;
    }
    mOutgoing.StartSignature(NETSIG_E_NEXT_STEP_SIGNAL_CLIENTS);
    mOutgoing.WriteUInt(uint32_t(mOwnIndex));
    mOutgoing.End();
    TCPSendAction(mOutgoing);
    ++mStepsSignalled[mOwnIndex];
    CountPendingSignals();
    NetTrace("QueueNextStepSignalFromClients()=>  queue=%d", mClientSignalQueue);
}

bool CNetMgr::TakeNextStep() {
    if (!mInMatch)
        return false;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (!(mMatchPlayers & (1u << i)))
            continue;
        // A machine gone since the start holds nobody up.
        if (i != mOwnIndex && !mSlots[i]->IsPlayer())
            continue;
        if (mStepsSignalled[i] <= mStepsPassed)
            return false;
    }
    ++mStepsPassed;
    CountPendingSignals();
    return true;
}

uint32_t CNetMgr::GetMachinesAwaited() const {
    if (!mInMatch)
        return 0;
    uint32_t awaited = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (i != mOwnIndex && (mMatchPlayers & (1u << i)) && mSlots[i]->IsPlayer() && mStepsSignalled[i] <= mStepsPassed)
            awaited |= 1u << i;
    return awaited;
}

int CNetMgr::PartFromAwaitedMachines(bool evenOverOthers, uint32_t spared) {
    const uint32_t awaited = GetMachinesAwaited() & ~spared;
    if (awaited == 0)
        return 0;
    if (!mHost) {
        if (!(awaited & 1u) && !evenOverOthers)
            return 0;
        PlatLog("CNetMgr: step %u still awaits machines 0x%02x; this client leaves its host", mStepsPassed + 1,
                unsigned(awaited));
        mSlots[0]->Desactivate();   // the session ends with it
        return 1;
    }
    int parted = 0;
    for (int i = 1; i < SLOT_COUNT; ++i) {
        if (!(awaited & (1u << i)))
            continue;
        PlatLog("CNetMgr: client %d has not come to step %u; parted from as a machine that left", i, mStepsPassed + 1);
        mSlots[i]->Desactivate();
        ++parted;
    }
    return parted;
}

void CNetMgr::SetMatchPaused(bool paused) {
    if (paused == mMatchPaused)
        return;
    mMatchPaused = paused;
    NetTrace("CNetMgr::SetMatchPaused(%d)", paused ? 1 : 0);
    if (paused && mInMatch && mState == e_connected)
        SendPausedWord(Now());
}

void CNetMgr::SendPausedWord(uint32_t now) {
    mPausedWordStamp = now;
    if (!ValidSlotIndex(mOwnIndex))
        return;
    mOutgoing.StartSignature(NETSIG_E_MATCH_PAUSED);
    mOutgoing.WriteUInt(uint32_t(mOwnIndex));
    mOutgoing.WriteUInt(mStepsSignalled[mOwnIndex]);
    mOutgoing.End();
    TCPSendAction(mOutgoing);
}

uint32_t CNetMgr::GetPausedWordAge(int slot) const {
    if (!ValidSlotIndex(slot) || mPausedWordTick[slot] == 0)
        return UINT32_MAX;
    return Now() - mPausedWordTick[slot];
}

void CNetMgr::OnMatchPaused(CNetClient& slot, CObjnet& message) {
    const uint32_t sender = message.ReadUInt();
    const uint32_t steps = message.ReadUInt();
    if (message.IsFailed()) {
        DropMalformed(slot, "e_match_paused");
        return;
    }
    // A word that comes as a match ends, or from a machine back in its lobby,
    // spares nobody.
    if (!mInMatch)
        return;
    // The same ownership as a step's signal: a machine speaks for itself.
    const bool own = mHost ? sender == uint32_t(slot.mId) : slot.mId == 0 && sender != uint32_t(mOwnIndex);
    if (!own || !ValidSlotIndex(sender) || !(mMatchPlayers & (1u << sender))) {
        RefuseNotOwned(slot, "pause word for a machine not its own or not in the match", sender);
        return;
    }
    // Only a word about the step this machine awaits it at: one said at an
    // earlier step, or in the match before, spares it nowhere.
    if (steps != mStepsSignalled[sender]) {
        NetTrace("CNetMgr::OnMatchPaused(from=%u) => at step %u, not %u: ignored", sender, steps,
                 mStepsSignalled[sender]);
        return;
    }
    const uint32_t now = Now();
    if (mPausedWordTick[sender] != 0 && !Elapsed(mPausedWordTick[sender], PAUSED_WORD_MIN_GAP_MS, now))
        return;
    if (mPausedWordTick[sender] == 0)
        PlatLog("CNetMgr: machine %u holds the pause at step %u", sender, steps + 1);
    mPausedWordTick[sender] = now ? now : 1;
    if (mHost)
        TCPSendActionToOthers(slot, message);
}

bool CNetMgr::TakeHostSignal() {
    if (!mInMatch || mHostSignalsReceived <= mHostSignalsTaken)
        return false;
    ++mHostSignalsTaken;
    mHostSignalQueue = int32_t(mHostSignalsReceived - mHostSignalsTaken);
    return true;
}

void CNetMgr::OnNextStepSignal(CNetClient& slot, CObjnet& message, bool fromHost) {
    const uint32_t sender = message.ReadUInt();
    if (message.IsFailed()) {
        DropMalformed(slot, fromHost ? "e_next_step_signal_host" : "e_next_step_signal_clients");
        return;
    }
    if (!mInMatch) {
        RefuseNotOwned(slot, "next-step signal outside a match", sender);
        return;
    }
    if (fromHost) {
        // The host's signal reaches the clients only, and from the host only.
        if (mHost || slot.mId != 0 || sender != 0) {
            RefuseNotOwned(slot, "host's next-step signal not from the host", sender);
            return;
        }
        // The host signals the end of a throw once, and cannot start the next
        // throw's before this machine has taken this one's.
        if (mHostSignalsReceived > mHostSignalsTaken) {
            RefuseNotOwned(slot, "host's next-step signal ahead of the match", sender);
            return;
        }
        ++mHostSignalsReceived;
        mHostSignalQueue = int32_t(mHostSignalsReceived - mHostSignalsTaken);
        NetTrace("QueueNextStepSignalFromHost()=>  Queue=%d", mHostSignalQueue);
        return;
    }
    // A machine signals for itself (a client's own connection on the host; a
    // client hears every other machine through the host), and only a machine
    // that plays the match.
    const bool own = mHost ? sender == uint32_t(slot.mId) : slot.mId == 0 && sender != uint32_t(mOwnIndex);
    if (!own || !ValidSlotIndex(sender) || !(mMatchPlayers & (1u << sender))) {
        RefuseNotOwned(slot, "next-step signal for a machine not its own or not in the match", sender);
        return;
    }
    // No machine passes a step before this one has signalled it: a signal
    // further ahead is not a step of this match.
    if (mStepsSignalled[sender] >= mStepsSignalled[mOwnIndex] + STEPS_AHEAD_MAX) {
        RefuseNotOwned(slot, "next-step signal ahead of the match", sender);
        return;
    }
    ++mStepsSignalled[sender];
    CountPendingSignals();
    NetTrace("QueueNextStepSignalFromClients()=>  queue=%d", mClientSignalQueue);
    if (mHost)
        TCPSendActionToOthers(slot, message);
}
