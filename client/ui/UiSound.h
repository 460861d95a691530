#pragma once

#include <string_view>

namespace orvanel {

// Plays a one-shot effect by name ("PopupClose", "Button") through the game's sound service,
// which honours the player's sound switch. Without a sound service running it does nothing.
void PlayUiSound(std::string_view name);

}  // namespace orvanel
