# Read by ctest after every test is defined: what each long end-to-end game
# costs, in seconds, longest first, as they ran with one slot a core, each
# game of several machines taking a slot for each, on a machine shared with
# other work (only the order matters). ctest starts the costliest first, and a
# property outranks the timings a tree keeps of its own. Without them a clean
# clone started the long games in file order: the hostile LAN games and the
# person's two menes came last and ran on while the other slots stood idle.
# A game not named here costs nothing, so the short ones fill the slots at
# the end; a name that no longer exists is passed over. A game of several
# machines costs its time times its machines (below).
set(_kem_game_costs
  LanSound.ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter 206
  LanSixMachines.SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave 167
  # Two pairs in turn, each until the host has thrown two boules.
  LanSound.AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding 149
  Championship.PoolsThenFinalsAndAResumedSaveEndsAsTheUninterruptedRun 135
  LanSound.EveryBallThrowLandsWithASoundOnBothMachines 132
  LanEvening.ThreeMatchesFromOneLobbyANewcomerAtTheAwardsAndTheKindSwitchedBetween 117
  Sound.NothingPlaysOnAtRestAndEveryFailureSoundsItsError 105
  LanMatch.TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore 102
  Career.AWonStageSurvivesARestartWithTheNextStageTheNameItsVenueAndItsDifficulty 98
  LanSound.ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute 90
  Awards.EveryVenueShowsTheWinnersWholeFromACameraClearOfEverybody 84
  LanMatch.APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch 81
  LanLobbyReturn.ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong 81
  Career.AStageLeadsBackToTheCareerWithOnlyTheNextStageOpen 81
  HumanTurn.APersonPlaysTwoMenesThroughThePanelAgainstTheComputer 78
  ComputerMatch.DoublettePlaysToTheAwardsWithEveryMeneInTheScore 73
  ComputerMatch.PlaysToTheAwardsAndBackToTheMenuTheSameWayTwice 70
  TournamentScreensShown.AChampionshipsScreensShowTheCompetitionsOwnResults 69
  # Its knock is made at the first mene's second boule.
  LanSound.APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine 69
  LanHeld.AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike 67
  LanHostile.AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch 59
  LanMatch.AClientThatQuitsFromThePauseNeverWinsOnEitherMachine 56
  OneGesture.AnEscapeBurstTogglesTheMatchPauseOnceAtTheHumansTurn 53
  Tournament.ACupFromTheMainMenuRunsToThePodium 52
  LanMatch.AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu 51
  LanLobbyReturn.TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike 46
  LanHostile.NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs 42
  OneGesture.AnEscapeBurstTogglesTheDrillPauseOnceAtAnyFrameRate 37
  OneClick.ADoubleClickOnACupsFirstTournamentScreenMovesOneScreen 37
  TrainingDrill.APauseOpensAtEveryMomentClosesAndQuitsToTheMainMenuLeavingNothingBehind 36
  LanEvening.APauseHeldInThePresentationPartsNobodyAndTheMatchGoesOnAlike 35
  TrainingDrill.EveryPressOnTheArmedStartButtonStartsThePowerGauge 34
  OneClick.ADoubleClickOnContinueChoosesNothingForTheNextPlayer 33
  TrainingDrill.AThrowWithoutErrorScoresEveryExerciseOfEveryDrill 28
  HumanTurn.TheTossNamesItsCoinsAndTheFaceThatCameUp 26
  HostileScripts.ScriptsThatWouldBreakTheMatchAreRefusedAndTheLogStaysShort 22
  LanMatch.AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing 20
  Sound.APauseWhileABallRollsHoldsItsSoundAndScreenSoundsPlayCentred 16
  OneClick.AHoldLetGoUnderThePauseStartsTheThrowOverWithoutAPenalty 16
  HostileScripts.ScriptsThatWouldHoldTheGameAreStoppedAndTheMatchGoesOn 16
  OneClick.AHoldLetGoOffTheStartButtonEndsThePowerGaugeAsOnIt 15
  QuickMatchMenus.FromTheMainMenuToTheMatchAndBackOut 14
  TrainingDrill.RetryStartsANewSeriesOnTheFirstExercise 12
  QuickMatchMenus.PauseQuitAndTheEndFrameLeadBackToTheMainMenu 12
  LobbyGames.AClientKeepsItsOwnNameWhenTheHostLeavesTheLobby 11
  Tournament.ACupStoppedAtItsVenueResumesAtThatVenue 10
  LobbyGames.TwoMachinesMeetChatChooseTeamsAndStartTogether 10
  Launch.NamesTypedFromOutsideOnAFrenchLayoutKeepEveryLetter 10
  LanHostile.TextsFromAnotherMachineNeitherCloseAGameNorPassForAnotherPlayer 10
)
# The games of several machines: how many game processes run at once, each
# drawing its frames in software on a processor of its own. scripts/test
# gives ctest one slot a processor, and such a game takes that many: counted
# as one, the LAN games started together ran some twenty processes on eight
# processors, and a machine that waits on its peer draws its frames all the
# same, taking the processor its peer needs (a two-machine match on one
# processor took a quarter more processor time than on two). Their cost is
# multiplied by it, so that the largest start first and are not left waiting
# for free slots behind the short games.
set(_kem_game_machines
  LanSixMachines.SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave 6
  LanEvening.ThreeMatchesFromOneLobbyANewcomerAtTheAwardsAndTheKindSwitchedBetween 4
  LanLobbyReturn.ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong 3
  LanSound.ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter 2
  LanSound.AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding 2
  LanMatch.TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore 2
  LanSound.EveryBallThrowLandsWithASoundOnBothMachines 2
  LanSound.ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute 2
  LanMatch.APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch 2
  LanEvening.APauseHeldInThePresentationPartsNobodyAndTheMatchGoesOnAlike 2
  LanMatch.AClientThatQuitsFromThePauseNeverWinsOnEitherMachine 2
  LanHostile.AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch 2
  LanHeld.AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike 2
  LanSound.APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine 2
  LanLobbyReturn.TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike 2
  LanMatch.AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu 2
  LanHostile.NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs 2
  LanMatch.AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing 2
  LobbyGames.AClientKeepsItsOwnNameWhenTheHostLeavesTheLobby 2
  LobbyGames.TwoMachinesMeetChatChooseTeamsAndStartTogether 2
  LanHostile.TextsFromAnotherMachineNeitherCloseAGameNorPassForAnotherPlayer 2
)
# The same for the unit tests that run longest (relative seconds, measured
# all together at 8 at a time on a loaded machine): without them the last of
# these started near the end of a clean clone's unit run, which then waited
# on it alone for half a minute. A value-parameterized test's name ends with
# its value, as ctest lists it.
list(APPEND _kem_game_costs
  "Chains/DeepChains.LinkEveryNodeAndAreWalkedAndTornDownWithoutRecursion/DeeperThanTheMainStack  # GetParam() = DeeperThanTheMainStack" 73
  Credits.EveryLineHasAWindowOfItsOwnHoweverLongTheTable 52
  "Chains/DeepChains.LinkEveryNodeAndAreWalkedAndTornDownWithoutRecursion/UnderTheVenueGround  # GetParam() = UnderTheVenueGround" 34
  "Chains/DeepChains.LinkEveryNodeAndAreWalkedAndTornDownWithoutRecursion/UnderTheRoot  # GetParam() = UnderTheRoot" 22
  SaveRefusals.ARecordCutAtEachSectionBoundaryIsRefused 8
  GuiClickTest.ADoubleClickMovesOneScreen 8
  SaveRefusals.AMissingGamerTeamOrAValueOutOfRangeIsRefused 8
)
# The display tests that run longest (seconds, one at a time beside the
# games): scripts/display_tests balances its groups of folders by them, a
# test not named here counting 4 s.
list(APPEND _kem_game_costs
  TrainingWallOnWindow.EveryFaceOfTheDrillsWallReadsFromTheViewsThatShowIt 52
  [=[Values/HardConfig.DecidesTheVideoMode/"Yes"]=] 35
  VenueSettingsOnWindow.TextureQualityChangesTheGroundsDetailNeverItsTexture 22
  EngineOnWindow.ExteriorCloseFogsTheFirstFrameOnly 22
  PlayerDisplay.APlayerShowsItsSkinAndItsSidesClothesInEveryPose 21
  EngineOnWindow.OnlyErrorsNamingOurWindowsCloseTheGame 20
  EngineOnWindow.SecondRenderWindowJoinsTheRunningEngine 19
  [=[Values/HardConfig.DecidesTheVideoMode/"yes"]=] 19
  EngineOnWindow.ResizingTheMainWindowResizesTheRenderWindow 16
  VenueOnWindow.PhysicsSectionsReachTheirHooksInOrder 15
  VenueOnWindow.TrainingGroundIsLitByItsLight 14
  [=[Kinds/BrokenVenue.FailsWithNothingLeftBehind/"no graphic environment"]=] 12
  QuickMatchModeTest.AHostLeavingAfterTheLanMatchLeavesTheAwardsAndTheirButtonLeadsToTheMenu 12
  MatchFrameAllocs.ABallOnItsWayAndTheResultHeldAllocateNothing 12
  ShadowSetting.OnAndOff 11
  MainWindow.KeyListenerGetsScanCodesWithModifiers 10
  Game.ShowsTheBootScreensAndSavesTheSettingsWhenClosed 10
)
list(LENGTH _kem_game_costs _kem_n)
math(EXPR _kem_last "${_kem_n} - 1")
foreach(_kem_i RANGE 0 ${_kem_last} 2)
  math(EXPR _kem_j "${_kem_i} + 1")
  list(GET _kem_game_costs ${_kem_i} _kem_name)
  list(GET _kem_game_costs ${_kem_j} _kem_cost)
  list(FIND _kem_game_machines "${_kem_name}" _kem_at)
  if(_kem_at GREATER -1)
    math(EXPR _kem_at "${_kem_at} + 1")
    list(GET _kem_game_machines ${_kem_at} _kem_machines)
    math(EXPR _kem_cost "${_kem_cost} * ${_kem_machines}")
    set_tests_properties("${_kem_name}" PROPERTIES COST ${_kem_cost} PROCESSORS ${_kem_machines})
  else()
    set_tests_properties("${_kem_name}" PROPERTIES COST ${_kem_cost})
  endif()
endforeach()
