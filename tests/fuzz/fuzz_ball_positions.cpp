// libFuzzer harness for the LAN ball-position body that a peer sends after a
// throw, received in a loaded match scene: OGRE without a display, the ODE
// world, a venue from the assembled media tree, and the match's balls and
// venue handed to the recorder as the match's set-up does. The input is the
// body; what the recorder takes is replayed and its final state applied,
// then the scene is updated and stepped, as the receiving machine would.
// Invariants: a read never leaves the received bytes (ASan), the record
// count stays inside the ring, a body the check refuses is not read (the
// recorder keeps what it had), one it accepts is read whole and holds every
// ball of the match, once each, at finite places within the venue's reach,
// with at most a throw's sounds, of those balls, inside a stream no longer
// than a throw, at the game's own levels and pace (the listeners' own rule),
// every ball ends asleep where the body puts it (no ball moves on after a
// physics step), and nothing outside those balls moves or hides. The frames
// played move only balls thrown and shown, no faster than the throw limits
// allow; a landing's or wall sound's ball moves around its moment, a knock
// is a boule's with a second boule in play, the pair moving then, a wall
// sounds only where the venue has one. The rolls kept: at most what a throw
// records, in time order within the stream, of balls thrown, each level a
// number within the game's rolling range.
#include <CBall.h>
#include <CGameMaster.h>
#include <CGraphicElementRegistry.h>
#include <CKEMFrameWork.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneNode.h>
#include <CObjnet.h>
#include <COdeBody.h>
#include <CPhysicBallListener.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <CPhysicsSystemODE.h>
#include <CReplayMgr.h>
#include <ReplayBody.h>
#include <CWrapOgreSystem.h>
#include <CWrapOgreWorld.h>
#include <HalTimer.h>
#include <ImpactPace.h>
#include <Terrain.h>
#include <TuningLoader.h>
#include <CAimGuide.h>

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

Ogre::Vector3 WorldPosition(const CKEMSceneNode* node)
{
    Ogre::Vector3 position;
    node->GetPosition(position, 2);
    return position;
}

// Nodes a body must never touch: the ground, its collider, the circle,
// cameras and a ball that is not in this match.
const char* const kBystanders[] = {"terrain", "terrain_collision", "cercle", "venue_cam", "CameraIntro",
                                   "boule 4"};

struct Scene {
    Scene()
    {
        Ogre::LogManager* log = new Ogre::LogManager();
        log->createLog("fuzz_ball_positions.ogre.log", true, false, true);
        new Ogre::Root("", "", "");
        new Ogre::DefaultHardwareBufferManager();
        new Ogre::DefaultTextureManager();
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        CPhysicsSystemODE::InitLibrary();
        std::map<std::string, std::string> params;
        params["windowAlreadyCreated"] = "yes";
        params["renderWindowPtr"] = "0";
        params["shutdownOgre"] = "false";
        params["parseDefaultResourceFile"] = "false";
        system = new CWrapOgreSystem(params);
        registry = new CGraphicElementRegistry(nullptr);
        graphics = CWrapOgreSystem::CreateWorld();
        world = CPhysicsSystemODE().CreateWorld();
        gPhysicMgr.CreateWorld(world);
        CKEMSceneGraph::CreateRootNode();
        // The venue's paths lead from the game's working directory; the
        // fuzzer's own paths from where it was started.
        char started[4096];
        Check(getcwd(started, sizeof(started)) != nullptr);
        Check(chdir(KEM_STAGE_DIR "/game/bin") == 0);
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(KEM_STAGE_DIR "/mediaDemo/Models",
                                                                      "FileSystem", "General");
        Check(gKEMFrameWork.Init() != nullptr);
        Check(LoadSceneForStage(Terrain(0)));
        // The throw limits and the sounds' levels as shipped.
        Check(TuningLoadFromFolder("../../mediaDemo/Config") == 0);
        Check(chdir(started) == 0);

        // A singles match of three balls a side: the target ball, then each
        // side's balls, under their indices in the referee's list.
        for (const char* name : {"cochonnet", "boule 1", "boule 2", "boule 3", "boule 7", "boule 8", "boule 9"}) {
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
            Check(node && node->getPhysicObject());
            balls.emplace_back(new CBall(balls.empty() ? CBall::KIND_TARGET : CBall::KIND_BALL, node));
            starts.push_back(WorldPosition(node));
        }
        Check(gReplayMgr.Init());
        for (size_t i = 0; i < balls.size(); ++i)
            Check(gReplayMgr.AddEntity(balls[i]->GetNode(), uint8_t(i)));
        std::vector<CBall*> list = List();
        gReplayMgr.SetVenueBounds(CGameMaster::VenueBox(list));
        Check(!gReplayMgr.GetReach().isNull());
        const float gravity = gPhysicMgr.GetGravity().length();
        gReplayMgr.SetThrowLimits(CAimGuide::TopLaunchSpeed(gravity), gravity);
        Check(gReplayMgr.MaxLevelSpeed() > 0.0f);
        wall = CKEMSceneGraph::FindNode("mur_entrainement") != nullptr;
        gReplayMgr.SetVenueWall(wall);
        // Every ball of the match seen thrown but the last boule, which this
        // throw launches.
        gReplayMgr.SetKnownBalls([this] {
            CReplayMgr::KnownBalls known;
            for (const auto& ball : balls)
                known.states.push_back(ball->mState);
            known.thrown = int(balls.size()) - 1;
            return known;
        });
        // The other side's balls stay out of the match, as the set-up leaves them.
        for (const char* name : {"boule 4", "boule 5", "boule 6", "boule 10", "boule 11", "boule 12"}) {
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
            Check(node != nullptr);
            node->setToVisible(false);
            if (CPhysicObject* body = node->getPhysicObject())
                gPhysicMgr.RemoveObject(body);
        }
        for (const char* name : kBystanders) {
            CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
            Check(node != nullptr);
            bystanders.push_back({node, WorldPosition(node), node->IsVisible()});
        }
    }
    std::vector<CBall*> List() const
    {
        std::vector<CBall*> list;
        for (const auto& ball : balls)
            list.push_back(ball.get());
        return list;
    }
    // Every ball back where the venue put it, in the simulation, at rest.
    void ResetBalls()
    {
        for (size_t i = 0; i < balls.size(); ++i) {
            CKEMSceneNode* node = balls[i]->GetNode();
            node->setPosition(starts[i], true);
            node->SetOrientation(Ogre::Quaternion::IDENTITY, true);
            node->setToVisible(true);
            CPhysicObject* object = node->getPhysicObject();
            if (!gPhysicMgr.HasObject(object))
                gPhysicMgr.RegisterObject(object);
            object->SetActive(true);
            object->setLinearVelocity(Ogre::Vector3::ZERO);
            object->setAngularVelocity(Ogre::Vector3::ZERO);
            balls[i]->mState = i + 1 < balls.size() ? CBall::STATE_LAUNCHED : CBall::STATE_NONE;
        }
    }
    void UpdateScene()
    {
        CWrapOgreWorld::GetSceneManager()->getRootSceneNode()->_update(true, false);
    }

    struct Bystander {
        CKEMSceneNode* node;
        Ogre::Vector3 at;
        bool visible;
    };
    // Kept for the whole run: libFuzzer ends the process.
    CWrapOgreSystem* system = nullptr;
    CGraphicElementRegistry* registry = nullptr;
    CWrapOgreWorld* graphics = nullptr;
    COdeWorld* world = nullptr;
    std::vector<std::unique_ptr<CBall>> balls;
    std::vector<Ogre::Vector3> starts;
    std::vector<Bystander> bystanders;
    bool wall = false;
};

// Entity `e` in play at frame f, as the door reads it.
bool InPlayAt(const CReplayEntity* e, uint32_t f, uint32_t count)
{
    return ReplayBody::InPlayAt(e->mRecvState != CBall::STATE_NONE, f, count,
                                [e](size_t k) { return e->mRecords[k].visible == 1; });
}

Ogre::Vector3 Place(const CReplayEntity* e, uint32_t f)
{
    return Ogre::Vector3(e->mRecords[f].position[0], e->mRecords[f].position[1], e->mRecords[f].position[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scene scene;
    CReplayMgr& replay = gReplayMgr;
    scene.ResetBalls();

    // The network layer hands the message over positioned after its type id.
    std::vector<uint8_t> message(4, 0);
    message.insert(message.end(), data, data + size);
    CObjnet in;
    if (in.SetData(message.data(), int(message.size())) != 0)
        return 0;

    // The last good body: none, as at the start of a match.
    replay.mWriteIndex = 0;
    replay.mDuration = 0;
    const int entitiesBefore = replay.mEntities.GetCount();
    const bool accepted = replay.CheckPositionsBody(in);
    Check(in.GetPosition() == 4);   // the check reads nothing off the message
    bool refused = false;
    const uint32_t count = replay.UnserializePositions(in, &refused);
    // The reader tells its caller a refusal, which ends the match with the
    // sender, exactly when the check refuses the body.
    Check(refused == !accepted);
    Check(count < CReplayMgr::CAPACITY);
    Check(replay.mWriteIndex == count);
    Check(uint32_t(replay.mEntities.GetCount()) <= CReplayMgr::MAX_BALL_BLOCKS);
    if (!accepted) {
        Check(count == 0 && replay.mEntities.GetCount() == entitiesBefore && replay.mDuration == 0);
        return 0;
    }
    Check(!in.HasMoreData() && !in.IsFailed());
    Check(size_t(replay.mEntities.GetCount()) == scene.balls.size());
    // The frames the body carried (stored whole, played to its rest).
    const uint32_t sent = (uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3]) & 0xFFFFu;
    std::vector<bool> named(scene.balls.size(), false);
    const Ogre::AxisAlignedBox& reach = replay.GetReach();
    for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext) {
        Check(e->mBallIndex < named.size() && !named[e->mBallIndex]);
        named[e->mBallIndex] = true;
        Check(e->mRecords != nullptr && e->mCapacity == CReplayMgr::CAPACITY);
        Check(e->mNode != nullptr && e->mNode == replay.MatchBall(e->mBallIndex));
        Check(reach.contains(e->mRecvPosition));
        // The final place where the body's last frame leaves it, give or
        // take a frame at what the fastest ball passes on to one it meets
        // (twice its speed), over the margin of a sample's mean.
        if (sent > 0) {
            const float dt = float(replay.mPeriod) / 1000.0f;
            Check(e->mRecvPosition.distance(Place(e, sent - 1)) <=
                  (replay.MaxLevelSpeed() + replay.MaxFallSpeed(32.0f)) * dt * 3.0f + 0.01f);
        }
        for (uint32_t r = 0; r < count; ++r)
            Check(reach.contains(
                Ogre::Vector3(e->mRecords[r].position[0], e->mRecords[r].position[1], e->mRecords[r].position[2])));
    }
    // The thrower's sounds: a bounded few, of the match's balls, inside a
    // stream no longer than a throw, no louder, lower or higher than the
    // game plays them, no more at once than a throw makes.
    Check(replay.mDuration <= CReplayMgr::MAX_RECEIVED_STREAM_MS);
    const std::vector<ReplaySound>& sounds = replay.Sounds();
    Check(sounds.size() <= CReplayMgr::MAX_SOUNDS);
    ImpactPace pace;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const ReplaySound& sound = sounds[i];
        Check(i == 0 || sounds[i - 1].time <= sound.time);
        Check(sound.time <= replay.mDuration && sound.kind <= ReplaySound::WALL && replay.MatchBall(sound.ball));
        const CPhysicBallListener::ImpactBounds bounds = CPhysicBallListener::Bounds(ReplaySound::Kind(sound.kind));
        const float slack = CPhysicBallListener::LEVEL_SLACK;
        Check(std::isfinite(sound.gain) && sound.gain >= 0.0f && sound.gain <= bounds.gainMax * slack);
        Check(std::isfinite(sound.pitch) && sound.pitch >= bounds.pitchMin / slack &&
              sound.pitch <= bounds.pitchMax * slack);
        // Every one the game's own listeners would play, after the others.
        Check(pace.Admit(sound.time, sound.ball, sound.kind == ReplaySound::BALL, sound.gain));
    }

    const std::vector<ReplayRoll>& rolls = replay.Rolls();
    Check(rolls.size() <= CReplayMgr::MAX_ROLLS);
    const CPhysicBallListener::SoundFamily roll = CPhysicBallListener::RollGroundFamily();
    for (size_t i = 0; i < rolls.size(); ++i) {
        const ReplayRoll& r = rolls[i];
        Check(i == 0 || rolls[i - 1].time <= r.time);
        Check(r.time <= replay.mDuration && r.kind <= ReplayRoll::END && replay.MatchBall(r.ball));
        if (r.kind != ReplayRoll::LEVEL)
            continue;
        bool thrown = false;
        for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext)
            thrown = thrown || (e->mBallIndex == r.ball && e->mRecvState != CBall::STATE_NONE);
        Check(thrown);
        const float slack = CPhysicBallListener::LEVEL_SLACK;
        Check(std::isfinite(r.gain) && r.gain >= 0.0f && r.gain <= std::max(roll.gainMin, roll.gainMax) * slack);
        Check(std::isfinite(r.pitch) && r.pitch >= std::min(roll.pitchMin, roll.pitchMax) / slack &&
              r.pitch <= std::max(roll.pitchMin, roll.pitchMax) * slack);
    }

    // The motion played: only balls in play move, no faster than a throw.
    const float dt = float(replay.mPeriod) / 1000.0f;
    for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext) {
        for (uint32_t r = 1; r < count; ++r) {
            const Ogre::Vector3 step = Place(e, r) - Place(e, r - 1);
            if (step == Ogre::Vector3::ZERO)
                continue;
            Check(e->mRecvState != CBall::STATE_NONE);
            Check(e->mRecords[r - 1].visible == 1 || e->mRecords[r].visible == 1);
            Check(Ogre::Vector2(step.x, step.z).length() <= replay.MaxLevelSpeed() * dt * 1.001f);
            const float vertical = step.y > 0.0f ? replay.MaxRiseSpeed() : replay.MaxFallSpeed(float(r) * dt);
            Check(std::fabs(step.y) <= vertical * dt * 1.001f);
        }
    }
    for (const ReplaySound& sound : sounds) {
        const uint32_t at = replay.mPeriod ? std::min(sound.time / replay.mPeriod, count) : 0;
        const CReplayEntity* own = nullptr;
        for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext)
            own = e->mBallIndex == sound.ball ? e : own;
        Check(own != nullptr);
        auto movesAround = [&](const CReplayEntity* e) {
            bool moves = false;
            for (uint32_t r = at > 2 ? at - 1 : 1; r < count && r <= at + 2; ++r)
                moves = moves || Place(e, r) != Place(e, r - 1);
            return moves;
        };
        Check(sound.kind != ReplaySound::WALL || scene.wall);
        if (sound.kind == ReplaySound::BALL) {
            // A ball lying still may be knocked: the pair moves then.
            bool second = false;
            for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext)
                second = second || (e != own && CPhysicBallListener::IsBoule(e->mNode->getName()) &&
                                    InPlayAt(e, at, count) && (movesAround(own) || movesAround(e)));
            Check(CPhysicBallListener::IsBoule(own->mNode->getName()) && second);
        } else {
            Check(movesAround(own));
        }
    }

    // As the receiving machine plays a peer's throw.
    replay.StartReplay(0);
    replay.TakeReceivedState();
    // Some 25 steps whatever the length, so that a run stays short.
    const uint32_t step = replay.mDuration / 24 + 1;
    for (uint32_t t = 0; replay.Replay(t); t += step)
        scene.UpdateScene();
    Check(!replay.mReplaying);
    replay.ApplyFinalState(scene.List());
    scene.UpdateScene();
    gTimer.mGameDeltaS = 1.0f / 60.0f;
    gPhysicMgr.Step();
    scene.UpdateScene();
    for (const Scene::Bystander& b : scene.bystanders)
        Check(WorldPosition(b.node) == b.at && b.node->IsVisible() == b.visible);
    for (const auto& ball : scene.balls)
        Check(std::isfinite(WorldPosition(ball->GetNode()).x));
    // Every machine ranks the mene from the thrower's places: none moves on.
    for (CReplayEntity* e = replay.mEntities.GetHead(); e; e = e->mNext) {
        CKEMSceneNode* node = scene.balls[e->mBallIndex]->GetNode();
        Check(WorldPosition(node).distance(e->mRecvPosition) <= 1e-3f * (1.0f + e->mRecvPosition.length()));
        const CPhysicObject* object = node->getPhysicObject();
        Check(!object->IsActive() || !object->GetBody() || !object->GetBody()->isEnabled());
    }
    return 0;
}
