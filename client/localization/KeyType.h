#pragma once

#include <optional>
#include <string_view>

namespace CGLocalization {

// What a key of the string tables holds. The numbers are those of the asset files.
enum class KeyType { String = 0, Audio = 1, Texture = 2, Sprite = 3, Prefab = 4, Object = 5 };

std::string_view toString(KeyType type);                          // "String", "Audio", ...
std::optional<KeyType> keyTypeFromString(std::string_view name);  // the inverse; none when unknown

}  // namespace CGLocalization
