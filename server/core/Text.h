#pragma once
#include <optional>
#include <string>

namespace quizserver::text {

std::string trim(const std::string& s);
// Number of code points, or none when s is not valid UTF-8 or holds a control character
// (newlines allowed only when `allowNewlines`).
std::optional<size_t> printableLength(const std::string& s, bool allowNewlines);

}  // namespace quizserver::text
