/*
 * Runs the prize-giving after a match. OnEnter lays out the awards frame and its buttons, points
 * the camera at the sponsors and fills up to four award slots with human teams: the quick match
 * winner, or the tournament's first four teams. It then starts at the highest filled slot among 0
 * to 2. Each Update shows that slot's team once through PlayAwardScript, which empties the slot. A
 * continue, from the button or from the spectator timer, lets FinishAwards put the actors away and
 * step down to the next filled slot. When no slot is left, it either ends the mode for the menu or
 * launches the next match. mBusy brackets OnEnter and OnLeave so that a second enter in between
 * does nothing.
 */
#include "CQMGMAwardsState.h"

#include "CQMGMOutroState.h"
#include "CQuickMatchGameMode.h"
#include "MatchText.h"
#include "RefereeLink.h"

#include <LaunchOptions.h>
#include <CDebugRenderer.h>
#include <CGUIMgr.h>
#include <CHUDMgr.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneObject.h>
#include <CKEMScript.h>
#include <CLangDB.h>
#include <CMatchCamera.h>
#include <CNetMgr.h>
#include <COverlayHolder.h>
#include <CScenaricMgr.h>
#include <CSceneMgr.h>
#include <CTournament.h>
#include <CWindowEffectMgr.h>
#include <DecorTable.h>
#include <HalTimer.h>
#include <HudTextFit.h>
#include <MatchState.h>
#include <Platform.h>
#include <Team.h>
#include <Terrain.h>
#include <TestReport.h>

#include <OgreMatrix4.h>

namespace {

// In a match nobody plays, each awarded team is shown this long.
const uint32_t kSpectatorAwardMs = 5000;

// DisableAwardButtons turns these off on every tournament frame, while all four names in the next
// list get their font fitted on enter.
const char* const kAwardButtons[] = {"BtnAwardsChangeTeam", "BtnAwardsChangeGameType", "BtnAwardsEndMatch"};
const char* const kAllAwardButtons[] = {"BtnAwardsReplay", "BtnAwardsEndMatch", "BtnAwardsChangeTeam",
                                        "BtnAwardsChangeGameType"};
// The font FitWindowFont is given for each of the four award buttons.
const char kButtonFont[] = "lucida-8";   // the awards frame's buttons in the layout

// A null team gives an empty name, so the award and result texts can still be built around it.
std::string Localized(const Team* team) {
    return team ? GetTeamScreenName(team) : std::string();
}

}  // namespace

// Worked values: with 3 players the offsets are -1, 0 and +1; with 2 they are -0.5 and +0.5. With
// 4, index 0 gets -1 and indices 1, 2 and 3 all get +1.
float CQMGMAwardsState::ActorOffset(int count, int index) {
    if (count == 1 || (count == 3 && index == 1))
        return 0.0f;
    const float k = count == 2 ? 0.5f : 1.0f;
    return index == 0 ? -k : k;
}

// mBusy stays set until OnLeave, so an enter repeated before the leave keeps the awards already
// laid out.
void CQMGMAwardsState::OnEnter(int) {
    if (mBusy)
        return;
    mBusy = true;
    TestReport("state %s", "CQMGMAwardsState");
    DebugPrintText("AWARDS STATE", false, true);
    // Clears any continue left from an earlier run, so the first Update does not skip straight
    // past the first team.
    mContinue = 0;
    if (!mOwner)
        return;

    HideAllOverlays();
    if (CHUDMgr::sAwardsGroup)
        CHUDMgr::sAwardsGroup->ShowAll();
    for (const char* window : {"FrameButtons", "TextLeft", "TextRight", "FramePlayerName"})
        ShowWindow(window, false);
    for (const char* window : {"infosP1", "infosP2", "infosP3"})
        CWindowEffectMgr::StopEffect(window);
    gGUIMgr.ShowOverlay("CHUDEndMatch");
    ShowAwardText("");

    const bool quick = mOwner->IsQuickMatch();
    TournamentInfo info;
    if (!quick && g_pCurrentTournament)
        g_pCurrentTournament->GetInfo(info);
    if (quick) {
        SetWindowTextOf("BtnAwardsReplay", GetText("REPLAY"));
        SetWindowTextOf("BtnAwardsEndMatch", GetText("QUIT_TO_MENU"));
        SetWindowTextOf("BtnAwardsChangeTeam", GetText("CHG_TEAM"));
        SetWindowTextOf("BtnAwardsChangeGameType", GetText("CHG_GAME_TYPE"));
    } else {
        ShowWindow("BtnAwardsReplay", true);
        // Tournament format 1 takes the "CTN_CUP" key and any other format takes "CTN_CHP".
        SetWindowTextOf("BtnAwardsReplay", GetText(info.mFormat == 1 ? "CTN_CUP" : "CTN_CHP"));
        ShowWindow("BtnAwardsEndMatch", true);
        SetWindowTextOf("BtnAwardsEndMatch", GetText("QUIT_CAR"));
        // When the tournament step check passes, outside a career or with game type 1, the replay
        // button reads "CTN" instead and the end button is enabled.
        if (CQMGMOutroState::CheckTournamentStep() && (!g_bTournamentCareer || mOwner->GetGameType() == 1)) {
            SetWindowTextOf("BtnAwardsReplay", GetText("CTN"));
            EnableWindow("BtnAwardsEndMatch", true);
        }
    }
    ShowWindow("FrameEndMatchAwards", true);
    gGUIMgr.NewScreen();
    ShowWindow("FrameEndTournament", false);
    ShowWindow("FrameEndMatch", false);

    CGameMaster* master = mOwner->GetGameMaster();
    // The referee's best-ball markers and awards are cleared before the sponsors' camera and panel
    // are shown.
    referee::HideBestBalls(master);
    referee::ResetAwards(master);
    if (CMatchCamera* camera = referee::GetCamera(master))
        camera->SwitchToCamera("CameraSponsors");
    if (CKEMSceneNode* panel = referee::GetSponsorsPanel(master))
        panel->setToVisible(true);

    // The state object outlives a single run, so slots from the last awards must be emptied first.
    for (Team*& slot : mAwarded)
        slot = nullptr;
    MatchState* state = mOwner->GetMatchState();
    if (quick) {
        // The side with the higher score wins. Its team is awarded only if a human plays it, or in
        // a spectator match where every side is the computer's.
        Team* winner = state ? state->GetTeam(MatchWinnerSide(state->mScoreA, state->mScoreB)) : nullptr;
        if (winner && (!winner->mComputer || mOwner->IsSpectatorMatch()))
            mAwarded[0] = winner;
    } else if (g_pCurrentTournament) {
        std::vector<Team*> teams;
        g_pCurrentTournament->GetTeams(teams);
        // At most four teams are taken. Computer teams leave their slot null, so the filled slots
        // may have gaps.
        for (size_t i = 0; i < teams.size() && i < 4; ++i)
            if (teams[i] && !teams[i]->mComputer)
                mAwarded[i] = teams[i];
    }
    // The walk starts at slot 2 and goes down, so the third place is shown first and slot 0 last.
    // A result of -1 means nothing to show.
    mCurrentSlot = -1;
    for (int slot = 2; slot >= 0; --slot)
        if (mAwarded[slot]) {
            mCurrentSlot = static_cast<int16_t>(slot);
            break;
        }
    if (mCurrentSlot < 0)
        PlatLog("CQMGMAwardsState::OnEnter() => no awarded team among the first three places");

    // A LAN match is played again from the lobby only, even once this
    // machine has left it (a quit from the pause).
    if (g_NetMgr.IsConnected() || mOwner->IsLanMatch()) {
        // In a LAN match only the end button stays visible, whatever the quick or tournament
        // branch above set.
        for (const char* window : {"BtnAwardsReplay", "BtnAwardsChangeTeam", "BtnAwardsChangeGameType"})
            ShowWindow(window, false);
        // Back to the lobby with the others while the session lasts; a
        // machine that left it goes to the menu, and its button says so.
        SetWindowTextOf("BtnAwardsEndMatch", GetText(g_NetMgr.IsConnected() ? "BACK_TO_LOBBY" : "QUIT_TO_MENU"));
        ShowWindow("BtnAwardsEndMatch", true);
    }
    // Both change buttons end up disabled in every case, after the labels above.
    EnableWindow("BtnAwardsChangeTeam", false);
    EnableWindow("BtnAwardsChangeGameType", false);
    // "Continuer le championnat" is wider than the button at the layout's
    // size, as on the end-of-match frame.
    for (const char* button : kAllAwardButtons)
        FitWindowFont(gGUIMgr.GetWindow(button), kButtonFont);
}

// mHostLeft is set even when the awards are not showing, so the note is added by later
// ShowAwardText calls.
void CQMGMAwardsState::OnSessionEnded() {
    mHostLeft = true;
    if (!mBusy)
        return;
    // While the awards are up, the button and the text change at once.
    SetWindowTextOf("BtnAwardsEndMatch", GetText("QUIT_TO_MENU"));
    ShowAwardText("");
    TestReport("awards session ended");
}

void CQMGMAwardsState::Update() {
    // A LAN machine leaves its awards by its button, into the lobby with the
    // others, even when the computer plays its side.
    const bool inSession = mOwner && mOwner->IsLanMatch() && g_NetMgr.IsConnected();
    // In a spectator match outside a live LAN session, a team that has been shown for 5000 ms
    // counts as a continue.
    if (!mContinue && mCurrentTeam && mOwner && mOwner->IsSpectatorMatch() && !inSession &&
        gTimer.GetTimeMs() - mShownAt >= kSpectatorAwardMs)
        mContinue = 1;
    // Both the button and the timer only set mContinue; the step itself is taken here, once per
    // frame.
    if (mContinue) {
        FinishAwards();
        mContinue = 0;
    }
    // Once PlayAwardScript has emptied the current slot, Update does nothing more until the next
    // continue.
    if (mCurrentSlot < 0 || !mAwarded[mCurrentSlot] || !mOwner)
        return;
    if (!mOwner->IsQuickMatch()) {
        ShowAwardText(BuildAwardText(mCurrentSlot));
        DisableAwardButtons();
    } else {
        ShowAwardText("");
    }
    // This runs once per team, because PlayAwardScript clears the slot it shows.
    PlayAwardScript();
}

void CQMGMAwardsState::OnLeave(int) {
    DebugPrintText("AWARDS STATE", false, true);
    if (CKEMSceneNode* panel = mOwner ? referee::GetSponsorsPanel(mOwner->GetGameMaster()) : nullptr)
        panel->setToVisible(false);
    CWindowEffectMgr::StopEffect("textInfoAwards");
    CWindowEffectMgr::StopEffect("textInfoAwardsBG");
    // Clearing mBusy here is what lets the next OnEnter lay out the awards again.
    mBusy = false;
    gSceneMgr.Resume();
    if (mOwner)
        mOwner->SetPanelLocked(false);
}

void CQMGMAwardsState::OnContinue() {
    ShowWindow("FrameEndMatchAwards", false);
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Update acts on this on its next call, through FinishAwards.
    mContinue = 1;
}

void CQMGMAwardsState::ShowAwardText(const std::string& text) {
    std::string shown = text;
    // An empty text is replaced by the match result. For example, scores of 13 and 7 give the
    // winner's name with 13 won and 7 lost.
    if (shown.empty()) {
        MatchState* state = mOwner ? mOwner->GetMatchState() : nullptr;
        if (state) {
            const int winner = MatchWinnerSide(state->mScoreA, state->mScoreB);
            const uint32_t won = winner == 0 ? state->mScoreA : state->mScoreB;
            const uint32_t lost = winner == 0 ? state->mScoreB : state->mScoreA;
            shown = ComposeMatchResultText(false, Localized(state->GetTeam(winner)), won, lost);
        }
    }
    // Only the button's word changing would leave the person wondering why.
    if (mHostLeft)
        shown += "\n" + std::string(GetText("LAN_HOST_LEFT"));
    // The text and its background window get the same text, and both effects are restarted.
    SetWindowTextOf("textInfoAwards", shown);
    SetWindowTextOf("textInfoAwardsBG", shown);
    CWindowEffectMgr::StartEffect("textInfoAwards");
    CWindowEffectMgr::StartEffect("textInfoAwardsBG");
}

// Example: slot 0, format 1, regional, game type 2 gives the team name, then "COUPE REGION", then
// "DBL", then "RANK: 1", each key localized.
std::string CQMGMAwardsState::BuildAwardText(int slot) {
    TournamentInfo info;
    if (g_pCurrentTournament)
        g_pCurrentTournament->GetInfo(info);
    std::string text = Localized(GetAwardedTeam(slot)) + "\n";
    text += GetText(info.mFormat == 1 ? "COUPE" : "CHAMPIONNAT");
    text += " ";
    text += GetText(mOwner && mOwner->IsRegional() ? "REGION" : "NATION");
    text += "\n";
    const int perTeam = mOwner ? mOwner->GetGameType() : 0;
    // Game types 1 to 3 pick "FAF", "DBL" or "TRP". Any other value adds no line.
    if (perTeam >= 1 && perTeam <= 3) {
        static const char* const kKinds[] = {"FAF", "DBL", "TRP"};
        text += GetText(kKinds[perTeam - 1]);
        text += "\n";
    }
    text += GetText("RANK");
    text += ": " + std::to_string(slot + 1);
    return text;
}

void CQMGMAwardsState::PlayAwardScript() {
    if (mCurrentSlot < 0)
        return;
    Team* team = mAwarded[mCurrentSlot];
    if (!team || !mOwner)
        return;
    CGameMaster* master = mOwner->GetGameMaster();
    ShowWindow("FrameEndMatchAwards", true);
    // Player models are built when the first player has no scene node yet.
    if (!team->mPlayers.empty() && !referee::GetPlayerNode(master, team->mPlayers[0]))
        referee::BuildPlayerModels(master, team);

    // Without an outro reference the matrix stays identity, so the actors stand at the world
    // origin facing the default way.
    Ogre::Matrix4 world = Ogre::Matrix4::IDENTITY;
    if (CKEMSceneNode* reference = referee::GetOutroReference(master))
        reference->GetWorldMatrix(world);
    Ogre::Matrix3 rotation;
    rotation = world.linear();
    const Ogre::Vector3 origin = world.getTrans();
    const Ogre::Quaternion orientation(rotation);
    const int count = static_cast<int>(team->mPlayers.size());
    for (int i = 0; i < count; ++i) {
        CKEMSceneObject* node = referee::GetPlayerNode(master, team->mPlayers[static_cast<size_t>(i)]);
        if (!node)
            continue;
        // Actors are spread along the reference's first column. For example, two players stand at
        // origin -0.5 and +0.5 along it.
        const Ogre::Vector3 place = origin + rotation.GetColumn(0) * ActorOffset(count, i);
        node->setPosition(place, true);
        node->SetOrientation(orientation, true);
        TestReport("awards actor %d %.3f %.3f %.3f", i, place.x, place.y, place.z);
        node->setToVisible(true);
        gScenaricMgr.Register(node);
        node->playAnimBlending("AP_FIN_MA_0" + std::to_string(i + 1), 0.0f, 0.0f, true);
    }

    // Decoration is used only in a tournament. Its script is removed again in FinishAwards.
    mDecoration = nullptr;
    if (!mOwner->IsQuickMatch()) {
        const std::string decor = SelectAwardDecor(team);
        DecorEntry* entry = decor.empty() ? nullptr : FindDecorEntry(decor);
        mDecoration = entry ? entry->mNode : nullptr;
    }
    if (mDecoration) {
        mDecoration->setToVisible(true);
        mDecoration->attachScript(new CKEMScript("awardScript.lua"));
    }

    MatchState* state = mOwner->GetMatchState();
    // Stage 0 or 1 gives the medium crowd reaction, 2 the high, and 3 the low. Any other stage, or
    // no terrain, broadcasts nothing.
    const int stage = state && state->mTerrain ? state->mTerrain->mStageId : -1;
    const char* reaction = stage == 0 || stage == 1 ? "mediumPositiveReac"
                           : stage == 2             ? "highPositiveReac"
                           : stage == 3             ? "lowPositiveReac"
                                                    : nullptr;
    if (reaction)
        gScenaricMgr.BroadcastEvent(reaction, 0);

    // Emptying the slot stops Update from showing this team again. mShownAt starts the spectator
    // timer.
    mCurrentTeam = team;
    mAwarded[mCurrentSlot] = nullptr;
    mShownAt = gTimer.GetTimeMs();
}

void CQMGMAwardsState::FinishAwards() {
    // The next slot is looked up below the current one before the current team is released.
    int next = -1;
    for (int slot = mCurrentSlot - 1; slot >= 0; --slot)
        if (mAwarded[slot]) {
            next = slot;
            break;
        }
    if (mCurrentTeam) {
        if (mDecoration) {
            mDecoration->setToVisible(false);
            mDecoration->removeScript();
            mDecoration = nullptr;
        }
        ReleaseAwardActors(mCurrentTeam);
        mCurrentTeam = nullptr;
    }
    mCurrentSlot = static_cast<int16_t>(next);
    // With no slot left, a spectator match, or a LAN match this machine has left, finishes to the
    // home menu behind a loading screen. Anything else launches the next match.
    if (next < 0) {
        // A LAN match this machine has left has nobody to play it again with.
        const bool lanLeft = mOwner && mOwner->IsLanMatch() && !g_NetMgr.IsConnected();
        if (mOwner && (mOwner->IsSpectatorMatch() || lanLeft)) {
            // Nobody asked for another match: back to the menu.
            CHUDMgr::ShowLoadingScreen(true);
            mOwner->Finish(HomeMenuModeId());
        } else {
            ChangeTo(QM_STATE_LAUNCH_MATCH);
        }
    }
    mContinue = 0;
}

void CQMGMAwardsState::DisableAwardButtons() {
    for (const char* button : kAwardButtons)
        EnableWindow(button, false);
}

// Each player node is unregistered and hidden, so the next team's actors do not stand beside
// these.
void CQMGMAwardsState::ReleaseAwardActors(Team* team) {
    if (!team || !mOwner)
        return;
    CGameMaster* master = mOwner->GetGameMaster();
    for (CPlayer* player : team->mPlayers) {
        CKEMSceneObject* node = referee::GetPlayerNode(master, player);
        if (!node)
            continue;
        gScenaricMgr.Unregister(node);
        node->setToVisible(false);
    }
}
