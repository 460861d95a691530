#pragma once

namespace orvanel {

// Registers the component types of the profile pieces shown on screens (player pictures) with
// engine::ComponentRegistry, so that layouts can name them. Idempotent;
// orvanel::registerAllTypes() calls it with the others in layer order.
void registerProfileScreenTypes();

}  // namespace orvanel
