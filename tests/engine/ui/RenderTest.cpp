// The SDL drawing layer without any node tree: the software renderer, meshes, sprites, text.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include "engine/platform/SharedLibrary.h"
#include "engine/ui/media/Audio.h"
#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/Sprite.h"
#include "engine/ui/render/TextEngine.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

// Local space y up, 100 x 100 output: flips y so local (0,0) is the bottom-left pixel corner.
const Affine2 kFlip{1.f, 0.f, 0.f, -1.f, 0.f, 100.f};

// GoogleTest builds a new fixture for each test, so every test starts with its own 100 x 100
// renderer and an empty mesh. The fatal check in SetUp keeps the test body from running on a null
// renderer, and the black clear gives pixels that nothing draws on a known value of 0.
struct Offscreen : ::testing::Test {
    std::unique_ptr<Renderer> r = Renderer::createOffscreen(100, 100);
    Mesh mesh;
    void SetUp() override {
        ASSERT_TRUE(r);
        r->beginFrame(Color::black());
    }
};

TEST_F(Offscreen, QuadsBlendWithStraightAlpha) {
    mesh.quad(kFlip, Rect(0, 0, 50, 100), {}, Color::rgba8(255, 0, 0));
    mesh.quad(kFlip, Rect(0, 0, 100, 50), {}, Color::rgba8(0, 0, 255, 128));
    mesh.draw(*r, nullptr);
    EXPECT_EQ(r->pixel(25, 25), (Pixel{255, 0, 0}));  // top-left: red only
    const Pixel mixed = r->pixel(25, 75);             // bottom-left: half blue over red
    EXPECT_NEAR(mixed.r, 127, 3);
    EXPECT_NEAR(mixed.b, 128, 3);
    EXPECT_EQ(r->pixel(75, 25), (Pixel{0, 0, 0}));
}

TEST_F(Offscreen, ClipsNestAsIntersections) {
    r->pushClip({10, 10, 50, 50});
    // The first clip spans 10 to 60 and this one 40 to 90, so only 40 to 60 may be painted. The
    // samples at 20 and 70 each lie in just one of the two clips and must stay black.
    r->pushClip({40, 40, 50, 50});
    mesh.quad(kFlip, Rect(0, 0, 100, 100), {}, Color::white());
    mesh.draw(*r, nullptr);
    EXPECT_EQ(r->pixel(45, 45), (Pixel{255, 255, 255}));
    EXPECT_EQ(r->pixel(20, 20), (Pixel{0, 0, 0}));
    EXPECT_EQ(r->pixel(70, 70), (Pixel{0, 0, 0}));
    r->popClip();
    r->popClip();
    // Once both pops have undone both pushes, the clip is the full width of the target again.
    EXPECT_EQ(r->currentClip().w, 100);
}

TEST_F(Offscreen, RadialFillCoversItsSector) {
    struct Case {
        FillOrigin origin;
        bool clockwise;
        float amount;
        int filledX, filledY, emptyX, emptyY;  // pixels (y down)
    };
    // Each case samples one pixel inside the sector and one outside. The last sweeps three
    // quarters counter-clockwise from the right, through top and left to the bottom, so only the
    // bottom-right quadrant stays empty.
    const Case cases[] = {
        // A quarter from the top, clockwise: the top-right quadrant.
        {FillOrigin::Top, true, 0.25f, 75, 25, 25, 25},
        {FillOrigin::Top, false, 0.25f, 25, 25, 75, 25},
        // Half from the bottom, clockwise: bottom -> left -> top, the left half.
        {FillOrigin::Bottom, true, 0.5f, 10, 50, 90, 50},
        {FillOrigin::Right, false, 0.75f, 10, 90, 90, 60},
    };
    for (const Case& c : cases) {
        // The frame and the mesh are both reset for each case. Otherwise the top-right quadrant
        // filled by the first case would still be white where the second expects black.
        r->beginFrame(Color::black());
        mesh.clear();
        mesh.filledRadial(kFlip, Rect(0, 0, 100, 100), c.amount, c.origin, c.clockwise, {}, Color::white());
        mesh.draw(*r, nullptr);
        EXPECT_EQ(r->pixel(c.filledX, c.filledY).r, 255) << static_cast<int>(c.origin) << " " << c.amount;
        EXPECT_EQ(r->pixel(c.emptyX, c.emptyY).r, 0) << static_cast<int>(c.origin) << " " << c.amount;
    }
}

TEST_F(Offscreen, LinearFillAndNineSliceKeepCorners) {
    // 0.3 of a 100-wide bar ends at x = 30, between the samples at 25 and 35. Pixel row 90 is
    // local y 10, halfway up the 20-high bar.
    mesh.filledLinear(kFlip, Rect(0, 0, 100, 20), 0.3f, FillMethod::Horizontal, FillOrigin::Left, {}, Color::white());
    mesh.draw(*r, nullptr);
    EXPECT_EQ(r->pixel(25, 90).r, 255);
    EXPECT_EQ(r->pixel(35, 90).r, 0);
    // Nine-slice: a 10-unit border stays 10 units whatever the box.
    mesh.clear();
    mesh.sliced(kFlip, Rect(0, 0, 100, 60), {10, 10, 10, 10}, {0.25f, 0.25f, 0.25f, 0.25f}, {}, Color::white());
    // Nine cells of two triangles take 54 indices. This part checks geometry only and draws
    // nothing, and the count holds because the linear fill was cleared from the mesh first.
    EXPECT_EQ(mesh.indices.size(), 9u * 6u);
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 10.f);  // top-left cell's right edge
}

// The left half is green and the right half blue, so a sample on either side of the middle shows
// whether the picture is placed and scaled correctly.
constexpr const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/><rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)";

TEST_F(Offscreen, SvgSpritesRasteriseAtTheDrawnSize) {
    auto s = Sprite::fromBytes(kSvg, "test/halves");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVector());
    EXPECT_FLOAT_EQ(s->width(), 20.f);
    auto* small = r->spriteTexture(*s, 20, 10);
    auto* big = r->spriteTexture(*s, 80, 40);
    ASSERT_TRUE(small && big);
    // Each requested size gets a texture of its own, while asking again for a size already made
    // returns the same pointer.
    EXPECT_NE(small, big);
    EXPECT_EQ(r->spriteTexture(*s, 80, 40), big);  // cached
    // The quad is as large as the 80 x 40 texture and covers pixel rows 0 to 40. The colours meet
    // at x = 40, so 20 falls in green and 60 in blue.
    mesh.quad(kFlip, Rect(0, 60, 80, 40), {}, Color::white());
    mesh.draw(*r, big);
    EXPECT_EQ(r->pixel(20, 20), (Pixel{0, 255, 0}));
    EXPECT_EQ(r->pixel(60, 20), (Pixel{0, 0, 255}));
}

// A white disc filling its 128 x 128 box.
constexpr const char* kDiscSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" )"
                                 R"(viewBox="0 0 128 128"><circle cx="64" cy="64" r="64" fill="#FFFFFF"/></svg>)";

// Large sizes drawn through filtered copies share the sprite's larger raster, up to three size
// steps down; smaller sizes, and draws that sample texels unfiltered, keep rasters of their own.
TEST(Sprites, LargeCopiedSizesShareOneRaster) {
    auto r = Renderer::createOffscreen(600, 600);
    ASSERT_TRUE(r);
    auto disc = Sprite::fromBytes(kDiscSvg, "test/disc");
    ASSERT_TRUE(disc);
    r->beginFrame(Color::black());
    auto* big = r->spriteTexture(*disc, 860, 860, true);
    ASSERT_TRUE(big);
    EXPECT_EQ(r->spriteTexture(*disc, 600, 600, true), big);
    EXPECT_EQ(r->spriteTexture(*disc, 500, 500, true), big);
    EXPECT_EQ(r->stats().texturesCreated, 1);
    EXPECT_NE(r->spriteTexture(*disc, 400, 400, true), big);     // four steps down
    EXPECT_NE(r->spriteTexture(*disc, 600, 600, false), big);    // unfiltered triangles
    EXPECT_NE(r->spriteTexture(*disc, 100, 100, true), nullptr);  // small: a raster of its own
    EXPECT_EQ(r->stats().texturesCreated, 4);

    // Drawn at 500 from the 862 raster: the whole disc, in the box, with a smooth edge.
    Mesh mesh;
    mesh.quad(Affine2{1.f, 0.f, 0.f, -1.f, 50.f, 550.f}, Rect(0, 0, 500, 500), {}, Color::white());
    mesh.draw(*r, big);
    EXPECT_EQ(r->pixel(300, 300), (Pixel{255, 255, 255}));
    EXPECT_EQ(r->pixel(52, 300), (Pixel{255, 255, 255}));  // inside the left edge
    EXPECT_EQ(r->pixel(300, 548), (Pixel{255, 255, 255}));
    EXPECT_EQ(r->pixel(47, 300), (Pixel{0, 0, 0}));  // outside the box
    EXPECT_EQ(r->pixel(70, 70), (Pixel{0, 0, 0}));   // outside the disc, inside the box
    const Pixel edge = r->pixel(50 + 73, 50 + 73);   // on the circle at 45 degrees (250 - 250/sqrt 2)
    EXPECT_GT(edge.r, 20);
    EXPECT_LT(edge.r, 235);
}

// Once a larger raster is made, the smaller ones it can stand for are dropped; a raster that an
// unfiltered draw asked for stays.
TEST(Sprites, ALargerRasterReplacesTheSmallerCopiedOnes) {
    auto r = Renderer::createOffscreen(100, 100);
    ASSERT_TRUE(r);
    auto disc = Sprite::fromBytes(kDiscSvg, "test/disc");
    ASSERT_TRUE(disc);
    r->beginFrame(Color::black());
    ASSERT_TRUE(r->spriteTexture(*disc, 600, 600, true));
    ASSERT_TRUE(r->spriteTexture(*disc, 500, 500, false));
    auto* big = r->spriteTexture(*disc, 860, 860, true);
    ASSERT_TRUE(big);
    EXPECT_EQ(r->stats().texturesCreated, 3);
    EXPECT_EQ(r->spriteTexture(*disc, 600, 600, true), big);  // the 609 raster went
    auto* exact = r->spriteTexture(*disc, 500, 500, false);
    EXPECT_NE(exact, big);
    EXPECT_EQ(r->stats().texturesCreated, 3);  // the unfiltered one stayed
}

// Nine-sliced cards at fractional scales and offsets: the slices meet without a gap, so no
// background shows through along the slice edges anywhere inside the card.
TEST(NineSlice, NoSeamsAtFractionalScales) {
    constexpr const char* kCard =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192" viewBox="0 0 192 192">)"
        R"(<rect x="0" y="0" width="192" height="192" rx="32" ry="32" fill="#1D4E89"/></svg>)";
    const Pixel card{0x1D, 0x4E, 0x89};
    auto sprite = Sprite::fromBytes(kCard, "test/card");
    ASSERT_TRUE(sprite);
    struct Case {
        float scale, ox, oy, w, h;
    };
    const Case cases[] = {{0.6667f, 10.3f, 7.6f, 450.f, 380.f},  {0.6667f, 3.5f, 2.5f, 301.f, 517.f},
                          {0.5f, 11.25f, 4.75f, 333.f, 222.f},   {0.7391f, 0.41f, 9.9f, 400.f, 300.f},
                          {0.3333f, 20.1f, 20.7f, 700.f, 900.f}, {1.37f, 1.6f, 2.3f, 200.f, 210.f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << k.scale << " at " << k.ox << "," << k.oy);
        auto r = Renderer::createOffscreen(360, 360);
        ASSERT_TRUE(r);
        r->beginFrame(Color::white());
        // y up, bottom-left of the box at pixel (ox, oy + h * scale).
        const Affine2 m{k.scale, 0.f, 0.f, -k.scale, k.ox, k.oy + k.h * k.scale};
        auto* tex = r->spriteTexture(*sprite, 192.f * k.scale, 192.f * k.scale);
        ASSERT_TRUE(tex);
        Mesh mesh;
        mesh.sliced(m, Rect(0, 0, k.w, k.h), {48, 48, 48, 48}, {0.25f, 0.25f, 0.25f, 0.25f}, {}, Color::white());
        mesh.draw(*r, tex);
        // Inside the card, away from its outer edge and its rounded corners.
        const int x0 = static_cast<int>(std::ceil(k.ox)) + 2;
        const int y0 = static_cast<int>(std::ceil(k.oy)) + 2;
        const int x1 = std::min(359, static_cast<int>(k.ox + k.w * k.scale) - 3);
        const int y1 = std::min(359, static_cast<int>(k.oy + k.h * k.scale) - 3);
        const int corner = static_cast<int>(std::ceil(34.f * k.scale)) + 2;
        int bad = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const bool nearX = x < x0 + corner || x > x1 - corner;
                const bool nearY = y < y0 + corner || y > y1 - corner;
                if (nearX && nearY) continue;
                const Pixel p = r->pixel(x, y);
                const bool ok =
                    std::abs(p.r - card.r) <= 6 && std::abs(p.g - card.g) <= 6 && std::abs(p.b - card.b) <= 6;
                if (!ok && bad++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p.r) << "," << int(p.g) << ","
                                  << int(p.b);
            }
        EXPECT_EQ(bad, 0);
    }
}

// An SVG's size is read from its tag, without rasterising it; it must be the size SDL_image's
// rasteriser gives the same file, for the game's pictures and for the other ways to write it.
TEST(Sprites, SvgSizeIsTheRasterisersNaturalSize) {
    std::vector<std::pair<std::string, std::string>> svgs = {
        {"plain",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10"/></svg>)"},
        {"px and fractions",
         R"(<svg width="20.5px" height = '9.2' viewBox="0 0 41 18"><rect width="4" height="4"/></svg>)"},
        {"viewBox only", R"(<svg viewBox="0,0,640,480" id="f"><rect width="4" height="4"/></svg>)"},
        {"height from the viewBox", R"(<svg width="64" viewBox="0 0 32 48"><rect width="4" height="4"/></svg>)"},
        {"other units", R"(<svg width="2in" height="10mm"><rect width="4" height="4"/></svg>)"},
        {"percentages", R"(<svg width="100%" height="50%" viewBox="0 0 30 20"><rect width="4" height="4"/></svg>)"},
        {"after a declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg\n  width=\"12\"\n  height=\"7\"><rect width=\"4\" "
         "height=\"4\"/></svg>"},
    };
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(QUIZ_ASSETS_DIR) + "/resources")) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        svgs.emplace_back(entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_GT(svgs.size(), 50u);
    for (const auto& [name, bytes] : svgs) {
        auto sprite = Sprite::fromBytes(bytes, name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_TRUE(sprite->isVector()) << name;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* natural = IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_TRUE(natural) << name;
        EXPECT_EQ(sprite->width(), static_cast<float>(natural->w)) << name;
        EXPECT_EQ(sprite->height(), static_cast<float>(natural->h)) << name;
        SDL_FreeSurface(natural);
    }
}

// Large pictures of rectangles and gradients are rasterised in bands on several threads, and one
// whose rows (or columns) are each one colour is kept as a single column (or row): drawn, each is
// the picture SDL_image rasterises whole.
TEST(Sprites, LargeSvgsDrawAsTheirWholeRaster) {
    std::ifstream in(std::string(QUIZ_ASSETS_DIR) + "/resources/ui/background.svg", std::ios::binary);
    const std::string background(std::istreambuf_iterator<char>(in), {});
    const std::string gradient =
        R"svg(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#0B2545"/>)svg"
        R"svg(<stop offset="1" stop-color="#FFC400"/></linearGradient></defs>)svg";
    const struct {
        const char* name;
        std::string svg;
        float scale;
    } cases[] = {
        {"the game's background", background, 1.f},
        {"the game's background, twice the size", background, 2.f},
        {"rows: a band across, on fractional edges",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920"><rect width="1080" height="1920" fill="#13315C"/>)svg"
         R"svg(<rect y="700.5" width="1080" height="300.25" fill="#FFC400" fill-opacity="0.5"/></svg>)svg",
         1.f},
        {"columns: a stripe down",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920" viewBox="0 0 540 960">)svg"
         R"svg(<rect x="150.3" width="100" height="960" fill="#2EC4B6"/></svg>)svg",
         1.f},
        {"bands: gradients and edges everywhere",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920" viewBox="0 0 1080 1920">)svg" +
             gradient +
             R"svg(<rect width="1080" height="1920" fill="url(#g)"/><rect x="100.5" y="477.3" width="600" height="10" fill="#fff"/>)svg"
             R"svg(<rect x="20" y="950.7" width="1000.2" height="800" fill="#E71D36" fill-opacity="0.3"/></svg>)svg",
         1.f},
    };
    for (const auto& c : cases) {
        auto sprite = Sprite::fromBytes(c.svg, c.name);
        ASSERT_TRUE(sprite) << c.name;
        const int w = static_cast<int>(std::ceil(sprite->width() * c.scale));
        const int h = static_cast<int>(std::ceil(sprite->height() * c.scale));
        SDL_RWops* rw = SDL_RWFromConstMem(c.svg.data(), static_cast<int>(c.svg.size()));
        SDL_Surface* rasterised = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        ASSERT_TRUE(rasterised) << c.name;
        SDL_Surface* whole = SDL_ConvertSurfaceFormat(rasterised, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rasterised);
        ASSERT_TRUE(whole) << c.name;
        auto r = Renderer::createOffscreen(whole->w, whole->h);
        r->beginFrame(Color::black());
        Mesh mesh;
        const Affine2 flip{1.f, 0.f, 0.f, -1.f, 0.f, static_cast<float>(whole->h)};
        mesh.quad(flip, Rect(0, 0, static_cast<float>(whole->w), static_cast<float>(whole->h)), {}, Color::white());
        mesh.draw(*r, r->spriteTexture(*sprite, static_cast<float>(w), static_cast<float>(h)));
        const auto shot = test::tempPath("engine-ui-large-svg.png");
        ASSERT_TRUE(r->savePng(shot.string()));
        SDL_Surface* loaded = IMG_Load(shot.string().c_str());
        ASSERT_TRUE(loaded);
        SDL_Surface* drawn = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_TRUE(drawn);
        int bad = 0;
        for (int y = 0; y < whole->h; ++y)
            for (int x = 0; x < whole->w; ++x) {
                const auto* e = static_cast<const Uint8*>(whole->pixels) + y * whole->pitch + 4 * x;
                const auto* d = static_cast<const Uint8*>(drawn->pixels) + y * drawn->pitch + 4 * x;
                for (int k = 0; k < 3; ++k)
                    if (std::abs(d[k] - e[k] * e[3] / 255) > 1 && bad++ < 3)
                        ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << int(d[k]) << " for "
                                      << int(e[k] * e[3] / 255);
            }
        EXPECT_EQ(bad, 0) << c.name;
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(whole);
        std::filesystem::remove(shot);
    }
}

TEST(Sprites, BadBytesDoNotDecode) {
    // Input that can't be decoded gives a null sprite, whether it is unknown bytes, empty, broken
    // SVG markup or a missing file. Callers have to test the result before using it.
    EXPECT_EQ(Sprite::fromBytes("not a picture"), nullptr);
    EXPECT_EQ(Sprite::fromBytes(""), nullptr);
    EXPECT_EQ(Sprite::fromBytes("<svg but broken"), nullptr);
    EXPECT_EQ(Sprite::fromFile("/nonexistent/file.png"), nullptr);
}

TEST_F(Offscreen, CaptureWritesA24BitRgbPng) {
    mesh.quad(kFlip, Rect(0, 0, 100, 100), {}, Color::rgba8(10, 200, 30));
    mesh.quad(kFlip, Rect(0, 0, 50, 100), {}, Color::rgba8(250, 0, 0));  // the left half red
    mesh.draw(*r, nullptr);
    const auto path = test::tempPath("engine-ui-capture.png");
    bool done = false;
    r->captureAtEndOfFrame(path.string(), [&](bool ok) { done = ok; });
    r->endFrame();
    ASSERT_TRUE(done);
    std::ifstream in(path, std::ios::binary);
    char header[26] = {};
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    EXPECT_EQ(header[24], 8);  // bit depth
    EXPECT_EQ(header[25], 2);  // colour type 2: RGB, no alpha
    auto back = Sprite::fromFile(path.string());
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->width(), 100.f);

    // Read back to fit a smaller box: kept at that size, aspect unchanged, each pixel the mean
    // of those it covers (the middle column straddles the two halves).
    const struct {
        int fitWidth, fitHeight;
        float width, height;
    } fits[] = {{10, 20, 10.f, 10.f}, {25, 5, 5.f, 5.f}, {400, 400, 100.f, 100.f}, {0, 0, 100.f, 100.f}};
    for (const auto& f : fits) {
        auto fitted = Sprite::fromFile(path.string(), "fitted", f.fitWidth, f.fitHeight);
        ASSERT_TRUE(fitted);
        EXPECT_FLOAT_EQ(fitted->width(), f.width) << f.fitWidth << "x" << f.fitHeight;
        EXPECT_FLOAT_EQ(fitted->height(), f.height) << f.fitWidth << "x" << f.fitHeight;
    }
    auto small = Sprite::fromFile(path.string(), "small", 5, 5);
    ASSERT_TRUE(small);
    auto* texture = r->spriteTexture(*small, 5, 5);
    ASSERT_TRUE(texture);
    r->beginFrame(Color::black());
    mesh = {};
    mesh.quad(kFlip, Rect(0, 50, 50, 50), {}, Color::white());  // 10 output pixels a texel
    mesh.draw(*r, texture);
    EXPECT_EQ(r->pixel(5, 25), (Pixel{250, 0, 0}));
    EXPECT_EQ(r->pixel(45, 25), (Pixel{10, 200, 30}));
    const Pixel middle = r->pixel(25, 25);  // (130, 100), a little of the next texel sampled in
    EXPECT_NEAR(middle.r, 130, 8);
    EXPECT_NEAR(middle.g, 100, 8);
    std::filesystem::remove(path);
}

TEST(Text, WrapsAlignsAndEllipsizes) {
    TextEngine text(test::fontDirs());
    ASSERT_TRUE(text.available());
    TextStyle style;
    style.size = 20;
    TextLayout out;
    // A width or height of 0 sets no limit, so the text stays on one line. That measured width
    // then sets the wrap limit below, which keeps the test independent of the font's exact
    // metrics. Each call replaces what out held.
    text.layout("alpha beta gamma delta", style, 0.f, 0.f, 1.f, out);
    ASSERT_EQ(out.lines.size(), 1u);
    const float oneLine = out.width;
    text.layout("alpha beta gamma delta", style, oneLine * 0.6f, 0.f, 1.f, out);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_LE(out.width, oneLine * 0.6f + 0.5f);
    // Explicit newlines and a UTF-8 word that must be broken.
    text.layout("été\nçà", style, 0.f, 0.f, 1.f, out);
    // A newline breaks the line even when no width limit is set.
    EXPECT_EQ(out.lines.size(), 2u);
    style.align = HorizontalAlign::Right;
    text.layout("x", style, 200.f, 0.f, 1.f, out);
    EXPECT_NEAR(out.lines[0].x + out.lines[0].width, 200.f, 0.5f);
    // Ellipsis on one line that is too long.
    style = {};
    style.size = 20;
    style.wrap = false;
    style.overflow = TextOverflow::Ellipsis;
    text.layout("a rather long line of text", style, 80.f, 30.f, 1.f, out);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_TRUE(out.truncated);
    EXPECT_LE(out.lines[0].width, 80.f);
    // These bytes are the UTF-8 ellipsis. It is part of the run's own text, so the line width
    // checked above includes it.
    EXPECT_NE(out.lines[0].run->text().find("\xE2\x80\xA6"), std::string::npos);
    // Ellipsis on the last line that fits the height.
    style.wrap = true;
    // At size 20 a height of 30 has room for one line but not two, so wrapping stops after the
    // first and the rest is cut.
    text.layout("one two three four five six seven", style, 80.f, 30.f, 1.f, out);
    EXPECT_EQ(out.lines.size(), 1u);
    EXPECT_TRUE(out.truncated);
    // Preferred sizes agree with the layout.
    style = {};
    style.size = 20;
    EXPECT_NEAR(text.preferredWidth("alpha beta", style, 1.f), text.lineWidth("alpha beta", style, 1.f), 0.01f);
    // The narrow width is the one that gave two lines above, so it must need more height than the
    // unlimited layout.
    EXPECT_GT(text.preferredHeight("alpha beta gamma delta", style, oneLine * 0.6f, 1.f),
              text.preferredHeight("alpha beta gamma delta", style, 0.f, 1.f));
}

TEST(Text, RunsAreSharedByContentAndStyle) {
    TextEngine text(test::fontDirs());
    TextStyle style;
    TextLayout a, b;
    text.layout("Same", style, 0, 0, 1.f, a);
    text.layout("Same", style, 0, 0, 1.f, b);
    ASSERT_EQ(a.lines.size(), 1u);
    // Equal text and style give the very same run object, not just an equal one. Changing the size
    // must give a different run.
    EXPECT_EQ(a.lines[0].run, b.lines[0].run);
    style.size = 30;
    text.layout("Same", style, 0, 0, 1.f, b);
    EXPECT_NE(a.lines[0].run, b.lines[0].run);
}

// Runs a closed page left behind are dropped once the cache holds many pixels, never one a text
// still shows; below that they stay for the next page that shows the same text.
TEST(Text, RunsNothingShowsAreDroppedOnceTheCacheIsLarge) {
    TextEngine text(test::fontDirs());
    TextStyle style;
    style.size = 40;
    TextLayout shown, page;
    text.layout("Kept on screen", style, 0, 0, 1.f, shown);
    text.layout("A short line", style, 0, 0, 1.f, page);
    page = {};
    EXPECT_EQ(text.cachedRuns(), 2u) << "a few small runs stay cached";
    // Pages of long lines (well over a thousand pixels wide each) open and close.
    for (int i = 0; i < 40; ++i) {
        TextLayout line;
        text.layout(std::string(80, static_cast<char>('!' + i)), style, 0, 0, 1.f, line);
    }
    EXPECT_LT(text.cachedRuns(), 12u) << "the long runs nothing shows are not all kept";
    TextLayout again;
    text.layout("Kept on screen", style, 0, 0, 1.f, again);
    ASSERT_EQ(again.lines.size(), 1u);
    EXPECT_EQ(again.lines[0].run, shown.lines[0].run);
}

TEST_F(Offscreen, TextIsTintedByVertexColour) {
    TextEngine text(test::fontDirs());
    TextStyle style;
    style.size = 60;
    style.font = "Bold";
    TextLayout out;
    text.layout("\xE2\x96\x88", style, 0, 0, 1.f, out);  // a full block glyph, when the font has it
    text.layout("H", style, 0, 0, 1.f, out);
    ASSERT_EQ(out.lines.size(), 1u);
    auto* tex = r->textTexture(*out.lines[0].run);
    ASSERT_TRUE(tex);
    mesh.quad(
        kFlip,
        Rect(0, 100 - out.lines[0].run->pixelHeight(), out.lines[0].run->pixelWidth(), out.lines[0].run->pixelHeight()),
        {}, Color::rgba8(255, 0, 0));
    mesh.draw(*r, tex);
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; ++x) {
            const Pixel p = r->pixel(x, y);
            if (p.r > 200 && p.g < 40) ++red;
        }
    EXPECT_GT(red, 100);
}

// Lengths come from the WAV header: a silent run never starts SDL's audio (whose dummy thread
// costs every exit a wait), and a device is opened, and a clip decoded, on the first play only.
TEST(AudioSilent, ClipLengthsComeFromTheHeaderAndSamplesWaitForAPlay) {
    const auto dir = test::tempPath("engine-ui-sound-headers");
    std::filesystem::create_directories(dir);
    test::writeSilentWav((dir / "Mono.wav").string(), 0.5);
    test::writeSilentWav((dir / "Long.wav").string(), 9.0);
    {
        // 44.1 kHz stereo, 1.25 s, with an odd-sized chunk (padded) before the samples.
        std::ofstream out(dir / "Tagged.wav", std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t dataBytes = 55125 * 4;
        out.write("RIFF", 4);
        u32(4 + 24 + 14 + 8 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(2);
        u32(44100);
        u32(44100 * 4);
        u16(4);
        u16(16);
        out.write("LIST", 4);
        u32(5);
        out.write("INFO!\0", 6);
        out.write("data", 4);
        u32(dataBytes);
        const std::vector<char> zeros(dataBytes, 0);
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    const bool audioBefore = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    const struct {
        const char* name;
        double seconds;
    } cases[] = {{"Mono", 0.5}, {"Tagged", 1.25}};
    {
        Audio silent(Audio::Mode::Silent, {dir.string()}, 2);
        for (const auto& c : cases) {
            auto clip = silent.clip(c.name);
            ASSERT_TRUE(clip) << c.name;
            EXPECT_NEAR(clip->seconds(), c.seconds, 0.001) << c.name;
            EXPECT_GE(silent.play(clip, {}), 0);
        }
        if (!audioBefore) {
            EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
        }
        EXPECT_FALSE(silent.deviceOpen());
    }
    {
        engine::SharedLibrary::holdLoads();  // as while the game starts: the mixer has not loaded
        Audio device(Audio::Mode::Device, {dir.string()}, 3);
        auto clip = device.clip("Tagged");
        ASSERT_TRUE(clip);
        if (!audioBefore) {
            EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
        }
        const int player = device.play(clip, {});
        EXPECT_GE(player, 0);
        EXPECT_FALSE(device.deviceOpen());
        EXPECT_TRUE(device.playing(player));  // recorded and timed, to be heard once loaded
        engine::SharedLibrary::releaseLoads();
        for (int i = 0; i < 5000 && !device.deviceOpen(); ++i) {
            device.update(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (device.deviceOpen()) {
            EXPECT_TRUE(Mix_Playing(player));  // through the dummy driver, started by the update
            EXPECT_TRUE(device.playing(player));
            // Long clips (music) stream from their file; a second one at once plays decoded.
            auto longClip = device.clip("Long");
            ASSERT_TRUE(longClip);
            const int streamed = device.play(longClip, {.loop = true});
            const int decoded = device.play(longClip, {});
            EXPECT_TRUE(Mix_PlayingMusic());
            device.update(0.1);
            EXPECT_TRUE(device.playing(streamed));
            EXPECT_TRUE(device.playing(decoded));
            device.stop(streamed);
            EXPECT_FALSE(Mix_PlayingMusic());
            EXPECT_TRUE(device.playing(decoded));
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioSilent, PlaysAreRecordedAndPlayersComeBack) {
    const auto dir = test::tempPath("engine-ui-sounds");
    std::filesystem::create_directories(dir);
    test::writeSilentWav((dir / "Beep.wav").string(), 0.5);
    Audio audio(Audio::Mode::Silent, {dir.string()}, 2);
    auto clip = audio.clip("Beep");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->seconds(), 0.5, 0.02);
    EXPECT_EQ(audio.clip("sounds/Missing"), nullptr);
    const int a = audio.play(clip, {.volume = 0.5f});
    const int b = audio.play(clip, {.pitch = 2.f});
    EXPECT_EQ(audio.play(clip, {}), -1);  // pool exhausted
    EXPECT_EQ(audio.freePlayers(), 0);
    audio.update(0.3);
    EXPECT_FALSE(audio.playing(b));  // double speed: over after 0.25 s
    EXPECT_TRUE(audio.playing(a));
    audio.update(0.6);
    EXPECT_EQ(audio.freePlayers(), 2);
    const int looping = audio.play(clip, {.loop = true});
    audio.update(10.0);
    EXPECT_TRUE(audio.playing(looping));
    audio.stop(looping);
    EXPECT_FALSE(audio.playing(looping));
    ASSERT_EQ(audio.plays().size(), 3u);
    EXPECT_TRUE(audio.played("Beep"));
    EXPECT_FLOAT_EQ(audio.plays()[0].options.volume, 0.5f);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
