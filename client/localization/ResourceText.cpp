/*
 * Fetches resource text through the engine and trims views without copying them.
 */
#include "client/localization/ResourceText.h"

#include "engine/core/Resources.h"

namespace CGLocalization::detail {

std::optional<std::string> loadResourceText(std::string_view path) { return engine::Resources::loadText(path); }

std::string_view trim(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    // For "  English " first is 2 and the last letter is at 8, giving length 7. All-blank text
    // must return before that arithmetic.
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace CGLocalization::detail
