/*
 * Turns the device's safe area into layout values, read once in awake(), so a later change of the
 * screen is not followed.
 */
#include "client/ui/SafeArea.h"

#include "engine/core/Node.h"
#include "engine/platform/Device.h"

namespace orvanel {

void SafeArea::awake() {
    const auto screen = engine::Device::screenSize();
    // Both sizes are divisors below.
    if (screen.width <= 0 || screen.height <= 0) return;
    const auto safe = engine::Device::safeArea();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // The device measures from the top (screen pixels, y down); anchors run from the bottom.
    const float bottom = h - static_cast<float>(safe.y + safe.height);
    // Anchors are fractions of the screen. With height 2000, safe y 100 and safe height 1800,
    // bottom is 100 and the vertical anchors are 0.05 and 0.95.
    rect().setAnchors({static_cast<float>(safe.x) / w, bottom / h},
                      {static_cast<float>(safe.x + safe.width) / w, (bottom + static_cast<float>(safe.height)) / h});
}

void SafeAreaTop::awake() {
    const auto screen = engine::Device::screenSize();
    const auto safe = engine::Device::safeArea();
    rect().setHeight(static_cast<float>(screen.height - safe.height) * 2.f);
}

}  // namespace orvanel
