/*
 * Gives the three-page carousel its own timing and start page over ScrollSnapRect, and narrows
 * where it may snap and rest.
 */
#include "client/ui/ChristmasScrollSnapRect.h"

#include <algorithm>

namespace orvanel {

ChristmasScrollSnapRect::ChristmasScrollSnapRect() {
    lerpTimeMilliSeconds = 100.f;
    slideWaitTime = 7.f;
    count = 3;
    startingPage = 2;
}

void ChristmasScrollSnapRect::declare(engine::Fields<ChristmasScrollSnapRect>& f) { f.inherit<ScrollSnapRect>(); }

// Pages rest 1.5 cells apart: with cells 100 wide, pages 0, 1 and 2 lie at -100, 50 and 200.
float ChristmasScrollSnapRect::pagePosition(int index) const {
    switch (index) {
        case 0: return -cellSize.x;
        case 1: return 0.5f * cellSize.x;
        case 2: return 2.f * cellSize.x;
        default: return cellSize.x * static_cast<float>(index);
    }
}

void ChristmasScrollSnapRect::SnapToIndex(int index) { startSnap(std::clamp(index, 0, 2)); }

}  // namespace orvanel
