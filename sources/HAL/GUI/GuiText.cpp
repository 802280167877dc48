#include "GuiText.h"

#include <KEMUtf8.h>

#include <CEGUI/String.h>
#include <CEGUI/Window.h>
#include <CEGUI/widgets/ListboxItem.h>

namespace {

// The marks that draw on the letter before them (the combining blocks the
// Latin scripts use).
bool IsCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

namespace {

// The next character as the GUI shows it: a byte that starts no well-formed
// sequence reads as its Latin-1 character.
char32_t NextCodePoint(std::string_view utf8, size_t& pos) {
    char32_t c = 0;
    if (!Utf8Next(utf8, pos, c))
        c = char32_t(static_cast<unsigned char>(utf8[pos++]));
    return c;
}

}  // namespace

std::u32string GuiCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
        out += NextCodePoint(utf8, pos);
    return out;
}

std::string GuiUtf8(const std::u32string& codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints)
        Utf8Append(out, c);
    return out;
}

CEGUI::String GuiString(std::string_view utf8) {
    CEGUI::String out;
    for (char32_t c : GuiCodePoints(utf8))
        out += CEGUI::utf32(c);
    return out;
}

std::string GuiUtf8(const CEGUI::String& text) {
    std::string out;
    out.reserve(text.length());
    for (CEGUI::String::const_iterator it = text.begin(); it != text.end(); ++it)
        Utf8Append(out, char32_t(*it));
    return out;
}

std::string GuiWindowText(const CEGUI::Window* window) { return window ? GuiUtf8(window->getText()) : std::string(); }

bool GuiTextEquals(const CEGUI::String& text, std::string_view utf8) {
    size_t pos = 0;
    for (CEGUI::String::const_iterator it = text.begin(); it != text.end(); ++it)
        if (pos >= utf8.size() || NextCodePoint(utf8, pos) != char32_t(*it))
            return false;
    return pos == utf8.size();
}

void GuiSetWindowText(CEGUI::Window* window, std::string_view utf8) {
    if (window && !GuiTextEquals(window->getText(), utf8))
        window->setText(GuiString(utf8));
}

std::string GuiItemText(const CEGUI::ListboxItem& item) { return GuiUtf8(item.getText()); }

void GuiSetItemText(CEGUI::ListboxItem& item, const std::string& utf8) { item.setText(GuiString(utf8)); }

size_t GuiTextLength(const std::string& utf8) { return GuiCodePoints(utf8).size(); }

std::string GuiTextPrefix(const std::string& utf8, size_t maxCharacters) {
    std::u32string points = GuiCodePoints(utf8);
    if (points.size() <= maxCharacters)
        return GuiUtf8(points);
    size_t cut = maxCharacters;
    // A letter whose mark would be cut off goes with it.
    while (cut > 0 && IsCombiningMark(points[cut]))
        --cut;
    points.resize(cut);
    return GuiUtf8(points);
}
