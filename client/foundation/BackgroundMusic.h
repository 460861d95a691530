#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace engine {
class AudioSource;
}

namespace orvanel {

// The music of the whole run: one instance (a second destroys itself), started muted when the
// stored "music_enabled" is 0.
class BackgroundMusic : public engine::SingletonComponent<BackgroundMusic> {
public:
    static inline BackgroundMusic*& instance = engine::SingletonComponent<BackgroundMusic>::Instance;

    std::string clip = "Music";
    engine::AudioSource* audioSource = nullptr;

    static void declare(engine::Fields<BackgroundMusic>& f) { f.value("clip", &BackgroundMusic::clip); }

    void start() override;
    void setMuted(bool muted);

protected:
    void onSingletonAwake() override;
};

}  // namespace orvanel
