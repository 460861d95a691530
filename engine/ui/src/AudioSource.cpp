/*
 * Plays one clip at a time through the audio object of the current UiSystem and keeps the returned
 * handle in player_, where -1 means no sound is held. Volume and mute changes are stored first and
 * then passed on to that handle.
 */
#include "engine/ui/media/AudioSource.h"

#include "engine/ui/UiSystem.h"

namespace engine {

void AudioSource::start() {
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    UiSystem* ui = UiSystem::current();
    if (!ui || clip.empty()) return;
    // player_ holds a single handle, so overwriting it without stopping would leave the earlier
    // sound running out of reach.
    stop();
    player_ = ui->audio().play(ui->audio().clip(clip), {volume, pitch, loop, mute_});
}

void AudioSource::playClip(const std::string& name) {
    clip = name;
    play();
}

void AudioSource::playOneShot(const std::string& name, float volumeScale) {
    UiSystem* ui = UiSystem::current();
    if (!ui) return;
    // The handle is not kept, so stop(), setMute() and setVolume() do not reach a one-shot that
    // has started.
    ui->audio().play(ui->audio().clip(name), {volume * volumeScale, pitch, false, mute_});
}

void AudioSource::stop() {
    UiSystem* ui = UiSystem::current();
    if (ui && player_ >= 0) ui->audio().stop(player_);
    player_ = -1;
}

bool AudioSource::isPlaying() const {
    UiSystem* ui = UiSystem::current();
    return ui && player_ >= 0 && ui->audio().playing(player_);
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    if (UiSystem* ui = UiSystem::current(); ui && player_ >= 0) ui->audio().setMuted(player_, m);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (UiSystem* ui = UiSystem::current(); ui && player_ >= 0) ui->audio().setVolume(player_, v);
}

}  // namespace engine
