#include "engine/ui/render/Renderer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/ui/src/RenderData.h"

namespace engine {
namespace {

// Clamping comes first, so values outside 0..1 saturate instead of wrapping in the byte; 0.5 gives
// 127.5, which rounds to 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Color toSdl(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// SVGs are rasterised at sizes a quarter-octave apart, so an animated scale reuses a few
// textures instead of making one per frame.
float sizeStep(float scale) {
    // The logarithm below has no finite value for zero or less.
    if (scale <= 0.f) return 1.f;
    // Rounds up, so a raster is shrunk rather than stretched when drawn. Scale 1.1 has log2 of
    // about 0.14, times 4 is 0.55, rounded up to 1, which gives 2^0.25, about 1.19.
    return std::exp2(std::ceil(std::log2(scale) * 4.f) / 4.f);
}

constexpr int kMaxRasterSide = 4096;

constexpr long kBandMinPixels = 512L * 512L;

sdl::Surface rasteriseWhole(std::string_view svg, int w, int h) {
    sdl::RW rw(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
    return sdl::Surface(IMG_LoadSizedSVG_RW(rw.get(), w, h));
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// One column of a 32-bit picture (row y at rowAt(y)) whose every row is one colour, or one row
// of one whose every column is; null otherwise.
template <typename RowAt>
sdl::Surface oneLine(const RowAt& rowAt, int w, int h, Uint32 format) {
    bool rows = true, columns = true;
    for (int y = 0; y < h && (rows || columns); ++y) {
        const Uint32* row = rowAt(y);
        const Uint32* first = rowAt(0);
        for (int x = 0; x < w && (rows || columns); ++x) {
            if (x > 0 && row[x] != row[x - 1]) rows = false;
            if (row[x] != first[x]) columns = false;
        }
    }
    if (!rows && !columns) return {};
    sdl::Surface line(SDL_CreateRGBSurfaceWithFormat(0, rows ? 1 : w, rows ? h : 1, 32, format));
    if (!line) return {};
    if (rows) {
        for (int y = 0; y < h; ++y)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(line->pixels) + y * line->pitch)[0] = rowAt(y)[0];
    } else {
        std::memcpy(line->pixels, rowAt(0), static_cast<std::size_t>(w) * 4);
    }
    return line;
}

// A large SVG cut in bands of rows rasterised at once on a few threads. A band is the same SVG
// with its viewBox narrowed to those rows and drawn at the same scale, so its pixels are those
// rows of the whole picture (for straight edges: a curve flattened at another offset may cover a
// pixel of the seam a little differently). Null when the picture cannot be cut so (its scale is
// set by its height, its viewBox is not of its aspect, a size in other units...).
sdl::Surface rasteriseInBands(const std::string& svg, int w, int h) {
    const auto root = SvgRoot::parse(svg);
    if (!root || root->widthText.empty()) return {};
    const float nw = root->width;
    const float nh = root->height > 0.f ? root->height : (root->viewBox ? root->box[3] : 0.f);
    const float vx = root->viewBox ? root->box[0] : 0.f, vy = root->viewBox ? root->box[1] : 0.f;
    const float vw = root->viewBox ? root->box[2] : nw, vh = root->viewBox ? root->box[3] : nh;
    if (!(nw > 0.f && nh > 0.f && vw > 0.f && vh > 0.f)) return {};
    if (std::fabs(nw / vw - nh / vh) > 1e-5f * (nw / vw)) return {};
    // SDL_image draws at the smaller of the two scales; the bands keep the width's.
    const float scale = static_cast<float>(w) / nw;
    if (!(scale <= static_cast<float>(h) / nh)) return {};
    const int width = static_cast<int>(std::ceil(nw * scale));
    const int height = static_cast<int>(std::ceil(nh * scale));
    const int bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (bands < 2 || height < 64 * bands) return {};
    std::vector<sdl::Surface> parts(static_cast<std::size_t>(bands));
    std::vector<int> firstRow(static_cast<std::size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b) firstRow[static_cast<std::size_t>(b)] = height * b / bands;
    // Each band but the first starts a few rows early: the rasteriser's first row of a picture
    // is not always the row it draws there in the whole one.
    constexpr int kLeadRows = 4;
    auto lead = [&](int b) { return b == 0 ? 0 : kLeadRows; };
    auto draw = [&](int b) {
        const int r0 = firstRow[static_cast<std::size_t>(b)] - lead(b), r1 = firstRow[static_cast<std::size_t>(b) + 1];
        const double bandHeight = static_cast<double>(r1 - r0) / scale;
        const double perPixel = static_cast<double>(vh) / nh;  // user units per natural pixel
        std::string text;
        text.reserve(svg.size() + 128);
        text.append(svg, 0, root->begin)
            .append("<svg")
            .append(root->others)
            .append(" width=\"")
            .append(root->widthText)
            .append("\" height=\"")
            .append(number(bandHeight))
            .append("\" viewBox=\"")
            .append(number(vx))
            .append(" ")
            .append(number(vy + r0 / static_cast<double>(scale) * perPixel))
            .append(" ")
            .append(number(vw))
            .append(" ")
            .append(number(bandHeight * perPixel))
            .append("\"")
            .append(svg, root->end, std::string::npos);
        sdl::RW rw(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())));
        parts[static_cast<std::size_t>(b)].reset(IMG_LoadSizedSVG_RW(rw.get(), w, 0));
    };
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b) threads.emplace_back(draw, b);
    draw(0);
    for (auto& t : threads) t.join();
    for (int b = 0; b < bands; ++b) {
        const SDL_Surface* part = parts[static_cast<std::size_t>(b)].get();
        const int rows = firstRow[static_cast<std::size_t>(b) + 1] - firstRow[static_cast<std::size_t>(b)] + lead(b);
        if (!part || part->w != width || part->h < rows || part->format->format != parts[0]->format->format) return {};
    }
    auto rowAt = [&](int y) {
        int b = 0;
        while (y >= firstRow[static_cast<std::size_t>(b) + 1]) ++b;
        const SDL_Surface* part = parts[static_cast<std::size_t>(b)].get();
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(part->pixels) +
                                               (y - firstRow[static_cast<std::size_t>(b)] + lead(b)) * part->pitch);
    };
    // Made into one line straight from the bands, the whole picture never exists at once.
    if (auto line = oneLine(rowAt, width, height, parts[0]->format->format)) return line;
    sdl::Surface whole(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, parts[0]->format->format));
    if (!whole) return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<Uint8*>(whole->pixels) + y * whole->pitch, rowAt(y),
                    static_cast<std::size_t>(width) * 4);
    return whole;
}

// A picture whose rows are each one colour by construction (Sprite::Data::sameAlongRows): the
// same SVG narrowed to a few pixels across, drawn at the same scale (its height kept as written,
// when the height is what sets the scale), and one column of that. Null otherwise.
sdl::Surface rasteriseColumn(const std::string& svg, int w, int h) {
    const auto root = SvgRoot::parse(svg);
    if (!root || root->heightText.empty() || !(root->width > 0.f) || !(root->height > 0.f)) return {};
    const float nw = root->width, nh = root->height;
    const float vw = root->viewBox ? root->box[2] : nw, vh = root->viewBox ? root->box[3] : nh;
    if (!(vw > 0.f && vh > 0.f) || std::fabs(nw / vw - nh / vh) > 1e-5f * (nw / vw)) return {};
    const float scale = static_cast<float>(h) / nh;
    if (!(scale <= static_cast<float>(w) / nw)) return {};
    const double stripWidth = 8.0 / scale;  // natural pixels across, for 8 drawn ones
    std::string text;
    text.reserve(svg.size() + 128);
    text.append(svg, 0, root->begin)
        .append("<svg")
        .append(root->others)
        .append(" width=\"")
        .append(number(stripWidth))
        .append("\" height=\"")
        .append(root->heightText)
        .append("\" viewBox=\"")
        .append(number(root->viewBox ? root->box[0] : 0.f))
        .append(" ")
        .append(number(root->viewBox ? root->box[1] : 0.f))
        .append(" ")
        .append(number(stripWidth * vw / nw))
        .append(" ")
        .append(number(vh))
        .append("\"")
        .append(svg, root->end, std::string::npos);
    sdl::RW rw(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())));
    sdl::Surface strip(IMG_LoadSizedSVG_RW(rw.get(), 0, h));
    if (!strip || strip->format->BytesPerPixel != 4 || strip->h != static_cast<int>(std::ceil(nh * scale))) return {};
    SDL_Surface* s = strip.get();
    auto rowAt = [s](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    };
    sdl::Surface line = oneLine(rowAt, s->w, s->h, s->format->format);
    return line && line->w == 1 ? std::move(line) : sdl::Surface{};
}

// A large picture that is the same all along its rows (or columns), such as a screen's
// background, comes back as one column (or row) of it, which is drawn stretched.
sdl::Surface rasteriseSvg(const Sprite::Data& d, int w, int h) {
    const bool large = static_cast<long>(w) * h >= kBandMinPixels;
    if (d.sameAlongRows && large)
        if (auto column = rasteriseColumn(d.svg, w, h)) return column;
    if (d.rectsAndGradients && large)
        if (auto banded = rasteriseInBands(d.svg, w, h)) return banded;
    sdl::Surface whole = rasteriseWhole(d.svg, w, h);
    if (large && whole && whole->format->BytesPerPixel == 4) {
        SDL_Surface* s = whole.get();
        auto rowAt = [s](int y) {
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        };
        if (auto line = oneLine(rowAt, s->w, s->h, s->format->format)) return line;
    }
    return whole;
}

// Every pixel fully opaque (a format without alpha, or alpha 255 throughout).
bool opaque(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (f->Amask == 0) return true;
    if (f->BytesPerPixel != 4) return false;
    SDL_Surface* m = const_cast<SDL_Surface*>(s);
    if (SDL_MUSTLOCK(m) && SDL_LockSurface(m) != 0) return false;
    bool all = true;
    for (int y = 0; y < s->h && all; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                all = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(m)) SDL_UnlockSurface(m);
    return all;
}
// Rasters kept per sprite, least recently used dropped first: always a few, and more while they
// are small. A picture drawn at several sizes at once (a circle behind avatars, dots and a
// pulsing badge) would otherwise be rasterised again every frame its sizes take turns.
constexpr std::size_t kMinRastersPerSprite = 4;
constexpr std::size_t kMaxRastersPerSprite = 16;
constexpr long kRasterPixelsPerSprite = 1024L * 1024L;
// A large size drawn through filtered rectangle copies takes a raster of the same sprite already
// held if it is at most three size steps larger (2^(3/4), and the sides' rounding): the end
// screen's circle is drawn at three sizes, 5.5 MB as three rasters. Filtered, the copy is at
// least half the raster's size, where linear filtering still averages every texel; small
// pictures keep rasters of their own size, where an icon's thin lines would show the difference.
constexpr long kSharedRasterPixels = 512L * 512L;
constexpr float kSharedRasterScale = 1.7f;

}  // namespace

Sprite::Data::~Data() { dropTextures(); }

void Sprite::Data::dropTextures() {
    // Recorded draw calls may still name these textures: draw them first.
    if (owner && !textures.empty()) owner->flush(false);
    textures.clear();
    if (owner) owner->spriteUsers.erase(this);
    owner = nullptr;
}

TextRun::Data::~Data() { dropTexture(); }

void TextRun::Data::dropTexture() {
    if (owner && owned) owner->flush(false);
    owned.reset();
    handle = {};
    if (owner) owner->textUsers.erase(this);
    owner = nullptr;
}

Renderer::Impl::~Impl() {
    recording = false;  // nothing recorded is drawn any more
    // Textures die with the SDL renderer; tell their owners first.
    for (auto* s : std::vector<Sprite::Data*>(spriteUsers.begin(), spriteUsers.end())) s->dropTextures();
    for (auto* t : std::vector<TextRun::Data*>(textUsers.begin(), textUsers.end())) t->dropTexture();
    renderer.reset();
    target.reset();
    window.reset();
}

void Renderer::Impl::applyClip() { clipEmpty = !clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0); }

void Renderer::Impl::setSdlClip(bool clipped, const PixelRect& c) {
    if (sdlClipKnown && clipped == sdlClipped &&
        (!clipped || (c.x == sdlClip.x && c.y == sdlClip.y && c.w == sdlClip.w && c.h == sdlClip.h)))
        return;
    sdlClipKnown = true;
    sdlClipped = clipped;
    sdlClip = c;
    if (!clipped) {
        SDL_RenderSetClipRect(renderer.get(), nullptr);
        return;
    }
    const SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer.get(), &r);
}

bool RecordedFrame::sameAs(const RecordedFrame& o, std::size_t count) const {
    if (commands.size() < count || o.commands.size() != count || !(clearColor == o.clearColor)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const Command& a = commands[i];
        const Command& b = o.commands[i];
        if (a.textureId != b.textureId || a.clipped != b.clipped || a.vertexCount != b.vertexCount ||
            a.indexCount != b.indexCount)
            return false;
        if (a.clipped && (a.clip.x != b.clip.x || a.clip.y != b.clip.y || a.clip.w != b.clip.w || a.clip.h != b.clip.h))
            return false;
        if (std::memcmp(&vertices[a.firstVertex], &o.vertices[b.firstVertex], sizeof(Vertex) * a.vertexCount) != 0)
            return false;
        // Indices are relative to the command's first vertex.
        if (a.indexCount &&
            std::memcmp(&indices[a.firstIndex], &o.indices[b.firstIndex], sizeof(int) * a.indexCount) != 0)
            return false;
    }
    return true;
}

void Renderer::Impl::redrawAll() {
    setSdlClip(false, {});
    const SDL_Color c = toSdl(current.clearColor);
    SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer.get());
    for (executed = 0; executed < current.commands.size(); ++executed) execute(current.commands[executed]);
    changed = true;
    missing = false;
}

void Renderer::Impl::flush(bool forRead) {
    if (!recording) return;
    const std::size_t n = current.commands.size();
    if (!started) {
        started = true;
        if (!loose && current.sameAs(previous, n)) {
            if (shown) {
                executed = n;  // the target shows this frame already
                return;
            }
            if (displayed && !forRead) {
                executed = n;  // the window shows it; the backbuffer is drawn only if read
                missing = true;
                return;
            }
        }
        if (!loose) {
            redrawAll();
            return;
        }
    }
    if (missing && (forRead || executed < n)) {
        redrawAll();
        return;
    }
    if (executed < n) changed = true;
    for (; executed < n; ++executed) execute(current.commands[executed]);
}

void Renderer::Impl::finishRecording() {
    if (!recording) return;
    flush(false);
    std::swap(previous, current);
    shown = !missing && !loose;
    lastLoose = loose;
    recording = false;
    loose = false;
}

namespace {

struct PngWriter {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() {
        if (png) png_destroy_write_struct(&png, &info);
        if (file) std::fclose(file);
    }
};

}  // namespace

// Written a band of rows at a time: a whole-frame copy in the file's format would cost 6 MB at
// 1080 x 1920 for every capture, on top of the frame itself.
bool Renderer::Impl::save(const std::string& path) {
    flush(true);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer.get(), &w, &h);
    if (w <= 0 || h <= 0) return false;
    constexpr int kBand = 64;
    std::vector<unsigned char> band(static_cast<std::size_t>(w) * 3 * kBand);
    PngWriter out;
    out.file = std::fopen(path.c_str(), "wb");
    if (!out.file) {
        Log::error("capture: cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    out.info = out.png ? png_create_info_struct(out.png) : nullptr;
    if (!out.info) {
        Log::error("capture: cannot start a PNG");
        return false;
    }
    if (setjmp(png_jmpbuf(out.png))) {  // libpng's errors land here
        Log::error("capture: cannot write {}", path);
        return false;
    }
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    for (int y = 0; y < h; y += kBand) {
        // The whole output, whatever the clip of the moment.
        const SDL_Rect rows{0, y, w, std::min(kBand, h - y)};
        if (SDL_RenderReadPixels(renderer.get(), &rows, SDL_PIXELFORMAT_RGB24, band.data(), w * 3) != 0) {
            Log::error("capture: {}", SDL_GetError());
            return false;
        }
        for (int i = 0; i < rows.h; ++i) png_write_row(out.png, band.data() + static_cast<std::size_t>(i) * w * 3);
    }
    png_write_end(out.png, nullptr);
    if (std::fflush(out.file) != 0) {
        Log::error("capture: cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    return true;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createWindow(const std::string& title, int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->kind = Kind::Window;
    impl->video = std::make_unique<sdl::Subsystem>(SDL_INIT_VIDEO);
    if (!impl->video->ok()) {
        Log::error("window: SDL video: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    impl->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!impl->window) {
        Log::error("window: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer.reset(
        SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!impl->renderer) impl->renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!impl->renderer) {
        Log::error("window renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer.get(), SDL_BLENDMODE_BLEND);
    // A software renderer draws into the window's surface, which keeps its pixels; a GPU
    // backbuffer holds nothing dependable after a present.
    SDL_RendererInfo info{};
    impl->retained = SDL_GetRendererInfo(impl->renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->kind = Kind::Offscreen;
    impl->target.reset(
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888));
    if (!impl->target) {
        Log::error("offscreen surface: {}", SDL_GetError());
        return nullptr;
    }
    impl->renderer.reset(SDL_CreateSoftwareRenderer(impl->target.get()));
    if (!impl->renderer) {
        Log::error("software renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer.get(), SDL_BLENDMODE_BLEND);
    impl->retained = true;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Kind Renderer::kind() const { return impl_->kind; }

int Renderer::width() const {
    int w = 0;
    SDL_GetRendererOutputSize(impl_->renderer.get(), &w, nullptr);
    return w;
}

int Renderer::height() const {
    int h = 0;
    SDL_GetRendererOutputSize(impl_->renderer.get(), nullptr, &h);
    return h;
}

// Gives the size in window coordinates, where width() and height() give pixels. Offscreen it
// returns false and leaves both arguments as they were.
bool Renderer::windowSize(int& width, int& height) const {
    if (!impl_->window) return false;
    SDL_GetWindowSize(impl_->window.get(), &width, &height);
    return true;
}

void Renderer::resizeOffscreen(int width, int height) {
    if (impl_->kind != Kind::Offscreen) return;
    if (width == this->width() && height == this->height()) return;
    // Textures belong to the software renderer, which is bound to its surface: start over.
    auto fresh = createOffscreen(width, height);
    if (!fresh) return;
    // What was recorded belongs to the old surface: this frame starts over.
    impl_->current.clear();
    impl_->recording = false;
    for (auto* s : std::vector<Sprite::Data*>(impl_->spriteUsers.begin(), impl_->spriteUsers.end())) s->dropTextures();
    for (auto* t : std::vector<TextRun::Data*>(impl_->textUsers.begin(), impl_->textUsers.end())) t->dropTexture();
    impl_->renderer = std::move(fresh->impl_->renderer);
    impl_->target = std::move(fresh->impl_->target);
    impl_->clips.clear();
    impl_->sdlClipKnown = false;
    invalidate();
}

void Renderer::invalidate() {
    impl_->shown = false;
    impl_->displayed = false;
}

bool Renderer::holdsLastFrame() const {
    const Impl& im = *impl_;
    return !im.recording && !im.lastLoose && (im.shown || im.displayed);
}

bool Renderer::recordedSameAsLast() const {
    const Impl& im = *impl_;
    return im.recording && !im.loose && im.current.sameAs(im.previous, im.current.commands.size());
}

void Renderer::beginFrame(Color clearColor) {
    Impl& im = *impl_;
    im.finishRecording();
    ++im.frame;
    im.clips.clear();
    im.applyClip();
    im.current.clear();
    im.current.clearColor = clearColor;
    SDL_GetRendererOutputSize(im.renderer.get(), &im.frameWidth, &im.frameHeight);
    im.recording = true;
    im.started = false;
    im.missing = false;
    im.executed = 0;
}

void Renderer::endFrame() {
    Impl& im = *impl_;
    im.flush(false);
    if (!im.captures.empty()) {
        auto captures = std::move(im.captures);
        im.captures.clear();
        for (auto& c : captures) {
            const bool ok = im.save(c.path);
            if (c.done) c.done(ok);
        }
    }
    im.finishRecording();
    if (im.kind == Kind::Window && im.changed) {
        SDL_RenderPresent(im.renderer.get());
        ++im.stats.presents;
        im.displayed = true;
        if (!im.retained) im.shown = false;
    }
    im.changed = false;
}

void Renderer::captureAtEndOfFrame(std::string path, std::function<void(bool)> done) {
    impl_->captures.push_back({std::move(path), std::move(done)});
}

bool Renderer::savePng(const std::string& path) const { return impl_->save(path); }

Pixel Renderer::pixel(int x, int y) const {
    impl_->flush(true);
    Uint8 rgb[4] = {0, 0, 0, 0};
    const SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(impl_->renderer.get(), &r, SDL_PIXELFORMAT_RGB24, rgb, 4) != 0) return {};
    return {rgb[0], rgb[1], rgb[2]};
}

Renderer::Texture* Renderer::spriteTexture(const Sprite& sprite, float pixelWidth, float pixelHeight,
                                           bool uprightQuads) {
    Sprite::Data& d = sprite.data();
    Impl& im = *impl_;
    if (d.owner != &im) {
        d.dropTextures();
        d.owner = &im;
        im.spriteUsers.insert(&d);
    }
    int w = 0;
    int h = 0;
    if (!d.svg.empty()) {
        const float scale =
            std::max(pixelWidth / std::max(1.f, sprite.width()), pixelHeight / std::max(1.f, sprite.height()));
        const float step = sizeStep(scale);
        w = std::clamp(static_cast<int>(std::ceil(sprite.width() * step)), 1, kMaxRasterSide);
        h = std::clamp(static_cast<int>(std::ceil(sprite.height() * step)), 1, kMaxRasterSide);
    } else if (d.raster) {
        w = d.raster->w;
        h = d.raster->h;
    } else {
        return nullptr;
    }
    for (auto& t : d.textures) {
        if (t->width == w && t->height == h) {
            t->lastUse = im.frame;
            if (!uprightQuads) t->exact = true;
            return &t->handle;
        }
    }
    const bool shared = !d.svg.empty() && static_cast<long>(w) * h >= kSharedRasterPixels;
    // Whether a raster of `larger` x `higher` can be drawn at w x h through filtered copies.
    const auto covers = [](int larger, int higher, int width, int height) {
        return larger >= width && higher >= height && larger <= width * kSharedRasterScale &&
               higher <= height * kSharedRasterScale;
    };
    if (shared && uprightQuads) {
        Sprite::Data::Raster* best = nullptr;
        for (auto& t : d.textures)
            if (covers(t->width, t->height, w, h) && (!best || t->width < best->width)) best = t.get();
        if (best) {
            best->lastUse = im.frame;
            return &best->handle;
        }
    }
    sdl::Surface rendered;
    SDL_Surface* source = d.raster.get();
    if (!d.svg.empty()) {
        rendered = rasteriseSvg(d, w, h);
        if (!rendered) {
            Log::warning("sprite {}: cannot rasterise: {}", sprite.name(), IMG_GetError());
            return nullptr;
        }
        source = rendered.get();
    }
    auto raster = std::make_unique<Sprite::Data::Raster>();
    bool readable = false;
    if (im.retained) {
        // Software: a streaming texture in the picture's own format, whose texels can be read.
        raster->owned.reset(SDL_CreateTexture(im.renderer.get(), source->format->format, SDL_TEXTUREACCESS_STREAMING,
                                              source->w, source->h));
        readable = raster->owned && SDL_UpdateTexture(raster->owned.get(), nullptr, source->pixels, source->pitch) == 0;
        if (!readable) raster->owned.reset();
    }
    if (!raster->owned) raster->owned.reset(SDL_CreateTextureFromSurface(im.renderer.get(), source));
    if (!raster->owned) {
        Log::warning("sprite {}: cannot make a texture: {}", sprite.name(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(raster->owned.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(raster->owned.get(), SDL_ScaleModeLinear);
    raster->width = w;
    raster->height = h;
    raster->handle = {raster->owned.get(), source->w, source->h, im.nextTextureId++};
    raster->handle.readable = readable;
    raster->handle.opaque = opaque(source);
    raster->lastUse = im.frame;
    raster->exact = !uprightQuads;
    ++im.stats.texturesCreated;
    // Smaller rasters that only filtered copies use are drawn from this one from now on.
    if (shared) {
        const auto covered = [&](const std::unique_ptr<Sprite::Data::Raster>& t) {
            return !t->exact && t->width < w && covers(w, h, t->width, t->height);
        };
        if (std::any_of(d.textures.begin(), d.textures.end(), covered)) {
            im.flush(false);  // recorded draw calls may use the rasters that go
            std::erase_if(d.textures, covered);
        }
    }
    auto pixels = [&] {
        long n = static_cast<long>(raster->handle.width) * raster->handle.height;
        for (const auto& t : d.textures) n += static_cast<long>(t->handle.width) * t->handle.height;
        return n;
    };
    while (d.textures.size() >= kMinRastersPerSprite &&
           (d.textures.size() >= kMaxRastersPerSprite || pixels() > kRasterPixelsPerSprite)) {
        im.flush(false);  // recorded draw calls may use the raster that goes
        auto oldest = std::min_element(d.textures.begin(), d.textures.end(),
                                       [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        d.textures.erase(oldest);
    }
    d.textures.push_back(std::move(raster));
    return &d.textures.back()->handle;
}

Renderer::Texture* Renderer::textTexture(const TextRun& run) {
    TextRun::Data& d = run.data();
    Impl& im = *impl_;
    if (d.owner == &im && d.owned) return &d.handle;
    d.dropTexture();
    if (!d.surface) return nullptr;
    SDL_Surface* s = d.surface.get();
    d.owned.reset(SDL_CreateTextureFromSurface(im.renderer.get(), s));
    if (!d.owned) return nullptr;
    SDL_SetTextureBlendMode(d.owned.get(), SDL_BLENDMODE_BLEND);
    d.handle = {d.owned.get(), s->w, s->h, im.nextTextureId++};
    d.owner = &im;
    im.textUsers.insert(&d);
    ++im.stats.texturesCreated;
    return &d.handle;
}

namespace {

// Quads as Mesh makes them (a, b, c, a, c, d; corners top-left, top-right, bottom-right,
// bottom-left), upright and of one colour, go through the renderer's rectangle copy: much faster
// than triangles in the software renderer, and filtered when scaled.
bool uprightQuad(const Vertex* v, const int* q, int vertexCount) {
    if (q[3] != q[0] || q[4] != q[2]) return false;
    for (int k : {q[0], q[1], q[2], q[5]})
        if (k < 0 || k >= vertexCount) return false;
    const Vertex &a = v[q[0]], &b = v[q[1]], &c = v[q[2]], &d = v[q[5]];
    return a.y == b.y && c.y == d.y && a.x == d.x && b.x == c.x && a.x < b.x && a.y < d.y && a.u == d.u && b.u == c.u &&
           a.v == b.v && c.v == d.v && a.color == b.color && a.color == c.color && a.color == d.color;
}

}  // namespace

bool Renderer::uprightQuads(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!indices || indexCount <= 0 || indexCount % 6 != 0) return false;
    for (int i = 0; i < indexCount; i += 6)
        if (!uprightQuad(vertices, indices + i, vertexCount)) return false;
    return true;
}

void Renderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
    Impl& im = *impl_;
    if (im.clipEmpty || vertexCount <= 0) return;
    if (!im.recording) {
        // Drawn outside a frame: on top of what the target holds.
        im.current.clear();
        im.recording = true;
        im.loose = true;
        im.started = true;
        im.missing = false;
        im.executed = 0;
    }
    RecordedFrame& f = im.current;
    RecordedFrame::Command c;
    c.texture = texture;
    c.textureId = texture ? texture->id : 0;
    c.clipped = !im.clips.empty();
    if (c.clipped) c.clip = im.clips.back();
    c.firstVertex = static_cast<int>(f.vertices.size());
    c.vertexCount = vertexCount;
    c.firstIndex = static_cast<int>(f.indices.size());
    c.indexCount = indices && indexCount > 0 ? indexCount : 0;
    f.vertices.insert(f.vertices.end(), vertices, vertices + vertexCount);
    if (c.indexCount) f.indices.insert(f.indices.end(), indices, indices + indexCount);
    f.commands.push_back(c);
}

void Renderer::Impl::execute(const RecordedFrame::Command& cmd) {
    setSdlClip(cmd.clipped, cmd.clip);
    Texture* texture = cmd.texture;
    const Vertex* vertices = &current.vertices[cmd.firstVertex];
    const int vertexCount = cmd.vertexCount;
    const int* indices = cmd.indexCount ? &current.indices[cmd.firstIndex] : nullptr;
    const int indexCount = cmd.indexCount;
    Impl& im = *this;
    if (Renderer::uprightQuads(vertices, vertexCount, indices, indexCount)) {
        for (int i = 0; i < indexCount; i += 6) {
            const Vertex& a = vertices[indices[i]];
            const Vertex& c = vertices[indices[i + 2]];
            const SDL_Color col = toSdl(a.color);
            // Whole pixels: slices that share an edge share it exactly (no seams between them).
            const float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(c.x), y1 = std::round(c.y);
            if (x1 <= x0 || y1 <= y0) continue;
            const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            if (texture) {
                const float u0 = std::min(a.u, c.u), u1 = std::max(a.u, c.u);
                const float v0 = std::min(a.v, c.v), v1 = std::max(a.v, c.v);
                const int sx0 = static_cast<int>(std::lround(u0 * texture->width));
                const int sy0 = static_cast<int>(std::lround(v0 * texture->height));
                const int sx1 = static_cast<int>(std::lround(u1 * texture->width));
                const int sy1 = static_cast<int>(std::lround(v1 * texture->height));
                // A zero-wide slice (a nine-slice centre with no room) still samples one texel.
                const SDL_Rect src{std::min(sx0, texture->width - 1), std::min(sy0, texture->height - 1),
                                   std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
                const bool stretched = src.w != static_cast<int>(dst.w) || src.h != static_cast<int>(dst.h);
                if (stretched && texture->readable && im.stretchAsFills(*texture, src, dst, col)) {
                    ++im.stats.drawCalls;
                    im.stats.triangles += 2;
                    continue;
                }
                SDL_SetTextureColorMod(texture->sdl, col.r, col.g, col.b);
                SDL_SetTextureAlphaMod(texture->sdl, col.a);
                // Opaque texels at full alpha replace what is below: no blending to do.
                SDL_SetTextureBlendMode(texture->sdl,
                                        texture->opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_RenderCopyF(im.renderer.get(), texture->sdl, &src, &dst);
            } else {
                SDL_SetRenderDrawColor(im.renderer.get(), col.r, col.g, col.b, col.a);
                SDL_RenderFillRectF(im.renderer.get(), &dst);
            }
            ++im.stats.drawCalls;
            im.stats.triangles += 2;
        }
        return;
    }
    im.scratch.resize(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        im.scratch[i] = SDL_Vertex{{v.x, v.y}, toSdl(v.color), {v.u, v.v}};
    }
    SDL_RenderGeometry(im.renderer.get(), texture ? texture->sdl : nullptr, im.scratch.data(), vertexCount, indices,
                       indexCount);
    ++im.stats.drawCalls;
    im.stats.triangles += (indices ? indexCount : vertexCount) / 3;
}

bool Renderer::Impl::stretchAsFills(Texture& t, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod) {
    using Kind = Texture::Stretch::Kind;
    auto found = std::find_if(t.stretches.begin(), t.stretches.end(), [&](const Texture::Stretch& s) {
        return s.src.x == src.x && s.src.y == src.y && s.src.w == src.w && s.src.h == src.h;
    });
    if (found == t.stretches.end()) {
        // Looked at once per source rectangle (a nine-slice has nine).
        Texture::Stretch st;
        st.src = src;
        void* pixels = nullptr;
        int pitch = 0;
        Uint32 format = 0;
        SDL_QueryTexture(t.sdl, &format, nullptr, nullptr, nullptr);
        SDL_PixelFormat* pf = SDL_AllocFormat(format);
        if (pf && pf->BytesPerPixel == 4 && SDL_LockTexture(t.sdl, &src, &pixels, &pitch) == 0) {
            auto at = [&](int x, int y) {
                return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch)[x];
            };
            bool rows = true, columns = true;
            for (int y = 0; y < src.h && (rows || columns); ++y)
                for (int x = 0; x < src.w; ++x) {
                    if (x > 0 && at(x, y) != at(x - 1, y)) rows = false;
                    if (y > 0 && at(x, y) != at(x, y - 1)) columns = false;
                }
            auto color = [&](int x, int y) {
                SDL_Color c;
                SDL_GetRGBA(at(x, y), pf, &c.r, &c.g, &c.b, &c.a);
                return c;
            };
            // Rows stretched across and columns stretched down keep their texels: fills draw the same.
            if (rows && columns) {
                st.kind = Kind::Fill;
                st.colors.push_back(color(0, 0));
            } else if (rows) {
                st.kind = Kind::Rows;
                for (int y = 0; y < src.h; ++y) st.colors.push_back(color(0, y));
            } else if (columns) {
                st.kind = Kind::Columns;
                for (int x = 0; x < src.w; ++x) st.colors.push_back(color(x, 0));
            }
            SDL_UnlockTexture(t.sdl);
        }
        if (pf) SDL_FreeFormat(pf);
        t.stretches.push_back(std::move(st));
        found = t.stretches.end() - 1;
    }
    const Texture::Stretch& st = *found;
    const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    if (st.kind == Kind::Copy || (st.kind == Kind::Rows && dh != src.h) || (st.kind == Kind::Columns && dw != src.w))
        return false;
    SDL_Renderer* r = renderer.get();
    auto fill = [&](SDL_Color c, const SDL_FRect& rect) {
        const Uint8 a = static_cast<Uint8>(c.a * mod.a / 255);
        if (a == 0) return;
        SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, static_cast<Uint8>(c.r * mod.r / 255), static_cast<Uint8>(c.g * mod.g / 255),
                               static_cast<Uint8>(c.b * mod.b / 255), a);
        SDL_RenderFillRectF(r, &rect);
    };
    if (st.kind == Kind::Fill) {
        fill(st.colors[0], dst);
    } else if (st.kind == Kind::Rows) {
        for (int y = 0; y < dh; ++y) fill(st.colors[y], {dst.x, dst.y + y, dst.w, 1.f});
    } else {
        for (int x = 0; x < dw; ++x) fill(st.colors[x], {dst.x + x, dst.y, 1.f, dst.h});
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return true;
}

void Renderer::drawQuad(Texture* texture, const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
                        Color color) {
    const Vertex v[4] = {{xs[0], ys[0], u0, v0, color},
                         {xs[1], ys[1], u1, v0, color},
                         {xs[2], ys[2], u1, v1, color},
                         {xs[3], ys[3], u0, v1, color}};
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, v, 4, kIndices, 6);
}

void Renderer::pushClip(const PixelRect& rect) {
    PixelRect r = rect;
    // A new clip can only narrow the one below it. Pushing {80, 10, 50, 20} inside {0, 0, 100,
    // 100} gives {80, 10, 20, 20}; rectangles that do not meet give a size of zero, and drawing
    // stops until the pop.
    if (!impl_->clips.empty()) {
        const PixelRect& c = impl_->clips.back();
        const int x0 = std::max(r.x, c.x);
        const int y0 = std::max(r.y, c.y);
        const int x1 = std::min(r.x + r.w, c.x + c.w);
        const int y1 = std::min(r.y + r.h, c.y + c.h);
        r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    impl_->clips.push_back(r);
    impl_->applyClip();
}

void Renderer::popClip() {
    // An extra pop is harmless: with no clips left, applyClip opens the whole output.
    if (!impl_->clips.empty()) impl_->clips.pop_back();
    impl_->applyClip();
}

PixelRect Renderer::currentClip() const {
    if (impl_->clips.empty())
        return impl_->recording ? PixelRect{0, 0, impl_->frameWidth, impl_->frameHeight}
                                : PixelRect{0, 0, width(), height()};
    return impl_->clips.back();
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
// The counters run on across frames, since beginFrame does not reset them; callers wanting figures
// per frame call this themselves.
void Renderer::resetStats() { impl_->stats = {}; }

}  // namespace engine
