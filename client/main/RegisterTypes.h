#pragma once

namespace orvanel {

// Registers every component type of the program with engine::ComponentRegistry: the engine's
// libraries, then each client library's, from the bottom layer up (client/README.md). The game
// entry and the test programs call it once before they build any layout; a new library adds its
// one line here. Idempotent.
void registerAllTypes();

}  // namespace orvanel
