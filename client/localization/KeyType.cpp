/*
 * Converts key types to their names and back through one shared table.
 */
#include "client/localization/KeyType.h"

#include <array>

namespace CGLocalization {

namespace {
// The position is the enum's number: Sprite is 3, so its name is at index 3. Keep both in the same
// order.
constexpr std::array<std::string_view, 6> kNames = {"String", "Audio", "Texture", "Sprite", "Prefab", "Object"};
}

std::string_view toString(KeyType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

std::optional<KeyType> keyTypeFromString(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyType>(i);
    return std::nullopt;
}

}  // namespace CGLocalization
