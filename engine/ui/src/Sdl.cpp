/*
 * Starts SDL subsystems and SDL_ttf in constructors and shuts down in destructors only what
 * started successfully.
 */
#include "engine/ui/src/Sdl.h"

namespace engine::sdl {

Subsystem::Subsystem(Uint32 flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {}

Subsystem::~Subsystem() {
    if (ok_) SDL_QuitSubSystem(flags_);
}

TtfLibrary::TtfLibrary() : ok_(TTF_Init() == 0) {}

TtfLibrary::~TtfLibrary() {
    if (ok_) TTF_Quit();
}

}  // namespace engine::sdl
