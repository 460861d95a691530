#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// RGBA with float channels in 0..1 (straight, not premultiplied alpha).
struct Color {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    // From 8-bit channels (0..255).
    static constexpr Color rgba8(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional, hex digits in either case). None on bad text.
    static std::optional<Color> parse(std::string_view hex);
    // "#RRGGBBAA", channels rounded to 8 bits.
    std::string toHex() const;

    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
