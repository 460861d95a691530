#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

// Clips the drawing of its node's children (and the pointer) to the node's rectangle.
//   { "type": "RectMask" }
class RectMask : public Component {
public:
    static void declare(Fields<RectMask>&) {}
};

}  // namespace engine
