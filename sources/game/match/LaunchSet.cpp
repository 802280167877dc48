/*
 * Runs one throw as a step machine advanced by Update: step 1 waits for a validation, step 2 fills
 * the power gauge, step 3 swings the balance gauge, step 4 waits for the release frame and
 * computes the throw, step 5 launches, step 6 replays a peer's flight, steps 7 and 8 wait for two
 * more validations, and step 9 ends. mValidated is the confirmation that moves steps 1, 2, 3, 7
 * and 8 on. A preset (ApplyErrors, TakeControlerPreset) makes the gauges stop on their own at
 * chosen values. Network handlers installed at construction store peers' values in controller
 * entries, and StepRelease reads them from there.
 */
#include "LaunchSet.h"

#include "CAimGuide.h"
#include "CBall.h"
#include "CGameElement.h"
#include "CMainApp.h"
#include "CPlayer.h"
#include "ControlerTable.h"
#include "GameDifficulty.h"
#include "MatchState.h"

#include <CConfigFileMap.h>
#include <CDebugRenderer.h>
#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneObject.h>
#include <CWrapOgreWorld.h>
#include <CNetClient.h>
#include <CNetMgr.h>
#include <CObjnet.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <HalTimer.h>
#include <Platform.h>
#include <TuningParameters.h>

#include <OgreMath.h>
#include <OgreMatrix4.h>
#include <OgreVector.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Every phase start and elapsed time here uses this clock, and differences are taken as unsigned
// 32-bit subtraction.
uint32_t Now()
{
    return gTimer.GetTimeMs();
}

void Trace(const char* text, float value)
{
    // Text longer than the buffer is truncated by snprintf, never overrun.
    char line[256];
    std::snprintf(line, sizeof(line), "%s%f", text, value);
    DebugPrintText(line, true, false);
}

void TraceVector(const char* text, const Ogre::Vector3& v)
{
    char line[256];
    std::snprintf(line, sizeof(line), "%s%f %f %f", text, v.x, v.y, v.z);
    DebugPrintText(line, true, false);
}

}  // namespace

LaunchSet::LaunchSet(CAimGuide* guide)
    : mLaunchStartTime(Now()),
      mAimGuide(guide)
{
    // Tuning is chosen once here; a later SelectDifficulty call replaces it.
    SelectDifficulty(g_CurrentDifficulty);
    // The referee makes one set per match: the received throws reach this
    // match's controller entries from here on.
    InstallNetReceiver();
}

CKEMSceneObject* LaunchSet::Model() const
{
    return mPlayer ? dynamic_cast<CKEMSceneObject*>(mPlayer->GetNode()) : nullptr;
}

void LaunchSet::SelectDifficulty(int32_t difficulty)
{
    // Each of the four quantities takes one of three tuned values according to the difficulty.
    mPowerErrorCoef = SelectByDifficulty(difficulty, coef_error_power_facile, coef_error_power_moyen,
                                         coef_error_power_difficile);
    mAwkwardnessInfluence = SelectByDifficulty(difficulty, awkwardness_influence_facile, awkwardness_influence_moyen,
                                               awkwardness_influence_difficile);
    mUnbalanceInfluence = SelectByDifficulty(difficulty, unbalance_influence_facile, unbalance_influence_moyen,
                                             unbalance_influence_difficile);
    mPowerGaugeTime = SelectByDifficulty(difficulty, TEMPS_JAUGE_POWER_FACILE, TEMPS_JAUGE_POWER_MOYEN,
                                         TEMPS_JAUGE_POWER_DIFFICILE);
}

// Resets the per-throw state and returns to step 1. Because mPresetActive is cleared at the end, a
// preset has to be applied after Begin.
void LaunchSet::Begin(CPlayer* player, CBall* ball)
{
    mPower = mSpeed = mShootingAngle = mBalance = mBalanceCrossingTime = 0.0f;
    mValidated = mRestarted = false;
    mRestartCause = RESTART_NONE;
    mHalfCycles = 0;
    mStep = 1;
    mPlayer = player;
    mBall = ball;
    if (mBall)
        mBall->mEffect = CBall::EFFECT_NONE;

    // Without a player the kind is -1, neither branch runs, and the previous animation names and
    // frame numbers stay.
    const int32_t kind = mPlayer ? mPlayer->mThrowMode : -1;
    if (kind == CPlayer::THROW_SHOOTING) {
        mThrowAnim = "AN_TIR";
        mStanceAnim = "AN_STD_TIR";
        mFollowAnim = "AP_STD_01";
        mMaxShootingAngle = static_cast<float>(ANGLE_MAX_TIR);
        mMinShootingAngle = ANGLE_MIN_TIR;
        mAngleMaxFrame = static_cast<float>(ANGLE_MAX_TIR_FRAME);
        mAngleMinFrame = static_cast<float>(ANGLE_MIN_TIR_FRAME);
        mPowerMaxFrame = static_cast<float>(POWER_MAX_TIR_FRAME);
        mPowerMinFrame = static_cast<float>(POWER_MIN_TIR_FRAME);
        mReleaseFrame = LACHER_TIR_FRAME;
    } else if (kind == CPlayer::THROW_POINTING) {
        mThrowAnim = "AN_POI";
        mStanceAnim = "AN_STD_POI";
        mFollowAnim = "AN_STD_CRO";
        mMaxShootingAngle = static_cast<float>(ANGLE_MAX_POINTE);
        mMinShootingAngle = ANGLE_MIN_POINTE;
        mAngleMaxFrame = static_cast<float>(ANGLE_MAX_POINTE_FRAME);
        mAngleMinFrame = static_cast<float>(ANGLE_MIN_POINTE_FRAME);
        mPowerMaxFrame = static_cast<float>(POWER_MAX_POINTE_FRAME);
        mPowerMinFrame = static_cast<float>(POWER_MIN_POINTE_FRAME);
        mReleaseFrame = LACHER_POINTE_FRAME;
    }

    if (CKEMSceneObject* model = Model()) {
        if (model->getCurrentAnimName() != mStanceAnim)
            model->playAnimBlending(mStanceAnim, 0.5f, 0.5f, true);
        // The throw animation's frame count is taken from mAngleMaxFrame, so frames 0 or NaN fall
        // back to 1.
        float frames = mAngleMaxFrame;
        if (!(frames > 0.0f)) {
            PlatLog("LaunchSet: the frame count of \"%s\" (ANGLE_MAX_%s_FRAME) is missing or 0; 1 is used",
                    mThrowAnim.c_str(), kind == CPlayer::THROW_SHOOTING ? "TIR" : "POINTE");
            frames = 1.0f;
        }
        // Milliseconds per frame: an animation of 2.0 s over 50 frames gives 2000 / 50 = 40.
        mMsPerFrame = static_cast<int32_t>(model->getAnimLength(mThrowAnim) * 1000.0f / frames);
    }

    if (mBall && mBall->GetNode()) {
        // Out of the physics world, the ball follows the hand through GetHandPosition until
        // LaunchBall.
        mBall->GetNode()->setToVisible(true);
        // The ball is held in the hand until the release.
        if (CPhysicObject* body = mBall->GetNode()->getPhysicObject())
            gPhysicMgr.RemoveObject(body);
    }
    mPresetActive = false;
    // Places the ball in the hand right away, before the first Update.
    GetHandPosition();
}

// Linear from 0 to mAxisMax over mPowerGaugeTime ms, and it keeps rising past the maximum so
// StepPower can detect overshoot. With max 20 and a 2000 ms gauge, 500 ms gives 5. A gauge time of
// 0 or less gives the maximum at once.
float LaunchSet::PowerAt(uint32_t elapsedMs) const
{
    const float maxDistance = mAimGuide ? mAimGuide->mAxisMax : 0.0f;
    if (mPowerGaugeTime <= 0.0f)
        return maxDistance;
    const float power = static_cast<float>(elapsedMs) * maxDistance / mPowerGaugeTime;
    return power < 0.0f ? 0.0f : power;
}

// Sweeps from -5 to 5 (rising) or 5 to -5 over crossingMs. With 400 ms, 100 ms rising gives 2.5 -
// 5 = -2.5. Past the crossing, or with no positive crossing time, it gives the end value.
float LaunchSet::BalanceAt(uint32_t elapsedMs, float crossingMs, bool rising)
{
    if (static_cast<float>(elapsedMs) > crossingMs || crossingMs <= 0.0f)
        return rising ? 5.0f : -5.0f;
    const float x = static_cast<float>(elapsedMs) * 10.0f / crossingMs;
    return rising ? x - 5.0f : 5.0f - x;
}

void LaunchSet::StartOver(RestartCause cause)
{
    // Begin clears mRestarted, so the flag and the cause are set after it.
    Begin(mPlayer, mBall);
    mRestarted = true;
    mRestartCause = cause;
}

void LaunchSet::StepPower()
{
    // The power is recomputed from elapsed time on each call, not accumulated.
    mPower = PowerAt(Now() - mPowerPhaseStart);
    const float minDistance = mAimGuide ? mAimGuide->mAxisMin : 0.0f;
    const float maxDistance = mAimGuide ? mAimGuide->mAxisMax : 0.0f;
    // Validating below the guide's minimum distance starts the throw over.
    if (mValidated && mPower < minDistance) {
        StartOver(RESTART_TOO_SOON);
        return;
    }
    // Overshooting the axis maximum or the guide's current maximum costs fatigue and restarts.
    // Under a preset it instead validates at the power reached.
    if (mPower > maxDistance || (mAimGuide && mPower > mAimGuide->GetMaxDistance())) {
        if (!mPresetActive) {
            if (mPlayer)
                mPlayer->mFatigue -= MALUS_PHYSIQUE_TEST_PUISSANCE;
            Trace("malus physique test de puissance: ", static_cast<float>(MALUS_PHYSIQUE_TEST_PUISSANCE));
            StartOver(RESTART_PAST_TOP);
            return;
        }
        mValidated = true;
    } else if (mPresetActive && mPower >= minDistance && mPower >= mPresetPower) {
        mPower = mPresetPower;
        mValidated = true;
    }
    if (!mValidated)
        return;

    const int32_t kind = mPlayer ? mPlayer->mThrowMode : 0;
    // Speed and the balance gauge's base crossing time follow from the validated distance.
    mSpeed = mAimGuide ? mAimGuide->SpeedForDistance(mPower) : 0.0f;
    const float t = mPlayer ? mPlayer->GetGaugeTimeForSpeed(kind, mSpeed, mShootingAngle) : 0.0f;
    const float b = mPlayer ? static_cast<float>(mPlayer->GetBalanceWithStress(kind)) : 10.0f;
    // The gauge size scales with the balance b from HUD_EQUILIBRE_MIN_SIZE_RATIO up to 10,
    // truncated. If the ratio were 4, b = 5 gives 4 + 6 × 0.5 = 7, and t = 1000 ms then gives a
    // crossing of 700 ms. Without a player, b is 10 and the size is full.
    const int32_t size =
        static_cast<int32_t>(HUD_EQUILIBRE_MIN_SIZE_RATIO + (10.0f - HUD_EQUILIBRE_MIN_SIZE_RATIO) * b / 10.0f);
    mBalanceCrossingTime = static_cast<float>(size) * t / 10.0f;
    Trace("distance validee: ", mPower);
    Trace("Temps de traversee de la jauge d equilibre por taille maxi: ", t);
    Trace("Temps de traversee de la jauge d equilibre: ", mBalanceCrossingTime);
    // The balance gauge starts in a random direction.
    mBalanceRising = (KemRand() & 1) != 0;
    mBalancePhaseStart = Now();
    // Clearing the flag keeps the power confirmation from also validating the balance.
    mValidated = false;
    mStep = 3;
}

void LaunchSet::StepBalance()
{
    const uint32_t elapsed = Now() - mBalancePhaseStart;
    if (static_cast<float>(elapsed) <= mBalanceCrossingTime) {
        mBalance = BalanceAt(elapsed, mBalanceCrossingTime, mBalanceRising);
    } else {
        mBalance = mBalanceRising ? 5.0f : -5.0f;
        mBalanceRising = !mBalanceRising;
        ++mHalfCycles;
        mBalancePhaseStart = Now();
    }
    // A preset stops the gauge only after mPresetBalanceGoAndBack half cycles, as it passes
    // mPresetUnbalance in its current direction.
    if (mPresetActive && mHalfCycles >= static_cast<int32_t>(mPresetBalanceGoAndBack) &&
        ((mBalanceRising && mBalance >= mPresetUnbalance) || (!mBalanceRising && mBalance <= mPresetUnbalance))) {
        mBalance = mPresetUnbalance;
        mValidated = true;
    }
    if (!mValidated)
        return;
    // The throw animation starts now, and StepRelease measures the release frame from this moment.
    mLaunchStartTime = Now();
    if (CKEMSceneObject* model = Model()) {
        model->setAnimTimePosition(mThrowAnim, 0.0f);
        model->playAnimBlending(mThrowAnim, 0.3f, 0.3f, false);
    }
    mValidated = false;
    mStep = 4;
}

namespace {

// What a peer sent for an earlier throw is not this throw's.
void DropEarlierThrow(bool& received, uint32_t of, uint32_t step, const char* what)
{
    // Only a value recorded for an older step is dropped; one for the current or a later step is
    // kept.
    if (!received || of >= step)
        return;
    PlatLog("LaunchSet: %s of throw %u dropped at throw %u", what, of, step);
    received = false;
}

}  // namespace

void LaunchSet::StepRelease(MatchState* match)
{
    // Waits until mReleaseFrame × mMsPerFrame ms after the throw animation began, comparing in
    // signed 64-bit.
    if (static_cast<int64_t>(Now() - mLaunchStartTime) < static_cast<int64_t>(mReleaseFrame) * mMsPerFrame)
        return;
    // Computed on every machine; when a peer throws, the received values replace the launch values
    // below.
    ComputeThrow();
    // Offline, the ball is launched on the next Update.
    if (!g_NetMgr.IsConnected()) {
        mStep = 5;
        return;
    }
    const int32_t side = (match && match->mMene) ? match->mMene->mCurrentSide : -1;
    ControlerEntry& entry = GetCurrentControlerForTeam(side);
    // The local controller sends its launch values and launches them itself on the next Update.
    if (entry.mType == g_OwnControlerType) {
        // This machine throws: the peers replay it from these values.
        CObjnet message;
        WriteLaunchSetMessage(message, static_cast<uint32_t>(g_NetClient.mId), entry.mType);
        g_NetMgr.TCPSendAction(message);
        mStep = 5;
        return;
    }
    // -1 sets a preset with no random error from the current speed and angle.
    ApplyErrors(mSpeed, mShootingAngle, -1);
    const uint32_t step = g_NetMgr.GetStepsPassed();
    DropEarlierThrow(entry.mLaunchSetReceived, entry.mLaunchSetStep, step, "launch set");
    DropEarlierThrow(entry.mBallPositionsReceived, entry.mBallPositionsStep, step, "ball positions");
    // Each Update, step 4 repeats until both the launch set and the ball positions for this very
    // step have arrived. The flags are cleared so each message is used once.
    if (entry.mLaunchSetReceived && entry.mBallPositionsReceived && entry.mLaunchSetStep == step &&
        entry.mBallPositionsStep == step) {
        entry.mLaunchSetReceived = false;
        entry.mBallPositionsReceived = false;
        // When the hook refuses, the throw stays at step 4.
        if (sReplay.takeHeld && !sReplay.takeHeld(entry.mType, step))
            return;
        // The indices follow the order WriteLaunchSetMessage writes: angle, direction x, y, z,
        // effect, speed.
        mLaunchAngle = entry.mLaunchSet[0];
        mDirection = Ogre::Vector3(entry.mLaunchSet[1], entry.mLaunchSet[2], entry.mLaunchSet[3]);
        mEffect = entry.mLaunchSet[4];
        mInitialSpeed = entry.mLaunchSet[5];
        if (sReplay.start && sReplay.play) {
            // The ball is launched so that the thrower's follow-through and
            // the costs match; its flight is the peer's, replayed.
            LaunchBall();
            sReplay.start();
            mStep = 6;
        } else {
            LaunchBall();
            mStep = 7;
        }
    }
}

void LaunchSet::StepReplay(const std::vector<CBall*>& balls)
{
    // play returns true once the replay is over. Without a play hook the step finishes at once.
    if (!sReplay.play || sReplay.play(Now())) {
        if (sReplay.finish)
            sReplay.finish(balls);
        mStep = 7;
    }
}

// Shared by all sets; a null hook skips its part of the replay.
LaunchSet::ReplayHooks LaunchSet::sReplay;

void LaunchSet::Update(MatchState* match, const std::vector<CBall*>& balls)
{
    switch (mStep) {
    // A preset validates step 1 immediately, and the shooting angle is taken from the guide at
    // that moment.
    case 1:
        mRestarted = false;
        if (mPresetActive)
            mValidated = true;
        if (mValidated) {
            mRestartCause = RESTART_NONE;
            mPowerPhaseStart = Now();
            mShootingAngle = mAimGuide ? mAimGuide->mLaunchAngle : 0.0f;
            mValidated = false;
            mStep = 2;
        }
        break;
    case 2:
        StepPower();
        break;
    case 3:
        StepBalance();
        break;
    case 4:
        StepRelease(match);
        break;
    case 5:
        LaunchBall();
        mStep = 7;
        break;
    case 6:
        StepReplay(balls);
        break;
    // Steps 7 and 8 each wait for one more validation.
    case 7:
        if (mValidated) {
            mValidated = false;
            mStep = 8;
        }
        break;
    case 8:
        if (mValidated) {
            mValidated = false;
            // The timer's fixed step is cleared and the frame period returns to the application's
            // normal one.
            gTimer.SetFixedStep(0.0f);
            if (g_pMainApp) {
                const uint32_t normal = static_cast<uint32_t>(g_pMainApp->GetNormalFramePeriod());
                g_pMainApp->SetFramePeriod(normal);
                // The slowed frames of the throw must not leave a deadline far
                // ahead: the next frame comes one normal period after the last.
                g_pMainApp->SetNextFrameDeadline(g_pMainApp->GetPreviousFrameStart() + normal);
            }
            mStep = 9;
        }
        break;
    default:
        break;
    }
    // The ball follows the hand only until step 4 hands over to a later step, so the hand no
    // longer overrides the position ComputeThrow set.
    if (mStep >= 1 && mStep < 5)
        GetHandPosition();
}

void LaunchSet::GetHandPosition()
{
    CKEMSceneObject* model = Model();
    if (!model || !mBall || !mBall->GetNode())
        return;
    // The bone's transform is taken into world space through the model's world matrix, and its
    // translation is where the ball goes.
    Ogre::Matrix4 node;
    model->GetWorldMatrix(node);
    const Ogre::Matrix4 hand = node * model->GetBoneTransform("joint_boulasse");
    mBall->GetNode()->setPosition(hand.getTrans(), true);
}

void LaunchSet::ComputeThrow()
{
    // Freezes the thrower at the release pose.
    if (CKEMSceneObject* model = Model())
        model->pauseAnim(mThrowAnim);
    GetHandPosition();
    if (!mBall || !mAimGuide)
        return;
    const int32_t kind = mPlayer ? mPlayer->mThrowMode : 0;
    Ogre::Vector3 ball = mBall->GetWorldPosition();
    TraceVector("position de la boule avant correction: ", ball);
    if (mPlayer)
        TraceVector("position du joueur: ", mPlayer->GetWorldPosition());

    // Put the ball back on the throw axis so that the aim is kept whatever
    // the animation did with the hand.
    if (mPlayer) {
        // Projects the ball onto the line from the release point toward the aim point, at the
        // ball's height. t is clamped at 0, so the ball never lands behind the origin.
        Ogre::Vector3 origin = mPlayer->GetReleasePoint(kind);
        origin.y = ball.y;
        const Ogre::Vector3 axis = (mAimGuide->mAimPoint - mPlayer->GetReleasePoint(kind)).normalisedCopy();
        const float t = std::max(0.0f, (ball - origin).dotProduct(axis));
        const Ogre::Vector3 onAxis = origin + axis * t;
        Trace("correction axe de lancé: ", ball.distance(onAxis));
        ball = onAxis;
        SetNodeWorldPosition(mBall->GetNode(), ball);
    }

    // The horizontal direction toward the aim is turned about Y by the balance times the kind's
    // coefficient; a balance of 2 with a coefficient of 3 turns it 6 degrees.
    Ogre::Vector3 direction = mAimGuide->mAimPoint - ball;
    direction.y = 0.0f;
    const float unbalance = mBalance * (kind == CPlayer::THROW_SHOOTING ? COEF_DESEQUILIBRE_TIR : COEF_DESEQUILIBRE_POINTE);
    Trace(" angle de desequilibre: ", unbalance);
    mDirection = Ogre::Quaternion(Ogre::Degree(unbalance), Ogre::Vector3::UNIT_Y) * direction;
    // Gauge speed plus the correction equals the speed the ballistic formula needs, when one
    // exists.
    mInitialSpeed = mSpeed + CorrectInitialVelocity();
    // An effects value of 7 gives an effect of 0.7.
    mEffect = mPlayer ? static_cast<float>(mPlayer->GetEffectsWithMalus(kind)) / 10.0f : 0.0f;
    mLaunchAngle = mShootingAngle;
    Trace(" angle de tir: ", mLaunchAngle);
    Trace("vitesse initiale: ", mInitialSpeed);
}

float LaunchSet::CorrectInitialVelocity()
{
    if (!mBall || !mAimGuide || !mPlayer)
        return 0.0f;
    const Ogre::Vector3 release = mPlayer->GetReleasePoint(mPlayer->mThrowMode);
    const Ogre::Vector3 d = (mAimGuide->mAimPoint - release).normalisedCopy();
    // The target lies mPower along the horizontal-and-vertical line from the release point toward
    // the aim point.
    const Ogre::Vector3 target = release + d * mPower;
    const Ogre::Vector3 ball = mBall->GetWorldPosition();
    // Horizontal distance: the ballistic formula takes the height apart (h),
    // so a slanted length would land the ball beyond the validated distance.
    const float x = Ogre::Vector2(target.x - ball.x, target.z - ball.z).length();
    // The angle is in radians, and the height passed is the negative of the ball's height.
    const float needed = ComputeLaunchSpeed(x, mShootingAngle * Ogre::Math::fDeg2Rad, -ball.y, mAimGuide->mGravity);
    // No speed reaches the target from there: keep the gauge's speed rather
    // than launch at none.
    const float correction = (std::isfinite(needed) && needed > 0.0f) ? needed - mSpeed : 0.0f;
    Trace("correction vitesse initiale: ", correction);
    return correction;
}

void LaunchSet::LaunchBall()
{
    if (!mBall)
        return;
    // Launches with whatever mLaunchAngle, mInitialSpeed, mEffect and mDirection hold, whether
    // computed here or received.
    mBall->Launch(mLaunchAngle, mInitialSpeed, mEffect, mDirection);
    if (mAimGuide) {
        mAimGuide->mAxisShown = false;
        mAimGuide->DrawAxis();
        mAimGuide->HideAxis();
    }
    // Fatigue depends on the band the distance falls in, checked from the farthest graduation
    // down; only a ball of KIND_BALL is counted.
    if (mPlayer && mBall->mKind == CBall::KIND_BALL && mAimGuide) {
        if (mPower > mAimGuide->GetGraduationDistance3())
            mPlayer->mFatigue -= MALUS_PHYSIQUE_ROUGE;
        else if (mPower > mAimGuide->GetGraduationDistance2())
            mPlayer->mFatigue -= MALUS_PHYSIQUE_ORANGE;
        else if (mPower > mAimGuide->GetGraduationDistance1())
            mPlayer->mFatigue -= MALUS_PHYSIQUE_JAUNE_SUPERIEUR;
        else if (mPower >= mAimGuide->GetGraduationDistance0()) {
            // Recovery rests the thrower down to no fatigue, never below.
            if (mPlayer->mFatigue > 0)
                mPlayer->mFatigue = std::max(0, mPlayer->mFatigue - RECUPERATION_PHYSIQUE_VERT);
        } else
            mPlayer->mFatigue -= MALUS_PHYSIQUE_JAUNE_INFERIEUR;
    }
    if (CKEMSceneObject* model = Model())
        model->playAnimBlending(mFollowAnim, 0.5f, 0.5f, true);
}

int32_t LaunchSet::ClampLevel(int32_t level)
{
    // -1 passes through, meaning no error. Other levels are clamped into 0..10, so 12 gives 10 and
    // -3 gives 0.
    if (level == -1)
        return -1;
    return level < 0 ? 0 : level > 10 ? 10 : level;
}

float LaunchSet::BalanceError(float amplitude, int draw, int signDraw)
{
    // The draw scales the amplitude: 16383 with amplitude 4 gives about 2.0. The result is then
    // clamped to ±5, and an odd signDraw negates it.
    float e = static_cast<float>(draw) / 32767.0f * amplitude;
    // A negative amplitude (an unbalance malus above 10) must not carry the
    // error past the gauge's end either.
    e = std::min(5.0f, std::max(-5.0f, e));
    return (signDraw & 1) ? -e : e;
}

float LaunchSet::PowerErrorBound(int32_t level) const
{
    // Level 10 gives no error, and each level below adds one mPowerErrorCoef.
    return static_cast<float>(10 - level) * mPowerErrorCoef;
}

float LaunchSet::BalanceErrorBound(int32_t level, float balance) const
{
    const float amplitude =
        mAwkwardnessInfluence * static_cast<float>(10 - level) + mUnbalanceInfluence * (10.0f - balance);
    // The absolute amplitude is capped at the gauge's half-width of 5.
    return std::min(5.0f, std::fabs(amplitude));
}

// Sets a preset so the gauges stop by themselves. The go-and-back count is 1 to 4 half cycles.
// Level -1 adds no power error and leaves the preset unbalance at 0.
void LaunchSet::ApplyErrors(float speed, float angle, int32_t level)
{
    level = ClampLevel(level);
    mPresetShootingAngle = angle;
    mPresetActive = true;
    mPresetUnbalance = 0.0f;
    mPresetBalanceGoAndBack = static_cast<uint32_t>(KemRand() % 4 + 1);
    if (level != -1) {
        const float amplitude = PowerErrorBound(level);
        // A power error within ±amplitude is added to the speed before it becomes the preset
        // distance.
        float e = static_cast<float>(KemRand()) / 32767.0f * amplitude;
        if (KemRand() & 1)
            e = -e;
        char line[160];
        std::snprintf(line, sizeof(line), "erreur puissance: %f max :%f", e, amplitude);
        DebugPrintText(line, true, false);
        speed += e;
    }
    mPresetPower = mAimGuide ? mAimGuide->DistanceForSpeed(speed) : 0.0f;
    Trace("distance pré-positionnée: ", mPresetPower);
    if (level != -1) {
        const int32_t kind = mPlayer ? mPlayer->mThrowMode : 0;
        const float m = mPlayer ? mPlayer->GetBalanceMalusForSpeed(kind, speed, mAimGuide ? mAimGuide->mLaunchAngle : angle)
                                : 10.0f;
        // The unbalance is how far the balance malus falls below 10.
        const float unbalance = 10.0f - m;
        const float awkwardness = static_cast<float>(10 - level);
        Trace("desequilibre: ", unbalance);
        Trace("maladresse ia: ", awkwardness);
        const float amplitude = mAwkwardnessInfluence * awkwardness + mUnbalanceInfluence * unbalance;
        const int draw = KemRand();
        const float e = BalanceError(amplitude, draw, KemRand());
        char line[160];
        std::snprintf(line, sizeof(line), "equilibre pré-positionné pour l ia: %f max :%f", e, amplitude);
        DebugPrintText(line, true, false);
        mPresetUnbalance += e;
    }
}

void LaunchSet::TakeControlerPreset(MatchState* match)
{
    if (!match || !match->mMene)
        return;
    const int32_t side = match->mMene->mCurrentSide;
    // Only sides 0 and 1 have controllers; any other side is ignored.
    if (side != 0 && side != 1)
        return;
    ControlerEntry& entry = GetCurrentControlerForTeam(side);
    // Needs a real entry with fresh shoot parameters, and clears the flag so they are used once.
    if (&entry == &g_DummyControler || !entry.mShootParamsReceived)
        return;
    entry.mShootParamsReceived = false;
    mPresetActive = true;
    mPresetShootingAngle = entry.mPresetShootingAngle;
    mPresetUnbalance = entry.mPresetUnbalance;
    mPresetBalanceGoAndBack = static_cast<uint32_t>(entry.mPresetBalanceGoAndBack);
    mPresetPower = entry.mPresetPower;
    mPower = entry.mPower;
    mSpeed = entry.mSpeed;
    mShootingAngle = entry.mShootingAngle;
    mBalance = entry.mBalance;
    // ApplyErrors then derives the preset power again from the received speed, resets the preset
    // unbalance to 0 and draws a new go-and-back count.
    ApplyErrors(mSpeed, mShootingAngle, -1);
}

void LaunchSet::Serialize(CObjnet& message) const
{
    // The write order is the message format; whatever reads it must take the fields in this order.
    message.WriteFloat(mPresetShootingAngle);
    message.WriteFloat(mPresetUnbalance);
    message.WriteInt(static_cast<int32_t>(mPresetBalanceGoAndBack));
    message.WriteFloat(mPresetPower);
    message.WriteFloat(mPower);
    message.WriteFloat(mSpeed);
    message.WriteFloat(mShootingAngle);
    message.WriteFloat(mBalance);
}

void LaunchSet::SetAnimationTiming()
{
    CKEMSceneObject* model = Model();
    if (!model)
        return;
    model->playAnimBlending(mThrowAnim, 0.0f, 0.0f, true);
    // One frame past the release frame: frame 20 at 40 ms gives 0.84 s.
    model->setAnimTimePosition(mThrowAnim, static_cast<float>(mReleaseFrame + 1) * mMsPerFrame / 1000.0f);
    model->pauseAnim(mThrowAnim);
}

void LaunchSet::WriteLaunchSetMessage(CObjnet& message, uint32_t clientId, int32_t controller) const
{
    // The payload order here is the order StepRelease reads back through the entry's mLaunchSet
    // indices.
    message.StartSignature(NETSIG_E_LAUNCHSET);
    message.WriteUInt(clientId);
    message.WriteInt(controller);
    message.WriteFloat(mLaunchAngle);
    message.WriteFloat(mDirection.x);
    message.WriteFloat(mDirection.y);
    message.WriteFloat(mDirection.z);
    message.WriteFloat(mEffect);
    message.WriteFloat(mInitialSpeed);
    message.End();
}

namespace {

// The entry of a controller named by a peer; null for a controller this
// match does not have (unfilled entries carry the undefined type).
ControlerEntry* KnownControler(int32_t controller, const char* what)
{
    // Unknown controllers come back as g_DummyControler, and those are refused like the undefined
    // type.
    ControlerEntry& entry = FindControler(controller);
    if (controller != e_undefined && &entry != &g_DummyControler)
        return &entry;
    PlatLog("LaunchSet: %s for unknown controller %d dropped", what, controller);
    return nullptr;
}

bool StoreReceivedShootParams(int32_t controller, const NetShootParams& values)
{
    ControlerEntry* entry = KnownControler(controller, "shoot parameters");
    if (!entry)
        return false;
    entry->mPresetShootingAngle = values.presetShootingAngle;
    entry->mPresetUnbalance = values.presetUnbalance;
    entry->mPresetBalanceGoAndBack = static_cast<int32_t>(values.presetBalanceGoAndBack);
    entry->mPresetPower = values.presetPower;
    entry->mPower = values.power;
    entry->mSpeed = values.speed;
    entry->mShootingAngle = values.shootingAngle;
    entry->mBalance = values.balance;
    // The flag makes the values available to TakeControlerPreset once.
    entry->mShootParamsReceived = true;
    return true;
}

bool StoreReceivedShootOptions(int32_t controller, const NetShootOptions& values)
{
    ControlerEntry* entry = KnownControler(controller, "shoot options");
    if (!entry)
        return false;
    ShootOptions options;
    options.angle = values.angle;
    options.playerIndex = values.playerIndex;
    options.throwMode = values.throwMode;
    options.effect = values.ballEffect;
    options.aimX = values.aimX;
    options.aimY = values.aimY;
    options.aimZ = values.aimZ;
    options.fatigue = values.fatigue;
    options.stress = values.stress;
    options.ballsLeft = values.ballsLeft;
    return entry->SetShootOptions(options);
}

}  // namespace

bool LaunchSet::StoreReceivedLaunchSet(int32_t controller, const NetLaunchSet& values)
{
    ControlerEntry* entry = KnownControler(controller, "launch set");
    if (!entry)
        return false;
    // Records the message's step so StepRelease can match it to the current throw and drop stale
    // ones.
    entry->mLaunchSetStep = ControlerMessageStep(controller);
    LaunchSetValues v;
    v.angle = values.values[0];
    v.directionX = values.values[1];
    v.directionY = values.values[2];
    v.directionZ = values.values[3];
    v.effect = values.values[4];
    v.speed = values.values[5];
    return entry->SetLaunchSet(v);
}

void LaunchSet::InstallNetReceiver()
{
    // Every match start sets the same three; the ball positions go to the
    // replay recorder, which installs its own receiver at start-up.
    CNetMgrGameServices& services = g_NetMgr.GameServices();
    // The three pointers are overwritten on each install, so the latest set's handlers stay.
    services.shootParams = &StoreReceivedShootParams;
    services.shootOptions = &StoreReceivedShootOptions;
    services.launchSet = &StoreReceivedLaunchSet;
}

void LaunchSet::DropBallAtCursor(float x, float y)
{
    CKEMSceneCamera* camera = CKEMSceneGraph::GetCurrentCamera();
    CWrapOgreWorld* world = CWrapOgreWorld::GetCurrentWorld();
    if (!mBall || !mBall->GetNode() || !camera || !world)
        return;
    Ogre::Vector3 point;
    // Only terrain hits count; the hit point is written into point.
    if (!world->PickEntity(camera->GetViewportRay(x, y), "terrain", point)) {
        PlatLog("LaunchSet: no terrain under the cursor (%.2f, %.2f)", x, y);
        return;
    }
    // The ball is placed one unit above the hit point and marked as launched.
    point.y += 1.0f;
    SetNodeWorldPosition(mBall->GetNode(), point);
    mBall->mState = CBall::STATE_LAUNCHED;
    if (mAimGuide) {
        mAimGuide->mAxisShown = false;
        mAimGuide->HideAxis();
    }
    mEffect = 0.0f;
    mLaunchAngle = 0.0f;
    // A straight-down launch at speed 1 with no effect; step 5 launches it on the next Update.
    mDirection = Ogre::Vector3(0.0f, -1.0f, 0.0f);
    mInitialSpeed = 1.0f;
    mValidated = false;
    mStep = 5;
}
