// Replay of a throw: samples the balls' poses every 16 ms of the physics'
// own path into a ring of frames (every second one dropped and the period
// doubled whenever a long throw fills it), plays them back between the two
// frames around the elapsed time, and carries a throw's frames and final
// ball states to LAN peers.
#pragma once

#include <BallsRest.h>
#include <CReplayDoor.h>
#include <KEMList.h>

#include <OgreAxisAlignedBox.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBall;
class CKEMSceneNode;
class CObjnet;

// One recorded frame of one node.
struct ReplayFrameRecord {
    float orientation[4];   // w, x, y, z
    float position[3];
    uint8_t visible;
};

class CReplayEntity {
public:
    // An entity whose records cannot be allocated keeps no node and does
    // nothing. Unfilled slots hold the node's pose and visibility at creation.
    CReplayEntity(CKEMSceneNode* node, uint32_t capacity, uint8_t ballIndex);
    virtual ~CReplayEntity();
    CReplayEntity(const CReplayEntity&) = delete;
    CReplayEntity& operator=(const CReplayEntity&) = delete;

    // Records the ball's pose as it stands.
    void Capture(uint32_t slot);
    // Records the pose at `t` (0..1) of the way from the last pose kept to
    // the ball's current one.
    void CaptureBetween(uint32_t slot, float t);
    // The ball's current pose becomes the last one kept.
    void KeepPose();
    void Play(uint32_t later, uint32_t earlier, uint32_t earlierTime, uint32_t laterTime, uint32_t elapsed);
    // The node takes the pose and visibility of one record.
    void Show(uint32_t slot);
    void RestoreReference();

    CKEMSceneNode* mNode = nullptr;
    ReplayFrameRecord* mRecords = nullptr;
    uint32_t mCapacity = 0;
    CReplayEntity* mPrev = nullptr;
    CReplayEntity* mNext = nullptr;
    Ogre::Vector3 mRefPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion mRefOrientation = Ogre::Quaternion::IDENTITY;
    bool mPhysics = false;
    bool mVisible = true;
    uint8_t mBallIndex = 0;
    int32_t mRecvState = 0;
    int32_t mRecvVisible = 0;
    int32_t mRecvPhysics = 0;
    Ogre::Vector3 mRecvPosition = Ogre::Vector3::ZERO;
    // The pose at the last physics step (or game frame) the capture saw.
    Ogre::Vector3 mLastPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion mLastOrientation = Ogre::Quaternion::IDENTITY;
    bool mLastVisible = true;

private:
    // Where the ball is now: a ball in the simulation is where its body is,
    // which inside a frame is ahead of its node.
    void CurrentPose(Ogre::Vector3& position, Ogre::Quaternion& orientation) const;
};

class CReplayMgr {
public:
    // The body's bounds (ReplayBody), under the names the recorder's
    // callers know them by.
    static constexpr uint32_t CAPACITY = ReplayBody::kCapacity;
    static constexpr uint32_t PERIOD_MS = ReplayBody::kPeriodMs;
    static constexpr int NAME_SIZE = ReplayBody::kNameSize;
    static constexpr uint32_t MAX_BALL_BLOCKS = ReplayBody::kMaxBallBlocks;
    // The network refuses bigger frames; the sender thins its frames to fit.
    static constexpr int MAX_MESSAGE_BYTES = 32767;
    static constexpr uint32_t MAX_STRIDE = ReplayBody::kMaxStride;
    static constexpr uint32_t MAX_STREAM_MS = ReplayBody::kMaxStreamMs;
    static constexpr uint32_t MAX_RECEIVED_STREAM_MS = ReplayBody::kMaxReceivedStreamMs;
    static constexpr float BALL_REACH_M = ReplayBody::kBallReachM;
    static constexpr uint32_t MAX_SOUNDS = ReplayBody::kMaxSounds;
    static constexpr uint8_t SOUNDS_MARK = ReplayBody::kSoundsMark;
    static constexpr uint8_t ROLLS_MARK = ReplayBody::kRollsMark;
    static constexpr uint32_t MAX_ROLLS = ReplayBody::kMaxRolls;
    // A roll's level is kept again once it is heard apart from the last one
    // kept: its gain by this many decibels, or its pitch by this ratio. The
    // listener sets it at every physics step.
    static constexpr float ROLL_GAIN_STEP_DB = 0.5f;
    static constexpr float ROLL_PITCH_STEP = 0.005f;
    // Gains below this (-80 dB) count as this on the decibel scale.
    static constexpr float ROLL_GAIN_FLOOR = 1e-4f;
    // Whether two roll levels are heard apart, on those steps.
    static bool HeardApart(float gain, float pitch, float otherGain, float otherPitch);
    static constexpr float STRUCK_SPEED_FACTOR = ReplayBody::ThrowLimits::kStruckSpeedFactor;
    static constexpr float SPEED_MARGIN = ReplayBody::ThrowLimits::kSpeedMargin;

    CReplayMgr() = default;
    virtual ~CReplayMgr();
    CReplayMgr(const CReplayMgr&) = delete;
    CReplayMgr& operator=(const CReplayMgr&) = delete;

    bool Init();
    // The match's set-up adds its balls: they are also the only nodes a
    // received body may name, each under its own ball index.
    bool AddEntity(CKEMSceneNode* node, uint8_t ballIndex);
    // The match is over: its entities, balls and venue are forgotten.
    void DeleteAllEntities();
    // The venue's box; a received place must lie within BALL_REACH_M of it.
    // Until a venue is set no received ball is accepted.
    void SetVenueBounds(const Ogre::AxisAlignedBox& venue);
    const Ogre::AxisAlignedBox& GetReach() const { return mReach; }
    // The fastest launch of the match's throw limits (m/s) and its gravity
    // (m/s²). Until they are set no received ball may move.
    void SetThrowLimits(float topLaunchSpeed, float gravity);
    // The fastest a received frame may move a ball across the ground's
    // plane or up (gravity adds nothing to that: a ball rises no faster than
    // a throw leaves the hand), and down `seconds` into the throw (m/s).
    float MaxLevelSpeed() const { return mLimits.MaxLevelSpeed(); }
    float MaxRiseSpeed() const { return mLimits.MaxRiseSpeed(); }
    float MaxFallSpeed(float seconds) const { return mLimits.MaxFallSpeed(seconds); }
    using KnownBalls = CReplayDoor::KnownBalls;
    // The match's referee tells it, asked once per body; until it is set
    // no ball of a body is in play.
    void SetKnownBalls(std::function<KnownBalls()> known) { mKnownBalls = std::move(known); }
    // The height of the venue's ground: a peer's roll sounds only where its
    // ball lies on it.
    void SetGroundHeight(float y) { mGroundHeight = std::isfinite(y) ? y : 0.0f; }
    // Whether the venue has the wall a ball may sound against (the training
    // ground's); a match venue has none.
    void SetVenueWall(bool wall) { mVenueWall = wall; }
    // The node of the match's ball `index`, or null.
    CKEMSceneNode* MatchBall(uint32_t index) const
    {
        return index < mMatchBalls.size() ? mMatchBalls[index] : nullptr;
    }

    void StartCapture(uint32_t now);
    // Samples the capture's grid up to the physics step of `moment` (game
    // time), each sample between the two steps around it: the places are
    // the physics' own, whatever the frames' length. The ring never wraps:
    // a full ring keeps every second frame and samples twice as far apart,
    // so that it always holds the whole throw from its start.
    void CaptureStep(uint32_t moment);
    // A game frame at `now`. A capture the physics steps feed takes nothing
    // from it; one without physics (balls moved by hand) samples the grid
    // between the poses of its frames.
    void CaptureFrame(uint32_t now);
    // Ends the capture at `now`: the grid up to it is sampled at the balls'
    // poses as they stand.
    void EndCapture(uint32_t now);
    // An impact sound the match ball `node` played at `moment`, on the clock
    // of the capture's start and frames (game time: a contact's physics
    // step); kept while capturing.
    void RecordSound(const CKEMSceneNode* node, ReplaySound::Kind kind, float gain, float pitch, uint32_t moment);
    // The captured sounds, or after a transfer the received ones, their
    // times on the replay's clock.
    const std::vector<ReplaySound>& Sounds() const { return mSounds; }
    // What the rolling sound of match ball `node` did at `moment` (game
    // time), as its listener played it; kept while capturing: every start,
    // hop and end, every level heard apart from the last one kept, and the
    // last level before each hop and end.
    void RecordRoll(const CKEMSceneNode* node, ReplayRoll::Kind kind, float gain, float pitch, uint32_t moment);
    // The captured rolls, or after a transfer the received ones kept by the
    // door, on the replay's clock and in the order of their moments.
    const std::vector<ReplayRoll>& Rolls() const { return mRolls; }

    void StartReplay(uint32_t now);
    // One playback step; false once the stream is over (already stopped).
    bool Replay(uint32_t now);
    // Ends a running replay: the balls go back to their reference poses and
    // physics. Nothing when no replay runs.
    void stopReplay();

    void TakeReceivedState();
    void ApplyFinalState(std::vector<CBall*> balls);

    // Writes the ball-position body after what `out` already holds, thinned
    // so that the whole message stays within MAX_MESSAGE_BYTES, from the
    // throw's start and over at most MAX_STREAM_MS, with the captured sounds
    // after the ball blocks; returns the record count written.
    uint32_t SerializePositions(CObjnet& out, std::vector<CBall*> balls);
    // Rebuilds the recorder from a body; returns the record count kept to
    // play (a body standing still ends at its rest). A
    // body that does not pass CheckPositionsBody leaves the recorder as it
    // was and gives 0; so does one that could not be stored. Either sets
    // `refused` (when given), so that its caller can tell it from a body of
    // no frames.
    uint32_t UnserializePositions(CObjnet& in, bool* refused = nullptr);
    // The body from the reader's position reads whole: count inside the
    // ring, the stream no longer than MAX_STREAM_MS, at most MAX_BALL_BLOCKS
    // blocks, nothing cut short; every block names one of the match's balls
    // under its own index, once, with a ball state; every place is finite
    // and within reach of the venue, a ball's final place where its last
    // frame leaves it; frames no wider apart than the sender spaces them;
    // a ball in play only when this machine saw it thrown or the throw
    // launches it (KnownBalls); a sound section, last, holds at most
    // MAX_SOUNDS sounds of known kinds, inside the stream, each of a ball
    // thrown and shown at its moment, no louder, lower or higher than the
    // game's own contact listener plays that kind.
    // The frames move only balls in play (thrown, and shown in both frames
    // of a move), no faster than MaxLevelSpeed, MaxRiseSpeed and
    // MaxFallSpeed; a knock is a boule's, and a wall sounds only in a venue
    // with a wall. (Sounds whose cause the frames do not show, a ball that
    // does not move among them, are left out when the body is read.)
    // Reads nothing off `in`; `why` gets the reason of a refusal.
    bool CheckPositionsBody(const CObjnet& in, std::string* why = nullptr) const;
    // The door a peer's body comes through now: the match's balls, venue,
    // throw limits and what this machine saw of its balls.
    CReplayDoor Door() const;
    // Ring access for the throw driver and tests.
    uint32_t FrameTime(uint32_t slot) const { return slot < mCapacity ? mFrameTimes[slot] : 0; }

    KEMLinkedList<CReplayEntity> mEntities;
    uint32_t mCaptureStart = 0;
    uint32_t mDuration = 0;
    uint32_t mLastCapture = 0;
    uint32_t mPeriod = PERIOD_MS;   // PERIOD_MS, doubled each time a capture fills the ring
    uint32_t* mFrameTimes = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mWriteIndex = 0;       // frames held, in slots 0 on
    uint32_t mReplayStart = 0;
    int32_t mReadIndex = 0;
    bool mReplaying = false;
    bool mCapturing = false;

private:
    void CaptureSample(uint32_t time, float t);
    // Samples the grid up to `now`, between the last pose kept (at
    // mPoseTime) and the current one, and keeps the current one.
    void CaptureUpTo(uint32_t now);
    void KeepEverySecondFrame();
    // The sounds after the ball blocks, none past `length` ms of the throw.
    void WriteSounds(CObjnet& out, uint32_t length) const;
    // The sounds after the ball blocks, their times from `from` ms of the
    // capture on, none past `length`.
    void WriteSounds(CObjnet& out, uint32_t from, uint32_t length) const;
    void ResetAfterRejectedBody(const char* why);
    void DropEntities();

    std::vector<CKEMSceneNode*> mMatchBalls;   // by ball index; not owned
    Ogre::AxisAlignedBox mReach;               // null: no venue
    ReplayBody::ThrowLimits mLimits;           // none yet: no ball may move
    bool mVenueWall = false;
    float mGroundHeight = 0.0f;
    std::function<KnownBalls()> mKnownBalls;
    uint32_t mPoseTime = 0;                    // game time of the entities' last pose kept
    bool mStepFed = false;                     // a physics step fed this capture
    std::vector<ReplaySound> mSounds;
    std::vector<ReplayRoll> mRolls;
    // Each match ball's roll as recorded so far in this capture.
    struct RollState {
        uint8_t heard = ReplayRoll::END;   // the kind last recorded
        uint32_t time = 0;
        float gain = 0.0f, pitch = 0.0f;   // the level last recorded
        // The latest level played since, not heard apart from it.
        bool pending = false;
        uint32_t pendingTime = 0;
        float pendingGain = 0.0f, pendingPitch = 0.0f;
    };
    std::vector<RollState> mRollStates;
    // The rolls after the ball blocks (and sounds), none past `length` ms.
    void WriteRolls(CObjnet& out, uint32_t length) const;
};

extern CReplayMgr gReplayMgr;
