#pragma once

#include <string>

namespace engine {

// A sprite by resource path ("flags/fr"); engine_ui decodes it. Empty: no sprite.
struct SpriteRef {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

}  // namespace engine
