#include "client/ui/ChristmasScrollSnapRect.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"

namespace orvanel {

ChristmasScrollSnapRect::ChristmasScrollSnapRect() {
    lerpTimeMilliSeconds = 100.f;
    slideWaitTime = 7.f;
    count = 3;
    startingPage = 2;
}

void ChristmasScrollSnapRect::declare(engine::Fields<ChristmasScrollSnapRect>& f) { f.inherit<ScrollSnapRect>(); }

float ChristmasScrollSnapRect::pagePosition(int index) const {
    switch (index) {
        case 0: return -cellSize.x;
        case 1: return 0.5f * cellSize.x;
        case 2: return 2.f * cellSize.x;
        default: return cellSize.x * static_cast<float>(index);
    }
}

void ChristmasScrollSnapRect::MoveToIndex(int index) {
    if (index >= 0 && index <= 2) {
        actualIndex += index - cellIndex;
        cellIndex = index;
    }
    onRelease.invoke(cellIndex);
    setContentX(pagePosition(cellIndex));
}

void ChristmasScrollSnapRect::SnapToIndex(int index) {
    index = std::clamp(index, 0, 2);
    actualIndex += index - cellIndex;
    cellIndex = index;
    onRelease.invoke(cellIndex);
    if (!content_) return;
    releasedPosition = content_->rect().anchoredPosition();
    targetPosition = {pagePosition(cellIndex), releasedPosition.y};
    lerpStartedAt = engine::Time::time();
    isLerping = true;
}

}  // namespace orvanel
