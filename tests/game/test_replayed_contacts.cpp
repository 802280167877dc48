// A throw shown from its recorded places (a LAN peer's throw) sounds as the
// throw simulated on the thrower's machine: the landings and knocks the
// thrower heard, and the roll read off the places, through the same
// listeners, at the same levels -- also from frames further apart.
#include "VenueBallsScene.h"
#include "ReplayedContacts.h"

#include <CPhysicMgr.h>
#include <DefaultContextSound.h>
#include <TuningParameters.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Heard {
    std::string name;
    float gain, pitch;
    size_t frame;
};

size_t gFrame = 0;

class EarListener : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char* name, float gain, float pitch, const Ogre::Vector3&) override
    {
        heard.push_back({name, gain, pitch, gFrame});
    }
    void UpdateRollingSound(bool on, float gain, float, const Ogre::Vector3&) override
    {
        rolling = on;
        rollGain = on ? gain : 0.0f;
    }

    std::vector<Heard> heard;
    bool rolling = false;
    float rollGain = 0.0f;
};

// What the balls' listeners heard of one throw, frame by frame.
struct Hearing {
    std::vector<std::vector<bool>> rolling;   // [frame][ball]
    std::vector<std::vector<Heard>> heard;    // [ball]
};

uint32_t gNow = 1000;
uint32_t Clock() { return gNow; }

class ReplayedContactsTest : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        HalSetTimeSource(&Clock);
        for (auto& ball : mBalls) {
            mEars.emplace_back(new EarListener(ball.get()));
            ball->GetNode()->SetContactListener(mEars.back().get());
        }
    }
    void TearDown() override
    {
        HalSetTimeSource(nullptr);
        gTimer.mCurrentClock = 0;
        VenueBallsScene::TearDown();
        mEars.clear();
    }
    void ClearEars()
    {
        for (auto& ear : mEars) {
            ear->heard.clear();
            ear->rolling = false;
        }
    }
    std::vector<bool> Rolling() const
    {
        std::vector<bool> on;
        for (auto& ear : mEars)
            on.push_back(ear->rolling);
        return on;
    }
    Hearing Heard() const
    {
        Hearing h;
        for (auto& ear : mEars)
            h.heard.push_back(ear->heard);
        return h;
    }
    std::vector<CKEMSceneNode*> Nodes() const
    {
        std::vector<CKEMSceneNode*> nodes;
        for (auto& ball : mBalls)
            nodes.push_back(ball->GetNode());
        return nodes;
    }

    // The thrower's machine: a boule thrown from 8 m toward a boule lying at
    // 2.5 m, simulated to rest; every frame's places are kept as the replay
    // recorder keeps them.
    Hearing Throw(std::vector<ReplayedContacts::Track>& tracks, std::vector<float>& speeds)
    {
        const float h = HAUTEUR_BOULE_INITIALE_MOYENNE_POINTE;
        Put(2, Ogre::Vector3(0.0f, 0.0375f, 2.5f));
        CBall* thrown = Put(1, Ogre::Vector3(0.0f, h, 8.0f));
        thrown->mEffect = CBall::EFFECT_NONE;
        thrown->Launch(20.0f, 6.5f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
        tracks.assign(mBalls.size(), {});
        Hearing hearing;
        for (int frame = 0; frame < 900; ++frame) {
            gFrame = size_t(frame);
            for (size_t b = 0; b < mBalls.size(); ++b)
                tracks[b].push_back(mBalls[b]->GetWorldPosition());
            speeds.push_back(Body(thrown)->getLinearVelocity().length());
            hearing.rolling.push_back(Rolling());
            if (frame > 10 && !AnyMoving())
                break;
            Frame(kFrameS);
            gNow += 17;
            gTimer.mCurrentClock = gNow;
        }
        const Hearing heard = Heard();
        hearing.heard = heard.heard;
        return hearing;
    }

    // Another machine: the balls out of the physics, moved along the places
    // frame by frame (every `every`-th kept, played 16 ms apart), with the
    // impacts the thrower heard.
    Hearing Replay(const std::vector<ReplayedContacts::Track>& all, size_t every, const Hearing& thrower)
    {
        ClearEars();
        std::vector<ReplayedContacts::Track> tracks(all.size());
        std::vector<uint32_t> times;
        for (size_t f = 0; f < all[0].size(); f += every) {
            times.push_back(uint32_t(times.size()) * 16);
            for (size_t b = 0; b < all.size(); ++b)
                tracks[b].push_back(all[b][f]);
        }
        for (size_t b = 0; b < mBalls.size(); ++b) {
            SetNodeWorldPosition(mBalls[b]->GetNode(), tracks[b][0]);
            gPhysicMgr.RemoveObject(Body(mBalls[b].get()));
        }
        std::vector<ReplaySound> sounds;
        for (size_t b = 0; b < thrower.heard.size(); ++b) {
            for (const auto& h : thrower.heard[b]) {
                const ReplaySound::Kind kind = h.name == HitBall   ? ReplaySound::BALL
                                               : h.name == HitWall ? ReplaySound::WALL
                                                                   : ReplaySound::GROUND;
                sounds.push_back({uint32_t(h.frame / every) * 16, kind, uint8_t(b), h.gain, h.pitch});
            }
        }
        ReplayedContacts contacts;
        contacts.Start(Nodes(), tracks, times, mTerrain, 9.81f, sounds);
        Hearing hearing;
        for (size_t f = 0; f < times.size(); ++f) {
            gFrame = f * every;
            contacts.Play(times[f]);
            gNow += 16;
            gTimer.mCurrentClock = gNow;
            for (size_t b = 0; b < mBalls.size(); ++b)
                SetNodeWorldPosition(mBalls[b]->GetNode(), tracks[b][f]);
            hearing.rolling.push_back(Rolling());
        }
        contacts.Finish();
        const Hearing heard = Heard();
        hearing.heard = heard.heard;
        return hearing;
    }

    std::vector<std::unique_ptr<EarListener>> mEars;
};

float First(const std::vector<Heard>& heard, const char* name)
{
    for (const Heard& h : heard)
        if (h.name == name)
            return h.gain;
    return -1.0f;
}

TEST_F(ReplayedContactsTest, AThrowShownFromItsPlacesSoundsAsTheSimulatedThrow)
{
    std::vector<ReplayedContacts::Track> tracks;
    std::vector<float> speeds;
    const Hearing thrower = Throw(tracks, speeds);
    const size_t frames = tracks[0].size();
    ASSERT_LT(frames, 900u) << "the balls did not come to rest";
    // The throw did what the test is about: landed, rolled, knocked.
    const float landing = First(thrower.heard[1], HitGround);
    ASSERT_GT(landing, 0.0f) << "the thrown ball was not heard landing";
    const float knock = First(thrower.heard[1], HitBall);
    ASSERT_GT(knock, 0.0f) << "the thrown ball did not reach the lying one";
    EXPECT_TRUE(thrower.heard[0].empty());

    // Every frame as taken, and one in six (a thrower at 10 frames a second
    // played at the replay's 16 ms).
    for (size_t every : {size_t(1), size_t(6)}) {
        SCOPED_TRACE(testing::Message() << "one frame in " << every);
        const Hearing shown = Replay(tracks, every, thrower);
        EXPECT_TRUE(shown.heard[0].empty()) << "the target ball is silent";
        // The thrower's landings and knocks, each at its moment of the throw
        // and its level, and nothing else.
        for (size_t b = 0; b < mBalls.size(); ++b) {
            ASSERT_EQ(shown.heard[b].size(), thrower.heard[b].size()) << "ball " << b;
            for (size_t i = 0; i < shown.heard[b].size(); ++i) {
                EXPECT_EQ(shown.heard[b][i].name, thrower.heard[b][i].name);
                EXPECT_FLOAT_EQ(shown.heard[b][i].gain, thrower.heard[b][i].gain);
                EXPECT_LT(thrower.heard[b][i].frame - shown.heard[b][i].frame, every) << "ball " << b << " impact " << i;
            }
        }
        // Rolling while the ball rolls on the ground at a good pace, and
        // silent once all lie still.
        int rolled = 0, heard = 0;
        for (size_t f = 0; f < shown.rolling.size(); ++f) {
            const size_t at = f * every;
            if (!thrower.rolling[at][1] || speeds[at] < 0.3f)
                continue;
            ++rolled;
            heard += shown.rolling[f][1];
        }
        ASSERT_GT(rolled, 0);
        EXPECT_GE(heard, rolled * 9 / 10) << heard << " of " << rolled << " frames";
        EXPECT_FALSE(shown.rolling.back()[1]);
        EXPECT_FALSE(shown.rolling.back()[2]);
        EXPECT_FALSE(mEars[1]->rolling || mEars[2]->rolling) << "a roll outlived the replay";
    }
}

// A frame that comes after a stall brings every sound due since: started
// together they would sum far above what the thrower heard at any moment.
// The pace on their moments keeps what the thrower kept; of those, one whose
// sample would be over is not started late, and what starts at once stays
// within twice the loudest: the rest starts as room comes, in later frames.
TEST_F(ReplayedContactsTest, AStalledFrameStartsNoMoreTogetherThanTheThrowerHeard)
{
    std::vector<ReplayedContacts::Track> tracks;
    for (auto& ball : mBalls) {
        Ogre::Vector3 at;
        ball->GetNode()->GetPosition(at, 2);
        tracks.push_back({at, at});
        gPhysicMgr.RemoveObject(Body(ball.get()));
    }
    // A knock over a landing of ball 1 every 100 ms for two seconds.
    std::vector<ReplaySound> sounds;
    for (uint32_t t = 0; t < 2000; t += 100) {
        sounds.push_back({t, ReplaySound::BALL, 1, 1.0f, 0.9f});
        sounds.push_back({t, ReplaySound::GROUND, 1, 0.9f, 0.8f});
    }
    ClearEars();
    ReplayedContacts contacts;
    contacts.Start(Nodes(), tracks, {0, 2000}, mTerrain, 9.81f, sounds);
    contacts.Play(2000);   // the whole stream in one frame
    float together = 0.0f;
    for (const auto& h : mEars[1]->heard)
        together += h.gain;
    EXPECT_LE(together, ImpactPace::AT_ONCE_GAINS * ImpactPace::Loudest() * CPhysicBallListener::LEVEL_SLACK);
    EXPECT_LE(mEars[1]->heard.size(), 4u) << "sounds over by now were started";
    EXPECT_GT(together, 0.0f);
    // The next frame, past the at-once span, starts what waited for room.
    const size_t first = mEars[1]->heard.size();
    contacts.Play(2000 + ImpactPace::AT_ONCE_MS);
    EXPECT_GT(mEars[1]->heard.size(), first) << "a sound kept by the pace was lost to the stall";
    contacts.Finish();
}

// Six boules circling the target ball at 4 m/s, as a hostile peer's places
// show them: each would roll at the family's top gain, six together far
// past anything the game plays at once. The rolls heard together stay
// within two full impacts, with an impact still sounding counted first.
TEST_F(ReplayedContactsTest, RollsReadOffThePlacesStayWithinWhatTheGamePlaysTogether)
{
    const Ogre::Vector3 pig(0.0f, 0.0375f, 0.0f);
    std::vector<ReplayedContacts::Track> tracks(mBalls.size());
    std::vector<uint32_t> times;
    for (uint32_t f = 0; f < 125; ++f) {
        times.push_back(f * 16);
        tracks[0].push_back(pig);
        for (size_t b = 1; b < mBalls.size(); ++b) {
            const float a = 8.0f * float(f) * 0.016f + float(b);   // 4 m/s on a 0.5 m circle
            tracks[b].push_back(pig + Ogre::Vector3(0.5f * std::cos(a), 0.0f, 0.5f * std::sin(a)));
        }
    }
    for (auto& ball : mBalls)
        gPhysicMgr.RemoveObject(Body(ball.get()));
    struct Case {
        const char* what;
        std::vector<ReplaySound> sounds;
        float rolls;   // the rolls' gains together at most
    };
    const Case cases[] = {
        {"rolls alone", {}, 2.0f},
        {"a full knock still sounding", {{600, ReplaySound::BALL, 1, 1.0f, 1.0f}}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearEars();
        ReplayedContacts contacts;
        contacts.Start(Nodes(), tracks, times, mTerrain, 9.81f, c.sounds);
        float loudest = 0.0f, atKnock = 0.0f;
        for (size_t f = 0; f < times.size(); ++f) {
            contacts.Play(times[f]);
            for (size_t b = 0; b < mBalls.size(); ++b)
                SetNodeWorldPosition(mBalls[b]->GetNode(), tracks[b][f]);
            float together = 0.0f;
            for (auto& ear : mEars)
                together += ear->rollGain;
            loudest = std::max(loudest, together);
            if (!c.sounds.empty() && times[f] > 600 && times[f] < 600 + ImpactPace::OVERLAP_MS)
                atKnock = std::max(atKnock, together);
            gNow += 16;
            gTimer.mCurrentClock = gNow;
        }
        contacts.Finish();
        EXPECT_LE(loudest, 2.0f * CPhysicBallListener::LEVEL_SLACK);
        EXPECT_GE(loudest, RollGroundGainMax) << "no roll heard";
        if (!c.sounds.empty()) {
            EXPECT_LE(atKnock, c.rolls * CPhysicBallListener::LEVEL_SLACK);
        }
    }
}

// Places alone, without listeners: what is not a contact gives none, and a
// roll ends when its ball stops.
TEST(ReplayedContactsDerive, StillBallsAndBallsPassingApartMakeNoContact)
{
    using Track = ReplayedContacts::Track;
    const float r = 0.0375f;
    const Track still(40, Ogre::Vector3(1.0f, r, 2.0f));
    Track passing, crossing;
    for (int f = 0; f < 40; ++f) {
        passing.push_back(Ogre::Vector3(0.0f, r, 4.0f - 0.05f * std::min(f, 30)));   // 3 m/s, then still
        crossing.push_back(Ogre::Vector3(0.3f, r, 0.05f * std::min(f, 30)));         // the other way, 30 cm aside
    }
    struct Case {
        const char* what;
        std::vector<Track> tracks;
    } cases[] = {
        {"balls at rest", {still, still}},
        {"two balls rolling past each other", {passing, crossing, still}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ReplayedContacts::Event> last(c.tracks.size(), {0, ReplayedContacts::LEAVE, -1, {}});
        for (const ReplayedContacts::Event& e : ReplayedContacts::Derive(c.tracks, 0.016f, 9.81f)) {
            EXPECT_EQ(e.kind, ReplayedContacts::ROLL) << "frame " << e.frame << " ball " << e.ball;
            EXPECT_NE(c.tracks[size_t(e.ball)].front(), still.front()) << "a ball at rest rolls";
            last[size_t(e.ball)] = e;
        }
        for (size_t b = 0; b < c.tracks.size(); ++b) {
            if (last[b].ball < 0)
                continue;
            EXPECT_EQ(last[b].velocity, Ogre::Vector3::ZERO) << "ball " << b << "'s roll does not end";
            EXPECT_EQ(last[b].frame, 30u) << "ball " << b;
        }
    }
}

// A throw taken at 10 frames a second (played 16 ms apart) that lands on a
// ground sloping 2 % and rolls on down it: one landing, at the speed of the
// impact, though the ball never stops going down.
TEST(ReplayedContactsDerive, ALandingOnASlopeIsHeardOnceAtItsSpeed)
{
    const float r = 0.0375f, g = 9.81f, slope = 0.02f, h = 0.001f;
    auto ground = [&](float z) { return r + slope * (z - 8.0f); };
    Ogre::Vector3 p(0.0f, 0.6f, 8.0f), v(0.0f, 2.0f, -5.0f);
    ReplayedContacts::Track track;
    float impact = 0.0f;
    bool landed = false;
    for (int step = 0; step <= 4000; ++step) {
        if (step % 100 == 0)
            track.push_back(p);
        if (!landed) {
            v.y -= g * h;
            p += v * h;
            if (p.y <= ground(p.z)) {
                impact = v.length();
                landed = true;
                v = Ogre::Vector3(0.0f, 0.0f, v.z * 0.6f);
            }
        }
        if (landed) {
            v.z = std::min(0.0f, v.z + 1.0f * h);   // slows by 1 m/s²
            p.z += v.z * h;
            p.y = ground(p.z);
        }
    }
    ASSERT_TRUE(landed);
    const ReplayedContacts::Track still(track.size(), Ogre::Vector3(1.0f, r, 2.0f));
    int landings = 0;
    for (const ReplayedContacts::Event& e : ReplayedContacts::Derive({still, track}, 0.016f, g)) {
        EXPECT_EQ(e.ball, 1);
        if (e.kind != ReplayedContacts::LAND)
            continue;
        ++landings;
        EXPECT_NEAR(e.velocity.length(), impact, impact * 0.1f);
    }
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(ReplayedContacts::RealSpacing({still, track}, 0.016f, g), 0.1f, 0.005f);
}

// Two throws of a LAN match as the thrower sent them (10 frames a second,
// played 16 ms apart): each ball reaches the ground a few milliseconds
// before a frame, so the frame after its landing still falls a little.
TEST(ReplayedContactsDerive, ABallArrivingLateInAFrameIsHeardLandingOnce)
{
    struct Case {
        const char* what;
        std::vector<float> y;
        uint32_t landing;
    } cases[] = {
        {"a pointed ball",
         {1.1415f, 1.4351f, 1.6307f, 1.7281f, 1.7274f, 1.6287f, 1.4318f, 1.1369f, 0.7438f, 0.2526f, 0.0532f,
          0.0375f, 0.0375f, 0.0375f, 0.0375f, 0.0375f},
         9},
        {"a shot",
         {1.4879f, 1.4156f, 1.2452f, 0.9767f, 0.6101f, 0.1454f, 0.0607f, 0.0374f, 0.0375f, 0.0375f, 0.0375f, 0.0375f},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayedContacts::Track track;
        for (size_t f = 0; f < c.y.size(); ++f)   // 4.4 m/s on, then slowing to a stop
            track.push_back(Ogre::Vector3(0.0f, c.y[f], 0.44f * float(std::min<size_t>(f, 12)) -
                                                            0.01f * float(f > 12 ? f - 12 : 0)));
        const ReplayedContacts::Track still(track.size(), Ogre::Vector3(1.0f, 0.0375f, 2.0f));
        std::vector<uint32_t> landings;
        for (const ReplayedContacts::Event& e : ReplayedContacts::Derive({still, track}, 0.016f, 9.81f))
            if (e.kind == ReplayedContacts::LAND)
                landings.push_back(e.frame);
        EXPECT_EQ(landings, std::vector<uint32_t>{c.landing});
        EXPECT_NEAR(ReplayedContacts::RealSpacing({still, track}, 0.016f, 9.81f), 0.1f, 0.01f);
    }
}

}  // namespace
