#pragma once

namespace orvanel {

// Registers the component types of the game screens' parts: question views, countdown base, sounds
// with engine::ComponentRegistry, so that layouts can name them. Idempotent;
// orvanel::registerAllTypes() calls it with the others in layer order.
void registerGameScreenTypes();

}  // namespace orvanel
