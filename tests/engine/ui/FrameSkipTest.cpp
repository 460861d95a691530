// A frame that is the one already drawn draws nothing and presents nothing; whatever changes the
// picture (a colour, a tween, a caret's blink) draws and presents it; captures of unchanged frames
// are whole pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/core/Tween.h"
#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

const Affine2 kFrameFlip{1.f, 0.f, 0.f, -1.f, 0.f, 100.f};

// The RGB of a pixel of a written PNG.
Pixel pngPixel(const std::filesystem::path& path, int x, int y) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    EXPECT_TRUE(loaded) << path;
    if (!loaded) return {};
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
    const Pixel out{p[0], p[1], p[2]};
    SDL_FreeSurface(rgb);
    return out;
}

TEST(FrameSkip, UnchangedFramesDrawNothingAndStayWhole) {
    auto r = Renderer::createOffscreen(100, 100);
    ASSERT_TRUE(r);
    Mesh mesh;
    const auto shot = test::tempPath("engine-ui-frame-skip.png");
    // Left half a colour, a clipped quad on the right: a frame of two draw calls.
    auto frame = [&](Color left, bool capture = false) {
        r->resetStats();
        r->beginFrame(Color::black());
        mesh.clear();
        mesh.quad(kFrameFlip, Rect(0, 0, 50, 100), {}, left);
        mesh.draw(*r, nullptr);
        r->pushClip({60, 0, 20, 100});
        mesh.clear();
        mesh.quad(kFrameFlip, Rect(50, 0, 50, 100), {}, Color::white());
        mesh.draw(*r, nullptr);
        r->popClip();
        bool saved = false;
        if (capture) r->captureAtEndOfFrame(shot.string(), [&](bool ok) { saved = ok; });
        r->endFrame();
        EXPECT_EQ(saved, capture);
        return r->stats().drawCalls;
    };
    const Color red = Color::rgba8(255, 0, 0), blue = Color::rgba8(0, 0, 255);
    EXPECT_EQ(frame(red), 2);
    EXPECT_EQ(frame(red), 0);
    EXPECT_EQ(frame(red, true), 0);
    // The capture of a frame that drew nothing is the whole picture.
    EXPECT_EQ(pngPixel(shot, 10, 10), (Pixel{255, 0, 0}));
    EXPECT_EQ(pngPixel(shot, 70, 10), (Pixel{255, 255, 255}));
    EXPECT_EQ(pngPixel(shot, 55, 10), (Pixel{0, 0, 0}));
    EXPECT_EQ(frame(blue), 2);
    EXPECT_EQ(r->pixel(10, 90), (Pixel{0, 0, 255}));
    EXPECT_EQ(frame(blue), 0);
    EXPECT_EQ(r->pixel(10, 90), (Pixel{0, 0, 255}));
    EXPECT_EQ(r->pixel(90, 90), (Pixel{0, 0, 0}));
    // A lost picture is drawn again even when nothing changed.
    r->invalidate();
    EXPECT_EQ(frame(blue), 2);
    std::filesystem::remove(shot);
}

struct WindowFrames : ::testing::Test {
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        UiOptions o;
        o.window = true;
        UiSystem::setDefaults(o);
    }
    void TearDown() override { UiSystem::setDefaults({}); }
};

TEST_F(WindowFrames, OnlyFramesThatChangeArePresented) {
    testing::TestApp app({.screenSize = {270, 480}});
    UiSystem& ui = UiSystem::get();
    Renderer& r = *ui.renderer();
    if (r.kind() != Renderer::Kind::Window) GTEST_SKIP() << "no window with this SDL build";
    Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
        "children": [{"name": "Box", "rect": {"size": [300, 300]}, "components": [{"type": "Image", "color": "#FF0000"}]},
                     {"name": "Field", "rect": {"anchor": "bottom", "pos": [0, 200], "size": [600, 120]},
                      "components": [{"type": "Image"}, {"type": "InputField"}],
                      "children": [{"name": "Value", "components": [{"type": "Text", "color": "#000000"}]}]}]})");
    Node& box = *root.findChild("Box");
    app.step(3);
    auto presentsOver = [&](int frames) {
        const int before = r.stats().presents;
        app.step(frames);
        return r.stats().presents - before;
    };
    EXPECT_EQ(presentsOver(30), 0);

    box.getComponent<Image>()->setColor(Color::rgba8(0, 255, 0));
    EXPECT_EQ(presentsOver(1), 1);
    EXPECT_EQ(presentsOver(10), 0);

    // A tween changes the picture every frame it runs, and not after.
    Tween::alpha(box, 0.2f, 0.25f);
    EXPECT_GE(presentsOver(15), 10);
    EXPECT_EQ(presentsOver(10), 0);

    // A focused field's caret blinks: the picture changes twice a blink.
    root.findChild("Field")->getComponent<InputField>()->activateInputField();
    EXPECT_GE(presentsOver(180), 3);
    root.findChild("Field")->getComponent<InputField>()->deactivateInputField();
    app.step(2);
    EXPECT_EQ(presentsOver(60), 0);

    // A window whose picture was lost (exposed again) is drawn and shown again.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    EXPECT_EQ(presentsOver(2), 1);
}

}  // namespace
}  // namespace engine
