// Real throws on the Marseille ground, simulated with the balls' own contact
// listeners and recorded on the game's own road (the listener's impact hook
// into the replay recorder, its capture from the physics steps, its body),
// pass a peer's door whole: every body taken, every sound and roll change
// the thrower played kept at its moment, at any frame rate the game is
// played at and on frames of varying length as a real machine gives them.
#include "RealThrowsScene.h"

namespace {

using namespace realthrows;

class RealThrowsDoorTest : public RealThrowsScene {};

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

// Throws of every kind a match makes near lying balls (RealThrowsScene's
// kinds) on the thrower's frames of real machines: drawn 16-40 ms with a
// 50-300 ms hitch one frame in 30, or fixed at 16, 25, 33 or 40 ms. Every
// body is taken, and every sound and roll change kept as the thrower made
// it, none added. TAVIRELO_DOOR_THROWS sets how many (a few hundred by
// default).
TEST_F(RealThrowsDoorTest, ThrowsOfEveryKindOnVaryingFramesAreTakenWhole)
{
    const char* asked = std::getenv("TAVIRELO_DOOR_THROWS");
    const int throws = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 360;
    struct Tally {
        int throws = 0, refused = 0, withOut = 0, withKnocks = 0;
        size_t sounds = 0, rolls = 0;
        Counts lost;
    };
    std::vector<Tally> tally(kKinds);
    // By frames: drawn with hitches, then fixed at 16, 25, 33, 40 ms.
    std::map<uint32_t, Tally> byFrames;
    std::map<std::string, int> reasons;
    int reported = 0;
    // Balls taken out rolling, and the latest their roll's end came after.
    int rolledOut = 0;
    uint32_t latestEnd = 0;
    uint64_t bodyBytes = 0;
    int largestBody = 0;
    // The first throws, then throws an earlier door refused or cut (a ball
    // knocked out at a limit as the last move, quiet sounds into touching
    // balls, a ball's ground contact as it is set going) wherever the count
    // stops.
    std::vector<int> indices;
    for (int i = 0; i < throws; ++i)
        indices.push_back(i);
    for (int i : {433, 468, 530, 558, 692, 763, 871, 1502, 1713, 2283, 3223})
        if (i >= throws)
            indices.push_back(i);
    for (int i : indices) {
        const int kind = i % kKinds;
        Reset();
        const std::function<void(CBall*)> launch = SetUpThrow(i);
        const ThrowerFrames frames = FramesOfThrow(i);
        const Outcome out = Throw(1, frames.next, launch);
        Counts lost;
        const std::string differences = Differences(out, &lost) + out.unheard;
        for (Tally* t : {&tally[kind], &byFrames[frames.fixedMs]}) {
            ++t->throws;
            t->withOut += out.out > 0;
            t->withKnocks += out.knocks > 0;
            t->sounds += out.played.size();
            t->rolls += out.rolled.size();
            t->refused += !out.taken;
            if (out.taken) {
                t->lost.soundsOut += lost.soundsOut;
                t->lost.soundsAdded += lost.soundsAdded;
                t->lost.rollsOut += lost.rollsOut;
                t->lost.rollsAdded += lost.rollsAdded;
            }
        }
        bodyBytes += uint64_t(out.bodyBytes);
        largestBody = std::max(largestBody, out.bodyBytes);
        for (uint32_t end : out.rollEndsAfterOut) {
            ++rolledOut;
            latestEnd = std::max(latestEnd, end);
        }
        if (!out.taken)
            ++reasons[out.why];
        if ((!out.taken || !differences.empty()) && reported++ < 20)
            ADD_FAILURE() << "throw " << i << " (" << KindName(kind) << ", frames "
                          << (frames.fixedMs ? std::to_string(frames.fixedMs) + " ms" : "drawn") << "): "
                          << (out.taken ? "taken" : "refused: " + out.why) << "; " << differences;
    }
    auto print = [](const std::string& what, const Tally& t) {
        std::printf("%s: %d throws, %d refused, %d with a ball out, %d with knocks; %zu sounds, %d left out, %d added; "
                    "%zu roll changes, %d left out, %d added\n",
                    what.c_str(), t.throws, t.refused, t.withOut, t.withKnocks, t.sounds, t.lost.soundsOut,
                    t.lost.soundsAdded, t.rolls, t.lost.rollsOut, t.lost.rollsAdded);
    };
    for (int k = 0; k < kKinds; ++k)
        print(KindName(k), tally[k]);
    for (const auto& f : byFrames)
        print(f.first ? "frames of " + std::to_string(f.first) + " ms" : "frames drawn 16-40 ms, hitches of 50-300 ms",
              f.second);
    for (const auto& reason : reasons)
        std::printf("  refused %d times: %s\n", reason.second, reason.first.c_str());
    std::printf("bodies of %.0f bytes a throw on average, %d at most\n", double(bodyBytes) / double(indices.size()),
                largestBody);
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
        EXPECT_GT(tally[k].withKnocks, tally[k].throws / 3) << KindName(k);
}

// The places a thrower sends are its physics path: the same lob thrown on
// frames of 16 ms and of 300 ms leaves the same samples on the capture's
// grid, the bounces at its landing included (samples on a long frame's
// chord would cut them by a dozen centimetres).
TEST_F(RealThrowsDoorTest, ThePlacesCapturedAreThePhysicsPathWhateverTheFramesLength)
{
    auto samples = [this](uint32_t frameMs) {
        Reset();
        Put(0, Ogre::Vector3(0.0f, 0.015f, -4.0f));
        Throw(1, [frameMs] { return frameMs; }, [this](CBall* ball) {
            SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(0.0f, 1.0f, 8.0f));
            ball->mEffect = CBall::EFFECT_NONE;
            ball->Launch(60.0f, 8.0f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
        });
        std::vector<Ogre::Vector3> path;
        for (CReplayEntity* e = gReplayMgr.mEntities.GetHead(); e; e = e->mNext)
            for (uint32_t k = 0; e->mBallIndex == 1 && k < gReplayMgr.mWriteIndex; ++k)
                path.emplace_back(e->mRecords[k].position[0], e->mRecords[k].position[1], e->mRecords[k].position[2]);
        return path;
    };
    const std::vector<Ogre::Vector3> smooth = samples(16), coarse = samples(300);
    // Up to the lob's rest on the slower thrower's frames: 2 s and more.
    const size_t n = std::min(smooth.size(), coarse.size());
    ASSERT_GT(n, 125u);
    float worst = 0.0f;
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
        if (smooth[k].distance(coarse[k]) > worst)
            worst = smooth[k].distance(coarse[k]), at = k;
    }
    EXPECT_LT(worst, 0.001f) << "at " << at * CReplayMgr::PERIOD_MS << " ms";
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
