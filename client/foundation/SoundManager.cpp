/*
 * Plays effects through pooled players and keeps the sound and music switches in the device
 * settings. On awake it makes a pool unless one is already set; on start it fills the table that
 * playing by name looks up. Effects read their switch at each request, so a change affects later
 * sounds only, while a music change is passed on at once to the background music.
 */
#include "client/foundation/SoundManager.h"

#include "client/foundation/BackgroundMusic.h"
#include "client/foundation/ObjectPool.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/SoundFx.h"
#include "engine/platform/Settings.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/media/AudioSource.h"

namespace orvanel {

void SoundManager::onSingletonAwake() {
    if (soundPool) return;
    engine::Node& holder = node().createChild("SoundPool");
    soundPool = &holder.addComponent<ObjectPool>();
    soundPool->makeInstance = [](engine::Node& n) {
        // Added before SoundFx, whose awake looks for an AudioSource on the node and adds one if
        // it finds none.
        n.addComponent<engine::AudioSource>();
        n.addComponent<SoundFx>();
    };
}

void SoundManager::start() {
    bgMusic = BackgroundMusic::instance;
    engine::UiSystem* ui = engine::UiSystem::current();
    if (!ui) return;
    // The table is keyed by the clip's own name; an entry of Sounds without a clip is skipped.
    for (const auto& name : Sounds)
        if (auto clip = ui->audio().clip(name)) nameToSound[clip->name()] = clip;
}

void SoundManager::PlaySound(const std::string& name, bool loop) {
    auto it = nameToSound.find(name);
    if (it != nameToSound.end()) PlaySound(it->second, loop);
}

void SoundManager::PlaySound(const engine::AudioClipPtr& clip, bool loop) {
    if (!clip || engine::Settings::getInt(PrefKeys::sound_enabled) != 1) return;
    if (!soundPool) return;
    engine::Node* player = soundPool->GetObject();
    if (!player) return;
    if (auto* fx = player->getComponent<SoundFx>()) fx->Play(clip, loop);
}

void SoundManager::SetSoundEnabled(bool on) { engine::Settings::setInt(PrefKeys::sound_enabled, on ? 1 : 0); }

void SoundManager::SetMusicEnabled(bool on) {
    engine::Settings::setInt(PrefKeys::music_enabled, on ? 1 : 0);
    muteMusic(!on);
}

void SoundManager::ToggleSound() {
    engine::Settings::setInt(PrefKeys::sound_enabled, 1 - engine::Settings::getInt(PrefKeys::sound_enabled));
}

void SoundManager::ToggleMusic() {
    // Flips the switch by arithmetic: a stored 1 gives 0, a stored 0 gives 1.
    const int value = 1 - engine::Settings::getInt(PrefKeys::music_enabled);
    engine::Settings::setInt(PrefKeys::music_enabled, value);
    // Turning it back on must be heard too.
    muteMusic(value == 0);
}

void SoundManager::AddSounds(const std::vector<engine::AudioClipPtr>& clips) {
    for (const auto& clip : clips)
        if (clip) nameToSound[clip->name()] = clip;
}

void SoundManager::RemoveSounds(const std::vector<engine::AudioClipPtr>& clips) {
    for (const auto& clip : clips)
        if (clip) nameToSound.erase(clip->name());
}

void SoundManager::muteMusic(bool muted) {
    bgMusic = BackgroundMusic::instance;  // the one alive now, never a stale pointer
    if (bgMusic) bgMusic->setMuted(muted);
}

}  // namespace orvanel
