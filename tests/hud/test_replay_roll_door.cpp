// A peer's rolls: written and read back whole through the body, and held by
// the door to a ball that lies on the ground and moves, at no more than its
// speed gives; every lie left out without costing the body.
#include "ReplayTestUtil.h"

#include <CPhysicBallListener.h>
#include <ReplayRollDoor.h>

namespace {

using namespace replaytest;

// The rolling sound's levels as shipped: gain 0-0.6, pitch 0.8-1.2 over
// 0.05-3 m/s.
void ShippedRoll()
{
    RollGroundGainMin = 0.0f;
    RollGroundGainMax = 0.6f;
    RollGroundPitchMin = 0.8f;
    RollGroundPitchMax = 1.2f;
    RollGroundGainRange = 0.6f;
    RollGroundPitchRange = 0.4f;
    RollGroundVelocityMin2 = 0.05f * 0.05f;
    RollGroundVelocityMax2 = 9.0f;
    RollGroundInvVelocityRange2 = 1.0f / (RollGroundVelocityMax2 - RollGroundVelocityMin2);
}

CPhysicBallListener::SoundLevel RollAt(float speed)
{
    return CPhysicBallListener::Level(CPhysicBallListener::RollGroundFamily(), speed * speed);
}

const float kRest = 0.0375f;   // a ball's centre on the ground at y = 0

// A high lob as a 16 ms capture holds it: up from the hand at 1 m to 4 m
// at 0.8 s, down at 1.6 s, rolling at 2 m/s slowing to a stop at 2.6 s,
// lying still to 3.5 s.
std::vector<Ogre::Vector3> Lob()
{
    std::vector<Ogre::Vector3> places;
    for (uint32_t t = 0; t <= 3500; t += 16) {
        const float s = float(t) / 1000.0f;
        if (s < 1.6f) {
            const float y = 1.0f + 7.5f * s - 4.6875f * s * s;   // 4 m at 0.8 s, 0 at 1.6 s
            places.emplace_back(0.0f, std::max(kRest, y + kRest), 8.0f - 5.0f * s);
        } else {
            const float r = std::min(s, 2.6f) - 1.6f;   // 2 m/s, slowing by 2 m/s²
            places.emplace_back(0.0f, kRest, 0.0f - (2.0f * r - r * r));
        }
    }
    return places;
}

// A ball lying still at x until a body left coarse from `from` to `to` ms
// hides what happened then: it comes out `moved` m further on, its samples
// on the line between the two poses (our own game samples every physics
// step's path).
std::vector<Ogre::Vector3> StruckInOneFrame(size_t samples, float x, uint32_t from, uint32_t to, float moved)
{
    std::vector<Ogre::Vector3> places;
    for (uint32_t k = 0; k < samples; ++k) {
        const uint32_t t = k * 16;
        const float u = t <= from ? 0.0f : t >= to ? 1.0f : float(t - from) / float(to - from);
        places.emplace_back(x, kRest, -1.0f - moved * u);
    }
    return places;
}

struct Fixture {
    std::vector<Ogre::Vector3> lob = Lob();
    std::vector<Ogre::Vector3> still = std::vector<Ogre::Vector3>(lob.size(), Ogre::Vector3(1, kRest, 1));
    std::vector<uint8_t> shown = std::vector<uint8_t>(lob.size(), 1);
    std::vector<Ogre::Vector3> aside = [this] {
        std::vector<Ogre::Vector3> v = lob;
        for (Ogre::Vector3& p : v)
            p.x += 1.0f;
        return v;
    }();
    std::vector<uint8_t> goesOut = [this] {
        std::vector<uint8_t> v(lob.size(), 1);
        std::fill(v.begin() + 120, v.end(), 0);   // out from 1.92 s
        return v;
    }();
    // A cradle's middle ball, struck and stopped inside a span of 254 ms
    // left coarse, and the same inside one of 204 ms.
    std::vector<Ogre::Vector3> stalled = StruckInOneFrame(lob.size(), -1.0f, 796, 1050, 0.017f);
    std::vector<Ogre::Vector3> longFrame = StruckInOneFrame(lob.size(), -2.0f, 796, 1000, 0.017f);
    // 0: the lob; 1: never thrown; 2: the lob's path 1 m aside, out of play
    // from 1.92 s; 3 and 4: struck inside a coarse span.
    std::vector<ReplayRollDoor::Ball> balls() const
    {
        return {{true, &shown, &lob},
                {false, &shown, &still},
                {true, &goesOut, &aside},
                {true, &shown, &stalled},
                {true, &shown, &longFrame}};
    }
    ReplayRollDoor::Bounds bounds() const { return {16, uint32_t(lob.size()) * 16, 0.0f, 9.81f}; }
};

using Kept = std::vector<std::pair<uint32_t, uint8_t>>;   // time, kind

Kept KindsOf(const std::vector<ReplayRoll>& rolls)
{
    Kept kept;
    for (const ReplayRoll& r : rolls)
        kept.emplace_back(r.time, r.kind);
    return kept;
}

class ReplayRollDoorTest : public testing::Test {
protected:
    void SetUp() override { ShippedRoll(); }
};

}  // namespace

// What the thrower's listener plays of the lob passes whole; each lie a
// well-formed body can tell is left out, and a level left out ends a roll
// that was sounding.
TEST_F(ReplayRollDoorTest, ARollSoundsOnlyWhileItsBallLiesOnTheGroundAndMoves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CPhysicBallListener::SoundLevel landed = RollAt(2.0f), slow = RollAt(0.6f);
    const ReplayRoll honestStart{1620, ReplayRoll::LEVEL, 0, landed.gain, landed.pitch};
    const ReplayRoll honestLater{2200, ReplayRoll::LEVEL, 0, slow.gain, slow.pitch};
    const ReplayRoll honestEnd{2560, ReplayRoll::END, 0, 0.0f, 0.0f};
    // Six times its ball's mean speed over the span that hides it: a body
    // left coarse is judged by its places, however long the span.
    const CPhysicBallListener::SoundLevel struck = RollAt(0.4f);
    struct Case {
        const char* what;
        std::vector<ReplayRoll> sent;
        Kept kept;
    };
    const Case cases[] = {
        {"the thrower's roll", {honestStart, honestLater, honestEnd},
         {{1620, ReplayRoll::LEVEL}, {2200, ReplayRoll::LEVEL}, {2560, ReplayRoll::END}}},
        {"at the lob's top, 48 ms frames' guess", {{800, ReplayRoll::LEVEL, 0, 0.2f, 0.9f}, {1000, ReplayRoll::END, 0, 0, 0}},
         {}},
        {"at the top, then the real roll", {{800, ReplayRoll::LEVEL, 0, 0.2f, 0.9f}, honestStart, honestEnd},
         {{1620, ReplayRoll::LEVEL}, {2560, ReplayRoll::END}}},
        {"louder than the slowing ball", {honestStart, {2200, ReplayRoll::LEVEL, 0, 0.6f, 1.2f}, honestEnd},
         {{1620, ReplayRoll::LEVEL}, {2200, ReplayRoll::END}}},
        {"not a number, huge", {{1620, ReplayRoll::LEVEL, 0, nan, 1.0f}, {1700, ReplayRoll::LEVEL, 0, 0.3f, 1e30f}}, {}},
        {"a ball lying still", {{3000, ReplayRoll::LEVEL, 0, 0.01f, 0.8f}}, {}},
        {"a ball never thrown", {{1620, ReplayRoll::LEVEL, 1, 0.01f, 0.8f}}, {}},
        {"a ball out of play", {{2300, ReplayRoll::LEVEL, 2, slow.gain, slow.pitch}}, {}},
        {"a ball the match does not have", {{1620, ReplayRoll::LEVEL, 9, 0.3f, 1.0f}}, {}},
        {"out of its ball's order", {honestStart, honestEnd, {1700, ReplayRoll::LEVEL, 0, 0.3f, 1.0f}}, {}},
        {"an unknown change", {honestStart, {1700, 7, 0, 0.0f, 0.0f}, honestEnd},
         {{1620, ReplayRoll::LEVEL}, {2560, ReplayRoll::END}}},
        {"after the stream", {honestStart, {9000, ReplayRoll::END, 0, 0, 0}}, {{1620, ReplayRoll::LEVEL}}},
        {"louder than its mean inside a coarse span of 254 ms",
         {{842, ReplayRoll::LEVEL, 3, struck.gain, struck.pitch}, {905, ReplayRoll::END, 3, 0, 0}}, {}},
        {"louder than its mean inside a coarse span of 204 ms",
         {{842, ReplayRoll::LEVEL, 4, struck.gain, struck.pitch}, {905, ReplayRoll::END, 4, 0, 0}}, {}},
        {"an end with nothing sounding", {{1700, ReplayRoll::END, 0, 0, 0}, {1710, ReplayRoll::HOP, 0, 0, 0}}, {}},
    };
    const Fixture scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KindsOf(ReplayRollDoor::Keep(c.sent, scene.balls(), scene.bounds())), c.kept);
    }
    // A flood: more changes than a throw records, honest or not.
    std::vector<ReplayRoll> flood(CReplayMgr::MAX_ROLLS + 1, honestStart);
    EXPECT_TRUE(ReplayRollDoor::Keep(flood, scene.balls(), scene.bounds()).empty());
}

// The thrower's recorder keeps a roll's changes, not every step's: a start,
// a level each time it moved by a step, the hop, the end; a flood of levels
// never crowds out the ends. Written into the body and read back by a peer
// whose frames show the ball rolling, they come back as sent.
TEST_F(ReplayTest, ARollRecordedGoesThroughTheBodyAsThePlayerHeardIt)
{
    ShippedRoll();
    CKEMSceneNode* a = AddBall("BouleA", 0);
    CKEMSceneNode* b = AddBall("BouleB", 5);
    for (auto& ball : mBalls)
        ball->mState = CBall::STATE_LAUNCHED;
    SetUpMatch(mReplay, {a, b});
    mReplay.StartCapture(1000);
    uint32_t t = 1000;
    for (; t <= 1400; t += 4) {
        // Rolling along x at 3 m/s, slowing its sound.
        if ((t - 1000) % 16 == 0) {
            Move(a, float(t - 1000) * 0.003f);
            mReplay.CaptureFrame(t);
        }
        const float level = 0.5f - float(t - 1000) * 0.0005f;
        mReplay.RecordRoll(a, ReplayRoll::LEVEL, level, 1.0f, t);
        mReplay.RecordRoll(b, ReplayRoll::END, 0.0f, 0.0f, t);   // lying still: told every step
    }
    mReplay.RecordRoll(a, ReplayRoll::HOP, 0.0f, 0.0f, 1404);
    mReplay.RecordRoll(a, ReplayRoll::LEVEL, 0.3f, 1.0f, 1420);
    mReplay.RecordRoll(a, ReplayRoll::END, 0.0f, 0.0f, 1460);
    Move(a, 464.0f * 0.003f);
    mReplay.CaptureFrame(1464);
    mReplay.EndCapture(1470);
    const std::vector<ReplayRoll> recorded = mReplay.Rolls();
    // 0.5 down to 0.3 in steps of 0.02: ten or eleven levels, then the
    // hop, the return and the end; nothing of the ball lying still.
    ASSERT_GE(recorded.size(), 12u);
    EXPECT_LE(recorded.size(), 16u);
    EXPECT_EQ(recorded.front().kind, ReplayRoll::LEVEL);
    EXPECT_EQ(recorded.back().kind, ReplayRoll::END);
    EXPECT_EQ(recorded.back().time, 460u);
    for (const ReplayRoll& r : recorded)
        EXPECT_EQ(r.ball, 0);

    CObjnet sent;
    sent.Start(kTypeId);
    ASSERT_GT(mReplay.SerializePositions(sent, Balls()), 0u);
    CReplayMgr receiver;
    ASSERT_TRUE(receiver.Init());
    SetUpMatch(receiver, {a, b});
    CObjnet in;
    Received(sent, in);
    bool refused = true;
    receiver.UnserializePositions(in, &refused);
    ASSERT_FALSE(refused);
    ASSERT_EQ(receiver.Rolls().size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(receiver.Rolls()[i].time, recorded[i].time);
        EXPECT_EQ(receiver.Rolls()[i].kind, recorded[i].kind);
        EXPECT_EQ(receiver.Rolls()[i].gain, recorded[i].gain);
    }
    receiver.DeleteAllEntities();

    // A roll's level changing at every sample of a half-minute throw: the
    // record stops at its cap with room for the end.
    mReplay.StartCapture(1000);
    for (uint32_t k = 0; k < 2000; ++k)
        mReplay.RecordRoll(a, ReplayRoll::LEVEL, k % 2 ? 0.5f : 0.2f, 1.0f, 1000 + 16 * k);
    mReplay.RecordRoll(a, ReplayRoll::END, 0.0f, 0.0f, 40000);
    EXPECT_LE(mReplay.Rolls().size(), CReplayMgr::MAX_ROLLS);
    EXPECT_EQ(mReplay.Rolls().back().kind, ReplayRoll::END);
    mReplay.EndCapture(40000);
}

// A roll section that does not read whole refuses the body; one that reads
// whole with lies in it costs the lies only.
TEST_F(ReplayTest, ARollSectionIsReadWholeOrTheBodyIsRefused)
{
    ShippedRoll();
    std::vector<CKEMSceneNode*> balls = {AddBall("x", 0), AddBall("y", 5)};
    SetUpMatch(mReplay, balls);
    auto rollSection = [](CObjnet& out, const std::vector<ReplayRoll>& rolls, uint32_t count) {
        out.WriteByte(CReplayMgr::ROLLS_MARK);
        out.WriteUInt(count);
        for (const ReplayRoll& r : rolls) {
            out.WriteUInt(r.time);
            out.WriteByte(r.kind);
            out.WriteByte(r.ball);
            out.WriteFloat(r.gain);
            out.WriteFloat(r.pitch);
        }
    };
    // Ball 0 rolls along x at 1.25 m/s on the ground over 20 frames.
    auto body = [&](CObjnet& out) {
        std::vector<Ogre::Vector3> places;
        for (uint32_t k = 0; k < 20; ++k)
            places.emplace_back(0.02f * float(k), 0.0f, 0.0f);
        out.WriteUInt(uint32_t(places.size()));
        WriteBlock(out, 0, "x", 1, places.back(), places);
        WriteRest(out, balls, 1, uint32_t(places.size()));
    };
    const ReplayRoll good{32, ReplayRoll::LEVEL, 0, 0.2f, 0.9f};
    struct Case {
        const char* what;
        std::function<void(CObjnet&)> write;
        bool taken;
        size_t rolls;   // kept, when taken
        int cut = 0;   // bytes cut off the end
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"after the sounds", [&](CObjnet& out) { body(out); WriteSounds(out, {}); rollSection(out, {good}, 1); }, true, 1},
        {"alone", [&](CObjnet& out) { body(out); rollSection(out, {good}, 1); }, true, 1},
        {"count beyond the bytes", [&](CObjnet& out) { body(out); rollSection(out, {good}, 2); }, false, 0},
        {"huge count", [&](CObjnet& out) { body(out); rollSection(out, {good}, 0xFFFFFFFFu); }, false, 0},
        {"cut in a roll", [&](CObjnet& out) { body(out); rollSection(out, {good}, 1); }, false, 0, 2},
        {"data after", [&](CObjnet& out) { body(out); rollSection(out, {good}, 1); out.WriteByte(0); }, false, 0},
        {"before the sounds", [&](CObjnet& out) { body(out); rollSection(out, {good}, 1); WriteSounds(out, {}); }, false,
         0},
        {"infinite and out of the game's range",
         [&](CObjnet& out) {
             body(out);
             rollSection(out, {{32, ReplayRoll::LEVEL, 0, inf, 1.0f}, {48, ReplayRoll::LEVEL, 1, 0.2f, 1.0f}}, 2);
         },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjnet sent;
        sent.Start(kTypeId);
        c.write(sent);
        CObjnet in;
        ASSERT_EQ(in.SetData(sent.GetData(), sent.GetSize() - c.cut), 0);
        std::string why;
        EXPECT_EQ(mReplay.CheckPositionsBody(in, &why), c.taken) << why;
        bool refused = false;
        mReplay.UnserializePositions(in, &refused);
        EXPECT_EQ(refused, !c.taken);
        if (c.taken) {   // a refused body leaves the last good one's
            EXPECT_EQ(mReplay.Rolls().size(), c.rolls);
        }
    }
}
