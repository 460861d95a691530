#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

// Children in cells of one size, filled row by row (or column by column).
//
//   { "type": "GridLayoutGroup", "cellSize": [412, 412], "spacing": [24, 24],
//     "constraint": "fixedColumnCount", "constraintCount": 2, "childAlignment": "top" }
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f, 0.f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    static void declare(Fields<GridLayoutGroup>& f);

    void calculate(int axis) override;
    void apply(int axis) override;
    // Columns and rows the children fill with the current size.
    void gridShape(int& columns, int& rows) const;

private:
    int childCount() const;
};

}  // namespace engine
