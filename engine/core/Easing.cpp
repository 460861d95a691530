/*
 * Computes easing curves and converts between curves and their text names. ease handles the ends
 * of the range first, then picks a formula; the power and bounce families share small helpers, and
 * the in-out forms join two half-size pieces at t = 0.5. parseEase and toString both work from one
 * name table, whose positions double as enum values.
 */
#include "engine/core/Easing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of the same steepness, each shifted to its own centre and lifted so that
// neighbours meet. For t = 0.5 the second applies: t becomes about -0.0455, and 7.5625 * t * t +
// 0.75 gives 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float power(float t, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float inPow(float t, int n) { return power(t, n); }
// The in curve turned by half a circle: for n = 2 and t = 0.25 it gives 1 - 0.75 * 0.75 = 0.4375.
float outPow(float t, int n) { return 1.f - power(1.f - t, n); }
float inOutPow(float t, int n) {
    // The factor 2^(n-1) makes the first half reach exactly 0.5 at the middle, where the second
    // takes over. With n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    return t < 0.5f ? power(2.f, n - 1) * power(t, n) : 1.f - power(-2.f * t + 2.f, n) / 2.f;
}

// Must keep the order of Ease, since entry i names the enum value i. A new curve needs the same
// position in both lists.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InQuad",     "OutQuad",    "InOutQuad",    "InCubic",    "OutCubic",  "InOutCubic",  "InQuart",
    "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",     "InOutQuint", "InSine",    "OutSine",     "InOutSine",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

std::string normalise(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Runs after separators are dropped and case is folded, so "Ease-Out-Back" becomes "outback".
    // The bare word "ease" is kept, as removing it would leave an empty name.
    if (out.rfind("ease", 0) == 0 && out.size() > 4) out.erase(0, 4);
    return out;
}
}  // namespace

float ease(Ease curve, float t) {
    // Returning the ends early makes them exact. The InExpo formula alone would give 2^-10, about
    // 0.001, at t = 0.
    if (!(t > 0.f)) return 0.f;  // also NaN
    if (t >= 1.f) return 1.f;
    // c3 - c1 is 1, which makes InBack end at 1.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.f;
    // These turn the scaled t into an angle: with t * 10, c4 repeats the elastic wave every 0.3 of
    // t; with t * 20, c5 repeats it every 0.225.
    constexpr float c4 = 2.f * kPi / 3.f, c5 = 2.f * kPi / 4.5f;
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InQuad: return inPow(t, 2);
        case Ease::OutQuad: return outPow(t, 2);
        case Ease::InOutQuad: return inOutPow(t, 2);
        case Ease::InCubic: return inPow(t, 3);
        case Ease::OutCubic: return outPow(t, 3);
        case Ease::InOutCubic: return inOutPow(t, 3);
        case Ease::InQuart: return inPow(t, 4);
        case Ease::OutQuart: return outPow(t, 4);
        case Ease::InOutQuart: return inOutPow(t, 4);
        case Ease::InQuint: return inPow(t, 5);
        case Ease::OutQuint: return outPow(t, 5);
        case Ease::InOutQuint: return inOutPow(t, 5);
        case Ease::InSine: return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine: return std::sin(t * kPi / 2.f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InExpo: return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo: return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) / 2.f;
        // Dips below zero early on: t = 0.5 gives about -0.088.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.f + c3 * power(t - 1.f, 3) + c1 * power(t - 1.f, 2);
        case Ease::InOutBack:
            return t < 0.5f ? (power(2.f * t, 2) * ((c2 + 1.f) * 2.f * t - c2)) / 2.f
                            : (power(2.f * t - 2.f, 2) * ((c2 + 1.f) * (t * 2.f - 2.f) + c2) + 2.f) / 2.f;
        case Ease::InElastic: return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f
                            : (std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f + 1.f;
        // Time and value are both mirrored, so t = 0.5 gives 1 - 0.765625 = 0.234375.
        case Ease::InBounce: return 1.f - outBounce(1.f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - outBounce(1.f - 2.f * t)) / 2.f : (1.f + outBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the enum, which then behaves as Linear.
    return t;
}

std::optional<Ease> parseEase(std::string_view name) {
    const std::string n = normalise(name);
    // Both sides go through normalise, so the table can keep its display spelling.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (normalise(kNames[i]) == n) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view toString(Ease curve) {
    const auto i = static_cast<std::size_t>(curve);
    // A negative value turns into a huge index here and also falls back to "Linear".
    return i < kNames.size() ? kNames[i] : "Linear";
}

}  // namespace engine
