#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/media/Audio.h"

namespace engine {
class AudioSource;
}

namespace orvanel {

// One reusable sound player of the sound pool: plays a clip and goes back to its pool when the
// clip has ended (a looping one stays out until it is stopped).
class SoundFx : public engine::Component {
public:
    engine::AudioSource* audioSource = nullptr;

    void awake() override;
    void Play(const engine::AudioClipPtr& clip, bool loop);
    void update(float dt) override;

private:
    bool playing_ = false;
};

}  // namespace orvanel
