#pragma once

#include <string>

#include "client/localization/KeyType.h"

namespace CGLocalization {

// The kind of resource an object key refers to. Texture getters accept both texture kinds.
enum class AssetKind { None, AudioClip, Texture2D, RenderTexture, Sprite, Prefab, Other };

// A reference to a resource loaded by path ("badges/paris", "sounds/Correct"); resolving it is the
// business of whoever shows it.
struct AssetRef {
    std::string path;
    AssetKind kind = AssetKind::None;

    bool empty() const { return kind == AssetKind::None || path.empty(); }
};

// One entry of one language's table.
class Key {
public:
    std::string name;  // unique within a language; used for lookups by name ("badge/paris")
    KeyType type = KeyType::String;
    std::string stringValue;  // String keys
    AssetRef objectValue;     // every other type
    int m_id = 0;             // equal across languages

    int id() const { return m_id; }
};

}  // namespace CGLocalization
