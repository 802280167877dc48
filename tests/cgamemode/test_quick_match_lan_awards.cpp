// The awards of a LAN match: a leaving peer or host, the way back to the
// lobby, and a start that takes this machine on to the next match.
#include "QuickMatchModeTest.h"

namespace {

// This machine in a LAN session (as the lobby leaves it, no sockets needed)
// whose match has begun: the host (slot 0) or a client; and its end, as the
// manager's reset leaves it.
void SessionInMatch(int ownIndex) {
    g_NetMgr.mState = CNetMgr::e_connected;
    g_NetMgr.mHost = ownIndex == 0 ? 1 : 0;
    g_NetMgr.mOwnIndex = ownIndex;
    g_NetMgr.BeginMatch();
}
void LeaveSession() {
    g_NetMgr.EndMatch();
    g_NetMgr.mHost = 0;
    g_NetMgr.mOwnIndex = 0;
    g_NetMgr.mState = CNetMgr::e_not_initialized;
}

// A person's click on a window of the match's screens, through the GUI
// manager as the pointer gives it: pressed and released over the window's
// middle, each in a frame of its own, then a frame with nothing new.
// `frame` runs each frame after the GUI's update; `pressed` says whether
// the button is down in it.
template <class Frame>
void ClickThroughGui(const char* name, int clicks, Frame frame) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    ASSERT_NE(window, nullptr) << name;
    ASSERT_TRUE(window->isEffectiveVisible()) << name;
    BurstPointer::Over(*window);
    gGUIMgr.Update();
    BurstPointer::PastDoubleClick();
    BurstPointer::Burst(clicks, [&] {
        gGUIMgr.Update();
        frame(BurstPointer::down);
    });
}

// The match's screens on CEGUI's Null renderer, with the game's scheme.
struct MatchGui {
    MatchGui() {
        ok = gui.Start(gGUIMgr) && gGUIMgr.LoadScheme("Tavirelo_GUI.scheme");
    }
    ~MatchGui() { gui.Stop(); }
    NullGuiSession gui;
    BurstPointerScope pointer;
    bool ok = false;
};

std::string WindowText(const char* name) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    return window ? GuiWindowText(window) : std::string("(no window)");
}

// The start message's parameters as the lobby's listener hands them over.
struct NextMatchParams {
    NextMatchParams() {
        CEnvironment next;
        next.GetVariable(kQm, "QuickMatch", true)->SetInt(1);
        next.GetVariable(kQm, "location", true)->SetInt(2);
        holder.StartSignature("holder");
        next.SerializeSection(&holder, kQm);
        holder.End();
        params.AttachBuffer(holder.GetData() + 8, holder.GetSize() - 8);
    }
    CObjnet holder, params;
};

// The LAN match of two computer sides that `mode` plays ends, side
// `winner` with its 10 points, and its awards show.
void EndLanMatchOnItsAwards(CQuickMatchGameMode& mode, int winner) {
    ASSERT_TRUE(mode.IsLanMatch());
    mode.Init();
    mode.ResetMatch(false);
    (winner == 0 ? mode.GetMatchState()->mScoreA : mode.GetMatchState()->mScoreB) = 10;
    mode.GetMachine().ChangeState(QM_STATE_OUTRO);
    mode.Update();
    ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
}

// The person's click (or double click) on the awards' way out, through the
// GUI. In each of its frames `network` runs between the GUI's update and the
// mode's, where the game's frame hears the network, and is told whether the
// button is down; a finished mode runs no more.
template <class Network>
void ClickTheAwardsWayOut(CQuickMatchGameMode& mode, int clicks, Network network) {
    ClickThroughGui("BtnAwardsEndMatch", clicks, [&](bool pressed) {
        network(pressed);
        if (!mode.IsFinished())
            mode.Update();
    });
}
void ClickTheAwardsWayOut(CQuickMatchGameMode& mode, int clicks) {
    ClickTheAwardsWayOut(mode, clicks, [](bool) {});
}

// A LAN match that ended well: a peer leaving while this machine shows its
// awards is no lost match, the awards wait for the button even with the
// computer playing this machine's side, and the button goes back to the
// lobby with the session; its double click goes once.
TEST_F(QuickMatchModeTest, AtTheLanAwardsALeavingPeerIsNoLossAndTheButtonGoesBackToTheLobby) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    DescribeMatch(8, 9);
    SessionInMatch(0);
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 1));
        mode.Update();
        g_NetMgr.GetListener()->OnPlayerLeft(1);
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
        gTimer.mGameTime += 60000;
        mode.Update();
        EXPECT_FALSE(mode.IsFinished());
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("BACK_TO_LOBBY"));
        LetDebounceExpire();
        ClickTheAwardsWayOut(mode, 2);   // a double click, as the person makes it
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_LAN_LOBBY);
        const CEnvironmentVariable* back = Env().Find(kQm, "FROM_PREVIOUS_GAME");
        EXPECT_TRUE(back && back->GetInt() == 1);
        EXPECT_TRUE(g_NetMgr.IsConnected());
    }
    EXPECT_FALSE(g_NetMgr.InMatch());
    LeaveSession();
}

// The host leaves after the match while this client still shows its awards:
// nothing is told as lost, and the button, with no lobby left to go back to,
// says and does what it does after any match.
TEST_F(QuickMatchModeTest, AHostLeavingAfterTheLanMatchLeavesTheAwardsAndTheirButtonLeadsToTheMenu) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    DescribeMatch(8, 9);
    SessionInMatch(1);
    {
        CQuickMatchGameMode mode(7);
        ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 0));
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("BACK_TO_LOBBY"));
        // The manager drops the host's slot, then resets itself.
        g_NetMgr.GetListener()->OnPlayerLeft(0);
        g_NetMgr.GetListener()->OnHostLost();
        LeaveSession();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
        EXPECT_EQ(WindowText("BtnAwardsEndMatch"), GetText("QUIT_TO_MENU"));
        // The result stays, and the person reads why the button changed.
        const std::string said = WindowText("textInfoAwards");
        EXPECT_NE(said.find(GetText("LAN_HOST_LEFT")), std::string::npos) << said;
        EXPECT_NE(said.find(GetText("WIN")), std::string::npos) << said;
        LetDebounceExpire();
        ClickTheAwardsWayOut(mode, 1);
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), HomeMenuModeId());
    }
}

// The host started the next match while this machine still shows the last
// one's awards: it goes to the new match with the others, and the last
// match's end does not end the new one. So too when the start comes in the
// very frame its person presses "Retour au salon": the others wait at the
// new match's toss, and the lobby would never hear of the start. A word
// said in the lobby meanwhile stays for the lobby after the next match.
TEST_F(QuickMatchModeTest, AStartReachingTheLanAwardsTakesThisMachineToTheNextMatch) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    const int32_t ownControler = g_OwnControlerType, difficulty = g_CurrentDifficulty;
    for (const bool withTheClick : {false, true}) {
        SCOPED_TRACE(withTheClick ? "in the frame of the click" : "on the awards");
        DescribeMatch(8, 9);
        SetInt("location", 1);
        SessionInMatch(0);
        LobbyForgetChat();
        {
            CQuickMatchGameMode mode(7);
            ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 0));
            CNetMgrInterface* listener = g_NetMgr.GetListener();
            listener->OnChatMessage(0, "On échange les côtés ?");
            NextMatchParams next;
            const uint32_t match = g_NetMgr.GetMatchSerial();
            if (withTheClick) {
                // The start comes in the frame the click is heard.
                LetDebounceExpire();
                bool delivered = false;
                ClickTheAwardsWayOut(mode, 1, [&](bool pressed) {
                    if (pressed && !delivered) {
                        ASSERT_TRUE(mode.IsFinished());
                        listener->OnStartGame(&next.params);
                        delivered = true;
                    }
                });
                ASSERT_TRUE(delivered);
            } else {
                listener->OnStartGame(&next.params);
                mode.Update();
            }
            EXPECT_EQ(g_NetMgr.GetMatchSerial(), match + 1);
            EXPECT_EQ(Env().Find(kQm, "location")->GetInt(), 2);
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_QUICK_MATCH);
            // No lobby after the next match takes it for a way back from this one.
            const CEnvironmentVariable* back = Env().Find(kQm, "FROM_PREVIOUS_GAME");
            EXPECT_TRUE(!back || back->GetInt() == 0);
            EXPECT_EQ(LobbySessionChat().size(), 1u);
            if (!LobbySessionChat().empty()) {
                EXPECT_EQ(LobbySessionChat().back(), std::string(g_NetMgr.GetSlot(0).mName) +
                                                         ": On échange les côtés ?");
            }
        }
        EXPECT_TRUE(g_NetMgr.InMatch());
        LeaveSession();
    }
    LobbyForgetChat();
    g_OwnControlerType = ownControler;
    g_CurrentDifficulty = difficulty;
}

// A person in the pause at the last throw's result is taken into the next
// match by the host's start and never sees the end of the last one: its
// presentation says how it ended, and the line goes when the match goes on.
// A machine that showed the awards is told nothing more.
TEST_F(QuickMatchModeTest, AMachineTakenFromThePauseAtTheLastResultHearsTheResultOnTheNextPresentation) {
    MatchGui gui;
    ASSERT_TRUE(gui.ok);
    const int32_t ownControler = g_OwnControlerType, difficulty = g_CurrentDifficulty;
    for (const bool fromThePause : {true, false}) {
        SCOPED_TRACE(fromThePause ? "from the pause at the last result" : "from the awards");
        DescribeMatch(8, 9);
        SessionInMatch(1);
        std::string expected;
        {
            CQuickMatchGameMode mode(7);
            if (fromThePause) {
                mode.Init();
                mode.ResetMatch(false);
                MatchState* state = mode.GetMatchState();
                state->mScoreA = 4;
                state->mScoreB = static_cast<uint32_t>(state->mTargetScore);
                mode.RequestPause(true);
                ASSERT_TRUE(gSceneMgr.IsHeld());
                expected = std::string(GetText("LAST_MATCH")) + " " + GetTeamScreenName(state->GetTeam(1)) + " " +
                           GetText("WIN") + " " + std::to_string(state->mTargetScore) + " " + GetText("TO") + " 4";
            } else {
                ASSERT_NO_FATAL_FAILURE(EndLanMatchOnItsAwards(mode, 0));
            }
            NextMatchParams next;
            g_NetMgr.GetListener()->OnStartGame(&next.params);
            mode.Update();
            ASSERT_TRUE(mode.IsFinished());
            ASSERT_EQ(mode.GetNextModeId(), GAME_MODE_QUICK_MATCH);
            mode.RequestPause(false);
        }
        DescribeMatch(8, 9);
        {
            CQuickMatchGameMode mode(7);
            mode.Init();
            // This fixture's venue lacks the match's objects: the
            // presentation is entered as the match's set-up would.
            mode.GetMachine().ChangeState(QM_STATE_INTRO);
            for (int frame = 0; frame < 3; ++frame) {
                mode.Update();
                const int at = mode.GetCurrentStateId();
                ASSERT_EQ(at, QM_STATE_INTRO);
                CEGUI::Window* line = gGUIMgr.GetWindow("TextLastMatch");
                if (fromThePause) {
                    ASSERT_NE(line, nullptr);
                    EXPECT_TRUE(line->isVisible());
                    EXPECT_EQ(WindowText("TextLastMatch"), expected);
                } else {
                    EXPECT_TRUE(!line || !line->isVisible());
                }
            }
            mode.GetMachine().ChangeState(QM_STATE_TOSS);
            mode.Update();
            mode.Update();
            CEGUI::Window* line = gGUIMgr.GetWindow("TextLastMatch");
            EXPECT_TRUE(!line || !line->isVisible()) << "the toss is no presentation";
        }
        EXPECT_TRUE(CQuickMatchGameMode::MissedLanResult().empty()) << "said once";
        LeaveSession();
    }
    g_OwnControlerType = ownControler;
    g_CurrentDifficulty = difficulty;
}

}  // namespace
