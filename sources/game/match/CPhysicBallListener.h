// The contact listener of a ball: its node's contacts come here. It plays the
// impact and rolling sounds with speed-dependent gain and pitch, brakes a
// spinning ball on the ground, stops a slow ball (the physics has no rolling
// resistance: this is what brings balls to rest), keeps the thrown ball's
// path flat against obstacles, drives the dust and gravel effects, stops a
// ball on the death plate and tells an impact listener about impacts.
#pragma once

#include <CKEMSceneNode.h>
#include <CReplayMgr.h>

#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class CBall;
class CImpactListener;
class ImpactPace;
class CKEMSceneSound;

class CPhysicBallListener : public CKEMSceneNodeInterface {
public:
    // One family of context-sound tuning (HitGround, HitBall, RollGround).
    struct SoundFamily {
        float gainMin, gainMax, gainRange;
        float pitchMin, pitchMax, pitchRange;
        float low2, high2, invRange2;   // squared speeds
    };
    struct SoundLevel {
        float gain, pitch;
    };
    static SoundFamily HitGroundFamily();
    static SoundFamily HitBallFamily();
    static SoundFamily RollGroundFamily();
    // Gain and pitch of a family for the squared speed s2, scaled by k as
    // ball-on-ball impacts do (k = 1 for the plain family values).
    static SoundLevel Level(const SoundFamily& family, float s2, float k = 1.0f);
    // The ball-on-ball click's level for the relative squared speed s2 and
    // the contact factor k, its pitch kept off 0 so that a click stays short.
    static SoundLevel ClickLevel(float s2, float k);
    // The ball-on-ball factor k: how much of the two balls' relative velocity
    // runs along the line between their centres (1 head on, 0 grazing), the
    // same whichever ball is taken first; 0 for a degenerate contact.
    static float ContactFactor(const Ogre::Vector3& relative, const Ogre::Vector3& between);

    // Creates the rolling-sound node (ambient, looping "Roll").
    explicit CPhysicBallListener(CBall* ball);
    ~CPhysicBallListener() override;
    CPhysicBallListener(const CPhysicBallListener&) = delete;
    CPhysicBallListener& operator=(const CPhysicBallListener&) = delete;

    void OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override;
    void OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override;
    void OnContactEnd(CKEMSceneNode* node, CKEMSceneNode* other) override;
    // The ball left play: its roll fades now, as a ball's that stops.
    void EndRoll();

    // An impact another machine heard this ball make (a LAN peer's throw
    // shown here): played at the ball's place as it was there.
    void PlayHeardImpact(ReplaySound::Kind kind, float gain, float pitch);
    // Told of every impact sound a ball plays here, with its moment on the
    // game time (a contact's: its physics step's): the replay keeps a
    // throw's for the LAN peers, who show the throw without its contacts.
    static void (*sImpactPlayed)(const CKEMSceneNode* ball, ReplaySound::Kind kind, float gain, float pitch,
                                 uint32_t moment);
    // What another machine's record says this ball's roll did (a LAN peer's
    // throw shown here): the roll plays, holds through a hop or fades as it
    // did there, its dust with it. `lateMs`: how long after the change's
    // moment this machine's frame tells it; its fades run from the moment.
    void PlayHeardRoll(ReplayRoll::Kind kind, float gain, float pitch, uint32_t lateMs = 0);
    // Told of every change of a ball's rolling sound here, with its moment on
    // the game time: the replay keeps a throw's for the LAN peers.
    static void (*sRollPlayed)(const CKEMSceneNode* ball, ReplayRoll::Kind kind, float gain, float pitch,
                               uint32_t moment);
    // The levels this listener plays an impact of `kind` at, whatever the
    // contact: what a peer's sound of that kind is held to.
    struct ImpactBounds {
        float gainMax, pitchMin, pitchMax;
    };
    static ImpactBounds Bounds(ReplaySound::Kind kind);
    // A level, or a sum of levels, may pass its bound by this factor: the
    // float steps it took, not a louder sound (0.001 dB).
    static constexpr float LEVEL_SLACK = 1.0001f;
    // The pace every listener's impacts keep together (one ball's knocks
    // spaced, no more at once than the game's loudest two): the rule a
    // peer's sounds are held to.
    static ImpactPace& Pace();
    // A ball on the ground rolls audibly above this squared speed (m²/s²).
    static constexpr float ROLL_STOP_SPEED2 = 0.01f;

    // A node the listener knocks against: a boule (the target ball is none).
    static bool IsBoule(const std::string& name);
    // Whether two touching boules moving at these speeds (m/s) knock: not
    // when both are slower than the ground lets a ball roll (it stops such a
    // ball where it lies, step after step). The thrower's listener and a
    // peer's door ask the same: where nothing moves, no machine knocks.
    static bool PairKnocks(float speed, float otherSpeed);

    // The name a contact answers to: a collision mesh stands for the object
    // it hangs under (the venue's "terrain_collision" is the "terrain").
    static const std::string& SurfaceName(const CKEMSceneNode* other);

    bool mTarget;
    CKEMSceneSound* mRollingSound = nullptr;      // owned by the scene
    CImpactListener* mImpactListener = nullptr;   // not owned
    CBall* mBall;

protected:
    // Plays a one-shot sound at a world position (tests watch the choice here).
    virtual void PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3& position);
    // Rolling sound control (tests watch it here).
    virtual void UpdateRollingSound(bool rolling, float gain, float pitch, const Ogre::Vector3& position);

private:
    // A contact's report, begun (slot 0) or going on (slot 1): a ball-on-ball
    // report that goes on may still be a knock of its own.
    void Contact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info, bool begun);
    // True when the game plays this ball's impact of `kind` at `gain` at
    // `moment` (game ms): it then counts toward the pace.
    bool Paced(ReplaySound::Kind kind, float gain, uint32_t moment);
    // Plays an impact of `kind` made at `moment` and tells who listens.
    void Impact(ReplaySound::Kind kind, float gain, float pitch, const Ogre::Vector3& position, uint32_t moment);
    void FlattenThrownBall();
    // Where a sound another machine heard this ball make plays: false for
    // the target ball (it plays none) or a ball without a node.
    bool HeardAt(Ogre::Vector3* position) const;
    // Sets the rolling sound and tells who records it.
    void SetRoll(ReplayRoll::Kind kind, float gain, float pitch, const Ogre::Vector3& position, uint32_t moment);
    bool RollingSoundAlive();
    // Notes a report of this ball touching `other` found in physics step
    // `step`; true when the report begins a knock: the physics begins the
    // contact, or the pair missed the step before (it parted and met again
    // within the frames the physics still counts as one contact).
    bool KnockBegins(const CKEMSceneNode* other, uint64_t step, bool begun);

    struct BallTouch {
        const CKEMSceneNode* other;
        uint64_t lastStep;
    };
    std::vector<BallTouch> mTouching;

    // How long before now the roll change being played happened (SetRoll),
    // and how much of it a peer's record adds (PlayHeardRoll).
    uint32_t mRollLate = 0;
    uint32_t mHeardLate = 0;
    std::string mRollingSoundName;
    // The scene's tree-change count when the sound was last found in it.
    uint64_t mRollingSoundSeenAt = 0;
    bool mRollingSoundSeen = false;
};
