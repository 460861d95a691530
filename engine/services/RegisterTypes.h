#pragma once

namespace engine {

// Registers the component types of the outside-service stand-ins' dialogs with
// engine::ComponentRegistry, so that layouts can name them. Idempotent; the program calls it once
// at start-up, before any layout is built.
void registerServiceTypes();

}  // namespace engine
