// The match mode from its set-up to its end: matches refused at set-up, the
// toss, the end of a match with its winner and forfeit, the pause's buttons,
// the LAN-lost exit and a refused throw; the states' own texts and plans.
#include "QuickMatchModeTest.h"

namespace {

// Without a screen to say why, a refused match goes back at once: to the
// demo menu in the demo, to the main menu in the full game.
TEST_F(QuickMatchModeTest, MatchesThatCannotBeSetUpGoBackToTheMenuThePlayerCameFrom) {
    struct Case {
        int teamA, teamB, regional;
    };
    const Case cases[] = {{99, 9, 0}, {8, -4, 0}, {8, 8, 0}, {1234, 8, 1}};
    for (const bool fullGame : {false, true}) {
        SetBootToMainMenu(fullGame);
        for (const Case& c : cases) {
            DescribeMatch(c.teamA, c.teamB);
            SetInt("IsRegional", c.regional);
            CQuickMatchGameMode mode(7);
            EXPECT_TRUE(mode.IsMatchRefused()) << c.teamA << " " << c.teamB;
            EXPECT_EQ(mode.GetMatchState(), nullptr);
            mode.Init();
            EXPECT_TRUE(mode.IsFinished());
            EXPECT_FALSE(mode.IsRefusalShown());
            EXPECT_EQ(mode.GetNextModeId(), fullGame ? GAME_MODE_MAIN_MENU : GAME_MODE_DEMO_MENU);
            EXPECT_EQ(mode.GetCurrentStateId(), -1);
        }
    }
    SetBootToMainMenu(false);
}

// A human side whose chosen players do not make the game type's count
// would throw the other side's balls: refused, like a side with none.
TEST_F(QuickMatchModeTest, AHumanSideShortOfTheGameTypesPlayersIsRefused) {
    struct Case {
        const char* what;
        int gameType;
        int actors[3];   // -1: none chosen
        bool refused;
    } cases[] = {
        {"no such player", 1, {100000, -1, -1}, true},
        {"one of two chosen", 2, {0, -1, -1}, true},
        {"two of three chosen", 3, {0, 1, -1}, true},
        {"one of two chosen, the other no player", 2, {0, 100000, -1}, true},
        {"two of two chosen", 2, {0, 1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescribeMatch(8, 9, 0);
        SetInt("GameType", c.gameType);
        for (int j = 0; j < 3; ++j)
            SetInt(("Team_0_actor_" + std::to_string(j)).c_str(), c.actors[j]);
        CQuickMatchGameMode mode(7);
        EXPECT_EQ(mode.IsMatchRefused(), c.refused);
        if (c.refused) {
            mode.Init();
            EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
        } else {
            ASSERT_NE(mode.GetMatchState(), nullptr);
            EXPECT_EQ(mode.GetMatchState()->mTeamA->mPlayers.size(), 2u);
            EXPECT_EQ(mode.GetMatchState()->mTeamB->mPlayers.size(), 2u);
        }
    }
}

TEST_F(QuickMatchModeTest, ATournamentMatchDoesNotWaitForScreensThatAreNotThere) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    EXPECT_EQ(mode.GetMatchState(), nullptr);
    mode.Init();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);
    EXPECT_EQ(mode.GetGameMaster(), nullptr);
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

TEST_F(QuickMatchModeTest, AnIgnoredKeyPressNeverHoldsTheMatchUp) {
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    CQuickMatchGameMode mode(7);
    mode.Init();
    // Escape within the debounce window of the mode's start: ignored, but
    // the match machine still runs its frame.
    mFake->PressKey(1);
    gInputMgr.Update();
    mode.Update();
    EXPECT_FALSE(mode.IsPauseRequested());
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOURNAMENT_INFO);
}

TEST_F(QuickMatchModeTest, AComputerMatchIsSetUpWithTheAiEntriesAndOneReferee) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    ASSERT_FALSE(mode.IsMatchRefused());
    ASSERT_NE(mode.GetMatchState(), nullptr);
    EXPECT_TRUE(mode.GetSideTeam(0)->mComputer);
    EXPECT_TRUE(mode.GetSideTeam(1)->mComputer);
    EXPECT_EQ(mode.GetSideTeam(0)->mPlayers.size(), 1u);
    EXPECT_EQ(ControlerTable[0].mType, e_ia);
    EXPECT_EQ(ControlerTable[1].mType, e_ia);
    EXPECT_EQ(mode.GetMatchState()->mTargetScore, CQuickMatchGameMode::kTargetScore);
    mode.Init();
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    // Entering the launch again replaces the referee: one at a time.
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH_MATCH);
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    int referees = 0;
    for (int i = 0; i < gScenaricMgr.GetCount(); ++i) {
        CKEMSceneNode* node = gScenaricMgr.GetNode(i);
        referees += node && dynamic_cast<CGameMaster*>(node) != nullptr;
    }
    EXPECT_EQ(referees, 1);
    EXPECT_GE(gScenaricMgr.IndexOf(mode.GetGameMaster()), 0);
}

TEST_F(QuickMatchModeTest, AVenueLackingARequiredObjectSendsTheMatchBackToTheMenu) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();   // no venue loads here: the referee's set-up finds none of its objects
    ASSERT_NE(mode.GetGameMaster(), nullptr);
    ASSERT_TRUE(mode.GetGameMaster()->IsSetUpFailed());
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);   // never into the intro
}

TEST_F(QuickMatchModeTest, APreDrawnTossNamesTheStartingSideAndWaitsForValid) {
    struct Case {
        bool asText;
        int value;
        int startingSide;
    };
    const Case cases[] = {{false, 1, 0}, {false, 2, 1}, {false, 0, -1}, {true, 2, -1}, {false, 7, -1}};
    for (const Case& c : cases) {
        DescribeMatch(8, 9, 0);
        if (c.asText)
            Env().GetVariable(kQm, "PILE_OU_FACE", true)->SetString(std::to_string(c.value).c_str());
        else
            SetInt("PILE_OU_FACE", c.value);
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMachine().ChangeState(QM_STATE_TOSS);
        EXPECT_EQ(mode.mTossState.GetStartingSide(), c.startingSide) << c.value;
        if (c.startingSide >= 0) {
            EXPECT_EQ(mode.GetMatchState()->mNextStartingSide, c.startingSide);
        }
        gTimer.mGameTime += 60000;   // a human player's toss waits however long it takes
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS);
        mode.mTossState.OnButtonValid(mArgs);
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_MENE_INTRO);
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH);
    }
}

TEST_F(QuickMatchModeTest, AMatchNobodyPlaysTossesAndEndsWithoutInput) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    ASSERT_TRUE(mode.IsSpectatorMatch());
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_TOSS);
    EXPECT_GE(mode.mTossState.GetStartingSide(), 0);   // drawn: nobody calls it
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_TOSS);
    gTimer.mGameTime += 3000;
    mode.Update();
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_MENE_INTRO);

    // The end: the winner's awards, then the demo menu.
    mode.GetMatchState()->mScoreA = 3;
    mode.GetMatchState()->mScoreB = 11;
    mode.GetMachine().ChangeState(QM_STATE_OUTRO);
    mode.Update();
    ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS);
    EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(1));
    mode.Update();   // shown
    gTimer.mGameTime += 4000;
    mode.Update();
    EXPECT_FALSE(mode.IsFinished());
    gTimer.mGameTime += 1000;
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

TEST_F(QuickMatchModeTest, TheEndOfAMatchFindsItsWinner) {
    struct Case {
        unsigned scoreA, scoreB;
        int humanSide;
        int winner;
        bool awards;
    };
    const Case cases[] = {
        {13, 7, 1, 0, false},   // the computer won: the end-of-match frame
        {10, 10, 0, 1, false},  // equal scores: the second side
        {4, 10, 1, 1, true},    // a human won: the awards
        {10, 10, 1, 1, true},
    };
    for (const Case& c : cases) {
        DescribeMatch(8, 9, c.humanSide);
        CQuickMatchGameMode mode(7);
        ASSERT_FALSE(mode.IsMatchRefused());
        mode.Init();
        mode.GetMatchState()->mScoreA = c.scoreA;
        mode.GetMatchState()->mScoreB = c.scoreB;
        mode.GetMachine().ChangeState(QM_STATE_OUTRO);
        EXPECT_EQ(mode.mOutroState.GetWinner(), c.winner) << c.scoreA << ":" << c.scoreB;
        mode.Update();
        EXPECT_EQ(mode.GetCurrentStateId(), c.awards ? QM_STATE_AWARDS : QM_STATE_OUTRO);
        if (c.awards) {
            EXPECT_EQ(mode.mAwardsState.GetCurrentSlot(), 0);
            EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(1));
            mode.Update();   // the team is shown
            LetDebounceExpire();
            EXPECT_TRUE(mode.OnBtnReplayMatch(mArgs));
            mode.Update();   // the last awarded team: the match starts again
        } else {
            LetDebounceExpire();
            EXPECT_TRUE(mode.OnBtnReplayMatch(mArgs));
            mode.Update();
        }
        EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_LAUNCH_MATCH);
        EXPECT_EQ(mode.GetMatchState()->mScoreA, 0u);
        EXPECT_EQ(mode.GetMatchState()->mScoreB, 0u);
    }
}

TEST_F(QuickMatchModeTest, LeavingDuringTheAwardsLeavesTheNextMatchItsAwards) {
    for (int match = 0; match < 2; ++match) {
        DescribeMatch(8, 9, 0);
        CQuickMatchGameMode mode(7);
        mode.Init();
        mode.GetMatchState()->mScoreA = 10;
        mode.GetMachine().ChangeState(QM_STATE_OUTRO);
        mode.Update();
        ASSERT_EQ(mode.GetCurrentStateId(), QM_STATE_AWARDS) << match;
        EXPECT_EQ(mode.mAwardsState.GetAwardedTeam(0), mode.GetSideTeam(0)) << match;
        LetDebounceExpire();
        EXPECT_TRUE(mode.QuitToMenu(mArgs));   // "BtnAwardsEndMatch": the mode ends in the awards
        EXPECT_TRUE(mode.IsFinished());
    }
}

TEST_F(QuickMatchModeTest, QuittingFromThePauseMenuForfeitsToTheComputer) {
    DescribeMatch(8, 9, 1);
    CQuickMatchGameMode mode(7);
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_LAUNCH);
    mode.GetMatchState()->mScoreA = 3;
    mode.GetMatchState()->mScoreB = 5;
    mode.RequestPause(true);
    LetDebounceExpire();
    EXPECT_TRUE(mode.QuitToMenu(mArgs));
    EXPECT_FALSE(mode.IsFinished());
    EXPECT_EQ(mode.GetCurrentStateId(), QM_STATE_OUTRO);
    EXPECT_EQ(mode.GetMatchState()->mScoreA, 10u);
    EXPECT_EQ(mode.GetMatchState()->mScoreB, 5u);

    // From the end-of-match frame the same button leaves for the demo menu,
    // once past the debounce.
    EXPECT_FALSE(mode.QuitToMenu(mArgs));
    EXPECT_FALSE(mode.IsFinished());
    LetDebounceExpire();
    EXPECT_TRUE(mode.QuitToMenu(mArgs));
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_DEMO_MENU);
}

// The pause's volume buttons stop at 0 and 10; a click there changes nothing
// and makes no sound. The mode's end makes the scene's root again: the menu
// sounds go with the old one, and no pointer to them is kept.
TEST_F(QuickMatchModeTest, TheVolumeButtonsStopAtZeroAndTen) {
    MenuSoundRecorder sounds(std::string(KEM_TEST_BINARY_DIR) + "/TheVolumeButtons_MenuSounds.cfg");
    SetInt("QuickMatch", 0, "GAMEPARAMS");
    {
        CQuickMatchGameMode mode(7);
        gSoundMgr.SetSoundVolume(9);
        gSoundMgr.SetMusicVolume(1);
        const auto sounded = [](std::initializer_list<bool> steps) {
            std::vector<std::string> played;
            for (bool step : steps)
                if (step)
                    played.push_back("valid.wav");
            return played;
        };
        MenuSoundRecorder::Played().clear();
        for (int click = 0; click < 3; ++click) {
            mode.OnBtnAmbPlus(mArgs);
            mode.OnBtnMusicMinus(mArgs);
        }
        EXPECT_EQ(gSoundMgr.GetSoundVolume(), 10);
        EXPECT_EQ(gSoundMgr.GetMusicVolume(), 0);
        EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true, true})) << "9 to 10 and 1 to 0 only";
        MenuSoundRecorder::Played().clear();
        mode.OnBtnAmbMinus(mArgs);
        mode.OnBtnMusicPlus(mArgs);
        EXPECT_EQ(gSoundMgr.GetSoundVolume(), 9);
        EXPECT_EQ(gSoundMgr.GetMusicVolume(), 1);
        EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true, true}));
        // A volume set from elsewhere out of range comes back within it, heard.
        for (int outside : {-5, 11, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            gSoundMgr.SetSoundVolume(outside);
            MenuSoundRecorder::Played().clear();
            mode.OnBtnAmbPlus(mArgs);
            EXPECT_EQ(gSoundMgr.GetSoundVolume(), outside < 0 ? 0 : 10) << outside;
            EXPECT_EQ(MenuSoundRecorder::Played(), sounded({true})) << outside;
        }
    }
    EXPECT_EQ(gGUIMgr.GetMenuSoundNode(CGUIMgr::MENU_SOUND_VALID), nullptr) << "a menu sound outlived its root";
}

TEST_F(QuickMatchModeTest, TheEndButtonsLeadBackToTheMenuFlowOfTheTournamentType) {
    struct Case {
        bool gameType;
        int tournamentType;
        int nextMode, backInState, gamers;   // gamers -1: left as it was (5)
    };
    const Case cases[] = {
        {true, 1, GAME_MODE_QUICK_MATCH_MENUS, 2, 2}, {false, 1, GAME_MODE_QUICK_MATCH_MENUS, 4, -1},
        {true, 2, GAME_MODE_CHAMPIONSHIP_MENUS, 2, 1}, {false, 3, GAME_MODE_CUP_MENUS, 3, -1},
        {false, 4, GAME_MODE_CAREER_MENUS, 2, 1},      {true, 7, GAME_MODE_NONE, -1, -1},
    };
    for (const Case& c : cases) {
        DescribeMatch(8, 9, 0);
        SetInt("NbPlayers", 2);
        SetInt("Player2Team", 1);
        SetInt("Team_1_actor_0", 0);
        SetInt("tournamentType", c.tournamentType);
        SetInt("mNbGamersTeams", 5);
        SetInt("back_in_state", -1);
        SetInt("backFromMatch", 1);   // as a career's stage leaves it
        CQuickMatchGameMode mode(7);
        ASSERT_FALSE(mode.IsMatchRefused());
        LetDebounceExpire();
        const bool handled = c.gameType ? mode.ChangeGameType(mArgs) : mode.ChangeTeam(mArgs);
        EXPECT_EQ(handled, c.nextMode != GAME_MODE_NONE) << c.tournamentType;
        EXPECT_EQ(mode.IsFinished(), handled);
        EXPECT_EQ(mode.GetNextModeId(), c.nextMode) << c.tournamentType;
        if (!handled)
            continue;
        EXPECT_EQ(Env().Find(kQm, "back_in_state")->GetInt(), c.backInState) << c.tournamentType;
        // Another team or game type is a new career, its slot chosen on the
        // save screen, not this career's next stage in its slot.
        if (c.tournamentType == 4) {
            EXPECT_EQ(Env().Find(kQm, "backFromMatch")->GetInt(), 0);
        }
        EXPECT_EQ(Env().Find(kQm, "mNbGamersTeams")->GetInt(), c.gamers < 0 ? 5 : c.gamers) << c.tournamentType;
        // The match description is written back for the menus.
        EXPECT_EQ(Env().Find(kQm, "isTeamAAi")->GetInt(), 0);
        EXPECT_EQ(Env().Find(kQm, "CONTROLER_2")->GetInt(), 2);
    }
}

TEST_F(QuickMatchModeTest, ALostLanSessionWaitsForValidThenLeavesForTheMainMenu) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    mode.GetMachine().ChangeState(QM_STATE_NET_LOST);
    mode.Update();
    mode.Update();
    EXPECT_FALSE(mode.IsFinished());
    mode.mNetLostState.OnButtonValid(mArgs);
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
}

// A lost host reports every slot it drops: the match enters the net-lost
// state once, and a press of its button made in between still counts.
TEST_F(QuickMatchModeTest, ALostHostEntersTheNetLostStateOnceAndKeepsThePress) {
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    CNetMgrInterface* listener = g_NetMgr.GetListener();
    ASSERT_NE(listener, nullptr);
    listener->OnHostLost();
    EXPECT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
    mode.mNetLostState.OnButtonValid(mArgs);
    listener->OnHostLost();
    mode.Update();
    EXPECT_TRUE(mode.IsFinished());
    EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
}

// This machine refused a peer's throw and parts from it: the match stops
// once, saying so, and the lost connection that follows (the parting drops
// the peer) does not take the reason's place. The throw comes as a peer's
// does, through the network manager's dispatch to the replay's door.
TEST_F(QuickMatchModeTest, ARefusedThrowStopsTheMatchOnceAndSaysWhy) {
    {
        DescribeMatch(8, 9);
        CQuickMatchGameMode mode(7);
        mode.Init();
        CNetMgrInterface* listener = g_NetMgr.GetListener();
        ASSERT_NE(listener, nullptr);
        // The start-up hands the ball positions to the replay.
        ASSERT_NE(CMainApp::Hooks().initReplay, nullptr);
        CMainApp::Hooks().initReplay();
        ASSERT_NE(g_NetMgr.GameServices().ballsPositions, nullptr);
        // A peer's controller, and a body of more frames than the ring holds:
        // no game writes it.
        ControlerEntry& peer = ControlerTable[CONTROLER_COUNT - 1];
        const ControlerEntry kept = peer;
        peer.mType = e_lan2;
        CObjnet body;
        body.StartSignature(NETSIG_E_BALLS_POSITIONS);
        body.WriteUInt(1);
        body.WriteInt(e_lan2);
        body.WriteUInt(0xFFFFu);
        body.End();
        body.Rewind();
        g_NetMgr._OnTCPCObjnetReceived(g_NetMgr.GetSlot(1), body);
        peer = kept;
        ASSERT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kThrowRefusedKey);
        listener->OnPlayerLeft(0);
        listener->OnHostLost();
        EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kThrowRefusedKey);
        mode.mNetLostState.OnButtonValid(mArgs);
        mode.Update();
        EXPECT_TRUE(mode.IsFinished());
        EXPECT_EQ(mode.GetNextModeId(), GAME_MODE_MAIN_MENU);
    }
    // A lost connection alone says the connection is lost.
    DescribeMatch(8, 9);
    CQuickMatchGameMode mode(7);
    mode.Init();
    g_NetMgr.GetListener()->OnHostLost();
    ASSERT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
    EXPECT_STREQ(mode.mNetLostState.GetReason(), CQMGMNetLostState::kConnectionLostKey);
}

// The lobby started a LAN match, but the session ended before the match
// mode was built: nobody would send the peer's throws, so the match says the
// network is lost instead of waiting for them.
TEST_F(QuickMatchModeTest, ALanMatchWhoseSessionEndedBeforeItBeganIsLostAtOnce) {
    DescribeMatch(8, 9, 0);
    SetInt("NbPlayers", 2);
    SetInt("CONTROLER_1", 7);
    SetInt("Player2Team", 1);
    SetInt("CONTROLER_2", 8);
    SetInt("Team_1_actor_0", 0);
    ASSERT_FALSE(g_NetMgr.IsConnected());
    CQuickMatchGameMode mode(7);
    ASSERT_FALSE(mode.IsMatchRefused());
    mode.Init();
    EXPECT_EQ(mode.GetMachine().GetCurrentState(), QM_STATE_NET_LOST);
}

TEST(QuickMatchStates, PigOutTextNamesTheOnlySideWithBallsLeft) {
    CLangDB& lang = CLangDB::Instance();
    lang.Clear();
    lang.Add("PIG_IS_OUT", "%s scores %i points");
    lang.Add("NULL_MENE", "void");
    struct Case {
        int playing, other;
        const char* expected;
    };
    const Case cases[] = {{2, 1, "void"}, {2, 0, "P scores 2 points"}, {0, 3, "O scores 3 points"}, {0, 0, "void"}};
    for (const Case& c : cases)
        EXPECT_EQ(CQMGMLaunchResultState::PigIsOutText("P", c.playing, "O", c.other), c.expected);
}

TEST(QuickMatchStates, AwardedPlayersStandAcrossTheReferencePoint) {
    struct Case {
        int count, index;
        float offset;
    };
    const Case cases[] = {{1, 0, 0.0f}, {2, 0, -0.5f}, {2, 1, 0.5f}, {3, 0, -1.0f}, {3, 1, 0.0f}, {3, 2, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CQMGMAwardsState::ActorOffset(c.count, c.index), c.offset) << c.count << "/" << c.index;
}

TEST(QuickMatchStates, SalutePlansNeverRepeatAVariantPlayerOrTime) {
    static int values[] = {32767, 32767, 32767, 32767, 0, 0, 0, 32767, 32767, 32767};
    static size_t next = 0;
    next = 0;
    auto draw = []() { return values[next++ % (sizeof(values) / sizeof(values[0]))]; };
    const auto plan = CQMGMIntroState::PlanSalutes(2, draw);
    ASSERT_LE(plan.size(), 2u);
    ASSERT_FALSE(plan.empty());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_LT(plan[i].mPlayer, 2);
        for (size_t j = i + 1; j < plan.size(); ++j) {
            EXPECT_NE(plan[i].mVariant, plan[j].mVariant);
            EXPECT_NE(plan[i].mPlayer, plan[j].mPlayer);
            EXPECT_NE(plan[i].mTime, plan[j].mTime);
        }
    }
}

// The team presentation puts each side's flag over the half of the picture
// where its line stands: seen from the venue's intro camera (behind the
// reference, side 0 along its x axis, so on the right), from the other end
// and from the side, where the nearer line stands further out.
TEST(IntroPanels, EachSidesFlagGoesOverTheHalfWhereItsLineStands)
{
    const Ogre::Vector3 side0(1.5f, 0.0f, 7.0f), side1(-1.5f, 0.0f, 7.0f);
    const struct {
        const char* view;
        Ogre::Vector3 eye, sight;
        int left;
    } cases[] = {
        {"intro camera", {0.0f, 6.0f, 15.0f}, Ogre::Vector3(0.0f, -0.37f, -0.93f).normalisedCopy(), 1},
        {"from the other end", {0.0f, 6.0f, -1.0f}, Ogre::Vector3(0.0f, -0.37f, 0.93f).normalisedCopy(), 0},
        {"from the side", {9.0f, 4.0f, 0.0f}, Ogre::Vector3(-0.97f, -0.26f, 0.0f).normalisedCopy(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQMGMIntroState::SideOnTheLeft(c.eye, c.sight, side0, side1), c.left) << c.view;
}

}  // namespace
