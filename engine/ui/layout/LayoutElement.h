#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

// Overrides the sizes a node reports to its layout group.
//
//   { "type": "LayoutElement", "preferredHeight": 160, "flexibleWidth": 1 }
//   { "type": "LayoutElement", "ignoreLayout": true }   // placed by its own rect, not the group
class LayoutElement : public Component, public LayoutSource {
public:
    bool ignoreLayout = false;
    float minWidth = -1.f, minHeight = -1.f;
    float preferredWidth = -1.f, preferredHeight = -1.f;
    float flexibleWidth = -1.f, flexibleHeight = -1.f;
    int priority = 1;

    static void declare(Fields<LayoutElement>& f) {
        f.value("ignoreLayout", &LayoutElement::ignoreLayout);
        f.value("minWidth", &LayoutElement::minWidth);
        f.value("minHeight", &LayoutElement::minHeight);
        f.value("preferredWidth", &LayoutElement::preferredWidth);
        f.value("preferredHeight", &LayoutElement::preferredHeight);
        f.value("flexibleWidth", &LayoutElement::flexibleWidth);
        f.value("flexibleHeight", &LayoutElement::flexibleHeight);
        f.value("layoutPriority", &LayoutElement::priority);
    }

    void layoutSizes(LayoutSizes& s) override {
        s = {minWidth, preferredWidth, flexibleWidth, minHeight, preferredHeight, flexibleHeight};
    }
    int layoutPriority() const override { return priority; }
};

}  // namespace engine
