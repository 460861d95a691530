#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves (the usual Penner set). Each maps t in 0..1 to a progress that starts at 0 and
// ends at 1; back and elastic overshoot in between.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Progress at t (clamped to 0..1).
float ease(Ease curve, float t);

// Layout and clip names: case and the separators '-', '_' and ' ' are ignored, and an "ease"
// prefix is allowed, so "OutBack", "easeOutBack", "out-back" and "outback" are the same curve.
std::optional<Ease> parseEase(std::string_view name);
std::string_view toString(Ease curve);  // "Linear", "InQuad", ...

}  // namespace engine
