#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CGLocalization::detail {

// The text of the resource at `path` (no extension, as in "CGLocalization/Locales"), or none.
std::optional<std::string> loadResourceText(std::string_view path);

// Trims ASCII white space at both ends.
std::string_view trim(std::string_view text);

}  // namespace CGLocalization::detail
