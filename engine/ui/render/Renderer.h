#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cstdint>

#include "engine/core/Color.h"

namespace engine {

class Sprite;
class TextRun;
class TextEngine;

// An 8-bit colour as read back from a drawn frame.
struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    constexpr bool operator==(const Pixel&) const = default;
};

// A vertex in output pixels; u, v in 0..1 across the texture.
struct Vertex {
    float x = 0.f;
    float y = 0.f;
    float u = 0.f;
    float v = 0.f;
    Color color;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Draws 2-D geometry with SDL: into a window, or into an offscreen surface for headless runs and
// screenshots (no display needed). Textures of sprites and text runs are created on first use and
// cached until their owner goes away.
class Renderer {
public:
    struct Texture;  // opaque GPU or software texture
    enum class Kind { Window, Offscreen };

    // nullptr (and a log line) when the window or surface cannot be made.
    static std::unique_ptr<Renderer> createWindow(const std::string& title, int width, int height);
    static std::unique_ptr<Renderer> createOffscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Kind kind() const;
    int width() const;  // output size in pixels
    int height() const;
    void resizeOffscreen(int width, int height);  // ignored for a window
    // The window's size in points (mouse coordinates); false for offscreen.
    bool windowSize(int& width, int& height) const;

    // A frame is recorded from beginFrame on and drawn when it is read or ended; a frame the same
    // as the one the target already shows (same draw calls, textures, clips and vertices) draws
    // nothing, and a window then presents nothing (it keeps its picture).
    void beginFrame(Color clearColor);
    // Writes the captures asked for during the frame, then shows the frame (window) if it changed.
    void endFrame();
    // The target's picture is lost (window exposed or resized, device reset): the next frame
    // draws everything.
    void invalidate();
    // The window (or offscreen target) shows the last frame ended, as recorded: a frame known to
    // be the same may then be skipped whole (no beginFrame, nothing presented).
    bool holdsLastFrame() const;
    // During a frame: what was recorded so far is the whole of the last frame ended, draw call
    // for draw call (what lets an unchanged frame draw nothing).
    bool recordedSameAsLast() const;

    // A capture of the drawn frame at the end of this frame, as a 24-bit RGB PNG.
    void captureAtEndOfFrame(std::string path, std::function<void(bool ok)> done = {});
    // Writes what has been drawn so far; false (and a log line) on failure.
    bool savePng(const std::string& path) const;
    // Reads one pixel of what has been drawn (tests).
    Pixel pixel(int x, int y) const;

    // A texture for the sprite rasterised near the given pixel size (SVG: re-rasterised per size
    // step; raster: the one decoded picture). nullptr when the sprite cannot be drawn.
    // `uprightQuads`: the texture is drawn only through upright quads of one colour, which are
    // filtered rectangle copies; a large size may then be drawn from a larger raster of the sprite
    // that is already held instead of a raster of its own.
    Texture* spriteTexture(const Sprite& sprite, float pixelWidth, float pixelHeight, bool uprightQuads = false);
    Texture* textTexture(const TextRun& run);

    void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    // Every six indices make an upright quad of one colour (a, b, c, a, c, d; corners top-left,
    // top-right, bottom-right, bottom-left): such triangles are drawn as rectangle copies.
    static bool uprightQuads(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    // Axis-aligned quad through four corners (top-left, top-right, bottom-right, bottom-left).
    void drawQuad(Texture* texture, const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
                  Color color);

    // Clipping rectangles nest: each push intersects with the current one.
    void pushClip(const PixelRect& rect);
    void popClip();
    PixelRect currentClip() const;

    // Counts for benchmarks and tests.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int texturesCreated = 0;
        int presents = 0;
    };
    const Stats& stats() const;
    void resetStats();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
