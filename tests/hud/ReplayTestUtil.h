// The replay tests' scene, match set-up and hand-written ball-position
// bodies, shared by the recorder's tests and its door's.
#pragma once

#include "NetLayoutPins.h"
#include "NetTestHelpers.h"
#include "SceneGraphTest.h"

#include <CBall.h>
#include <CMainApp.h>
#include <CNetMgr.h>
#include <ControlerTable.h>
#include <DefaultContextSound.h>
#include <CObjnet.h>
#include <CReplayMgr.h>
#include <NetMessages.h>
#include <PhysicTricksEffects.h>
#include <Platform.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace replaytest {

inline constexpr uint32_t kTypeId = 7;

class ReplayTest : public SceneGraphTest {
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        ASSERT_TRUE(mReplay.Init());
        // The shipped levels of the impacts, which a peer's sounds are held to.
        HitBallGainMin = 0.3f;
        HitBallGainMax = 1.0f;
        HitBallPitchMin = 0.9f;
        HitBallPitchMax = 1.1f;
        HitGroundGainMin = 0.2f;
        HitGroundGainMax = 0.9f;
        HitGroundPitchMin = 0.8f;
        HitGroundPitchMax = 1.0f;
        // The ground stops a ball slower than this that touches nothing.
        VelTresholdStab = 0.05f;
    }
    void TearDown() override
    {
        mReplay.DeleteAllEntities();
        mBalls.clear();
        VelTresholdStab = 0.0f;
        ShippedSpeedRanges(false);
        SceneGraphTest::TearDown();
    }

    // The impacts' speed ranges as shipped (knock 0.2-6 m/s, landing
    // 0.3-8 m/s), or none (every impact at its top level).
    static void ShippedSpeedRanges(bool shipped)
    {
        auto set = [](float lo, float hi, float& lo2, float& hi2, float& inv) {
            lo2 = lo * lo;
            hi2 = hi * hi;
            inv = hi2 > lo2 ? 1.0f / (hi2 - lo2) : 0.0f;
        };
        set(shipped ? 0.2f : 0.0f, shipped ? 6.0f : 0.0f, HitBallVelocityMin2, HitBallVelocityMax2,
            HitBallInvVelocityRange2);
        set(shipped ? 0.3f : 0.0f, shipped ? 8.0f : 0.0f, HitGroundVelocityMin2, HitGroundVelocityMax2,
            HitGroundInvVelocityRange2);
        HitBallGainRange = HitBallGainMax - HitBallGainMin;
        HitGroundGainRange = HitGroundGainMax - HitGroundGainMin;
    }

    CKEMSceneNode* AddNode(const std::string& name, const Ogre::Vector3& position)
    {
        CKEMSceneNode* node = CKEMSceneGraph::CreateNodeByType(9, nullptr, "");
        node->setName(name);
        node->setPosition(position, false);
        updateSceneGraph();
        return node;
    }
    void Move(CKEMSceneNode* node, float x, bool visible = true)
    {
        node->setPosition(Ogre::Vector3(x, 0, 0), false);
        node->setToVisible(visible);
        updateSceneGraph();
    }
    static Ogre::Vector3 WorldPosition(const CKEMSceneNode* node)
    {
        Ogre::Vector3 position;
        node->GetPosition(position, 2);
        return position;
    }
    std::vector<CBall*> Balls()
    {
        std::vector<CBall*> list;
        for (auto& ball : mBalls)
            list.push_back(ball.get());
        return list;
    }
    CKEMSceneNode* AddBall(const std::string& name, float x)
    {
        CKEMSceneNode* node = AddNode(name, Ogre::Vector3(x, 0, 0));
        mBalls.emplace_back(new CBall(CBall::KIND_BALL, node));
        return node;
    }
    // As the match's set-up does it: the balls under their indices, the
    // venue (x and z -10..10, y 0..5, no wall) and the throw limits; this
    // machine saw every ball thrown.
    static void SetUpMatch(CReplayMgr& replay, const std::vector<CKEMSceneNode*>& balls)
    {
        for (size_t i = 0; i < balls.size(); ++i)
            ASSERT_TRUE(replay.AddEntity(balls[i], uint8_t(i)));
        replay.SetVenueBounds(kVenue);
        replay.SetThrowLimits(kTopLaunch, kGravity);
        const size_t n = balls.size();
        replay.SetKnownBalls([n] {
            CReplayMgr::KnownBalls known;
            known.states.assign(n, CBall::STATE_LAUNCHED);
            return known;
        });
    }
    static inline const Ogre::AxisAlignedBox kVenue{-10, 0, -10, 10, 5, 10};
    // About what the shipped throw limits give (m/s), and the venues' gravity.
    static constexpr float kTopLaunch = 18.0f;
    static constexpr float kGravity = 9.81f;
    // A body read back as the network layer hands it over.
    static void Received(const CObjnet& sent, CObjnet& in)
    {
        ASSERT_EQ(in.SetData(sent.GetData(), sent.GetSize()), 0);
    }

    CReplayMgr mReplay;
    std::vector<std::unique_ptr<CBall>> mBalls;
};

// Writes one ball block by hand: its state and final place, then one frame
// per entry of `frames` (visible byte 1).
inline void WriteBlock(CObjnet& out, uint8_t index, const std::string& name, int32_t state, const Ogre::Vector3& place,
                const std::vector<Ogre::Vector3>& frames)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(1);
    out.WriteInt(0);
    out.WriteFloat(place.x);
    out.WriteFloat(place.y);
    out.WriteFloat(place.z);
    for (const Ogre::Vector3& frame : frames) {
        out.WriteByte(1);
        out.WriteFloat(frame.x);
        out.WriteFloat(frame.y);
        out.WriteFloat(frame.z);
    }
}

// The same with every place at (x, 0, 0) and the given frame visible bytes.
inline void WriteBlock(CObjnet& out, uint8_t index, const std::string& name, float x,
                const std::vector<uint8_t>& frameVisible)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(1);
    out.WriteInt(1);
    out.WriteInt(0);
    out.WriteFloat(x);
    out.WriteFloat(0);
    out.WriteFloat(0);
    for (uint8_t v : frameVisible) {
        out.WriteByte(v);
        out.WriteFloat(x);
        out.WriteFloat(0);
        out.WriteFloat(0);
    }
}

// A ball thrown and shown, rolling along x at 0.625 m/s over `frames`
// frames 16 ms apart down a slope, beside the ball of the index before
// (touching it): what its knocks and landings need.
inline void WriteRolling(CObjnet& out, uint8_t index, const std::string& name, uint32_t frames)
{
    std::vector<Ogre::Vector3> places;
    for (uint32_t k = 0; k < frames; ++k)
        places.emplace_back(0.01f * float(k), 0.5f - 0.001f * float(k), 0.076f * float(index));
    WriteBlock(out, index, name, 1, places.empty() ? Ogre::Vector3(0, 0.04f, 0) : places.back(), places);
}

// Blocks for the balls from `first` on, at rest where they stand, with
// `frames` frames each: a body carries every ball of the match.
inline void WriteRest(CObjnet& out, const std::vector<CKEMSceneNode*>& balls, size_t first, uint32_t frames)
{
    for (size_t i = first; i < balls.size(); ++i) {
        Ogre::Vector3 at;
        balls[i]->GetPosition(at, 2);
        WriteBlock(out, uint8_t(i), balls[i]->getName(), 1, at, std::vector<Ogre::Vector3>(frames, at));
    }
}

// A sound section as a thrower writes it after the blocks; `count` other
// than the sounds' own for a lying one.
struct SentSound {
    uint32_t time;
    uint8_t kind, ball;
    float gain, pitch;
};
inline void WriteSounds(CObjnet& out, const std::vector<SentSound>& sounds, uint32_t count = UINT32_MAX)
{
    out.WriteByte(CReplayMgr::SOUNDS_MARK);
    out.WriteUInt(count == UINT32_MAX ? uint32_t(sounds.size()) : count);
    for (const SentSound& s : sounds) {
        out.WriteUInt(s.time);
        out.WriteByte(s.kind);
        out.WriteByte(s.ball);
        out.WriteFloat(s.gain);
        out.WriteFloat(s.pitch);
    }
}

// Two frames of every ball, ball 0 named "x".
inline void GoodBody(CObjnet& out, const std::vector<CKEMSceneNode*>& balls)
{
    out.WriteUInt(2);
    WriteBlock(out, 0, "x", 1, {1, 1});
    WriteRest(out, balls, 1, 2);
}

// A block at (1, 0, 0) in the given state, its frames shown as given.
inline void WriteBlockAs(CObjnet& out, uint8_t index, const std::string& name, int32_t state,
                  const std::vector<uint8_t>& frameVisible)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(frameVisible.empty() ? 0 : frameVisible.back());
    out.WriteInt(0);
    for (int k = 0; k < 3; ++k)
        out.WriteFloat(k == 0 ? 1.0f : 0.0f);
    for (uint8_t v : frameVisible) {
        out.WriteByte(v);
        for (int k = 0; k < 3; ++k)
            out.WriteFloat(k == 0 ? 1.0f : 0.0f);
    }
}

// Two frames of a target-ball throw: ball 0 thrown and shown, every other
// ball not thrown yet and hidden.
inline void TargetThrowBody(CObjnet& out, const std::vector<CKEMSceneNode*>& balls)
{
    out.WriteUInt(2);
    WriteBlock(out, 0, "x", 1, {1, 1});
    for (size_t i = 1; i < balls.size(); ++i)
        WriteBlockAs(out, uint8_t(i), balls[i]->getName(), CBall::STATE_NONE, {0, 0});
}

// A ball's frames as given, with its state and shown flags; its final place
// is its last frame, moved by `off`.
inline void WriteTrack(CObjnet& out, uint8_t index, const std::string& name, int32_t state,
                       const std::vector<Ogre::Vector3>& places, const std::vector<uint8_t>& shown,
                       const Ogre::Vector3& off = Ogre::Vector3::ZERO)
{
    out.WriteByte(index);
    out.WriteString(name.c_str());
    out.WriteInt(state);
    out.WriteInt(shown.empty() ? 0 : shown.back());
    out.WriteInt(0);
    const Ogre::Vector3 last = (places.empty() ? Ogre::Vector3::ZERO : places.back()) + off;
    out.WriteFloat(last.x);
    out.WriteFloat(last.y);
    out.WriteFloat(last.z);
    for (size_t k = 0; k < places.size(); ++k) {
        out.WriteByte(shown[k]);
        out.WriteFloat(places[k].x);
        out.WriteFloat(places[k].y);
        out.WriteFloat(places[k].z);
    }
}

}  // namespace replaytest
