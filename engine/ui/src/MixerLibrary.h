#pragma once
// Private to engine_ui: SDL2_mixer's functions, loaded on first use. Never included from a public
// header.

#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "engine/platform/SharedLibrary.h"

namespace engine::mixer {

// The functions the engine calls, each with the type SDL_mixer's own header declares.
#define QUIZ_MIXER_FUNCTIONS(X)                                                                                     \
    X(Init)                                                                                                         \
    X(OpenAudio) X(QuerySpec) X(CloseAudio) X(AllocateChannels) X(LoadWAV) X(LoadMUS) X(QuickLoad_RAW) X(FreeChunk) \
        X(FreeMusic) X(PlayChannel) X(PlayMusic) X(HaltChannel) X(HaltMusic) X(Playing) X(PlayingMusic) X(Volume)   \
            X(VolumeMusic)

struct Api {
#define QUIZ_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    QUIZ_MIXER_FUNCTIONS(QUIZ_MIXER_MEMBER)
#undef QUIZ_MIXER_MEMBER
};

// SDL2_mixer as the Debian package libsdl2-mixer-2.0-0 installs it.
inline constexpr const char* kLibraryFile = "libSDL2_mixer-2.0.so.0";

// The process's SDL2_mixer: loading starts on the first call, on a thread of its own (the library
// and its codecs' dependencies, from fluidsynth to glib, take several milliseconds to map).
class Library {
public:
    static std::shared_ptr<Library> get();

    // The functions once loaded; null while loading and when the library cannot be used.
    const Api* ready() const { return library_->ok() ? &api_ : nullptr; }
    // Waits for the end of loading; null when the library cannot be used.
    const Api* wait() const { return library_->wait() ? &api_ : nullptr; }
    bool finished() const { return library_->finished(); }
    const std::string& error() const { return library_->error(); }

private:
    Api api_;  // filled on the loading thread before the library reports finished
    std::shared_ptr<SharedLibrary> library_;
};

}  // namespace engine::mixer
