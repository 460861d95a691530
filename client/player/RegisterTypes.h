#pragma once

namespace orvanel {

// Registers the component types of the player services with engine::ComponentRegistry, so that
// layouts can name them. Idempotent; orvanel::registerAllTypes() calls it with the others in layer
// order.
void registerPlayerTypes();

}  // namespace orvanel
