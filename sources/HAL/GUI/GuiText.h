// The one conversion between our texts (UTF-8 in std::string) and the GUI's
// strings (one code point per element). A std::string handed to CEGUI as it
// is becomes one character per byte, which garbles every accent; every text
// that goes into a window or comes out of one passes through here instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace CEGUI {
class String;
class Window;
class ListboxItem;
}  // namespace CEGUI

// The code points of a UTF-8 text. A byte that does not start a well-formed
// sequence (a stray continuation, an overlong form, a surrogate, a cut
// sequence) reads as the Latin-1 character of that byte: an old Latin-1 text
// stays readable and nothing is dropped unseen.
std::u32string GuiCodePoints(std::string_view utf8);
// UTF-8 of code points; a point no UTF-8 can hold (a surrogate, past
// U+10FFFF) becomes U+FFFD.
std::string GuiUtf8(const std::u32string& codePoints);

CEGUI::String GuiString(std::string_view utf8);
std::string GuiUtf8(const CEGUI::String& text);

// A window's text in UTF-8; empty for no window.
std::string GuiWindowText(const CEGUI::Window* window);
// Whether the GUI string holds exactly the characters of the UTF-8 text.
bool GuiTextEquals(const CEGUI::String& text, std::string_view utf8);
// Sets a window's text from UTF-8; nothing for no window, and nothing when it
// already shows that text (setting it again would lay the window out anew).
void GuiSetWindowText(CEGUI::Window* window, std::string_view utf8);
std::string GuiItemText(const CEGUI::ListboxItem& item);
void GuiSetItemText(CEGUI::ListboxItem& item, const std::string& utf8);

// Characters a player sees, not bytes.
size_t GuiTextLength(const std::string& utf8);
// The first characters of the text, at most maxCharacters of them; combining
// marks stay with the letter before them (cut together, never split off).
std::string GuiTextPrefix(const std::string& utf8, size_t maxCharacters);
