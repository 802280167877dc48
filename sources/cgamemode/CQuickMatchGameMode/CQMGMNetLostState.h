// State 9: the LAN connection ended. Says so, and why (the connection was
// lost, or this machine refused a peer's throw and parted from it), and
// waits for "ButtonValid" (a few seconds when nobody plays at this machine);
// then the main menu.
#pragma once

#include "CQMGMState.h"

#include <cstdint>

class CQMGMNetLostState : public CQMGMState {
public:
    // The language keys of the reasons shown.
    static constexpr const char* kConnectionLostKey = "LAN_DISCONNECT";
    static constexpr const char* kThrowRefusedKey = "LAN_THROW_REFUSED";

    void OnEnter(int previousStateId) override;
    void Update() override;
    // The reason the next entry shows (a language key; null: the connection was lost).
    void SetReason(const char* reasonKey) { mReasonKey = reasonKey ? reasonKey : kConnectionLostKey; }
    const char* GetReason() const { return mReasonKey; }

private:
    uint32_t mEnteredAt = 0;   // the clock's ms at the entry
    const char* mReasonKey = kConnectionLostKey;
};
