#pragma once

namespace orvanel {

// Registers the component types of the home screen (the screen, its podium, tab bars and popups) with
// engine::ComponentRegistry, so that layouts can name them. Idempotent;
// orvanel::registerAllTypes() calls it with the others in layer order.
void registerHomeScreenTypes();

}  // namespace orvanel
