#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/SpriteRef.h"
#include "engine/core/Vec2.h"

namespace engine {

// The per-image material of small visual components: the main texture's offset (in texture
// fractions; a scrolling background moves it each frame, the texture wraps), and named float,
// colour and texture properties ("_Size", "_Main Color", "_MainTex") that effects read. Images
// draw `mainTextureOffset` and multiply a "_Color" / "_Main Color" property into their colour;
// other names are kept for the components that use them.
struct Material {
    Vec2 mainTextureOffset;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, SpriteRef, std::less<>> textures;

    void setFloat(std::string_view name, float v) { floats[std::string(name)] = v; }
    float getFloat(std::string_view name, float fallback = 0.f) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
    void setColor(std::string_view name, Color c) { colors[std::string(name)] = c; }
    Color getColor(std::string_view name, Color fallback = Color::white()) const {
        auto it = colors.find(name);
        return it == colors.end() ? fallback : it->second;
    }
    bool hasColor(std::string_view name) const { return colors.find(name) != colors.end(); }
    void setTexture(std::string_view name, SpriteRef s) { textures[std::string(name)] = std::move(s); }
    SpriteRef getTexture(std::string_view name) const {
        auto it = textures.find(name);
        return it == textures.end() ? SpriteRef{} : it->second;
    }
};

}  // namespace engine
