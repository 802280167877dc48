#include "CPhysicBallListener.h"

#include "CBall.h"
#include "ImpactPace.h"

#include <CDebugRenderer.h>
#include <CImpactListener.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneGraphicHandle.h>
#include <CKEMSceneParticleEffect.h>
#include <CKEMSceneSound.h>
#include <COdeBody.h>
#include <CPhysicObject.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <CPhysicMgr.h>
#include <COdeWorld.h>
#include <PhysicTricksEffects.h>
#include <TestReport.h>

#include <algorithm>
#include <cmath>

namespace {

// A ball against the training wall.
const float WALL_GAIN = 0.5f;
const float WALL_PITCH = 1.0f;
const float ROLLING_STOP_SPEED2 = CPhysicBallListener::ROLL_STOP_SPEED2;
// The rolling loop is nearly silent by the time its ball slows to a stop:
// a short fade spares the click of a cut and ends before the ball rests.
const uint32_t ROLLING_FADE_MS = 400;
// A ball that leaves the ground for no longer than this is bouncing: its
// roll plays on through the hop instead of dropping out.
const uint32_t ROLLING_BOUNCE_MS = 400;
// A glancing ball-on-ball contact scales the click's pitch toward 0, which
// would stretch the short sample into seconds of rumble: the pitch keeps to
// the family's lowest and never below this, so a click lasts at most twice
// its sample.
const float CLICK_PITCH_FLOOR = 0.5f;

Ogre::Vector3 WorldPosition(CKEMSceneNode* node)
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    if (node)
        node->GetPosition(position, 2);
    return position;
}

CPhysicObject* Body(CKEMSceneNode* node)
{
    return node ? node->getPhysicObject() : nullptr;
}

// Where the physics holds a ball in the step of its contact: its node shows
// the pose of the last frame, one step or a whole long frame behind.
Ogre::Vector3 StepPosition(CKEMSceneNode* node)
{
    CPhysicObject* body = Body(node);
    return body && body->GetBody() ? body->GetBody()->getPosition() : WorldPosition(node);
}

void StopBody(CPhysicObject* body)
{
    body->setLinearVelocity(Ogre::Vector3::ZERO);
    body->setAngularVelocity(Ogre::Vector3::ZERO);
}

// The effects follow a ball on every physics step, also at rest: one that
// is already there is not moved again.
void FollowBall(CKEMSceneNode* effect, const Ogre::Vector3& position)
{
    if (WorldPosition(effect) != position)
        SetNodeWorldPosition(effect, position);
}

// The lowest pitch a knock plays at: the family's low end, never below the
// floor that keeps a glancing click a click.
float ClickPitchFloor(const CPhysicBallListener::SoundFamily& f)
{
    return std::max(CLICK_PITCH_FLOOR, std::min(f.pitchMin, f.pitchMax));
}

}  // namespace

#define CONTEXT_SOUND_FAMILY(family)                                                                    \
    CPhysicBallListener::SoundFamily CPhysicBallListener::family##Family()                              \
    {                                                                                                   \
        return {family##GainMin,  family##GainMax,      family##GainRange,                              \
                family##PitchMin, family##PitchMax,     family##PitchRange,                             \
                family##VelocityMin2, family##VelocityMax2, family##InvVelocityRange2};                 \
    }
CONTEXT_SOUND_FAMILY(HitGround)
CONTEXT_SOUND_FAMILY(HitBall)
CONTEXT_SOUND_FAMILY(RollGround)
#undef CONTEXT_SOUND_FAMILY

CPhysicBallListener::SoundLevel CPhysicBallListener::Level(const SoundFamily& f, float s2, float k)
{
    // k scales the whole level, not only its rise: a harder knock is never
    // quieter at the same angle, and the angle counts at every speed.
    if (s2 >= f.high2)
        return {k * f.gainMax, k * f.pitchMax};
    if (s2 > f.low2) {
        const float t = std::min(1.0f, (s2 - f.low2) * f.invRange2);
        return {k * (f.gainMin + t * f.gainRange), k * (f.pitchMin + t * f.pitchRange)};
    }
    return {k * f.gainMin, k * f.pitchMin};
}

CPhysicBallListener::SoundLevel CPhysicBallListener::ClickLevel(float s2, float k)
{
    const SoundFamily f = HitBallFamily();
    SoundLevel level = Level(f, s2, k);
    const float floor = ClickPitchFloor(f);
    // The floor first: a pitch that is not a number gives way to it.
    level.pitch = std::max(floor, level.pitch);
    return level;
}

CPhysicBallListener::ImpactBounds CPhysicBallListener::Bounds(ReplaySound::Kind kind)
{
    // Level moves between a family's two ends (scaled down by k for a knock).
    switch (kind) {
    case ReplaySound::WALL:
        return {WALL_GAIN, WALL_PITCH, WALL_PITCH};
    case ReplaySound::BALL: {
        const SoundFamily f = HitBallFamily();
        const float floor = ClickPitchFloor(f);
        return {std::max(f.gainMin, f.gainMax), floor, std::max(floor, std::max(f.pitchMin, f.pitchMax))};
    }
    case ReplaySound::GROUND:
    default: {
        const SoundFamily f = HitGroundFamily();
        return {std::max(f.gainMin, f.gainMax), std::min(f.pitchMin, f.pitchMax), std::max(f.pitchMin, f.pitchMax)};
    }
    }
}

bool CPhysicBallListener::PairKnocks(float speed, float otherSpeed)
{
    // NaN moves: a broken speed is not taken for stillness.
    return !(speed < VelTresholdStab && otherSpeed < VelTresholdStab);
}

float CPhysicBallListener::ContactFactor(const Ogre::Vector3& relative, const Ogre::Vector3& between)
{
    // Swapping the two balls turns both vectors round: the factor stays, so
    // it does not matter which ball's report comes first. Doubles keep the
    // squares of any finite float finite.
    const double rx = relative.x, ry = relative.y, rz = relative.z;
    const double bx = between.x, by = between.y, bz = between.z;
    const double norms = std::sqrt(rx * rx + ry * ry + rz * rz) * std::sqrt(bx * bx + by * by + bz * bz);
    if (!(norms > 0.0) || !std::isfinite(norms))
        return 0.0f;
    const double k = std::fabs(rx * bx + ry * by + rz * bz) / norms;
    return std::isfinite(k) ? float(std::min(k, 1.0)) : 0.0f;
}

bool CPhysicBallListener::IsBoule(const std::string& name)
{
    return name.compare(0, 5, "boule") == 0;
}

const std::string& CPhysicBallListener::SurfaceName(const CKEMSceneNode* other)
{
    static const std::string kNone;
    if (!other)
        return kNone;
    if (other->getKEM_NodeType() == CKEMSceneNode::KEM_SCENE_COLLISIONMESH && other->getParent() &&
        other->getParent() != CKEMSceneNode::GetSceneRoot())
        return other->getParent()->getName();
    return other->getName();
}

void (*CPhysicBallListener::sImpactPlayed)(const CKEMSceneNode*, ReplaySound::Kind, float, float, uint32_t) = nullptr;
void (*CPhysicBallListener::sRollPlayed)(const CKEMSceneNode*, ReplayRoll::Kind, float, float, uint32_t) = nullptr;

CPhysicBallListener::CPhysicBallListener(CBall* ball) : mTarget(ball && ball->IsTarget()), mBall(ball)
{
    mRollingSound = new CKEMSceneSound(nullptr);
    mRollingSound->SetAmbient(true);
    mRollingSound->SetGain(1.0f);
    mRollingSound->SetFade(ROLLING_FADE_MS);
    mRollingSound->SetFadingFx();   // heard at the "Son" volume, not the music's
    mRollingSound->SetLoop(true);
    mRollingSound->setResource(Roll ? Roll : "");
    mRollingSoundName = mRollingSound->getName();
}

ImpactPace& CPhysicBallListener::Pace()
{
    static ImpactPace pace;
    return pace;
}

bool CPhysicBallListener::Paced(ReplaySound::Kind kind, float gain, uint32_t moment)
{
    // The physics step's moment on the game time, which a throw's sounds are
    // recorded on: the peers hold them to this rule on those moments.
    const uintptr_t ball = reinterpret_cast<uintptr_t>(mBall ? mBall->GetNode() : nullptr);
    return Pace().Admit(moment, ball, kind == ReplaySound::BALL, gain);
}

CPhysicBallListener::~CPhysicBallListener()
{
    // The scene may have been cleared first and taken the sound node with it.
    if (RollingSoundAlive())
        CKEMSceneGraph::DeleteNode(mRollingSoundName);
    mRollingSound = nullptr;
    // The listeners go with their match: its impacts are over.
    Pace().Clear();
}

bool CPhysicBallListener::RollingSoundAlive()
{
    if (!mRollingSound || mRollingSoundName.empty())
        return false;
    // Balls at rest ask on every physics step: the scene is searched again
    // only after some node went, moved out or was renamed.
    const uint64_t changes = CKEMSceneNode::GetTreeChangeCount();
    if (mRollingSoundSeen && mRollingSoundSeenAt == changes)
        return true;
    if (CKEMSceneGraph::FindNode(mRollingSoundName) != mRollingSound) {
        // Gone with the scene: never touched again, even should a new node
        // come to bear its name at its address.
        mRollingSound = nullptr;
        mRollingSoundSeen = false;
        return false;
    }
    mRollingSoundSeenAt = changes;
    mRollingSoundSeen = true;
    return true;
}

void CPhysicBallListener::PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3& position)
{
    CKEMSceneSound::CreateSource(name, gain, false, &position, pitch, 3.0f, 300.0f, 1.0f);
}

void CPhysicBallListener::Impact(ReplaySound::Kind kind, float gain, float pitch, const Ogre::Vector3& position,
                                 uint32_t moment)
{
    const char* name = kind == ReplaySound::BALL ? HitBall : kind == ReplaySound::WALL ? HitWall : HitGround;
    PlayImpactSound(name ? name : "", gain, pitch, position);
    // A throw's peers replay it from places, where no contact happens: they
    // play what this machine heard, at its moment.
    if (!mBall)
        return;
    if (sImpactPlayed)
        sImpactPlayed(mBall->GetNode(), kind, gain, pitch, moment);
    TestReport("impact %s %s %.4f %u", kind == ReplaySound::BALL ? "ball" : kind == ReplaySound::WALL ? "wall" : "ground",
               mBall->GetNode() ? mBall->GetNode()->getName().c_str() : "-", gain, moment);
}

bool CPhysicBallListener::HeardAt(Ogre::Vector3* position) const
{
    CKEMSceneNode* node = mBall ? mBall->GetNode() : nullptr;
    if (mTarget || !node)
        return false;
    *position = WorldPosition(node);
    return true;
}

void CPhysicBallListener::PlayHeardImpact(ReplaySound::Kind kind, float gain, float pitch)
{
    Ogre::Vector3 position;
    if (!HeardAt(&position))
        return;
    // Heard now, as the replay shows it.
    Impact(kind, gain, pitch, position, gTimer.GetTimeMs());
    if (kind == ReplaySound::GROUND && mBall->mGravel &&
        mBall->mGravel->GetState() != CKEMSceneParticleEffect::STATE_PLAYING) {
        FollowBall(mBall->mGravel, position);
        mBall->mGravel->StartEffect();
    }
}

void CPhysicBallListener::UpdateRollingSound(bool rolling, float gain, float pitch, const Ogre::Vector3& position)
{
    if (!RollingSoundAlive())
        return;
    Ogre::Vector3 at;
    mRollingSound->GetPosition(at, CKEMSceneGraphicHandle::SPACE_PARENT);
    if (at != position)
        mRollingSound->setPosition(position, false);
    if (!rolling) {
        mRollingSound->StopAfter(0, mRollLate);
        return;
    }
    mRollingSound->SetGain(gain);
    mRollingSound->SetPitch(pitch);
    // Back on the ground while its roll fades: it picks up at its level.
    if (!mRollingSound->PlayOn(mRollLate) && mRollingSound->IsStopped())
        mRollingSound->PlaySince(mRollLate);
}

void CPhysicBallListener::SetRoll(ReplayRoll::Kind kind, float gain, float pitch, const Ogre::Vector3& position,
                               uint32_t moment)
{
    // Its fades run from the change's moment, not from the frame that told
    // it: on every machine, whatever its frames, a roll fades alike.
    const int32_t late = int32_t(gTimer.GetTimeMs() - moment);
    mRollLate = (late > 0 ? uint32_t(late) : 0u) + mHeardLate;
    if (kind == ReplayRoll::LEVEL) {
        // Its start is reported: a test hears where a roll begins.
        if (RollingSoundAlive() && (mRollingSound->IsStopped() || mRollingSound->IsFadingOut()) && mBall &&
            mBall->GetNode())
            TestReport("roll start %s %u", mBall->GetNode()->getName().c_str(), moment);
        UpdateRollingSound(true, gain, pitch, position);
    } else if (kind == ReplayRoll::END) {
        UpdateRollingSound(false, 0.0f, 0.0f, position);
    } else if (RollingSoundAlive()) {
        mRollingSound->StopAfter(ROLLING_BOUNCE_MS, mRollLate);
    }
    mRollLate = 0;
    if (sRollPlayed && mBall && mBall->GetNode())
        sRollPlayed(mBall->GetNode(), kind, gain, pitch, moment);
}

void CPhysicBallListener::PlayHeardRoll(ReplayRoll::Kind kind, float gain, float pitch, uint32_t lateMs)
{
    Ogre::Vector3 position;
    if (!HeardAt(&position))
        return;
    // Told now, as the replay shows it; its fades from its moment.
    mHeardLate = lateMs;
    SetRoll(kind, gain, pitch, position, gTimer.GetTimeMs());
    mHeardLate = 0;
    CKEMSceneParticleEffect* dust = mBall->mDust;
    if (kind == ReplayRoll::LEVEL && dust) {
        FollowBall(dust, position);
        if (dust->GetState() != CKEMSceneParticleEffect::STATE_PLAYING)
            dust->StartEffect();
    } else if (kind == ReplayRoll::END) {
        for (CKEMSceneParticleEffect* effect : {mBall->mDust, mBall->mGravel}) {
            if (effect) {
                FollowBall(effect, position);
                effect->StopEffect();
            }
        }
    }
}

bool CPhysicBallListener::KnockBegins(const CKEMSceneNode* other, uint64_t step, bool begun)
{
    // The physics steps at a fixed step and reports every touching pair in
    // every step: one step without the pair is a parting, however many steps
    // a frame holds. Steps, not frame time, so a slow machine hears the
    // knocks a fast one hears.
    bool touching = false, sameStep = false, known = false;
    for (size_t i = 0; i < mTouching.size();) {
        BallTouch& touch = mTouching[i];
        const bool recent = touch.lastStep <= step && step - touch.lastStep <= 1;
        if (touch.other == other) {
            touching = recent;
            sameStep = touch.lastStep == step;
            touch.lastStep = step;
            known = true;
        } else if (!recent) {
            // Parted: its next report begins a knock, known or not.
            touch = mTouching.back();
            mTouching.pop_back();
            continue;
        }
        ++i;
    }
    if (!known)
        mTouching.push_back({other, step});
    // A begun contact is new to the physics (it ends a pair only after a
    // frame of steps without it); a report going on is a knock when the pair
    // missed the step before.
    return begun ? !sameStep : !touching;
}

void CPhysicBallListener::FlattenThrownBall()
{
    if (!mBall || !mBall->mHighlight)
        return;
    CPhysicObject* body = Body(mBall->mNode);
    if (!body)
        return;
    const Ogre::Vector3 v = body->getLinearVelocity();
    if (v == Ogre::Vector3::ZERO)
        return;
    // Obstacles must not send the ball of the throw up in the air.
    const Ogre::Vector3 flat(v.x, 0.0f, v.z);
    if (flat == Ogre::Vector3::ZERO)
        body->setLinearVelocity(Ogre::Vector3::ZERO);
    else
        body->setLinearVelocity(flat.normalisedCopy() * v.length());
}

void CPhysicBallListener::OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info)
{
    Contact(node, other, info, true);
}

void CPhysicBallListener::Contact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info, bool begun)
{
    if (mTarget || !mBall || !node)
        return;
    const std::string otherName = SurfaceName(other);
    CPhysicObject* body = Body(node);

    if (otherName == "mur_entrainement") {
        if (Paced(ReplaySound::WALL, WALL_GAIN, info.moment))
            Impact(ReplaySound::WALL, WALL_GAIN, WALL_PITCH, WorldPosition(node), info.moment);
        return;
    }

    if (otherName == "terrain") {
        if (node->IsVisible() && body) {
            const Ogre::Vector3 v = body->getLinearVelocity();
            const float s2 = v.squaredLength();
            if (s2 == 0.0f)
                return;
            const Ogre::Vector3 position = WorldPosition(node);
            const SoundLevel level = Level(HitGroundFamily(), s2);
            if (Paced(ReplaySound::GROUND, level.gain, info.moment))
                Impact(ReplaySound::GROUND, level.gain, level.pitch, position, info.moment);
            if (mBall->mGravel && mBall->mGravel->GetState() != CKEMSceneParticleEffect::STATE_PLAYING) {
                FollowBall(mBall->mGravel, position);
                mBall->mGravel->StartEffect();
            }
            const float e = mBall->mEffectValue;
            switch (mBall->mEffect) {
            case CBall::EFFECT_FORWARD:
                body->setLinearVelocity(v * (RetroBrakeFactor + (1.0f - e) * RetroBrakeComplement));
                break;
            case CBall::EFFECT_SIDE_LEFT:
            case CBall::EFFECT_SIDE_RIGHT:
                body->setLinearVelocity(v * (LateralBrakeFactor + (1.0f - e) * LateralBrakeComplement));
                break;
            default:
                break;
            }
        }
        if (mImpactListener)
            mImpactListener->OnImpact(node, info.position.x, info.position.y, info.position.z);
        return;
    }

    FlattenThrownBall();

    if (other && IsBoule(other->getName())) {
        // Both balls' listeners hear every report of the pair: each keeps
        // its own count, whichever treats the contact.
        const bool going = !KnockBegins(other, info.step, begun);
        if (info.handled || going) {
            info.handled = true;
            return;
        }
        CPhysicObject* otherBody = Body(other);
        if (other->IsVisible() && body && otherBody &&
            PairKnocks(body->getLinearVelocity().length(), otherBody->getLinearVelocity().length())) {
            const Ogre::Vector3 relative = body->getLinearVelocity() - otherBody->getLinearVelocity();
            const float k = ContactFactor(relative, StepPosition(node) - StepPosition(other));
            const SoundLevel level = ClickLevel(relative.squaredLength(), k);
            if (Paced(ReplaySound::BALL, level.gain, info.moment))
                Impact(ReplaySound::BALL, level.gain, level.pitch, WorldPosition(node), info.moment);
        }
        info.handled = true;
        if (mImpactListener)
            mImpactListener->OnImpactWithObject(node, other, info.position.x, info.position.y, info.position.z);
        return;
    }

    if (otherName == "DeadPhysic") {
        DebugPrintText("Collision avec la plaque de mort", false, false);
        if (body)
            StopBody(body);
    }
}

void CPhysicBallListener::OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info)
{
    if (!mBall || !node)
        return;
    if (SurfaceName(other) != "terrain") {
        if (other && IsBoule(other->getName()))
            Contact(node, other, info, false);
        else
            FlattenThrownBall();
        return;
    }
    CPhysicObject* body = Body(node);
    if (!body)
        return;

    const float v = body->getLinearVelocity().length();
    if (v > 0.0f && v < VelTresholdStab) {
        StopBody(body);
        if (mBall->mDust)
            mBall->mDust->StopEffect();
    }

    if (mTarget || !node->IsVisible())
        return;
    const Ogre::Vector3 position = WorldPosition(node);
    const float s2 = body->getLinearVelocity().squaredLength();
    if (s2 <= ROLLING_STOP_SPEED2) {
        SetRoll(ReplayRoll::END, 0.0f, 0.0f, position, info.moment);
        for (CKEMSceneParticleEffect* effect : {mBall->mDust, mBall->mGravel}) {
            if (effect) {
                FollowBall(effect, position);
                effect->StopEffect();
            }
        }
        return;
    }
    const SoundLevel level = Level(RollGroundFamily(), s2);
    SetRoll(ReplayRoll::LEVEL, level.gain, level.pitch, position, info.moment);
    if (mBall->mDust) {
        FollowBall(mBall->mDust, position);
        if (mBall->mDust->GetState() != CKEMSceneParticleEffect::STATE_PLAYING)
            mBall->mDust->StartEffect();
    }
}

void CPhysicBallListener::OnContactEnd(CKEMSceneNode* node, CKEMSceneNode* other)
{
    // Only leaving the ground matters to the roll (an unknown other may be
    // the ground); a ball that hops comes back before its fade begins.
    if (mTarget || (other && SurfaceName(other) != "terrain") || !RollingSoundAlive())
        return;
    if (mRollingSound->IsStopped())
        return;
    // Within the step that ended the contact.
    const COdeWorld* world = gPhysicMgr.GetWorld();
    const uint32_t moment = world ? world->StepMoment() : gTimer.GetTimeMs();
    // A hidden ball was taken out of play: it never comes back down.
    if (node && !node->IsVisible())
        SetRoll(ReplayRoll::END, 0.0f, 0.0f, WorldPosition(node), moment);
    else
        SetRoll(ReplayRoll::HOP, 0.0f, 0.0f, WorldPosition(node), moment);
}

void CPhysicBallListener::EndRoll()
{
    if (mTarget)
        return;
    SetRoll(ReplayRoll::END, 0.0f, 0.0f, WorldPosition(mBall ? mBall->GetNode() : nullptr), gTimer.GetTimeMs());
}
