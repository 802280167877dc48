# Read by ctest after every test is defined: what each long end-to-end game
# costs, in seconds, longest first, as the last clean clone's scripts/test ran
# them (only the order matters). ctest starts the costliest first, and a
# property outranks the timings a tree keeps of its own. Without them a clean
# clone started the long games in file order: the hostile LAN games and the
# person's two menes came last and ran on while the other slots stood idle.
# A game not named here costs nothing, so the short ones fill the slots at
# the end; a name that no longer exists is passed over. A game of several
# machines costs its time times its machines (below).
set(_kem_game_costs
  Championship.PoolsThenFinalsAndAResumedSaveEndsAsTheUninterruptedRun 341
  LanEvening.ThreeMatchesFromOneLobbyANewcomerAtTheAwardsAndTheKindSwitchedBetween 305
  LanSixMachines.SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave 266
  LanSound.ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter 259
  LanLobbyReturn.ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong 244
  # Two pairs in turn, each until the host has thrown two boules.
  LanSound.AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding 215
  LanMatch.TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore 157
  LanSound.EveryBallThrowLandsWithASoundOnBothMachines 136
  Awards.EveryVenueShowsTheWinnersWholeFromACameraClearOfEverybody 132
  LanSound.ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute 115
  LanMatch.APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch 114
  Career.AWonStageSurvivesARestartWithTheNextStageTheNameItsVenueAndItsDifficulty 112
  Sound.NothingPlaysOnAtRestAndEveryFailureSoundsItsError 106
  HumanTurn.APersonPlaysTwoMenesThroughThePanelAgainstTheComputer 100
  Career.AStageLeadsBackToTheCareerWithOnlyTheNextStageOpen 97
  TournamentScreensShown.AChampionshipsScreensShowTheCompetitionsOwnResults 91
  # Its pause now held on the host's clock, not 45 s of the wall: its
  # time alone went from about 80 s to 42.
  LanEvening.APauseHeldInThePresentationPartsNobodyAndTheMatchGoesOnAlike 50
  ComputerMatch.PlaysToTheAwardsAndBackToTheMenuTheSameWayTwice 87
  ComputerMatch.DoublettePlaysToTheAwardsWithEveryMeneInTheScore 82
  LanMatch.AClientThatQuitsFromThePauseNeverWinsOnEitherMachine 80
  LanHostile.AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch 79
  LanHeld.AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike 77
  # Its knock is made at the first mene's second boule.
  LanSound.APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine 73
  Tournament.ACupFromTheMainMenuRunsToThePodium 70
  LanLobbyReturn.TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike 68
  LanMatch.AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu 60
  LanHostile.NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs 56
  OneGesture.AnEscapeBurstTogglesTheMatchPauseOnceAtTheHumansTurn 55
  OneClick.ADoubleClickOnContinueChoosesNothingForTheNextPlayer 40
  OneGesture.AnEscapeBurstTogglesTheDrillPauseOnceAtAnyFrameRate 39
  TrainingDrill.EveryPressOnTheArmedStartButtonStartsThePowerGauge 38
  OneClick.ADoubleClickOnACupsFirstTournamentScreenMovesOneScreen 38
  TrainingDrill.APauseOpensAtEveryMomentClosesAndQuitsToTheMainMenuLeavingNothingBehind 36
  TrainingDrill.AThrowWithoutErrorScoresEveryExerciseOfEveryDrill 34
  HumanTurn.TheTossNamesItsCoinsAndTheFaceThatCameUp 29
  HostileScripts.ScriptsThatWouldBreakTheMatchAreRefusedAndTheLogStaysShort 28
  LanMatch.AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing 25
  OneClick.AHoldLetGoUnderThePauseStartsTheThrowOverWithoutAPenalty 20
  Sound.APauseWhileABallRollsHoldsItsSoundAndScreenSoundsPlayCentred 17
  OneClick.AHoldLetGoOffTheStartButtonEndsThePowerGaugeAsOnIt 17
  HostileScripts.ScriptsThatWouldHoldTheGameAreStoppedAndTheMatchGoesOn 17
  QuickMatchMenus.FromTheMainMenuToTheMatchAndBackOut 16
  LobbyGames.AClientKeepsItsOwnNameWhenTheHostLeavesTheLobby 14
  TrainingDrill.RetryStartsANewSeriesOnTheFirstExercise 14
  LobbyGames.TwoMachinesMeetChatChooseTeamsAndStartTogether 13
  QuickMatchMenus.PauseQuitAndTheEndFrameLeadBackToTheMainMenu 13
  LanHostile.TextsFromAnotherMachineNeitherCloseAGameNorPassForAnotherPlayer 12
  Launch.NamesTypedFromOutsideOnAFrenchLayoutKeepEveryLetter 11
  TrainingDrill.ShootingTheBallScoresTheSeriesFromTheHitAndTheShotBallsRest 10
  Tournament.ACupStoppedAtItsVenueResumesAtThatVenue 10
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
