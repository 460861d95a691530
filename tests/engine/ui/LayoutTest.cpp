// Canvas scaling, the drawing transform of rect transforms, and the layout groups.
#include <gtest/gtest.h>

#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// The rectangle a node covers on screen, in pixels (y down), through the same transform drawing uses.
Rect screenRect(Node& n) {
    const Affine2 m = UiSystem::get().canvasToPixels() * n.rect().worldMatrix();
    const Rect r = n.rect().rect();
    const Vec2 a = m.apply({r.x, r.yMax()});
    const Vec2 b = m.apply({r.xMax(), r.y});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

TEST(Canvas, ScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        const char* anchor;
        Vec2 pivot, pos, size;
        Rect expected;  // screen pixels
    };
    const Case cases[] = {
        // Reference size: one unit is one pixel.
        {{1080, 1920}, 0.5f, "center", {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
        {{1080, 1920}, 0.5f, "top-left", {0, 1}, {48, -48}, {300, 120}, {48, 48, 300, 120}},
        {{1080, 1920}, 0.5f, "bottom-right", {1, 0}, {-10, 10}, {100, 100}, {970, 1810, 100, 100}},
        // Half size: everything halves.
        {{540, 960}, 0.5f, "top-left", {0, 1}, {48, -48}, {300, 120}, {24, 24, 150, 60}},
        // A taller phone matching the width: 1080 units wide, 2400 tall.
        {{1080, 2400}, 0.f, "bottom", {0.5f, 0}, {0, 0}, {1080, 200}, {0, 2200, 1080, 200}},
        // The same phone matching the height: the canvas is 2400 / 1920 times smaller.
        {{1080, 2400}, 1.f, "center", {0.5f, 0.5f}, {0, 0}, {800, 800}, {40, 700, 1000, 1000}},
        // Stretch with margins keeps the margins in canvas units.
        {{540, 960}, 0.5f, "stretch", {0.5f, 0.5f}, {0, 0}, {-96, -96}, {24, 24, 492, 912}},
    };
    for (const Case& c : cases) {
        TestApp app({.screenSize = c.screen});
        app.app().canvas().setMatch(c.match);
        Scene& s = SceneManager::createScene("Canvas");
        Node& root = s.createRoot("Root");
        root.rect().applyAnchorPreset("stretch");
        root.rect().setSizeDelta({0, 0});
        Node& n = root.createChild("Box");
        ASSERT_TRUE(n.rect().applyAnchorPreset(c.anchor));
        n.rect().setPivot(c.pivot);
        n.rect().setAnchoredPosition(c.pos);
        n.rect().setSizeDelta(c.size);
        const Rect r = screenRect(n);
        const std::string what = std::string(c.anchor) + " on " + std::to_string(int(c.screen.x)) + "x" +
                                 std::to_string(int(c.screen.y)) + " match " + std::to_string(c.match);
        EXPECT_NEAR(r.x, c.expected.x, 0.5f) << what;
        EXPECT_NEAR(r.y, c.expected.y, 0.5f) << what;
        EXPECT_NEAR(r.width, c.expected.width, 0.5f) << what;
        EXPECT_NEAR(r.height, c.expected.height, 0.5f) << what;
    }
}

TEST(Canvas, ComponentSetsTheMatchAndRotationReachesTheScreen) {
    TestApp app({.screenSize = {1080, 2400}});
    Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
        "components": [{"type": "Canvas", "match": 1}],
        "children": [{"name": "Turned", "rect": {"size": [200, 100], "rotation": 90}}]})");
    app.step(1);
    EXPECT_FLOAT_EQ(app.app().canvas().match(), 1.f);
    // A quarter turn: 200 x 100 becomes 100 x 200 on screen (scale 1.25), still centred.
    const Rect r = screenRect(*root.findChild("Turned"));
    EXPECT_NEAR(std::abs(r.width), 125.f, 0.5f);
    EXPECT_NEAR(std::abs(r.height), 250.f, 0.5f);
    EXPECT_NEAR(r.x + r.width / 2, 540.f, 0.5f);
}

// Child rectangles relative to the group's top-left corner (x right, y down).
Rect inGroup(Node& group, Node& child) {
    const Rect g = group.rect().worldRect();
    const Rect c = child.rect().worldRect();
    return {c.x - g.x, g.yMax() - c.yMax(), c.width, c.height};
}

TEST(Layout, GridPlacesCellsRowByRow) {
    struct Case {
        const char* options;
        int columns, rows;
        Rect first, last;  // cells 0 and 4
    };
    const Case cases[] = {
        {R"("constraint": "fixedColumnCount", "constraintCount": 2)", 2, 3, {10, 20, 100, 50}, {10, 160, 100, 50}},
        {R"("constraint": "fixedColumnCount", "constraintCount": 2, "startCorner": "upper-right")",
         2,
         3,
         {120, 20, 100, 50},
         {120, 160, 100, 50}},
        // Flexible: as many columns as fit in 500 - 10 - 10 = 480 (4 of 100 + 10 spacing).
        {R"("constraint": "flexible")", 4, 2, {10, 20, 100, 50}, {10, 90, 100, 50}},
        {R"("constraint": "fixedRowCount", "constraintCount": 2, "startAxis": "vertical")",
         3,
         2,
         {10, 20, 100, 50},
         {230, 20, 100, 50}},
        // Centred content: 2 columns (210 wide) in 480 leaves 135 each side of the padding.
        {R"("constraint": "fixedColumnCount", "constraintCount": 2, "childAlignment": "top")",
         2,
         3,
         {145, 20, 100, 50},
         {145, 160, 100, 50}},
    };
    for (const Case& c : cases) {
        TestApp app;
        const std::string json = std::string(R"({"name": "Grid", "rect": {"size": [500, 400]},
            "components": [{"type": "GridLayoutGroup", "cellSize": [100, 50], "spacing": [10, 20],
                            "padding": [10, 10, 20, 20], )") +
                                 c.options + R"(}],
            "children": [{"name": "C0"}, {"name": "C1"}, {"name": "C2"}, {"name": "C3"}, {"name": "C4"},
                         {"name": "Hidden", "active": false}]})";
        Node& grid = test::showLayout(json);
        test::settle(app);
        int cols = 0, rows = 0;
        grid.getComponent<GridLayoutGroup>()->gridShape(cols, rows);
        EXPECT_EQ(cols, c.columns) << c.options;
        EXPECT_EQ(rows, c.rows) << c.options;
        const Rect a = inGroup(grid, *grid.findChild("C0"));
        const Rect b = inGroup(grid, *grid.findChild("C4"));
        EXPECT_EQ(a, c.first) << c.options << " got " << a.x << "," << a.y << " " << a.width << "x" << a.height;
        EXPECT_EQ(b, c.last) << c.options << " got " << b.x << "," << b.y << " " << b.width << "x" << b.height;
    }
}

TEST(Layout, VerticalGroupSharesSpaceAndFitsItsContent) {
    TestApp app;
    Node& list = test::showLayout(R"({"name": "List", "rect": {"anchor": "top", "pivot": [0.5, 1], "size": [600, 100]},
        "components": [{"type": "VerticalLayoutGroup", "padding": [20, 20, 10, 10], "spacing": 8,
                        "childForceExpandHeight": false},
                       {"type": "ContentSizeFitter", "verticalFit": "preferred"}],
        "children": [
          {"name": "Fixed", "components": [{"type": "LayoutElement", "preferredHeight": 120}]},
          {"name": "Label", "components": [{"type": "Text", "text": "one two three four five six seven eight nine ten eleven twelve", "fontSize": 40}]},
          {"name": "Ignored", "rect": {"size": [50, 50]}, "components": [{"type": "LayoutElement", "ignoreLayout": true}]},
          {"name": "Off", "active": false, "components": [{"type": "LayoutElement", "preferredHeight": 500}]}]})");
    test::settle(app);
    Node& fixed = *list.findChild("Fixed");
    Node& label = *list.findChild("Label");
    EXPECT_EQ(inGroup(list, fixed), (Rect{20, 10, 560, 120}));
    const Rect l = inGroup(list, label);
    EXPECT_FLOAT_EQ(l.y, 10 + 120 + 8);
    EXPECT_FLOAT_EQ(l.width, 560.f);
    // The text wraps at 560 into more than one line; its height is its preferred height at that width.
    const float textHeight = label.getComponent<Text>()->preferredHeight();
    EXPECT_GT(textHeight, 60.f);
    EXPECT_FLOAT_EQ(l.height, textHeight);
    EXPECT_FLOAT_EQ(list.rect().size().y, 10 + 120 + 8 + textHeight + 10);
    EXPECT_EQ(list.findChild("Ignored")->rect().size(), (Vec2{50, 50}));

    // A longer text grows the list on the next layout pass, without anyone asking for it.
    label.getComponent<Text>()->setText(std::string(200, 'x') + " and more words to wrap again and again");
    app.step(1);
    EXPECT_GT(list.rect().size().y, 10 + 120 + 8 + textHeight + 10);
}

TEST(Layout, HorizontalGroupGivesFlexibleSpaceByWeight) {
    TestApp app;
    Node& row = test::showLayout(R"({"name": "Row", "rect": {"size": [1000, 100]},
        "components": [{"type": "HorizontalLayoutGroup", "spacing": 10, "childForceExpandWidth": false}],
        "children": [
          {"name": "A", "components": [{"type": "LayoutElement", "preferredWidth": 100}]},
          {"name": "B", "components": [{"type": "LayoutElement", "preferredWidth": 100, "flexibleWidth": 1}]},
          {"name": "C", "components": [{"type": "LayoutElement", "preferredWidth": 100, "flexibleWidth": 3}]}]})");
    test::settle(app);
    // 1000 - 300 - 20 = 680 extra, a quarter to B and three quarters to C.
    EXPECT_EQ(inGroup(row, *row.findChild("A")), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(inGroup(row, *row.findChild("B")), (Rect{110, 0, 270, 100}));
    EXPECT_EQ(inGroup(row, *row.findChild("C")), (Rect{390, 0, 610, 100}));
    // An immediate rebuild after a change, without waiting for a frame.
    row.findChild("A")->getComponent<LayoutElement>()->preferredWidth = 300;
    LayoutRebuilder::forceRebuildLayoutImmediate(row);
    EXPECT_EQ(inGroup(row, *row.findChild("B")), (Rect{310, 0, 220, 100}));
}

TEST(Layout, PassDoesNothingWhenNothingChanged) {
    TestApp app;
    test::showLayout(R"({"name": "List", "rect": {"size": [600, 100]},
        "components": [{"type": "VerticalLayoutGroup"}, {"type": "ContentSizeFitter", "verticalFit": "preferred"}],
        "children": [{"name": "A", "components": [{"type": "LayoutElement", "preferredHeight": 50}]}]})");
    test::settle(app, 3);
    const int before = UiSystem::get().stats().layoutRebuilds;
    app.step(10);
    EXPECT_EQ(UiSystem::get().stats().layoutRebuilds, before);
    // A new child is noticed.
    Node& list = *ScriptRunner::findNode("List");
    list.createChild("B").addComponent<LayoutElement>().preferredHeight = 70;
    app.step(1);
    EXPECT_GT(UiSystem::get().stats().layoutRebuilds, before);
    EXPECT_FLOAT_EQ(list.rect().size().y, 120.f);
}

}  // namespace
}  // namespace engine
