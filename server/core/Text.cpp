/*
 * Trims ASCII blanks and counts code points by decoding UTF-8 by hand. Both functions only read
 * their argument and share no state.
 */
#include "server/core/Text.h"

namespace quizserver::text {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Each pass decodes one code point: the lead byte gives the length and top bits, and each
// following byte adds six bits. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9, counted once.
// An empty string gives 0, not none.
std::optional<size_t> printableLength(const std::string& s, bool allowNewlines) {
    size_t count = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else return std::nullopt;
        // Checked before the loop reads s[i + k], so a sequence cut off at the end is refused
        // rather than read past it.
        if (i + len > s.size()) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses longer spellings of a short code point, such as C0 AF for '/' (0x2F, below
        // 0x80), as well as surrogates and values beyond Unicode.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        const bool newline = cp == '\n';
        if ((cp < 0x20 && !(newline && allowNewlines)) || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return std::nullopt;
        ++count;
        i += len;
    }
    return count;
}

}  // namespace quizserver::text
