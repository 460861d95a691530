/*
 * Shows a tap count, a volume and a scroll position as text, and skips a label that is not set.
 */
#include "engine/ui/gallery/GalleryController.h"

#include <cmath>
#include <string>

namespace engine {

void GalleryController::Count() {
    ++taps;
    if (tapLabel) tapLabel->setText("Taps: " + std::to_string(taps));
}

void GalleryController::OnVolume(float value) {
    if (volumeLabel) volumeLabel->setText("Volume " + std::to_string(static_cast<int>(std::lround(value))));
}

void GalleryController::OnScrolled() {
    if (!scrollLabel || !list) return;
    const float y = list->verticalNormalizedPosition();
    // Position 1 is the top and 0 the bottom, so the percentage is flipped: 0.75 shows as 25%. The
    // small margins catch positions that stop just short of an end.
    if (y >= 0.999f) scrollLabel->setText("Top");
    else if (y <= 0.001f) scrollLabel->setText("Bottom");
    else scrollLabel->setText(std::to_string(static_cast<int>(std::lround((1.f - y) * 100.f))) + "%");
}

}  // namespace engine
