// The game buttons, safe-area fitting, scrolling an item into view and the small visual pieces.
#include <gtest/gtest.h>

#include <optional>

#include "client/ui/FlatButton.h"
#include "client/ui/SafeArea.h"
#include "client/ui/ScrollRectExtension.h"
#include "client/ui/VisualEffects.h"
#include "engine/platform/Device.h"
#include "engine/ui/media/Audio.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "tests/client/ui/UiTestSupport.h"

namespace orvanel::test {
namespace {

// Drives the small widgets through posted input, direct calls and stepped frames, and checks the
// resulting positions, events, sounds and material values. Buttons are pressed and released at
// screen points, safe-area components are fitted to a faked device, and a generated list is
// scrolled row by row. The blur and the canvas group fix are run over time. Posted input takes
// effect in the next step, while the safe-area and scroll results are read straight after the
// call.
struct Buttons : ScreenFixture {
    // Creates a button of the given type with its image and lets it run one frame. The counter is
    // captured by reference, so it must outlive every press of the button.
    template <typename B>
    B& make(int& presses) {
        engine::Node& n = screen->node().createChild("Button");
        n.rect().setSizeDelta({480, 140});
        n.rect().setAnchoredPosition({0, 100});
        n.addComponent<engine::Image>();
        auto& b = n.addComponent<B>();
        b.OnPressedEvent.add([&presses] { ++presses; });
        app->step(1);
        return b;
    }
    // Moves onto the node's centre and presses, leaving the pointer down; the caller posts the
    // release.
    void down(const engine::Node& n) {
        app->post(engine::InputEvent::pointerMove(app->screenPoint(n)));
        app->post(engine::InputEvent::pointerDown(app->screenPoint(n)));
        app->step(1);
    }
};

TEST_F(Buttons, PressSinksByTheDisplacementAndReleaseInsideFiresOnce) {
    struct Case {
        const char* kind;
        float displacement;
    };
    for (const Case& c : {Case{"flat", 20.f}, Case{"image", 5.f}}) {
        SCOPED_TRACE(c.kind);
        int presses = 0;
        // The cast gives both branches a common type, since the two button classes cannot
        // otherwise meet in one conditional expression.
        PressableButton& b = std::string(c.kind) == "flat" ? static_cast<PressableButton&>(make<FlatButton>(presses))
                                                           : make<ImageButton>(presses);
        EXPECT_FLOAT_EQ(b.PressedDisplacement, c.displacement);
        const engine::Vec2 rest = b.rect().anchoredPosition();
        // Taken before the press. The release lands there while the button is sunk, which is still
        // inside: it sinks by 20 at most and reaches 70 from its centre.
        const engine::Vec2 at = app->screenPoint(b.node());
        down(b.node());
        // For the flat button 100 - 20 = 80, for the image button 100 - 5 = 95.
        EXPECT_FLOAT_EQ(b.rect().anchoredPosition().y, rest.y - c.displacement);
        EXPECT_EQ(presses, 0);
        app->post(engine::InputEvent::pointerUp(at));
        app->step(1);
        EXPECT_EQ(b.rect().anchoredPosition(), rest);
        EXPECT_EQ(presses, 1);
        // Cleared away so that the next case's button does not lie on top of this one at the same
        // place.
        b.node().destroy();
        app->step(1);
    }
}

TEST_F(Buttons, ReleaseOutsideDoesNothingButComesBackUp) {
    int presses = 0;
    auto& b = make<FlatButton>(presses);
    const engine::Vec2 rest = b.rect().anchoredPosition();
    down(b.node());
    const engine::Vec2 outside{50, 50};
    // The pointer leaves before the release, so the button must come up without counting a press
    // or playing its sound.
    app->post(engine::InputEvent::pointerMove(outside));
    app->post(engine::InputEvent::pointerUp(outside));
    app->step(1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(b.rect().anchoredPosition(), rest);
    EXPECT_FALSE(audio().played("Button"));
}

TEST_F(Buttons, FlatButtonClicksWhenAskedAndADisabledOneNeitherMovesNorFires) {
    int presses = 0;
    auto& b = make<FlatButton>(presses);
    app->tap(b.node());
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(audio().played("Button"));

    // Plays are remembered, so the sound of the first tap would still count below.
    audio().clearPlays();
    b.playSound = false;
    app->tap(b.node());
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(audio().played("Button"));

    b.setEnabled(false);
    // Measured after the taps, when the button is back up, so any later difference comes from the
    // disabled press.
    const engine::Vec2 rest = b.rect().anchoredPosition();
    down(b.node());
    EXPECT_EQ(b.rect().anchoredPosition(), rest);
    app->post(engine::InputEvent::pointerUp(app->screenPoint(b.node())));
    app->step(1);
    EXPECT_EQ(presses, 2);
}

struct SafeAreaFit : ScreenFixture {
    void TearDown() override {
        // The app goes first, then the faked device values, which are global and would otherwise
        // reach other tests.
        ScreenFixture::TearDown();
        engine::Device::resetForTests();
    }
};

TEST_F(SafeAreaFit, AnchorsFollowTheSafeAreaAndTheTopBandItsMissingHeight) {
    // Set before the components are added, because they fit themselves on being added and no frame
    // is stepped here.
    engine::Device::setScreenSize({1080, 1920});
    // A notch of 120 px at the top, a home bar of 60 px at the bottom (device rect: y from the top).
    engine::Device::setSafeArea(engine::Device::Rect{20, 120, 1040, 1740});
    engine::Node& area = screen->node().createChild("SafeArea");
    area.addComponent<SafeArea>();
    EXPECT_NEAR(area.rect().anchorMin().x, 20.f / 1080, 1e-6);
    // The device counts y from the top, anchors from the bottom. The area ends at 120 + 1740 =
    // 1860, which leaves 1920 - 1860 = 60 below it; its upper edge is at 1920 - 120 = 1800.
    EXPECT_NEAR(area.rect().anchorMin().y, 60.f / 1920, 1e-6);
    EXPECT_NEAR(area.rect().anchorMax().x, 1060.f / 1080, 1e-6);
    EXPECT_NEAR(area.rect().anchorMax().y, 1800.f / 1920, 1e-6);

    engine::Node& band = screen->node().createChild("Top");
    band.rect().setSizeDelta({300, 10});
    band.addComponent<SafeAreaTop>();
    EXPECT_FLOAT_EQ(band.rect().size().x, 300.f);
    // Twice the height missing from the safe area, 180 x 2 = 360, replaces the 10 set above; the
    // width stays as it was.
    EXPECT_FLOAT_EQ(band.rect().size().y, (1920.f - 1740.f) * 2.f);
}

// A vertical list: a 1000-high viewport over content of `rows` rows of 100, top-anchored.
struct ScrollList : ScreenFixture {
    engine::ScrollRect* view = nullptr;
    std::vector<engine::Node*> rows;

    // Adds to rows without clearing it, so a test that builds a second list has to destroy the
    // first and empty the vector.
    void build(int count) {
        engine::Node& v = screen->node().createChild("List");
        v.rect().setSizeDelta({1080, 1000});
        v.addComponent<engine::Image>();
        view = &v.addComponent<engine::ScrollRect>();
        view->horizontal = false;
        view->movementType = engine::ScrollRect::Movement::Clamped;
        engine::Node& content = v.createChild("Content");
        // Stretched across the parent and pinned to its upper edge, so a width of 0 in the size
        // means the parent's full width.
        content.rect().setAnchors({0, 1}, {1, 1});
        content.rect().setPivot({0.5f, 1.f});
        content.rect().setSizeDelta({0, 100.f * count});
        view->content = &content;
        for (int k = 0; k < count; ++k) {
            engine::Node& row = content.createChild("Row" + std::to_string(k));
            row.rect().setAnchors({0, 1}, {1, 1});
            row.rect().setSizeDelta({0, 100});
            // Positions run downwards from the content's top to the row's centre: -50 for row 0,
            // -150 for row 1.
            row.rect().setAnchoredPosition({0, -(k * 100.f + 50.f)});
            rows.push_back(&row);
        }
        app->step(1);
    }
};

TEST_F(ScrollList, ScrollToCoreIsTheClampedAlignmentFormula) {
    build(30);  // C = 3000, V = 1000
    // The value is (C - bottom + align x row height - align x V) / (C - V), clamped to 0..1, where
    // bottom is the distance from the content's top to the row's lower edge. 1 shows the top of
    // the list and 0 its end; align 1 puts the row at the viewport's top, 0 at its bottom.
    struct Case {
        int row;
        float align;
        float expected;
    };
    const Case cases[] = {
        {0, 1.f, 1.f},       // top row to the top
        {29, 0.f, 0.f},      // bottom row to the bottom
        {14, 0.5f, 0.525f},  // (3000 - 1500 + 50 - 500) / 2000
        {10, 0.f, 0.95f},    // (3000 - 1100) / 2000
        {0, 0.f, 1.f},       // 1.45, clamped
        {29, 1.f, 0.f},      // (3000 - 3000 + 100 - 1000) / 2000 < 0, clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " align " + std::to_string(c.align));
        // The row's lower edge measured from the content's top: -100 for row 0, -1500 for row 14.
        EXPECT_FLOAT_EQ(ScrollRectExtension::GetPosY(rows[c.row]->rect()), -(c.row + 1) * 100.f);
        const float set = ScrollRectExtension::ScrollToCore(*view, rows[c.row]->rect(), c.align);
        EXPECT_NEAR(set, c.expected, 1e-5f);
        // The view must really have moved to the returned value; reading it back goes through the
        // content's position, hence the wider tolerance.
        EXPECT_NEAR(view->verticalNormalizedPosition(), c.expected, 1e-3f);
    }
    // The named helpers are the same calculation with align 1, 0 and 0.5.
    EXPECT_NEAR(ScrollRectExtension::ScrollToBeTop(*view, rows[0]->rect()), 1.f, 1e-5f);
    EXPECT_NEAR(ScrollRectExtension::ScrollToBeBottom(*view, rows[29]->rect()), 0.f, 1e-5f);
    EXPECT_NEAR(ScrollRectExtension::ScrollToCentering(*view, rows[14]->rect()), 0.525f, 1e-5f);
}

TEST_F(ScrollList, ContentNotTallerThanItsViewportNeverMoves) {
    // With 5 rows C - V is -500 and with 10 it is 0, so the formula would divide by a negative
    // number or by zero. The result must be 0 for each alignment, with the content left in place.
    for (int count : {5, 10}) {  // shorter than the viewport, then exactly as tall
        SCOPED_TRACE(count);
        build(count);
        const engine::Vec2 before = view->content->rect().anchoredPosition();
        for (float align : {0.f, 0.5f, 1.f})
            EXPECT_EQ(ScrollRectExtension::ScrollToCore(*view, rows.back()->rect(), align), 0.f);
        EXPECT_EQ(view->content->rect().anchoredPosition(), before);
        view->node().destroy();
        // The pointers refer to rows of the destroyed list and must not mix with those of the next
        // one.
        rows.clear();
        app->step(1);
    }
}

TEST_F(Buttons, BlurMovesAtFivePerSecondTowardsItsTargetAndGroupFixFollowsAlpha) {
    engine::Node& n = screen->node().createChild("Blur");
    auto& image = n.addComponent<engine::Image>();
    auto& blur = n.addComponent<BlurInteractive>();
    // The material is set up as soon as the component is added, before any frame.
    EXPECT_FLOAT_EQ(image.material().getFloat("_Size"), 0.8f);
    EXPECT_EQ(image.material().getColor("_Main Color"), (engine::Color{0.5f, 0.5f, 0.5f, 1.f}));
    engine::PointerEvent e;
    blur.onPointerEnter(e);
    app->advance(0.1);  // 6 frames of 1/60 s: 0.8 + 0.5
    EXPECT_NEAR(blur.m_blurValue, 1.3f, 1e-3f);
    // The remaining 0.7 takes 0.14 s at 5 per second, so the value has long arrived and must stop
    // at 2 without overshooting.
    app->advance(0.5);
    EXPECT_FLOAT_EQ(blur.m_blurValue, 2.f);
    EXPECT_FLOAT_EQ(image.material().getFloat("_Size"), 2.f);
    blur.onPointerExit(e);
    // The way back is 1.2, or 0.24 s, and ends at the starting value.
    app->advance(0.5);
    EXPECT_FLOAT_EQ(blur.m_blurValue, 0.8f);

    engine::Node& g = screen->node().createChild("Group");
    auto& group = g.addComponent<engine::CanvasGroup>();
    g.addComponent<CanvasGroupFix>();
    group.setAlpha(0.f);
    // The group's flags are brought into line during the frame, not inside setAlpha, so each
    // change needs a step.
    app->step(1);
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);
    // A group that is only partly visible must already take input.
    group.setAlpha(0.3f);
    app->step(1);
    EXPECT_TRUE(group.interactable);
    EXPECT_TRUE(group.blocksRaycasts);
}

}  // namespace
}  // namespace orvanel::test
