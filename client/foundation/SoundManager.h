#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "client/foundation/ObjectPool.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"
#include "engine/ui/media/Audio.h"

namespace orvanel {

class BackgroundMusic;

// Sound effects by clip name under the player's switches ("sound_enabled", "music_enabled").
// Effects play only when "sound_enabled" is exactly 1; music is muted only when
// "music_enabled" is exactly 0.
class SoundManager : public engine::SingletonComponent<SoundManager> {
public:
    std::vector<std::string> Sounds;  // clip names registered at start ("Correct", "Incorrect", ...)
    ObjectPool* soundPool = nullptr;  // made on a child node when the layout gives none
    std::unordered_map<std::string, engine::AudioClipPtr> nameToSound;
    BackgroundMusic* bgMusic = nullptr;

    static void declare(engine::Fields<SoundManager>& f) {
        f.value("Sounds", &SoundManager::Sounds);
        f.component("soundPool", &SoundManager::soundPool);
    }

    void start() override;

    // A name no clip carries does nothing.
    void PlaySound(const std::string& name, bool loop);
    void PlaySound(const engine::AudioClipPtr& clip, bool loop);
    void SetSoundEnabled(bool on);
    void SetMusicEnabled(bool on);
    void ToggleSound();
    void ToggleMusic();
    void AddSounds(const std::vector<engine::AudioClipPtr>& clips);
    void RemoveSounds(const std::vector<engine::AudioClipPtr>& clips);

protected:
    void onSingletonAwake() override;

private:
    void muteMusic(bool muted);
};

}  // namespace orvanel
