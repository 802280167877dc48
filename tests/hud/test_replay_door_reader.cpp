// The door of the ball-position body read on its own, over the bounds a
// match hands it: honest throws (a ball struck from rest, the last frame
// before the settle limit) keep their sounds, a body left coarse is judged
// by its places, and a knock where nothing moves is left out with its rule
// named.
#include <CBall.h>
#include <CObjnet.h>
#include <CReplayDoor.h>
#include <DefaultContextSound.h>
#include <PhysicTricksEffects.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kNames = {"cochonnet", "boule 1", "boule 2", "boule 3", "boule 7"};
const float r = BallsRest::kBallRadius;

class ReplayDoorReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shipped levels and speed ranges of the impacts.
        auto set = [](float gainLo, float gainHi, float pitchLo, float pitchHi, float lo, float hi, float* g) {
            g[0] = gainLo, g[1] = gainHi, g[2] = gainHi - gainLo, g[3] = pitchLo, g[4] = pitchHi, g[5] = pitchHi - pitchLo;
            g[6] = lo * lo, g[7] = hi * hi, g[8] = 1.0f / (hi * hi - lo * lo);
        };
        float ball[9], ground[9];
        set(0.3f, 1.0f, 0.9f, 1.1f, 0.2f, 6.0f, ball);
        set(0.2f, 0.9f, 0.8f, 1.0f, 0.3f, 8.0f, ground);
        float* const balls[9] = {&HitBallGainMin, &HitBallGainMax, &HitBallGainRange, &HitBallPitchMin,
                                 &HitBallPitchMax, &HitBallPitchRange, &HitBallVelocityMin2, &HitBallVelocityMax2,
                                 &HitBallInvVelocityRange2};
        float* const grounds[9] = {&HitGroundGainMin, &HitGroundGainMax, &HitGroundGainRange, &HitGroundPitchMin,
                                   &HitGroundPitchMax, &HitGroundPitchRange, &HitGroundVelocityMin2,
                                   &HitGroundVelocityMax2, &HitGroundInvVelocityRange2};
        for (int i = 0; i < 9; ++i) {
            *balls[i] = ball[i];
            *grounds[i] = ground[i];
        }
        VelTresholdStab = 0.05f;
    }
    void TearDown() override { VelTresholdStab = 0.0f; }

    static CReplayDoor Door()
    {
        CReplayDoor::Bounds bounds;
        bounds.balls = kNames;
        bounds.reach = CReplayDoor::ReachOf(Ogre::AxisAlignedBox(-10, 0, -10, 10, 5, 10));
        bounds.limits = {18.0f, 9.81f};
        bounds.known.states.assign(kNames.size(), CBall::STATE_LAUNCHED);
        return CReplayDoor(std::move(bounds));
    }

    // A body of `count` frames `spacing` ms apart, every ball thrown and
    // shown, at the places `place(ball, ms)` gives, with `sounds`.
    static bool Read(uint32_t count, uint32_t spacing, const std::function<Ogre::Vector3(size_t, uint32_t)>& place,
                     const std::vector<ReplaySound>& sounds, CReplayDoor::Body* body, std::string* why)
    {
        CObjnet out;
        out.Start(7);
        out.WriteUInt(count | ((spacing / ReplayBody::kPeriodMs - 1) << 16));
        for (size_t b = 0; b < kNames.size(); ++b) {
            out.WriteByte(uint8_t(b));
            out.WriteString(kNames[b].c_str());
            out.WriteInt(CBall::STATE_LAUNCHED);
            out.WriteInt(1);
            out.WriteInt(0);
            const Ogre::Vector3 last = place(b, (count - 1) * spacing);
            out.WriteFloat(last.x);
            out.WriteFloat(last.y);
            out.WriteFloat(last.z);
            for (uint32_t k = 0; k < count; ++k) {
                const Ogre::Vector3 p = place(b, k * spacing);
                out.WriteByte(1);
                out.WriteFloat(p.x);
                out.WriteFloat(p.y);
                out.WriteFloat(p.z);
            }
        }
        out.WriteByte(ReplayBody::kSoundsMark);
        out.WriteUInt(uint32_t(sounds.size()));
        for (const ReplaySound& s : sounds) {
            out.WriteUInt(s.time);
            out.WriteByte(s.kind);
            out.WriteByte(s.ball);
            out.WriteFloat(s.gain);
            out.WriteFloat(s.pitch);
        }
        // As the network layer hands it over: read from after the type id.
        CObjnet in;
        EXPECT_EQ(in.SetData(out.GetData(), out.GetSize()), 0);
        return Door().Read(in, body, why);
    }
};

// Poses known only at `ends` (ms, from 0), sampled on the capture's grid: a
// sample between two ends lies on the line between their poses. Our own
// game knows every 2.5 ms physics step; a coarser body is a liar's.
Ogre::Vector3 Sampled(const std::function<Ogre::Vector3(float)>& pose, const std::vector<uint32_t>& ends, uint32_t ms)
{
    size_t i = 1;
    while (i + 1 < ends.size() && ends[i] < ms)
        ++i;
    const float u = ends[i] > ends[i - 1] ? std::min(1.0f, float(ms - ends[i - 1]) / float(ends[i] - ends[i - 1])) : 1.0f;
    return pose(ends[i - 1] / 1000.0f) + (pose(ends[i] / 1000.0f) - pose(ends[i - 1] / 1000.0f)) * u;
}

// Ends every `frame` ms up to `to`, with one long span from `stallFrom`
// lasting `stall` ms.
std::vector<uint32_t> Frames(uint32_t frame, uint32_t to, uint32_t stallFrom = 0, uint32_t stall = 0)
{
    std::vector<uint32_t> ends = {0};
    while (ends.back() < to)
        ends.push_back(ends.back() + (stall > 0 && ends.back() == stallFrom ? stall : frame));
    return ends;
}

// Ball `b` lying at x = b (the target ball lower), unless `moving` moves it.
Ogre::Vector3 Lying(size_t b)
{
    return Ogre::Vector3(float(b), b == 0 ? 0.015f : r, 3.0f);
}

TEST_F(ReplayDoorReaderTest, HonestSoundsOnARealMachinesFramesAreKept)
{
    // Boule 1 rolls at 3 m/s into boule 2 lying at z = 0, stops against it;
    // boule 2 leaves at 2.7 m/s, slowing.
    const float meet = (2.0f - 2.0f * r) / 3.0f;
    auto striker = [meet](float t) { return Ogre::Vector3(1.0f, r, 2.0f - 3.0f * std::min(t, meet)); };
    auto struck = [meet](float t) {
        const float u = std::max(0.0f, t - meet);
        return Ogre::Vector3(1.0f, r, -(2.7f * u - 1.0f * u * u));
    };
    struct Case {
        const char* what;
        uint32_t count, spacing;
        std::vector<uint32_t> frames;   // the thrower's frame ends
        uint32_t offset;                // the body's ms at which the strike's clock starts
        std::vector<ReplaySound> sounds;
    };
    const uint32_t knock = uint32_t(meet * 1000.0f) + 1;
    const Case cases[] = {
        {"a knock on 16 ms frames", 80, 16, Frames(16, 1400), 0,
         {{knock, ReplaySound::BALL, 1, 1.0f, 1.1f}}},
        // The ground contact of the struck boule as it starts, which never
        // comes down.
        {"a landing of a boule struck from rest", 80, 16, Frames(16, 1400), 0,
         {{knock, ReplaySound::BALL, 1, 1.0f, 1.1f}, {knock + 2, ReplaySound::GROUND, 2, 0.25f, 0.82f}}},
        // A throw that ran to the settle limit: frames 32 ms apart to its
        // end, the knock 27 ms before it, after the last frame but one.
        {"a knock 27 ms before the settle limit", 938, 32, Frames(32, 1400), 30000 - 27 - knock,
         {{knock, ReplaySound::BALL, 1, 1.0f, 1.1f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto place = [&](size_t b, uint32_t ms) {
            const uint32_t t = ms > c.offset ? ms - c.offset : 0;
            return b == 1 ? Sampled(striker, c.frames, t) : b == 2 ? Sampled(struck, c.frames, t) : Lying(b);
        };
        std::vector<ReplaySound> sounds = c.sounds;
        for (ReplaySound& s : sounds)
            s.time += c.offset;
        CReplayDoor::Body body;
        std::string why;
        ASSERT_TRUE(Read(c.count, c.spacing, place, sounds, &body, &why)) << why;
        EXPECT_EQ(body.sounds.size(), sounds.size());
        for (const CReplayDoor::LeftOut& out : body.leftOut)
            ADD_FAILURE() << "sound of ball " << int(out.sound.ball) << " at " << out.sound.time
                          << " ms left out: " << out.rule;
    }
}

// The same knock in a body whose places were left coarse around it (a
// chord of 600 ms or of 1 s where our game sends the physics path): the
// door judges it by the places it shows, so the knock, with no touch in
// them, is left out, logged, and the body is taken.
TEST_F(ReplayDoorReaderTest, ABodyLeftCoarseIsJudgedByItsPlaces)
{
    const float meet = (2.0f - 2.0f * r) / 3.0f;
    auto striker = [meet](float t) { return Ogre::Vector3(1.0f, r, 2.0f - 3.0f * std::min(t, meet)); };
    auto struck = [meet](float t) {
        const float u = std::max(0.0f, t - meet);
        return Ogre::Vector3(1.0f, r, -(2.7f * u - 1.0f * u * u));
    };
    const uint32_t knock = uint32_t(meet * 1000.0f) + 1;
    for (const auto& coarse : {Frames(16, 1400, 320, 600), Frames(16, 1800, 160, 1000)}) {
        auto place = [&](size_t b, uint32_t ms) {
            return b == 1 ? Sampled(striker, coarse, ms) : b == 2 ? Sampled(struck, coarse, ms) : Lying(b);
        };
        CReplayDoor::Body body;
        std::string why;
        ASSERT_TRUE(Read(100, 16, place, {{knock, ReplaySound::BALL, 1, 1.0f, 1.1f}}, &body, &why)) << why;
        EXPECT_TRUE(body.sounds.empty());
        ASSERT_EQ(body.leftOut.size(), 1u);
        EXPECT_NE(std::strstr(body.leftOut[0].rule, "touches"), nullptr) << body.leftOut[0].rule;
    }
}

// Boules 2 and 3 lie touching, every step 0 for 200 ms either side, while
// boule 1 rolls 2 m away: a knock of either is left out, its rule named.
TEST_F(ReplayDoorReaderTest, AKnockWhereNothingMovesIsLeftOutWithItsRule)
{
    auto place = [](size_t b, uint32_t ms) {
        if (b == 3)
            return Ogre::Vector3(2.0f + 2.0f * r, r, 3.0f);
        if (b == 1)
            return Ogre::Vector3(-1.0f, r, 1.0f - 2.0f * ms / 1000.0f);
        return Lying(b);
    };
    CReplayDoor::Body body;
    std::string why;
    ASSERT_TRUE(Read(60, 16, place, {{480, ReplaySound::BALL, 2, 0.23f, 0.9f}}, &body, &why)) << why;
    EXPECT_TRUE(body.sounds.empty());
    ASSERT_EQ(body.leftOut.size(), 1u);
    EXPECT_EQ(body.leftOut[0].sound.ball, 2);
    EXPECT_NE(std::strstr(body.leftOut[0].rule, "stand still"), nullptr) << body.leftOut[0].rule;
}

// A relay's full knocks of a boule in flight, the nearest other boule in
// play 0.43 m to 2 m from its path, its places left on chords of 16 to 64 ms
// and of a 600 ms span: none has a touch in its frames, none is played.
TEST_F(ReplayDoorReaderTest, KnocksOfABouleFarFromAnyOtherAreLeftOutAtAnySpeed)
{
    int played = 0, claimed = 0;
    for (float apart : {0.43f, 0.6f, 1.0f, 2.0f}) {
        for (float speed : {4.0f, 8.0f, 12.0f}) {
            for (uint32_t frame : {16u, 33u, 48u, 64u}) {
                for (uint32_t stall : {0u, 600u}) {
                    // Boule 1 thrown along z past boule 2, which lies `apart` m
                    // beside its path.
                    // Low over the ground as it passes, still falling.
                    auto lob = [speed](float t) {
                        return Ogre::Vector3(1.0f, r + 0.1f + std::max(0.0f, 0.8f - 2.0f * t * t), 4.0f - speed * t);
                    };
                    const std::vector<uint32_t> ends = Frames(frame, 1200, 200, stall);
                    auto place = [&](size_t b, uint32_t ms) {
                        if (b == 1)
                            return Sampled(lob, ends, std::min(ms, 900u));
                        if (b == 2)
                            return Ogre::Vector3(1.0f + apart, r, 4.0f - speed * 0.45f);
                        return Lying(b) + Ogre::Vector3(0, 0, 6.0f);
                    };
                    std::vector<ReplaySound> sounds;
                    for (uint32_t t = 100; t < 800; t += 60)
                        sounds.push_back({t, ReplaySound::BALL, 1, 1.0f, 0.9f});
                    CReplayDoor::Body body;
                    std::string why;
                    ASSERT_TRUE(Read(75, 16, place, sounds, &body, &why)) << why;
                    claimed += int(sounds.size());
                    played += int(body.sounds.size());
                    for (const ReplaySound& s : body.sounds)
                        ADD_FAILURE() << "knock at " << s.time << " ms played: " << apart << " m apart at " << speed
                                      << " m/s, " << frame << " ms frames, stall " << stall;
                }
            }
        }
    }
    std::printf("knocks far from any boule: %d of %d played\n", played, claimed);
}

// Two rules of the door each let an honest sound through that nothing else
// would, and leave a lie out: a ball struck from rest meets the ground anew
// though it never comes down (its landing is kept only where it stood still
// and then moved, or where the throw set it going), and two touching boules
// that both crawl slower than the ground lets a ball roll knock on no
// machine (the listener's own PairKnocks, on the speeds the frames allow).
// Boule 1 comes along z at `striker` and stops as it strikes boule 2, which
// lies at z = 0 or rolls ahead, and leaves at 2.7 m/s; or boules 2 and 3
// crawl together, touching. Frames 16 ms apart on flat ground: no ball
// ever comes down.
TEST_F(ReplayDoorReaderTest, ALandingFromRestAndAKnockOfCrawlingBoulesAreJudgedByTheirOwnRules)
{
    struct Case {
        const char* what;
        float striker;   // m/s, boule 1 along -z (0: it lies aside)
        float ahead;     // m/s, boule 2's own pace until it is struck
        float crawl;     // m/s, boules 2 and 3 crawling together
        bool atKnock;    // the sound's time counts from the strike
        ReplaySound sound;
        bool kept;
    };
    const Case cases[] = {
        {"the landing of a boule struck from rest", 3.0f, 0.0f, 0.0f, true,
         {2, ReplaySound::GROUND, 2, 0.25f, 0.82f}, true},
        {"the landing of the thrown boule as the throw sets it going", 3.0f, 0.0f, 0.0f, false,
         {1, ReplaySound::GROUND, 1, 0.4f, 0.9f}, true},
        {"a landing of a boule rolling on when it is struck", 3.0f, 0.8f, 0.0f, true,
         {2, ReplaySound::GROUND, 2, 0.25f, 0.82f}, false},
        {"a landing of a boule that lies still all along", 0.0f, 0.0f, 0.0f, false,
         {400, ReplaySound::GROUND, 2, 0.25f, 0.82f}, false},
        {"a faint knock of a boule struck from rest", 3.0f, 0.0f, 0.0f, true,
         {0, ReplaySound::BALL, 2, 0.2f, 0.9f}, true},
        {"a faint knock of two boules crawling together at 1 cm/s", 0.0f, 0.0f, 0.01f, false,
         {400, ReplaySound::BALL, 2, 0.2f, 0.9f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float meet = c.striker > 0.0f ? (1.0f - 2.0f * r) / (c.striker - c.ahead) : 1e9f;
        auto place = [&c, meet](size_t b, uint32_t ms) {
            const float t = float(ms) / 1000.0f, before = std::min(t, meet), after = std::max(0.0f, t - meet);
            const float struck = -c.ahead * before - 2.7f * after - c.crawl * t;
            if (b == 1 && c.striker > 0.0f)
                return Ogre::Vector3(1.0f, r, 1.0f - c.striker * before);
            if (b == 2)
                return Ogre::Vector3(1.0f, r, struck);
            if (b == 3)
                return c.crawl > 0.0f ? Ogre::Vector3(1.0f, r, -2.0f * r - c.crawl * t) : Ogre::Vector3(4.0f, r, 0.0f);
            return Lying(b);
        };
        ReplaySound sound = c.sound;
        if (c.atKnock)
            sound.time += uint32_t(meet * 1000.0f) + 1;
        CReplayDoor::Body body;
        std::string why;
        ASSERT_TRUE(Read(60, 16, place, {sound}, &body, &why)) << why;
        EXPECT_EQ(body.sounds.size(), c.kept ? 1u : 0u);
        for (const CReplayDoor::LeftOut& out : body.leftOut)
            if (c.kept)
                ADD_FAILURE() << "left out: " << out.rule;
    }
}

}  // namespace
