#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

// Children stacked top to bottom.
//
//   { "type": "VerticalLayoutGroup", "padding": [48, 48, 24, 24], "spacing": 24,
//     "childAlignment": "top", "childControlHeight": false, "childForceExpandWidth": true }
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    static void declare(Fields<VerticalLayoutGroup>& f) { declareLine(f); }
};

}  // namespace engine
