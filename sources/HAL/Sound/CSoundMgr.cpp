/*
 * Plays sound through OpenAL. Files are read through the 3D engine's resource groups when these
 * exist, or from disk otherwise, and are decoded into shared, reference-counted buffers cached by
 * the CRC of their name. Those buffers are played by sources that a pool keeps in a linked list.
 * The pool owns a fixed set of OpenAL voices and, on each Update, moves playing sources into the
 * space of their nearest active listener, takes voices from sources beyond their maximum distance
 * and gives free voices to the nearest waiting sources. A source without a voice keeps its play
 * request and times its end from its buffer's length. The global manager opens the device and
 * registers its update, listener and hold hooks with the scene manager in Init; Term fades out
 * what is still heard and undoes all of it.
 */
#include "CSoundMgr.h"

#include "HalWave.h"

#include <CSceneMgr.h>
#include <HalTimer.h>
#include <KEMCrc32.h>
#include <KEMException.h>
#include <Platform.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <new>
#include <thread>
#include <vector>

// The one manager instance that the service functions below forward to.
CSoundMgr gSoundMgr;

namespace {

// Voice properties are written without a check: an error is read and dropped.
// Without a current context (after Term; Term runs again as the manager is
// destroyed at exit) there is no error to clear, and asking is warned of.
void ClearALError() {
    if (alcGetCurrentContext())
        (void)alGetError();
}

// Init stores these functions in the scene manager's service table. Term compares each entry
// against them before clearing, so only this manager's own hooks are removed.
void SoundUpdateService() { gSoundMgr.Update(); }
void SoundListenerService(int index, const Ogre::Matrix4& world) { gSoundMgr.SetListener(&world, index); }
// true maps to HoldSounds and false to ResumeSounds; each of them ignores a repeated call.
void SoundHoldService(bool hold) {
    if (hold)
        gSoundMgr.HoldSounds();
    else
        gSoundMgr.ResumeSounds();
}
void SoundStopHeldService() { gSoundMgr.StopHeldSounds(); }

// The whole file: through the 3D engine's resources (any group) when it runs,
// else from the disk.
bool ReadSoundFile(const std::string& name, std::vector<unsigned char>& out) {
    // out is emptied first, so a false return never leaves old contents behind.
    out.clear();
    // When the engine's resource system exists the disk is never tried, even for a name that no
    // group contains.
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
        try {
            if (!groups->resourceExistsInAnyGroup(name))
                return false;
            const std::string& group = groups->findGroupContainingResource(name);
            Ogre::DataStreamPtr stream = groups->openResource(name, group, nullptr, false);
            if (!stream)
                return false;
            // The stream is read in 64 KiB chunks until eof or a read of zero bytes.
            unsigned char chunk[65536];
            while (!stream->eof()) {
                const size_t n = stream->read(chunk, sizeof chunk);
                if (n == 0)
                    break;
                out.insert(out.end(), chunk, chunk + n);
            }
            return true;
        } catch (const Ogre::Exception& e) {
            PlatLog("CSoundMgr: \"%s\" cannot be read: %s", name.c_str(), e.getDescription().c_str());
            return false;
        }
    }
    std::ifstream in(PlatFixPath(name), std::ios::binary);
    if (!in)
        return false;
    // Reaching the end of the file sets eof and fail but not bad, so only a hard stream error
    // fails after the file has opened.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

// ---- CSoundBuffer -------------------------------------------------------------

CSoundBuffer::CSoundBuffer(CSoundBufferList* owner, const std::string& name, uint32_t crc)
    : mCrc(crc), mName(name), mOwner(owner) {}

// Deletes the OpenAL buffer if one was made. ClearALError skips the error query when no context is
// current, as happens at exit.
CSoundBuffer::~CSoundBuffer() {
    if (mBufferId) {
        ALuint id = mBufferId;
        alDeleteBuffers(1, &id);
        ClearALError();
        mBufferId = 0;
    }
}

// When the count falls below 1, the buffer unlinks itself from its list, so Find can no longer
// return it, and then deletes itself. For example, a count of 2 only drops to 1 and returns. The
// caller must not use the pointer after the last Release.
void CSoundBuffer::Release() {
    if (--mRefCount >= 1)
        return;
    if (mOwner)
        mOwner->Remove(this);
    delete this;
}

bool CSoundBuffer::LoadWave(const unsigned char* bytes, size_t size, bool mono) {
    // A reload deletes any earlier OpenAL buffer before parsing.
    if (mBufferId) {
        ALuint id = mBufferId;
        alDeleteBuffers(1, &id);
        ClearALError();
        mBufferId = 0;
    }
    HalWaveData wave;
    // Exceptions from parsing reach the caller, and GetBuffer catches CKEMException and bad_alloc
    // around this call. The duration is stored before the upload, so it holds even when OpenAL
    // fails.
    HalParseWave(bytes, size, mono, wave);
    mDurationMs = wave.durationMs;

    // Pending errors are cleared first, so the alGetError below reports only alGenBuffers.
    ClearALError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || !alIsBuffer(id)) {
        ClearALError();
        mBufferId = 0;
        return false;
    }
    // The parsed format, sample data and rate are handed to OpenAL, which copies them, so the
    // local wave can be dropped afterwards.
    alBufferData(id, ALenum(wave.format), wave.samples.data(), ALsizei(wave.samples.size()),
                 ALsizei(wave.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        ClearALError();
        mBufferId = 0;
        return false;
    }
    // mBufferId becomes nonzero only after a successful upload; every failure path leaves it 0.
    mBufferId = id;
    return true;
}

// ---- CSoundBufferList -----------------------------------------------------------

void CSoundBufferList::Append(CSoundBuffer* buffer) {
    // Appends at the tail in constant time and sets mOwner, which Release uses to unlink the
    // buffer.
    buffer->mNext = nullptr;
    buffer->mOwner = this;
    if (mTail)
        mTail->mNext = buffer;
    else
        mHead = buffer;
    mTail = buffer;
}

// A linear search; a buffer not in the list leaves the list unchanged. When the last node goes,
// the tail moves back to its predecessor.
void CSoundBufferList::Remove(CSoundBuffer* buffer) {
    CSoundBuffer* previous = nullptr;
    for (CSoundBuffer* b = mHead; b; previous = b, b = b->mNext) {
        if (b != buffer)
            continue;
        if (previous)
            previous->mNext = b->mNext;
        else
            mHead = b->mNext;
        if (mTail == b)
            mTail = previous;
        // Clearing mOwner keeps a later Release from trying to unlink the buffer again.
        b->mNext = nullptr;
        b->mOwner = nullptr;
        return;
    }
}

// Returns the first match by CRC, so two names with the same CRC share one buffer.
CSoundBuffer* CSoundBufferList::Find(uint32_t crc) const {
    for (CSoundBuffer* b = mHead; b; b = b->mNext)
        if (b->mCrc == crc)
            return b;
    return nullptr;
}

// Buffers are deleted whatever their reference counts, so Term must delete every source before it
// calls this.
void CSoundBufferList::DeleteAll() {
    while (mHead) {
        CSoundBuffer* b = mHead;
        mHead = b->mNext;
        b->mOwner = nullptr;
        delete b;
    }
    mTail = nullptr;
}

int CSoundBufferList::GetCount() const {
    int count = 0;
    for (CSoundBuffer* b = mHead; b; b = b->mNext)
        ++count;
    return count;
}

// ---- HAL_Sound_CSource -------------------------------------------------------------

HAL_Sound_CSource::HAL_Sound_CSource(CSoundPool* pool) : mPool(pool) {}

// The source gives back its voice, drops its buffer reference and unlinks itself from the pool, in
// that order; FreeVoice still needs mPool to clear the slot's owner.
HAL_Sound_CSource::~HAL_Sound_CSource() {
    if (mVoiceSlot >= 0)
        FreeVoice();
    if (mBuffer) {
        CSoundBuffer* buffer = mBuffer;
        mBuffer = nullptr;
        mBufferId = 0;
        // mBuffer is cleared before Release, so nothing here still refers to a buffer that Release
        // may delete.
        buffer->Release();
    }
    if (mPool)
        mPool->RemoveSource(this);
}

void HAL_Sound_CSource::SetName(const char* name) { mName = name ? name : ""; }

// Only marks the source as moved; the pool's next Update computes the listener-relative position
// and sends it to OpenAL.
void HAL_Sound_CSource::SetPosition(const Ogre::Vector3& world) {
    mWorldPosition = world;
    mFlags |= FLAG_MOVED;
}

// Needs a live buffer. Without a voice, Play only sets the request and the start time; the pool's
// Update starts a voice for the source once one is free and the source is within reach.
bool HAL_Sound_CSource::Play() {
    if (!mBufferId || !alIsBuffer(mBufferId)) {
        ClearALError();
        return false;
    }
    // Clearing PAUSED and HELD makes a paused or held sound eligible for a voice again.
    mFlags &= ~(FLAG_PAUSED | FLAG_HELD);
    mFlags |= FLAG_PLAY;
    // IsPlaying measures a voiceless sound's length from this start time.
    mStartTime = mPool ? mPool->GetTime() : 0;
    if (mVoiceSlot >= 0) {
        // Restarted in place: the voice stays with this source.
        alSourceRewind(mVoiceId);
        alSourcePlay(mVoiceId);
        ClearALError();
    }
    return true;
}

// Clears the whole play state and returns the voice to the pool at once, so another source may get
// it on the next Update.
bool HAL_Sound_CSource::Stop() {
    mFlags &= ~(FLAG_PLAY | FLAG_PAUSED | FLAG_HELD);
    if (mVoiceSlot >= 0)
        FreeVoice();
    return true;
}

// A voiceless sound is only flagged; Update then passes over it when it hands out voices.
bool HAL_Sound_CSource::Pause() {
    if (!IsPlaying())
        return false;
    if (mVoiceSlot >= 0) {
        alSourcePause(mVoiceId);
        ClearALError();
    }
    mFlags |= FLAG_PAUSED;
    return true;
}

// The checks run in order: no request gives false, looping or held gives true whether or not there
// is a voice, a voiced source asks OpenAL for its state, and a voiceless one compares elapsed pool
// time with the buffer's length.
bool HAL_Sound_CSource::IsPlaying() const {
    if (!(mFlags & FLAG_PLAY))
        return false;
    if (mFlags & (FLAG_LOOP | FLAG_HELD))
        return true;
    if (mVoiceSlot >= 0) {
        ALint state = 0;
        alGetSourcei(mVoiceId, AL_SOURCE_STATE, &state);
        ClearALError();
        return state == AL_PLAYING;
    }
    if (!mBuffer)
        return false;
    const uint32_t now = mPool ? mPool->GetTime() : mStartTime;
    // For example, a 1500 ms buffer started at 10000 is still playing at 11200 (1200 elapsed) and
    // done at 11600 (1600 elapsed); the comparison is inclusive.
    return mBuffer->GetDurationMs() >= now - mStartTime;
}

// The flag is kept for any later voice, and a current voice is updated at once.
void HAL_Sound_CSource::SetLoop(bool loop) {
    if (loop)
        mFlags |= FLAG_LOOP;
    else
        mFlags &= ~FLAG_LOOP;
    if (mVoiceSlot >= 0) {
        alSourcei(mVoiceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        ClearALError();
    }
}

void HAL_Sound_CSource::SetReferenceDistance(float distance) {
    // Clamped to the range from 0 to the current maximum; for example, 50 with a maximum of 30
    // becomes 30. A later change of the maximum does not clamp this value again.
    mReferenceDistance = std::min(std::max(distance, 0.0f), mMaxDistance);
    if (mVoiceSlot >= 0) {
        alSourcef(mVoiceId, AL_REFERENCE_DISTANCE, mReferenceDistance);
        ClearALError();
    }
}

void HAL_Sound_CSource::SetMaxDistance(float distance) {
    mMaxDistance = distance < 0.0f ? 0.0f : distance;
    // The squared maximum is kept beside the maximum itself, except that the value 1e10 is stored
    // unsquared.
    mMaxDistanceSq = mMaxDistance == 1e10f ? 1e10f : mMaxDistance * mMaxDistance;
    if (mVoiceSlot >= 0) {
        alSourcef(mVoiceId, AL_MAX_DISTANCE, mMaxDistance);
        ClearALError();
    }
}

void HAL_Sound_CSource::SetRolloffFactor(float rolloff) {
    mRolloff = rolloff < 0.0f ? 0.0f : rolloff;
    if (mVoiceSlot >= 0) {
        alSourcef(mVoiceId, AL_ROLLOFF_FACTOR, mRolloff);
        ClearALError();
    }
}

void HAL_Sound_CSource::SetPitch(float pitch) {
    // NaN falls back to 1; any other value is clamped between MIN_PITCH and MAX_PITCH.
    mPitch = std::isnan(pitch) ? 1.0f : std::min(MAX_PITCH, std::max(MIN_PITCH, pitch));
    if (mVoiceSlot >= 0) {
        alSourcef(mVoiceId, AL_PITCH, mPitch);
        ClearALError();
    }
}

void HAL_Sound_CSource::SetGain(float gain) {
    // Negative gains become 0. The stored gain is the source's own, before the category factor is
    // applied.
    mGain = gain < 0.0f ? 0.0f : gain;
    ApplyGain();
}

float HAL_Sound_CSource::GetEffectiveGain() const {
    // The category gain times the source's gain, capped at 1; for example, category 0.5 with gain
    // 3 gives 1, and with gain 1.5 gives 0.75.
    const float category = mPool ? mPool->GetCategoryGain(mCategory) : 1.0f;
    return std::min(1.0f, category * mGain);
}

void HAL_Sound_CSource::ApplyGain() {
    // Without a voice nothing is sent; StartVoice applies the gain once a voice is assigned.
    if (mVoiceSlot < 0)
        return;
    const float gain = GetEffectiveGain();
    alSourcef(mVoiceId, AL_MAX_GAIN, gain);
    alSourcef(mVoiceId, AL_GAIN, gain);
    ClearALError();
}

// Stops first, so no voice keeps playing the old buffer. The old reference is dropped even when
// the new buffer is refused, which leaves the source with no buffer.
bool HAL_Sound_CSource::SetBuffer(CSoundBuffer* buffer) {
    Stop();
    if (mBuffer) {
        CSoundBuffer* old = mBuffer;
        mBuffer = nullptr;
        mBufferId = 0;
        old->Release();
    }
    if (!buffer || !buffer->GetBufferId() || !alIsBuffer(buffer->GetBufferId())) {
        ClearALError();
        return false;
    }
    mBuffer = buffer;
    mBufferId = buffer->GetBufferId();
    // The source holds its own reference, released again in SetBuffer or in the destructor.
    buffer->AddRef();
    return true;
}

// Called by the pool's Update with a free slot. It records the slot, registers as the slot's owner
// and sends every stored property to the OpenAL source before playing, since the voice may still
// carry another source's settings.
bool HAL_Sound_CSource::StartVoice(uint32_t voiceId, int slot) {
    ClearALError();
    mVoiceSlot = slot;
    mVoiceId = voiceId;
    if (mPool)
        mPool->SetVoiceOwner(slot, this);
    const float gain = GetEffectiveGain();
    alSourcef(voiceId, AL_MAX_GAIN, gain);
    alSourcef(voiceId, AL_GAIN, gain);
    alSourcef(voiceId, AL_PITCH, mPitch);
    alSourcef(voiceId, AL_ROLLOFF_FACTOR, mRolloff);
    alSourcef(voiceId, AL_REFERENCE_DISTANCE, mReferenceDistance);
    alSourcef(voiceId, AL_MAX_DISTANCE, mMaxDistance);
    // Uses the listener-relative position computed by Update; GenerateVoices made every voice
    // relative to the listener.
    alSource3f(voiceId, AL_POSITION, mRelativePosition.x, mRelativePosition.y, mRelativePosition.z);
    alSource3f(voiceId, AL_VELOCITY, 0.0f, 0.0f, 1.0f);
    alSourcei(voiceId, AL_LOOPING, (mFlags & FLAG_LOOP) ? AL_TRUE : AL_FALSE);
    // The buffer is attached just before play. The result reports any OpenAL error from the whole
    // sequence, since errors were cleared at the start.
    alSourcei(voiceId, AL_BUFFER, ALint(mBufferId));
    alSourcePlay(voiceId);
    return alGetError() == AL_NO_ERROR;
}

// Detaching the buffer after the stop lets the buffer be deleted; clearing the slot's owner lets
// Update see the slot as free.
void HAL_Sound_CSource::FreeVoice() {
    alSourceStop(mVoiceId);
    alSourcei(mVoiceId, AL_BUFFER, 0);
    ClearALError();
    if (mPool)
        mPool->SetVoiceOwner(mVoiceSlot, nullptr);
    mVoiceId = 0;
    mVoiceSlot = -1;
}

// ---- CSoundPool --------------------------------------------------------------------

CSoundPool::CSoundPool() {
    for (int i = 0; i < MAX_LISTENERS; ++i) {
        mListeners[i] = Ogre::Matrix4::IDENTITY;
        mInverseListeners[i] = Ogre::Matrix4::IDENTITY;
    }
}

CSoundPool::~CSoundPool() {
    // The manager empties the pool in Term; what is left is only unlinked.
    while (mHead) {
        HAL_Sound_CSource* source = mHead;
        mHead = source->mNext;
        source->mNext = nullptr;
        // mPool is cleared, so a source destroyed later does not call back into this pool.
        source->mPool = nullptr;
    }
    mTail = nullptr;
    mSourceCount = 0;
}

// Creates OpenAL sources up to MAX_VOICES and stops at the first failure, so mVoiceCount is the
// number that actually exist and the remaining slots stay unused.
void CSoundPool::GenerateVoices() {
    ClearALError();
    mVoiceCount = 0;
    for (int i = 0; i < MAX_VOICES; ++i) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR || !alIsSource(id))
            break;
        // Voices are listener-relative: they receive positions already moved into listener space,
        // while the OpenAL listener itself stays fixed at the origin.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
        ClearALError();
        mVoices[i] = id;
        mOwners[i] = nullptr;
        mVoiceCount = i + 1;
    }
    mVoiceCountCopy = mVoiceCount;
}

// Owners are detached directly rather than through FreeVoice, so their play flags stay as they
// are.
void CSoundPool::DeleteVoices() {
    for (int i = 0; i < mVoiceCount; ++i) {
        if (mOwners[i]) {
            mOwners[i]->mVoiceSlot = -1;
            mOwners[i]->mVoiceId = 0;
            mOwners[i] = nullptr;
        }
        ALuint id = mVoices[i];
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
        mVoices[i] = 0;
    }
    ClearALError();
    mVoiceCount = 0;
    mVoiceCountCopy = 0;
}

uint32_t CSoundPool::GetVoiceId(int slot) const {
    return (slot >= 0 && slot < mVoiceCount) ? mVoices[slot] : 0;
}

HAL_Sound_CSource* CSoundPool::GetVoiceOwner(int slot) const {
    return (slot >= 0 && slot < mVoiceCount) ? mOwners[slot] : nullptr;
}

// Bounded by MAX_VOICES, not by mVoiceCount.
void CSoundPool::SetVoiceOwner(int slot, HAL_Sound_CSource* owner) {
    if (slot >= 0 && slot < MAX_VOICES)
        mOwners[slot] = owner;
}

// Appends and counts; RemoveSource keeps mSourceCount equal to the list's length.
void CSoundPool::AddSource(HAL_Sound_CSource* source) {
    source->mNext = nullptr;
    source->mPool = this;
    if (mTail)
        mTail->mNext = source;
    else
        mHead = source;
    mTail = source;
    ++mSourceCount;
}

// Returns false for a source that is not in the list, and leaves the count unchanged. The source's
// mPool is not cleared here.
bool CSoundPool::RemoveSource(HAL_Sound_CSource* source) {
    HAL_Sound_CSource* previous = nullptr;
    for (HAL_Sound_CSource* s = mHead; s; previous = s, s = s->mNext) {
        if (s != source)
            continue;
        if (previous)
            previous->mNext = s->mNext;
        else
            mHead = s->mNext;
        if (mTail == s)
            mTail = previous;
        s->mNext = nullptr;
        --mSourceCount;
        return true;
    }
    return false;
}

// A linear scan, which the manager uses to refuse pointers that are not in the pool, or no longer
// are.
bool CSoundPool::ContainsSource(const HAL_Sound_CSource* source) const {
    for (const HAL_Sound_CSource* s = mHead; s; s = s->mNext)
        if (s == source)
            return true;
    return false;
}

// Each source is unlinked before delete, so the RemoveSource in its destructor finds nothing; the
// destructor still frees the source's voice through mPool.
void CSoundPool::DeleteAllSources() {
    while (mHead) {
        HAL_Sound_CSource* source = mHead;
        RemoveSource(source);
        delete source;
    }
}

// A matrix activates or updates a listener and null deactivates one. mSingleListener caches the
// index when exactly one listener is active, so ChooseListener can skip its search.
void CSoundPool::SetListener(const Ogre::Matrix4* matrix, int index) {
    if (index < 0 || index >= MAX_LISTENERS)
        return;
    if (matrix) {
        if (!mListenerActive[index]) {
            mListenerActive[index] = 1;
            // The first listener activated becomes the single listener; a second one raises the
            // count to 2, and the cache is then ignored.
            if (mActiveListeners == 0)
                mSingleListener = index;
            ++mActiveListeners;
        }
        mListeners[index] = *matrix;
        // The inverse is stored so that each Update transforms positions without inverting again.
        mInverseListeners[index] = matrix->inverse();
        mFlags |= LISTENERS_CHANGED;
        return;
    }
    if (!mListenerActive[index])
        return;
    mListenerActive[index] = 0;
    --mActiveListeners;
    mFlags |= LISTENERS_CHANGED;
    // When the count falls to one, the remaining listener is found by a scan; for example, with 0
    // and 2 active, removing 0 sets the cache to 2.
    if (mActiveListeners == 1) {
        for (int i = MAX_LISTENERS - 1; i >= 0; --i)
            if (mListenerActive[i]) {
                mSingleListener = i;
                break;
            }
    } else if (mActiveListeners == 0) {
        mSingleListener = -1;
    }
}

bool CSoundPool::IsListenerActive(int index) const {
    return index >= 0 && index < MAX_LISTENERS && mListenerActive[index] != 0;
}

// Picks the nearest active listener by the squared distance to its translation. On a tie the lower
// index is kept, and -1 means no listener is active.
int CSoundPool::ChooseListener(const Ogre::Vector3& world) const {
    if (mActiveListeners == 1)
        return mSingleListener;
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < MAX_LISTENERS; ++i) {
        if (!mListenerActive[i])
            continue;
        const float d = mListeners[i].getTrans().squaredDistance(world);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void CSoundPool::StampTime() { mTime = HalGetTimeMs(); }

void CSoundPool::Update() {
    StampTime();
    mPlayingCount = 0;
    // When any listener changed, positions are recomputed for every playing source; otherwise only
    // sources marked as moved are recomputed.
    const bool listenersChanged = (mFlags & LISTENERS_CHANGED) != 0;

    for (HAL_Sound_CSource* s = mHead; s; s = s->mNext) {
        if ((s->mFlags & HAL_Sound_CSource::FLAG_PLAY) && mActiveListeners > 0 &&
            (listenersChanged || (s->mFlags & HAL_Sound_CSource::FLAG_MOVED))) {
            if (s->mFlags & HAL_Sound_CSource::FLAG_AT_LISTENER) {
                s->mWorldPosition = Ogre::Vector3::ZERO;
                // MOVED is set here rather than cleared, so a source at the listener is visited
                // again on every Update.
                s->mFlags |= HAL_Sound_CSource::FLAG_MOVED;
                // Centred whatever place it had before it was put there.
                if (s->mRelativePosition != Ogre::Vector3::ZERO) {
                    s->mRelativePosition = Ogre::Vector3::ZERO;
                    s->mDistance = 0.0f;
                    if (s->mVoiceSlot >= 0) {
                        alSource3f(s->mVoiceId, AL_POSITION, 0.0f, 0.0f, 0.0f);
                        ClearALError();
                    }
                }
            } else {
                const int listener = ChooseListener(s->mWorldPosition);
                if (listener >= 0) {
                    Ogre::Vector3 relative = mInverseListeners[listener] * s->mWorldPosition;
                    // Positions are divided by the world scale before OpenAL sees them; a scale of
                    // 0 leaves them unscaled.
                    if (mWorldScale != 0.0f)
                        relative /= mWorldScale;
                    s->mRelativePosition = relative;
                    s->mDistance = relative.length();
                    // MOVED is cleared only after a successful transform.
                    s->mFlags &= ~HAL_Sound_CSource::FLAG_MOVED;
                    if (s->mVoiceSlot >= 0) {
                        alSource3f(s->mVoiceId, AL_POSITION, relative.x, relative.y, relative.z);
                        ClearALError();
                    }
                }
            }
        }
        if (s->mVoiceSlot >= 0) {
            // A voiced source whose play request is gone gives its voice up here.
            if (!(s->mFlags & HAL_Sound_CSource::FLAG_PLAY)) {
                s->Stop();
            } else if (s->mDistance > s->mMaxDistance) {
                // Out of reach: the voice goes, the request (and a hold) stays.
                const uint32_t kept = s->mFlags & (HAL_Sound_CSource::FLAG_PAUSED | HAL_Sound_CSource::FLAG_HELD);
                // Stop clears all three flags, so the kept ones go back on together with PLAY, and
                // the source competes for a voice again once it is back in reach.
                s->Stop();
                s->mFlags |= HAL_Sound_CSource::FLAG_PLAY | kept;
            } else {
                // Counts only the sources that keep their voices in this pass.
                ++mPlayingCount;
            }
        }
    }

    // Each free slot, taken in order, goes to the nearest waiting source. When no source is left
    // the loop ends, and the remaining slots stay free until a later Update.
    for (int slot = 0; slot < mVoiceCount; ++slot) {
        if (mOwners[slot])
            continue;
        HAL_Sound_CSource* nearest = nullptr;
        for (HAL_Sound_CSource* s = mHead; s; s = s->mNext) {
            // A paused sound waits for Play, not for a voice.
            if (!(s->mFlags & HAL_Sound_CSource::FLAG_PLAY) || (s->mFlags & HAL_Sound_CSource::FLAG_PAUSED) ||
                s->mVoiceSlot >= 0)
                continue;
            // Distances of 1e10 or more, NaN included, never get a voice, and neither do sources
            // beyond their maximum.
            if (!(s->mDistance < 1e10f) || s->mDistance > s->mMaxDistance)
                continue;
            if (!nearest || s->mDistance < nearest->mDistance)
                nearest = s;
        }
        if (!nearest)
            break;
        // StartVoice sets mVoiceSlot, so the search for the next slot passes over this source.
        nearest->StartVoice(mVoices[slot], slot);
    }

    // The flag is cleared only after every source has seen it.
    mFlags &= ~LISTENERS_CHANGED;
}

void CSoundPool::HoldAll() {
    for (HAL_Sound_CSource* s = mHead; s; s = s->mNext) {
        // Sources already paused or held, and sources no longer playing, are left alone.
        if ((s->mFlags & (HAL_Sound_CSource::FLAG_PAUSED | HAL_Sound_CSource::FLAG_HELD)) || !s->IsPlaying())
            continue;
        // A sound still waiting for a voice waits for the resume instead.
        if (s->mVoiceSlot >= 0) {
            alSourcePause(s->mVoiceId);
            ClearALError();
        }
        // Both flags are set: PAUSED keeps Update from giving the source a voice, and HELD keeps
        // IsPlaying true.
        s->mFlags |= HAL_Sound_CSource::FLAG_PAUSED | HAL_Sound_CSource::FLAG_HELD;
    }
}

void CSoundPool::ResumeHeld(uint32_t heldMs) {
    // Only HELD sources resume; a sound paused by Pause stays paused.
    for (HAL_Sound_CSource* s = mHead; s; s = s->mNext) {
        if (!(s->mFlags & HAL_Sound_CSource::FLAG_HELD))
            continue;
        s->mFlags &= ~(HAL_Sound_CSource::FLAG_PAUSED | HAL_Sound_CSource::FLAG_HELD);
        // A voiceless sound's end is reckoned from its start: the hold is no
        // part of its length.
        s->mStartTime += heldMs;
        if (s->mVoiceSlot >= 0) {
            alSourcePlay(s->mVoiceId);   // a paused OpenAL source goes on where it stopped
            ClearALError();
        }
    }
}

void CSoundPool::StopHeld() {
    for (HAL_Sound_CSource* s = mHead; s; s = s->mNext)
        if (s->mFlags & HAL_Sound_CSource::FLAG_HELD)
            s->Stop();   // a paused voice is stopped and freed as it is: no play
}

// Category 0 is the music group and any other value counts as sound; sources are matched on
// whether their category is zero.
void CSoundPool::ApplyCategoryGain(unsigned char category) {
    for (HAL_Sound_CSource* s = mHead; s; s = s->mNext)
        if (s->mVoiceSlot >= 0 && (s->mCategory == 0) == (category == 0))
            s->ApplyGain();
}

void CSoundPool::SetMusicGain(float gain) {
    // A negative gain is ignored and the previous gain stays.
    if (gain < 0.0f)
        return;
    mMusicGain = gain;
    ApplyCategoryGain(0);
}

void CSoundPool::SetSoundGain(float gain) {
    if (gain < 0.0f)
        return;
    mSoundGain = gain;
    ApplyCategoryGain(1);
}

// ---- CSoundMgr ---------------------------------------------------------------------

CSoundMgr::CSoundMgr() = default;

// Every step of Term tests for what it removes, so it also runs on a manager that was never
// initialised or was already terminated.
CSoundMgr::~CSoundMgr() { Term(); }

// Null selects the default device; mHasDeviceName keeps an empty name distinct from null.
void CSoundMgr::SetDeviceName(const char* name) {
    mHasDeviceName = name != nullptr;
    mDeviceName = name ? name : "";
}

int CSoundMgr::OpenDevice() {
    ALCdevice* device = alcOpenDevice(mHasDeviceName ? mDeviceName.c_str() : nullptr);
    if (!device)
        return -1;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Any failure after the device opens undoes what was made, so mDevice and mContext are set
    // only when everything succeeded.
    if (!context || !alcMakeContextCurrent(context) || alcGetError(device) != ALC_NO_ERROR) {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return -1;
    }
    mDevice = device;
    mContext = context;

    // The listener sits at the origin facing -Z with +Y up. Voices are listener-relative, so this
    // fixed frame is the one all relative positions are given in.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, orientation);
    ClearALError();
    return 0;
}

void CSoundMgr::CloseDevice() {
    // The context is released as current and destroyed before the device is closed.
    if (mContext) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(mContext));
        mContext = nullptr;
    }
    if (mDevice) {
        alcCloseDevice(static_cast<ALCdevice*>(mDevice));
        mDevice = nullptr;
    }
}

bool CSoundMgr::Init() {
    if (IsInitialised())
        return true;
    // On failure the problem is logged and the service hooks stay unset.
    if (OpenDevice() != 0) {
        PlatLog("CSoundMgr::Init() => FAILED no audio device: the game runs without sound");
        return false;
    }
    // The pool's clock is stamped before any source can be started.
    mPool.StampTime();
    mPool.GenerateVoices();
    mMusic = nullptr;
    CSceneMgrServices& services = CSceneMgr::Services();
    services.soundUpdate = &SoundUpdateService;
    services.setSoundListener = &SoundListenerService;
    services.holdSounds = &SoundHoldService;
    services.stopHeldSounds = &SoundStopHeldService;
    PlatLog("CSoundMgr::Init() => OK %d voices", mPool.GetVoiceCount());
    return true;
}

void CSoundMgr::EndSoundsForExit() {
    if (!IsInitialised())
        return;
    // The sounds the last frame asked for (the click on the exit's button).
    mPool.Update();
    struct Fade {
        HAL_Sound_CSource* source;
        float gain;
        uint32_t from;
    };
    std::vector<Fade> fades;
    // OpenAL mixes on its own thread while this waits: the time is counted in
    // steps, so that the wait ends whatever the clock does.
    for (uint32_t waited = 0;; waited += kExitStepMs) {
        bool heard = false;
        // Only voiced sources that are unpaused, still playing and have a nonzero effective gain
        // count as heard.
        for (int slot = 0; slot < mPool.GetVoiceCount(); ++slot) {
            HAL_Sound_CSource* source = mPool.GetVoiceOwner(slot);
            if (!source || (source->mFlags & HAL_Sound_CSource::FLAG_PAUSED) || !source->IsPlaying() ||
                !(source->GetGain() * mPool.GetCategoryGain(source->mCategory) > 0.0f))
                continue;
            // A source gets one fade entry, which records its gain when the fade began and the
            // step at which it began.
            auto fade = std::find_if(fades.begin(), fades.end(),
                                     [source](const Fade& f) { return f.source == source; });
            // A loop has no end of its own; an effect still playing when the
            // wait runs out fades in the time left.
            if (fade == fades.end() &&
                ((source->mFlags & HAL_Sound_CSource::FLAG_LOOP) || waited + kExitFadeMs + kExitStepMs >= kExitWaitMs))
                fade = fades.insert(fades.end(), Fade{source, source->GetGain(), waited});
            if (fade != fades.end()) {
                // Silent for a step before it stops: the mixer reaches 0 first.
                const uint32_t faded = waited - fade->from;
                if (faded > kExitFadeMs) {
                    source->Stop();
                    continue;
                }
                source->SetGain(fade->gain * (1.0f - float(faded) / float(kExitFadeMs)));
            }
            heard = true;
        }
        // The wait ends as soon as nothing is heard, which also covers an empty pool.
        if (!heard)
            return;
        WaitExitStep();
    }
}

void CSoundMgr::WaitExitStep() {
    // A step of the device's own clock where it has one: on a starved machine
    // the mixer falls behind the wall clock, and a fade stepped by the wall
    // clock would end before it was ever mixed. The wall clock still bounds
    // the step, so the way out ends whatever the mixer does.
    ALCdevice* device = static_cast<ALCdevice*>(mDevice);
    LPALCGETINTEGER64VSOFT getInteger64 = nullptr;
    // The extension's function is looked up on each step. Without it the clock reads -1, and only
    // the plain sleep applies.
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock"))
        getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    const auto deviceClock = [&]() {
        ALCint64SOFT ns = -1;
        if (getInteger64)
            getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        return ns;
    };
    const ALCint64SOFT from = deviceClock();
    const uint32_t start = PlatGetTimeMs();
    PlatSleep(kExitStepMs);
    if (from < 0)
        return;
    // Waits until the device clock has moved a full step in nanoseconds, bounded by kExitStepMs *
    // kExitStepStretch of wall-clock time since the start, sleep included.
    while (deviceClock() - from < ALCint64SOFT(kExitStepMs) * 1000000 &&
           PlatGetTimeMs() - start < kExitStepMs * kExitStepStretch)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Term runs in this order: fade out, unhook the services, stop held sounds, release the music,
// clear pending releases, delete sources, then voices, then buffers, and only then close the
// device, since every deletion needs the context.
void CSoundMgr::Term() {
    EndSoundsForExit();
    CSceneMgrServices& services = CSceneMgr::Services();
    if (services.soundUpdate == &SoundUpdateService)
        services.soundUpdate = nullptr;
    if (services.setSoundListener == &SoundListenerService)
        services.setSoundListener = nullptr;
    if (services.holdSounds == &SoundHoldService)
        services.holdSounds = nullptr;
    if (services.stopHeldSounds == &SoundStopHeldService)
        services.stopHeldSounds = nullptr;
    // Nothing is left to hold, and what was held is not heard again on the
    // way out; the clock's count stays.
    StopHeldSounds();

    if (mMusic) {
        HAL_Sound_CSource* music = mMusic;
        mMusic = nullptr;
        ReleaseSource(music);
    }
    // mFinishing holds sources that DeleteAllSources deletes next; clearing it first leaves no
    // pointers to them.
    mFinishing.clear();
    mPool.DeleteAllSources();
    mPool.DeleteVoices();
    mBuffers.DeleteAll();
    CloseDevice();
}

void CSoundMgr::Update() {
    mTimeMs = gTimer.GetTimeMs();
    mPool.Update();
    // The index is managed by hand because erase shifts the later entries. Each source is taken
    // out of the list before ReleaseSource deletes it.
    for (size_t i = 0; i < mFinishing.size();) {
        HAL_Sound_CSource* source = mFinishing[i];
        if (source->IsPlaying()) {
            ++i;
            continue;
        }
        mFinishing.erase(mFinishing.begin() + i);
        ReleaseSource(source);
    }
}

void CSoundMgr::ReleaseWhenDone(HAL_Sound_CSource* source) {
    if (!source || !mPool.ContainsSource(source))
        return;
    // A loop never ends by itself and a silent source is already done, so both are released now;
    // the rest wait in mFinishing until Update sees them stop.
    if ((source->mFlags & HAL_Sound_CSource::FLAG_LOOP) || !source->IsPlaying()) {
        ReleaseSource(source);
        return;
    }
    // A source is queued only once.
    if (std::find(mFinishing.begin(), mFinishing.end(), source) == mFinishing.end())
        mFinishing.push_back(source);
}

void CSoundMgr::StopFading(HAL_Sound_CSource* source, uint32_t ms) {
    if (!source || !mPool.ContainsSource(source))
        return;
    const float gain = source->GetGain();
    // OpenAL mixes on its own thread: the lowered gains reach it as we wait.
    const uint32_t kStepMs = 10;
    if (source->IsPlaying() && !(source->mFlags & HAL_Sound_CSource::FLAG_PAUSED)) {
        // Blocks the caller for about ms. For example, ms of 50 gives gains of 1, 0.8, 0.6, 0.4
        // and 0.2 times the start, with 10 ms sleeps between them.
        for (uint32_t waited = 0; waited < ms; waited += kStepMs) {
            source->SetGain(gain * float(ms - waited) / float(ms));
            PlatSleep(kStepMs);
        }
    }
    source->SetGain(0.0f);
    source->Stop();
    // The gain is restored after the stop, so a later Play is heard at the original level. An ms
    // of 0 skips the loop and so never divides by zero.
    source->SetGain(gain);
}

void CSoundMgr::SetListener(const Ogre::Matrix4* matrix, int index) { mPool.SetListener(matrix, index); }

void CSoundMgr::HoldSounds() {
    if (mHolding)
        return;
    mHolding = true;
    // Records the game timer's clock and the pool's time base. On resume the first goes into
    // mHeldClockMs and the second shifts the start times of voiceless sources.
    mHoldClock = gTimer.GetCurrentClock();
    mHoldPoolTime = HalGetTimeMs();
    mPool.HoldAll();
}

void CSoundMgr::ResumeSounds() {
    if (!mHolding)
        return;
    mHolding = false;
    // Unsigned differences, so a wrapped clock still yields the elapsed time.
    mHeldClockMs += gTimer.GetCurrentClock() - mHoldClock;
    mPool.ResumeHeld(HalGetTimeMs() - mHoldPoolTime);
}

void CSoundMgr::StopHeldSounds() {
    if (!mHolding)
        return;
    mHolding = false;
    mHeldClockMs += gTimer.GetCurrentClock() - mHoldClock;
    mPool.StopHeld();
}

// The total time spent holding, including a hold still in progress.
uint32_t CSoundMgr::GetHeldClockMs() const {
    return mHeldClockMs + (mHolding ? gTimer.GetCurrentClock() - mHoldClock : 0u);
}

CSoundBuffer* CSoundMgr::GetBuffer(const char* file, bool mono) {
    if (!file || !*file)
        return nullptr;
    // The key is the CRC of the file name as given, so two spellings of one path load the file
    // twice.
    const uint32_t crc = KEMCrc32String(file);
    // A cached buffer is returned without adding a reference; SetBuffer takes one.
    if (CSoundBuffer* buffer = mBuffers.Find(crc))
        return buffer;

    std::vector<unsigned char> bytes;
    try {
        if (!ReadSoundFile(file, bytes)) {
            PlatLog("CSoundMgr::GetBuffer(%s) => FAILED no such sound", file);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        PlatLog("CSoundMgr::GetBuffer(%s) => FAILED out of memory", file);
        return nullptr;
    }

    // The buffer is linked before the load, so a failure goes through the same Release path as any
    // other drop.
    CSoundBuffer* buffer = new CSoundBuffer(&mBuffers, file, crc);
    mBuffers.Append(buffer);
    bool loaded = false;
    // A broken file costs its sound, not the game.
    try {
        loaded = buffer->LoadWave(bytes.data(), bytes.size(), mono);
        if (!loaded)
            PlatLog("CSoundMgr::GetBuffer(%s) => FAILED no OpenAL buffer", file);
    } catch (const CKEMException& e) {
        PlatLog("CSoundMgr::GetBuffer(%s) => FAILED %s", file, e.GetReason().c_str());
    } catch (const std::bad_alloc&) {
        PlatLog("CSoundMgr::GetBuffer(%s) => FAILED out of memory", file);
    }
    if (!loaded) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

HAL_Sound_CSource* CSoundMgr::LoadSound(const char* file, bool mono) {
    if (!IsInitialised())
        return nullptr;
    CSoundBuffer* buffer = GetBuffer(file, mono);
    if (!buffer)
        return nullptr;
    HAL_Sound_CSource* source = new HAL_Sound_CSource(&mPool);
    // The category is nonzero, so the sound volume applies to this source.
    source->mCategory = HAL_Sound_CSource::CATEGORY_SOUND;
    mPool.AddSource(source);
    // The new source takes its reference on the buffer here.
    source->SetBuffer(buffer);
    return source;
}

HAL_Sound_CSource* CSoundMgr::LoadMusic(const char* file) {
    if (!IsInitialised()) {
        // The file may well be there: what is missing is the device.
        PlatLog("CSoundMgr::LoadMusic(\"%s\") => no sound device: the music is not played", file ? file : "");
        return nullptr;
    }
    // There is only one music source: the old one is released before the new file loads, so a
    // failed load leaves no music.
    if (mMusic) {
        HAL_Sound_CSource* music = mMusic;
        mMusic = nullptr;
        ReleaseSource(music);
    }
    mMusic = LoadSound(file, true);
    return mMusic;
}

bool CSoundMgr::ReleaseSource(HAL_Sound_CSource* source) {
    // Only sources of this pool: a pointer kept past Term, or released twice,
    // is refused without being followed.
    if (!source || !mPool.ContainsSource(source))
        return false;
    // The source is removed from the pending list first, so Update never sees a deleted pointer.
    mFinishing.erase(std::remove(mFinishing.begin(), mFinishing.end(), source), mFinishing.end());
    if (source == mMusic)
        mMusic = nullptr;
    // Stop frees any voice before the source leaves the pool; its destructor then finds it already
    // unlinked.
    source->Stop();
    mPool.RemoveSource(source);
    delete source;
    return true;
}

bool CSoundMgr::PlaySource(HAL_Sound_CSource* source) { return source ? source->Play() : false; }

bool CSoundMgr::StopSource(HAL_Sound_CSource* source) { return source ? source->Stop() : false; }

float CSoundMgr::VolumeToGain(int volume) {
    // The gain is e^(0.5*v - 5). Volume 10 gives 1 and 8 gives about 0.37, and each step down
    // divides the gain by about 1.65. Volume 20 gives about 148, which GetEffectiveGain caps at 1.
    // Volume 0 is treated as -1000, and that gain underflows to 0.
    const float v = volume == 0 ? -1000.0f : float(volume);
    return std::exp(0.5f * v - 5.0f);
}

void CSoundMgr::SetMusicVolume(int volume) {
    // The integer volume is stored as given; only the converted gain reaches the pool.
    mMusicVolume = volume;
    mPool.SetMusicGain(VolumeToGain(volume));
}

void CSoundMgr::SetSoundVolume(int volume) {
    mSoundVolume = volume;
    mPool.SetSoundGain(VolumeToGain(volume));
}
