// Window helpers shared by the tournament screens: texts, colours, team lines
// and their highlight.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace CEGUI {
class Window;
}

namespace TournamentScreen {

const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
// The gamer's own team line, over the dark boxes.
const uint32_t kHighlight = 0xFFFFFF80u;
// Its blink's trough. The usual blink halves a line's alpha: at 640 x 480 the
// small font's strokes are so thin that half the letters' pixels then read
// at 3.2 to 1 or less; at three quarters half of them keep 6 to 1 or more.
const float kHighlightLowestAlpha = 0.75f;
const int kWinningScore = 13;

// "<prefix><n>", as the layouts number their windows.
std::string Numbered(const char* prefix, int n);
// The window's text, when it exists.
void SetText(const std::string& window, const std::string& text);
// The window's text colour (all four corners), when it exists.
void SetTextColour(const std::string& window, uint32_t argb);
// The text broken into lines that fit `width` (as `measure` gives a line's
// width), only between words: at a space (dropped) or after a hyphen (kept).
// A word wider than the width stays whole on a line of its own.
std::string BreakBetweenWords(const std::string& text, float width,
                              const std::function<float(const std::string&)>& measure);
// A team's name in the window, broken between its words to the window's
// width in its font: the GUI's own wrapping cuts a word that does not fit,
// and names such as "Provence-Alpes-Cote-d-Azur" are one word to it.
void SetTeamName(const std::string& window, const std::string& name);
// A score as the team lines show it: nothing when not played, at most "13".
std::string ScoreText(int32_t score);
// The team's players (those with a name), each on a line of its own after the
// current text, when the window holds that many lines of its font (a line box
// of one line shows the team's name alone, as the other lines do); the line
// in the highlight colour and blinking.
void Highlight(const std::string& window, const std::string players[3]);
// Stops the blinks of "<prefix>1" to "<prefix><last>".
void StopBlinks(const char* prefix, int last);
}  // namespace TournamentScreen
