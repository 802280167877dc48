// Real throws on the Marseille ground, simulated with the balls' own contact
// listeners and recorded as the thrower's machine records them, pass a
// peer's door whole: every sound the thrower played is kept, at any frame
// rate the game is played at.
#include "VenueBallsScene.h"

#include <BallsRest.h>
#include <CAimGuide.h>
#include <CObjnet.h>
#include <CPhysicMgr.h>
#include <CReplayMgr.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <ImpactPace.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CReplayMgr* gSender = nullptr;
uint32_t gNow = 0;

// The balls' own listener, its sounds recorded as the game records them
// (the recording is what a real listener's sound output would start).
class RecordingListener : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3&) override
    {
        const std::string sound = name;
        const ReplaySound::Kind kind = sound == HitBall   ? ReplaySound::BALL
                                       : sound == HitWall ? ReplaySound::WALL
                                                          : ReplaySound::GROUND;
        if (gSender)
            gSender->RecordSound(mBall->GetNode(), kind, gain, pitch, gNow);
    }
    void UpdateRollingSound(bool, float, float, const Ogre::Vector3&) override {}
};

class RealThrowsDoorTest : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        for (auto& ball : mBalls) {
            mRecorders.emplace_back(new RecordingListener(ball.get()));
            ball->GetNode()->SetContactListener(mRecorders.back().get());
        }
        CPhysicBallListener::Pace().Clear();
    }
    void TearDown() override
    {
        for (auto& ball : mBalls)
            ball->GetNode()->SetContactListener(nullptr);
        mRecorders.clear();
        gSender = nullptr;
        gTimer.mCurrentClock = 0;
        gTimer.mGameTime = 0;
        VenueBallsScene::TearDown();
    }

    std::vector<std::unique_ptr<RecordingListener>> mRecorders;

    // Every ball off the ground, not thrown, the pace forgotten.
    void Reset()
    {
        for (auto& ball : mBalls) {
            CPhysicObject* body = Body(ball.get());
            body->setLinearVelocity(Ogre::Vector3::ZERO);
            body->setAngularVelocity(Ogre::Vector3::ZERO);
            if (gPhysicMgr.HasObject(body))
                gPhysicMgr.RemoveObject(body);
            ball->mState = CBall::STATE_NONE;
        }
        CPhysicBallListener::Pace().Clear();
    }

    static void SetUpMatch(CReplayMgr& replay, const std::vector<CBall*>& balls, const Ogre::Vector3& origin)
    {
        ASSERT_TRUE(replay.Init());
        for (size_t i = 0; i < balls.size(); ++i)
            ASSERT_TRUE(replay.AddEntity(balls[i]->GetNode(), uint8_t(i)));
        replay.SetVenueBounds(Ogre::AxisAlignedBox(origin - Ogre::Vector3(20, 1, 20), origin + Ogre::Vector3(20, 5, 20)));
        const float gravity = gPhysicMgr.GetGravity().length();
        replay.SetThrowLimits(CAimGuide::TopLaunchSpeed(gravity), gravity);
    }

    // The throw of ball `thrown`, set going by `launch`, at frames of
    // `frameMs`, recorded until its balls rest as the thrower's rule says;
    // the body its machine sends, read by a peer that saw the lying balls
    // thrown. Returns the sounds the thrower played and the peer kept.
    struct Outcome {
        std::vector<ReplaySound> played, kept;
        bool taken = false;
        std::string why;
        int knocks = 0, landings = 0;
    };
    template <typename Launch>
    Outcome Throw(size_t thrown, uint32_t frameMs, Launch launch)
    {
        Outcome out;
        CReplayMgr sender, receiver;
        const Ogre::Vector3 origin = TerrainOrigin();
        SetUpMatch(sender, Balls(), origin);
        SetUpMatch(receiver, Balls(), origin);
        CReplayMgr::KnownBalls known;
        for (auto& ball : mBalls)
            known.states.push_back(ball->mState);
        known.thrown = int(thrown);
        receiver.SetKnownBalls([known] { return known; });

        gSender = &sender;
        gNow = 1000;
        gTimer.mCurrentClock = gTimer.mGameTime = gNow;
        mBalls[thrown]->mHighlight = true;
        launch(mBalls[thrown].get());
        sender.StartCapture(gNow);
        BallsRest rest;
        for (uint32_t t = 0; t < BallsRest::kSettleLimitMs; t += frameMs) {
            gNow += frameMs;
            gTimer.mCurrentClock = gTimer.mGameTime = gNow;
            Frame(float(frameMs) / 1000.0f);
            sender.CaptureFrame(gNow);
            if (!AnyMoving() || rest.Update(Balls(), gNow))
                break;
        }
        sender.EndCapture(gNow);
        mBalls[thrown]->mHighlight = false;
        gSender = nullptr;
        out.played = sender.Sounds();
        for (const ReplaySound& s : out.played) {
            out.knocks += s.kind == ReplaySound::BALL;
            out.landings += s.kind == ReplaySound::GROUND;
        }

        CObjnet body;
        body.Start(1);
        sender.SerializePositions(body, Balls());
        CObjnet in;
        EXPECT_EQ(in.SetData(body.GetData(), body.GetSize()), 0);
        out.taken = receiver.CheckPositionsBody(in, &out.why);
        bool refused = false;
        receiver.UnserializePositions(in, &refused);
        EXPECT_EQ(refused, !out.taken);
        out.kept = receiver.Sounds();
        sender.DeleteAllEntities();
        receiver.DeleteAllEntities();
        return out;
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
            const Outcome out = Throw(1, frameMs, c.launch);
            ASSERT_GE(out.knocks, c.minKnocks) << "the throw did not do what the case is about";
            ASSERT_GE(out.landings + out.knocks, 1);
            EXPECT_TRUE(out.taken) << out.why;
            ASSERT_EQ(out.kept.size(), out.played.size());
            for (size_t i = 0; i < out.kept.size(); ++i) {
                EXPECT_EQ(out.kept[i].kind, out.played[i].kind) << i;
                EXPECT_EQ(out.kept[i].ball, out.played[i].ball) << i;
                EXPECT_EQ(out.kept[i].gain, out.played[i].gain) << i;
            }
            ++bodies;
            sounds += out.kept.size();
            std::printf("%s at %u ms frames: %d knocks, %d landings played, %zu kept\n", c.what, frameMs, out.knocks,
                        out.landings, out.kept.size());
        }
    }
    std::printf("real throws through the door: %d bodies, %zu sounds kept\n", bodies, sounds);
}

}  // namespace
