#pragma once
// Private to engine_ui: the SDL side of sprites, text runs and the renderer.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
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
    std::uint64_t id = 0;  // never reused: a recorded frame names its textures by it
    bool opaque = false;   // every texel fully opaque: copied without blending
    // Software renderers: the texels can be read (a streaming texture), and stretched copies of
    // source rectangles whose texels repeat along the stretch are drawn as fills instead.
    bool readable = false;
    struct Stretch {
        SDL_Rect src{};
        enum class Kind : std::uint8_t { Copy, Fill, Rows, Columns } kind = Kind::Copy;
        std::vector<SDL_Color> colors;  // one (Fill), per row (Rows) or per column (Columns)
    };
    std::vector<Stretch> stretches;
};

// The root <svg> start tag of an SVG: where it is, and its size attributes.
struct SvgRoot {
    std::size_t begin = 0;  // at "<svg"
    std::size_t end = 0;    // at the '>' that closes the start tag
    std::string others;     // the other attributes as written, each after a space
    std::string widthText;  // the width attribute as written ("" when absent)
    std::string heightText;
    float width = 0.f;  // px; 0 when absent
    float height = 0.f;
    bool viewBox = false;
    float box[4] = {0.f, 0.f, 0.f, 0.f};
    // nullopt without an <svg> tag, or when a size is given in units other than px.
    static std::optional<SvgRoot> parse(std::string_view svg);
    std::optional<std::pair<float, float>> naturalSize() const;
};

struct Sprite::Data {
    struct Raster {
        int width = 0;
        int height = 0;
        sdl::Texture owned;
        Renderer::Texture handle;
        std::uint64_t lastUse = 0;
        // Asked for by a draw that is not only upright quads: it samples the texels unfiltered,
        // so a larger raster is no substitute and this one is not dropped for one.
        bool exact = false;
    };
    sdl::Surface raster;  // PNG / JPEG pixels
    std::string svg;      // SVG source, rasterised per size step
    // Made only of rectangles and gradients (no curves): rasterised in bands when large, which
    // gives the same pixels as one whole raster only for such straight edges.
    bool rectsAndGradients = false;
    // Of those, one whose every rectangle spans the whole width and whose gradients run only
    // down: each row is one colour by construction, so a narrow strip of it is all of it.
    bool sameAlongRows = false;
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

// A frame as recorded: what each draw call would draw, so that a frame can be compared with the
// one the target already shows before anything is drawn.
struct RecordedFrame {
    struct Command {
        Renderer::Texture* texture = nullptr;
        std::uint64_t textureId = 0;
        PixelRect clip;  // in force for this command
        bool clipped = false;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;  // 0: vertices taken three by three
    };
    Color clearColor;
    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
    }
    // Same draw calls with the same textures, clips and vertices.
    bool sameAs(const RecordedFrame& o, std::size_t count) const;
};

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
    bool clipEmpty = false;
    struct Capture {
        std::string path;
        std::function<void(bool)> done;
    };
    std::vector<Capture> captures;
    Stats stats;
    std::uint64_t frame = 0;
    std::uint64_t nextTextureId = 1;

    // Frames are recorded, then drawn when something reads or shows them (flush). A frame that
    // is the one already drawn (`previous`) draws nothing, and a window then presents nothing.
    RecordedFrame current;
    RecordedFrame previous;
    bool retained = false;     // the target keeps its pixels after a present (software, offscreen)
    bool recording = false;    // `current` is open (beginFrame .. end of frame)
    bool loose = false;        // drawn without beginFrame: on top of whatever was there
    bool started = false;      // this frame's first flush has decided what to draw
    bool missing = false;      // skipped on a target that does not hold `previous` (GPU backbuffer)
    std::size_t executed = 0;  // commands of `current` drawn on the target
    bool shown = false;        // the target holds `previous` as drawn
    bool displayed = false;    // the window shows `previous`
    bool changed = false;      // the target changed since it was last presented
    bool lastLoose = false;    // the last frame ended was drawn without beginFrame
    int frameWidth = 0;        // the output's size when the frame began
    int frameHeight = 0;
    bool sdlClipKnown = false;
    bool sdlClipped = false;
    PixelRect sdlClip;

    ~Impl();
    void applyClip();
    // Draws what was recorded and not drawn yet. `forRead`: the pixels are about to be read.
    void flush(bool forRead);
    void redrawAll();
    void finishRecording();
    void execute(const RecordedFrame::Command& c);
    // Draws a stretched copy as fills when its texels allow; false when it must be copied.
    bool stretchAsFills(Texture& t, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod);
    void setSdlClip(bool clipped, const PixelRect& r);
    bool save(const std::string& path);
};

}  // namespace engine
