/*
 * Ties each sprite and text run to the renderer that holds its textures. Its `owner` points at
 * that renderer's Impl, and the Impl lists the raw data pointer in `spriteUsers` or `textUsers`.
 * Whichever side is destroyed first undoes the link from both ends, so the survivor keeps no
 * dangling pointer.
 */
#pragma once
// Private to engine_ui: the SDL side of sprites, text runs and the renderer.

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/Sprite.h"
#include "engine/ui/render/TextEngine.h"
#include "engine/ui/src/Sdl.h"

namespace engine {

struct Renderer::Texture {
    SDL_Texture* sdl = nullptr;
    int width = 0;
    int height = 0;
};

struct Sprite::Data {
    struct Raster {
        int width = 0;
        int height = 0;
        sdl::Texture owned;
        Renderer::Texture handle;
        std::uint64_t lastUse = 0;
    };
    sdl::Surface raster;  // PNG / JPEG pixels
    std::string svg;      // SVG source, rasterised per size step
    std::vector<std::unique_ptr<Raster>> textures;
    Renderer::Impl* owner = nullptr;
    ~Data();
    void dropTextures();
};

struct TextRun::Data {
    sdl::Surface surface;  // white glyphs, tinted when drawn
    sdl::Texture owned;
    Renderer::Texture handle;
    Renderer::Impl* owner = nullptr;
    ~Data();
    void dropTexture();
};

// Member order matters: destruction runs backwards, so the renderer goes before the surface or
// window it draws to, and the video subsystem goes last.
struct Renderer::Impl {
    Kind kind = Kind::Offscreen;
    std::unique_ptr<sdl::Subsystem> video;
    sdl::Window window;
    sdl::Surface target;
    sdl::Renderer renderer;
    std::unordered_set<Sprite::Data*> spriteUsers;
    std::unordered_set<TextRun::Data*> textUsers;
    std::vector<SDL_Vertex> scratch;
    std::vector<PixelRect> clips;
    // Set when the top clip has no area; drawTriangles then returns early.
    bool clipEmpty = false;
    struct Capture {
        std::string path;
        std::function<void(bool)> done;
    };
    std::vector<Capture> captures;
    Stats stats;
    std::uint64_t frame = 0;

    ~Impl();
    void applyClip();
    bool save(const std::string& path) const;
};

}  // namespace engine
