/*
 * Steps through UTF-8 text by byte offset, with sequenceLength() judging the bytes at each
 * position. Moving and counting treat a malformed byte as one character, so loops always advance,
 * while sanitize() drops it.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace engine::utf8 {
namespace {

// Length of the well-formed sequence at `i`, or 0 when it is malformed.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    if (c < 0x80) return 1;
    // Lead bytes 0xC0 and 0xC1 could only spell ASCII the long way, so they are refused.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    // A sequence cut off by the end of the text counts as malformed.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::size_t next(std::string_view s, std::size_t offset) {
    if (offset >= s.size()) return s.size();
    const std::size_t n = sequenceLength(s, offset);
    return offset + (n == 0 ? 1 : n);
}

std::size_t previous(std::string_view s, std::size_t offset) {
    if (offset == 0) return 0;
    if (offset > s.size()) offset = s.size();
    std::size_t i = offset - 1;
    // Walk back over continuation bytes (at most three), then check the sequence really ends here.
    std::size_t back = 0;
    while (i > 0 && back < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    // For a two-byte character ending at offset 2, the walk reaches 0 and next() gives 2, so 0 is
    // returned. After "a" and a stray 0x80, next() gives 1, so only the stray byte is stepped
    // over.
    if (next(s, i) == offset) return i;
    return offset - 1;
}

std::size_t length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i = next(s, i)) ++count;
    return count;
}

// An index past the end gives the text's size, so prefix() then returns everything.
std::size_t offsetOf(std::string_view s, std::size_t index) {
    std::size_t i = 0;
    while (index > 0 && i < s.size()) {
        i = next(s, i);
        --index;
    }
    return i;
}

std::string_view prefix(std::string_view s, std::size_t count) { return s.substr(0, offsetOf(s, count)); }

std::string sanitize(std::string_view s, bool keepNewlines) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceLength(s, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        // Tabs and carriage returns are dropped too; only '\n' can be kept.
        const bool control = n == 1 && (c < 0x20 || c == 0x7F);
        if (!control || (keepNewlines && c == '\n')) out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace engine::utf8
