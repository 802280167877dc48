/*
 * Decides whether each impact sound may play. It keeps the impacts already admitted within the
 * last OVERLAP_MS and drops older ones on every Admit. Each new impact's gain is summed with
 * theirs, and the sums are checked against bounds scaled by the loudest tuned impact.
 */
#include "ImpactPace.h"

#include "CPhysicBallListener.h"

#include <algorithm>

float ImpactPace::Loudest()
{
    // Starts at 0, so bounds that are all zero or negative give a loudest of 0, and then any
    // positive gain is refused.
    float loudest = 0.0f;
    for (ReplaySound::Kind kind : {ReplaySound::GROUND, ReplaySound::BALL, ReplaySound::WALL})
        loudest = std::max(loudest, CPhysicBallListener::Bounds(kind).gainMax);
    return loudest;
}

bool ImpactPace::Admit(uint32_t now, uintptr_t ball, bool knock, float gain)
{
    // Unsigned differences: a moment before the last one reads as far back.
    const auto old = [now](const Played& p) { return now - p.at >= OVERLAP_MS; };
    mPlayed.erase(std::remove_if(mPlayed.begin(), mPlayed.end(), old), mPlayed.end());
    // NaN fails every comparison.
    if (!(gain >= 0.0f))
        return false;
    const float loudest = Loudest();
    float atOnce = gain, overlapping = gain;
    for (const Played& p : mPlayed) {
        const uint32_t apart = now - p.at;
        // The same ball's knock reported again within KNOCK_INTERVAL_MS is refused before any gain
        // is summed.
        if (knock && p.knock && p.ball == ball && apart <= KNOCK_INTERVAL_MS)
            return false;
        overlapping += p.gain;
        if (apart < AT_ONCE_MS)
            atOnce += p.gain;
    }
    const float slack = CPhysicBallListener::LEVEL_SLACK;
    // With loudest 1.0 and slack 1.0, two impacts of 0.8 within AT_ONCE_MS plus a new 0.6 give 2.2
    // > 2.0, so the new one is refused.
    if (atOnce > AT_ONCE_GAINS * loudest * slack || overlapping > OVERLAP_GAINS * loudest * slack)
        return false;
    // Only admitted impacts are recorded, so refused ones never weigh on later decisions.
    mPlayed.push_back({now, ball, knock, gain});
    return true;
}

float ImpactPace::Sounding(uint32_t now) const
{
    float sounding = 0.0f;
    for (const Played& p : mPlayed)
        sounding += now - p.at < OVERLAP_MS ? p.gain : 0.0f;
    return sounding;
}
