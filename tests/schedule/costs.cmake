# Read by ctest after every test is defined: what each long end-to-end game
# costs, in seconds, longest first: as a clean clone's scripts/test ran them,
# six at a time on 8 cores beside the display tests and the fuzz build (only
# the order matters). ctest starts the costliest first, and a property
# outranks the timings a tree keeps of its own. Without them a clean clone
# started the long games in file order: the hostile LAN games and the
# person's two menes came last and ran on while the other slots stood idle.
# A game not named here costs nothing, so the short ones fill the slots at
# the end; a name that no longer exists is passed over. A game shortened
# since that run is scaled by its time beside its former self on one loaded
# machine.
set(_kem_game_costs
  # Measured alone on a loaded machine, not yet in a clean clone's run.
  LanEvening.ThreeMatchesFromOneLobbyANewcomerAtTheAwardsAndTheKindSwitchedBetween 230
  Championship.PoolsThenFinalsAndAResumedSaveEndsAsTheUninterruptedRun 186
  LanSixMachines.SixMachinesMeetPlayATripletteTheSameWayEverywhereAndFeelEachLeave 183
  LanSound.ARelaysLoudestBodiesAreNoLouderThanTheGamesOwnImpactsAndSilenceNothingAfter 181
  LanLobbyReturn.ThreeMachinesPlayASecondMatchTheOneStillOnItsAwardsGoingAlong 158
  # Two pairs in turn, each until the host has thrown two boules.
  LanSound.AHighLobFromLongFramesIsSilentInTheAirAndHeardLanding 153
  LanMatch.TwoMachinesMeetInTheLobbyAndPlayOneMatchInStepToTheSameScore 150
  Awards.EveryVenueShowsTheWinnersWholeFromACameraClearOfEverybody 139
  LanSound.EveryBallThrowLandsWithASoundOnBothMachines 137
  LanSound.ABodyRefusedAtTheDoorEndsTheMatchOnBothMachinesWithinAMinute 123
  Sound.NothingPlaysOnAtRestAndEveryFailureSoundsItsError 112
  ComputerMatch.PlaysToTheAwardsAndBackToTheMenuTheSameWayTwice 111
  HumanTurn.APersonPlaysTwoMenesThroughThePanelAgainstTheComputer 109
  Career.AWonStageSurvivesARestartWithTheNextStageTheNameItsVenueAndItsDifficulty 107
  ComputerMatch.DoublettePlaysToTheAwardsWithEveryMeneInTheScore 103
  LanMatch.APersonPlaysTheHostsSideThroughThePanelAndBothMachinesSeeTheSameMatch 100
  Career.AStageLeadsBackToTheCareerWithOnlyTheNextStageOpen 89
  LanHeld.AClientHeldWithoutFramesAfterItsOwnThrowCatchesUpAndTheMatchEndsAlike 89
  # A 45 s pause on the wall clock, then a match to one point.
  LanEvening.APauseHeldInThePresentationPartsNobodyAndTheMatchGoesOnAlike 85
  LanHostile.AHostileMachineLiesAndFloodsYetTheTwoPlayersMeetAndPlayTheSameMatch 84
  TournamentScreensShown.AChampionshipsScreensShowTheCompetitionsOwnResults 81
  LanLobbyReturn.TwoMachinesGoBackToTheLobbyOneAfterTheOtherAndPlayASecondMatchAlike 70
  LanMatch.AClientThatQuitsFromThePauseNeverWinsOnEitherMachine 68
  LanHostile.NextStepSignalsFromAPeerThatLeftTheLobbyHoldNoMatchUpAndTheHostsDifficultyIsTheMatchs 65
  # Its knock is made at the first mene's second boule (it ran to the
  # mene's end when no knock came).
  LanSound.APeersThrowKeepsItsPaceLandingsAndKnocksOnTheOtherMachine 65
  Tournament.ACupFromTheMainMenuRunsToThePodium 63
  LanMatch.AMachineKilledMidMatchSendsTheOtherToTheNetworkLostStateAndBackToTheMenu 61
  OneGesture.AnEscapeBurstTogglesTheMatchPauseOnceAtTheHumansTurn 54
  TrainingDrill.EveryPressOnTheArmedStartButtonStartsThePowerGauge 40
  OneGesture.AnEscapeBurstTogglesTheDrillPauseOnceAtAnyFrameRate 38
  OneClick.ADoubleClickOnACupsFirstTournamentScreenMovesOneScreen 38
  OneClick.ADoubleClickOnContinueChoosesNothingForTheNextPlayer 37
  TrainingDrill.APauseOpensAtEveryMomentClosesAndQuitsToTheMainMenuLeavingNothingBehind 36
  TrainingDrill.AThrowWithoutErrorScoresEveryExerciseOfEveryDrill 31
  HostileScripts.ScriptsThatWouldBreakTheMatchAreRefusedAndTheLogStaysShort 30
  HumanTurn.TheTossNamesItsCoinsAndTheFaceThatCameUp 26
  LanMatch.AHostilePeersBallPositionsEndTheMatchOnBothMachinesAndMoveNothing 24
  OneClick.AHoldLetGoUnderThePauseStartsTheThrowOverWithoutAPenalty 19
  OneClick.AHoldLetGoOffTheStartButtonEndsThePowerGaugeAsOnIt 17
  QuickMatchMenus.FromTheMainMenuToTheMatchAndBackOut 16
  Sound.APauseWhileABallRollsHoldsItsSoundAndScreenSoundsPlayCentred 16
  HostileScripts.ScriptsThatWouldHoldTheGameAreStoppedAndTheMatchGoesOn 14
  LobbyGames.AClientKeepsItsOwnNameWhenTheHostLeavesTheLobby 12
  LanHostile.TextsFromAnotherMachineNeitherCloseAGameNorPassForAnotherPlayer 12
  TrainingDrill.RetryStartsANewSeriesOnTheFirstExercise 12
  QuickMatchMenus.PauseQuitAndTheEndFrameLeadBackToTheMainMenu 12
  LobbyGames.TwoMachinesMeetChatChooseTeamsAndStartTogether 12
  Launch.NamesTypedFromOutsideOnAFrenchLayoutKeepEveryLetter 11
  TrainingDrill.ShootingTheTargetScoresTheSeriesFromTheFirstTouch 11
  TrainingDrill.ShootingTheBallScoresTheSeriesFromTheHitAndTheShotBallsRest 11
  Tournament.ACupStoppedAtItsVenueResumesAtThatVenue 10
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
  set_tests_properties("${_kem_name}" PROPERTIES COST ${_kem_cost})
endforeach()
