/*
 * Turns whole numbers into grouped text and puts UTF-8 text in capitals. The Integer overloads end
 * in grouped(), with the separator picked by language code. UpperCase takes one code point at a
 * time: ASCII is converted directly, letters with several capitals come from a table, and the rest
 * go through a C library character type created once. The process's own locale is left as it is.
 */
#include "client/foundation/Format.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <iterator>

#include <locale.h>

#include "client/foundation/NetworkManager.h"
#include "engine/platform/Log.h"

namespace orvanel::Format {

namespace {

// The game's two languages group digits by three from four digits on: French with the narrow
// no-break space, English with a comma. Written here: a locale library's mapped pages would cost
// the client about 4 MB for these two cases.
std::string grouped(long long value, std::string_view separator) {
    // Through the unsigned magnitude, so that the most negative value has one too.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Filled from the last digit to the first. The largest magnitude, 9223372036854775808, has 19
    // digits, so 20 places are enough.
    std::array<char, 20> digits{};
    std::size_t n = 0;
    // The body runs before the test so that 0 still yields one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string out;
    // An upper bound, with one place for the sign: six digits count two separators here though
    // only one is written.
    out.reserve(n + (n / 3) * separator.size() + 1);
    if (value < 0) out += '-';
    // Inside the loop i is the number of digits still to come, and a separator follows when that
    // is a multiple of three but not zero. For 1234567 that is after the 1 (i = 6) and after the 4
    // (i = 3): "1,234,567".
    for (std::size_t i = n; i-- > 0;) {
        out += digits[i];
        if (i != 0 && i % 3 == 0) out += separator;
    }
    return out;
}

// Letters whose capital is more than one letter (Unicode's unconditional special casing: ß is SS,
// the ligatures spell their letters out, Greek with a subscript iota takes a capital iota). Every
// other letter maps to one, which the C library's UTF-8 character type gives.
struct Special {
    char32_t letter;
    std::array<char32_t, 3> capitals;  // zero-padded
};
// Must stay in ascending order of letter: UpperCase searches it by halving, and a row out of place
// may not be found.
constexpr Special kSpecial[] = {
    {0x00DF, {0x0053, 0x0053}},
    {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},
    {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}},
    {0x0587, {0x0535, 0x0552}},
    {0x1E96, {0x0048, 0x0331}},
    {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},
    {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},
    {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}},
    {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}},
    {0x1F80, {0x1F08, 0x0399}},
    {0x1F81, {0x1F09, 0x0399}},
    {0x1F82, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F0B, 0x0399}},
    {0x1F84, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F0D, 0x0399}},
    {0x1F86, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F0F, 0x0399}},
    {0x1F88, {0x1F08, 0x0399}},
    {0x1F89, {0x1F09, 0x0399}},
    {0x1F8A, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F0B, 0x0399}},
    {0x1F8C, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F0D, 0x0399}},
    {0x1F8E, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F0F, 0x0399}},
    {0x1F90, {0x1F28, 0x0399}},
    {0x1F91, {0x1F29, 0x0399}},
    {0x1F92, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F2B, 0x0399}},
    {0x1F94, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F2D, 0x0399}},
    {0x1F96, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F2F, 0x0399}},
    {0x1F98, {0x1F28, 0x0399}},
    {0x1F99, {0x1F29, 0x0399}},
    {0x1F9A, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F2B, 0x0399}},
    {0x1F9C, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F2D, 0x0399}},
    {0x1F9E, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F2F, 0x0399}},
    {0x1FA0, {0x1F68, 0x0399}},
    {0x1FA1, {0x1F69, 0x0399}},
    {0x1FA2, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1F6B, 0x0399}},
    {0x1FA4, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1F6D, 0x0399}},
    {0x1FA6, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1F6F, 0x0399}},
    {0x1FA8, {0x1F68, 0x0399}},
    {0x1FA9, {0x1F69, 0x0399}},
    {0x1FAA, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1F6B, 0x0399}},
    {0x1FAC, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1F6D, 0x0399}},
    {0x1FAE, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1F6F, 0x0399}},
    {0x1FB2, {0x1FBA, 0x0399}},
    {0x1FB3, {0x0391, 0x0399}},
    {0x1FB4, {0x0386, 0x0399}},
    {0x1FB6, {0x0391, 0x0342}},
    {0x1FB7, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x0391, 0x0399}},
    {0x1FC2, {0x1FCA, 0x0399}},
    {0x1FC3, {0x0397, 0x0399}},
    {0x1FC4, {0x0389, 0x0399}},
    {0x1FC6, {0x0397, 0x0342}},
    {0x1FC7, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x0397, 0x0399}},
    {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}},
    {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}},
    {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}},
    {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},
    {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399}},
    {0x1FF3, {0x03A9, 0x0399}},
    {0x1FF4, {0x038F, 0x0399}},
    {0x1FF6, {0x03A9, 0x0342}},
    {0x1FF7, {0x03A9, 0x0342, 0x0399}},
    {0x1FFC, {0x03A9, 0x0399}},
    {0xFB00, {0x0046, 0x0046}},
    {0xFB01, {0x0046, 0x0049}},
    {0xFB02, {0x0046, 0x004C}},
    {0xFB03, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0x0046, 0x0046, 0x004C}},
    {0xFB05, {0x0053, 0x0054}},
    {0xFB06, {0x0053, 0x0054}},
    {0xFB13, {0x0544, 0x0546}},
    {0xFB14, {0x0544, 0x0535}},
    {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},
    {0xFB17, {0x0544, 0x053D}},
};

// Built on the first call and kept for the run, so the warning appears at most once. The result is
// null when the system lacks this character type, and callers must check for that.
locale_t utf8Type() {
    static const locale_t type = [] {
        locale_t t = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!t) engine::Log::warning("no C.UTF-8 character type: only unaccented letters are put in capitals");
        return t;
    }();
    return type;
}

// One code point from UTF-8 at `at`, which moves past it; an ill-formed sequence reads as U+FFFD
// and moves past its longest well-formed start (one byte at least).
char32_t decode(std::string_view s, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) {
        ++at;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; they end in
    // the last branch with stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        // A smaller second byte would be an overlong form of a code point below U+0800.
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        // Likewise, this shuts out overlong forms of code points below U+10000.
        if (b0 == 0xF0) low = 0x90;
        // Keeps the result at or below U+10FFFF, the last code point.
        if (b0 == 0xF4) high = 0x8F;
    } else {
        ++at;
        return 0xFFFD;
    }
    std::size_t i = at + 1;
    for (int k = 1; k < length; ++k, ++i) {
        // The text ends inside a sequence: the whole remainder becomes one U+FFFD and the caller's
        // loop ends.
        if (i >= s.size()) {
            at = i;
            return 0xFFFD;
        }
        const unsigned char b = byte(i);
        // The offending byte is not consumed, since it may begin a character of its own: E2 82 41
        // reads as U+FFFD and then "A".
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
            at = i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9, "é".
        cp = (cp << 6) | (b & 0x3F);
    }
    at = i;
    return cp;
}

// The inverse of decode, with no range check of its own. U+00C9 takes the two-byte branch and
// gives C3 89.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// The match is exact: a code such as "fr-FR" gets the comma.
std::string Integer(long long value, std::string_view languageCode) {
    return grouped(value, languageCode == "fr" ? std::string_view("\u202F") : std::string_view(","));
}

// The code is looked up on each call, so a language change shows in the next number formatted, not
// in text already made.
std::string Integer(long long value) { return Integer(value, NetworkManager::getLanguageCode()); }

std::string Integer(double value) {
    // Must come before llround, whose result is unspecified for NaN, infinities and values outside
    // long long (about 9.22e18).
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return "0";  // nothing the game counts
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return Integer(static_cast<long long>(std::llround(value)));
}

std::string UpperCase(std::string_view text) {
    std::string out;
    // Only a starting size, as capitals can take more bytes: U+0390 grows from two bytes to six.
    out.reserve(text.size());
    const locale_t type = utf8Type();
    // There is no step here because decode moves the position, by at least one byte, which also
    // ensures the loop ends.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t cp = decode(text, at);
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp);
            continue;
        }
        // This finds the first row not below the letter, which need not be the letter itself: "é"
        // (U+00E9) lands on U+0149. Hence the equality test that follows.
        const auto* special = std::lower_bound(std::begin(kSpecial), std::end(kSpecial), cp,
                                               [](const Special& s, char32_t c) { return s.letter < c; });
        if (special != std::end(kSpecial) && special->letter == cp) {
            for (char32_t c : special->capitals)
                if (c != 0) encode(c, out);
            continue;
        }
        // Without the character type the letter is written unchanged. U+FFFD from ill-formed input
        // also leaves through here.
        encode(type ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), type)) : cp, out);
    }
    return out;
}

}  // namespace orvanel::Format
