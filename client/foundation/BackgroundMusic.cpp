/*
 * Finds or adds an audio source on its own node at awake; start then sets clip, loop and mute
 * before it plays, so muted music is not heard even briefly.
 */
#include "client/foundation/BackgroundMusic.h"

#include "client/foundation/PrefKeys.h"
#include "engine/platform/Settings.h"
#include "engine/ui/media/AudioSource.h"

namespace orvanel {

void BackgroundMusic::onSingletonAwake() {
    audioSource = getComponent<engine::AudioSource>();
    if (!audioSource) audioSource = &node().addComponent<engine::AudioSource>();
}

void BackgroundMusic::start() {
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->loop = true;
    // Only exactly 0 mutes: an odd stored value keeps the music.
    audioSource->setMute(engine::Settings::getInt(PrefKeys::music_enabled) == 0);
    audioSource->play();
}

// Changes the running source only; the stored switch is left as it is.
void BackgroundMusic::setMuted(bool muted) {
    if (audioSource) audioSource->setMute(muted);
}

}  // namespace orvanel
