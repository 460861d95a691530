/*
 * Plays one clip on the node's audio source, then polls it on update and hands the node back to
 * its pool once the source has stopped.
 */
#include "client/foundation/SoundFx.h"

#include "client/foundation/ObjectPool.h"
#include "client/foundation/PooledObject.h"
#include "engine/ui/media/AudioSource.h"

namespace orvanel {

void SoundFx::awake() {
    audioSource = getComponent<engine::AudioSource>();
    if (!audioSource) audioSource = &node().addComponent<engine::AudioSource>();
}

void SoundFx::Play(const engine::AudioClipPtr& clip, bool loop) {
    if (!clip || !audioSource) return;
    audioSource->loop = loop;
    audioSource->playClip(clip->name());
    playing_ = true;
}

void SoundFx::update(float) {
    if (!playing_ || audioSource->isPlaying()) return;
    // Cleared before the return, so one playback gives the node back only once.
    playing_ = false;
    if (auto* pooled = getComponent<PooledObject>(); pooled && pooled->Pool) pooled->Pool->ReturnObject(&node());
}

}  // namespace orvanel
