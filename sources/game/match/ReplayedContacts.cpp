#include "ReplayedContacts.h"

#include "CPhysicBallListener.h"

#include <CKEMSceneNode.h>
#include <CPhysicObject.h>
#include <Platform.h>

#include <algorithm>

void ReplayedContacts::Start(const std::vector<CKEMSceneNode*>& nodes, const std::vector<ReplaySound>& sounds,
                             const std::vector<ReplayRoll>& rolls)
{
    mNodes = nodes;
    mRolling.assign(nodes.size(), false);
    mSounds = sounds;
    std::stable_sort(mSounds.begin(), mSounds.end(),
                     [](const ReplaySound& x, const ReplaySound& y) { return x.time < y.time; });
    mNextSound = 0;
    mRolls = rolls;
    std::stable_sort(mRolls.begin(), mRolls.end(),
                     [](const ReplayRoll& x, const ReplayRoll& y) { return x.time < y.time; });
    mNextRoll = 0;
    mPace.Clear();
    mDue.clear();
    mStarts.clear();
}

void ReplayedContacts::Play(uint32_t elapsed)
{
    mElapsed = elapsed;
    // The sounds due by now are kept or left out by the game's pace on the
    // moments the thrower heard them at, as the thrower's listeners did: the
    // same sounds at any frame rate on either machine.
    for (; mNextSound < mSounds.size() && mSounds[mNextSound].time <= elapsed; ++mNextSound) {
        const ReplaySound& s = mSounds[mNextSound];
        if (!Listener(s.ball))
            NotPlayed(s, elapsed, "its ball is simulated here, not shown from the thrower's places");
        else if (!mPace.Admit(s.time, s.ball, s.kind == ReplaySound::BALL, s.gain))
            NotPlayed(s, elapsed, "closer to the sounds before it than the game plays them");
        // One whose sample would be over by now (a stall) is not started late.
        else if (elapsed - s.time >= ImpactPace::OVERLAP_MS)
            NotPlayed(s, elapsed, "this machine's frame came after its sample would have ended");
        else
            mDue.push_back(s);
    }
    // A long frame would start together what the thrower heard spread out:
    // they start in their order as the sounds started here in the last
    // AT_ONCE_MS leave room, never louder at once than the pace lets a
    // throw be. One that waits starts in a later frame, up to twice an
    // impact's length after its moment: frames of a quarter second still
    // start every sound the thrower kept.
    const auto old = [elapsed](const Begun& p) { return elapsed - p.at >= ImpactPace::OVERLAP_MS; };
    mStarts.erase(std::remove_if(mStarts.begin(), mStarts.end(), old), mStarts.end());
    const float atOnce = ImpactPace::AT_ONCE_GAINS * ImpactPace::Loudest() * CPhysicBallListener::LEVEL_SLACK;
    size_t done = 0;
    for (; done < mDue.size(); ++done) {
        const ReplaySound& s = mDue[done];
        if (elapsed - s.time >= 2 * ImpactPace::OVERLAP_MS) {
            NotPlayed(s, elapsed, "no room among the sounds started here before it was over");
            continue;
        }
        if (Started(elapsed, ImpactPace::AT_ONCE_MS) + s.gain > atOnce)
            break;
        // Its ball may have gone back to the physics while it waited.
        if (CPhysicBallListener* listener = Listener(s.ball)) {
            listener->PlayHeardImpact(ReplaySound::Kind(s.kind), s.gain, s.pitch);
            mStarts.push_back({elapsed, s.gain});
        } else {
            NotPlayed(s, elapsed, "its ball is simulated here, not shown from the thrower's places");
        }
    }
    mDue.erase(mDue.begin(), mDue.begin() + ptrdiff_t(done));
    // The rolls as the thrower's listeners played them, at their moments:
    // several due in one long frame leave the last level heard.
    for (; mNextRoll < mRolls.size() && mRolls[mNextRoll].time <= elapsed; ++mNextRoll) {
        const ReplayRoll& r = mRolls[mNextRoll];
        CPhysicBallListener* listener = Listener(r.ball);
        if (!listener)
            continue;
        listener->PlayHeardRoll(ReplayRoll::Kind(r.kind), r.gain, r.pitch, elapsed - r.time);
        mRolling[r.ball] = r.kind != ReplayRoll::END;
    }
    // A ball the replay shows taken out of play is not heard rolling on,
    // whatever came of its record.
    for (size_t b = 0; b < mNodes.size(); ++b) {
        if (!mRolling[b] || !mNodes[b] || mNodes[b]->IsVisible())
            continue;
        if (CPhysicBallListener* listener = Listener(b))
            listener->PlayHeardRoll(ReplayRoll::END, 0.0f, 0.0f);
        mRolling[b] = false;
    }
}

void ReplayedContacts::Finish()
{
    // The sounds the replay ends before: none is dropped without a word.
    for (const ReplaySound& s : mDue)
        NotPlayed(s, mElapsed, "the replay ended while it waited for room among the sounds started before it");
    for (size_t i = mNextSound; i < mSounds.size(); ++i)
        NotPlayed(mSounds[i], mElapsed, "the replay ended before its moment");
    // A replay cut short, or a ball whose roll's end came after the frames
    // sent: the roll ends here, the balls lie still.
    for (size_t b = 0; b < mNodes.size(); ++b) {
        if (!mRolling[b])
            continue;
        CKEMSceneNode* node = mNodes[b];
        auto* listener = node ? dynamic_cast<CPhysicBallListener*>(node->GetContactListener()) : nullptr;
        if (listener)
            listener->PlayHeardRoll(ReplayRoll::END, 0.0f, 0.0f);
    }
    mNodes.clear();
    mRolling.clear();
    mSounds.clear();
    mNextSound = 0;
    mRolls.clear();
    mNextRoll = 0;
    mPace.Clear();
    mDue.clear();
    mStarts.clear();
    mElapsed = 0;
}

void ReplayedContacts::NotPlayed(const ReplaySound& sound, uint32_t elapsed, const char* why) const
{
    const CKEMSceneNode* node = sound.ball < mNodes.size() ? mNodes[sound.ball] : nullptr;
    PlatLog("ReplayedContacts: a peer's %s of %s at %u ms not played (replay at %u ms): %s",
            sound.kind == ReplaySound::BALL ? "knock" : sound.kind == ReplaySound::WALL ? "wall sound" : "landing",
            node ? node->getName().c_str() : "a ball not shown", unsigned(sound.time), unsigned(elapsed), why);
}

CPhysicBallListener* ReplayedContacts::Listener(size_t ball) const
{
    CKEMSceneNode* node = ball < mNodes.size() ? mNodes[ball] : nullptr;
    if (!node)
        return nullptr;
    CPhysicObject* body = node->getPhysicObject();
    if (body && body->IsActive())
        return nullptr;
    return dynamic_cast<CPhysicBallListener*>(node->GetContactListener());
}

float ReplayedContacts::Started(uint32_t elapsed, uint32_t span) const
{
    float started = 0.0f;
    for (const Begun& p : mStarts)
        started += elapsed - p.at < span ? p.gain : 0.0f;
    return started;
}
