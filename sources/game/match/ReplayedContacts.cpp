#include "ReplayedContacts.h"

#include "CPhysicBallListener.h"

#include <CKEMSceneNode.h>
#include <CPhysicObject.h>
#include <Platform.h>

#include <algorithm>
#include <cmath>

namespace {

// Vertical speeds (m/s) that tell the ground from the air. A flight gains
// g x spacing of falling speed each frame; the ground stops a fall at once.
const float kLandingSpeed = 0.5f;   // falling into a frame at least this fast, and out
                                    // of it less than half as fast: landed
const float kFlatSpeed = 0.15f;     // neither rising nor falling
const float kLiftSpeed = 0.3f;      // rising off the ground: a bounce or a knock
const float kDropSpeed = 1.0f;      // falling off the ground (off an edge)
// A flight passes through "flat" for two frames at most around its top:
// more means the ball is on the ground after all.
const int kFlatFramesOnGround = 3;
// A place that moves less than this between frames stands still.
const float kStillStep = 1e-4f;
struct Motion {
    std::vector<Ogre::Vector3> in, out;   // velocity into and out of each frame
};

Motion Velocities(const ReplayedContacts::Track& t, float dt)
{
    Motion m;
    const size_t n = t.size();
    m.in.assign(n, Ogre::Vector3::ZERO);
    m.out.assign(n, Ogre::Vector3::ZERO);   // the last frame: at rest
    for (size_t k = 1; k < n; ++k) {
        m.in[k] = (t[k] - t[k - 1]) / dt;
        m.out[k - 1] = m.in[k];
    }
    return m;
}

// One ball's ground contacts, in order.
void GroundContacts(int ball, const ReplayedContacts::Track& t, const Motion& m, float dt, float gravity,
                    std::vector<ReplayedContacts::Event>& events)
{
    using E = ReplayedContacts;
    const size_t n = t.size();
    if (n < 2)
        return;
    // Every ball of a throw lies on the ground at its start but the thrown
    // one, which leaves the hand.
    bool air = t[1].distance(t[0]) >= kStillStep;
    bool rolling = false;
    int flat = 0;
    size_t flying = 0;   // the frame the ball's flight began
    for (size_t k = 1; k < n; ++k) {
        const Ogre::Vector3& in = m.in[k];
        const Ogre::Vector3& out = m.out[k];
        bool landed = false;
        if (air) {
            // In flight the fall only grows from frame to frame (give or take
            // a physics step); the ground cuts it short, within the frame or
            // within the next when the ball arrives late in it.
            if (in.y < -kLandingSpeed && out.y > in.y / 2.0f) {
                // The frame's fall is cut short by the ground: the impact came
                // during it, faster than the last whole frames of flight by
                // what gravity added since (read over three of them: single
                // frames hold a varying number of physics steps).
                Ogre::Vector3 impact = in;
                const size_t from = std::max(flying, k >= 4 ? k - 4 : size_t(0));
                if (k >= from + 2) {
                    const float frames = float(k - 1 - from);
                    impact = (t[k - 1] - t[from]) / (frames * dt);
                    impact.y -= gravity * dt * (frames / 2.0f + 0.5f);
                }
                events.push_back({uint32_t(k), E::LAND, ball, impact});
                air = false;
                landed = true;
                flat = 0;
            } else if (std::fabs(in.y) < kFlatSpeed && std::fabs(out.y) < kFlatSpeed &&
                       t[k].distance(t[k - 1]) >= kStillStep) {
                if (++flat < kFlatFramesOnGround)
                    continue;
                air = false;   // on the ground without a landing to hear
            } else {
                flat = 0;
                continue;
            }
        }
        // The frame of a landing may still hold the end of the fall.
        if (out.y > kLiftSpeed || (out.y < -kDropSpeed && !landed)) {
            events.push_back({uint32_t(k), E::LEAVE, ball, Ogre::Vector3::ZERO});
            air = true;
            flying = k;
            rolling = false;
            flat = 0;
            continue;
        }
        const bool moving = out.length() * dt >= kStillStep;
        Ogre::Vector3 roll = moving ? out : Ogre::Vector3::ZERO;
        if (landed)
            roll.y = std::max(roll.y, 0.0f);
        if (moving || rolling)
            events.push_back({uint32_t(k), E::ROLL, ball, roll});
        rolling = moving;
    }
}

}  // namespace

float ReplayedContacts::RealSpacing(const std::vector<Track>& tracks, float spacing, float gravity)
{
    if (!(spacing > 0.0f) || !(gravity > 0.0f))
        return spacing;
    // In flight a ball's height is a parabola of the frame k whose k² term
    // is -g dt² / 2. The thrown ball's first flight, read
    // over its whole length (single frames hold a varying number of physics
    // steps), gives dt.
    std::vector<float> found;
    for (const Track& t : tracks) {
        if (t.size() < 3 || t[1].distance(t[0]) < kStillStep)
            continue;
        // The flight ends where its fall is cut short: at least halved from
        // one frame to the next (in flight it only grows, give or take a
        // physics step), even where the ball then rolls down a slope.
        size_t landing = 0;
        for (size_t k = 1; k + 1 < t.size() && !landing; ++k) {
            const float fall = t[k].y - t[k - 1].y;
            if (fall < -kStillStep && t[k + 1].y - t[k].y > fall / 2.0f)
                landing = k;
        }
        // The frame before the landing may hold the impact.
        if (landing < 4)
            continue;
        const size_t last = landing - 2, middle = last / 2;
        const float early = (t[middle].y - t[0].y) / float(middle);
        const float late = (t[last].y - t[middle].y) / float(last - middle);
        const float bend = (late - early) / float(last);   // -g dt² / 2
        if (bend < 0.0f)
            found.push_back(std::sqrt(-2.0f * bend / gravity));
    }
    if (found.empty())
        return spacing;
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    const float real = found[found.size() / 2];
    // Frames are never taken much closer than the replay plays them; a
    // spacing far beyond it is no flight's.
    if (!std::isfinite(real) || real < spacing * 0.5f || real > spacing * 20.0f)
        return spacing;
    return real;
}

std::vector<ReplayedContacts::Event> ReplayedContacts::Derive(const std::vector<Track>& tracks, float spacing,
                                                              float gravity)
{
    std::vector<Event> events;
    if (!(spacing > 0.0f))
        return events;
    const float dt = RealSpacing(tracks, spacing, gravity);
    for (size_t i = 0; i < tracks.size(); ++i)
        GroundContacts(int(i), tracks[i], Velocities(tracks[i], dt), dt, gravity, events);
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.frame < y.frame; });
    return events;
}

void ReplayedContacts::Start(const std::vector<CKEMSceneNode*>& nodes, const std::vector<Track>& tracks,
                             const std::vector<uint32_t>& frameTimes, CKEMSceneNode* ground, float gravity,
                             const std::vector<ReplaySound>& sounds)
{
    mNodes = nodes;
    mRolling.assign(nodes.size(), false);
    mRollGains.assign(nodes.size(), 0.0f);
    mFrameTimes = frameTimes;
    mGround = ground;
    mNext = 0;
    mEvents.clear();
    mSounds = sounds;
    std::stable_sort(mSounds.begin(), mSounds.end(),
                     [](const ReplaySound& x, const ReplaySound& y) { return x.time < y.time; });
    mNextSound = 0;
    mPace.Clear();
    mDue.clear();
    mStarts.clear();
    if (frameTimes.size() < 2 || nodes.size() != tracks.size())
        return;
    const float spacing = float(frameTimes[1] - frameTimes[0]) / 1000.0f;
    // Places tell a landing from a ball stopped in the air only so far: the
    // impacts are the thrower's.
    for (const Event& event : Derive(tracks, spacing, gravity))
        if (event.kind == ROLL || event.kind == LEAVE)
            mEvents.push_back(event);
}

void ReplayedContacts::Play(uint32_t elapsed)
{
    // The sounds due by now are kept or left out by the game's pace on the
    // moments the thrower heard them at, as the thrower's listeners did: the
    // same sounds at any frame rate on either machine.
    for (; mNextSound < mSounds.size() && mSounds[mNextSound].time <= elapsed; ++mNextSound) {
        const ReplaySound& s = mSounds[mNextSound];
        if (!Listener(s))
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
        if (CPhysicBallListener* listener = Listener(s)) {
            listener->PlayHeardImpact(ReplaySound::Kind(s.kind), s.gain, s.pitch);
            mStarts.push_back({elapsed, s.gain});
        }
    }
    mDue.erase(mDue.begin(), mDue.begin() + ptrdiff_t(done));
    while (mNext < mEvents.size()) {
        const Event& event = mEvents[mNext];
        if (event.frame >= mFrameTimes.size() || mFrameTimes[event.frame] > elapsed)
            break;
        ++mNext;
        Dispatch(event, elapsed);
    }
}

void ReplayedContacts::Finish()
{
    // A replay cut short leaves its rolls to end here: the balls lie still.
    ContactInfo info;
    for (size_t i = 0; i < mNodes.size(); ++i) {
        CKEMSceneNode* node = mNodes[i];
        CKEMSceneNodeInterface* listener = node ? node->GetContactListener() : nullptr;
        if (mRolling[i] && listener && mGround)
            listener->OnContactContinue(node, mGround, info);
    }
    mNodes.clear();
    mRolling.clear();
    mRollGains.clear();
    mEvents.clear();
    mFrameTimes.clear();
    mNext = 0;
    mSounds.clear();
    mNextSound = 0;
    mPace.Clear();
    mDue.clear();
    mStarts.clear();
    mGround = nullptr;
}

void ReplayedContacts::NotPlayed(const ReplaySound& sound, uint32_t elapsed, const char* why) const
{
    const CKEMSceneNode* node = sound.ball < mNodes.size() ? mNodes[sound.ball] : nullptr;
    PlatLog("ReplayedContacts: a peer's %s of %s at %u ms not played (replay at %u ms): %s",
            sound.kind == ReplaySound::BALL ? "knock" : sound.kind == ReplaySound::WALL ? "wall sound" : "landing",
            node ? node->getName().c_str() : "a ball not shown", unsigned(sound.time), unsigned(elapsed), why);
}

CPhysicBallListener* ReplayedContacts::Listener(const ReplaySound& sound) const
{
    CKEMSceneNode* node = sound.ball < mNodes.size() ? mNodes[sound.ball] : nullptr;
    if (!node)
        return nullptr;
    // A ball the physics moves has its own contacts.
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

bool ReplayedContacts::RollHeard(size_t ball, const Ogre::Vector3& velocity, uint32_t elapsed)
{
    const float s2 = velocity.squaredLength();
    const float gain = s2 > CPhysicBallListener::ROLL_STOP_SPEED2
                           ? CPhysicBallListener::Level(CPhysicBallListener::RollGroundFamily(), s2).gain
                           : 0.0f;
    float together = gain;
    for (size_t i = 0; i < mRollGains.size(); ++i)
        together += i == ball ? 0.0f : mRollGains[i];
    // The impacts still sounding take their share first: they are the
    // thrower's, the rolls only read off the places.
    together += Started(elapsed, ImpactPace::OVERLAP_MS);
    // NaN fails the comparison: not heard.
    const bool heard = gain == 0.0f || together <= ImpactPace::AT_ONCE_GAINS * ImpactPace::Loudest() * CPhysicBallListener::LEVEL_SLACK;
    if (ball < mRollGains.size())
        mRollGains[ball] = heard ? gain : 0.0f;
    return heard;
}

void ReplayedContacts::Dispatch(const Event& event, uint32_t elapsed)
{
    if (event.ball < 0 || size_t(event.ball) >= mNodes.size() || event.kind == LAND)
        return;
    CKEMSceneNode* node = mNodes[size_t(event.ball)];
    if (!node || !mGround)
        return;
    CPhysicObject* body = node->getPhysicObject();
    // A ball the physics moves has its own contacts; the listeners read the
    // speed off the body, which the replay leaves as it was.
    if (!body || body->IsActive())
        return;
    const Ogre::Vector3 kept = body->getLinearVelocity();
    // A roll left out is told as a ball at rest: its sound ends.
    const Ogre::Vector3 velocity =
        event.kind == ROLL && RollHeard(size_t(event.ball), event.velocity, elapsed) ? event.velocity : Ogre::Vector3::ZERO;
    body->setLinearVelocity(velocity);
    ContactInfo info;
    node->GetPosition(info.position, 2);
    CKEMSceneNodeInterface* listener = node->GetContactListener();
    if (event.kind == ROLL) {
        if (listener)
            listener->OnContactContinue(node, mGround, info);
        mRolling[size_t(event.ball)] = velocity != Ogre::Vector3::ZERO;
    } else {
        if (listener)
            listener->OnContactEnd(node, mGround);
        mRolling[size_t(event.ball)] = false;
        mRollGains[size_t(event.ball)] = 0.0f;
    }
    body->setLinearVelocity(kept);
}
