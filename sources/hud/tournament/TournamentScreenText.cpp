#include "TournamentScreenText.h"

#include <CGUIMgr.h>
#include <CWindowEffectMgr.h>
#include <GuiText.h>
#include <Platform.h>

#include <CEGUI/Font.h>
#include <CEGUI/PropertyHelper.h>
#include <CEGUI/Window.h>

#include <algorithm>
#include <vector>

namespace TournamentScreen {

namespace {
// Left and right margins of the skin's framed text area, in pixels.
const float kFrameMargins = 10.0f;
}  // namespace

std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

void SetText(const std::string& window, const std::string& text) {
    GuiSetWindowText(gGUIMgr.GetWindow(window), text);
}

void SetTextColour(const std::string& window, uint32_t argb) {
    if (CEGUI::Window* w = gGUIMgr.GetWindow(window))
        w->setProperty("TextColours",
                       CEGUI::PropertyHelper<CEGUI::ColourRect>::toString(CEGUI::ColourRect(CEGUI::Colour(argb))));
}

std::string BreakBetweenWords(const std::string& text, float width,
                              const std::function<float(const std::string&)>& measure) {
    // Pieces that may end a line: each ends after a space or a hyphen.
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == ' ' || c == '-') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    const auto trimmed = [](std::string line) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    };
    std::string result, line;
    for (const std::string& next : pieces) {
        if (!line.empty() && measure(trimmed(line + next)) > width) {
            result += trimmed(line) + "\n";
            line.clear();
        }
        line += next;
    }
    return result + trimmed(line);
}

void SetTeamName(const std::string& window, const std::string& name) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    if (!w)
        return;
    const CEGUI::Font* font = w->getFont();
    // A framed static text draws its text inside a margin of its skin.
    const bool framed = w->isPropertyPresent("FrameEnabled") && w->getProperty("FrameEnabled") == "true";
    const float width = w->getUnclippedInnerRect().get().getWidth() - (framed ? kFrameMargins : 0.0f);
    if (!font || width <= 0.0f) {
        GuiSetWindowText(w, name);
        return;
    }
    GuiSetWindowText(w, BreakBetweenWords(name, width, [font](const std::string& line) {
        return font->getTextExtent(GuiString(line));
    }));
}

std::string ScoreText(int32_t score) {
    if (score < 0)
        return std::string();
    char text[16];
    PlatFormat(text, sizeof(text), "%i", score > kWinningScore ? kWinningScore : score);
    return text;
}

void Highlight(const std::string& window, const std::string players[3]) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    if (!w)
        return;
    std::string text = GuiWindowText(w);
    std::string names;
    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    // A team of one or two leaves the other name slots empty: no lines of
    // theirs, nor room taken for them.
    for (int k = 0; k < 3; ++k) {
        if (players[k].empty())
            continue;
        names += " \n " + players[k];
        ++lines;
    }
    // Lines past the window's height would push the team's name out of it;
    // a line's height is kept free for the box's frame above and below.
    const CEGUI::Font* font = w->getFont();
    const float height = w->getUnclippedInnerRect().get().getHeight();
    if (!font || height <= 0.0f || font->getLineSpacing() * float(lines + 1) <= height)
        text += names;
    GuiSetWindowText(w, text);
    SetTextColour(window, kHighlight);
    CWindowEffectMgr::StartEffect(window, kHighlightLowestAlpha);
}

void StopBlinks(const char* prefix, int last) {
    for (int n = 1; n <= last; ++n)
        CWindowEffectMgr::StopEffect(Numbered(prefix, n));
}

}  // namespace TournamentScreen
