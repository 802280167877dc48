/*
 * Gives the test channel a forced aim for the computer's throws, chosen from TAVIRELO_TEST_AI_AIM:
 * a lob at the target ball, a throw 60 degrees wide, or a throw at a launched boule.
 */
#include "TestAiAim.h"

#include "CBall.h"
#include "MatchState.h"

#include <OgreQuaternion.h>

#include <cstdlib>
#include <cstring>

namespace {
enum class Aim { USUAL, KNOCK, WIDE, LOB };

Aim ReadAim() {
    const char* text = std::getenv("TAVIRELO_TEST_AI_AIM");
    if (!text)
        return Aim::USUAL;
    if (std::strcmp(text, "knock") == 0)
        return Aim::KNOCK;
    if (std::strcmp(text, "wide") == 0)
        return Aim::WIDE;
    if (std::strcmp(text, "lob") == 0)
        return Aim::LOB;
    return Aim::USUAL;
}
}  // namespace

bool TestAiAim(const MeneRecord* mene, const Ogre::Vector3& release, Ogre::Vector3& aim, bool* lob) {
    // The variable is read once, at the first call, so later changes to it have no effect.
    static const Aim how = ReadAim();
    // Cleared first so that a false return never leaves a lob flag from an earlier call.
    if (lob)
        *lob = false;
    // Before the target ball lies, the throw is the target ball's.
    if (how == Aim::USUAL || !mene || !mene->mTargetBall)
        return false;
    if (how == Aim::LOB) {
        aim = mene->mTargetBall->GetWorldPosition();
        if (lob)
            *lob = true;
        return true;
    }
    if (how == Aim::WIDE) {
        const Ogre::Quaternion turn(Ogre::Degree(60.0f), Ogre::Vector3::UNIT_Y);
        Ogre::Vector3 line = mene->mTargetBall->GetWorldPosition() - release;
        // Flattened so that the turned point keeps the release height and the horizontal distance
        // to the target ball.
        line.y = 0.0f;
        aim = release + turn * line;
        return true;
    }
    // The first launched non-target ball found, side by side, is the aim. With none launched, the
    // usual throw is made.
    for (const std::vector<CBall*>& side : mene->mBalls)
        for (const CBall* ball : side)
            if (ball && !ball->IsTarget() && ball->mState == CBall::STATE_LAUNCHED) {
                aim = ball->GetWorldPosition();
                return true;
            }
    return false;
}
