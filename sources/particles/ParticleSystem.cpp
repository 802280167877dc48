/*
 * Runs a fixed pool of particles through up to MAX_SLOTS modifiers, each bound to per-particle
 * data channels that the system allocates by channel id and shares between modifiers through
 * reference counts. update does nothing unless the system is active and not at rest; otherwise it
 * lets each enabled modifier work on the pool, ages the live particles by the shared frame time
 * and decides when a stopping system has come to rest. draw hands a pool with live particles to
 * each enabled modifier. setModifier and removeModifier own the modifier and its binding array,
 * and they keep the channel counts balanced. The animation subclass adds per-slot key buffers of
 * timed tracks, validated on install, which TrackCursor values walk forward through with linear
 * interpolation.
 */
#include "ParticleSystem.h"

#include "ParticleMath.h"
#include "ParticleModifier.h"

#include <CObjnet.h>

#include <cstdlib>
#include <cstring>
#include <new>

using namespace pfx;

namespace {

// Seconds per frame, shared by every system: set through SetParticleFrameTime and read once per
// update to age live particles and count down the remaining time.
float gFrameTime = 0.0f;

// A 3x3 identity followed by a zero translation in entries 9 to 11, the layout setTranslation
// writes.
const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Track header words.
const uint32_t kTrackKeyCount = 0;
// Byte offsets into a track's header. reset rewrites previous, next and index in the buffer
// itself, while the key count and value size are only read.
const uint32_t kTrackPrevious = 4;
const uint32_t kTrackNext = 8;
const uint32_t kTrackIndex = 12;
const uint32_t kTrackValueSize = 20;

}  // namespace

// Bytes per particle in a channel: three floats for velocity, previous and colour, four bytes for
// the scalar channels and one TrackCursor for each cursor channel. An unknown id gives 0, which
// makes acquireChannel refuse it.
size_t ParticleChannelElementSize(int32_t id) {
    switch (id) {
    case PCH_VELOCITY:
    case PCH_PREVIOUS:
    case PCH_COLOUR:
        return 3 * sizeof(float);
    case PCH_EMISSION:
    case PCH_GRAVITY:
    case PCH_NEIGHBOUR:
    case PCH_SPARE:
    case PCH_SIZE:
    case PCH_ALPHA:
    case PCH_ANGLE:
        return 4;
    case PCH_SIZE_CURSOR:
    case PCH_ALPHA_CURSOR:
    case PCH_COLOUR_CURSOR:
    case PCH_ANGLE_CURSOR:
    case PCH_VELOCITY_CURSOR:
        return sizeof(TrackCursor);
    default:
        return 0;
    }
}

void SetParticleFrameTime(float seconds) { gFrameTime = seconds; }
float GetParticleFrameTime() { return gFrameTime; }

// ---- ParticleSystem -----------------------------------------------------------------

ParticleSystem::ParticleSystem(uint32_t particleCount, float duration)
    : mCount(particleCount), mDuration(duration) {
    // A count of zero still gets one record, so the pool and the memset in resetSystem always have
    // storage.
    mPool = new Particle[particleCount ? particleCount : 1];
    std::memcpy(mTransform, kIdentity, sizeof(mTransform));
    resetSystem();
}

ParticleSystem::~ParticleSystem() {
    // Removing each slot first gives back that modifier's channel references; the sweep below only
    // frees what is still left after that.
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot)
        removeModifier(slot);
    // Channels nobody released (a binding array cut short) go too.
    for (ParticleChannel*& channel : mChannels) {
        std::free(channel);
        channel = nullptr;
    }
    delete[] mPool;
}

void ParticleSystem::resetSystem() {
    mActive = 1;
    mAtRest = 0;
    // Zeroing clears every record, alive state included, before the modifiers seed their own
    // ranges.
    std::memset(mPool, 0, sizeof(Particle) * (mCount ? mCount : 1));
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        ParticleModifier* modifier = mModifiers[slot];
        if (!modifier)
            continue;
        // Each modifier first gets index -1, then one call per channel index, the same order
        // setModifier uses when asked to initialise.
        modifier->initParticles(-1, mBindings[slot], this);
        const int32_t channels = modifier->getChannelCount();
        for (int32_t i = 0; i < channels; ++i)
            modifier->initParticles(i, mBindings[slot], this);
    }
    mRemainingTime = mDuration;
}

void ParticleSystem::reset() { resetSystem(); }

bool ParticleSystem::anyParticleAlive() const {
    for (uint32_t i = 0; i < mCount; ++i)
        if (IsParticleAlive(mPool[i]))
            return true;
    return false;
}

bool ParticleSystem::anyKindReadsDeadRecords() const {
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        const ParticleModifier* modifier = mModifiers[slot];
        if (modifier && modifier->isEnabled() && modifier->deadRecords() == DeadRecords::Read)
            return true;
    }
    return false;
}

void ParticleSystem::update() {
    if (!mActive)
        return;
    if (mAtRest) {
        mRemainingTime = 0.0f;
        return;
    }
    // A one-shot effect whose wave is over keeps being updated: with nothing
    // alive, the kinds that only move dead records are skipped until a
    // generator gives birth again.
    bool idle = !anyParticleAlive() && !anyKindReadsDeadRecords();
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        ParticleModifier* modifier = mModifiers[slot];
        if (!modifier || !modifier->isEnabled())
            continue;
        // While idle, modifiers that never look at dead records would find nothing to work on, so
        // they are skipped.
        if (idle && modifier->deadRecords() == DeadRecords::Unseen)
            continue;
        modifier->update(mBindings[slot], mPool, this);
        // Once a modifier has given birth, idle ends, and the modifiers in later slots run on the
        // new particles in this same frame.
        if (idle)
            idle = !anyParticleAlive();
    }
    const float dt = gFrameTime;
    bool anyAlive = false;
    bool aliveAfter = false;
    for (uint32_t i = 0; i < mCount; ++i) {
        Particle& p = mPool[i];
        if (IsParticleAlive(p)) {
            p.elapsed += dt;
            anyAlive = true;
            // Tested again after elapsed has grown, so aliveAfter reflects the aged record while
            // anyAlive reflects it before the step.
            aliveAfter = aliveAfter || IsParticleAlive(p);
        }
        // The born flag lasts for one update. It is cleared on every record, alive or not, after
        // all modifiers have seen it.
        p.flags &= static_cast<uint8_t>(~PARTICLE_BORN);
    }
    // A stopping system with nothing alive drops its remaining time to zero at once. Otherwise the
    // time counts down by dt and may go below zero.
    if (mStopping && !anyAlive)
        mRemainingTime = 0.0f;
    else
        mRemainingTime -= dt;
    // Stopped generators give no birth, and the other kinds allowed here
    // leave a system with nothing alive as it is.
    mAtRest = mStopping && !aliveAfter && !anyKindReadsDeadRecords() ? 1 : 0;
}

void ParticleSystem::draw() {
    // Only live particles are drawn: an empty system asks for no batch.
    if (!mActive || mAtRest || !anyParticleAlive())
        return;
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        ParticleModifier* modifier = mModifiers[slot];
        if (modifier && modifier->isEnabled())
            modifier->draw(mBindings[slot], mPool, this);
    }
}

bool ParticleSystem::setModifier(uint32_t slot, ParticleModifier* modifier, ParticleChannel** bindings,
                                 bool initialise) {
    // Any change of modifiers may give birth again, so the rest state is lifted even when the call
    // fails.
    mAtRest = 0;
    // The call owns modifier and bindings in every case. On a bad slot or a null modifier both are
    // released here and nothing is installed.
    if (slot >= MAX_SLOTS || !modifier) {
        if (modifier)
            modifier->release();
        delete[] bindings;
        return false;
    }
    if (mModifiers[slot])
        removeModifier(slot);
    const int32_t channels = modifier->getChannelCount();
    // A caller may pass no array; then a zeroed one of the channel count is made, and the system
    // owns the array either way.
    if (channels > 0 && !bindings)
        bindings = new ParticleChannel*[channels]();
    mModifiers[slot] = modifier;
    mBindings[slot] = bindings;
    // A channel that cannot be acquired leaves a null entry and makes the result false, but the
    // modifier stays installed, and removeModifier later skips that entry.
    bool bound = true;
    for (int32_t i = 0; i < channels; ++i) {
        bindings[i] = acquireChannel(modifier->getChannelId(i));
        if (!bindings[i])
            bound = false;
    }
    if (initialise) {
        modifier->initParticles(-1, bindings, this);
        for (int32_t i = 0; i < channels; ++i)
            modifier->initParticles(i, bindings, this);
    }
    return bound;
}

void ParticleSystem::removeModifier(uint32_t slot) {
    mAtRest = 0;
    if (slot >= MAX_SLOTS)
        return;
    ParticleModifier* modifier = mModifiers[slot];
    ParticleChannel** bindings = mBindings[slot];
    mModifiers[slot] = nullptr;
    mBindings[slot] = nullptr;
    if (modifier) {
        const int32_t channels = modifier->getChannelCount();
        // Only non-null entries were acquired, so only those are released, which keeps the shared
        // counts of other modifiers right.
        for (int32_t i = 0; i < channels; ++i)
            if (bindings && bindings[i])
                releaseChannel(modifier->getChannelId(i));
    }
    delete[] bindings;
    if (modifier)
        modifier->release();
}

ParticleChannel* ParticleSystem::acquireChannel(int32_t id) {
    // Modifiers asking for the same id share one block, and the count tracks how many bindings
    // hold it.
    if (ParticleChannel* channel = findChannel(id)) {
        ++channel->refCount;
        return channel;
    }
    const size_t element = ParticleChannelElementSize(id);
    if (element == 0)
        return nullptr;
    for (ParticleChannel*& entry : mChannels) {
        if (entry)
            continue;
        // Data are left as they come: each modifier initialises its own range.
        void* block = std::malloc(sizeof(ParticleChannel) + element * (mCount ? mCount : 1));
        if (!block)
            return nullptr;
        ParticleChannel* channel = static_cast<ParticleChannel*>(block);
        channel->id = id;
        channel->count = mCount;
        channel->refCount = 1;
        channel->reserved = 0;
        entry = channel;
        return channel;
    }
    // Every entry in mChannels is taken, so the result is nullptr, the same as for an unknown id
    // or a failed allocation.
    return nullptr;
}

void ParticleSystem::releaseChannel(int32_t id) {
    for (ParticleChannel*& entry : mChannels) {
        if (!entry || entry->id != id)
            continue;
        // Only the first entry with the id is touched, and an id that was never acquired is
        // ignored.
        if (--entry->refCount == 0) {
            std::free(entry);
            entry = nullptr;
        }
        return;
    }
}

ParticleChannel* ParticleSystem::findChannel(int32_t id) const {
    for (ParticleChannel* entry : mChannels)
        if (entry && entry->id == id)
            return entry;
    return nullptr;
}

// Gives -1 for a null modifier or one not installed in any slot.
int32_t ParticleSystem::slotOf(const ParticleModifier* modifier) const {
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot)
        if (modifier && mModifiers[slot] == modifier)
            return static_cast<int32_t>(slot);
    return -1;
}

void ParticleSystem::setTransform(const float transform[12]) { std::memcpy(mTransform, transform, sizeof(mTransform)); }

void ParticleSystem::setTranslation(float x, float y, float z) {
    // Replaces the whole transform: the 3x3 part returns to identity and only entries 9 to 11 get
    // the offset. Scale is kept separately in mScale.
    std::memcpy(mTransform, kIdentity, sizeof(mTransform));
    mTransform[9] = x;
    mTransform[10] = y;
    mTransform[11] = z;
}

void ParticleSystem::setScale(float x, float y, float z) {
    mScale[0] = x;
    mScale[1] = y;
    mScale[2] = z;
}

// ---- ParticleSystemAnimation ------------------------------------------------------------

ParticleSystemAnimation::ParticleSystemAnimation(uint32_t particleCount, float duration)
    : ParticleSystem(particleCount, duration) {}

ParticleSystemAnimation::~ParticleSystemAnimation() {
    // Only the key buffers are freed here; the base destructor then removes the modifiers and
    // their channels.
    for (uint8_t*& keys : mKeys) {
        CObjnet::Free(keys);
        keys = nullptr;
    }
}

void ParticleSystemAnimation::reset() {
    for (uint32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        uint8_t* keys = mKeys[slot];
        if (!keys)
            continue;
        // A key buffer begins with its track count. A float at byte 4 is reset to zero, and from
        // byte 8 a table gives each track's byte offset.
        WriteF32(keys + 4, 0.0f);
        const uint32_t tracks = ReadU32(keys);
        for (uint32_t i = 0; i < tracks; ++i) {
            uint8_t* track = keys + ReadU32(keys + 8 + 4 * i);
            // Each track's previous, next and index words return to 0, 1 and 0 before the base
            // reset reseeds the particles.
            WriteU32(track + kTrackPrevious, 0);
            WriteU32(track + kTrackNext, 1);
            WriteU32(track + kTrackIndex, 0);
        }
    }
    resetSystem();
}

bool ParticleSystemAnimation::IsValidKeyBuffer(const void* buffer, uint32_t size) {
    const uint8_t* keys = static_cast<const uint8_t*>(buffer);
    if (!keys || size < 8)
        return false;
    // Sizes are computed in 64 bits so that a huge track count or offset cannot wrap past the size
    // checks. For example, 2 tracks need at least 16 bytes for the buffer's header words and
    // offset table.
    const uint64_t tracks = ReadU32(keys);
    if (8 + 4 * tracks > size)
        return false;
    for (uint64_t i = 0; i < tracks; ++i) {
        const uint64_t offset = ReadU32(keys + 8 + 4 * i);
        if (offset + TRACK_HEADER > size)
            return false;
        const uint8_t* track = keys + offset;
        const uint64_t count = ReadU32(track + kTrackKeyCount);
        const uint64_t valueSize = ReadU32(track + kTrackValueSize);
        if (valueSize != 4 && valueSize != 12)
            return false;
        // The held-value marker must stay distinct from every key index.
        if (count >= TrackCursor::INDEX_HELD)
            return false;
        // Each key is a 4-byte time followed by its value, so a track of 3 vector keys needs
        // TRACK_HEADER + 48 bytes from its offset.
        if (offset + TRACK_HEADER + count * (4 + valueSize) > size)
            return false;
    }
    return true;
}

bool ParticleSystemAnimation::setSlotKey(uint32_t slot, void* buffer, uint32_t size) {
    if (slot >= MAX_SLOTS) {
        CObjnet::Free(buffer);
        return false;
    }
    // The slot's old buffer is freed before the new one is checked, so a rejected buffer leaves
    // the slot empty. The call owns buffer and frees it whenever it is not kept.
    CObjnet::Free(mKeys[slot]);
    mKeys[slot] = nullptr;
    mKeySizes[slot] = 0;
    // A null buffer just clears the slot and counts as success.
    if (!buffer)
        return true;
    if (!IsValidKeyBuffer(buffer, size)) {
        CObjnet::Free(buffer);
        return false;
    }
    mKeys[slot] = static_cast<uint8_t*>(buffer);
    mKeySizes[slot] = size;
    return true;
}

const uint8_t* ParticleSystemAnimation::getTrack(uint32_t slot, uint32_t i) const {
    // Gives nullptr for a bad slot, an empty slot or a track index past the count; the offsets
    // themselves were checked when the buffer was installed.
    if (slot >= MAX_SLOTS || !mKeys[slot])
        return nullptr;
    const uint8_t* keys = mKeys[slot];
    if (i >= ReadU32(keys))
        return nullptr;
    return keys + ReadU32(keys + 8 + 4 * i);
}

void ParticleSystemAnimation::initCursor(uint32_t slot, uint32_t i, TrackCursor& cursor) const {
    std::memset(&cursor, 0, sizeof(cursor));
    // Without a track the cursor stays all zero, and evaluate then leaves it unchanged.
    if (!getTrack(slot, i))
        return;
    cursor.slot = static_cast<uint16_t>(slot);
    cursor.track = static_cast<uint16_t>(i);
    cursor.hasTrack = 1;
    resetCursor(cursor);
}

void ParticleSystemAnimation::resetCursor(TrackCursor& cursor) const {
    if (cursor.hasTrack)
        cursor.index = 0;
}

void ParticleSystemAnimation::evaluate(int type, float elapsed, float life, TrackCursor& cursor) const {
    // A held cursor keeps the last key's value until resetCursor or initCursor moves it back to
    // key 0.
    if (!cursor.hasTrack || cursor.index == TrackCursor::INDEX_HELD)
        return;
    const uint8_t* track = getTrack(cursor.slot, cursor.track);
    if (!track)
        return;
    const uint32_t count = ReadU32(track + kTrackKeyCount);
    const uint32_t valueSize = ReadU32(track + kTrackValueSize);
    // The low four bits of type pick the value kind: vectors read 12 bytes, and int and float
    // tracks read 4.
    const uint32_t needed = (type & 15) == TRACK_VECTOR ? 12 : 4;
    // Fewer than two keys give no segment to interpolate, and the value stays as it was.
    if (count < 2 || valueSize < needed)
        return;
    const uint32_t stride = 4 + valueSize;
    const uint8_t* keys = track + ParticleSystemAnimation::TRACK_HEADER;

    auto hold = [&](uint32_t key) {
        std::memcpy(cursor.value, keys + key * stride + 4, needed);
        cursor.index = TrackCursor::INDEX_HELD;
    };

    // A key buffer swapped under the cursor may have fewer keys.
    if (cursor.index >= count - 1u) {
        hold(count - 1);
        return;
    }
    for (;;) {
        const uint8_t* previous = keys + cursor.index * stride;
        const uint8_t* next = previous + stride;
        const float previousTime = ReadF32(previous);
        const float nextTime = ReadF32(next);
        // Key times are fractions of life: with life 2, a key at 0.5 falls at elapsed 1. The index
        // only moves forward, so it never rewinds if elapsed decreases, and keys with equal times
        // are stepped over.
        if (nextTime * life < elapsed || nextTime == previousTime) {
            ++cursor.index;
            if (cursor.index >= count - 1u) {
                hold(count - 1);
                return;
            }
            continue;
        }
        const float span = (nextTime - previousTime) * life;
        // This is reached when life is 0 and elapsed is 0; the value stays unchanged.
        if (span == 0.0f)
            return;
        // For example, keys at 0 and 0.5 with life 2 and elapsed 0.5 give a span of 1 and k of
        // 0.5. Nothing clamps k below 0 when elapsed comes before the first key's time.
        const float k = (elapsed - life * previousTime) / span;
        switch (type & 15) {
        case TRACK_INT: {
            int32_t a, b;
            std::memcpy(&a, previous + 4, 4);
            std::memcpy(&b, next + 4, 4);
            // The difference is taken in 64 bits so that widely spread ints cannot overflow, and
            // TruncToInt turns the blended float back into an int.
            const int32_t v = TruncToInt(static_cast<float>(a) + static_cast<float>(b - static_cast<int64_t>(a)) * k);
            std::memcpy(cursor.value, &v, 4);
            break;
        }
        case TRACK_VECTOR:
            for (int c = 0; c < 3; ++c) {
                const float a = ReadF32(previous + 4 + 4 * c);
                const float b = ReadF32(next + 4 + 4 * c);
                cursor.value[c] = a + (b - a) * k;
            }
            break;
        default: {
            const float a = ReadF32(previous + 4);
            const float b = ReadF32(next + 4);
            cursor.value[0] = a + (b - a) * k;
            break;
        }
        }
        return;
    }
}
