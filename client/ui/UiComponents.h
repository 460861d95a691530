#pragma once

namespace orvanel {

// Makes sure every component of the screen framework and of the game animations is known to the
// layout registry. Registration happens when the classes' headers are compiled in; this function
// lives in a file that includes them all, so calling it (the game's start-up, tests, layout
// checks) keeps the linker from dropping any of them. Idempotent.
void RegisterUiComponents();

}  // namespace orvanel
