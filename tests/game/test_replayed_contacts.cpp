// A throw shown from its recorded places (a LAN peer's throw) sounds as the
// throw simulated on the thrower's machine: the landings, knocks and rolls
// the thrower heard, through the same listeners, at the same moments and
// levels -- also from frames further apart.
#include "VenueBallsScene.h"
#include "ReplayedContacts.h"

#include <CPhysicMgr.h>
#include <DefaultContextSound.h>
#include <TuningParameters.h>
#include <Platform.h>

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

using Track = std::vector<Ogre::Vector3>;   // one ball's centre, frame by frame

// The rolls the thrower's listeners played, by frame.
struct RollHeard {
    size_t frame;
    ReplayRoll::Kind kind;
    const CKEMSceneNode* ball;
    float gain, pitch;
};
std::vector<RollHeard>* gRolls = nullptr;
void NoteRoll(const CKEMSceneNode* ball, ReplayRoll::Kind kind, float gain, float pitch, uint32_t)
{
    if (gRolls)
        gRolls->push_back({gFrame, kind, ball, gain, pitch});
}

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
    std::vector<RollHeard> rolls;
};

uint32_t gNow = 1000;
uint32_t Clock() { return gNow; }

class ReplayedContactsTest : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        HalSetTimeSource(&Clock);
        mSavedRollHook = CPhysicBallListener::sRollPlayed;
        CPhysicBallListener::sRollPlayed = &NoteRoll;
        for (auto& ball : mBalls) {
            mEars.emplace_back(new EarListener(ball.get()));
            ball->GetNode()->SetContactListener(mEars.back().get());
        }
    }
    void TearDown() override
    {
        CPhysicBallListener::sRollPlayed = mSavedRollHook;
        gRolls = nullptr;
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
    Hearing Throw(std::vector<Track>& tracks, std::vector<float>& speeds)
    {
        const float h = HAUTEUR_BOULE_INITIALE_MOYENNE_POINTE;
        Put(2, Ogre::Vector3(0.0f, 0.0375f, 2.5f));
        CBall* thrown = Put(1, Ogre::Vector3(0.0f, h, 8.0f));
        thrown->mEffect = CBall::EFFECT_NONE;
        thrown->Launch(20.0f, 6.5f, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
        tracks.assign(mBalls.size(), {});
        Hearing hearing;
        gRolls = &hearing.rolls;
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
        gRolls = nullptr;
        const Hearing heard = Heard();
        hearing.heard = heard.heard;
        return hearing;
    }

    // Another machine: the balls out of the physics, moved along the places
    // frame by frame (every `every`-th kept, played 16 ms apart), with the
    // impacts and rolls the thrower heard.
    Hearing Replay(const std::vector<Track>& all, size_t every, const Hearing& thrower)
    {
        ClearEars();
        std::vector<Track> tracks(all.size());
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
        std::vector<ReplayRoll> rolls;
        const std::vector<CKEMSceneNode*> nodes = Nodes();
        for (const RollHeard& r : thrower.rolls) {
            const auto ball = std::find(nodes.begin(), nodes.end(), r.ball);
            rolls.push_back({uint32_t(r.frame / every) * 16, uint8_t(r.kind), uint8_t(ball - nodes.begin()), r.gain,
                             r.pitch});
        }
        ReplayedContacts contacts;
        contacts.Start(Nodes(), sounds, rolls);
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
    void (*mSavedRollHook)(const CKEMSceneNode*, ReplayRoll::Kind, float, float, uint32_t) = nullptr;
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
    std::vector<Track> tracks;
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
        // Rolling exactly where the thrower's ball rolled: the changes of
        // the frames shown by then, and silent once all lie still.
        size_t rolled = 0;
        for (size_t f = 0; f < shown.rolling.size(); ++f) {
            const size_t at = std::min(every * (f + 1), thrower.rolling.size() - 1);
            EXPECT_EQ(shown.rolling[f], thrower.rolling[at]) << "frame " << f * every;
            rolled += thrower.rolling[at][1];
        }
        ASSERT_GT(rolled, 0u);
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
    for (auto& ball : mBalls)
        gPhysicMgr.RemoveObject(Body(ball.get()));
    // A knock over a landing of ball 1 every 100 ms for two seconds.
    std::vector<ReplaySound> sounds;
    for (uint32_t t = 0; t < 2000; t += 100) {
        sounds.push_back({t, ReplaySound::BALL, 1, 1.0f, 0.9f});
        sounds.push_back({t, ReplaySound::GROUND, 1, 0.9f, 0.8f});
    }
    ClearEars();
    ReplayedContacts contacts;
    contacts.Start(Nodes(), sounds, {});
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

std::vector<std::string> gLogged;
void Collect(const char* line) { gLogged.push_back(line); }

// Every sound of the record this machine does not start leaves one line
// naming its ball, its moment and why: a ball the physics moves here, a
// frame that came after its sample would have ended, a ball that went back
// to the physics while its sound waited for room after a long frame, and a
// replay that ends while a sound waits for room or before its moment.
TEST_F(ReplayedContactsTest, EverySoundNotStartedIsLoggedWithItsReason)
{
    struct Case {
        const char* what;
        std::vector<ReplaySound> sounds;
        std::vector<uint32_t> frames;   // replay ms of each frame
        size_t simulated;               // the ball given its physics back, before the last frame
        const char* why;
    };
    const uint32_t late = ImpactPace::OVERLAP_MS;
    const std::vector<Case> cases = {
        {"simulated here", {{100, ReplaySound::GROUND, 2, 0.9f, 0.8f}}, {0, 116}, 2, "simulated here"},
        {"a late frame", {{100, ReplaySound::GROUND, 2, 0.9f, 0.8f}}, {0, 100 + late}, 0, "came after"},
        {"waiting for room",
         {{100, ReplaySound::BALL, 1, 1.0f, 0.9f},
          {100, ReplaySound::GROUND, 1, 0.9f, 0.8f},
          {100 + ImpactPace::AT_ONCE_MS, ReplaySound::GROUND, 2, 0.9f, 0.8f}},
         {0, 100 + 2 * ImpactPace::AT_ONCE_MS, 100 + 3 * ImpactPace::AT_ONCE_MS},
         2,
         "simulated here"},
        // The replay's last frame, with no room yet for the third sound.
        {"waiting for room as the replay ends",
         {{100, ReplaySound::BALL, 1, 1.0f, 0.9f},
          {100, ReplaySound::GROUND, 1, 0.9f, 0.8f},
          {100 + ImpactPace::AT_ONCE_MS, ReplaySound::GROUND, 2, 0.9f, 0.8f}},
         {0, 100 + 2 * ImpactPace::AT_ONCE_MS},
         0,
         "waited for room"},
        {"a replay cut short", {{50, ReplaySound::GROUND, 1, 0.9f, 0.8f}, {300, ReplaySound::GROUND, 2, 0.9f, 0.8f}},
         {0, 100}, 0, "before its moment"},
    };
    PlatSetLogSink(&Collect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& ball : mBalls)
            gPhysicMgr.RemoveObject(Body(ball.get()));
        ClearEars();
        gLogged.clear();
        ReplayedContacts contacts;
        contacts.Start(Nodes(), c.sounds, {});
        for (size_t f = 0; f < c.frames.size(); ++f) {
            if (c.simulated && f + 1 == c.frames.size())
                gPhysicMgr.RegisterObject(Body(mBalls[c.simulated].get()));
            contacts.Play(c.frames[f]);
        }
        contacts.Finish();
        size_t heard = 0;
        for (auto& ear : mEars)
            heard += ear->heard.size();
        EXPECT_EQ(heard, c.sounds.size() - 1);
        ASSERT_EQ(gLogged.size(), 1u);
        EXPECT_NE(gLogged[0].find(mBalls[2]->GetNode()->getName()), std::string::npos) << gLogged[0];
        EXPECT_NE(gLogged[0].find(c.why), std::string::npos) << gLogged[0];
    }
    PlatSetLogSink(nullptr);
}

// A ball rolling to the line hops as it goes out: its record holds the hop,
// and the replay shows it hidden before the record's end comes. Its roll
// ends as the replay hides it, not a hop allowance later; a replay cut
// short ends every roll still heard.
TEST_F(ReplayedContactsTest, ARollEndsWithItsBallWhateverItsRecordSays)
{
    for (auto& ball : mBalls)
        gPhysicMgr.RemoveObject(Body(ball.get()));
    const std::vector<ReplayRoll> rolls = {
        {0, ReplayRoll::LEVEL, 1, 0.4f, 1.1f}, {0, ReplayRoll::LEVEL, 2, 0.3f, 1.0f},
        {100, ReplayRoll::LEVEL, 1, 0.3f, 1.0f}, {200, ReplayRoll::HOP, 1, 0.0f, 0.0f},
        {900, ReplayRoll::END, 1, 0.0f, 0.0f},
    };
    ClearEars();
    ReplayedContacts contacts;
    contacts.Start(Nodes(), {}, rolls);
    contacts.Play(150);
    EXPECT_TRUE(mEars[1]->rolling);
    EXPECT_FLOAT_EQ(mEars[1]->rollGain, 0.3f) << "the level recorded last";
    contacts.Play(216);
    EXPECT_TRUE(mEars[1]->rolling) << "a hop holds the roll";
    mBalls[1]->GetNode()->setToVisible(false);
    contacts.Play(232);
    EXPECT_FALSE(mEars[1]->rolling) << "a ball out of play still heard rolling";
    EXPECT_TRUE(mEars[2]->rolling);
    contacts.Finish();
    EXPECT_FALSE(mEars[2]->rolling) << "a roll outlived the replay";
}

}  // namespace
