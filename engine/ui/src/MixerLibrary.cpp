/*
 * Builds one Library per process under a lock, giving its loader the symbol names and a callback
 * that fills api_; later calls return the same pointer.
 */
#include "engine/ui/src/MixerLibrary.h"

#include <mutex>
#include <vector>

namespace engine::mixer {

std::shared_ptr<Library> Library::get() {
    static std::mutex mutex;
    static std::shared_ptr<Library> loaded;
    std::lock_guard lock(mutex);
    if (loaded) return loaded;
    loaded = std::shared_ptr<Library>(new Library);
    std::vector<std::string> names;
#define QUIZ_MIXER_NAME(name) names.push_back("Mix_" #name);
    QUIZ_MIXER_FUNCTIONS(QUIZ_MIXER_NAME)
#undef QUIZ_MIXER_NAME
    Library* raw = loaded.get();
    loaded->library_ = SharedLibrary::load(kLibraryFile, std::move(names), [raw](const std::vector<void*>& addresses) {
        std::size_t i = 0;
// Relies on addresses arriving in the order of names: both expansions walk one list, so
// addresses[0], for Mix_Init, lands in api_.Init.
#define QUIZ_MIXER_BIND(name) SharedLibrary::bind(addresses[i++], raw->api_.name);
        QUIZ_MIXER_FUNCTIONS(QUIZ_MIXER_BIND)
#undef QUIZ_MIXER_BIND
        return std::string();
    });
    return loaded;
}

}  // namespace engine::mixer
