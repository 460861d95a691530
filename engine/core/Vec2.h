/*
 * Plain two-float value type whose arithmetic works on each component and is constexpr; length and
 * distance need std::sqrt and are left as run-time functions.
 */
#pragma once

#include <cmath>

namespace engine {

// A 2-D vector in canvas units (y points up) or screen pixels (y points down), as the caller says.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact float comparison with no tolerance, so results reached by different roundings can
    // differ; a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;

    // Component-wise product (scales, anchors times sizes).
    static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is not clamped: from {0, 0} to {10, 20}, 0.5 gives {5, 10} and 1.5 overshoots to {15, 30}.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    float length() const { return std::sqrt(x * x + y * y); }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
};

// Lets the number stand on the left, which a member operator cannot do.
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

}  // namespace engine
