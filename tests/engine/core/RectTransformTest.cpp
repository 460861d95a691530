/*
 * Checks how anchors, pivot, position, size, scale and rotation become canvas coordinates, how the
 * canvas is fitted to a screen, and how hex colours are read. The rectangle tests share a fixture
 * that starts a TestApp and covers its canvas with one stretched node, so the expected numbers
 * follow from 1080 x 1920 with y growing upwards. They read rectangles straight after setting
 * them, without stepping a frame. The resize test does step, because its event is posted to the
 * app first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CanvasScaler.h"
#include "engine/core/Color.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

// The label tells the cases of a table apart when one fails. The values come out of float
// arithmetic, hence the tolerance instead of exact equality.
void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

struct RectFixture : ::testing::Test {
    engine::testing::TestApp app;  // 1080 x 1920 pixels = canvas units
    // Members are built in declaration order, so the app exists before the scene is created here.
    Node& top = SceneManager::createScene("S").createRoot("Top");
    void SetUp() override {
        // With both anchors on the parent's corners, a size delta of zero makes top exactly as
        // large as the canvas.
        top.rect().applyAnchorPreset("stretch");
        top.rect().setSizeDelta({0, 0});
    }
};

// Placement in the parent rectangle, the way layouts describe it, on a 1080 x 1920 canvas.
TEST_F(RectFixture, RectanglesFromAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        const char* preset;  // nullptr: set anchors below
        Vec2 anchorMin, anchorMax, pivot;
        Vec2 pos, size;
        Rect expected;
    };
    // A preset sets the pivot as well as the anchors. For "top-left" the pivot is the top-left
    // corner: its top is at 1920 - 30 = 1890, and the 100 units of height below it give y = 1790.
    const Case cases[] = {
        {"centre, default", "center", {}, {}, {}, {0, 0}, {100, 100}, {490, 910, 100, 100}},
        {"bottom, 120 up", "bottom", {}, {}, {}, {0, 120}, {480, 140}, {300, 120, 480, 140}},
        {"top-left, inset", "top-left", {}, {}, {}, {20, -30}, {200, 100}, {20, 1790, 200, 100}},
        {"stretch with a margin", "stretch", {}, {}, {}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}},
        {"full width band", "stretch-h", {}, {}, {}, {0, 50}, {0, 200}, {0, 910, 1080, 200}},
        {"custom anchors and pivot",
         nullptr,
         {0.25f, 0.5f},
         {0.75f, 0.5f},
         {0, 0},
         {10, 10},
         {0, 40},
         {280, 970, 540, 40}},
    };
    for (const Case& c : cases) {
        Node& n = top.createChild(c.what);
        if (c.preset) {
            ASSERT_TRUE(n.rect().applyAnchorPreset(c.preset));
        } else {
            // The anchors span 270 to 810 across, so a size delta of 0 gives a width of 540. With
            // the pivot at the lower left, the offset of 10 gives x = 280 and y = 970.
            n.rect().setAnchors(c.anchorMin, c.anchorMax);
            n.rect().setPivot(c.pivot);
        }
        n.rect().setAnchoredPosition(c.pos);
        n.rect().setSizeDelta(c.size);
        expectRect(n.rect().worldRect(), c.expected, c.what);
    }
    EXPECT_FALSE(top.rect().applyAnchorPreset("sideways"));
}

TEST_F(RectFixture, ScaleAndRotationActAboutThePivot) {
    // Doubled about its centre (540, 960), the 200 x 100 parent covers 340 to 740 by 860 to 1060.
    // The child sits in its lower left corner and is doubled too.
    Node& parent = top.createChild("Parent");
    parent.rect().setSizeDelta({200, 100});
    parent.rect().setLocalScale({2, 2});
    Node& child = parent.createChild("Child");
    child.rect().applyAnchorPreset("bottom-left");
    child.rect().setSizeDelta({10, 10});
    expectRect(child.rect().worldRect(), {340, 860, 20, 20}, "scaled parent");

    Node& bar = top.createChild("Bar");
    bar.rect().setSizeDelta({100, 50});
    // Two turns of 45 degrees must add up, not replace each other.
    bar.rect().rotateZ(45.f);
    bar.rect().rotateZ(45.f);
    EXPECT_FLOAT_EQ(bar.rect().rotationZ(), 90.f);
    expectRect(bar.rect().worldRect(), {515, 910, 50, 100}, "rotated a quarter turn");
    // Both points tell the turned bar from the unturned one: the bar now reaches up to y = 1010
    // but only out to x = 565.
    EXPECT_TRUE(bar.rect().containsWorldPoint({540, 1000}));
    EXPECT_FALSE(bar.rect().containsWorldPoint({590, 960}));

    const Vec2 local{12, -7};
    const Vec2 back = bar.rect().worldToLocal(bar.rect().localToWorld(local));
    EXPECT_NEAR(back.x, local.x, 1e-3f);
    EXPECT_NEAR(back.y, local.y, 1e-3f);
    // Local points are measured from the pivot, here the child's lower left corner: 340 + 5 * 2 =
    // 350.
    const Vec2 w = child.rect().localToWorld({5, 5});  // the child's centre
    EXPECT_NEAR(w.x, 350, 1e-3f);
    EXPECT_NEAR(w.y, 870, 1e-3f);

    child.rect().setLocalScale({0, 0});  // degenerate: contains nothing, no NaN
    EXPECT_FALSE(child.rect().containsWorldPoint({345, 865}));
}

TEST_F(RectFixture, LocalPositionSizeAndKeepingWorldPosition) {
    Node& n = top.createChild("N");
    n.rect().applyAnchorPreset("bottom");
    n.rect().setLocalPosition({0, 0});  // the parent's pivot: the canvas centre
    EXPECT_EQ(n.rect().anchoredPosition(), Vec2(0, 960));
    n.rect().setLocalPositionX(-100);
    EXPECT_EQ(n.rect().worldPosition(), Vec2(440, 960));

    Node& s = top.createChild("S");
    s.rect().applyAnchorPreset("stretch");
    // Setting a width on a stretched node goes through the size delta: 500 - 1080 = -580.
    s.rect().setWidth(500);
    EXPECT_FLOAT_EQ(s.rect().sizeDelta().x, -580);
    EXPECT_FLOAT_EQ(s.rect().size().x, 500);

    Node& other = top.createChild("Other");
    other.rect().setAnchoredPosition({300, 300});
    other.rect().setLocalScale({0.5f, 0.5f});
    const Vec2 before = n.rect().worldPosition();
    // The new parent is moved and half size, so the anchored position has to be recomputed for the
    // node to stay where it is.
    n.setParent(other, true);
    const Vec2 after = n.rect().worldPosition();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

TEST(CanvasScaler, ScreenAndCanvasConversions) {
    CanvasScaler c;
    c.setScreenSize({540, 960});
    EXPECT_FLOAT_EQ(c.scaleFactor(), 0.5f);
    EXPECT_EQ(c.canvasSize(), Vec2(1080, 1920));
    EXPECT_EQ(c.canvasToScreen({0, 0}), Vec2(0, 960));  // bottom-left of the canvas
    // Screen y grows downwards, so the top of the canvas is screen row 0.
    EXPECT_EQ(c.canvasToScreen({1080, 1920}), Vec2(540, 0));
    EXPECT_EQ(c.screenToCanvas({270, 480}), Vec2(540, 960));

    c.setScreenSize({1080, 2400});  // a taller phone
    // Match 0 follows the width, 1080 / 1080 = 1; match 1 follows the height, 2400 / 1920 = 1.25.
    // Halfway is the geometric mean of the two, not 1.125.
    c.setMatch(0.f);
    EXPECT_FLOAT_EQ(c.scaleFactor(), 1.f);
    EXPECT_EQ(c.canvasSize(), Vec2(1080, 2400));
    c.setMatch(1.f);
    EXPECT_FLOAT_EQ(c.scaleFactor(), 1.25f);
    c.setMatch(0.5f);
    EXPECT_NEAR(c.scaleFactor(), std::sqrt(1.25f), 1e-5f);
}

TEST(CanvasScaler, AResizeEventReplacesTheCanvasOfTopLevelNodes) {
    engine::testing::TestApp app;
    Node& full = SceneManager::createScene("S").createRoot("Full");
    full.rect().applyAnchorPreset("stretch");
    full.rect().setSizeDelta({0, 0});
    app.post(InputEvent::resize({720, 1600}));
    app.step(1);
    const Vec2 canvas = app.app().canvas().canvasSize();
    EXPECT_NEAR(full.rect().size().x, canvas.x, 1e-3f);
    EXPECT_NEAR(full.rect().size().y, canvas.y, 1e-3f);
    // Canvas size times scale gives back the pixel width, whatever the match setting is.
    EXPECT_NEAR(canvas.x * app.app().canvas().scaleFactor(), 720, 1e-2f);
}

TEST(Color, HexParsing) {
    // The leading # is optional, letter case does not matter, and six digits mean an opaque
    // colour.
    EXPECT_EQ(Color::parse("#FF8000"), Color::rgba8(255, 128, 0));
    EXPECT_EQ(Color::parse("ff800080"), Color::rgba8(255, 128, 0, 128));
    EXPECT_EQ(Color::parse("#34485D")->toHex(), "#34485DFF");
    // Other digit counts, such as 3, 7 or 9, and digits that are not hexadecimal are refused.
    for (const char* bad : {"", "#", "#FFF", "#GG0000", "#FF00000", "#FF0000001"})
        EXPECT_FALSE(Color::parse(bad)) << bad;
}

}  // namespace
