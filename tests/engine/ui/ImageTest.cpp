// Images drawn through the UI: downloaded pictures, texture offsets, fills and alpha.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

constexpr const char* kHalves =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
    R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/><rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)";

// A 400 x 200 image at the top-left corner of a 1080 x 1920 screen.
constexpr const char* kPicture = R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
    "children": [{"name": "Picture", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [400, 200]},
                  "components": [{"type": "Image"}]}]})";

Pixel drawnAt(int x, int y) {
    UiSystem::get().drawNow();
    return UiSystem::get().renderer()->pixel(x, y);
}

TEST(Images, ShowDownloadedPicturesAndShiftedTextures) {
    TestApp app;
    Node& root = test::showLayout(kPicture);
    test::settle(app);
    auto* image = root.findChild("Picture")->getComponent<Image>();
    image->setSprite(Sprite::fromBytes(std::string_view(kHalves), "download/halves"));
    EXPECT_EQ(drawnAt(100, 100), (Pixel{0, 255, 0}));
    EXPECT_EQ(drawnAt(300, 100), (Pixel{0, 0, 255}));

    // The texture wraps: half a turn swaps the halves.
    image->editMaterial().mainTextureOffset = {0.5f, 0.f};
    EXPECT_EQ(drawnAt(100, 100), (Pixel{0, 0, 255}));
    EXPECT_EQ(drawnAt(300, 100), (Pixel{0, 255, 0}));
    image->editMaterial().mainTextureOffset = {0.f, 0.f};

    // A PNG from bytes, as an image request delivers it: the frame we just drew, read back.
    const auto png = test::tempPath("engine-ui-download.png");
    ASSERT_TRUE(UiSystem::get().renderer()->savePng(png.string()));
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(png);
    auto picture = Sprite::fromBytes(bytes, "download/frame");
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->isVector());
    EXPECT_EQ(picture->width(), 1080.f);

    // Colour with alpha blends over the ground; alpha 0 hides it.
    image->setSprite(SpritePtr{});
    image->setColor(Color::rgba8(255, 0, 0, 128));
    const Pixel half = drawnAt(100, 100);
    EXPECT_NEAR(half.r, 128 + 0x0B / 2, 3);
    image->setColor(Color::rgba8(255, 0, 0, 0));
    EXPECT_EQ(drawnAt(100, 100), (Pixel{0x0B, 0x25, 0x45})) << "the ground colour";
    // The node's alpha (what alpha groups and clips write) multiplies in.
    image->setColor(Color::white());
    root.findChild("Picture")->setAlpha(0.f);
    EXPECT_EQ(drawnAt(100, 100), (Pixel{0x0B, 0x25, 0x45}));
}

TEST(Images, RadialFillOfAnImageFollowsItsAmount) {
    TestApp app;
    Node& root = test::showLayout(kPicture);
    Node& pic = *root.findChild("Picture");
    pic.rect().setSizeDelta({200, 200});
    test::settle(app);
    auto* image = pic.getComponent<Image>();
    image->setType(ImageType::Filled);
    image->setFillMethod(FillMethod::Radial360);
    image->setFillOrigin(FillOrigin::Top);
    image->setFillClockwise(true);
    const Pixel ground{0x0B, 0x25, 0x45};
    const struct {
        float amount;
        bool topRight, bottomRight, bottomLeft, topLeft;
    } cases[] = {
        {0.f, false, false, false, false}, {0.2f, true, false, false, false}, {0.45f, true, true, false, false},
        {0.7f, true, true, true, false},   {1.f, true, true, true, true},
    };
    for (const auto& c : cases) {
        image->setFillAmount(c.amount);
        EXPECT_EQ(drawnAt(150, 50) != ground, c.topRight) << c.amount;
        EXPECT_EQ(drawnAt(150, 150) != ground, c.bottomRight) << c.amount;
        EXPECT_EQ(drawnAt(50, 150) != ground, c.bottomLeft) << c.amount;
        EXPECT_EQ(drawnAt(50, 50) != ground, c.topLeft) << c.amount;
    }
}

// A scene over the whole screen on an opaque picture hides the scenes below it: they are not
// drawn at all. Anything that lets them show through (alpha, a gap, transparent texels, a turn)
// keeps them drawn, and the picture is the same either way.
TEST(Images, AnOpaqueFullScreenSceneHidesTheScenesBelow) {
    constexpr const char* kHoles =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
        R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/></svg>)";
    constexpr const char* kCover = R"({"name": "Cover", "rect": {"anchor": "stretch", "size": [0, 0]},
        "components": [{"type": "Image", "color": "#00ff00"}]})";
    TestApp app;
    Node& below = test::showLayout(kPicture, "Below");
    below.findChild("Picture")->getComponent<Image>()->setColor(Color::rgba8(255, 0, 0));
    auto coverLayout = Layout::fromText("test/Over", kCover);
    ASSERT_TRUE(coverLayout);
    Node& cover = SceneManager::createScene("Over", LoadMode::Additive).addRoot(coverLayout->build());
    test::settle(app);
    auto* image = cover.getComponent<Image>();
    const struct {
        const char* what;
        Color color;
        const char* svg;
        Vec2 inset;
        float turn;
        bool hides;
    } cases[] = {
        {"an opaque colour", Color::rgba8(0, 255, 0), nullptr, {}, 0.f, true},
        {"an opaque picture", Color::white(), kHalves, {}, 0.f, true},
        {"a translucent colour", Color::rgba8(0, 255, 0, 200), nullptr, {}, 0.f, false},
        {"a picture with transparent texels", Color::white(), kHoles, {}, 0.f, false},
        {"a gap at the edge", Color::rgba8(0, 255, 0), nullptr, {-20.f, 0.f}, 0.f, false},
        {"a turned cover", Color::rgba8(0, 255, 0), nullptr, {}, 10.f, false},
    };
    for (const auto& c : cases) {
        image->setColor(c.color);
        image->setSprite(c.svg ? Sprite::fromBytes(std::string_view(c.svg), std::string("test/") + c.what)
                               : SpritePtr{});
        cover.rect().setSizeDelta(c.inset);
        cover.rect().setRotationZ(c.turn);
        test::settle(app);
        const Pixel seen = drawnAt(100, 100);
        EXPECT_EQ(UiSystem::get().stats().drawnGraphics, c.hides ? 1 : 2) << c.what;
        if (c.hides) {
            EXPECT_EQ(seen.r, 0) << c.what;
        } else if (c.color.a < 1.f) {
            EXPECT_GT(seen.r, 0) << c.what << ": the picture below shows through";
        }
    }
}

}  // namespace
}  // namespace engine
