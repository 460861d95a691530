#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace orvanel {

// Plays a sound effect by name from a layout event:
//     "OnPressedEvent": {"call": "PlaySound.Play", "arg": "Correct"}
// A name no clip carries is ignored; the player's sound switch is honoured.
class PlaySound : public engine::Component {
public:
    static void declare(engine::Fields<PlaySound>& f) { f.handler("Play", &PlaySound::Play); }
    void Play(const std::string& soundName);
};

}  // namespace orvanel
