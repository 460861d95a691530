/*
 * Converts between hex text and float channels by way of 8-bit integers, so detail finer than
 * 1/255 is lost in text.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
int to8(float v) {
    const float c = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    // Rounds to nearest, halves upward: 0.5 becomes 127.5, then 128, printed as 80.
    return static_cast<int>(std::lround(c * 255.f));
}
}  // namespace

std::optional<Color> Color::parse(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque color.
    int ch[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i / 2] = hi * 16 + lo;
    }
    return rgba8(ch[0], ch[1], ch[2], ch[3]);
}

std::string Color::toHex() const {
    // Ten bytes hold '#', eight digits and the terminator.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", to8(r), to8(g), to8(b), to8(a));
    return buf;
}

}  // namespace engine
