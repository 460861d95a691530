#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/ui/media/Audio.h"

namespace engine {

// Plays sound clips by name ("Button" is the resource "sounds/Button") on a player from the
// pool; one-shots take their own player and give it back when the clip ends.
//
//   { "type": "AudioSource", "clip": "Music", "loop": true, "playOnAwake": true, "volume": 0.6 }
class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1.f;
    float pitch = 1.f;

    static void declare(Fields<AudioSource>& f) {
        f.value("clip", &AudioSource::clip);
        f.value("loop", &AudioSource::loop);
        f.value("playOnAwake", &AudioSource::playOnAwake);
        f.value("volume", &AudioSource::volume);
        f.value("pitch", &AudioSource::pitch);
        f.value("mute", &AudioSource::mute_);
    }

    void play();
    void playClip(const std::string& name);
    void playOneShot(const std::string& name, float volumeScale = 1.f);
    void stop();
    bool isPlaying() const;

    bool mute() const { return mute_; }
    void setMute(bool m);
    void setVolume(float v);

    void start() override;
    void onDisable() override;

private:
    int player_ = -1;
    bool mute_ = false;
};

}  // namespace engine
