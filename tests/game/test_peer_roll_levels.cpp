// Real throws on the Marseille ground with the balls' rolling nodes sounding
// (OpenAL Soft's null device): the thrower's listeners play and record each
// roll, the game's sender writes the body, a peer's door reads it, and the
// peer's replay plays the record through its own listeners and nodes. Each
// ball's roll is heard on the peer at the thrower's level, frame by frame,
// whatever the frames of either machine; a ball that goes out at the line,
// hopping or rolling, falls silent with it on both.
#include "VenueBallsScene.h"
#include "WaveTestUtil.h"

#include <BallsRest.h>
#include <CAimGuide.h>
#include <CKEMSceneSound.h>
#include <CMainApp.h>
#include <CObjnet.h>
#include <CPhysicMgr.h>
#include <CReplayMgr.h>
#include <CScenaricMgr.h>
#include <CSoundMgr.h>
#include <DefaultContextSound.h>
#include <HalTimer.h>
#include <ReplayedContacts.h>

#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Below this gain (-60 dB) a roll is not heard: both machines' levels
// count as this.
constexpr float kHeardFloor = 0.001f;
constexpr float kToleranceDb = 3.0f;
// A machine's frames run 16-40 ms; a longer one is a hitch.
constexpr uint32_t kLongestFrameMs = 40;
// The roll's fade as the listener sets it, and a frame's slack past it.
constexpr uint32_t kFadeMs = 400;

void ProvideRollSound()
{
    static bool provided = false;
    if (provided)
        return;
    const std::string dir =
        (std::filesystem::temp_directory_path() / "tavirelo_peer_roll" / std::to_string(long(getpid()))).string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFile(dir + "/roll.wav", SilenceWave(300)));
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir, "FileSystem", "PeerRollSound");
    provided = true;
}

// The game's listener with its rolling node; impacts are left unplayed so
// that every voice is a roll's.
class RollEar : public CPhysicBallListener {
public:
    using CPhysicBallListener::CPhysicBallListener;
    void PlayImpactSound(const char*, float, float, const Ogre::Vector3&) override {}
    float Heard() const
    {
        HAL_Sound_CSource* source = mRollingSound ? mRollingSound->GetSource() : nullptr;
        return source && source->IsPlaying() ? source->GetGain() : 0.0f;
    }
};

// One machine's rolls as its player hears them: at the end of each frame's
// work, every ball's roll gain.
struct Track {
    std::vector<uint32_t> at;                // ms since the throw's start
    std::vector<std::vector<float>> gains;   // [sample][ball]
};

// Frames as a machine gives them: fixed, or drawn 16-40 ms with a hitch of
// 50-300 ms one frame in 30.
std::function<uint32_t()> Frames(uint32_t fixedMs, uint32_t seed)
{
    if (fixedMs)
        return [fixedMs] { return fixedMs; };
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng] { return (*rng)() % 30u == 0 ? 50u + (*rng)() % 251u : 16u + (*rng)() % 25u; };
}

float Db(float gain) { return 20.0f * std::log10(std::max(gain, kHeardFloor)); }

class PeerRollLevelsTest : public VenueBallsScene {
protected:
    void SetUp() override
    {
        VenueBallsScene::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 0);
        gSoundMgr.SetDeviceName(nullptr);
        if (!gSoundMgr.Init())
            GTEST_SKIP() << "no OpenAL device, not even the null one";
        mSoundUp = true;
        ProvideRollSound();
        mSavedRoll = Roll;
        Roll = "roll.wav";
        ASSERT_NE(CMainApp::Hooks().initReplay, nullptr);
        CMainApp::Hooks().initReplay();
        ASSERT_NE(CPhysicBallListener::sRollPlayed, nullptr);
        for (size_t i = 0; i < mBalls.size(); ++i)
            ASSERT_TRUE(gReplayMgr.AddEntity(mBalls[i]->GetNode(), uint8_t(i)));
        NewEars();
    }
    void TearDown() override
    {
        if (CMainApp::Hooks().freeReplay)
            CMainApp::Hooks().freeReplay();
        for (auto& ball : mBalls)
            ball->GetNode()->SetContactListener(nullptr);
        mEars.clear();
        gScenaricMgr.Update();
        if (mSoundUp)
            gSoundMgr.Term();
        Roll = mSavedRoll;
        gTimer.mCurrentClock = 0;
        gTimer.mGameTime = gTimer.mPreviousGameTime = 0;
        gTimer.mGameDeltaMs = gTimer.mGameDeltaS = 0.0f;
        VenueBallsScene::TearDown();
    }

    // Listeners of a machine that has heard nothing yet: new rolling nodes.
    void NewEars()
    {
        for (auto& ball : mBalls)
            ball->GetNode()->SetContactListener(nullptr);
        mEars.clear();
        gScenaricMgr.Update();   // the old nodes go
        for (auto& ball : mBalls) {
            mEars.emplace_back(new RollEar(ball.get()));
            ball->GetNode()->SetContactListener(mEars.back().get());
        }
    }
    void Reset()
    {
        NewEars();
        PutEveryBallAtRest();
    }
    void Sample(Track& track, uint32_t at) const
    {
        track.at.push_back(at);
        track.gains.emplace_back();
        for (auto& ear : mEars)
            track.gains.back().push_back(ear->Heard());
    }

    // The ground's playing area (local): a ball come down outside it is out
    // of play, hidden and taken out of the simulation at once, its roll
    // ended, as the match does.
    static constexpr float kSideLimit = 2.0f, kEndLimit = 9.0f;
    void TakeOutAtTheLimits(uint32_t sinceStart)
    {
        for (size_t i = 0; i < mBalls.size(); ++i) {
            CBall* ball = mBalls[i].get();
            if (ball->mState != CBall::STATE_LAUNCHED)
                continue;
            const Ogre::Vector3 at = Local(ball->GetWorldPosition());
            if ((std::fabs(at.x) > kSideLimit || std::fabs(at.z) > kEndLimit) &&
                at.y <= BallsRest::kBallRadius + 0.025f) {
                ball->mState = CBall::STATE_OUT;
                ball->GetNode()->setToVisible(false);
                gPhysicMgr.RemoveObject(Body(ball));
                mEars[i]->EndRoll();
                mOuts.push_back({i, sinceStart});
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
    // A frame of the main loop: the clock moves on, the physics steps
    // through it (the listeners set the rolls), the scripted nodes run
    // their fades.
    void ThrowerFrame(uint32_t ms)
    {
        gTimer.mCurrentClock += ms;
        gTimer.mPreviousGameTime = gTimer.mGameTime;
        gTimer.mGameTime += ms;
        gTimer.mGameDeltaMs = float(ms);
        Frame(float(ms) / 1000.0f);
        gScenaricMgr.Update();
    }

    struct Outcome {
        bool taken = false;
        std::string why;
        Track thrower, peer;
        std::vector<uint32_t> peerFrameEnds;      // the peer's elapsed at each sample
        std::vector<ReplayRoll> rolled, kept;     // the thrower's record, the peer's after its door
        std::vector<std::pair<size_t, uint32_t>> outs;
        uint32_t length = 0;
    };

    Outcome Throw(const std::function<uint32_t()>& throwerMs, const std::function<uint32_t()>& peerMs,
                  const std::function<void(CBall*)>& launch)
    {
        Outcome out;
        CReplayMgr::KnownBalls known;
        for (auto& ball : mBalls)
            known.states.push_back(ball->mState);
        known.thrown = 1;
        const uint32_t start = 50000;
        gTimer.mCurrentClock = 90000;
        gTimer.mGameTime = gTimer.mPreviousGameTime = start;
        mBalls[1]->mHighlight = 1;
        mOuts.clear();
        launch(mBalls[1].get());
        gReplayMgr.StartCapture(start);
        Sample(out.thrower, 0);
        BallsRest rest;
        bool capturing = true;
        // On past the rest until every fade has run.
        for (uint32_t after = 0; after < kFadeMs + 200;) {
            const uint32_t ms = throwerMs();
            ThrowerFrame(ms);
            const uint32_t now = gTimer.GetTimeMs();
            if (capturing) {
                if (mMeanwhile)
                    mMeanwhile();
                TakeOutAtTheLimits(now - start);
                if (!AnyInPlayMoving() || rest.Update(Balls(), now) || now - start > BallsRest::kSettleLimitMs) {
                    gReplayMgr.EndCapture(now);
                    capturing = false;
                } else {
                    gReplayMgr.CaptureFrame(now);
                }
            } else {
                after += ms;
            }
            Sample(out.thrower, now - start);
        }
        mBalls[1]->mHighlight = 0;
        out.rolled = gReplayMgr.Rolls();
        out.outs = mOuts;

        CObjnet body;
        body.Start(1);
        gReplayMgr.SerializePositions(body, Balls());
        CReplayMgr receiver;
        EXPECT_TRUE(receiver.Init());
        for (size_t i = 0; i < mBalls.size(); ++i)
            EXPECT_TRUE(receiver.AddEntity(mBalls[i]->GetNode(), uint8_t(i)));
        const Ogre::Vector3 origin = TerrainOrigin();
        receiver.SetVenueBounds(
            Ogre::AxisAlignedBox(origin - Ogre::Vector3(20, 1, 20), origin + Ogre::Vector3(20, 5, 20)));
        const float gravity = gPhysicMgr.GetGravity().length();
        receiver.SetThrowLimits(CAimGuide::TopLaunchSpeed(gravity), gravity);
        receiver.SetGroundHeight(origin.y);
        receiver.SetKnownBalls([known] { return known; });
        CObjnet in;
        EXPECT_EQ(in.SetData(body.GetData(), body.GetSize()), 0);
        out.taken = receiver.CheckPositionsBody(in, &out.why);
        bool refused = false;
        receiver.UnserializePositions(in, &refused);
        out.kept = receiver.Rolls();
        out.length = receiver.mDuration;
        if (out.taken)
            PeerPlays(receiver, peerMs, out);
        receiver.DeleteAllEntities();
        return out;
    }

    // The peer's game: fresh listeners and nodes, the balls out of its
    // simulation, the replay's contacts handed the record before each
    // replay step, its scripted nodes run at the start of each frame.
    void PeerPlays(CReplayMgr& receiver, const std::function<uint32_t()>& peerMs, Outcome& out)
    {
        // The balls as the peer shows them before the throw: the thrower's
        // may have hidden some since.
        NewEars();
        for (auto& ball : mBalls)
            ball->GetNode()->setToVisible(true);
        receiver.StartReplay(0);
        std::vector<CKEMSceneNode*> nodes;
        std::vector<ReplayRoll> rolls;
        for (CReplayEntity* e = receiver.mEntities.GetHead(); e; e = e->mNext) {
            for (ReplayRoll roll : receiver.Rolls())
                if (roll.ball == e->mBallIndex)
                    rolls.push_back(roll), rolls.back().ball = uint8_t(nodes.size());
            nodes.push_back(e->mNode);
        }
        ReplayedContacts contacts;
        contacts.Start(nodes, {}, rolls);
        Sample(out.peer, 0);
        bool replaying = true;
        for (uint32_t elapsed = 0, after = 0; after < kFadeMs + 400;) {
            const uint32_t ms = peerMs();
            elapsed += ms;
            gTimer.mCurrentClock += ms;
            gScenaricMgr.Update();
            if (replaying) {
                contacts.Play(elapsed);
                if (!receiver.Replay(elapsed)) {
                    contacts.Finish();
                    replaying = false;
                }
            } else {
                after += ms;
            }
            Sample(out.peer, elapsed);
        }
        receiver.stopReplay();
    }

    struct Off {
        size_t ball;
        uint32_t at;
        float peerDb, lowDb, highDb;
    };
    // The peer's samples heard apart from the thrower's by more than the
    // tolerance: each peer sample against the thrower's levels from its
    // frame before (the peer's lag) to the thrower's frame after the one
    // that holds the moment (a level goes out at its step and is heard at
    // its frame's end; a fade moves on at each machine's own frames), but
    // not where the thrower's machine hitched.
    static std::vector<Off> Compare(const Outcome& out)
    {
        std::vector<Off> offs;
        const Track& t = out.thrower;
        const Track& p = out.peer;
        for (size_t j = 1; j < p.at.size(); ++j) {
            const uint32_t from = p.at[j - 1], to = p.at[j];
            size_t lo = 0;
            while (lo + 1 < t.at.size() && t.at[lo + 1] <= from)
                ++lo;
            size_t hi = lo;
            while (hi + 1 < t.at.size() && t.at[hi] < to)
                ++hi;
            hi = std::min(hi + 1, t.at.size() - 1);
            // Through a hitch the thrower's machine holds what it played;
            // its peer is not held to the stall.
            bool hitch = false;
            for (size_t k = lo + 1; k <= hi; ++k)
                hitch = hitch || t.at[k] - t.at[k - 1] > kLongestFrameMs;
            if (hitch)
                continue;
            for (size_t b = 0; b < p.gains[j].size(); ++b) {
                // A roll's fade in from silence climbs a frame's share at a
                // time on either machine (40 ms of it is 8 dB at its start):
                // its first fade's length is each machine's frames.
                bool rising = false;
                for (size_t k = 0; k <= hi && !rising; ++k)
                    rising = t.at[k] + kFadeMs >= to && t.gains[k][b] == 0.0f &&
                             k + 1 < t.at.size() && t.gains[k + 1][b] > 0.0f;
                if (rising)
                    continue;
                float low = 1e9f, high = -1e9f;
                for (size_t k = lo; k <= hi; ++k) {
                    low = std::min(low, Db(t.gains[k][b]));
                    high = std::max(high, Db(t.gains[k][b]));
                }
                const float heard = Db(p.gains[j][b]);
                if (heard < low - kToleranceDb || heard > high + kToleranceDb)
                    offs.push_back({b, to, heard, low, high});
            }
        }
        return offs;
    }

    std::vector<std::unique_ptr<RollEar>> mEars;
    std::vector<std::pair<size_t, uint32_t>> mOuts;   // ball, ms since the start
    std::function<void()> mMeanwhile;                 // after each thrower frame's physics
    const char* mSavedRoll = nullptr;
    bool mSoundUp = false;
};

// Lobs ("Plombee") and points among lying balls, shots into clusters, balls
// knocked out at a side and at an end, balls hopping over a line: the
// thrower's frames fixed at 16, 25, 33 and 40 ms or drawn 16-40 ms with
// hitches, the peer's drawn. Each ball's roll on the peer within 3 dB of the
// thrower's whenever either is heard; the roll of a ball gone out at the
// line, hopping or rolling, silent on the peer within the fade, as on the
// thrower. TAVIRELO_ROLL_THROWS sets how many throws (100 by default).
TEST_F(PeerRollLevelsTest, EachBallRollsOnThePeerAtTheThrowersLevel)
{
    const char* asked = std::getenv("TAVIRELO_ROLL_THROWS");
    const int throws = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 100;
    const float r = BallsRest::kBallRadius, pig = 0.015f;
    const char* const kinds[] = {"a Plombee", "a point", "a shot into a cluster", "knocked out at a line",
                                 "hopping over a line"};
    const int kKinds = 5;
    const uint32_t fixedFrames[] = {0, 16, 25, 33, 40};
    struct Tally {
        int throws = 0, refused = 0, samples = 0, offs = 0, offThrows = 0, outRolling = 0, hopsAtLine = 0,
            lateSilence = 0;
        size_t rolls = 0, mostRolls = 0, dropped = 0;
        float worstDb = 0.0f;
    };
    std::vector<Tally> tally(kKinds);
    int reported = 0;
    for (int i = 0; i < throws; ++i) {
        const int kind = i % kKinds;
        std::mt19937 rng(uint32_t(i) * 2654435761u + 29u);
        auto uni = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        Reset();
        std::function<void(CBall*)> launch;
        switch (kind) {
        case 0:
        case 1: {
            Put(0, Ogre::Vector3(uni(-1.0f, 1.0f), pig, uni(-4.0f, -1.0f)));
            for (size_t k = 2; k < 4; ++k)
                Put(k, Ogre::Vector3(uni(-1.0f, 1.0f), r, uni(-4.0f, 3.0f)));
            const float angle = kind == 0 ? uni(60.0f, 75.0f) : uni(20.0f, 45.0f);
            const float speed = kind == 0 ? uni(7.0f, 9.5f) : uni(5.0f, 8.5f), x = uni(-0.5f, 0.5f);
            launch = [=](CBall* ball) {
                SetNodeWorldPosition(ball->GetNode(), TerrainOrigin() + Ogre::Vector3(x, 1.0f, 8.0f));
                ball->mEffect = CBall::EFFECT_NONE;
                ball->Launch(angle, speed, 0.0f, Ogre::Vector3::NEGATIVE_UNIT_Z);
            };
            break;
        }
        case 2: {
            const float x0 = uni(-1.0f, 1.0f), z0 = uni(-3.0f, 3.0f), d = r + uni(0.0f, 0.001f);
            const Ogre::Vector3 spots[] = {{-d, r, 0.0f}, {d, r, 0.0f}, {-d, r, -2.0f * d}, {d, r, -2.0f * d}};
            for (size_t k = 0; k < 4; ++k)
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
            // Rolling out at a side or an end, it is kicked up by a bump
            // just short of the line, hops over it and comes down outside.
            const bool side = (i / kKinds) % 2 == 0;
            const float limit = side ? kSideLimit : kEndLimit, bump = limit - uni(0.02f, 0.15f);
            const float run = uni(1.2f, 2.5f), speed = uni(2.0f, 3.5f), along = uni(-1.0f, 1.0f);
            const float up = uni(0.8f, 2.0f), other = uni(1.5f, 2.5f);
            auto at = [side](float normal, float tangent, float height) {
                return side ? Ogre::Vector3(normal, height, tangent) : Ogre::Vector3(tangent, height, normal);
            };
            Put(0, Ogre::Vector3(0.0f, pig, -4.0f));
            // Another ball rolls on in the middle: the throw outlasts the
            // hop's allowance.
            Put(2, Ogre::Vector3(0.0f, r, 2.0f), Ogre::Vector3(0.0f, 0.0f, -other));
            launch = [=](CBall*) { Put(1, at(bump - run, along, r), at(speed, 0.0f, 0.0f)); };
            bool kicked = false;
            mMeanwhile = [=]() mutable {
                CBall* ball = mBalls[1].get();
                const Ogre::Vector3 p = Local(ball->GetWorldPosition());
                if (kicked || ball->mState != CBall::STATE_LAUNCHED || (side ? p.x : p.z) < bump)
                    return;
                kicked = true;
                Ogre::Vector3 v = Body(ball)->getLinearVelocity();
                v.y = up;
                Body(ball)->setLinearVelocity(v);
            };
            break;
        }
        default: {
            // The struck ball lies up to 8 cm inside a side or an end; the
            // striker comes at it along the line's normal, or a little
            // across, some of them dropped onto it.
            const bool side = (i / kKinds) % 2 == 0;
            const float inside = uni(0.0f, 0.08f), along = side ? uni(-3.0f, 3.0f) : uni(-1.5f, 1.5f);
            const float run = uni(0.15f, 1.0f), speed = uni(0.5f, 7.0f), across = uni(-0.05f, 0.05f);
            const float off = uni(-0.03f, 0.03f), drop = (i / kKinds) % 3 == 0 ? uni(0.02f, 0.15f) : 0.0f;
            const float edge = (side ? kSideLimit : kEndLimit) - inside;
            auto at = [side](float normal, float tangent, float height) {
                return side ? Ogre::Vector3(normal, height, tangent) : Ogre::Vector3(tangent, height, normal);
            };
            Put(2, at(edge, along, r));
            Put(0, Ogre::Vector3(0.0f, pig, -4.0f));
            launch = [=](CBall*) {
                Put(1, at(edge - run, along + off, r + drop), at(speed, speed * across, 0.0f));
            };
            break;
        }
        }
        if (kind != 4)
            mMeanwhile = nullptr;
        const uint32_t fixedMs = fixedFrames[(i / kKinds) % 5];
        const Outcome out = Throw(Frames(fixedMs, uint32_t(i) * 40503u + 5u), Frames(0, uint32_t(i) * 7919u + 3u), launch);
        Tally& t = tally[kind];
        ++t.throws;
        t.rolls += out.rolled.size();
        t.mostRolls = std::max(t.mostRolls, out.rolled.size());
        size_t sent = 0;
        for (const ReplayRoll& roll : out.rolled)
            sent += roll.time <= out.length;
        t.dropped += sent - std::min(sent, out.kept.size());
        if (!out.taken) {
            ++t.refused;
            if (reported++ < 20)
                ADD_FAILURE() << "throw " << i << " (" << kinds[kind] << ") refused: " << out.why;
            continue;
        }
        const std::vector<Off> offs = Compare(out);
        t.samples += int(out.peer.at.size() * mBalls.size());
        t.offs += int(offs.size());
        t.offThrows += !offs.empty();
        for (const Off& o : offs) {
            t.worstDb = std::max(t.worstDb, std::max(o.lowDb - o.peerDb, o.peerDb - o.highDb));
            if (reported++ < 20)
                ADD_FAILURE() << "throw " << i << " (" << kinds[kind] << ", thrower frames "
                              << (fixedMs ? std::to_string(fixedMs) + " ms" : std::string("drawn")) << "): ball "
                              << o.ball << " at " << o.at << " ms heard at " << o.peerDb
                              << " dB on the peer, the thrower's " << o.lowDb << ".." << o.highDb << " dB";
        }
        // A ball gone out while its roll sounded: silent on the peer within
        // the fade and the peer's frame after its going out, as on the
        // thrower; one that left the ground just before is a hop at the line.
        for (const auto& gone : out.outs) {
            const size_t b = gone.first;
            // The last change before its going out (its end there aside).
            int last = ReplayRoll::END;
            for (const ReplayRoll& roll : out.rolled)
                if (roll.ball == b && roll.time <= gone.second && !(roll.kind == ReplayRoll::END && roll.time == gone.second))
                    last = roll.kind;
            if (last == ReplayRoll::END)
                continue;
            ++t.outRolling;
            t.hopsAtLine += last == ReplayRoll::HOP;
            size_t shown = 0;   // the peer's frame that reaches the going out
            while (shown < out.peer.at.size() && out.peer.at[shown] < gone.second)
                ++shown;
            for (size_t j = shown; j < out.peer.at.size(); ++j) {
                if (out.peer.at[j] < out.peer.at[shown] + kFadeMs || out.peer.gains[j][b] == 0.0f)
                    continue;
                ++t.lateSilence;
                if (reported++ < 20)
                    ADD_FAILURE() << "throw " << i << " (" << kinds[kind] << "): ball " << b << " out at "
                                  << gone.second << " ms" << (last == ReplayRoll::HOP ? ", hopping," : "")
                                  << " still heard on the peer at " << out.peer.at[j] << " ms";
                break;
            }
        }
    }
    int refused = 0, offs = 0, offThrows = 0, hops = 0, outRolling = 0, late = 0;
    size_t rolls = 0, most = 0;
    for (int k = 0; k < kKinds; ++k) {
        const Tally& t = tally[k];
        std::printf("%s: %d throws, %d refused, %d of %d samples off by more than %.0f dB in %d throws (worst %.1f dB), "
                    "%zu roll changes (at most %zu a throw, %zu left out by the door), %d balls out rolling "
                    "(%d hopping), %d heard past their fade\n",
                    kinds[k], t.throws, t.refused, t.offs, t.samples, double(kToleranceDb), t.offThrows, double(t.worstDb), t.rolls,
                    t.mostRolls, t.dropped, t.outRolling, t.hopsAtLine, t.lateSilence);
        refused += t.refused;
        offs += t.offs;
        offThrows += t.offThrows;
        hops += t.hopsAtLine;
        outRolling += t.outRolling;
        late += t.lateSilence;
        rolls += t.rolls;
        most = std::max(most, t.mostRolls);
    }
    std::printf("%d throws: %d refused, %d samples off in %d throws, %zu roll changes (%.1f a throw, at most %zu), "
                "%d balls out rolling, %d hopping at the line, %d heard past their fade\n",
                throws, refused, offs, offThrows, rolls, double(rolls) / throws, most, outRolling, hops, late);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(offs, 0);
    EXPECT_EQ(late, 0);
    // The record never reached its cap: no level of an honest throw is lost.
    EXPECT_LT(most, size_t(CReplayMgr::MAX_ROLLS - 2 * CReplayMgr::MAX_BALL_BLOCKS));
    // The throws did what they are about.
    EXPECT_GT(outRolling, 0);
    EXPECT_GT(hops, 0) << "no ball hopped at the line";
}

}  // namespace
