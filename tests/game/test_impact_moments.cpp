// One moment per impact: the physics step of its contact, on the game time.
// On the Marseille venue with the shipped tuning, the same steps sound the
// same at 17 and at 200 ms a frame and across a pause, on the thrower's
// machine and on a peer shown the throw from its recorded sounds.
#include "VenueBallsScene.h"
#include "ReplayedContacts.h"

#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <TuningParameters.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const float kR = 0.0375f;

// One impact as the thrower's machine records it for its peers.
struct Heard {
    size_t ball;
    int kind;
    float gain;
    uint32_t moment;   // ms since the throw's start
};

std::vector<Heard>* gHeard = nullptr;
std::vector<CKEMSceneNode*> gNodes;
uint32_t gStart = 0;

void Record(const CKEMSceneNode* node, ReplaySound::Kind kind, float gain, float, uint32_t moment)
{
    const auto at = std::find(gNodes.begin(), gNodes.end(), node);
    if (gHeard && at != gNodes.end())
        gHeard->push_back({size_t(at - gNodes.begin()), int(kind), gain, moment - gStart});
}

// Plays nothing; notes each click with the ball it was with and the step.
class Ear : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char* name, float gain, float, const Ogre::Vector3&) override
    {
        played.push_back(gain);
        if (name == std::string(HitBall ? HitBall : ""))
            clicks.push_back({mWith, mStep});
    }
    void UpdateRollingSound(bool, float, float, const Ogre::Vector3&) override {}
    void OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        mWith = other;
        mStep = info.step;
        CPhysicBallListener::OnContact(node, other, info);
    }
    void OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        mWith = other;
        mStep = info.step;
        CPhysicBallListener::OnContactContinue(node, other, info);
    }

    std::vector<float> played;
    std::vector<std::pair<const CKEMSceneNode*, uint64_t>> clicks;

private:
    const CKEMSceneNode* mWith = nullptr;
    uint64_t mStep = 0;
};

class ImpactMomentsTest : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        for (auto& ball : mBalls) {
            mEars.emplace_back(new Ear(ball.get()));
            ball->GetNode()->SetContactListener(mEars.back().get());
        }
        gNodes.clear();
        for (auto& ball : mBalls)
            gNodes.push_back(ball->GetNode());
        mSavedHook = CPhysicBallListener::sImpactPlayed;
        CPhysicBallListener::sImpactPlayed = &Record;
    }
    void TearDown() override
    {
        CPhysicBallListener::sImpactPlayed = mSavedHook;
        gHeard = nullptr;
        gNodes.clear();
        for (auto& ball : mBalls)
            ball->GetNode()->SetContactListener(nullptr);
        mEars.clear();
        gTimer.mGameTime = gTimer.mPreviousGameTime = 0;
        gTimer.mGameDeltaMs = gTimer.mGameDeltaS = 0.0f;
        gTimer.mCurrentClock = 0;
        VenueBallsScene::TearDown();
    }

    // A frame of the main loop: the clock and the game time move on by `ms`,
    // then the physics steps through them.
    void GameFrame(uint32_t ms)
    {
        gTimer.mCurrentClock += ms;
        gTimer.mPreviousGameTime = gTimer.mGameTime;
        gTimer.mGameTime += ms;
        gTimer.mGameDeltaMs = float(ms);
        Frame(float(ms) / 1000.0f);
    }
    // A frame under the pause: the clock runs on, the game time and the
    // physics stand.
    void PausedFrame(uint32_t ms)
    {
        gTimer.mCurrentClock += ms;
        gTimer.mPreviousGameTime = gTimer.mGameTime;
        gTimer.mGameDeltaMs = 0.0f;
    }

    struct Run {
        std::vector<Heard> heard;       // the thrower's sounds, as recorded
        uint32_t length = 0;            // ms of game time to the rest
        std::vector<uint64_t> meetings; // steps of the clicks between balls 1 and 2, from the start
        std::vector<Heard> peer17, peer200;   // a peer shown it at 17 and at 200 ms a frame
    };
    // On a fresh venue (the same world steps from the same start), the balls
    // placed by `place`, then frames of `frameMs` (a first one of `leadMs`
    // when given) until all rest; with `pauseMs`, that long a pause after the
    // frame of the first click.
    Run Throw(const std::function<void()>& place, uint32_t frameMs, uint32_t leadMs, uint32_t pauseMs)
    {
        TearDown();
        SetUp();
        place();
        Run run;
        gHeard = &run.heard;
        gTimer.mGameTime = gTimer.mPreviousGameTime = 50000;
        gTimer.mCurrentClock = 90000;
        gStart = gTimer.mGameTime;
        const uint64_t firstStep = mWorld->GetStepCount();
        bool paused = pauseMs == 0;
        for (int frame = 0; frame < 2000 && (frame < 3 || AnyMoving()); ++frame) {
            GameFrame(frame == 0 && leadMs ? leadMs : frameMs);
            if (!paused && Clicks() > 0) {
                paused = true;
                for (uint32_t t = 0; t < pauseMs; t += frameMs)
                    PausedFrame(frameMs);
            }
        }
        run.length = gTimer.mGameTime - gStart;
        gHeard = nullptr;
        for (uint64_t step : ClicksBetween(1, 2))
            run.meetings.push_back(step - firstStep);
        run.peer17 = Peer(run, 17);
        run.peer200 = Peer(run, 200);
        return run;
    }
    size_t Clicks() const
    {
        size_t n = 0;
        for (auto& ear : mEars)
            n += ear->clicks.size();
        return n;
    }
    // Clicks between balls a and b, with the steps they came in.
    std::vector<uint64_t> ClicksBetween(size_t a, size_t b) const
    {
        std::vector<uint64_t> steps;
        for (size_t i : {a, b})
            for (const auto& click : mEars[i]->clicks)
                if (click.first == mBalls[i == a ? b : a]->GetNode())
                    steps.push_back(click.second);
        std::sort(steps.begin(), steps.end());
        return steps;
    }

    // A peer shown the throw at `frameMs` a frame: the balls out of the
    // physics, the recorded sounds played where the replay reaches them.
    std::vector<Heard> Peer(const Run& run, uint32_t frameMs)
    {
        std::vector<CKEMSceneNode*> nodes;
        for (auto& ball : mBalls) {
            if (Body(ball.get())->IsActive())
                gPhysicMgr.RemoveObject(Body(ball.get()));
            nodes.push_back(ball->GetNode());
        }
        std::vector<ReplaySound> sounds;
        for (const Heard& h : run.heard)
            sounds.push_back({h.moment, uint8_t(h.kind), uint8_t(h.ball), h.gain, 1.0f});
        for (auto& ear : mEars)
            ear->played.clear();
        ReplayedContacts contacts;
        contacts.Start(nodes, sounds, {});
        std::vector<Heard> heard;
        for (uint32_t t = 0;; t += frameMs) {
            contacts.Play(std::min(t, run.length));
            for (size_t b = 0; b < mEars.size(); ++b) {
                for (float gain : mEars[b]->played)
                    heard.push_back({b, -1, gain, t});
                mEars[b]->played.clear();
            }
            if (t >= run.length)
                break;
        }
        contacts.Finish();
        return heard;
    }

    static int FullKnocks(const std::vector<Heard>& heard)
    {
        int n = 0;
        for (const Heard& h : heard)
            n += h.kind == ReplaySound::BALL && h.gain >= 0.9f;
        return n;
    }
    static std::string Describe(const std::vector<Heard>& heard)
    {
        std::string text;
        for (const Heard& h : heard)
            text += " " + std::string(h.kind == ReplaySound::BALL ? "knock" : h.kind == ReplaySound::WALL ? "wall" : "land") +
                    "/" + std::to_string(h.ball) + "@" + std::to_string(h.moment) + ":" + std::to_string(h.gain).substr(0, 5);
        return text;
    }

    std::vector<std::unique_ptr<Ear>> mEars;
    void (*mSavedHook)(const CKEMSceneNode*, ReplaySound::Kind, float, float, uint32_t) = nullptr;
};

// The same world steps at 17 and at 200 ms a frame, and at 17 ms with a
// pause of 3 s after the first knock: the thrower hears the same impacts at
// the same moments and levels, the peer's pace keeps every one it recorded,
// and a peer shown the throw at 17 or 200 ms a frame plays them all. A
// striker that catches the ball it struck within one 200 ms frame clicks
// twice; a shot into a cluster keeps its full knocks.
TEST_F(ImpactMomentsTest, TheSameStepsSoundTheSameAtAnyFrameRateAndAcrossAPause)
{
    struct Scene {
        const char* what;
        std::function<void()> place;
        uint32_t lead;      // the 200 ms frames' first frame
        size_t meetings;    // clicks between balls 1 and 2
        bool oneFrame;      // both in one 200 ms frame
        int fullKnocks;     // knocks at the top of the family, at least
    };
    const Ogre::Vector3 far(0.0f, kR, 3.0f);
    const Scene scenes[] = {
        // Rolled at 3 m/s onto a lying ball with another 7.5 cm behind it:
        // the struck ball stops against that one, and the striker catches it
        // 95 ms after their first meeting.
        {"a striker catching the ball it struck",
         [&] {
             Put(1, far, Ogre::Vector3(0, 0, -3.0f));
             Put(2, far + Ogre::Vector3(0, 0, -0.5f));
             Put(3, far + Ogre::Vector3(0, 0, -0.5f - 4.0f * kR));
         },
         100, 2, true, 0},
        {"rolled at 7 m/s into a cluster of four",
         [&] {
             Put(1, far, Ogre::Vector3(0, 0, -7.0f));
             const Ogre::Vector3 c = far + Ogre::Vector3(0, 0, -0.8f);
             Put(2, c + Ogre::Vector3(0, 0, 0.05f));
             Put(3, c + Ogre::Vector3(0.06f, 0, -0.05f));
             Put(4, c + Ogre::Vector3(-0.06f, 0, -0.05f));
             Put(5, c + Ogre::Vector3(0, 0, -0.15f));
         },
         100, 1, false, 1},
        {"thrown at 8 m/s onto a cluster of four",
         [&] {
             const Ogre::Vector3 c(0.0f, kR, 2.0f);
             Put(2, c + Ogre::Vector3(0, 0, 0.04f));
             Put(3, c + Ogre::Vector3(0.06f, 0, -0.04f));
             Put(4, c + Ogre::Vector3(-0.06f, 0, -0.04f));
             Put(5, c + Ogre::Vector3(0, 0, -0.12f));
             CBall* thrown = Put(1, Ogre::Vector3(0.0f, HAUTEUR_BOULE_INITIALE_MOYENNE_POINTE, 8.0f));
             thrown->mEffect = CBall::EFFECT_NONE;
             thrown->Launch(25.0f, 8.0f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
         },
         0, 9, false, 1},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.what);
        const Run smooth = Throw(s.place, 17, 0, 0);
        const Run slow = Throw(s.place, 200, s.lead, 0);
        const Run paused = Throw(s.place, 17, 0, 3000);
        ASSERT_EQ(smooth.meetings.size(), s.meetings) << "the balls did not meet as meant";
        EXPECT_GE(FullKnocks(smooth.heard), s.fullKnocks) << "no knock at the top of the family";
        if (s.oneFrame) {
            const auto frameOf = [&](uint64_t step) { return (double(step) * 2.5 - s.lead - 1e-3) / 200.0; };
            EXPECT_EQ(int(frameOf(slow.meetings.front())), int(frameOf(slow.meetings.back())));
        }
        for (const Run* r : {&slow, &paused}) {
            SCOPED_TRACE(r == &slow ? "at 200 ms a frame" : "across a pause");
            EXPECT_EQ(r->meetings, smooth.meetings);
            EXPECT_EQ(FullKnocks(r->heard), FullKnocks(smooth.heard));
            ASSERT_EQ(r->heard.size(), smooth.heard.size()) << "17 ms:" << Describe(smooth.heard) << "\nhere:" << Describe(r->heard);
            for (size_t i = 0; i < r->heard.size(); ++i) {
                EXPECT_EQ(r->heard[i].ball, smooth.heard[i].ball) << i;
                EXPECT_EQ(r->heard[i].kind, smooth.heard[i].kind) << i;
                EXPECT_EQ(r->heard[i].gain, smooth.heard[i].gain) << i;
                EXPECT_EQ(r->heard[i].moment, smooth.heard[i].moment) << i;
            }
        }
        for (const Run* r : {&smooth, &slow, &paused}) {
            // The peer holds the recorded sounds to the same pace on the
            // recorded moments: a whole throw passes.
            ImpactPace pace;
            size_t kept = 0;
            for (const Heard& h : r->heard)
                kept += pace.Admit(h.moment, h.ball, h.kind == ReplaySound::BALL, h.gain);
            EXPECT_EQ(kept, r->heard.size());
            for (const std::vector<Heard>* peer : {&r->peer17, &r->peer200}) {
                ASSERT_EQ(peer->size(), r->heard.size()) << "a peer at " << (peer == &r->peer17 ? 17 : 200) << " ms a frame";
                std::vector<float> played, heard;
                for (size_t i = 0; i < peer->size(); ++i) {
                    played.push_back((*peer)[i].gain);
                    heard.push_back(r->heard[i].gain);
                }
                std::sort(played.begin(), played.end());
                std::sort(heard.begin(), heard.end());
                EXPECT_EQ(played, heard);
            }
        }
    }
}

}  // namespace
