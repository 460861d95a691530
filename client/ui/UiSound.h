#pragma once

#include <string_view>

namespace orvanel {

// Plays a one-shot effect by name ("PopupClose", "Button") through the game's sound service,
// which honours the player's sound switch. Without the service (a layout preview, a small test)
// the clip plays straight through the engine under the same switch.
void PlayUiSound(std::string_view name);

}  // namespace orvanel
