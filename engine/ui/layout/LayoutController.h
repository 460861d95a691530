#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

// Base of the components that place or size nodes (layout groups, content size fitters). They
// register with the UI while enabled; the layout pass rebuilds around those that report a change.
class LayoutController : public Component {
public:
    // Pass 1 (children first): measure along one axis (0 = horizontal, 1 = vertical).
    virtual void calculate(int /*axis*/) {}
    // Pass 2 (parents first): set sizes / positions along one axis.
    virtual void apply(int axis) = 0;
    // True when something this controller depends on changed since it last applied.
    virtual bool needsRebuild() const { return false; }
    // Whether its node's parent controller lays this node out (decides the rebuild root).
    virtual bool drivesChildren() const { return false; }

    void onEnable() override;
    void onDisable() override;
};

// Sizes a node reports to the layout, from every LayoutSource on it (highest priority wins,
// ties take the largest value). Missing values: min 0, preferred = min, flexible 0.
struct ResolvedSizes {
    float min[2] = {0.f, 0.f};
    float preferred[2] = {0.f, 0.f};
    float flexible[2] = {0.f, 0.f};
};
ResolvedSizes resolveLayoutSizes(Node& node);
// Whether a child takes part in its parent's layout (active, not ignoring layout).
bool isLayoutChild(const Node& child);

// Places a child along one axis from the parent's top-left: Unity-style anchoring (top-left
// anchors), so positions are measured right and down from the parent's top-left corner.
void setChildAlongAxis(Node& child, int axis, float position, float size);
void setChildPositionAlongAxis(Node& child, int axis, float position);

}  // namespace engine
