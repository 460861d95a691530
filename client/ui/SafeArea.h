#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

// Fits its rectangle's anchors to the device's safe area, once, when created.
class SafeArea : public engine::Component {
public:
    void awake() override;
};

// Sizes a band for the unsafe top of the screen (notch), once, when created: keeps its width
// and takes a height of twice the screen height not covered by the safe area.
class SafeAreaTop : public engine::Component {
public:
    void awake() override;
};

}  // namespace orvanel
