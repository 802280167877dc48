#include "CReplayMgr.h"

#include <CBall.h>
#include <CKEMSceneNode.h>
#include <CObjnet.h>
#include <CPhysicBallListener.h>
#include <COdeBody.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <PhysicsSteps.h>
#include <HalNet.h>
#include <ImpactPace.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

CReplayMgr gReplayMgr;

namespace {

const int kWorldSpace = 2;
using ReplayBody::kFrameBytes;
using ReplayBody::kSoundBytes;
using ReplayBody::kSoundsHeadBytes;
using ReplayBody::kRollBytes;
using ReplayBody::kRollsHeadBytes;

Ogre::Vector3 WorldPosition(const CKEMSceneNode* node)
{
    Ogre::Vector3 position;
    node->GetPosition(position, kWorldSpace);
    return position;
}

Ogre::Quaternion WorldOrientation(const CKEMSceneNode* node)
{
    Ogre::Quaternion orientation;
    node->GetOrientation(orientation, kWorldSpace);
    return orientation;
}

bool PhysicsActive(const CKEMSceneNode* node)
{
    CPhysicObject* object = node ? node->getPhysicObject() : nullptr;
    return object && object->IsActive();
}

const char* NodeName(const CKEMSceneNode* node)
{
    return node ? node->getName().c_str() : "";
}

}  // namespace

// ---- CReplayEntity ----------------------------------------------------------

CReplayEntity::CReplayEntity(CKEMSceneNode* node, uint32_t capacity, uint8_t ballIndex)
    : mBallIndex(ballIndex)
{
    mRecords = new (std::nothrow) ReplayFrameRecord[capacity ? capacity : 1];
    if (!mRecords)
        return;
    const Ogre::Vector3 start = node ? WorldPosition(node) : Ogre::Vector3::ZERO;
    const bool visible = node ? node->IsVisible() : true;
    for (uint32_t i = 0; i < (capacity ? capacity : 1); ++i) {
        ReplayFrameRecord& r = mRecords[i];
        r.orientation[0] = 1.0f;
        r.orientation[1] = r.orientation[2] = r.orientation[3] = 0.0f;
        r.position[0] = start.x;
        r.position[1] = start.y;
        r.position[2] = start.z;
        r.visible = visible ? 1 : 0;
    }
    mNode = node;
    mCapacity = capacity;
    if (!node)
        return;
    mRefPosition = start;
    mRefOrientation = WorldOrientation(node);
    mVisible = visible;
    mPhysics = PhysicsActive(node);
    mLastPosition = start;
    mLastOrientation = mRefOrientation;
    mLastVisible = visible;
}

CReplayEntity::~CReplayEntity()
{
    delete[] mRecords;
}

void CReplayEntity::Capture(uint32_t slot)
{
    CaptureBetween(slot, 1.0f);
}

void CReplayEntity::CurrentPose(Ogre::Vector3& position, Ogre::Quaternion& orientation) const
{
    // A ball in the simulation is where its body is: inside a frame its
    // node still shows the frame before.
    const CPhysicObject* object = mNode->getPhysicObject();
    if (object && object->IsActive() && gPhysicMgr.HasObject(object) && BodyNodePose(*object, position, orientation))
        return;
    position = WorldPosition(mNode);
    orientation = WorldOrientation(mNode);
}

void CReplayEntity::CaptureBetween(uint32_t slot, float t)
{
    if (!mNode || !mRecords || slot >= mCapacity)
        return;
    Ogre::Quaternion q;
    Ogre::Vector3 p;
    CurrentPose(p, q);
    // The ball keeps the visibility of the pose before until the one that
    // changed it.
    bool visible = mNode->IsVisible();
    if (t < 1.0f) {
        p = mLastPosition + (p - mLastPosition) * t;
        q = Ogre::Quaternion::Slerp(t, mLastOrientation, q, true);
        q.normalise();
        visible = mLastVisible;
    }
    ReplayFrameRecord& r = mRecords[slot];
    r.orientation[0] = q.w;
    r.orientation[1] = q.x;
    r.orientation[2] = q.y;
    r.orientation[3] = q.z;
    r.position[0] = p.x;
    r.position[1] = p.y;
    r.position[2] = p.z;
    r.visible = visible ? 1 : 0;
}

void CReplayEntity::KeepPose()
{
    if (!mNode)
        return;
    CurrentPose(mLastPosition, mLastOrientation);
    mLastVisible = mNode->IsVisible();
}

void CReplayEntity::Play(uint32_t later, uint32_t earlier, uint32_t earlierTime, uint32_t laterTime,
                         uint32_t elapsed)
{
    if (!mNode || !mRecords || later >= mCapacity || earlier >= mCapacity)
        return;
    const ReplayFrameRecord& b = mRecords[earlier];
    const ReplayFrameRecord& a = mRecords[later];
    mNode->setToVisible(b.visible == 1);
    const float span = float(laterTime - earlierTime);
    const float part = float(elapsed - earlierTime);
    if (!(span > 0.0f))
        return;
    const float t = part / span;
    if (t > 1.0f)
        return;
    const Ogre::Vector3 pb(b.position[0], b.position[1], b.position[2]);
    const Ogre::Vector3 pa(a.position[0], a.position[1], a.position[2]);
    const Ogre::Vector3 position = pb + (pa - pb) * part / span;
    const Ogre::Quaternion qb(b.orientation[0], b.orientation[1], b.orientation[2], b.orientation[3]);
    const Ogre::Quaternion qa(a.orientation[0], a.orientation[1], a.orientation[2], a.orientation[3]);
    Ogre::Quaternion q = Ogre::Quaternion::Slerp(t, qb, qa, false);
    q.normalise();
    mNode->setPosition(position, true);
    mNode->SetOrientation(q, true);
}

void CReplayEntity::Show(uint32_t slot)
{
    if (!mNode || !mRecords || slot >= mCapacity)
        return;
    const ReplayFrameRecord& r = mRecords[slot];
    mNode->setToVisible(r.visible == 1);
    mNode->setPosition(Ogre::Vector3(r.position[0], r.position[1], r.position[2]), true);
    mNode->SetOrientation(Ogre::Quaternion(r.orientation[0], r.orientation[1], r.orientation[2], r.orientation[3]),
                          true);
}

void CReplayEntity::RestoreReference()
{
    if (!mNode)
        return;
    mNode->setPosition(mRefPosition, true);
    mNode->SetOrientation(mRefOrientation, true);
    mNode->setToVisible(mVisible);
    if (CPhysicObject* object = mNode->getPhysicObject()) {
        object->setAngularVelocity(Ogre::Vector3::ZERO);
        object->setLinearVelocity(Ogre::Vector3::ZERO);
    }
}

// ---- CReplayMgr -------------------------------------------------------------

CReplayMgr::~CReplayMgr()
{
    // The entities belong to the game master, which deletes them itself.
    delete[] mFrameTimes;
}

bool CReplayMgr::Init()
{
    mCapacity = CAPACITY;
    mPeriod = PERIOD_MS;
    delete[] mFrameTimes;
    mFrameTimes = new (std::nothrow) uint32_t[mCapacity]();
    if (!mFrameTimes) {
        mCapacity = 0;
        PlatLog("CReplayMgr: no memory for the replay frames");
        return false;
    }
    mWriteIndex = 0;
    return true;
}

bool CReplayMgr::AddEntity(CKEMSceneNode* node, uint8_t ballIndex)
{
    CReplayEntity* entity = new (std::nothrow) CReplayEntity(node, mCapacity, ballIndex);
    if (!entity)
        return false;
    mEntities.Append(entity);
    if (node) {
        if (mMatchBalls.size() <= ballIndex)
            mMatchBalls.resize(size_t(ballIndex) + 1, nullptr);
        mMatchBalls[ballIndex] = node;
    }
    return true;
}

void CReplayMgr::DropEntities()
{
    while (CReplayEntity* entity = mEntities.GetHead()) {
        mEntities.Remove(entity);
        delete entity;
    }
}

void CReplayMgr::DeleteAllEntities()
{
    DropEntities();
    // The nodes go with the venue: a later body must not find them.
    mMatchBalls.clear();
    mReach.setNull();
    mLimits = ReplayBody::ThrowLimits{};
    mVenueWall = false;
    mGroundHeight = 0.0f;
    mKnownBalls = nullptr;
}

void CReplayMgr::SetVenueBounds(const Ogre::AxisAlignedBox& venue)
{
    mReach = CReplayDoor::ReachOf(venue);
    if (mReach.isNull())
        PlatLog("CReplayMgr: the venue has no finite bounds; no ball positions will be taken");
}

void CReplayMgr::SetThrowLimits(float topLaunchSpeed, float gravity)
{
    if (!(topLaunchSpeed >= 0.0f && topLaunchSpeed < 1e5f && gravity >= 0.0f && gravity < 1e5f)) {
        PlatLog("CReplayMgr: throw limits %g m/s under %g m/s2 are not a throw's; no ball may move",
                double(topLaunchSpeed), double(gravity));
        topLaunchSpeed = gravity = 0.0f;
    }
    mLimits.topLaunchSpeed = topLaunchSpeed;
    mLimits.gravity = gravity;
}

CReplayDoor CReplayMgr::Door() const
{
    CReplayDoor::Bounds bounds;
    for (const CKEMSceneNode* ball : mMatchBalls)
        bounds.balls.push_back(ball ? ball->getName() : std::string());
    bounds.reach = mReach;
    bounds.limits = mLimits;
    bounds.wall = mVenueWall;
    bounds.groundHeight = mGroundHeight;
    if (mKnownBalls)
        bounds.known = mKnownBalls();
    return CReplayDoor(std::move(bounds));
}

bool CReplayMgr::CheckPositionsBody(const CObjnet& in, std::string* why) const
{
    return Door().Read(in, nullptr, why);
}

void CReplayMgr::StartCapture(uint32_t now)
{
    mCaptureStart = now;
    mLastCapture = now;
    mPoseTime = now;
    mStepFed = false;
    mWriteIndex = 0;
    mPeriod = PERIOD_MS;
    mReplaying = false;
    mCapturing = true;
    mSounds.clear();
    mRolls.clear();
    mRollStates.assign(mMatchBalls.size(), RollState());
    for (uint32_t i = 0; i < mCapacity; ++i)
        mFrameTimes[i] = 0;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
        e->KeepPose();
    // The first sample is the start itself: a peer places the frames it
    // receives from time 0 on, so that its replay keeps the thrower's clock.
    if (mCapacity > 0)
        CaptureSample(now, 1.0f);
}

void CReplayMgr::CaptureSample(uint32_t time, float t)
{
    if (mWriteIndex >= mCapacity)
        KeepEverySecondFrame();
    mFrameTimes[mWriteIndex] = time - mCaptureStart;
    mLastCapture = time;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
        e->CaptureBetween(mWriteIndex, t);
    ++mWriteIndex;
}

// The frames lie k periods from the start; with an even capacity, the next
// sample (capacity periods in) falls on the doubled grid as well.
static_assert(CReplayMgr::CAPACITY % 2 == 0, "the coarser grid must hold the next sample");

void CReplayMgr::KeepEverySecondFrame()
{
    const uint32_t kept = mWriteIndex / 2;
    for (uint32_t k = 1; k < kept; ++k)
        mFrameTimes[k] = mFrameTimes[2 * k];
    for (uint32_t k = kept; k < mCapacity; ++k)
        mFrameTimes[k] = 0;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
        if (e->mRecords)
            for (uint32_t k = 1; k < kept && 2 * k < e->mCapacity; ++k)
                e->mRecords[k] = e->mRecords[2 * k];
    mWriteIndex = kept;
    mPeriod *= 2;
}

void CReplayMgr::CaptureUpTo(uint32_t now)
{
    // Samples every period of the throw's time: those that fall between two
    // poses are placed between them, so that the frames carry real time to
    // a replay or a peer. A long throw only coarsens the grid: the period
    // doubles at every full ring, so the samples taken stay within a few
    // rings.
    const uint32_t span = now - mPoseTime;
    if (mCapacity < 2 || mPeriod == 0 || span > 0x7FFFFFFFu)
        return;
    for (uint32_t next = mLastCapture + mPeriod; span > 0 && int32_t(now - next) >= 0; next = mLastCapture + mPeriod)
        CaptureSample(next, float(next - mPoseTime) / float(span));
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
        e->KeepPose();
    mPoseTime = now;
}

void CReplayMgr::CaptureStep(uint32_t moment)
{
    // The physics steps every 2.5 ms however long the frame: a sample
    // between two of them is the path itself, and a long frame hides no
    // bounce from the replay or the peers.
    if (!mCapturing)
        return;
    mStepFed = true;
    CaptureUpTo(moment);
}

void CReplayMgr::CaptureFrame(uint32_t now)
{
    if (!mStepFed)
        CaptureUpTo(now);
}

void CReplayMgr::RecordSound(const CKEMSceneNode* node, ReplaySound::Kind kind, float gain, float pitch,
                             uint32_t moment)
{
    // A moment before the start is no sound of this throw.
    if (!mCapturing || !node || mSounds.size() >= MAX_SOUNDS || int32_t(moment - mCaptureStart) < 0)
        return;
    const auto ball = std::find(mMatchBalls.begin(), mMatchBalls.end(), node);
    if (ball == mMatchBalls.end())
        return;
    mSounds.push_back({moment - mCaptureStart, uint8_t(kind), uint8_t(ball - mMatchBalls.begin()), gain, pitch});
}

bool CReplayMgr::HeardApart(float gain, float pitch, float otherGain, float otherPitch)
{
    // On the ear's scales: a gain's step in decibels (a fixed step in gain is
    // coarse for a quiet roll and needless for a loud one), a pitch's as a
    // ratio. A gain of nothing stands at the floor.
    const float floor = ROLL_GAIN_FLOOR;
    const float ratio = std::max(gain, floor) / std::max(otherGain, floor);
    return std::fabs(20.0f * std::log10(ratio)) >= ROLL_GAIN_STEP_DB ||
           std::fabs(pitch - otherPitch) >= ROLL_PITCH_STEP * std::max(std::fabs(otherPitch), floor);
}

void CReplayMgr::RecordRoll(const CKEMSceneNode* node, ReplayRoll::Kind kind, float gain, float pitch,
                            uint32_t moment)
{
    if (!mCapturing || !node || int32_t(moment - mCaptureStart) < 0)
        return;
    const auto found = std::find(mMatchBalls.begin(), mMatchBalls.end(), node);
    if (found == mMatchBalls.end())
        return;
    const size_t ball = size_t(found - mMatchBalls.begin());
    if (mRollStates.size() < mMatchBalls.size())
        mRollStates.resize(mMatchBalls.size());
    RollState& state = mRollStates[ball];
    // A ball's changes keep its order, whichever clock told them (a step's
    // moment, a frame's).
    const uint32_t time = std::max(moment - mCaptureStart, state.time);
    const bool sounding = state.heard != ReplayRoll::END;
    // Room is kept for each sounding roll's last level and its end: every
    // roll kept ends, and fades from the level it had.
    const bool room = mRolls.size() + 2 * MAX_BALL_BLOCKS < MAX_ROLLS;
    auto keep = [&](ReplayRoll::Kind k, uint32_t at, float g, float p) {
        // In the order of the moments, as a peer plays them: a level that
        // waited goes before the other balls' changes told since.
        auto place = mRolls.end();
        while (place != mRolls.begin() && std::prev(place)->time > at)
            --place;
        mRolls.insert(place, {at, uint8_t(k), uint8_t(ball), g, p});
        state.heard = uint8_t(k);
        state.time = at;
        if (k == ReplayRoll::LEVEL) {
            state.gain = g;
            state.pitch = p;
        }
        state.pending = false;
    };
    switch (kind) {
    case ReplayRoll::LEVEL:
        // A start, a return from a hop, or a level heard apart from the
        // last one kept. One the ear would not tell apart waits: it goes if
        // a hop or an end comes before the next one kept, so that the peer
        // fades from the level the thrower faded from.
        if (state.heard == ReplayRoll::LEVEL && !HeardApart(gain, pitch, state.gain, state.pitch)) {
            state.pending = true;
            state.pendingTime = time;
            state.pendingGain = gain;
            state.pendingPitch = pitch;
            return;
        }
        if (!room)
            return;
        keep(ReplayRoll::LEVEL, time, gain, pitch);
        return;
    case ReplayRoll::HOP:
        if (state.heard != ReplayRoll::LEVEL)
            return;
        if (state.pending && mRolls.size() + MAX_BALL_BLOCKS < MAX_ROLLS)
            keep(ReplayRoll::LEVEL, state.pendingTime, state.pendingGain, state.pendingPitch);
        if (!room)
            return;
        keep(ReplayRoll::HOP, time, 0.0f, 0.0f);
        return;
    case ReplayRoll::END:
    default:
        if (!sounding)
            return;
        if (state.pending && mRolls.size() + MAX_BALL_BLOCKS < MAX_ROLLS)
            keep(ReplayRoll::LEVEL, state.pendingTime, state.pendingGain, state.pendingPitch);
        keep(ReplayRoll::END, time, 0.0f, 0.0f);
        return;
    }
}

void CReplayMgr::EndCapture(uint32_t now)
{
    // The samples up to the rest, which the last step or frame may not have
    // taken: the balls stand as they are there.
    if (mCapturing && !mStepFed) {
        CaptureUpTo(now);
    } else if (mCapturing && mCapacity >= 2 && mPeriod > 0) {
        for (uint32_t next = mLastCapture + mPeriod; int32_t(now - next) >= 0; next = mLastCapture + mPeriod)
            CaptureSample(next, 1.0f);
    }
    mCapturing = false;
    mDuration = now - mCaptureStart;
    NetTrace("CReplayMgr::EndCapture(time=%u)", mDuration);
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        if (!e->mNode)
            continue;
        e->mRefPosition = WorldPosition(e->mNode);
        e->mRefOrientation = WorldOrientation(e->mNode);
        e->mVisible = e->mNode->IsVisible();
    }
}

void CReplayMgr::StartReplay(uint32_t now)
{
    NetTrace("CReplayMgr::StartReplay(time=%u)", now);
    mReplayStart = now;
    mReadIndex = 0;
    mReplaying = true;
    mCapturing = false;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        if (!e->mNode) {
            e->mPhysics = false;
            continue;
        }
        e->mVisible = e->mNode->IsVisible();
        CPhysicObject* object = e->mNode->getPhysicObject();
        if (object && object->IsActive() && e->mRecords) {
            e->mPhysics = true;
            gPhysicMgr.RemoveObject(object);
            const ReplayFrameRecord& r = e->mRecords[0];
            e->mNode->setPosition(Ogre::Vector3(r.position[0], r.position[1], r.position[2]), true);
            e->mNode->SetOrientation(
                Ogre::Quaternion(r.orientation[0], r.orientation[1], r.orientation[2], r.orientation[3]), true);
        } else {
            e->mPhysics = false;
        }
    }
}

bool CReplayMgr::Replay(uint32_t now)
{
    const uint32_t elapsed = now - mReplayStart;
    if (elapsed > mDuration || mCapacity == 0) {
        NetTrace("CReplayMgr::Replay(time=%u)=>End of Stream", now);
        stopReplay();
        return false;
    }
    // The frames lie in slots 0 on, oldest first: the later frame is the
    // first one not before the elapsed time.
    const uint32_t frames = std::min(mWriteIndex, mCapacity);
    uint32_t i = mReadIndex > 0 ? uint32_t(mReadIndex) : 0;
    while (i < frames && mFrameTimes[i] < elapsed)
        ++i;
    if (i >= frames) {
        // Past the last frame: its pose until the stream ends.
        mReadIndex = frames > 0 ? int32_t(frames - 1) : 0;
        if (frames > 0)
            for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
                e->Show(frames - 1);
        return true;
    }
    // Until the second frame the balls stand where the replay's start put them.
    if (i <= 1)
        return true;
    const uint32_t earlier = i - 1;
    mReadIndex = int32_t(earlier);
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext)
        e->Play(i, earlier, mFrameTimes[earlier], mFrameTimes[i], elapsed);
    return true;
}

void CReplayMgr::stopReplay()
{
    // Only a replay is undone: the match states stop "any replay" at every
    // turn, and restoring then would put the balls back where an earlier
    // throw left them and give balls out of play their physics again.
    if (!mReplaying)
        return;
    mReplaying = false;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        e->RestoreReference();
        if (!e->mNode)
            continue;
        CPhysicObject* object = e->mNode->getPhysicObject();
        if (e->mPhysics && object) {
            object->SetTransform(Ogre::Vector3::ZERO);
            gPhysicMgr.RegisterObject(object);
        }
        e->mNode->setToVisible(e->mVisible);
    }
    NetTrace("CReplayMgr::stopReplay()");
}

void CReplayMgr::TakeReceivedState()
{
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        e->mRefPosition = e->mRecvPosition;
        e->mRefOrientation = Ogre::Quaternion::IDENTITY;
        e->mVisible = e->mRecvVisible != 0;
        e->mPhysics = e->mRecvPhysics != 0;
    }
}

void CReplayMgr::ApplyFinalState(std::vector<CBall*> balls)
{
    NetTrace("in ApplyFinalState()...");
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        CBall* ball = e->mBallIndex < balls.size() ? balls[e->mBallIndex] : nullptr;
        CKEMSceneNode* node = ball ? ball->GetNode() : nullptr;
        if (!node) {
            PlatLog("CReplayMgr: received state for missing ball %d skipped", int(e->mBallIndex));
            continue;
        }
        ball->mState = e->mRecvState;
        node->setToVisible(e->mRecvVisible != 0);
        CPhysicObject* object = node->getPhysicObject();
        if (object)
            object->SetActive(e->mRecvPhysics != 0);
        node->setPosition(e->mRecvPosition, true);
        if (object) {
            object->setLinearVelocity(Ogre::Vector3::ZERO);
            object->setAngularVelocity(Ogre::Vector3::ZERO);
            // Asleep, as the thrower left it: awake, a ball that was still
            // creeping there would creep again here alone, and this machine
            // would rank the mene from other places. The next throw's
            // contact wakes it.
            if (COdeBody* body = object->GetBody())
                body->setEnabled(false);
        }
        NetTrace("-ball %d : State %d Visible=%d  Physique=%d   Pos(%.2f,%.2f,%.2f) (name=%s)(nodeptr ok=%s)",
                 int(e->mBallIndex), ball->mState, e->mRecvVisible, e->mRecvPhysics, e->mRecvPosition.x,
                 e->mRecvPosition.y, e->mRecvPosition.z, NodeName(e->mNode), e->mNode == node ? "Yes" : "No");
    }
}

uint32_t CReplayMgr::SerializePositions(CObjnet& out, std::vector<CBall*> balls)
{
    NetTrace("======================in SerializePositions()=================");
    const uint32_t total = std::min(mWriteIndex, mCapacity);

    uint32_t blockBytes = 0, blocks = 0;
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        CBall* ball = e->mBallIndex < balls.size() ? balls[e->mBallIndex] : nullptr;
        CKEMSceneNode* node = ball ? ball->GetNode() : nullptr;
        blockBytes += 1 + 4 + uint32_t(std::strlen(NodeName(node))) + 24;
        ++blocks;
    }
    const int used = out.GetSize() > 0 ? out.GetSize() : 4;
    const uint32_t soundBytes =
        (mSounds.empty() ? 0 : kSoundsHeadBytes + kSoundBytes * uint32_t(std::min<size_t>(mSounds.size(), MAX_SOUNDS))) +
        (mRolls.empty() ? 0 : kRollsHeadBytes + kRollBytes * uint32_t(std::min<size_t>(mRolls.size(), MAX_ROLLS)));
    const int64_t room = int64_t(MAX_MESSAGE_BYTES) - used - 4 - blockBytes - soundBytes;

    // Every stride-th frame goes out, from the throw's start, evenly spaced
    // as the peer places them; the last one sent is the last captured (the
    // balls stay at rest after it). The stride grows until the whole message
    // fits one network frame and the ring holds the frames. The spacing
    // travels in the count word's high half in PERIOD_MS units, so a body
    // that needed none reads as before.
    const uint32_t unit = mPeriod / PERIOD_MS;
    auto framesAt = [&](uint32_t stride) {
        if (total == 0)
            return 0u;
        // Up to the frame at or before the settle limit: the stream then
        // lasts past the limit, and a sound just before it is sent.
        const uint32_t whole = (total - 2 + stride) / stride + 1;
        return std::min(whole, MAX_STREAM_MS / (stride * mPeriod) + 1);
    };
    auto fits = [&](uint32_t stride) {
        const uint32_t frames = framesAt(stride);
        return frames < mCapacity && int64_t(frames) * kFrameBytes * blocks <= room;
    };
    uint32_t stride = 1;
    while ((stride + 1) * unit <= MAX_STRIDE && !fits(stride))
        ++stride;
    uint32_t count = framesAt(stride);
    if (unit < 1 || stride * unit > MAX_STRIDE || !fits(stride)) {
        PlatLog("CReplayMgr: %u balls leave no room for the throw's frames; only the final state is sent", blocks);
        count = 0;
        stride = 1;
    }
    const uint32_t spacing = count > 0 ? stride * unit : 1;
    if (count > 0 && (stride > 1 || unit > 1))
        PlatLog("CReplayMgr: throw of %u frames %u ms apart sent as %u frames %u ms apart", total, mPeriod, count,
                spacing * PERIOD_MS);

    out.WriteUInt(count | ((spacing - 1) << 16));
    for (CReplayEntity* e = mEntities.GetHead(); e; e = e->mNext) {
        CBall* ball = e->mBallIndex < balls.size() ? balls[e->mBallIndex] : nullptr;
        CKEMSceneNode* node = ball ? ball->GetNode() : nullptr;
        if (!node)
            // A block without its ball would leave the peer out of step with
            // the rest of the body; the ball lists are built alike on both sides.
            PlatLog("CReplayMgr: no ball %d to send; sending its block empty", int(e->mBallIndex));
        out.WriteByte(e->mBallIndex);
        out.WriteString(NodeName(node));
        e->mRecvState = ball ? ball->mState : 0;
        e->mRecvVisible = node && node->IsVisible() ? 1 : 0;
        e->mRecvPhysics = PhysicsActive(node) ? 1 : 0;
        out.WriteInt(e->mRecvState);
        out.WriteInt(e->mRecvVisible);
        out.WriteInt(e->mRecvPhysics);
        e->mRecvPosition = node ? WorldPosition(node) : Ogre::Vector3::ZERO;
        out.WriteFloat(e->mRecvPosition.x);
        out.WriteFloat(e->mRecvPosition.y);
        out.WriteFloat(e->mRecvPosition.z);
        NetTrace("-ball %d : State %d Visible=%d  Physique=%d   Pos(%.2f,%.2f,%.2f) (name=%s)(nodeptr ok=%s)",
                 int(e->mBallIndex), e->mRecvState, e->mRecvVisible, e->mRecvPhysics, e->mRecvPosition.x,
                 e->mRecvPosition.y, e->mRecvPosition.z, NodeName(e->mNode), e->mNode == node ? "Yes" : "No");
        NetTrace("  => %d records", int(count));
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t slot = std::min(r * stride, total - 1);
            const bool have = e->mRecords && slot < e->mCapacity;
            const ReplayFrameRecord* rec = have ? &e->mRecords[slot] : nullptr;
            const uint8_t visible = rec && rec->visible != 0 ? 1 : 0;
            const float x = rec ? rec->position[0] : 0.0f;
            const float y = rec ? rec->position[1] : 0.0f;
            const float z = rec ? rec->position[2] : 0.0f;
            out.WriteByte(visible);
            out.WriteFloat(x);
            out.WriteFloat(y);
            out.WriteFloat(z);
            NetTrace("  rec[%d]= (%.3f,%.3f,%.3f)  vis=%d", int(r), x, y, z, int(visible));
        }
    }
    WriteSounds(out, count * spacing * PERIOD_MS);
    WriteRolls(out, count * spacing * PERIOD_MS);
    NetTrace("======================out SerializePositions()=================");
    CloseTraceSocket();
    return count;
}

void CReplayMgr::WriteSounds(CObjnet& out, uint32_t length) const
{
    // The peer's clock is the capture's: both start at the throw's start.
    std::vector<ReplaySound> sent;
    for (const ReplaySound& sound : mSounds) {
        if (sent.size() >= MAX_SOUNDS || length == 0)
            break;
        if (sound.time <= length)
            sent.push_back(sound);
    }
    if (sent.empty())
        return;
    out.WriteByte(SOUNDS_MARK);
    out.WriteUInt(uint32_t(sent.size()));
    for (const ReplaySound& s : sent) {
        ReplayBody::WriteRecord(out, s);
        NetTrace("  sound %d of ball %d at %u ms: gain %.3f pitch %.3f", int(s.kind), int(s.ball), s.time, s.gain,
                 s.pitch);
    }
}

void CReplayMgr::WriteRolls(CObjnet& out, uint32_t length) const
{
    // The stream's end ends every roll on the peer: nothing past it goes.
    uint32_t sent = 0;
    for (const ReplayRoll& r : mRolls)
        sent += r.time <= length && sent < MAX_ROLLS && length > 0 ? 1 : 0;
    if (sent == 0)
        return;
    out.WriteByte(ROLLS_MARK);
    out.WriteUInt(sent);
    uint32_t written = 0;
    for (const ReplayRoll& r : mRolls) {
        if (written >= sent || r.time > length)
            continue;
        ReplayBody::WriteRecord(out, r);
        ++written;
    }
}

void CReplayMgr::ResetAfterRejectedBody(const char* why)
{
    PlatLog("CReplayMgr: ball-position body rejected: %s", why);
    DropEntities();
    mWriteIndex = 0;
    mSounds.clear();
    mRolls.clear();
    mDuration = 0;
    mReadIndex = 0;
    for (uint32_t i = 0; i < mCapacity; ++i)
        mFrameTimes[i] = 0;
    CloseTraceSocket();
}

uint32_t CReplayMgr::UnserializePositions(CObjnet& in, bool* refused)
{
    if (refused)
        *refused = false;
    NetTrace("Rev:%s %s", __DATE__, __TIME__);
    NetTrace("========in CReplayMgr::UnserializePositions()=================");
    // Checked whole before anything is touched: a bad body must not wipe
    // the replay of the last good one.
    std::string why;
    CReplayDoor::Body body;
    if (!Door().Read(in, &body, &why)) {
        PlatLog("CReplayMgr: ball-position body rejected: %s", why.c_str());
        CloseTraceSocket();
        if (refused)
            *refused = true;
        return 0;
    }
    DropEntities();
    mCaptureStart = 0;
    const uint32_t word = in.ReadUInt();
    const uint32_t count = word & 0xFFFFu;
    const uint32_t spacing = ((word >> 16) + 1) * PERIOD_MS;
    const uint32_t playable = body.playable;
    // Still frames past the rest are read (the blocks follow them) but not played.
    if (playable < count)
        PlatLog("CReplayMgr: a peer's throw of %u ms stands still after %u ms; replayed to its rest", count * spacing,
                playable * spacing);
    mWriteIndex = playable;
    mPeriod = spacing;
    mReadIndex = 0;
    mSounds = std::move(body.sounds);   // checked and spaced above
    mRolls = std::move(body.rolls);
    while (in.HasMoreData()) {
        char name[NAME_SIZE];
        const uint8_t ballIndex = uint8_t(in.ReadByte());
        if (ballIndex == SOUNDS_MARK || ballIndex == ROLLS_MARK) {
            // Taken from the check above: read past, so that the body reads
            // whole. Sounds and rolls take the same bytes each.
            static_assert(kSoundBytes == kRollBytes, "one walk reads past both sections");
            for (bool more = true; more;) {
                const uint32_t heard = in.ReadUInt();
                ReplaySound skipped;
                for (uint32_t k = 0; k < heard && !in.IsFailed(); ++k)
                    ReplayBody::ReadRecord(in, skipped);
                more = in.HasMoreData() && !in.IsFailed() && uint8_t(in.ReadByte()) == ROLLS_MARK;
            }
            break;
        }
        in.ReadStringInto(name, sizeof(name));
        const int32_t state = in.ReadInt();
        const int32_t visible = in.ReadInt();
        const int32_t physics = in.ReadInt();
        const float px = in.ReadFloat();
        const float py = in.ReadFloat();
        const float pz = in.ReadFloat();
        name[NAME_SIZE - 1] = '\0';
        CKEMSceneNode* node = MatchBall(ballIndex);   // the check made sure it is the named one
        CReplayEntity* e = new (std::nothrow) CReplayEntity(node, mCapacity, ballIndex);
        if (!e || !e->mRecords) {
            delete e;
            ResetAfterRejectedBody("no memory for a ball");
            if (refused)
                *refused = true;
            return 0;
        }
        mEntities.Append(e);
        e->mRecvState = state;
        e->mRecvVisible = visible;
        e->mRecvPhysics = physics;
        e->mRecvPosition = Ogre::Vector3(px, py, pz);
        e->mRefPosition = e->mRecvPosition;
        e->mRefOrientation = Ogre::Quaternion::IDENTITY;
        e->mVisible = visible != 0;
        e->mPhysics = physics != 0;
        NetTrace("-ball %d : State %d Visible=%d  Physique=%d   Pos(%.2f,%.2f,%.2f) (name=%s)(nodeptr ok=%s)",
                 int(ballIndex), state, visible, physics, px, py, pz, name,
                 (node && e->mNode == node) ? "Yes" : "No");
        NetTrace("  => %d Records...", int(count));
        for (uint32_t r = 0; r < count; ++r) {
            const int v = in.ReadByte();
            const float x = in.ReadFloat();
            const float y = in.ReadFloat();
            const float z = in.ReadFloat();
            ReplayFrameRecord& rec = e->mRecords[r];
            rec.visible = v == 1 ? 1 : 0;
            rec.position[0] = x;
            rec.position[1] = y;
            rec.position[2] = z;
            rec.orientation[0] = 1.0f;
            rec.orientation[1] = rec.orientation[2] = rec.orientation[3] = 0.0f;
            NetTrace("  rec[%d]= (%.3f,%.3f,%.3f)  vis=%d", int(r), x, y, z, v);
        }
    }
    // Frame times are not sent: the frames are spaced evenly, and the slots
    // past them must not keep a previous throw's times.
    for (uint32_t i = 0; i < mCapacity; ++i)
        mFrameTimes[i] = i < playable ? i * spacing : 0;
    mDuration = playable * spacing;
    CloseTraceSocket();
    NetTrace("========out CReplayMgr::UnserializePositions()=================");
    return playable;
}
