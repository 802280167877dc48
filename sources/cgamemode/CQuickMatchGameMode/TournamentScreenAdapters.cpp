/*
 * Wraps the HUD's tournament screens behind CTournamentScreen, so the tournament flow can drive
 * any of them through one interface. BuildHudTournamentScreen picks a wrapper by slot. Each
 * wrapper reports and clears its screen's validated flag, forwards only the calls that screen
 * takes, and converts TournamentPairing and TournamentTeamLine into the HUD's PairingLines,
 * PairingTeam and TeamLine on the way. Each wrapper owns its screen, as a member or through a
 * unique_ptr, so deleting the wrapper deletes the screen.
 */
#include "TournamentScreenAdapters.h"

#include <CHUDAffrontements.h>
#include <CHUDCredits.h>
#include <CHUDQualification.h>
#include <CHUDTournamentResult.h>
#include <CHUDVictory.h>
#include <TournamentLines.h>
#include <TournamentScreens.h>

#include <memory>

namespace {

// Copies the name, the first three players, the score and the flags; any non-zero int flag becomes
// true. Unlike ToHudLine, it does not carry the player count.
PairingTeam ToHud(const TournamentTeamLine& line) {
    PairingTeam team;
    team.mName = line.mName;
    for (int k = 0; k < 3; ++k)
        team.mPlayers[k] = line.mPlayers[k];
    team.mComputer = line.mComputer != 0;
    team.mScore = line.mScore;
    team.mWon = line.mWon != 0;
    return team;
}

// A pairing holds two matches of two teams each: teams 0 and 1 form match 0, and teams 2 and 3
// form match 1.
PairingLines ToHud(const TournamentPairing& pairing) {
    PairingLines lines;
    for (int m = 0; m < 2; ++m) {
        lines.mMatch[m].mFirst = ToHud(pairing.mTeams[2 * m]);
        lines.mMatch[m].mSecond = ToHud(pairing.mTeams[2 * m + 1]);
        lines.mMatch[m].mFirstWon = pairing.mFirstWon[m] != 0;
    }
    return lines;
}

// The per-position line that the step and result screens take, carrying the player count as well.
TeamLine ToHudLine(const TournamentTeamLine& line) {
    TeamLine team;
    team.mPlayerCount = line.mPlayerCount;
    team.mName = line.mName;
    for (int k = 0; k < 3; ++k)
        team.mPlayers[k] = line.mPlayers[k];
    team.mScore = line.mScore;
    team.mComputer = line.mComputer != 0;
    team.mWon = line.mWon != 0;
    return team;
}

// Owns a heap-built step-one, step-two or final-sixteen screen through a unique_ptr, which deletes
// it with the wrapper.
class BracketScreen : public CTournamentScreen {
public:
    explicit BracketScreen(CHUDAffrontements* screen) : mScreen(screen) {}
    bool IsValidated() override { return mScreen->mValidated; }
    void ClearValidated() override { mScreen->mValidated = false; }
    // Passes the group number to ShowMatch together with both matches of the pairing.
    void ShowGroup(const TournamentPairing& lines, int group) override { mScreen->ShowMatch(ToHud(lines), group); }
    void SetTeamLine(int position, const TournamentTeamLine& line) override {
        mScreen->SetTeamLine(position, ToHudLine(line));
    }

private:
    std::unique_ptr<CHUDAffrontements> mScreen;
};

// Held as its own type: the qualification screens are deleted through it.
template <class Screen>
class QualificationScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return mScreen.mValidated; }
    void ClearValidated() override { mScreen.mValidated = false; }
    // The pool index comes first in Fill's arguments.
    void ShowGroup(const TournamentPairing& lines, int pool) override { mScreen.Fill(pool, ToHud(lines)); }

private:
    Screen mScreen;
};

class ResultScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return mScreen.mValidated; }
    void ClearValidated() override { mScreen.mValidated = false; }
    void SetTeamLine(int position, const TournamentTeamLine& line) override {
        mScreen.SetTeamLine(position, ToHudLine(line));
    }

private:
    CHUDTournamentResult mScreen;
};

class VictoryScreen : public CTournamentScreen {
public:
    bool IsValidated() override { return mScreen.mValidated; }
    void ClearValidated() override { mScreen.mValidated = false; }
    // A national tournament shows its podium from the other list; the awards follow in both cases.
    void ShowPodium(Team* first, Team* second, Team* third, bool national) override {
        if (national)
            mScreen.ShowPodiumOtherList(first, second, third);
        else
            mScreen.ShowPodium(first, second, third);
        mScreen.ShowAwards(first, second, third);
    }

private:
    CHUDVictory mScreen;
};

class CreditsScreen : public CTournamentScreen {
public:
    // Done when the credits have finished rather than on a validation; this wrapper takes Update
    // instead of ClearValidated.
    bool IsValidated() override { return mScreen.mFinished; }
    void Update() override { mScreen.Update(); }

private:
    CHUDCredits mScreen;
};

}  // namespace

// Returns a new wrapper for the slot, or null for any slot not listed.
CTournamentScreen* BuildHudTournamentScreen(int slot) {
    switch (slot) {
    case TS_QUALIFICATION: return new QualificationScreen<CHUDQualification>();
    case TS_QUALIFICATION_RESULT: return new QualificationScreen<CHUDQualificationResult>();
    case TS_STEP_ONE: return new BracketScreen(new CHUDAffrontementsStepOne());
    case TS_STEP_TWO: return new BracketScreen(new CHUDAffrontementsStepTwo());
    case TS_STEP16: return new BracketScreen(new CHUDAffrontementsStep16Finale());
    case TS_RESULT: return new ResultScreen();
    case TS_VICTORY: return new VictoryScreen();
    case TS_CREDITS: return new CreditsScreen();
    default: return nullptr;
    }
}
