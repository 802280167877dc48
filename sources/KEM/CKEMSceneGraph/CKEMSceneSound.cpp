#include "CKEMSceneSound.h"

#include "CKEMSceneNodeKind.h"

#include <CKEMSceneGraphicHandle.h>
#include <CScenaricMgr.h>
#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <HalTimer.h>

#include <algorithm>
#include <vector>

using namespace KEMSceneNodeKind;

namespace {

const uint32_t kDefaultFadeMs = 2000;

// The fades' clock: the timer's, standing still while the player's pause
// holds the sounds, so that a fade goes on from where the pause found it.
uint32_t FadeClock() { return gTimer.GetCurrentClock() - gSoundMgr.GetHeldClockMs(); }

// Milliseconds since `start` on the fades' clock, negative before it.
int32_t Elapsed(uint32_t start) { return static_cast<int32_t>(FadeClock() - start); }

// The nodes fading out. A paused scene runs no scripted-node manager, and a
// sound fading under a frame that waits for a click (a target ball out)
// would hold its gain until then: the paused frame runs their fades.
std::vector<CKEMSceneSound*>& FadingOut() {
    static std::vector<CKEMSceneSound*> nodes;
    return nodes;
}

void ForgetFade(CKEMSceneSound* node) {
    std::vector<CKEMSceneSound*>& nodes = FadingOut();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

struct PausedFadeInstaller {
    PausedFadeInstaller() { CSceneMgr::Services().pausedFrame = &CKEMSceneSound::RunFadesWhilePaused; }
} gPausedFadeInstaller;

}  // namespace

void CKEMSceneSound::RunFadesWhilePaused() {
    // A fade that ends leaves the list: walk a copy.
    const std::vector<CKEMSceneSound*> nodes = FadingOut();
    for (CKEMSceneSound* node : nodes)
        if (std::find(FadingOut().begin(), FadingOut().end(), node) != FadingOut().end())
            node->FadeOut();
}

CKEMSceneSound::ClassRegistrar& CKEMSceneSound::RegisterSoundClassHook() {
    static ClassRegistrar hook = nullptr;
    return hook;
}

CKEMSceneSound::CKEMSceneSound(CKEMSceneNode* parent) : CKEMSceneNode(parent) {
    SetClassType(KEM_SCENE_SOUND);
    SetGraphicNode(new CKEMSceneGraphicHandle(this));
    setName(mGraphicHandle->create(ParentGraphicNode(this)));

    RegisterVar(mResourceVar, "CKEMSCENE_SOUND_RESOURCE", &mResource);
    RegisterVar(mLoopVar, "CKEMSCENESOUND_LOOP", &mLoop);
    RegisterVar(mAmbientVar, "CKEMSCENESOUND_AMBIANT", &mAmbient);
    RegisterVar(mFxVar, "CKEMSCENESOUND_FX", &mFx);
    RegisterVar(mFadeVar, "CKEMSCENESOUND_FADE", &mFade);
    RegisterVar(mGainVar, "CKEMSCENESOUND_GAIN", &mGain);
    RegisterVar(mMinDistanceVar, "CKEMSCENESOUND_MINDIST", &mMinDistance);
    RegisterVar(mMaxDistanceVar, "CKEMSCENESOUND_MAXDIST", &mMaxDistance);
    RegisterVar(mRolloffVar, "CKEMSCENESOUND_ROLLOFF", &mRolloff);
    RegisterVar(mPitchVar, "CKEMSCENESOUND_PITCH", &mPitch);

    gScenaricMgr.Register(this);
}

CKEMSceneSound::~CKEMSceneSound() {
    TermScriptFirst();   // the script's Term still sees the whole node
    gScenaricMgr.Unregister(this);
    LetSourceFinish();   // when it was not registered
    ForgetFade(this);
    DestroyDebugEntity(WrapperNode(this), mDebugEntity);
}

CKEMSceneSound* CKEMSceneSound::CreateSource(const char* name, float gain, bool loop, const Ogre::Vector3* position,
                                             float pitch, float referenceDistance, float maxDistance,
                                             float rolloff) {
    if (!name || !*name)
        return nullptr;
    CKEMSceneSound* node = new CKEMSceneSound(nullptr);
    node->setName(name);
    node->setResource(name);
    node->SetLoop(loop);
    if (position) {
        node->setPosition(*position, false);
        node->SetAmbient(false);
    } else {
        node->SetAmbient(true);
    }
    node->SetGain(gain);
    node->SetMinDistance(referenceDistance);
    node->SetMaxDistance(maxDistance);
    node->SetRolloff(rolloff);
    node->SetPitch(pitch);
    gScenaricMgr.Register(node);
    node->FirstManage();
    node->mOneShot = !loop;
    node->play();
    // A one-shot whose sound cannot be loaded would never end: it goes at
    // the next frame instead of staying registered for good.
    if (node->mOneShot && !node->mSource)
        node->Kill();
    return node;
}

// ---- settings -------------------------------------------------------------------------

void CKEMSceneSound::SetLoop(bool loop) {
    mLoop = loop;
    if (mSource)
        mSource->SetLoop(loop);
}

void CKEMSceneSound::SetAmbient(bool ambient) {
    mAmbient = ambient;
    if (mSource && ambient)
        mSource->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
}

void CKEMSceneSound::SetGain(float gain) {
    mGain = gain;
    if (!mSource)
        return;
    // A fade in under way holds the source at its share of the new gain:
    // set whole, the source would be heard whole until the fade's next frame.
    if (GetLifeCallback() == static_cast<LifeCallback>(&CKEMSceneSound::FadeIn))
        FadeIn();
    else
        mSource->SetGain(gain);
}

void CKEMSceneSound::SetMinDistance(float distance) {
    mMinDistance = distance;
    if (mSource)
        mSource->SetReferenceDistance(distance);
}

void CKEMSceneSound::SetMaxDistance(float distance) {
    mMaxDistance = distance;
    if (mSource)
        mSource->SetMaxDistance(distance);
}

void CKEMSceneSound::SetRolloff(float rolloff) {
    mRolloff = rolloff;
    if (mSource)
        mSource->SetRolloffFactor(rolloff);
}

void CKEMSceneSound::SetPitch(float pitch) {
    mPitch = pitch;
    if (mSource)
        mSource->SetPitch(pitch);
}

void CKEMSceneSound::SetMusic() {
    mFx = false;
    mFadingFx = false;
    if (mSource)
        mSource->mCategory = HAL_Sound_CSource::CATEGORY_MUSIC;
}

void CKEMSceneSound::SetFx(bool fx) {
    if (!fx) {
        SetMusic();
        return;
    }
    mFx = true;
    mFadingFx = false;
    if (mSource)
        mSource->mCategory = HAL_Sound_CSource::CATEGORY_SOUND;
}

void CKEMSceneSound::SetFadingFx() {
    SetFx(true);
    mFadingFx = true;
}

void CKEMSceneSound::SetFade(uint32_t fadeMs) { mFade = fadeMs; }

void CKEMSceneSound::setResource(const std::string& file) { mResource = file; }

// ---- play, stop ---------------------------------------------------------------------------

void CKEMSceneSound::play() { SendEvent(EVENT_WAKEUP, this, 0); }

void CKEMSceneSound::stop() {
    if (!IsStopped())
        SendEvent(EVENT_SLEEP, this, 0);
}

void CKEMSceneSound::StopAfter(uint32_t holdMs, uint32_t agoMs) {
    mFadeHold = holdMs;
    mFadeAgo = agoMs;
    stop();
    mFadeHold = 0;
    mFadeAgo = 0;
}

void CKEMSceneSound::PlaySince(uint32_t agoMs) {
    mFadeAgo = agoMs;
    play();
    mFadeAgo = 0;
}

bool CKEMSceneSound::PlayOn(uint32_t agoMs) {
    if (!IsFadingOut())
        return false;
    ForgetFade(this);
    CKEMSceneNode::WakeUp(EVENT_WAKEUP, this, 0);
    // A sound that was whole is whole again at once; one stopped while it
    // faded in goes on fading in from where it was.
    const uint32_t fade = mFade ? mFade : kDefaultFadeMs;
    mFadeStart = FadeClock() - uint32_t(float(fade) * mFadeShare) - std::min(agoMs, fade);
    mFadeShare = 1.0f;
    SetLifeCallback(static_cast<LifeCallback>(&CKEMSceneSound::FadeIn));
    FadeIn();
    return true;
}

void CKEMSceneSound::pause() {
    if (mSource)
        mSource->Pause();
}

bool CKEMSceneSound::IsStopped() const { return !mSource || !mSource->IsPlaying(); }

bool CKEMSceneSound::IsFadingOut() const {
    return mSource && GetLifeCallback() == static_cast<LifeCallback>(&CKEMSceneSound::FadeOut);
}

void CKEMSceneSound::ReleaseSource() {
    if (!mSource)
        return;
    gSoundMgr.ReleaseSource(mSource);
    mSource = nullptr;
}

void CKEMSceneSound::LetSourceFinish() {
    // An effect that plays as its node goes (a menu's click as the scene
    // changes) is heard to its end: cut, it clicks. Loops and music stop.
    if (mSource && !Fades())
        gSoundMgr.ReleaseWhenDone(mSource);
    else
        gSoundMgr.ReleaseSource(mSource);
    mSource = nullptr;
}

void CKEMSceneSound::Kill() { SetUpdateFlags(GetUpdateFlags() | UPDATE_KILL_BITS); }

void CKEMSceneSound::PlaceSource() {
    // The sound manager takes world positions; a node right under the root
    // has the same local one.
    Ogre::Vector3 position;
    GetPosition(position, CKEMSceneGraphicHandle::SPACE_WORLD);
    mSource->SetPosition(position);
}

// ---- virtual operations ---------------------------------------------------------------------

void CKEMSceneSound::setDebugMode(bool debug) {
    CKEMSceneNode::setDebugMode(debug);
    DestroyDebugEntity(WrapperNode(this), mDebugEntity);
    if (debug)
        mDebugEntity = CreateDebugEntity(WrapperNode(this), "soundSphere.mesh", "soundObjectMaterial");
}

void CKEMSceneSound::translate(const Ogre::Vector3& move, int space) {
    CKEMSceneNode::translate(move, space);
    if (mSource)
        PlaceSource();
}

void CKEMSceneSound::setPosition(const Ogre::Vector3& position, bool syncPhysics) {
    CKEMSceneNode::setPosition(position, syncPhysics);
    if (mSource)
        PlaceSource();
}

void CKEMSceneSound::RegisterScriptClass(lua_State* state) {
    CKEMSceneNode::RegisterScriptClass(state);
    if (RegisterSoundClassHook())
        RegisterSoundClassHook()(state);
}

void CKEMSceneSound::PostLoadInit() {
    CKEMSceneNode::PostLoadInit();
    setResource(mResource);
    SetLoop(mLoop);
    SetAmbient(mAmbient);
    SetGain(mGain);
    SetMinDistance(mMinDistance);
    SetMaxDistance(mMaxDistance);
    SetRolloff(mRolloff);
    SetPitch(mPitch);
    if (mFade == 0)
        mFade = kDefaultFadeMs;
    if (mFx)
        SetFx();
    else
        SetMusic();
}

void CKEMSceneSound::FirstManage() {
    CKEMSceneNode::FirstManage();
    // WakeUp and Sleep are virtual: the base members reach this kind's.
    AddScriptEvent(EVENT_WAKEUP, &CKEMSceneNode::WakeUp);
    AddScriptEvent(EVENT_SLEEP, &CKEMSceneNode::Sleep);
}

void CKEMSceneSound::Reset() {
    // The reset takes the fade away: a sound on its way out goes now.
    const bool fadingOut = IsFadingOut();
    ForgetFade(this);
    CKEMSceneNode::Reset();
    if (fadingOut)
        ReleaseSource();
    else
        gSoundMgr.StopSource(mSource);
}

void CKEMSceneSound::Term() {
    ForgetFade(this);
    LetSourceFinish();
    CKEMSceneNode::Term();
}

int CKEMSceneSound::WakeUp(uint32_t id, CKEMSceneNode* sender, int argument) {
    ForgetFade(this);
    ReleaseSource();
    mSource = gSoundMgr.LoadSound(mResource.c_str(), true);
    if (!mSource)
        return -1;
    mSource->mCategory = mFx ? HAL_Sound_CSource::CATEGORY_SOUND : HAL_Sound_CSource::CATEGORY_MUSIC;
    mSource->SetLoop(mLoop);
    mSource->SetGain(mGain);
    mSource->SetMaxDistance(mMaxDistance);
    mSource->SetReferenceDistance(mMinDistance);
    mSource->SetRolloffFactor(mRolloff);
    mSource->SetPitch(mPitch);
    mSource->SetName(getName().c_str());
    PlaceSource();
    if (mAmbient)
        mSource->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
    gSoundMgr.PlaySource(mSource);

    CKEMSceneNode::WakeUp(id, sender, argument);

    if (mOneShot) {
        SetLifeCallback(static_cast<LifeCallback>(&CKEMSceneSound::CheckEnd));
        SetUpdateFlags(GetUpdateFlags() | UPDATE_WAKE_BITS);
        return 0;
    }
    if (!Fades())
        return 0;
    const uint32_t fade = mFade ? mFade : kDefaultFadeMs;
    mFadeStart = FadeClock() - std::min(mFadeAgo, fade);
    mFadeShare = 1.0f;
    SetLifeCallback(static_cast<LifeCallback>(&CKEMSceneSound::FadeIn));
    FadeIn();
    return 0;
}

int CKEMSceneSound::Sleep(uint32_t id, CKEMSceneNode* sender, int argument) {
    CKEMSceneNode::Sleep(id, sender, argument);
    if (mSource) {
        if (Fades()) {
            // Told again while it fades (a resting ball's listener says so at
            // every step), the fade goes on: started anew each time, it would
            // never end and the sound would play on at its gain. Only a sooner
            // start moves it.
            const uint32_t fade = mFade ? mFade : kDefaultFadeMs;
            uint32_t start = FadeClock() + mFadeHold - std::min(mFadeAgo, mFadeHold + fade);
            if (!IsFadingOut()) {
                // Stopped while it fades in: it fades out from the share it
                // had reached, never from its whole gain.
                mFadeShare = 1.0f;
                if (GetLifeCallback() == static_cast<LifeCallback>(&CKEMSceneSound::FadeIn)) {
                    mFadeShare = FadeInShare(mFadeAgo);
                    start -= uint32_t(float(fade) * (1.0f - mFadeShare));
                }
                mFadeStart = start;
                SetLifeCallback(static_cast<LifeCallback>(&CKEMSceneSound::FadeOut));
                FadingOut().push_back(this);
            } else if (int32_t(start - mFadeStart) < 0) {
                mFadeStart = start;
            } else {
                return 0;
            }
            // Heard at its fade's level from now, not from the next frame.
            FadeOut();
            return 0;
        }
        ReleaseSource();
    }
    if (mOneShot) {
        SetLifeCallback(nullptr);
        Kill();
    }
    return 0;
}

float CKEMSceneSound::FadeInShare(uint32_t agoMs) const {
    const uint32_t fade = mFade ? mFade : kDefaultFadeMs;
    return std::min(std::max(float(Elapsed(mFadeStart + agoMs)) / float(fade), 0.0f), 1.0f);
}

void CKEMSceneSound::FadeIn() {
    if (mSource)
        mSource->SetGain(mGain * FadeInShare());
}

void CKEMSceneSound::FadeOut() {
    const uint32_t fade = mFade ? mFade : kDefaultFadeMs;
    const float t = float(int64_t(fade) - Elapsed(mFadeStart)) / float(fade);
    if (t <= 0.0f || !mSource) {
        ReleaseSource();
        SetLifeCallback(nullptr);
        ForgetFade(this);
        if (mOneShot)
            Kill();
        return;
    }
    mSource->SetGain(mGain * std::min(t, mFadeShare));
}

void CKEMSceneSound::CheckEnd() {
    if (mSource && mSource->IsPlaying())
        return;
    ReleaseSource();
    Kill();
}
