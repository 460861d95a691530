/*
 * Passes the sound name that a layout event carries to PlayUiSound unchanged.
 */
#include "client/screens/game/PlaySound.h"

#include "client/ui/UiSound.h"

namespace orvanel {

void PlaySound::Play(const std::string& soundName) { PlayUiSound(soundName); }

}  // namespace orvanel
