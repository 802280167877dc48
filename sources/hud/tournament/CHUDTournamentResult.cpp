/*
 * Fills the screen that shows the final stages as a tree: the constructor loads the layout, writes
 * the frame titles and empties every team line. The caller then fills lines through SetTeamLine
 * and watches mValidated, which the Valid button sets. The destructor stops the blinks that
 * Highlight started on the team lines, then drops the overlay and the windows.
 */
#include "CHUDTournamentResult.h"

#include "TournamentScreenText.h"

#include <CGUIMgr.h>
#include <CHUDMgr.h>
#include <CLangDB.h>
#include <MenuBind.h>
#include <Platform.h>

using namespace TournamentScreen;

const char CHUDTournamentResult::kLayout[] = "tournamentResult.layout";

CHUDTournamentResult::CHUDTournamentResult() {
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CHUDTournamentResult => layout \"%s\" missing: the result tree shows nothing", kLayout);
    CHUDMgr::ShowLoadingScreen(false);
    gGUIMgr.ShowOverlay("Tournament");
    // Each frame window paired with the language key of its title.
    const struct {
        const char* window;
        const char* key;
    } titles[] = {{"FrameName", "ELIM"},        {"FrameHalfWinners", "CLASS"}, {"FrameQuarterFinal", "QUAT_F"},
                  {"FrameHalfFinal", "HALF_F"}, {"FrameFinal", "FINAL"},       {"FrameWinners", "WINNERS"}};
    for (const auto& title : titles)
        SetText(title.window, GetText(title.key));
    BindMenuButton("BtnValid", "CTN", &CHUDTournamentResult::OnValidClicked, this);
    gGUIMgr.Show("BtnBack", false);
    // Lines that SetTeamLine never fills, such as those of matches still to come, stay blank
    // rather than keeping the layout's text.
    ClearTeamTexts();
}

CHUDTournamentResult::~CHUDTournamentResult() {
    // Highlight leaves a gamer team's line blinking, and a blink left running would carry over to
    // a later window of the same name.
    StopBlinks("TeamText", kLineCount);
    gGUIMgr.HideOverlay();
    gGUIMgr.DestroyAllWindows();
}

void CHUDTournamentResult::ClearTeamTexts() {
    for (int n = 1; n <= kLineCount; ++n) {
        SetText(Numbered("TeamText", n), std::string());
        SetText(Numbered("TeamScore", n), std::string());
    }
}

void CHUDTournamentResult::SetTeamLine(int n, const TeamLine& line) {
    const std::string text = Numbered("TeamText", n);
    const std::string score = Numbered("TeamScore", n);
    SetTeamName(text, line.mName);
    if (!line.mComputer)
        Highlight(text, line.mPlayers);
    // ScoreText caps the score, so 15 shows as 13; the colour follows mWon alone.
    if (line.mScore >= 0 && line.mPlayerCount != 0) {
        SetText(score, ScoreText(line.mScore));
        SetTextColour(score, line.mWon ? kGreen : kRed);
    } else {
        SetText(score, std::string());
    }
}

bool CHUDTournamentResult::OnValidClicked(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    mValidated = true;
    return true;
}
