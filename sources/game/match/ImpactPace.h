// How often and how many at once the game plays its impact sounds (landings,
// knocks, the wall): one ball's knocks spaced, and no more sounding together
// than the game's loudest impacts two at once. The thrower's contact
// listeners keep it as they play; a LAN peer holds the thrower's sounds to it
// and leaves out what it refuses, so the others hear what the thrower heard
// and never more.
#pragma once

#include <cstdint>
#include <vector>

class ImpactPace {
public:
    // One ball's knocks are further apart than this: a knock is reported on
    // several steps and by both balls.
    static constexpr uint32_t KNOCK_INTERVAL_MS = 50;
    // Impacts started closer than this are heard as one blow: their gains
    // together stay within AT_ONCE_GAINS times the loudest impact (a full
    // knock over a full landing).
    static constexpr uint32_t AT_ONCE_MS = 50;
    static constexpr float AT_ONCE_GAINS = 2.0f;
    // An impact's sample lasts under OVERLAP_MS at the lowest pitch the game
    // gives it; what overlaps so stays within OVERLAP_GAINS times the
    // loudest. A shot into a cluster makes seven or eight impacts within
    // 150 ms summing past two loudest; what the two bounds let through, at
    // any spacing, is no louder over any 50 ms than two loudest at once
    // (the samples fade by half within 20 ms).
    static constexpr uint32_t OVERLAP_MS = 250;
    static constexpr float OVERLAP_GAINS = 3.0f;

    // The loudest impact the game plays, of any kind, at the tuning's levels.
    static float Loudest();

    // An impact of `ball` (any key that tells the balls apart) at `now` ms
    // (its moment on the game time: the physics step of its contact, or the
    // moment a throw's recording gives it), a knock or not, at `gain`: true
    // when the game plays it, which then counts toward what follows. Moments
    // come in order; one further back than OVERLAP_MS is taken as far apart.
    bool Admit(uint32_t now, uintptr_t ball, bool knock, float gain);
    // The gains of the impacts played within OVERLAP_MS before `now`: those
    // still sounding.
    float Sounding(uint32_t now) const;
    // Nothing played yet.
    void Clear() { mPlayed.clear(); }

private:
    struct Played {
        uint32_t at;
        uintptr_t ball;
        bool knock;
        float gain;
    };
    std::vector<Played> mPlayed;   // within the last OVERLAP_MS, oldest first
};
