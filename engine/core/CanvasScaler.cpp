/*
 * Derives one canvas scale from the screen and reference sizes, ignoring unusable sizes, and
 * publishes it for layout when this scaler is current.
 */
#include "engine/core/CanvasScaler.h"

#include <cmath>

#include "engine/core/RectTransform.h"

namespace engine {

void CanvasScaler::setReferenceResolution(Vec2 r) {
    if (r.x > 0 && r.y > 0) reference_ = r;
    recompute();
}

void CanvasScaler::setMatch(float widthOrHeight) {
    match_ = widthOrHeight < 0.f ? 0.f : (widthOrHeight > 1.f ? 1.f : widthOrHeight);
    recompute();
}

void CanvasScaler::setScreenSize(Vec2 pixels) {
    if (pixels.x >= 1.f && pixels.y >= 1.f) screen_ = pixels;
    recompute();
}

void CanvasScaler::recompute() {
    const float lw = std::log2(screen_.x / reference_.x);
    const float lh = std::log2(screen_.y / reference_.y);
    // Blends in log space: at match 0.5, ratios of 2 and 0.5 give 1, not 1.25.
    scale_ = std::exp2(lw + (lh - lw) * match_);
    // Written as a negation so that NaN is caught too.
    if (!(scale_ > 0.f)) scale_ = 1.f;
    if (isCurrent_) {
        currentCanvas_ = canvasSize();
        RectTransform::invalidateAll();
    }
}

}  // namespace engine
