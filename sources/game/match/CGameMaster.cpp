/*
 * Builds and runs one match's referee: the constructor wires the aiming guide, the throw set, the
 * camera and, only when a side is computer-played, the computer opponent; Init, reached once
 * through RegisterEvents, takes the venue's named scene objects and turns them into balls,
 * targets, markers and limits; Term and the destructor undo this. The helpers in the anonymous
 * namespace are installed as function pointers on LaunchSet and CAimGuide, so a peer's recorded
 * throw is replayed and rolling estimates are made through them. The lambda given to the replay
 * manager reads mBalls and mCurrentBall, so it must be cleared before this object goes away.
 */
#include "CGameMaster.h"

#include "CAimGuide.h"
#include "CBall.h"
#include "CGameElement.h"
#include "CLangDB.h"
#include "CPhysicBallListener.h"
#include "CPlayer.h"
#include "DecorTable.h"
#include <CKEMSceneParticleEffect.h>
#include "LaunchSet.h"
#include "MatchState.h"
#include "ReplayedContacts.h"
#include "Team.h"
#include "Terrain.h"
#include "TestReport.h"

#include <AIParameters.h>
#include <CHUDMgr.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneObject.h>
#include <CKEMScript.h>
#include <CMatchCamera.h>
#include <COverlayHolder.h>
#include <CPhysicMgr.h>
#include <CPhysicObject.h>
#include <CReplayMgr.h>
#include <CRollingEstimator.h>
#include <CScenaricMgr.h>
#include <HalTimer.h>
#include <Platform.h>
#include <StrategyManager.h>
#include <TuningParameters.h>

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

CKEMSceneNode* Find(const std::string& name)
{
    return CKEMSceneGraph::FindNode(name);
}

// Formats "<prefix><n>" into a 64-byte buffer; a longer result is cut by snprintf. Numbered("boule
// ", 7) gives "boule 7".
std::string Numbered(const char* prefix, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%d", prefix, n);
    return name;
}

// Installed as CAimGuide::sEstimateRolling; gives 0 when no estimator exists, which is the case
// without a computer side.
float EstimateRolling(const CRollingEstimator* estimator, float angle, float effect, float speed)
{
    return estimator ? estimator->Estimate(angle, effect, speed) : 0.0f;
}

// A peer's throw is shown, not simulated: its sounds come from its record.
ReplayedContacts gPeerThrowContacts;

// Installed as LaunchSet's replay start hook.
void ReplayStart()
{
    TestReport("replay start %u", gTimer.GetTimeMs());
    gReplayMgr.StartReplay(gTimer.GetTimeMs());
    gReplayMgr.TakeReceivedState();
    // The body's own length, up to where it was judged at rest: its rest
    // line comes with the frame that passes it, however long that frame.
    TestReport("replay length %u", unsigned(gReplayMgr.mDuration));
    // The sounds and rolls name balls by index: here by the replay's nodes.
    std::vector<CKEMSceneNode*> nodes;
    std::vector<ReplaySound> sounds;
    std::vector<ReplayRoll> rolls;
    // A ball's sounds and rolls are renamed to the index its node will take in `nodes`, read
    // before the push_back so the two agree. With entities of ball indices 0, 3 and 5 where 3 has
    // no records, the sounds of ball 5 are renamed 1.
    for (CReplayEntity* e = gReplayMgr.mEntities.GetHead(); e; e = e->mNext) {
        // An entity without a node or records adds no node, so its sounds and rolls are dropped
        // and counted in the log line below.
        if (!e->mNode || !e->mRecords)
            continue;
        for (ReplaySound sound : gReplayMgr.Sounds()) {
            if (sound.ball != e->mBallIndex)
                continue;
            sound.ball = uint8_t(nodes.size());
            sounds.push_back(sound);
        }
        for (ReplayRoll roll : gReplayMgr.Rolls()) {
            if (roll.ball != e->mBallIndex)
                continue;
            roll.ball = uint8_t(nodes.size());
            rolls.push_back(roll);
        }
        nodes.push_back(e->mNode);
    }
    if (sounds.size() < gReplayMgr.Sounds().size())
        PlatLog("ReplayStart: %u of a peer's %u sounds not played: their balls are not shown by the replay",
                unsigned(gReplayMgr.Sounds().size() - sounds.size()), unsigned(gReplayMgr.Sounds().size()));
    gPeerThrowContacts.Start(nodes, sounds, rolls);
}

// Returns true while the replay still has frames to play.
bool ReplayPlay(uint32_t now)
{
    // Before the step: the last one gives the balls their physics back.
    gPeerThrowContacts.Play(now - gReplayMgr.mReplayStart);
    // The replay manager answers false once the recording has been played out.
    return !gReplayMgr.Replay(now);
}

// Takes the balls by value and moves them on to the replay manager.
void ReplayFinish(std::vector<CBall*> balls)
{
    TestReport("replay rest %u", gTimer.GetTimeMs());
    gPeerThrowContacts.Finish();
    gReplayMgr.ApplyFinalState(std::move(balls));
}

// True when either side exists and is marked as played by the computer; null match or teams count
// as no.
bool HasComputerSide(const MatchState* match)
{
    return match && ((match->mTeamA && match->mTeamA->mComputer) || (match->mTeamB && match->mTeamB->mComputer));
}

}  // namespace

CGameMaster::CGameMaster(MatchState* match) : CKEMSceneNode(nullptr), mMatch(match)
{
    setName("Game Master");
    const char* trace = std::getenv("TAVIRELO_PHYSICS_TRACE");
    // Tracing is on when the variable is set, not empty and not exactly "0": "1" or "yes" turns it
    // on, "0" or "" leaves it off.
    mTraceBalls = trace && *trace && std::string(trace) != "0";
    mAimGuide = new CAimGuide();
    mAimGuide->mReferee = this;
    // The hooks are static, so the last constructed referee's functions are the ones in use.
    CAimGuide::sEstimateRolling = &EstimateRolling;
    LaunchSet::sReplay.start = &ReplayStart;
    LaunchSet::sReplay.play = &ReplayPlay;
    LaunchSet::sReplay.finish = &ReplayFinish;
    mLaunchSet = new LaunchSet(mAimGuide);
    mCamera = new CMatchCamera();
    // The AI parameters, estimator and strategy are made only here, so they stay null in a match
    // with two human sides.
    if (HasComputerSide(mMatch)) {
        mAIParameters = new AIParameters("../../mediaDemo/Config/AI.cfg");
        mRollingEstimator = new CRollingEstimator(mAIParameters);
        mAimGuide->mRollingEstimator = mRollingEstimator;
        mStrategy = new StrategyManager(mMatch, mAIParameters, mRollingEstimator);
    }
}

CGameMaster::~CGameMaster()
{
    // The door asks this referee what it knows of the balls: no longer.
    gReplayMgr.SetKnownBalls(nullptr);
    for (CBall* ball : mBalls)
        delete ball;
    mBalls.clear();
    for (CTarget* marker : mBestBallMarkers)
        delete marker;
    mBestBallMarkers.clear();
    delete mTargetBallPointer;
    delete mAimTarget;
    // The match keeps a pointer to the same circle; it is cleared only when it still points at
    // this one, so the match is not left pointing at freed memory.
    if (mMatch && mMatch->mCircle == mCircle)
        mMatch->mCircle = nullptr;
    delete mCircle;
    // The throw set is deleted before the aim guide it was constructed with.
    delete mLaunchSet;
    // The guide's estimator link is cleared here; the estimator itself is deleted further down.
    if (mAimGuide)
        mAimGuide->mRollingEstimator = nullptr;
    delete mAimGuide;
    delete mStrategy;
    delete mCamera;
    delete mRollingEstimator;
    delete mAIParameters;
}

const std::vector<std::string>& CGameMaster::RequiredVenueObjects()
{
    static const std::vector<std::string> names = {"cochonnet", "cercle", "cible", "terrain limite 1",
                                                   "terrain limite 2", "LimiteCam_01", "LimiteCam_02"};
    return names;
}

bool CGameMaster::CheckVenue()
{
    // Every required object is checked and each missing one is logged, rather than stopping at the
    // first.
    bool complete = true;
    for (const std::string& name : RequiredVenueObjects()) {
        if (!Find(name)) {
            PlatLog("Game Master: the venue has no object \"%s\"; the match cannot start", name.c_str());
            complete = false;
        }
    }
    return complete;
}

void CGameMaster::ReleaseBall(CBall* ball)
{
    // Also accepts a null ball or one without a node, doing nothing.
    if (!ball || !ball->GetNode())
        return;
    ball->GetNode()->setToVisible(false);
    if (CPhysicObject* body = ball->GetNode()->getPhysicObject())
        gPhysicMgr.RemoveObject(body);
    if (ball->mDust)
        ball->mDust->StopEffect();
    if (ball->mGravel)
        ball->mGravel->StopEffect();
}

void CGameMaster::SetBallHighlight(CBall* ball, bool on)
{
    // Stored as 1 or 0.
    if (ball)
        ball->mHighlight = on ? 1 : 0;
}

void CGameMaster::RegisterEvents()
{
    // The set-up replaces the scene node's default event handlers. The
    // scripted-node manager calls this at every registration: the venue's
    // objects are taken once.
    if (!mSetUp)
        Init();
}

bool CGameMaster::Init()
{
    mSetUp = 1;
    // When this fails nothing is created, and IsSetUpFailed reports it.
    mSetUpFailed = !CheckVenue();
    if (mSetUpFailed)
        return false;

    CreateCameras();
    const bool computer = HasComputerSide(mMatch);
    const int32_t perSide = GetBallsPerSide();

    CKEMSceneNode* targetNode = Find("cochonnet");
    // The target ball is pushed first, so it is element 0 of mBalls and replay entity 0.
    mTargetBall = new CBall(CBall::KIND_TARGET, targetNode);
    ReleaseBall(mTargetBall);
    gReplayMgr.AddEntity(targetNode, 0);
    mTargetBall->CreateContactListener();
    mBalls.push_back(mTargetBall);

    mCircle = new CCircle(Find("cercle"));
    if (mMatch)
        mMatch->mCircle = mCircle;

    CKEMSceneNode* aim = Find("cible");
    aim->setToVisible(false);
    mAimTarget = new CTarget(aim);
    mAimGuide->mAimTarget = mAimTarget;

    if (CKEMSceneNode* pointer = Find("pointeur cochonnet")) {
        pointer->setToVisible(false);
        mTargetBallPointer = new CTarget(pointer);
        mAimGuide->mTargetBallPointer = mTargetBallPointer;
    }

    if (mMatch) {
        BuildPlayerModel(mMatch->mTeamA);
        BuildPlayerModel(mMatch->mTeamB);
    }

    // Up to six graduation marks; a missing one is skipped, so later marks move down in the list.
    for (int k = 1; k <= 6; ++k) {
        if (CKEMSceneNode* mark = Find(Numbered("gradaxe ", k))) {
            mark->setToVisible(false);
            mGraduations.push_back(new CAxisGraduation(mark));
        }
    }
    // The guide receives a copy of the pointers and becomes their deleter; this vector is not
    // freed by the destructor.
    mAimGuide->mGraduations = mGraduations;

    for (int k = 1; k <= 12; ++k) {
        CKEMSceneNode* node = Find(Numbered("boule ", k));
        if (!node)
            continue;
        // Nodes 1 to 6 are side A's and 7 to 12 side B's; each side uses its first perSide nodes.
        // With perSide 3, nodes 1 to 3 and 7 to 9 are kept and the rest hidden and taken out of
        // the physics.
        const bool used = k <= perSide || (k >= 7 && k <= 6 + perSide);
        if (!used) {
            node->setToVisible(false);
            if (CPhysicObject* body = node->getPhysicObject())
                gPhysicMgr.RemoveObject(body);
            continue;
        }
        CBall* ball = new CBall(CBall::KIND_BALL, node);
        ReleaseBall(ball);
        // The replay entity index is the ball's position in mBalls, so the remapping in
        // ReplayStart and the known-ball list agree with mBalls.
        gReplayMgr.AddEntity(node, static_cast<uint8_t>(mBalls.size()));
        ball->CreateContactListener();
        // The estimator hears the balls' impacts only in a match with a computer side.
        if (computer && ball->mListener)
            ball->mListener->mImpactListener = mRollingEstimator;
        mBalls.push_back(ball);
    }

    for (int k = 1; k <= 6; ++k) {
        CKEMSceneNode* node = Find(Numbered("pointeur best ", k));
        if (!node)
            continue;
        // Every marker node found is hidden; only those up to perSide are kept as markers.
        node->setToVisible(false);
        if (k <= perSide)
            mBestBallMarkers.push_back(new CTarget(node));
    }

    // Spectators are numbered from 1 with no gaps: the first missing number ends the search.
    for (int k = 1;; ++k) {
        CKEMSceneNode* spectator = Find(Numbered("spectator_", k));
        if (!spectator)
            break;
        spectator->attachScript(new CKEMScript("spectatorScript.lua"));
    }

    CHUDMgr::SetPowerMarker(0.0f);
    HideAllOverlays();

    PlaceVenueLimits(GetTerrain());
    HideAllDecorObjects();
    return true;
}

void CGameMaster::PlaceVenueLimits(Terrain* terrain)
{
    Ogre::Vector3 limit1, limit2, cam1, cam2;
    // These four nodes are dereferenced unchecked; Init reaches this only after CheckVenue has
    // found them.
    Find("terrain limite 1")->GetPosition(limit1, 2);
    Find("terrain limite 2")->GetPosition(limit2, 2);
    Find("LimiteCam_01")->GetPosition(cam1, 2);
    Find("LimiteCam_02")->GetPosition(cam2, 2);
    // Both camera limit boxes get the same two corners.
    mCamera->SetLimitBoxA(cam1, cam2);
    mCamera->SetLimitBoxB(cam1, cam2);
    gReplayMgr.SetVenueBounds(VenueBox(mBalls));
    // A peer's frames move balls no faster than this match's throws can, and
    // its wall sounds need the training wall.
    const float gravity = gPhysicMgr.GetGravity().length();
    gReplayMgr.SetThrowLimits(CAimGuide::TopLaunchSpeed(gravity), gravity);
    gReplayMgr.SetVenueWall(Find("mur_entrainement") != nullptr);
    if (const CKEMSceneNode* ground = Find("terrain")) {
        Ogre::Vector3 at;
        ground->GetPosition(at, 2);
        gReplayMgr.SetGroundHeight(at.y);
    }
    // A peer's body brings into play only the balls this machine saw
    // thrown and the one the throw launches.
    gReplayMgr.SetKnownBalls([this] {
        CReplayMgr::KnownBalls known;
        for (const CBall* ball : mBalls)
            known.states.push_back(ball ? ball->mState : CBall::STATE_NONE);
        const auto current = std::find(mBalls.begin(), mBalls.end(), mCurrentBall);
        known.thrown = mCurrentBall && current != mBalls.end() ? int(current - mBalls.begin()) : -1;
        return known;
    });
    // Without a terrain its limits are not set and the aim guide keeps its previous terrain.
    if (terrain) {
        terrain->SetLimits(limit1, limit2);
        mAimGuide->mTerrain = terrain;
    }

    mIntroReference = Find("IntroPlayerPosRef");
    mOutroReference = Find("OutroSponsorsPosRef");
    mSponsorsPanel = Find("sponsorsPanel");
    if (mSponsorsPanel)
        mSponsorsPanel->setToVisible(false);
}

Ogre::AxisAlignedBox CGameMaster::VenueBox(const std::vector<CBall*>& balls)
{
    // A default Ogre box is null, so with none of these nodes and no balls the result stays null;
    // each corner or ball merged widens it.
    Ogre::AxisAlignedBox venue;
    for (const char* name : {"terrain limite 1", "terrain limite 2", "LimiteCam_01", "LimiteCam_02"}) {
        if (const CKEMSceneNode* node = Find(name)) {
            Ogre::Vector3 corner;
            node->GetPosition(corner, 2);
            venue.merge(corner);
        }
    }
    for (const CBall* ball : balls)
        if (ball && ball->GetNode())
            venue.merge(ball->GetWorldPosition());
    return venue;
}

namespace {

// Two shirts closer than this (RGB, 0 to 1) are told apart only by a close look.
const float kShirtClash = 0.45f;
// The away shirts a side wears when its own is too near the other side's:
// white, red, yellow and green; the one farthest from the other side's.
const Ogre::ColourValue kAwayShirts[] = {Ogre::ColourValue(0.92f, 0.92f, 0.9f), Ogre::ColourValue(0.8f, 0.12f, 0.12f),
                                         Ogre::ColourValue(0.95f, 0.8f, 0.15f), Ogre::ColourValue(0.1f, 0.55f, 0.25f)};

bool ShirtColour(const std::string& material, Ogre::ColourValue& colour)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material);
    // The colour is the ambient of the first pass of the first technique; a missing material or
    // one without a pass gives false.
    if (!m || m->getNumTechniques() == 0 || m->getTechnique(0)->getNumPasses() == 0)
        return false;
    colour = m->getTechnique(0)->getPass(0)->getAmbient();
    return true;
}

// Euclidean distance in RGB, alpha ignored; it runs from 0 up to about 1.73.
float ColourDistance(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return std::sqrt(r * r + g * g + bl * bl);
}

}  // namespace

std::string CGameMaster::AwayShirtMaterial(const std::string& own, const std::string& other)
{
    Ogre::ColourValue mine, theirs;
    // No away shirt when either colour cannot be read or the two are at least kShirtClash apart.
    if (!ShirtColour(own, mine) || !ShirtColour(other, theirs) || ColourDistance(mine, theirs) >= kShirtClash)
        return std::string();
    const Ogre::ColourValue* away = &kAwayShirts[0];
    // Keeps the candidate farthest from the other side's colour; on a tie the earlier one stays.
    // Against (0.92, 0.92, 0.9) the distances are 0, about 1.12, 0.76 and 1.11, so the second
    // entry is chosen.
    for (const Ogre::ColourValue& c : kAwayShirts)
        if (ColourDistance(c, theirs) > ColourDistance(*away, theirs))
            away = &c;
    const std::string name = own + "/Away";
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The copy is made once per own material: later calls return the existing "<own>/Away" with
    // the colour given at its creation, whatever the other side wears then.
    if (!materials.getByName(name)) {
        // Reached only after ShirtColour found `own`, so the lookup here succeeds.
        Ogre::MaterialPtr copy = materials.getByName(own)->clone(name);
        Ogre::Pass* pass = copy->getTechnique(0)->getPass(0);
        // The look of the generated shirts: the colour as ambient, a little
        // less as diffuse, a little self-illumination.
        pass->setAmbient(*away);
        pass->setDiffuse(*away * 0.85f);
        pass->setSelfIllumination(*away * 0.2f);
    }
    return name;
}

void CGameMaster::BuildPlayerModel(Team* team)
{
    if (!team)
        return;
    // The second side changes shirts when the first side's look like its own.
    const Team* first = mMatch ? mMatch->mTeamA : nullptr;
    // Only side B can change shirts, and only when side A has a first player to compare against.
    const bool second = first && team == mMatch->mTeamB && !first->mPlayers.empty() && first->mPlayers[0];
    const char* teamText = GetText(team->mName.c_str());
    for (size_t i = 0; i < team->mPlayers.size(); ++i) {
        CPlayer* player = team->mPlayers[i];
        if (!player)
            continue;
        // No whole-entity material: it would paint every part with the skin
        // and leave no "clothes" part for ApplyClothes to dress.
        CKEMSceneObject* model = new CKEMSceneObject(player->GetMeshName(), std::string(), nullptr);
        player->SetNode(model);
        model->setToVisible(false);
        char name[160];
        // The index counts null slots too, so names follow positions in mPlayers.
        std::snprintf(name, sizeof(name), "%s_player%u", teamText ? teamText : "", static_cast<unsigned>(i));
        model->setName(name);
        const std::string own = player->GetClothesMaterialName(GetTeamDisplayName(team));
        // Every player of side B is compared against side A's first player's shirt.
        const std::string away =
            second ? AwayShirtMaterial(own, first->mPlayers[0]->GetClothesMaterialName(GetTeamDisplayName(first)))
                   : std::string();
        player->ApplyClothesMaterial(away.empty() ? own : away);
        player->ApplySkin(CPlayer::PART_SKIN);
        player->ApplySkin(CPlayer::PART_SHOES);
    }
}

void CGameMaster::Term()
{
    // Removes every replay entity, the balls included, so a later Init registers them again.
    gReplayMgr.DeleteAllEntities();
    if (mMatch) {
        for (Team* team : {mMatch->mTeamA, mMatch->mTeamB}) {
            if (!team)
                continue;
            for (CPlayer* player : team->mPlayers)
                if (player)
                    player->SetNode(nullptr);
        }
    }
    mCurrentPlayer = nullptr;
    if (mCamera) {
        mCamera->mMode = CMatchCamera::MODE_NONE;
        mCamera->mPositionTrack = CMatchCamera::Track();
        mCamera->mLookAtTrack = CMatchCamera::Track();
        // The mode, tracks and flags are cleared and the clock stamped, so a later update starts
        // from now rather than from the last frame before.
        mCamera->mOrbiting = mCamera->mEnabled = mCamera->mHold = 0;
        mCamera->mLastUpdate = gTimer.GetTimeMs();
    }
}

void CGameMaster::Manage()
{
    // While the camera is held neither mode is updated and the last-update time is left as it was.
    if (mCamera && !mCamera->mHold) {
        if (mCamera->mMode == CMatchCamera::MODE_FREE)
            mCamera->UpdateFreeCamera();
        else if (mCamera->mMode == CMatchCamera::MODE_TRACKING)
            mCamera->UpdateTracks();
        mCamera->mLastUpdate = gTimer.GetTimeMs();
    }
    FitMarkersToView();
    if (ENABLE_CHEAT) {
        DebugMoveBalls();
        DumpBalls();
    }
    // The HUD gauges are refreshed only while a thrower is set.
    if (mLaunchSet && mCurrentPlayer && mAimGuide)
        CHUDMgr::UpdateGauges(*mLaunchSet, *mCurrentPlayer, *mAimGuide);
}

void CGameMaster::ResetStartFlags()
{
    mHeld = false;
    if (mCamera)
        mCamera->mHold = 0;
}

// ---- the match's questions ---------------------------------------------------

CPlayer* CGameMaster::GetCurrentPlayer() const
{
    // The side's next player who still has balls.
    Team* team = GetTeam(GetSideToPlay());
    return team ? team->GetNextPlayerWithBalls(false) : nullptr;
}

Terrain* CGameMaster::GetTerrain() const
{
    return mMatch ? mMatch->mTerrain : nullptr;
}

bool CGameMaster::IsCurrentSideAI() const
{
    if (!mMatch || !mMatch->mMene)
        return false;
    const Team* team = GetTeam(mMatch->mMene->mCurrentSide);
    return team && team->mComputer;
}

bool CGameMaster::IsTargetBallThrown() const
{
    // True only in the launched state.
    return mTargetBall && mTargetBall->mState == CBall::STATE_LAUNCHED;
}

int32_t CGameMaster::GetBallsInPlayCount() const
{
    if (!mMatch || !mMatch->mMene)
        return 0;
    return static_cast<int32_t>(mMatch->mMene->mBalls[0].size() + mMatch->mMene->mBalls[1].size());
}

bool CGameMaster::GetTargetBallPosition(Ogre::Vector3& position) const
{
    // False while the target ball is itself the ball thrown or no longer counts as a target.
    if (!mTargetBall || mCurrentBall == mTargetBall || !mTargetBall->IsTarget())
        return false;
    position = mTargetBall->GetWorldPosition();
    return true;
}

CBall* CGameMaster::GetBall(uint32_t index) const
{
    return index < mBalls.size() ? mBalls[index] : nullptr;
}

const std::vector<CBall*>& CGameMaster::GetScoringBalls() const
{
    static const std::vector<CBall*> kNone;
    if (!mMatch || !mMatch->mMene)
        return kNone;
    return mMatch->mMene->mScoringBalls;
}

Team* CGameMaster::GetTeam(int32_t side) const
{
    return mMatch ? mMatch->GetTeam(side) : nullptr;
}

int32_t CGameMaster::GetScore(int32_t side) const
{
    if (!mMatch)
        return 0;
    // Any side other than 0 or 1 scores 0.
    return side == 0 ? static_cast<int32_t>(mMatch->mScoreA)
                     : side == 1 ? static_cast<int32_t>(mMatch->mScoreB) : 0;
}

int32_t CGameMaster::GetSideToPlay() const
{
    return mMatch && mMatch->mMene ? mMatch->mMene->mCurrentSide : -1;
}

int32_t CGameMaster::GetPlayersPerTeam() const
{
    const Team* team = GetTeam(0);
    // Read from side 0 only; an absent or empty side counts as one player.
    return team && !team->mPlayers.empty() ? static_cast<int32_t>(team->mPlayers.size()) : 1;
}

CKEMSceneNode* CGameMaster::GetTargetPointerNode() const
{
    return mTargetBallPointer ? mTargetBallPointer->GetNode() : nullptr;
}

CKEMSceneObject* CGameMaster::GetPlayerNode(const CPlayer* player)
{
    return player ? dynamic_cast<CKEMSceneObject*>(player->GetNode()) : nullptr;
}

bool CGameMaster::IsGaugeDone() const
{
    // Step 3 and any later step count as done.
    return mLaunchSet && mLaunchSet->mStep >= 3;
}

int32_t CGameMaster::GetBallsPerSide() const
{
    return BallsPerSide(GetPlayersPerTeam());
}

int32_t CGameMaster::BallsPerSide(int32_t playersPerSide)
{
    // Clamped to 1..3: one player gives 3 balls, two give 6 and three give 6, two each.
    if (playersPerSide < 1)
        playersPerSide = 1;
    if (playersPerSide > 3)
        playersPerSide = 3;
    return playersPerSide == 3 ? 6 : playersPerSide * 3;
}

int32_t CGameMaster::NextBallIndex(int32_t ballsPerSide, int32_t side, int32_t ballsLeft)
{
    // One-based place in mBalls, counting the target ball at 0 and side A's balls before side B's,
    // when every ball node existed at set-up. With 3 balls per side, side 1 and 3 left: 3 - 3 + 1
    // + 3 = 4, the first ball of side B.
    return ballsPerSide - ballsLeft + 1 + (side == 1 ? ballsPerSide : 0);
}

int32_t CGameMaster::AILevelFor(const Team* team, int32_t difficulty)
{
    if (!team)
        return 0;
    // Difficulties 0 and 1 pick their own row; any other value picks row 2.
    const int32_t row = (difficulty == 0 || difficulty == 1) ? difficulty : 2;
    const int32_t level = team->mDifficulty[row][1];
    // Column 1 of the row, clamped to 0..10: 12 becomes 10 and -1 becomes 0.
    return level < 0 ? 0 : level > 10 ? 10 : level;
}
