#include "client/localization/ResourceText.h"

#if defined(QUIZ_LOCALIZATION_ENGINE_RESOURCES)
#include "engine/core/Resources.h"
#else
#include <fstream>
#include <sstream>
#endif

namespace CGLocalization::detail {

std::optional<std::string> loadResourceText(std::string_view path) {
#if defined(QUIZ_LOCALIZATION_ENGINE_RESOURCES)
    return engine::Resources::loadText(path);
#else
    // Until the engine's resource loader is linked: the same files, straight from the assets.
    for (const char* extension : {".json", ".txt", ""}) {
        std::ifstream in(std::string(QUIZ_ASSETS_DIR) + "/resources/" + std::string(path) + extension, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
#endif
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace CGLocalization::detail
