#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

// Children side by side, left to right.
//
//   { "type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "center" }
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    static void declare(Fields<HorizontalLayoutGroup>& f) { declareLine(f); }
};

}  // namespace engine
