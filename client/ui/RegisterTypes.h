#pragma once

namespace orvanel {

// Registers the component types of the screen and popup framework, buttons, tab-bar pieces,
// effects and animations with engine::ComponentRegistry, so that layouts can name them.
// Idempotent; orvanel::registerAllTypes() calls it with the others in layer order.
void registerUiTypes();

}  // namespace orvanel
