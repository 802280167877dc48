/*
 * Decodes, encodes and classifies UTF-8 text one code point at a time. Utf8Next is the only
 * decoder: Utf8Valid and Utf8Cut both walk the text through it, so all three agree on what is
 * well-formed. Utf8Invisible and Utf8Blank scan fixed range tables. Utf8FoldCase maps upper case
 * to lower case with hand-written ranges and single cases instead of a table.
 */
#include "KEMUtf8.h"

namespace {

// An inclusive range of code points; a single character has first equal to last.
struct Range {
    char32_t first;
    char32_t last;
};

// Controls, format characters and the other default-ignorable characters,
// separators that break a line, private use and noncharacters (the
// noncharacters at the end of each plane are tested apart).
const Range kInvisible[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x0600, 0x0605},
    {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2},
    {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0x3164, 0x3164}, {0xE000, 0xF8FF}, {0xFDD0, 0xFDEF}, {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

const Range kBlank[] = {
    {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x202F, 0x202F}, {0x205F, 0x205F}, {0x2800, 0x2800}, {0x3000, 0x3000},
};

template <size_t N>
bool InRanges(const Range (&ranges)[N], char32_t c) {
    // Linear scan over a few dozen entries at most; the entries need no order.
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// Upper and lower case side by side, the upper one at an even (or odd)
// code point.
bool PairUpper(char32_t c, char32_t first, char32_t last, bool upperEven) {
    // Example: the range 0x0100..0x012F with upperEven true accepts 0x0100, which folds to 0x0101,
    // and rejects 0x0101, which is already lower case.
    return c >= first && c <= last && ((c % 2 == 0) == upperEven);
}

}  // namespace

bool Utf8Next(std::string_view text, size_t& pos, char32_t& codePoint) {
    if (pos >= text.size())
        return false;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }
    // length is the sequence's byte count, c collects the payload bits, and lowest is the smallest
    // value that needs this many bytes, used to reject overlong forms.
    size_t length = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        lowest = 0x10000;
    } else {
        return false;   // a continuation byte, an overlong lead (C0, C1) or past U+10FFFF
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text
    // fails without reading past it.
    if (text.size() - pos < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0u) != 0x80u)
            return false;
        // Example: C3 A9 gives c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (next & 0x3Fu);
    }
    // Examples: E0 80 80 gives 0 < 0x800 (overlong); F4 90 80 80 gives 0x110000 (too large); ED A0
    // 80 gives 0xD800 (surrogate). In every failure pos and codePoint stay unchanged.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    codePoint = c;
    pos += length;
    return true;
}

bool Utf8Valid(const std::string& text) {
    size_t pos = 0;
    char32_t c = 0;
    while (Utf8Next(text, pos, c)) {
    }
    // The loop stops either at the end or at the first bad sequence, where pos is left; only the
    // first case reaches text.size().
    return pos == text.size();
}

void Utf8Append(std::string& text, char32_t c) {
    // Ensures the appended bytes always decode again through Utf8Next.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        // Example: 0xE9 appends 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8Cut(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t end = 0;
    // Each step moves end by one whole character, or by one byte when the bytes there are
    // malformed, so the cut never lands inside a well-formed sequence.
    while (end < text.size()) {
        size_t next = end;
        char32_t c = 0;
        if (!Utf8Next(text, next, c))
            next = end + 1;
        // Example: for "a" followed by C3 A9 and maxBytes 2, end reaches 1, the next character
        // ends at 3, and the result is "a".
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

bool Utf8Invisible(char32_t c) {
    // Example: 0x1FFFF & 0xFFFE = 0xFFFE, which matches; 0xFFFD & 0xFFFE = 0xFFFC, which does not.
    if ((c & 0xFFFEu) == 0xFFFEu)
        return true;   // U+FFFE and U+FFFF of every plane
    return InRanges(kInvisible, c);
}

bool Utf8Blank(char32_t c) { return InRanges(kBlank, c); }

char32_t Utf8FoldCase(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    // Latin-1 and Latin Extended-A. U+0130 (I with a dot) has no simple
    // folding and stays.
    if (c == 0x00B5)
        return 0x03BC;
    // Adds 0x20 across the range, so 0xC0 becomes 0xE0 and 0xDE becomes 0xFE. 0xD7 is the only
    // code point left out.
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
        return c + 0x20;
    if (PairUpper(c, 0x0100, 0x012F, true) || PairUpper(c, 0x0132, 0x0137, true) ||
        PairUpper(c, 0x0139, 0x0148, false) || PairUpper(c, 0x014A, 0x0177, true) ||
        PairUpper(c, 0x0179, 0x017E, false))
        return c + 1;
    if (c == 0x0178)
        return 0x00FF;
    if (c == 0x017F)
        return 's';
    // Greek.
    if (c == 0x0386)
        return 0x03AC;
    // The shifts vary by letter: 0x0388 + 0x25 = 0x03AD, and 0x038E + 0x3F = 0x03CD.
    if (c >= 0x0388 && c <= 0x038A)
        return c + 0x25;
    if (c == 0x038C)
        return 0x03CC;
    if (c == 0x038E || c == 0x038F)
        return c + 0x3F;
    if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB))
        return c + 0x20;
    // Folds the final sigma onto the ordinary lower-case sigma, so both forms compare equal.
    if (c == 0x03C2)
        return 0x03C3;
    // Cyrillic.
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (PairUpper(c, 0x0460, 0x0481, true) || PairUpper(c, 0x048A, 0x04BF, true) ||
        PairUpper(c, 0x04C1, 0x04CE, false) || PairUpper(c, 0x04D0, 0x052F, true))
        return c + 1;
    if (c == 0x04C0)
        return 0x04CF;
    return c;
}
