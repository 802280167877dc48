# Read by ctest after every test is defined: what each long end-to-end game
# costs, in seconds on a quiet 8-core machine four games at a time (measured
# on a loaded one, where the games that keep to the wall clock, the sound
# recordings, took as long and the others about four times longer; only the
# order matters). ctest starts the costliest first, and a property outranks
# the timings a tree keeps of its own. Without them a clean clone started
# the long games in file order: the hostile LAN games and the person's two
# menes came last and ran on while the other slots stood idle. A game not
# named here costs nothing, so the short ones fill the slots at the end; a
# name that no longer exists is passed over. The computer's matches, the
# held client's and the person's LAN match, shortened to a few points, were
# scaled by their time beside their former selves on one loaded machine.
set(_kem_game_costs
  Sound.NothingPlaysOnAtRestAndEveryFailureSoundsItsError 280
  LanSixMachines.SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave 205
  LanSound.ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter 280
  LanSound.EveryBallThrowLandsWithASoundOnBothMachines 250
  # Two pairs in turn, each until the host has thrown two boules.
  LanSound.AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding 155
  ComputerMatch.PlaysToTheAwardsAndBackToTheMenuTheSameWayTwice 100
  ComputerMatch.DoublettePlaysToTheAwardsWithEveryMeneInTheScore 85
  Awards.EveryVenueShowsTheWinnersWholeFromACameraClearOfEverybody 120
  LanMatch.APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch 70
  LanMatch.TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore 100
  LanHeld.AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike 80
  LanLobbyReturn.ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong 230
  LanLobbyReturn.TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike 120
  LanHostile.AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch 90
  Championship.PoolsThenFinalsAndAResumedSaveEndsAsTheUninterruptedRun 80
  LanHostile.NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs 80
  HumanTurn.APersonPlaysTwoMenesThroughThePanelAgainstTheComputer 70
  Launch.NamesTypedFromOutsideOnAFrenchLayoutKeepEveryLetter 70
  OneGesture.AnEscapeBurstTogglesTheMatchPauseOnceAtTheHumansTurn 65
  LanMatch.AClientThatQuitsFromThePauseNeverWinsOnEitherMachine 65
  OneGesture.AnEscapeBurstTogglesTheDrillPauseOnceAtAnyFrameRate 55
  Career.AStageLeadsBackToTheCareerWithOnlyTheNextStageOpen 50
  Tournament.ACupFromTheMainMenuRunsToThePodium 50
  Career.AWonStageSurvivesARestartWithTheNextStageTheNameItsVenueAndItsDifficulty 50
  LanSound.ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute 120
  # Its knock is made at the first mene's second boule (it ran to the
  # mene's end when no knock came).
  LanSound.APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine 65
  LanMatch.AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu 40
  TrainingDrill.APauseOpensAtEveryMomentClosesAndQuitsToTheMainMenuLeavingNothingBehind 40
  TournamentScreensShown.AChampionshipsScreensShowTheCompetitionsOwnResults 30
  LanMatch.AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing 25
  TrainingDrill.AThrowWithoutErrorScoresEveryExerciseOfEveryDrill 25
  Launch.NamesTypedFastFromOutsideOnAUsLayoutKeepEveryLetter 15
  LobbyGames.AGameOfAnotherVersionIsMarkedAndItsJoinSaysSoOnScreen 10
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
  set_tests_properties("${_kem_name}" PROPERTIES COST ${_kem_cost})
endforeach()
