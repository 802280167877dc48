// Real throws on the Marseille ground, simulated with the balls' own contact
// listeners and recorded on the game's own road (the listener's impact hook
// into the replay recorder, its capture, its body), pass a peer's door
// whole: every body taken, every sound the thrower played kept at its
// moment, at any frame rate the game is played at and on frames of varying
// length as a real machine gives them.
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

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A sound as the thrower heard it: the moment is its contact's, on the game
// time.
struct Played {
    uint8_t kind, ball;
    float gain;
    uint32_t moment;
};
std::vector<Played>* gPlayed = nullptr;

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

class RealThrowsDoorTest : public VenueBallsScene {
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
        for (auto& ball : mBalls) {
            CPhysicObject* body = Body(ball.get());
            body->setLinearVelocity(Ogre::Vector3::ZERO);
            body->setAngularVelocity(Ogre::Vector3::ZERO);
            if (gPhysicMgr.HasObject(body))
                gPhysicMgr.RemoveObject(body);
            ball->GetNode()->setToVisible(true);
            ball->mState = CBall::STATE_NONE;
            ball->mHighlight = 0;
        }
        CPhysicBallListener::Pace().Clear();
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

    // What of `made` the peer did not keep, in order and as made, in words
    // (`say` names a record); then how many it kept beyond them.
    template <typename Made, typename Kept, typename Same, typename Say>
    static std::string Unkept(const std::vector<Made>& made, const std::vector<Kept>& kept, Same same, Say say,
                              const char* beyond)
    {
        std::string text;
        size_t k = 0;
        for (const Made& m : made) {
            if (k < kept.size() && same(m, kept[k])) {
                ++k;
                continue;
            }
            text += say(m) + ", not kept as played; ";
        }
        if (k < kept.size())
            text += std::to_string(kept.size() - k) + beyond;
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
    static std::string Differences(const Outcome& out)
    {
        std::string text = Unkept(
            out.played, out.kept,
            [](const Played& p, const ReplaySound& s) {
                return s.kind == p.kind && s.ball == p.ball && s.gain == p.gain && s.time == p.moment;
            },
            [](const Played& p) {
                return Say(p.kind == ReplaySound::BALL ? "knock" : p.kind == ReplaySound::WALL ? "wall" : "landing",
                           p.ball, p.moment, p.gain);
            },
            " sounds kept that were not played");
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
                          " roll changes kept that were not made");
    }
};

// A lone ball lobbed onto the empty ground, a ball rolled into two lying in
// a line (a cradle), a shot into a cluster of four: at the game's 60 frames
// a second and at 5.
TEST_F(RealThrowsDoorTest, EveryRealThrowKeepsEverySoundAtAnyFrameRate)
{
    const float r = BallsRest::kBallRadius;
    const float h = 1.0f;   // m, a lob's release
    struct Case {
        const char* what;
        int minKnocks;
        std::function<void()> setUp;                   // places the lying balls
        std::function<void(CBall*)> launch;            // sets ball 1 going
    };
    const Case cases[] = {
        {"a lone ball", 0,
         [&] { Put(0, Ogre::Vector3(0.0f, 0.015f, -4.0f)); },
         [&](CBall* ball) {
             SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(0.0f, h, 8.0f));
             ball->mEffect = CBall::EFFECT_NONE;
             ball->Launch(45.0f, 7.0f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
         }},
        {"a cradle", 2,
         [&] {
             Put(0, Ogre::Vector3(0.0f, 0.015f, -4.0f));
             Put(2, Ogre::Vector3(0.0f, r, 2.0f));
             Put(3, Ogre::Vector3(0.0f, r, 2.0f - 2.0f * r - 0.0005f));
         },
         [&](CBall*) { Put(1, Ogre::Vector3(0.0f, r, 4.0f), Ogre::Vector3(0.0f, 0.0f, -4.0f)); }},
        {"a shot into a cluster", 2,
         [&] {
             Put(0, Ogre::Vector3(0.0f, 0.015f, -4.0f));
             const float d = r + 0.0005f;
             Put(2, Ogre::Vector3(-d, r, 2.5f));
             Put(3, Ogre::Vector3(d, r, 2.5f));
             Put(4, Ogre::Vector3(-d, r, 2.5f - 2.0f * d));
             Put(5, Ogre::Vector3(d, r, 2.5f - 2.0f * d));
         },
         // Dropped just short of the cluster at 6 m/s, a little off its middle.
         [&](CBall*) { Put(1, Ogre::Vector3(0.01f, r + 0.05f, 3.2f), Ogre::Vector3(0.0f, 0.0f, -6.0f)); }},
    };
    int bodies = 0;
    size_t sounds = 0;
    for (const Case& c : cases) {
        for (uint32_t frameMs : {17u, 200u}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << frameMs << " ms frames");
            Reset();
            c.setUp();
            const Outcome out = Throw(1, [frameMs] { return frameMs; }, c.launch);
            ASSERT_GE(out.knocks, c.minKnocks) << "the throw did not do what the case is about";
            ASSERT_GE(out.landings + out.knocks, 1);
            EXPECT_TRUE(out.taken) << out.why;
            EXPECT_EQ(Differences(out), "");
            ++bodies;
            sounds += out.kept.size();
        }
    }
    std::printf("real throws through the door: %d bodies, %zu sounds kept\n", bodies, sounds);
}

// Throws of every kind a match makes near lying balls, each on frames drawn
// 16 to 40 ms long frame by frame, a third with a stall of 250-1000 ms: balls knocked out of play at a side and
// at an end (the target ball among them) as the throw's last move, cradles,
// clusters, a boule knocked against the target ball, lobs among lying
// balls. Every body is taken and every sound kept as the thrower played it.
// TAVIRELO_DOOR_THROWS sets how many (a few hundred by default).
TEST_F(RealThrowsDoorTest, ThrowsOfEveryKindOnVaryingFramesAreTakenWhole)
{
    const char* asked = std::getenv("TAVIRELO_DOOR_THROWS");
    const int throws = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 360;
    const float r = BallsRest::kBallRadius, pig = 0.015f;
    const char* const kinds[] = {"knocked out at a side", "knocked out at an end", "a cradle",
                                 "a cluster", "against the target ball", "a lob among lying balls"};
    const int kKinds = int(sizeof(kinds) / sizeof(kinds[0]));
    struct Tally {
        int throws = 0, refused = 0, withOut = 0, withKnocks = 0, leftOut = 0, stalled = 0;
        size_t sounds = 0, rolls = 0;
    };
    std::vector<Tally> tally(kKinds);
    std::map<std::string, int> reasons;
    int reported = 0;
    // Balls taken out rolling, and the latest their roll's end came after.
    int rolledOut = 0;
    uint32_t latestEnd = 0;
    // The first throws, then throws an earlier door refused or cut (a ball
    // knocked out at a limit as the last move, quiet sounds into touching
    // balls, knocks inside a stall, a ball's ground contact as it is set
    // going, a cradle's middle ball rolling inside a stall of 254 ms)
    // wherever the count stops.
    std::vector<int> indices;
    for (int i = 0; i < throws; ++i)
        indices.push_back(i);
    for (int i : {433, 468, 530, 558, 692, 763, 871, 1502, 1713, 2283, 3223})
        if (i >= throws)
            indices.push_back(i);
    for (int i : indices) {
        const int kind = i % kKinds;
        std::mt19937 rng(uint32_t(i) * 2654435761u + 17u);
        auto uni = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        Reset();
        std::function<void(CBall*)> launch;
        Tally& t = tally[kind];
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
            launch = [=](CBall*) {
                Put(1, at(edge - run, along + off, r), at(speed, speed * across, 0.0f));
            };
            break;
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
            launch = [=](CBall*) { Put(1, Ogre::Vector3(x0 + off, r, z0 + run), Ogre::Vector3(0.0f, 0.0f, -speed)); };
            break;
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
            launch = [=](CBall*) {
                Put(1, Ogre::Vector3(x0 + off, r + drop, z0 + run), Ogre::Vector3(0.0f, 0.0f, -speed));
            };
            break;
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
            launch = [=](CBall*) {
                if (atPig)
                    Put(1, Ogre::Vector3(x0 + run, r, z0 + off), Ogre::Vector3(-speed, 0.0f, 0.0f));
                else
                    Put(1, Ogre::Vector3(boule.x + off, r, boule.z + run), Ogre::Vector3(0.0f, 0.0f, -speed));
            };
            break;
        }
        default: {
            Put(0, Ogre::Vector3(uni(-1.0f, 1.0f), pig, uni(-4.0f, -1.0f)));
            for (size_t k = 2; k < 5; ++k)
                Put(k, Ogre::Vector3(uni(-1.0f, 1.0f), r, uni(-4.0f, 3.0f)));
            const float angle = uni(25.0f, 60.0f), speed = uni(5.0f, 9.0f), x = uni(-0.5f, 0.5f);
            launch = [=](CBall* ball) {
                SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(x, 1.0f, 8.0f));
                ball->mEffect = CBall::EFFECT_NONE;
                ball->Launch(angle, speed, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
            };
            break;
        }
        }
        // A third of the throws of each kind stall once, 250-1000 ms, in
        // their first 0.8 s, as a real machine hitches.
        std::mt19937 frames(uint32_t(i) * 40503u + 5u);
        const bool stalls = (i / kKinds) % 3 == 1;
        const uint32_t stallAt = 16u + frames() % 800u, stall = 250u + frames() % 751u;
        uint32_t elapsed = 0;
        bool stalled = false;
        const Outcome out = Throw(1, [&] {
            uint32_t ms = 16u + frames() % 25u;
            if (stalls && !stalled && elapsed >= stallAt)
                ms = stall, stalled = true;
            elapsed += ms;
            return ms;
        }, launch);
        t.stalled += stalled;
        ++t.throws;
        t.withOut += out.out > 0;
        t.withKnocks += out.knocks > 0;
        t.sounds += out.played.size();
        t.rolls += out.rolled.size();
        for (uint32_t end : out.rollEndsAfterOut) {
            ++rolledOut;
            latestEnd = std::max(latestEnd, end);
        }
        const std::string lost = Differences(out) + out.unheard;
        if (!out.taken) {
            ++t.refused;
            ++reasons[out.why];
        } else {
            t.leftOut += int(out.played.size() - std::min(out.played.size(), out.kept.size()));
        }
        if ((!out.taken || !lost.empty()) && reported++ < 20)
            ADD_FAILURE() << "throw " << i << " (" << kinds[kind] << "): "
                          << (out.taken ? "taken" : "refused: " + out.why) << "; " << lost;
    }
    int refused = 0, leftOut = 0;
    size_t sounds = 0;
    for (int k = 0; k < kKinds; ++k) {
        const Tally& t = tally[k];
        std::printf("%s: %d throws (%d stalled), %d refused, %d with a ball out, %d with knocks, %zu sounds, %d left out, "
                    "%zu roll changes\n",
                    kinds[k], t.throws, t.stalled, t.refused, t.withOut, t.withKnocks, t.sounds, t.leftOut, t.rolls);
        refused += t.refused;
        leftOut += t.leftOut;
        sounds += t.sounds;
    }
    for (const auto& reason : reasons)
        std::printf("  refused %d times: %s\n", reason.second, reason.first.c_str());
    std::printf("%zu throws at frames of 16 to 40 ms: %d bodies refused, %d of %zu sounds left out\n", indices.size(),
                refused, leftOut, sounds);
    std::printf("%d balls taken out of play rolling: their roll ends at most %u ms after, then fades\n", rolledOut,
                latestEnd);
    // The roll ends with its ball, hop or no hop: the peer hears it no
    // longer than the fade past the ball's going out.
    EXPECT_GT(rolledOut, 0);
    EXPECT_EQ(latestEnd, 0u);
    // The kinds did what they are about.
    EXPECT_GT(tally[0].withOut, 0);
    EXPECT_GT(tally[1].withOut, 0);
    // Knocks sound between boules only: a third of the knock-outs and of
    // the throws against the target ball strike it alone.
    for (int k = 0; k < kKinds - 1; ++k)
        EXPECT_GT(tally[k].withKnocks, tally[k].throws / 3) << kinds[k];
}

// High lobs ("Plombee") thrown from machines at 16, 48 and 64 ms a frame: the
// roll the other machine plays is the thrower's, and the thrower's begins
// where the ball comes down -- never at the lob's top, where long frames
// leave the samples flat -- and every landing is kept.
TEST_F(RealThrowsDoorTest, AHighLobRollsOnlyOnceItHasComeDown)
{
    int lobs = 0;
    for (uint32_t frameMs : {16u, 48u, 64u}) {
        for (float angle : {60.0f, 68.0f, 75.0f}) {
            SCOPED_TRACE(testing::Message() << "a lob at " << angle << " degrees, " << frameMs << " ms frames");
            Reset();
            Put(0, Ogre::Vector3(0.0f, 0.015f, -4.0f));
            const Outcome out = Throw(1, [frameMs] { return frameMs; }, [&](CBall* ball) {
                SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(0.0f, 1.0f, 8.0f));
                ball->mEffect = CBall::EFFECT_NONE;
                ball->Launch(angle, 8.0f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
            });
            EXPECT_TRUE(out.taken) << out.why;
            EXPECT_EQ(Differences(out), "");
            uint32_t landing = UINT32_MAX;
            for (const Played& p : out.played)
                if (p.ball == 1 && p.kind == ReplaySound::GROUND)
                    landing = std::min(landing, p.moment);
            ASSERT_NE(landing, UINT32_MAX) << "the lob was not heard landing";
            ASSERT_GT(landing, 1000u) << "not a lob";
            bool rolled = false;
            for (const ReplayRoll& r : out.keptRolls) {
                if (r.ball != 1 || r.kind != ReplayRoll::LEVEL)
                    continue;
                EXPECT_GE(r.time, landing) << "heard rolling in the air";
                rolled = true;
            }
            EXPECT_TRUE(rolled) << "the lob was not heard rolling after its landing";
            ++lobs;
        }
    }
    std::printf("%d lobs at 16, 48 and 64 ms frames: none heard rolling in the air\n", lobs);
}

}  // namespace
