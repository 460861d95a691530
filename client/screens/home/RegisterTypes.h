#pragma once

namespace orvanel {

// Registers the component types of the home screen (its two tab bars) with
// engine::ComponentRegistry, so that layouts can name them. Idempotent;
// orvanel::registerAllTypes() calls it with the others in layer order.
void registerHomeScreenTypes();

}  // namespace orvanel
