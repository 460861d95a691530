#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Number of code points (a malformed byte counts as one).
std::size_t length(std::string_view text);
// Byte offset of code point `index` (length of text when past the end).
std::size_t offsetOf(std::string_view text, std::size_t index);
// Byte offset of the code point boundary after / before `offset`.
std::size_t next(std::string_view text, std::size_t offset);
std::size_t previous(std::string_view text, std::size_t offset);
// The first `count` code points.
std::string_view prefix(std::string_view text, std::size_t count);
// Drops invalid sequences and control characters other than newline.
std::string sanitize(std::string_view text, bool keepNewlines);

}  // namespace engine::utf8
