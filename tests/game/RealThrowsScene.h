// Real throws on the Marseille ground as the game makes them: the balls'
// own contact listeners heard, the game's own recorder capturing, its body
// read by a peer's door and played by the peer's replay. The throws of
// every kind a match makes near lying balls, and the thrower's frames as
// real machines give them, for the controls that compare both machines.
#pragma once

#include "VenueBallsScene.h"

#include <BallsRest.h>
#include <CAimGuide.h>
#include <CMainApp.h>
#include <CObjnet.h>
#include <CPhysicMgr.h>
#include <CReplayMgr.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <ImpactPace.h>
#include <ReplayedContacts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace realthrows {

// The kinds of throw RealThrowsScene sets up.
constexpr int kThrowKinds = 6;

// A sound as the thrower heard it: the moment is its contact's, on the game
// time.
struct Played {
    uint8_t kind, ball;
    float gain;
    uint32_t moment;
};
inline std::vector<Played>* gPlayed = nullptr;

// The balls' own listener; what it plays is noted with its contact's moment.
// The recorder hears of it through the game's own hook, not from here.
class ThrowerEar : public CPhysicBallListener {
public:
    ThrowerEar(CBall* ball, uint8_t index) : CPhysicBallListener(ball), mIndex(index) {}
    void OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        mMoment = info.moment;
        CPhysicBallListener::OnContact(node, other, info);
    }
    void OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        mMoment = info.moment;
        CPhysicBallListener::OnContactContinue(node, other, info);
    }
    void PlayImpactSound(const char* name, float gain, float, const Ogre::Vector3&) override
    {
        const std::string sound = name;
        const uint8_t kind = sound == HitBall   ? ReplaySound::BALL
                             : sound == HitWall ? ReplaySound::WALL
                                                : ReplaySound::GROUND;
        if (gPlayed)
            gPlayed->push_back({kind, mIndex, gain, mMoment});
    }
    void UpdateRollingSound(bool, float, float, const Ogre::Vector3&) override {}

private:
    uint8_t mIndex;
    uint32_t mMoment = 0;
};

class RealThrowsScene : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        for (size_t i = 0; i < mBalls.size(); ++i) {
            mEars.emplace_back(new ThrowerEar(mBalls[i].get(), uint8_t(i)));
            mBalls[i]->GetNode()->SetContactListener(mEars.back().get());
        }
        CPhysicBallListener::Pace().Clear();
        // The game's own recorder and impact hook, as the application
        // starts them.
        ASSERT_NE(CMainApp::Hooks().initReplay, nullptr);
        CMainApp::Hooks().initReplay();
        ASSERT_NE(CPhysicBallListener::sImpactPlayed, nullptr);
        for (size_t i = 0; i < mBalls.size(); ++i)
            ASSERT_TRUE(gReplayMgr.AddEntity(mBalls[i]->GetNode(), uint8_t(i)));
    }
    void TearDown() override
    {
        gPlayed = nullptr;
        if (CMainApp::Hooks().freeReplay)
            CMainApp::Hooks().freeReplay();
        for (auto& ball : mBalls)
            ball->GetNode()->SetContactListener(nullptr);
        mEars.clear();
        gTimer.mCurrentClock = 0;
        gTimer.mGameTime = gTimer.mPreviousGameTime = 0;
        gTimer.mGameDeltaMs = gTimer.mGameDeltaS = 0.0f;
        VenueBallsScene::TearDown();
    }

    std::vector<std::unique_ptr<ThrowerEar>> mEars;
    // The balls taken out of play in the throw, with the moment (game ms).
    std::vector<std::pair<uint8_t, uint32_t>> mOuts;

    // Every ball off the ground, not thrown, shown, its listener new (no
    // touch of an earlier throw remembered): each throw plays alike
    // whatever came before it.
    void Reset()
    {
        for (size_t i = 0; i < mBalls.size(); ++i) {
            mBalls[i]->GetNode()->SetContactListener(nullptr);
            mEars[i].reset(new ThrowerEar(mBalls[i].get(), uint8_t(i)));
            mBalls[i]->GetNode()->SetContactListener(mEars[i].get());
        }
        PutEveryBallAtRest();
    }

    // A frame of the main loop: the clock and the game time move on by `ms`,
    // then the physics steps through them.
    void GameFrame(uint32_t ms, float seconds)
    {
        gTimer.mCurrentClock += ms;
        gTimer.mPreviousGameTime = gTimer.mGameTime;
        gTimer.mGameTime += ms;
        gTimer.mGameDeltaMs = float(ms);
        Frame(seconds);
    }

    // The ground's playing area (local to the ground's origin): a ball that
    // has come down outside it is out of play, hidden and taken out of the
    // simulation at once, as the match does.
    static constexpr float kSideLimit = 2.0f, kEndLimit = 9.0f;
    void TakeOutAtTheLimits()
    {
        for (size_t i = 0; i < mBalls.size(); ++i) {
            CBall* ball = mBalls[i].get();
            if (ball->mState != CBall::STATE_LAUNCHED)
                continue;
            const Ogre::Vector3 at = Local(ball->GetWorldPosition());
            const bool outside = std::fabs(at.x) > kSideLimit || std::fabs(at.z) > kEndLimit;
            if (outside && at.y <= BallsRest::kBallRadius + 0.025f) {
                ball->mState = CBall::STATE_OUT;
                ball->GetNode()->setToVisible(false);
                gPhysicMgr.RemoveObject(Body(ball));
                mEars[i]->EndRoll();
                mOuts.push_back({uint8_t(i), gTimer.GetTimeMs()});
            }
        }
    }
    bool AnyInPlayMoving() const
    {
        for (auto& ball : mBalls)
            if (ball->mState == CBall::STATE_LAUNCHED && ball->IsMoving())
                return true;
        return false;
    }

    static void SetUpReceiver(CReplayMgr& replay, const std::vector<CBall*>& balls, const Ogre::Vector3& origin)
    {
        ASSERT_TRUE(replay.Init());
        for (size_t i = 0; i < balls.size(); ++i)
            ASSERT_TRUE(replay.AddEntity(balls[i]->GetNode(), uint8_t(i)));
        replay.SetVenueBounds(
            Ogre::AxisAlignedBox(origin - Ogre::Vector3(20, 1, 20), origin + Ogre::Vector3(20, 5, 20)));
        const float gravity = gPhysicMgr.GetGravity().length();
        replay.SetThrowLimits(CAimGuide::TopLaunchSpeed(gravity), gravity);
        replay.SetGroundHeight(origin.y);
    }

    struct Outcome {
        std::vector<Played> played;
        std::vector<ReplaySound> kept;
        std::vector<ReplayRoll> rolled, keptRolls;   // the thrower's record, what the peer plays
        uint32_t length = 0;                          // ms the peer plays
        // Each ball taken out while its roll sounded: how long after its
        // going out its roll's end came, on the peer's record (ms).
        std::vector<uint32_t> rollEndsAfterOut;
        // The kept sounds the other machine's replay did not start within
        // its frame after their moment (replayed on frames of `replayMs`).
        std::string unheard;
        bool taken = false;
        std::string why;
        int bodyBytes = 0;   // the body after the message's type
        int knocks = 0, landings = 0, out = 0;
    };
    // The throw of ball `thrown`, set going by `launch`, on frames whose
    // lengths `frameMs` gives, until its balls rest as the thrower's rule
    // says; the body the game's recorder sends, read by a peer that saw the
    // lying balls thrown.
    template <typename Launch>
    Outcome Throw(size_t thrown, const std::function<uint32_t()>& frameMs, Launch launch)
    {
        Outcome out;
        gPlayed = &out.played;
        CReplayMgr::KnownBalls known;
        for (auto& ball : mBalls)
            known.states.push_back(ball->mState);
        known.thrown = int(thrown);

        const uint32_t start = 50000;
        gTimer.mCurrentClock = 90000;
        gTimer.mGameTime = gTimer.mPreviousGameTime = start;
        mBalls[thrown]->mHighlight = 1;
        mOuts.clear();
        launch(mBalls[thrown].get());
        gReplayMgr.StartCapture(gTimer.GetTimeMs());
        BallsRest rest;
        for (;;) {
            const uint32_t ms = frameMs();
            GameFrame(ms, float(ms) / 1000.0f);
            TakeOutAtTheLimits();
            const uint32_t now = gTimer.GetTimeMs();
            const bool moving = AnyInPlayMoving();
            if (!moving || rest.Update(Balls(), now) || now - start > BallsRest::kSettleLimitMs) {
                gReplayMgr.EndCapture(now);
                break;
            }
            gReplayMgr.CaptureFrame(now);
        }
        mBalls[thrown]->mHighlight = 0;
        gPlayed = nullptr;
        out.rolled = gReplayMgr.Rolls();
        for (const Played& p : out.played) {
            out.knocks += p.kind == ReplaySound::BALL;
            out.landings += p.kind == ReplaySound::GROUND;
        }
        for (auto& ball : mBalls)
            out.out += ball->mState == CBall::STATE_OUT;

        CObjnet body;
        body.Start(1);
        gReplayMgr.SerializePositions(body, Balls());
        out.bodyBytes = body.GetSize() - 4;
        CReplayMgr receiver;
        SetUpReceiver(receiver, Balls(), TerrainOrigin());
        receiver.SetKnownBalls([known] { return known; });
        CObjnet in;
        EXPECT_EQ(in.SetData(body.GetData(), body.GetSize()), 0);
        out.taken = receiver.CheckPositionsBody(in, &out.why);
        bool refused = false;
        receiver.UnserializePositions(in, &refused);
        EXPECT_EQ(refused, !out.taken);
        out.kept = receiver.Sounds();
        out.keptRolls = receiver.Rolls();
        out.length = receiver.mDuration;
        for (const auto& gone : mOuts) {
            const uint32_t at = gone.second - start;
            bool sounding = false;
            for (const ReplayRoll& r : out.keptRolls)
                if (r.ball == gone.first && r.time < at)
                    sounding = r.kind != ReplayRoll::END;
            if (!sounding)
                continue;
            uint32_t end = UINT32_MAX;
            for (const ReplayRoll& r : out.keptRolls)
                if (r.ball == gone.first && r.time >= at && r.kind == ReplayRoll::END)
                    end = std::min(end, r.time - at);
            out.rollEndsAfterOut.push_back(end);
        }
        for (Played& p : out.played)
            p.moment -= start;
        if (out.taken)
            out.unheard = ReplayHere(receiver, uint32_t(out.played.size()) * 7919u + uint32_t(out.kept.size()));
        receiver.DeleteAllEntities();
        return out;
    }

    // The other machine plays the body as its game does: the balls out of
    // its simulation, the replay's contacts handed the sounds, on frames of
    // its own. The sounds it did not start, or started later than its
    // longest frame and the wait for room among the sounds started with
    // them, in words.
    std::string ReplayHere(CReplayMgr& receiver, uint32_t seed)
    {
        std::mt19937 frames(seed);
        std::vector<Played> heard;
        gPlayed = &heard;
        receiver.StartReplay(0);
        std::vector<CKEMSceneNode*> nodes;
        std::vector<ReplaySound> sounds;
        std::vector<ReplayRoll> rolls;
        for (CReplayEntity* e = receiver.mEntities.GetHead(); e; e = e->mNext) {
            for (ReplaySound sound : receiver.Sounds())
                if (sound.ball == e->mBallIndex)
                    sounds.push_back(sound), sounds.back().ball = uint8_t(nodes.size());
            for (ReplayRoll roll : receiver.Rolls())
                if (roll.ball == e->mBallIndex)
                    rolls.push_back(roll), rolls.back().ball = uint8_t(nodes.size());
            nodes.push_back(e->mNode);
        }
        ReplayedContacts contacts;
        contacts.Start(nodes, sounds, rolls);
        std::vector<uint32_t> at;   // the replay's time of each frame
        for (uint32_t elapsed = 0;;) {
            contacts.Play(elapsed);
            at.resize(heard.size(), elapsed);
            if (!receiver.Replay(elapsed))
                break;
            // A real clock's frames: 16-40 ms, with a hitch of 49-125 ms now
            // and then.
            elapsed += frames() % 8u == 0 ? 49u + frames() % 77u : 16u + frames() % 25u;
        }
        contacts.Finish();
        receiver.stopReplay();
        gPlayed = nullptr;
        std::string text;
        std::vector<bool> used(heard.size(), false);
        for (const ReplaySound& s : receiver.Sounds()) {
            bool found = false;
            for (size_t h = 0; h < heard.size() && !found; ++h) {
                if (used[h] || heard[h].kind != s.kind || heard[h].gain != s.gain || at[h] < s.time ||
                    at[h] - s.time > 1000 + ImpactPace::OVERLAP_MS)
                    continue;
                found = used[h] = true;
                if (at[h] - s.time > 125 + ImpactPace::AT_ONCE_MS)
                    text += "sound at " + std::to_string(s.time) + " ms started at " + std::to_string(at[h]) + " ms; ";
            }
            if (!found)
                text += std::string(s.kind == ReplaySound::BALL ? "knock" : "landing") + " of ball " +
                        std::to_string(s.ball) + " at " + std::to_string(s.time) + " ms, gain " +
                        std::to_string(s.gain) + ", not started by the replay; ";
        }
        return text;
    }

    // How many of the thrower's sounds and roll changes the peer left out,
    // and how many it kept that were not made.
    struct Counts {
        int soundsOut = 0, soundsAdded = 0, rollsOut = 0, rollsAdded = 0;
    };

    // What of `made` the peer did not keep, in order and as made, in words
    // (`say` names a record); then how many it kept beyond them. `missing`
    // and `extra` count them.
    template <typename Made, typename Kept, typename Same, typename Say>
    static std::string Unkept(const std::vector<Made>& made, const std::vector<Kept>& kept, Same same, Say say,
                              const char* beyond, int* missing = nullptr, int* extra = nullptr)
    {
        std::string text;
        size_t k = 0;
        for (const Made& m : made) {
            if (k < kept.size() && same(m, kept[k])) {
                ++k;
                continue;
            }
            text += say(m) + ", not kept as played; ";
            if (missing)
                ++*missing;
        }
        if (k < kept.size())
            text += std::to_string(kept.size() - k) + beyond;
        if (extra)
            *extra += int(kept.size() - k);
        return text;
    }
    static std::string Say(const char* what, unsigned ball, uint32_t moment, float gain)
    {
        char line[128];
        std::snprintf(line, sizeof(line), "%s of ball %u at %u ms, gain %.4f", what, ball, moment, double(gain));
        return line;
    }

    // How the kept sounds and rolls differ from the ones the thrower
    // played, in words; empty when every one is kept at its moment and
    // level.
    static std::string Differences(const Outcome& out, Counts* counts = nullptr)
    {
        Counts none;
        Counts& c = counts ? *counts : none;
        std::string text = Unkept(
            out.played, out.kept,
            [](const Played& p, const ReplaySound& s) {
                return s.kind == p.kind && s.ball == p.ball && s.gain == p.gain && s.time == p.moment;
            },
            [](const Played& p) {
                return Say(p.kind == ReplaySound::BALL ? "knock" : p.kind == ReplaySound::WALL ? "wall" : "landing",
                           p.ball, p.moment, p.gain);
            },
            " sounds kept that were not played", &c.soundsOut, &c.soundsAdded);
        // The rolls: every change the thrower's listeners made within the
        // frames played, as made.
        std::vector<ReplayRoll> rolled;
        for (const ReplayRoll& r : out.rolled)
            if (r.time <= out.length)
                rolled.push_back(r);
        return text + Unkept(
                          rolled, out.keptRolls,
                          [](const ReplayRoll& r, const ReplayRoll& k) {
                              return k.time == r.time && k.kind == r.kind && k.ball == r.ball && k.gain == r.gain &&
                                     k.pitch == r.pitch;
                          },
                          [](const ReplayRoll& r) {
                              return Say(r.kind == ReplayRoll::LEVEL ? "roll level"
                                         : r.kind == ReplayRoll::HOP ? "roll hop"
                                                                     : "roll end",
                                         r.ball, r.time, r.gain);
                          },
                          " roll changes kept that were not made", &c.rollsOut, &c.rollsAdded);
    }

    // The kinds of throw a match makes near lying balls: balls knocked out
    // of play at a side and at an end (the target ball among them) as the
    // throw's last move, cradles, clusters, a boule knocked against the
    // target ball, lobs among lying balls.
    static constexpr int kKinds = kThrowKinds;
    static const char* KindName(int kind)
    {
        static const char* const names[kKinds] = {"knocked out at a side", "knocked out at an end", "a cradle",
                                                  "a cluster", "against the target ball", "a lob among lying balls"};
        return kind >= 0 && kind < kKinds ? names[kind] : "?";
    }

    // Throw `i`, of kind i % kKinds, drawn from `i`: the lying balls placed
    // now (the others off the ground, as Reset leaves them); what it
    // returns sets ball 1 going.
    std::function<void(CBall*)> SetUpThrow(int i)
    {
        const float r = BallsRest::kBallRadius, pig = 0.015f;
        const int kind = i % kKinds;
        std::mt19937 rng(uint32_t(i) * 2654435761u + 17u);
        auto uni = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        switch (kind) {
        case 0:
        case 1: {
            // The struck ball lies up to 8 cm inside a limit; the striker
            // comes at it along the limit's normal, or a little across.
            const bool target = (i / kKinds) % 3 == 0;
            const size_t struck = target ? 0 : 2;
            const float inside = uni(0.0f, 0.08f);
            const float along = kind == 0 ? uni(-3.0f, 3.0f) : uni(-1.5f, 1.5f);
            const float run = uni(0.15f, 1.0f);
            const float speed = uni(0.5f, 7.0f), across = uni(-0.05f, 0.05f), off = uni(-0.03f, 0.03f);
            const float y = target ? pig : r;
            const float edge = (kind == 0 ? kSideLimit : kEndLimit) - inside;
            auto at = [kind](float normal, float tangent, float height) {
                return kind == 0 ? Ogre::Vector3(normal, height, tangent) : Ogre::Vector3(tangent, height, normal);
            };
            Put(struck, at(edge, along, y));
            if (!target)
                Put(0, Ogre::Vector3(0.0f, pig, -4.0f));
            Put(3, Ogre::Vector3(uni(-1.5f, 1.5f), r, uni(-5.0f, 5.0f)));
            return [=](CBall*) { Put(1, at(edge - run, along + off, r), at(speed, speed * across, 0.0f)); };
        }
        case 2: {
            const size_t n = 2 + size_t(i / kKinds) % 2;
            const float z0 = uni(-3.0f, 3.0f), x0 = uni(-1.0f, 1.0f);
            float z = z0;
            for (size_t k = 0; k < n; ++k) {
                Put(2 + k, Ogre::Vector3(x0, r, z));
                z -= 2.0f * r + uni(0.0f, 0.001f);
            }
            Put(0, Ogre::Vector3(uni(-1.0f, 1.0f), pig, z - uni(0.05f, 1.0f)));
            const float run = uni(0.2f, 2.0f), speed = uni(0.3f, 6.0f), off = uni(-0.012f, 0.012f);
            return [=](CBall*) { Put(1, Ogre::Vector3(x0 + off, r, z0 + run), Ogre::Vector3(0.0f, 0.0f, -speed)); };
        }
        case 3: {
            const float x0 = uni(-1.0f, 1.0f), z0 = uni(-3.0f, 3.0f), d = r + uni(0.0f, 0.001f);
            const Ogre::Vector3 spots[] = {{-d, r, 0.0f}, {d, r, 0.0f}, {-d, r, -2.0f * d}, {d, r, -2.0f * d},
                                           {0.0f, r, -4.0f * d}};
            const size_t n = 3 + size_t(i / kKinds) % 3;
            for (size_t k = 0; k < n; ++k)
                Put(2 + k, Ogre::Vector3(x0, 0.0f, z0) + spots[k]);
            Put(0, Ogre::Vector3(x0 + uni(-0.5f, 0.5f), pig, z0 - uni(0.3f, 1.0f)));
            const float run = uni(0.2f, 1.2f), speed = uni(1.0f, 8.0f);
            const float off = uni(-0.04f, 0.04f), drop = uni(0.0f, 0.1f);
            return [=](CBall*) {
                Put(1, Ogre::Vector3(x0 + off, r + drop, z0 + run), Ogre::Vector3(0.0f, 0.0f, -speed));
            };
        }
        case 4: {
            // A boule lying against the target ball, on the striker's side;
            // the striker comes at the boule, or across at the target ball.
            const float x0 = uni(-1.0f, 1.0f), z0 = uni(-3.0f, 3.0f);
            Put(0, Ogre::Vector3(x0, pig, z0));
            const float side = uni(-0.3f, 0.3f);
            const float gap = r + pig + uni(0.0f, 0.001f);
            const Ogre::Vector3 boule(x0 + gap * std::sin(side), r, z0 + gap * std::cos(side));
            Put(2, boule);
            const bool atPig = (i / kKinds) % 3 == 0;
            const float run = uni(0.2f, 1.5f), speed = uni(0.3f, 5.0f), off = uni(-0.02f, 0.02f);
            return [=](CBall*) {
                if (atPig)
                    Put(1, Ogre::Vector3(x0 + run, r, z0 + off), Ogre::Vector3(-speed, 0.0f, 0.0f));
                else
                    Put(1, Ogre::Vector3(boule.x + off, r, boule.z + run), Ogre::Vector3(0.0f, 0.0f, -speed));
            };
        }
        default: {
            Put(0, Ogre::Vector3(uni(-1.0f, 1.0f), pig, uni(-4.0f, -1.0f)));
            for (size_t k = 2; k < 5; ++k)
                Put(k, Ogre::Vector3(uni(-1.0f, 1.0f), r, uni(-4.0f, 3.0f)));
            const float angle = uni(25.0f, 60.0f), speed = uni(5.0f, 9.0f), x = uni(-0.5f, 0.5f);
            return [=](CBall* ball) {
                SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(x, 1.0f, 8.0f));
                ball->mEffect = CBall::EFFECT_NONE;
                ball->Launch(angle, speed, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
            };
        }
        }
    }
};

// The thrower's frames of throw `i` as real machines give them: in half the
// throws drawn 16-40 ms with a hitch of 50-300 ms one frame in 30, in the
// others fixed at 16, 25, 33 or 40 ms, a quarter each. Every kind of throw
// meets every schedule.
struct ThrowerFrames {
    uint32_t fixedMs = 0;   // 0: drawn, with hitches
    std::function<uint32_t()> next;
};
inline ThrowerFrames FramesOfThrow(int i)
{
    static const uint32_t fixed[] = {16, 25, 33, 40};
    const uint32_t schedule = uint32_t(i / kThrowKinds) % 8u;
    ThrowerFrames frames;
    if (schedule >= 4) {
        const uint32_t ms = fixed[schedule - 4];
        frames.fixedMs = ms;
        frames.next = [ms] { return ms; };
        return frames;
    }
    auto draw = std::make_shared<std::mt19937>(uint32_t(i) * 40503u + 5u);
    frames.next = [draw] { return (*draw)() % 30u == 0 ? 50u + (*draw)() % 251u : 16u + (*draw)() % 25u; };
    return frames;
}

}  // namespace realthrows
