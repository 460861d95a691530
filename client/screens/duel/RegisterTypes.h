#pragma once

namespace orvanel {

// Registers the component types of the duel screens (the game list, its rows, the two-player
// header) with engine::ComponentRegistry. Idempotent; orvanel::registerAllTypes() calls it.
void registerDuelScreenTypes();

}  // namespace orvanel
