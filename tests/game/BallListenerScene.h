// The balls' contact listener's scene without display: a flat 20 m
// collision-mesh ground under "terrain", balls on it whose contacts go to
// recording listeners, the context-sound tuning set for the tests.
#pragma once

#include "CollisionMeshTestUtil.h"
#include "SceneText.h"
#include "WaveTestUtil.h"

#include <CBall.h>
#include <CImpactListener.h>
#include <CKEMSceneCollisionMesh.h>
#include <CKEMSceneSound.h>
#include <CPhysicBallListener.h>
#include <CPhysicMaterial.h>
#include <CScenaricMgr.h>
#include <CSoundMgr.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <PhysicTricksEffects.h>

#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace scenetext;

namespace {

struct Played {
    std::string name;
    float gain, pitch;
};

// Records the sounds instead of playing them, and what each knock is with.
class RecordingListener : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3&) override
    {
        played.push_back({name, gain, pitch});
        if (std::string(name) == "hit_ball.wav")
            knocks.push_back({mReporting, mReportStep});
    }
    void UpdateRollingSound(bool on, float, float, const Ogre::Vector3&) override { rolling = on; }
    void OnContact(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        Note(other, info);
        CPhysicBallListener::OnContact(node, other, info);
    }
    void OnContactContinue(CKEMSceneNode* node, CKEMSceneNode* other, ContactInfo& info) override
    {
        Note(other, info);
        CPhysicBallListener::OnContactContinue(node, other, info);
    }
    // The knocks with `other`, by the physics step they were heard in.
    std::vector<uint64_t> KnocksWith(const CKEMSceneNode* other) const
    {
        std::vector<uint64_t> steps;
        for (const auto& k : knocks)
            if (k.first == other)
                steps.push_back(k.second);
        return steps;
    }

    std::vector<Played> played;
    std::vector<std::pair<const CKEMSceneNode*, uint64_t>> knocks;
    int ballReports = 0;
    bool rolling = false;

private:
    void Note(const CKEMSceneNode* other, const ContactInfo& info)
    {
        mReporting = other;
        mReportStep = info.step;
        ballReports += other && other->getName().compare(0, 5, "boule") == 0;
    }
    const CKEMSceneNode* mReporting = nullptr;
    uint64_t mReportStep = 0;
};

class ImpactRecorder : public CImpactListener {
public:
    void OnImpact(CKEMSceneNode* ball, float, float, float) override { ground.push_back(ball); }
    void OnImpactWithObject(CKEMSceneNode* ball, CKEMSceneNode* other, float, float, float) override
    {
        balls.push_back({ball, other});
    }
    std::vector<CKEMSceneNode*> ground;
    std::vector<std::pair<CKEMSceneNode*, CKEMSceneNode*>> balls;
};

uint32_t gNow = 1000;
uint32_t FakeClock() { return gNow; }

// A flat 20 m collision-mesh ground under the node "terrain" (as in the
// venues) and balls on it whose contacts go to recording listeners.
class BallListenerTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        AddTestMeshes();
        ASSERT_TRUE(gPhysicMgr.LoadSettingsAndMaterials(
            Root(Settings(1.0f / 400.0f) + Material("terrain", 0.1f, 0.1f) + Material("boule", 10.0f, 0.3f)).c_str()));
        mSaved = {HitGround, HitBall, HitWall, Roll};
        mSavedStab = VelTresholdStab;
        mSavedRetro = {RetroBrakeFactor, RetroBrakeComplement, LateralBrakeFactor, LateralBrakeComplement};
        HitGround = "hit_ground.wav";
        HitBall = "hit_ball.wav";
        HitWall = "hit_wall.wav";
        Roll = "roll.wav";
        VelTresholdStab = 0.05f;
        RetroBrakeFactor = 0.4f;
        RetroBrakeComplement = 0.6f;
        LateralBrakeFactor = 0.7f;
        LateralBrakeComplement = 0.3f;
        SetFamilies();
        gNow = 1000;
        gTimer.mCurrentClock = gNow;   // the contacts' frame clock
        HalSetTimeSource(&FakeClock);

        mTerrain = new TestNode(nullptr, "terrain");
        mGround = new CKEMSceneCollisionMesh(mTerrain, "ground.mesh");
        mGround->setName("terrain_collision");
        mGround->setResource("ground.mesh", gPhysicMgr.FindMaterial("terrain"));
    }
    void TearDown() override
    {
        for (auto& b : mBalls) {
            if (b.ball->mNode->GetContactListener() == b.listener.get())
                b.ball->mNode->SetContactListener(nullptr);
            b.listener.reset();
            b.ball.reset();
        }
        mBalls.clear();
        HalSetTimeSource(nullptr);
        gTimer.mCurrentClock = 0;
        gTimer.mGameTime = gTimer.mPreviousGameTime = 0;
        gTimer.mGameDeltaMs = gTimer.mGameDeltaS = 0.0f;
        HitGround = mSaved[0];
        HitBall = mSaved[1];
        HitWall = mSaved[2];
        Roll = mSaved[3];
        VelTresholdStab = mSavedStab;
        RetroBrakeFactor = mSavedRetro[0];
        RetroBrakeComplement = mSavedRetro[1];
        LateralBrakeFactor = mSavedRetro[2];
        LateralBrakeComplement = mSavedRetro[3];
        PhysicsSceneTest::TearDown();
    }

    // Speeds 1..3 m/s; gains 0.2..1.0, pitches 0.8..1.2, for every family.
    static void SetFamilies()
    {
#define SET_FAMILY(f)                                                                               \
    f##GainMin = 0.2f; f##GainMax = 1.0f; f##GainRange = 0.8f;                                       \
    f##PitchMin = 0.8f; f##PitchMax = 1.2f; f##PitchRange = 0.4f;                                    \
    f##VelocityMin = 1.0f; f##VelocityMax = 3.0f; f##VelocityMin2 = 1.0f; f##VelocityMax2 = 9.0f;    \
    f##InvVelocityRange2 = 1.0f / 8.0f;
        SET_FAMILY(HitGround)
        SET_FAMILY(HitBall)
        SET_FAMILY(RollGround)
#undef SET_FAMILY
    }

    struct Ball {
        std::unique_ptr<CBall> ball;
        std::unique_ptr<RecordingListener> listener;
        CPhysicObject* body;
    };
    Ball& AddListenedBall(const std::string& name, const Ogre::Vector3& position, int kind = CBall::KIND_BALL)
    {
        CPhysicObject* body = AddBall(name, position, gPhysicMgr.FindMaterial("boule"));
        CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
        Ball b;
        b.ball.reset(new CBall(kind, node));
        b.listener.reset(new RecordingListener(b.ball.get()));
        b.listener->mImpactListener = &mImpacts;
        node->SetContactListener(b.listener.get());
        b.body = body;
        mBalls.push_back(std::move(b));
        return mBalls.back();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(1.0f / 60.0f);
    }
    // Frames of `ms` (the first of `lead` when given) for `total` ms, the
    // frame clock and the game time moving with them as the main loop moves
    // them before the physics steps.
    void Play(int ms, int total, int lead = 0)
    {
        for (int t = 0, frame = ms; t < total; t += frame) {
            frame = t == 0 && lead > 0 ? lead : ms;
            gNow += uint32_t(frame);
            gTimer.mCurrentClock = gNow;
            gTimer.mPreviousGameTime = gTimer.mGameTime;
            gTimer.mGameTime += uint32_t(frame);
            gTimer.mGameDeltaMs = float(frame);
            Frame(float(frame) / 1000.0f);
        }
    }
    // A report fed by hand, as the physics makes it in step `step`, whose
    // moment is the test's clock.
    static ContactInfo InStep(uint64_t step)
    {
        ContactInfo info;
        info.step = step;
        info.moment = gNow;
        return info;
    }
    static ContactInfo Now() { return InStep(0); }
    // A hand-fed report of a new meeting: steps after any before.
    ContactInfo Meeting()
    {
        mHandStep += 1000;
        return InStep(mHandStep);
    }
    int Clicks(const std::vector<const Ball*>& balls) const
    {
        int clicks = 0;
        for (const Ball* b : balls)
            for (const Played& p : b->listener->played)
                clicks += p.name == "hit_ball.wav";
        return clicks;
    }
    // A static box of `size` centred at `at` (a wall off the ground).
    CPhysicObject* AddWall(const std::string& name, const Ogre::Vector3& at, const Ogre::Vector3& size, float bounce)
    {
        if (!gPhysicMgr.FindMaterial("mur"))
            gPhysicMgr.AddMaterial(new CPhysicMaterial("mur", 0.0f, 0.0f, 0.01f, 0.001f, 0.001f, bounce, 0.1f, 0.001f, 0.5f));
        TestNode* wall = new TestNode(nullptr, name);
        wall->setPosition(at, false);
        CPhysicObject* box = new CPhysicObject(CPhysicObject::STATIC_ACTOR);
        wall->attachPhysicObject(box);
        box->SetBoxShape(size);
        box->BuildShapes(CPhysicObject::SHAPE_BOX, gPhysicMgr.FindMaterial("mur"));
        return box;
    }

    TestNode* mTerrain = nullptr;
    CKEMSceneCollisionMesh* mGround = nullptr;
    ImpactRecorder mImpacts;
    std::deque<Ball> mBalls;
    std::vector<const char*> mSaved;
    float mSavedStab = 0.0f;
    std::vector<float> mSavedRetro;
    uint64_t mHandStep = 0;
};

}  // namespace
