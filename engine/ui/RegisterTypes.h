#pragma once

namespace engine {

// Registers the component types of the engine UI: widgets, layout groups, media, the widget
// gallery with engine::ComponentRegistry, so that layouts can name them. Idempotent; the program
// calls it once at start-up, before any layout is built.
void registerUiTypes();

}  // namespace engine
