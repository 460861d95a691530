#pragma once

#include "client/ui/ScrollSnapRect.h"

namespace orvanel {

// The three-page carousel of the Christmas season: starts on page 2, never leaves 0..2, moves
// exactly one page per drag and snaps faster.
class ChristmasScrollSnapRect : public ScrollSnapRect {
public:
    ChristmasScrollSnapRect();

    static void declare(engine::Fields<ChristmasScrollSnapRect>& f);

    // Wrapping or not, it stays within its pages.
    void SnapToIndex(int index) override;
    int LayoutElementCount() const override { return 3; }

protected:
    float pagePosition(int index) const override;
    int endDragTarget(int direction) const override { return cellIndex - direction; }
    bool snapsBeforeLayout() const override { return true; }
    float snapEndDistance() const override { return 0.0001f; }
};

}  // namespace orvanel
