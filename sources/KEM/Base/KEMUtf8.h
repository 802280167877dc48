// UTF-8, the one encoding of the game's texts: reading it strictly, cutting
// it to a byte field without splitting a character, and the case folding
// and invisible characters that decide what a player sees of a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads the character at `pos` and moves `pos` past it. Only well-formed
// UTF-8 reads: shortest form, no surrogate halves, nothing past U+10FFFF.
// At the end of the text or on a malformed sequence: false, `pos` unchanged.
bool Utf8Next(std::string_view text, size_t& pos, char32_t& codePoint);

// The whole text is well-formed UTF-8 (the empty text is).
bool Utf8Valid(const std::string& text);

// Appends the character's UTF-8 form; a surrogate half or a value past
// U+10FFFF appends U+FFFD instead.
void Utf8Append(std::string& text, char32_t codePoint);

// The longest start of the text of at most maxBytes bytes that does not end
// inside a character (a malformed byte counts as one character of its own).
std::string Utf8Cut(const std::string& text, size_t maxBytes);

// Characters that draw nothing, or nothing a player can tell from a
// neighbour: controls (C0, DEL, C1), format characters (soft hyphen,
// zero-width spaces and joiners, bidi controls, tags), line and paragraph
// separators, variation selectors, fillers, private use and noncharacters.
bool Utf8Invisible(char32_t codePoint);

// Characters drawn as an empty space: the Unicode spaces (no-break and
// ideographic included) and the blank braille pattern.
bool Utf8Blank(char32_t codePoint);

// Simple case folding (one character to one) of the letters the game's fonts
// draw: ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic. Other
// characters are returned as they are.
char32_t Utf8FoldCase(char32_t codePoint);
