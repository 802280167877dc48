// The door of the LAN ball-position body: what a peer's throw must show
// before this machine plays it (bodies that do not read whole, places no
// ball can be, motion no throw makes, sounds without their cause), and
// real throws taken whole.
#include "ReplayTestUtil.h"

namespace {

using namespace replaytest;

// Bodies a peer must not be trusted with: each is refused for its own
// reason and the replay of the last good body stays whole. The first group
// does not read whole; the second reads whole but would touch what is not
// the match's ball or put a ball where no ball can be.
TEST_F(ReplayTest, UntrustworthyBodiesAreRejected)
{
    std::vector<CKEMSceneNode*> balls = {AddBall("x", 0), AddBall("y", 0)};
    for (int i = 2; i < int(CReplayMgr::MAX_BALL_BLOCKS); ++i)
        balls.push_back(AddBall("b" + std::to_string(i), 0));
    CKEMSceneNode* ground = AddNode("terrain_collision", Ogre::Vector3::ZERO);
    AddNode("venue_cam", Ogre::Vector3(0, 8, 14));
    SetUpMatch(mReplay, balls);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Ogre::Vector3 inside(1, 0.04f, 2);
    const float edge = kVenue.getMaximum().x + CReplayMgr::BALL_REACH_M;

    struct Case {
        const char* what;
        const char* why;   // part of the reason given
        std::function<void(CObjnet&)> write;
    };
    const Case cases[] = {
        {"count cut short", "no record count", [](CObjnet& out) { out.WriteByte(0); out.WriteByte(0); }},
        {"count beyond the ring", "larger than the ring",
         [](CObjnet& out) { out.WriteUInt(CReplayMgr::CAPACITY); WriteBlock(out, 0, "x", 0, {}); }},
        {"count beyond the frames received", "larger than the frames received",
         [](CObjnet& out) { out.WriteUInt(5); WriteBlock(out, 0, "x", 0, {1}); }},
        {"huge count", "larger than the ring",
         [](CObjnet& out) { out.WriteUInt(0xFFFFFFFFu); WriteBlock(out, 0, "x", 0, {1}); }},
        {"name length beyond the body", "truncated ball block",
         [](CObjnet& out) { out.WriteUInt(0); out.WriteByte(0); out.WriteUInt(0x7FFFFFFF); out.WriteInt(0); }},
        {"block cut in its position", "truncated ball block",
         [](CObjnet& out) {
             out.WriteUInt(0);
             out.WriteByte(0);
             out.WriteString("x");
             out.WriteInt(0);
             out.WriteInt(0);
             out.WriteInt(0);
             out.WriteFloat(0);
         }},
        {"second block cut in its frames", "larger than the frames received",
         [](CObjnet& out) {
             out.WriteUInt(1);
             WriteBlock(out, 0, "x", 0, {1});
             WriteBlock(out, 1, "y", 0, {});
             out.WriteByte(1);
             out.WriteFloat(0);
         }},
        {"more ball blocks than a match has balls", "more ball blocks",
         [](CObjnet& out) {
             out.WriteUInt(0);
             for (uint32_t i = 0; i <= CReplayMgr::MAX_BALL_BLOCKS; ++i)
                 WriteBlock(out, uint8_t(i), i == 0 ? "x" : i == 1 ? "y" : "b" + std::to_string(i), 0, {});
         }},
        {"frames spaced so that the throw outlasts the settle limit", "longer than a throw lasts",
         [](CObjnet& out) { out.WriteUInt(((CReplayMgr::MAX_STRIDE - 1) << 16) | 31u); WriteBlock(out, 0, "x", 0, {1}); }},
        {"two frames 15 s apart", "wider than a sender spaces them",
         [&](CObjnet& out) {
             out.WriteUInt((937u << 16) | 2u);
             WriteBlock(out, 0, "x", 1, {1, 1});
             WriteRest(out, balls, 1, 2);
         }},
        {"frames one period wider apart than a sender spaces them", "wider than a sender spaces them",
         [&](CObjnet& out) {
             out.WriteUInt((CReplayMgr::MAX_STRIDE << 16) | 2u);
             WriteBlock(out, 0, "x", 1, {1, 1});
             WriteRest(out, balls, 1, 2);
         }},
        {"the widest spacing the word holds", "wider than a sender spaces them",
         [](CObjnet& out) { out.WriteUInt(0xFFFF0001u); WriteBlock(out, 0, "x", 0, {1}); }},

        {"NaN final place", "not finite",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(nan, 0, 0), {}); }},
        {"infinite frame place", "not finite",
         [&](CObjnet& out) { out.WriteUInt(1); WriteBlock(out, 0, "x", 1, inside, {Ogre::Vector3(0, -inf, 0)}); }},
        {"a place of 1e30", "out of the venue's reach",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(0, 0, 1e30f), {}); }},
        {"just outside the venue's reach", "out of the venue's reach",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 1, Ogre::Vector3(edge + 1, 0, 0), {}); }},
        {"a bad frame among good ones of the match's balls", "a frame's place",
         [&](CObjnet& out) {
             out.WriteUInt(3);
             WriteBlock(out, 0, "x", 1, inside, {inside, inside, inside});
             WriteBlock(out, 1, "y", 1, inside, {inside, Ogre::Vector3(0, nan, 0), inside});
         }},
        {"the ground's collision node", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "terrain_collision", 1, inside, {}); }},
        {"a camera", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "venue_cam", 1, inside, {}); }},
        {"a ball of the match under another's index", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "x", 1, inside, {}); }},
        {"an index past the match's balls", "not that ball of the match",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 200, "x", 1, inside, {}); }},
        {"a ball named twice", "named twice",
         [&](CObjnet& out) {
             out.WriteUInt(0);
             WriteBlock(out, 0, "x", 1, inside, {});
             WriteBlock(out, 0, "x", 1, inside, {});
         }},
        {"an unknown ball state", "unknown ball state",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 0, "x", 77, inside, {}); }},
        {"one ball of the match only", "ball 0 of the match is missing",
         [&](CObjnet& out) { out.WriteUInt(0); WriteBlock(out, 1, "y", 1, inside, {}); }},
        {"every ball of the match but the last", "is missing",
         [&](CObjnet& out) {
             out.WriteUInt(0);
             for (size_t i = 0; i + 1 < balls.size(); ++i)
                 WriteBlock(out, uint8_t(i), balls[i]->getName(), 1, inside, {});
         }},
        // The sounds after the blocks of a good two-frame body (32 ms of
        // stream), held to what the game's own listener plays: a knock at
        // gain 0.3-1.0 and pitch 0.9-1.1, a landing at 0.2-0.9 and 0.8-1.0.
        {"a sound with a NaN gain", "gain is not finite",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, nan, 1.0f}}); }},
        {"a knock at gain 4", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 4.0f, 1.0f}}); }},
        {"a knock just above the tuning's top", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 1.01f, 1.0f}}); }},
        {"a landing at a knock's top", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, 1.0f, 1.0f}}); }},
        {"a knock at gain 1e30", "louder than the game plays it",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 1e30f, 1.0f}}); }},
        {"a knock at pitch 1e-6", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 1e-6f}}); }},
        {"a knock below the click's floor", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 0.85f}}); }},
        {"a landing above its top pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 0, 0.5f, 1.05f}}); }},
        {"a sound with a pitch of 1e30", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 1e30f}}); }},
        {"a sound with a NaN pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, nan}}); }},
        {"a sound with no pitch", "out of the game's range",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 1, 0, 0.5f, 0.0f}}); }},
        {"a knock in a target-ball throw of a ball not yet thrown", "not in play",
         [&](CObjnet& out) { TargetThrowBody(out, balls); WriteSounds(out, {{10, 1, 1, 0.5f, 1.0f}}); }},
        {"128 knocks in a target-ball throw of balls not yet thrown", "not in play",
         [&](CObjnet& out) {
             TargetThrowBody(out, balls);
             std::vector<SentSound> knocks;
             for (uint32_t k = 0; k < CReplayMgr::MAX_SOUNDS; ++k)
                 knocks.push_back({10, 1, uint8_t(1 + k % (balls.size() - 1)), 1.0f, 1.0f});
             WriteSounds(out, knocks);
         }},
        {"a landing of a ball out of play, hidden all along", "not in play",
         [&](CObjnet& out) {
             out.WriteUInt(2);
             WriteBlockAs(out, 0, "x", CBall::STATE_OUT, {0, 0});
             WriteRest(out, balls, 1, 2);
             WriteSounds(out, {{20, 0, 0, 0.5f, 1.0f}});
         }},
        {"a sound of a ball the match does not have", "a ball the match does not have",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 0, 200, 0.5f, 1.0f}}); }},
        {"an unknown sound kind", "unknown sound kind",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{10, 9, 0, 0.5f, 1.0f}}); }},
        {"a sound after the end of the throw", "after the end of the throw",
         [&](CObjnet& out) { GoodBody(out, balls); WriteSounds(out, {{33, 0, 0, 0.5f, 1.0f}}); }},
        {"a flood of sounds", "more sounds than a throw keeps",
         [&](CObjnet& out) {
             GoodBody(out, balls);
             WriteSounds(out, std::vector<SentSound>(CReplayMgr::MAX_SOUNDS + 1, {10, 0, 0, 0.5f, 1.0f}));
         }},
        {"a sound count beyond the sounds received", "sound count larger",
         [&](CObjnet& out) {
             GoodBody(out, balls);
             WriteSounds(out, {{10, 0, 0, 0.5f, 1.0f}}, 5);
         }},
        {"a ball block after the sounds", "data after the sounds",
         [&](CObjnet& out) {
             out.WriteUInt(2);   // ball 0 rolling, so that its landing is one the game makes
             WriteBlock(out, 0, "x", 1, inside, {Ogre::Vector3(1, 0.04f, 0), inside});
             WriteSounds(out, {{10, 0, 0, 0.5f, 1.0f}});
             WriteRest(out, balls, 1, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good transfer first: a rejected body must leave it whole.
        CObjnet good;
        good.Start(kTypeId);
        good.WriteUInt(2);
        WriteBlock(good, 0, "x", 1, {1, 1});
        WriteRest(good, balls, 1, 2);
        CObjnet in;
        Received(good, in);
        ASSERT_EQ(mReplay.UnserializePositions(in), 2u);

        CObjnet bad;
        bad.Start(kTypeId);
        c.write(bad);
        Received(bad, in);
        std::string why;
        EXPECT_FALSE(mReplay.CheckPositionsBody(in, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(mReplay.UnserializePositions(in), 0u);
        ASSERT_EQ(mReplay.mEntities.GetCount(), int(balls.size()));
        EXPECT_EQ(mReplay.mEntities.GetHead()->mNode, balls[0]);
        EXPECT_EQ(mReplay.mEntities.GetHead()->mRecvPosition.x, 1.0f);
        EXPECT_EQ(mReplay.mWriteIndex, 2u);
        EXPECT_EQ(mReplay.mDuration, 32u);
    }
    EXPECT_EQ(WorldPosition(ground), Ogre::Vector3::ZERO);

    // A long throw on the sender's coarsest grid is taken, up to the settle
    // limit: 29 frames 1,024 ms apart, the ball rolling on all along.
    CObjnet longThrow;
    longThrow.Start(kTypeId);
    longThrow.WriteUInt(((CReplayMgr::MAX_STRIDE - 1) << 16) | 29u);
    std::vector<Ogre::Vector3> rolling;
    for (int k = 0; k < 29; ++k)
        rolling.emplace_back(-5.0f + 0.3f * float(k), 0.04f, 0.0f);
    WriteBlock(longThrow, 0, "x", 1, rolling.back(), rolling);
    WriteRest(longThrow, balls, 1, 29);
    CObjnet longIn;
    Received(longThrow, longIn);
    std::string longWhy;
    EXPECT_TRUE(mReplay.CheckPositionsBody(longIn, &longWhy)) << longWhy;
    EXPECT_EQ(mReplay.UnserializePositions(longIn), 29u);
    EXPECT_EQ(mReplay.mDuration, 29u * CReplayMgr::MAX_STRIDE * CReplayMgr::PERIOD_MS);

    // The far edge of the reach itself is a place a ball can be.
    CObjnet edgeBody;
    edgeBody.Start(kTypeId);
    edgeBody.WriteUInt(0);
    WriteBlock(edgeBody, 0, "x", 1, Ogre::Vector3(edge, 0, 0), {});
    WriteRest(edgeBody, balls, 1, 0);
    CObjnet in;
    Received(edgeBody, in);
    EXPECT_TRUE(mReplay.CheckPositionsBody(in));

    // Once the match is over its balls are forgotten: nothing is taken.
    mReplay.DeleteAllEntities();
    CObjnet late;
    late.Start(kTypeId);
    late.WriteUInt(0);
    WriteBlock(late, 0, "x", 1, inside, {});
    Received(late, in);
    EXPECT_FALSE(mReplay.CheckPositionsBody(in));
}

// The motion a peer's frames show is held to what the game's throws make:
// only balls in play move, no faster than the fastest launch (twice it for
// a struck ball, plus what gravity adds since the start); an impact needs
// its ball moving, a knock a second boule in play, a wall sound a wall. Such
// bodies are refused whole; one whose balls stand still is played only to
// its rest, as the thrower's throw ends. Real throws, the fastest among
// them, are taken whole.
TEST_F(ReplayTest, APeersFramesMoveOnlyBallsInPlayNoFasterThanAThrow)
{
    const std::vector<std::string> names = {"cochonnet", "boule 1", "boule 2", "boule 3",
                                            "boule 7",   "boule 8", "boule 9"};
    std::vector<CKEMSceneNode*> balls;
    for (size_t i = 0; i < names.size(); ++i)
        balls.push_back(AddBall(names[i], float(i)));
    SetUpMatch(mReplay, balls);
    // This machine saw every ball thrown but the last two: the first of
    // them is this throw's, the other one waits in its side's hand.
    mReplay.SetKnownBalls([] {
        CReplayMgr::KnownBalls known;
        known.states.assign(7, CBall::STATE_LAUNCHED);
        known.states[5] = known.states[6] = CBall::STATE_NONE;
        known.thrown = 5;
        return known;
    });

    // Frames 128 ms apart (the spacing of a long throw's body), 242 of them:
    // 31 s, just within the longest stream taken.
    const uint32_t spacing = 128, frames = 242;
    const float dt = spacing / 1000.0f;
    const Ogre::Vector3 pig(0.0f, 0.03f, 0.0f);
    struct Track {
        int32_t state;
        std::vector<Ogre::Vector3> places;
        std::vector<uint8_t> shown;
        Ogre::Vector3 finalOff = Ogre::Vector3::ZERO;   // the final place off the last frame
    };
    // Every ball where it lies, thrown or not, for the whole stream; a
    // rolling one moves for its first second (to frame 8).
    auto lying = [&](size_t i, int32_t state) {
        const Ogre::Vector3 at = i == 0 ? pig : Ogre::Vector3(float(i), 0.04f, 2.0f);
        return Track{state, std::vector<Ogre::Vector3>(frames, at),
                     std::vector<uint8_t>(frames, state == CBall::STATE_LAUNCHED)};
    };
    auto rolling = [&](size_t i, float speed) {
        Track t = lying(i, CBall::STATE_LAUNCHED);
        for (uint32_t k = 0; k < frames; ++k)
            t.places[k].z -= std::min(float(k) * dt, 1.0f) * speed;   // rolls for a second
        return t;
    };
    // The target ball and boule 1 in play, every other boule in the hand.
    auto inPlay = [&]() {
        std::vector<Track> tracks;
        for (size_t i = 0; i < balls.size(); ++i)
            tracks.push_back(lying(i, i <= 1 ? CBall::STATE_LAUNCHED : CBall::STATE_NONE));
        return tracks;
    };
    struct Case {
        const char* what;
        const char* why;   // part of the reason; null: taken
        std::vector<Track> tracks;
        std::vector<SentSound> sounds;
        bool wall = false;
        uint32_t played = frames;   // frames played when taken
        size_t kept = SIZE_MAX;     // sounds kept when taken; all of them by default
    };
    std::vector<Case> cases;

    {
        // Six boules circling the target ball at 4 m/s: they move as balls
        // of a throw can (what the receiver hears of them is held apart).
        Case c{"five boules circling the target ball at 4 m/s for 31 s", nullptr, inPlay(), {}};
        for (size_t i = 1; i <= 5; ++i) {
            c.tracks[i] = lying(i, CBall::STATE_LAUNCHED);
            for (uint32_t k = 0; k < frames; ++k) {
                const float a = 8.0f * float(k) * dt + float(i);   // 4 m/s on a 0.5 m circle
                c.tracks[i].places[k] = pig + Ogre::Vector3(0.5f * std::cos(a), 0.01f, 0.5f * std::sin(a));
            }
        }
        cases.push_back(c);
    }
    {
        Case c{"a boule shown moving before it is thrown", "a ball not thrown moves", inPlay(), {}};
        c.tracks[2] = rolling(2, 3.0f);
        c.tracks[2].state = CBall::STATE_NONE;
        cases.push_back(c);
    }
    {
        Case c{"a boule out of play moving hidden", "a ball out of play moves", inPlay(), {}};
        c.tracks[1] = rolling(1, 3.0f);
        c.tracks[1].state = CBall::STATE_OUT;
        c.tracks[1].shown.assign(frames, 0);
        cases.push_back(c);
    }
    {
        Case c{"this throw's boule, not seen thrown before", nullptr, inPlay(), {}};
        c.tracks[5] = rolling(5, 3.0f);
        c.played = 8 + 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;   // rolled to frame 8
        cases.push_back(c);
    }
    {
        Case c{"the other side's waiting boule claimed thrown and rolled into play",
               "has not seen thrown is claimed in play", inPlay(), {}};
        c.tracks[6] = rolling(6, 1.0f);
        cases.push_back(c);
    }
    {
        Case c{"the other side's waiting boule claimed thrown where it stands",
               "has not seen thrown is claimed in play", inPlay(), {}};
        c.tracks[6].state = CBall::STATE_LAUNCHED;
        cases.push_back(c);
    }
    {
        // 30 s into the throw a fall may be fast; a rise is not.
        Case c{"a boule lifted 10 m in one frame late in the body", "faster than a throw can", inPlay(), {}};
        for (uint32_t k = 235; k < frames; ++k)
            c.tracks[1].places[k].y += 10.0f;
        cases.push_back(c);
    }
    {
        Case c{"a boule falling 10 m in one frame late in the body", nullptr, inPlay(), {}};
        for (uint32_t k = 0; k < 235; ++k)
            c.tracks[1].places[k].y += 10.0f;
        cases.push_back(c);
    }
    {
        Case c{"a boule whose final place is 3 m off its last frame", "final place is not where its last frame",
               inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.tracks[1].finalOff = Ogre::Vector3(3.0f, 0.0f, 0.0f);
        cases.push_back(c);
    }
    {
        // A body of an older build of ours: its last sample lay up to a
        // sample before the throw's end, and the throw's last move, a ball
        // knocked out of play by one arriving at 4 m/s, came after it.
        Case c{"the target ball knocked out past the last frame by a boule arriving there", nullptr, inPlay(), {}};
        for (uint32_t k = 0; k < frames; ++k)
            c.tracks[1].places[k] =
                pig + Ogre::Vector3(0.0f, 0.01f, 0.06f + 4.0f * dt * float(std::min(frames - 1 - k, 3u)));
        c.tracks[0].state = CBall::STATE_OUT;
        c.tracks[0].finalOff = Ogre::Vector3(0.0f, 0.0f, -0.5f);
        cases.push_back(c);
    }
    {
        // Further than the arriving boule could send it in a sample.
        Case c{"the target ball 3 m past the last frame, a boule arriving there",
               "final place is not where its last frame", cases.back().tracks, {}};
        c.tracks[0].finalOff = Ogre::Vector3(0.0f, 0.0f, -3.0f);
        cases.push_back(c);
    }
    {
        Case c{"a boule whose final place is 4 km below its last frame", "final place is not where its last frame",
               inPlay(), {}};
        c.tracks[1].finalOff = Ogre::Vector3(0.0f, -4000.0f, 0.0f);
        cases.push_back(c);
    }
    {
        Case c{"a boule leaving at 60 m/s", "faster than a throw can", inPlay(), {}};
        c.tracks[1] = rolling(1, 60.0f);
        cases.push_back(c);
    }
    {
        Case c{"a boule one frame away across the venue", "faster than a throw can", inPlay(), {}};
        c.tracks[1].places[100] = Ogre::Vector3(9.0f, 0.04f, -9.0f);
        cases.push_back(c);
    }
    {
        // 122 knocks of gain 1 every 250 ms while boule 1 is the only boule in play.
        // Left out: nothing shows their cause.
        Case c{"knocks of the only boule in play", nullptr, inPlay(), {}};
        c.tracks[1] = rolling(1, 0.5f);
        for (uint32_t k = 0; k < 4; ++k)
            c.sounds.push_back({k * 250, ReplaySound::BALL, 1, 1.0f, 1.0f});
        c.played = 8 + 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;
        c.kept = 0;
        cases.push_back(c);
    }
    {
        Case c{"a knock of the target ball", "a knock of a ball that is not a boule", inPlay(), {}};
        c.tracks[0] = rolling(0, 2.0f);
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({500, ReplaySound::BALL, 0, 1.0f, 1.0f});
        cases.push_back(c);
    }
    {
        Case c{"a wall impact in a match venue", "a wall sound in a venue without a wall", inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({500, ReplaySound::WALL, 1, 0.5f, 1.0f});
        cases.push_back(c);
    }
    {
        // Thin evidence, not a lie: the sound is left out, the throw taken.
        Case c{"a landing of a boule standing still", nullptr, inPlay(), {}};
        c.tracks[1] = rolling(1, 2.0f);
        c.sounds.push_back({2000, ReplaySound::GROUND, 1, 0.9f, 1.0f});   // at rest since 1 s
        c.played = 8 + 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;
        c.kept = 0;
        cases.push_back(c);
    }
    {
        Case c{"a still body of 31 s", nullptr, inPlay(), {}};
        c.played = 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;
        cases.push_back(c);
    }
    {
        // What the game makes: a boule thrown comes down onto the ground
        // by frame 2 and rolls into a lying one, which rolls on to the
        // training wall; a landing, the knock heard at both, the wall.
        Case c{"a landing, a knock and a wall sound on the training ground", nullptr, inPlay(), {}};
        const Ogre::Vector3 lying = c.tracks[2].places[0];
        c.tracks[2].state = CBall::STATE_LAUNCHED;
        c.tracks[2].shown.assign(frames, 1);
        const float meet = 2.0f * BallsRest::kBallRadius;
        for (uint32_t k = 0; k < frames; ++k) {
            const float t = float(k) * dt;
            Ogre::Vector3& thrown = c.tracks[1].places[k];
            thrown = lying + Ogre::Vector3(0.0f, 0.0f, meet + 2.0f * std::max(0.0f, 0.768f - t));
            thrown.y += std::max(0.0f, 1.0f - 4.0f * t);   // down by frame 2
            c.tracks[2].places[k].z -= 2.0f * std::min(std::max(0.0f, t - 0.768f), 0.5f);
        }
        c.sounds = {{256, ReplaySound::GROUND, 1, 0.9f, 1.0f},
                    {768, ReplaySound::BALL, 1, 1.0f, 1.0f},
                    {768, ReplaySound::BALL, 2, 0.5f, 1.0f},
                    {1150, ReplaySound::WALL, 2, 0.5f, 1.0f}};
        c.wall = true;
        c.played = 10 + 1 + (BallsRest::kRestHoldMs + spacing - 1) / spacing;   // rolled to frame 10
        cases.push_back(c);
    }
    {
        // The fastest launch, a head-on shot that sends the target ball off
        // at twice that, and a boule that leaves the venue and falls until
        // the settle limit.
        Case c{"the fastest shot, its struck target ball, a fall of 30 s", nullptr, inPlay(), {}};
        for (uint32_t k = 0; k < frames; ++k) {
            const float t = float(k) * dt;
            c.tracks[1].places[k] = Ogre::Vector3(1.0f, 1.2f, 12.0f - kTopLaunch * std::min(t, 0.5f));
            if (t > 0.5f)
                c.tracks[1].places[k].y -= 0.5f * kGravity * (t - 0.5f) * (t - 0.5f);
            c.tracks[0].places[k].z -= 2.0f * kTopLaunch * std::max(0.0f, std::min(t, 0.6f) - 0.5f);
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mReplay.SetVenueWall(c.wall);
        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt((uint32_t(spacing / CReplayMgr::PERIOD_MS - 1) << 16) | frames);
        for (size_t i = 0; i < balls.size(); ++i)
            WriteTrack(sent, uint8_t(i), names[i], c.tracks[i].state, c.tracks[i].places, c.tracks[i].shown,
                       c.tracks[i].finalOff);
        if (!c.sounds.empty())
            WriteSounds(sent, c.sounds);
        CObjnet in;
        Received(sent, in);
        std::string why;
        const bool taken = mReplay.CheckPositionsBody(in, &why);
        if (c.why) {
            EXPECT_FALSE(taken);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(mReplay.UnserializePositions(in), 0u);
            continue;
        }
        ASSERT_TRUE(taken) << why;
        EXPECT_EQ(mReplay.UnserializePositions(in), c.played);
        EXPECT_EQ(mReplay.mDuration, c.played * spacing);
        EXPECT_EQ(mReplay.Sounds().size(), c.kept == SIZE_MAX ? c.sounds.size() : c.kept);
    }
}

// What a throw makes is taken whole, as the thrower's listeners played it;
// what the game never plays is left out, not refused (the rest of the throw
// is still the thrower's): one ball's knocks 50 ms apart or closer, more at
// once than two of the loudest impacts, more within a sample's length than
// three (128 full knocks at one moment play as two).
TEST_F(ReplayTest, APeersSoundsComeNoOftenerThanTheGameMakesThem)
{
    const std::vector<CKEMSceneNode*> balls = {AddBall("boule x", 0), AddBall("boule y", 0), AddBall("boule z", 0)};
    SetUpMatch(mReplay, balls);
    std::vector<SentSound> flood;
    for (uint32_t k = 0; k < CReplayMgr::MAX_SOUNDS; ++k)
        flood.push_back({100, 1, uint8_t(k % 3), 1.0f, 1.0f});
    // A shot into a cluster at 60 frames a second: the striker's knock, the
    // struck balls' knocks on the next ones and their landings, eight
    // impacts within 150 ms summing 2.17, past two loudest.
    const std::vector<SentSound> shot = {{500, 1, 0, 0.62f, 1.0f},  {517, 1, 1, 0.31f, 0.9f},
                                         {533, 0, 0, 0.2f, 0.8f},   {550, 1, 2, 0.33f, 0.9f},
                                         {583, 1, 1, 0.25f, 0.9f},  {600, 0, 2, 0.21f, 0.8f},
                                         {633, 1, 0, 0.05f, 0.9f},  {650, 0, 1, 0.2f, 0.8f}};
    std::vector<std::pair<uint32_t, uint8_t>> wholeShot;
    for (const SentSound& s : shot)
        wholeShot.push_back({s.time, s.ball});
    struct Case {
        const char* what;
        std::vector<SentSound> sent;
        std::vector<std::pair<uint32_t, uint8_t>> kept;   // time, ball
    };
    const Case cases[] = {
        // Real throws: every sound kept.
        {"a knock heard at both balls, a landing, a later knock",
         {{100, 1, 0, 0.96f, 1.0f}, {100, 1, 1, 0.3f, 0.9f}, {350, 0, 2, 0.9f, 0.8f}, {500, 1, 0, 0.5f, 1.1f}},
         {{100, 0}, {100, 1}, {350, 2}, {500, 0}}},
        {"a landing, then a knock heard at both balls over the struck ball's landing",
         {{1188, 0, 1, 0.9f, 0.95f}, {1287, 1, 1, 0.336f, 0.9f}, {1287, 1, 0, 0.3f, 0.9f}, {1287, 0, 1, 0.203f, 0.8f}},
         {{1188, 1}, {1287, 1}, {1287, 0}, {1287, 1}}},
        {"a landing and its bounce two physics steps later",
         {{1023, 0, 1, 0.9f, 1.0f}, {1056, 0, 1, 0.42f, 0.85f}}, {{1023, 1}, {1056, 1}}},
        {"a shot into a cluster", shot, wholeShot},
        {"a full knock while a full knock and landing still play",
         {{100, 1, 0, 1.0f, 0.9f}, {200, 0, 1, 0.9f, 0.8f}, {300, 1, 2, 1.0f, 0.9f}, {360, 1, 2, 1.0f, 0.9f}},
         {{100, 0}, {200, 1}, {300, 2}, {360, 2}}},
        // What the game never plays: left out.
        {"a ball's knocks 20 ms apart",
         {{100, 1, 0, 1.0f, 1.0f}, {120, 1, 0, 1.0f, 1.0f}, {140, 1, 0, 1.0f, 1.0f}, {160, 1, 0, 1.0f, 1.0f}},
         {{100, 0}, {160, 0}}},
        {"128 knocks of every ball at one moment", flood, {{100, 0}, {100, 1}}},
        {"full landings of every ball three at once and every 60 ms",
         {{100, 0, 0, 0.9f, 0.8f}, {100, 0, 1, 0.9f, 0.8f}, {100, 0, 2, 0.9f, 0.8f}, {160, 0, 0, 0.9f, 0.8f},
          {220, 0, 1, 0.9f, 0.8f}, {280, 0, 2, 0.9f, 0.8f}, {360, 0, 0, 0.9f, 0.8f}},
         {{100, 0}, {100, 1}, {160, 0}, {360, 0}}},
        {"sounds out of order", {{400, 1, 0, 1.0f, 1.0f}, {100, 1, 0, 1.0f, 1.0f}, {110, 1, 0, 1.0f, 1.0f}},
         {{100, 0}, {400, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt(100);   // 1.6 s, every ball thrown, shown and rolling
        for (size_t i = 0; i < balls.size(); ++i)
            WriteRolling(sent, uint8_t(i), balls[i]->getName(), 100);
        WriteSounds(sent, c.sent);
        CObjnet in;
        Received(sent, in);
        ASSERT_EQ(mReplay.UnserializePositions(in), 100u);
        std::vector<std::pair<uint32_t, uint8_t>> kept;
        for (const ReplaySound& sound : mReplay.Sounds())
            kept.push_back({sound.time, sound.ball});
        EXPECT_EQ(kept, c.kept);
    }
}

// A body that leaves a ball of the match out is dropped whole: the recorder
// keeps the last whole body, so that what this machine sends for its own
// next throw still carries every ball, and the next whole body is taken.
TEST_F(ReplayTest, ABodyWithoutEveryBallIsDroppedAndLaterBodiesStayWhole)
{
    const std::vector<CKEMSceneNode*> balls = {AddBall("cochonnet", 0.5f), AddBall("boule 1", 1.0f),
                                               AddBall("boule 7", 2.0f)};
    SetUpMatch(mReplay, balls);
    auto receive = [&](const std::function<void(CObjnet&)>& write) {
        CObjnet sent;
        sent.Start(kTypeId);
        write(sent);
        CObjnet in;
        Received(sent, in);
        std::string why;
        const bool taken = mReplay.CheckPositionsBody(in, &why);
        mReplay.UnserializePositions(in);
        return taken ? std::string() : why;
    };
    auto namedInOwnBody = [&]() {
        CObjnet out;
        out.Start(kTypeId);
        mReplay.SerializePositions(out, Balls());
        CObjnet in;
        Received(out, in);
        std::vector<std::string> names;
        const uint32_t count = in.ReadUInt() & 0xFFFFu;
        while (in.HasMoreData() && !in.IsFailed()) {
            char name[CReplayMgr::NAME_SIZE];
            in.ReadByte();
            in.ReadStringInto(name, sizeof(name));
            for (int k = 0; k < 3; ++k)
                in.ReadInt();   // state, visible, physics
            for (uint32_t k = 0; k < 3 + count * 4; ++k)
                (k >= 3 && (k - 3) % 4 == 0) ? (void)in.ReadByte() : (void)in.ReadFloat();   // place, frames
            names.push_back(name);
        }
        return names;
    };
    const std::vector<std::string> all = {"cochonnet", "boule 1", "boule 7"};

    EXPECT_EQ(receive([&](CObjnet& out) { out.WriteUInt(1); WriteRest(out, balls, 0, 1); }), "");
    EXPECT_EQ(namedInOwnBody(), all);

    // A peer's body naming only "boule 7".
    const std::string why = receive([&](CObjnet& out) {
        out.WriteUInt(1);
        WriteBlock(out, 2, "boule 7", 1, Ogre::Vector3(3, 0, 0), {Ogre::Vector3(3, 0, 0)});
    });
    EXPECT_NE(why.find("ball 0 of the match is missing"), std::string::npos) << why;
    ASSERT_EQ(mReplay.mEntities.GetCount(), 3);
    EXPECT_EQ(namedInOwnBody(), all);

    // The next whole body is taken, and so are the ones after it.
    Move(balls[2], 4.0f);
    EXPECT_EQ(receive([&](CObjnet& out) { out.WriteUInt(2); WriteRest(out, balls, 0, 2); }), "");
    EXPECT_EQ(mReplay.mWriteIndex, 2u);
    EXPECT_EQ(namedInOwnBody(), all);
    int taken = 0;
    for (CReplayEntity* e = mReplay.mEntities.GetHead(); e; e = e->mNext)
        taken += e->mBallIndex == 2 && e->mRecvPosition.x == 4.0f;
    EXPECT_EQ(taken, 1);
}

// A peer's impact is played only where its frames show its cause, as the
// game's own listener plays it: a knock where two boules in play come
// within touching distance around its moment, at a level their closing
// speed gives; a landing where its ball comes down, at a level its speed
// gives. What shows no cause is left out; the rest of the throw plays, to
// the rest the game judges as its own (a boule creeping a hair a frame
// touching nothing is at rest). Frames 16 ms apart, the shipped levels.
TEST_F(ReplayTest, APeersImpactIsPlayedOnlyWhereItsFramesShowItsCause)
{
    const std::vector<std::string> names = {"cochonnet", "boule 1", "boule 2", "boule 3",
                                            "boule 7",   "boule 8", "boule 9"};
    std::vector<CKEMSceneNode*> balls;
    for (size_t i = 0; i < names.size(); ++i)
        balls.push_back(AddBall(names[i], float(i)));
    SetUpMatch(mReplay, balls);
    ShippedSpeedRanges(true);
    const uint32_t spacing = CReplayMgr::PERIOD_MS;
    const float dt = spacing / 1000.0f;
    const uint32_t rest = (BallsRest::kRestHoldMs + spacing - 1) / spacing;
    const float r = BallsRest::kBallRadius;

    struct Case {
        const char* what;
        uint32_t frames;
        std::vector<std::vector<Ogre::Vector3>> tracks;   // every ball, every frame
        std::vector<SentSound> sounds;
        size_t kept;       // sounds played
        uint32_t played;   // frames played
    };
    // Every ball thrown and lying 1 m apart along x, the target ball at 0.
    auto lying = [&](uint32_t frames) {
        std::vector<std::vector<Ogre::Vector3>> tracks;
        for (size_t i = 0; i < balls.size(); ++i)
            tracks.emplace_back(frames, Ogre::Vector3(float(i), i == 0 ? 0.015f : r, 0.0f));
        return tracks;
    };
    // Boule 1 creeps 0.1 mm a frame over all of the case's frames, with a
    // full knock every 85 ms.
    auto creep = [](Case& c) {
        for (uint32_t k = 0; k < c.frames; ++k)
            c.tracks[1][k].z = 0.0001f * float(k);
        for (uint32_t k = 0; k < CReplayMgr::MAX_SOUNDS; ++k)
            c.sounds.push_back({k * 85, ReplaySound::BALL, 1, 1.0f, 1.0f});
    };
    std::vector<Case> cases;
    {
        // Boule 1 creeps 0.1 mm a frame for 11 s, 0.7 m from boule 2 and
        // touching nothing, with 128 full knocks.
        Case c{"a creeping boule's knocks", 688, lying(688), {}, 0, 1 + rest};
        c.tracks[2].assign(688, Ogre::Vector3(1.0f + 0.7f + 2.0f * r, r, 0.0f));
        creep(c);
        cases.push_back(c);
    }
    {
        // The same creep with boule 2 touching boule 1 all along: evenly
        // over seconds, not one game frame, so the creep's speed bounds the
        // knocks, far below full ones (it moves as the game judges a ball
        // moving while it touches, 342 frames).
        Case c{"a creeping boule's full knocks against the boule it touches", 688, lying(688), {}, 0, 342};
        c.tracks[2].assign(688, Ogre::Vector3(1.0f + 2.0f * r, r, 0.0f));
        creep(c);
        cases.push_back(c);
    }
    {
        // Boule 1 thrown over the others, 1 m and more beside its path,
        // with 15 full knocks in flight.
        Case c{"knocks in flight with no boule within reach", 120, lying(120), {}, 0, 120};
        for (uint32_t k = 0; k < 120; ++k) {
            const float t = float(k) * dt;
            c.tracks[1][k] = Ogre::Vector3(2.0f, 1.0f + 5.0f * t - 0.5f * kGravity * t * t, 8.0f - 8.0f * t);
        }
        for (uint32_t k = 0; k < 15; ++k)
            c.sounds.push_back({100 + k * 60, ReplaySound::BALL, 1, 1.0f, 1.0f});
        cases.push_back(c);
    }
    {
        Case c{"a landing of a boule rolling on flat ground", 60, lying(60), {}, 0, 60};
        for (uint32_t k = 0; k < 60; ++k) {
            const float t = float(k) * dt;
            c.tracks[1][k].z = -3.0f * t + 2.0f * t * t;   // slowing down, frame by frame
        }
        c.sounds.push_back({400, ReplaySound::GROUND, 1, 0.5f, 0.9f});
        cases.push_back(c);
    }
    {
        // Boule 1 drops 10 cm (1.4 m/s) and rolls on, slowing, into boule 2
        // at 0.4 m/s: a full landing and a full knock are louder than that.
        Case c{"a full landing and knock of a slow boule", 60, lying(60), {}, 0, 60};
        for (uint32_t k = 0; k < 60; ++k) {
            const float t = float(k) * dt, u = std::min(t, 0.5f);
            c.tracks[1][k] = Ogre::Vector3(2.0f - 2.0f * r, r + std::max(0.0f, 0.1f - 4.9f * t * t),
                                           0.25f - 0.7f * u + 0.4f * u * u);
        }
        c.sounds = {{144, ReplaySound::GROUND, 1, 0.9f, 1.0f}, {496, ReplaySound::BALL, 1, 1.0f, 1.1f}};
        cases.push_back(c);
    }
    {
        // Boule 1 thrown low past boule 2 at 10 m/s, 0.45 m beside it at the
        // nearest, its samples on game frames of 33 ms (in pairs on one
        // line), full knocks as it passes: its path never comes within
        // touching distance.
        Case c{"knocks of a boule passing 0.45 m from another at speed", 60, lying(60), {}, 0, 60};
        auto pass = [&](float t) { return Ogre::Vector3(2.0f + 0.45f + 2.0f * r, r + 0.1f, 3.0f - 10.0f * t); };
        for (uint32_t k = 0; k < 60; ++k) {
            // Each sample between the poses of the 33 ms game frame it lies in.
            const uint32_t ms = k * spacing, start = ms / 33 * 33;
            const float u = float(ms - start) / 33.0f;
            c.tracks[1][k] = pass(start / 1000.0f) + (pass((start + 33) / 1000.0f) - pass(start / 1000.0f)) * u;
        }
        for (uint32_t k = 0; k < 5; ++k)
            c.sounds.push_back({240 + k * 20, ReplaySound::BALL, 1, 1.0f, 1.1f});
        cases.push_back(c);
    }
    {
        // Boule 2 lies still against boule 1, which rolls slowly along it:
        // the faint grazing click heard at boule 2 has its cause in boule
        // 1's motion.
        Case c{"a faint click of a boule lying still against a rolling one", 60, lying(60), {}, 1, 60};
        for (uint32_t k = 0; k < 60; ++k)
            c.tracks[1][k] = Ogre::Vector3(2.0f - 2.0f * r, r, 0.1f - 0.2f * float(k) * dt);
        c.sounds.push_back({320, ReplaySound::BALL, 2, 0.0155f, 0.9f});
        cases.push_back(c);
    }
    {
        // A cradle: boule 1 rolls at 4 m/s into boule 2, lying against
        // boule 3; boule 1 stops there, boule 2 hops a hair within one
        // sample (out of sight of its mean speed) and lands as boule 3
        // leaves at 3.5 m/s. The middle boule's quiet knock and landing are
        // the striker's speed passed on.
        Case c{"a cradle's middle boule, struck and stopped within a sample", 60, lying(60), {}, 3, 60};
        const float meet = 0.4f;
        for (uint32_t k = 0; k < 60; ++k) {
            const float t = float(k) * dt;
            c.tracks[2][k] = Ogre::Vector3(2.0f, r, 0.0f);
            c.tracks[1][k] = Ogre::Vector3(2.0f, r, 2.0f * r + 4.0f * std::max(0.0f, meet - t));
            c.tracks[3][k] = Ogre::Vector3(2.0f, r, -2.0f * r - 3.5f * std::max(0.0f, t - meet));
        }
        c.tracks[2][26].y += 0.002f;   // the hop, seen in one sample
        c.tracks[2][26].z -= 0.001f;
        c.tracks[2][27].z -= 0.001f;
        c.tracks[3][25].z -= 0.0001f;
        c.sounds = {{400, ReplaySound::BALL, 1, 0.66f, 1.0f},
                    {401, ReplaySound::BALL, 2, 0.32f, 0.9f},
                    {416, ReplaySound::GROUND, 2, 0.41f, 0.9f}};
        cases.push_back(c);
    }
    {
        // What the game makes: boule 1 lobbed down onto the ground at
        // 4.5 m/s, rolling at 4.5 m/s into boule 2, which rolls on; a full
        // landing, the full knock heard at both boules, boule 2's landing
        // after a hop.
        Case c{"a lob, its landing and a full knock", 80, lying(80), {}, 4, 0};
        const float land = 0.2f, meet = land + 0.5f;
        for (uint32_t k = 0; k < 80; ++k) {
            const float t = float(k) * dt;
            Ogre::Vector3& thrown = c.tracks[1][k];
            thrown = Ogre::Vector3(2.0f, r + 4.5f * std::max(0.0f, land - t), 2.0f * r + 4.5f * std::max(0.0f, meet - t));
            c.tracks[2][k].z = -4.0f * std::max(0.0f, t - meet);
            c.tracks[2][k].y = r + std::max(0.0f, 0.02f - 2.0f * std::fabs(t - meet - 0.05f));
        }
        c.sounds = {{208, ReplaySound::GROUND, 1, 0.9f, 1.0f},
                    {704, ReplaySound::BALL, 1, 1.0f, 1.1f},
                    {704, ReplaySound::BALL, 2, 1.0f, 1.1f},
                    {768, ReplaySound::GROUND, 2, 0.5f, 0.9f}};
        c.played = 80;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObjnet sent;
        sent.Start(kTypeId);
        sent.WriteUInt(c.frames);
        for (size_t i = 0; i < balls.size(); ++i)
            WriteTrack(sent, uint8_t(i), names[i], CBall::STATE_LAUNCHED, c.tracks[i],
                       std::vector<uint8_t>(c.frames, 1));
        WriteSounds(sent, c.sounds);
        CObjnet in;
        Received(sent, in);
        std::string why;
        ASSERT_TRUE(mReplay.CheckPositionsBody(in, &why)) << why;
        EXPECT_EQ(mReplay.UnserializePositions(in), c.played);
        EXPECT_EQ(mReplay.Sounds().size(), c.kept);
        std::printf("%s: %zu of %zu sounds kept, %u ms replayed\n", c.what, mReplay.Sounds().size(), c.sounds.size(),
                    mReplay.mDuration);
    }
}

}  // namespace
