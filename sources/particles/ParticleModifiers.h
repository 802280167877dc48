// The 26 modifier kinds and their parameter blocks, word for word as the
// particle files store them. Run-time words (clocks, counts, offsets) live in
// the block too and are reset with the system.
#pragma once

#include "ParticleModifier.h"

// ---- parameter blocks ---------------------------------------------------------

struct SprayGeneratorParams {
    // Every block opens with this header; JustMoveParams holds nothing else and is asserted at 12
    // bytes, so the header takes 12 bytes of each block.
    ParticleParamsHeader h;
    // The 92-byte assert adds up as 12 header + 12 origin + 12 direction + 8 angles + 8 speeds + 8
    // lives + 4 counter + 4 rate + 4 limit + 4 clock + 4 emitted + 12 offset.
    float origin[3];
    float direction[3];
    float angleMin, angleMax;   // cone, radians from the direction
    // In each pair the minimum comes first, as in the file.
    float speedMin, speedMax;
    float lifeMin, lifeMax;     // seconds
    uint32_t counterStart;      // emission counter of each record at reset
    float rate;                 // particles per second
    uint32_t maxEmissions;      // 0: no limit
    float clock;                // run-time
    uint32_t emitted;           // run-time
    float offset[3];            // run-time, set by translate
};

// The same generator words as the spray block, but with a box in place of the origin, only a
// maximum cone angle and no emission limit: 12 + 12 + 12 + 12 + 4 + 8 + 8 + 4 + 4 + 4 + 4 + 12 =
// 96 bytes.
struct BoxGeneratorParams {
    ParticleParamsHeader h;
    float boxMin[3];
    float boxMax[3];
    float direction[3];
    float angleMax;
    float speedMin, speedMax;
    float lifeMin, lifeMax;
    uint32_t counterStart;
    float rate;
    float clock;
    uint32_t emitted;
    float offset[3];
};

// Word for word the layout of BoxGeneratorParams, with pointA and pointB where the box corners
// are, hence the same 96 bytes.
struct LineGeneratorParams {
    ParticleParamsHeader h;
    float pointA[3];
    float pointB[3];
    float direction[3];
    float angleMax;
    float speedMin, speedMax;
    float lifeMin, lifeMax;
    uint32_t counterStart;
    float rate;
    float clock;
    uint32_t emitted;
    float offset[3];
};

// Only the header: the block carries no settings.
struct JustMoveParams {
    ParticleParamsHeader h;
};

struct OrientFromMotionParams {
    ParticleParamsHeader h;
    float angleOffset;
};

struct OverLifeParams {   // MoveOverLife, SizeOverLife, FadeOverLife, SpinOverLife
    ParticleParamsHeader h;
    // One starting value; all four over-life kinds read this same 16-byte block.
    float start;
};

struct ColorOverLifeParams {
    ParticleParamsHeader h;
    // Three floats where the float track has one, giving 12 + 12 = 24 bytes.
    float start[3];
};

struct BBoxBounceParams {
    ParticleParamsHeader h;
    float boxMin[3];
    float boxMax[3];
    // This word between the box and the offset is counted by the 52-byte assert; BBoxKillParams,
    // which lacks it, is 48.
    uint32_t unused;
    float offset[3];
};

struct BBoxKillParams {
    ParticleParamsHeader h;
    float boxMin[3];
    float boxMax[3];
    // The run-time offset closes the block, as in the generators.
    float offset[3];
};

struct PhysicParams {
    ParticleParamsHeader h;
    // Gravity as a min/max range beside a single drag value: 12 + 8 + 4 = 24 bytes.
    float gravityMin, gravityMax;
    float drag;
};

// Its offset is a single float, not three like the box and generator offsets: 12 + 4 + 4 + 4 = 24
// bytes.
struct GroundParams {
    ParticleParamsHeader h;
    float restitution;
    float height;
    float offset;   // run-time
};

struct RandomDirParams {
    ParticleParamsHeader h;
    float chance;   // percent per update
    float amplitude;
};

struct FlockParams {
    ParticleParamsHeader h;
    uint32_t groupSize;
    float attraction;
    float repulsionRadius;
    uint32_t maxGroups;
    float switchChance;   // percent
};

struct MagnetParams {
    ParticleParamsHeader h;
    float centre[3];
    float radius;
    float strength;
};

struct FireParams {
    ParticleParamsHeader h;
    float mergeDistance;   // squared
    float rate;
    // Counted by the 28-byte assert between rate and baseSize: 12 + 4 + 4 + 4 + 4.
    uint32_t unused;
    float baseSize;
};

struct CollisionKillParams {
    ParticleParamsHeader h;
    // Both words are signed, unlike the uint32_t counts of the other blocks.
    int32_t period;
    int32_t counter;   // run-time
};

struct TurnParams {
    ParticleParamsHeader h;
    float axis[3];
    float rate;
};

struct IncrementalSpinParams {
    ParticleParamsHeader h;
    float step;   // radians per update
};

struct GlobalTurnParams {
    ParticleParamsHeader h;
    float step;   // radians per update
    // The centre follows the step; GlobalTurn overrides translate, while IncrementalSpin, whose
    // block has no position, does not.
    float centre[3];
};

struct StretchParams {
    ParticleParamsHeader h;
    float sizeFar;      // life left >= threshold A
    float sizeAtB;
    float sizeAtDeath;
    float thresholdA;   // seconds of life left, A > B
    float thresholdB;
};

struct SprayOnKillParams {
    ParticleParamsHeader h;
    float direction[3];
    float angleMax;
    float speedMin, speedMax;
    float lifeMin, lifeMax;
    uint32_t perDeath;
    // The range closes the block: 12 + 12 + 4 + 8 + 8 + 4 + 8 = 56 bytes.
    uint32_t targetFirst, targetEnd;
};

struct NotTooFarParams {
    ParticleParamsHeader h;
    // NotTooFar overrides translate; this centre is the only position in its block.
    float centre[3];
    float distance;
};

struct StandardDrawParams {
    ParticleParamsHeader h;
    uint32_t textureSlot;   // below 256: a slot of the particle manager's bank
    // additive, animated and loop are full uint32_t words; a bool in their place would change the
    // 76-byte layout.
    uint32_t additive;
    uint32_t animated;
    uint32_t columns, rows;
    uint32_t loop;
    float frameRate;
    float startTime;
    float pivot[2];
    float startAlpha;
    float startSize;
    float startColour[3];
    // 76 bytes: 12 header + 24 for the six words + 8 frame rate and start time + 8 pivot + 8 alpha
    // and size + 12 colour + 4 angle.
    float startAngle;
};

// The block sizes the particle files are written with.
static_assert(sizeof(SprayGeneratorParams) == 92, "SprayGenerator block");
static_assert(sizeof(BoxGeneratorParams) == 96, "BoxGenerator block");
static_assert(sizeof(LineGeneratorParams) == 96, "LineGenerator block");
static_assert(sizeof(JustMoveParams) == 12, "JustMove block");
static_assert(sizeof(OrientFromMotionParams) == 16, "OrientFromMotion block");
static_assert(sizeof(OverLifeParams) == 16, "over-life block");
static_assert(sizeof(ColorOverLifeParams) == 24, "ColorOverLife block");
static_assert(sizeof(BBoxBounceParams) == 52, "BBoxBounce block");
static_assert(sizeof(BBoxKillParams) == 48, "BBoxKill block");
static_assert(sizeof(PhysicParams) == 24, "Physic block");
static_assert(sizeof(GroundParams) == 24, "Ground block");
static_assert(sizeof(RandomDirParams) == 20, "RandomDir block");
static_assert(sizeof(FlockParams) == 32, "Flock block");
static_assert(sizeof(MagnetParams) == 32, "Magnet block");
static_assert(sizeof(FireParams) == 28, "Fire block");
static_assert(sizeof(CollisionKillParams) == 20, "CollisionKill block");
static_assert(sizeof(TurnParams) == 28, "Turn block");
static_assert(sizeof(IncrementalSpinParams) == 16, "IncrementalSpin block");
static_assert(sizeof(GlobalTurnParams) == 28, "GlobalTurn block");
static_assert(sizeof(StretchParams) == 32, "Stretch block");
static_assert(sizeof(SprayOnKillParams) == 56, "SprayOnKill block");
static_assert(sizeof(NotTooFarParams) == 28, "NotTooFar block");
static_assert(sizeof(StandardDrawParams) == 76, "StandardDraw block");

// ---- kinds ----------------------------------------------------------------------

class SprayGenerator : public ParticleModifierOf<SprayGeneratorParams> {
public:
    // Only the three generators report their dead records as Overwritten; each other kind here
    // answers Unseen or keeps the base class's answer.
    DeadRecords deadRecords() const override { return DeadRecords::Overwritten; }
    // getChannelId takes an index below getChannelCount and gives a channel id; getField takes an
    // index below getFieldCount and reports the field's type through `type`.
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    // Overridden by every kind whose block holds a position: the three generators, both box kinds,
    // Ground, Magnet, GlobalTurn and NotTooFar.
    void translate(const float vector[3]) override;
    // Two fields, where the box and line generators expose three.
    int32_t getFieldCount() const override { return 2; }
    void* getField(int32_t i, int32_t* type) override;
};

class BoxGenerator : public ParticleModifierOf<BoxGeneratorParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Overwritten; }
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class LineGenerator : public ParticleModifierOf<LineGeneratorParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Overwritten; }
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class JustMoveModifier : public ParticleModifierOf<JustMoveParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class OrientFromMotion : public ParticleModifierOf<OrientFromMotionParams> {
public:
    // Two channels and one field; it keeps the base class's dead-record answer.
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 1; }
    void* getField(int32_t i, int32_t* type) override;
};

class MoveOverLife : public ParticleModifierOf<OverLifeParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 1; }
    void* getField(int32_t i, int32_t* type) override;
};

// Size, fade and spin over life: one float track written into a sprite
// channel (spin adds it).
class FloatOverLife : public ParticleModifierOf<OverLifeParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    // The three subclasses fix both channels; only SpinOverLife passes accumulate as true.
    FloatOverLife(int32_t cursorChannel, int32_t targetChannel, bool accumulate)
        : mCursorChannel(cursorChannel), mTargetChannel(targetChannel), mAccumulate(accumulate) {}
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 1; }
    void* getField(int32_t i, int32_t* type) override;

private:
    // Set by the subclass in pairs: PCH_SIZE_CURSOR with PCH_SIZE, PCH_ALPHA_CURSOR with
    // PCH_ALPHA, PCH_ANGLE_CURSOR with PCH_ANGLE.
    int32_t mCursorChannel;
    int32_t mTargetChannel;
    bool mAccumulate;
};

class SizeOverLife : public FloatOverLife {
public:
    SizeOverLife() : FloatOverLife(PCH_SIZE_CURSOR, PCH_SIZE, false) {}
};

class FadeOverLife : public FloatOverLife {
public:
    FadeOverLife() : FloatOverLife(PCH_ALPHA_CURSOR, PCH_ALPHA, false) {}
};

class SpinOverLife : public FloatOverLife {
public:
    SpinOverLife() : FloatOverLife(PCH_ANGLE_CURSOR, PCH_ANGLE, true) {}
};

class ColorOverLife : public ParticleModifierOf<ColorOverLifeParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 1; }
    void* getField(int32_t i, int32_t* type) override;
};

class BBoxBounce : public ParticleModifierOf<BBoxBounceParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class BBoxKill : public ParticleModifierOf<BBoxKillParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    // BBoxKill binds no channel, so getChannelId answers -1 for any index.
    int32_t getChannelCount() const override { return 0; }
    int32_t getChannelId(int32_t) const override { return -1; }
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class PhysicModifier : public ParticleModifierOf<PhysicParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class GroundModifier : public ParticleModifierOf<GroundParams> {
public:
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class RandomDir : public ParticleModifierOf<RandomDirParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class Flock : public ParticleModifierOf<FlockParams> {
public:
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class Magnet : public ParticleModifierOf<MagnetParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class Fire : public ParticleModifierOf<FireParams> {
public:
    // No getField override: Fire keeps the base class's field count and fields, as do
    // IncrementalSpin, GlobalTurn and StandardDraw.
    int32_t getChannelCount() const override { return 2; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
};

class CollisionKill : public ParticleModifierOf<CollisionKillParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class Turn : public ParticleModifierOf<TurnParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class IncrementalSpin : public ParticleModifierOf<IncrementalSpinParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
};

class GlobalTurn : public ParticleModifierOf<GlobalTurnParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
};

class Stretch : public ParticleModifierOf<StretchParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class SprayOnKill : public ParticleModifierOf<SprayOnKillParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    // Sets nothing on new particles.
    void initParticles(int32_t, ParticleChannel**, ParticleSystem*) override {}
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

class NotTooFar : public ParticleModifierOf<NotTooFarParams> {
public:
    int32_t getChannelCount() const override { return 1; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
    void translate(const float vector[3]) override;
    int32_t getFieldCount() const override { return 3; }
    void* getField(int32_t i, int32_t* type) override;
};

// Turns its particles into camera-facing quads for the renderer.
class StandardDraw : public ParticleModifierOf<StandardDrawParams> {
public:
    // Four channels, the most of any kind in this header.
    int32_t getChannelCount() const override { return 4; }
    int32_t getChannelId(int32_t i) const override;
    void update(ParticleChannel**, Particle*, ParticleSystem*) override {}
    DeadRecords deadRecords() const override { return DeadRecords::Unseen; }   // its update does nothing
    // The only kind in this header that overrides draw.
    void draw(ParticleChannel** bindings, Particle* pool, ParticleSystem* system) override;
    void initParticles(int32_t i, ParticleChannel** bindings, ParticleSystem* system) override;
};

// Checks a parameter block that a kind cannot run with in `system` (a flock
// with a group size of 0, or no group beyond the first while the pool has
// more particles; a fire rate below 1; a not-too-far distance of 0; a turn
// rate that cancels the frame time). False, with the reason in `why`, for
// a block to refuse.
bool IsUsableParticleModifier(ParticleModifier* modifier, const ParticleSystem* system, const char** why);
