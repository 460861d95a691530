#pragma once
// Private to engine_ui: small RAII owners of SDL objects. Never included from a public header.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>

namespace engine::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct RWDeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;
using Renderer = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Font = std::unique_ptr<TTF_Font, FontDeleter>;
using RW = std::unique_ptr<SDL_RWops, RWDeleter>;

// Reference-counted SDL subsystem and SDL_ttf initialisation, so that renderers, fonts and
// audio can come and go in any order (tests make many).
class Subsystem {
public:
    explicit Subsystem(Uint32 flags);
    ~Subsystem();
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool ok() const { return ok_; }

private:
    Uint32 flags_;
    bool ok_;
};

class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace engine::sdl
