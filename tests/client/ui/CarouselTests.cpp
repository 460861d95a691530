// The snap carousels: paging after a drag, the fixed page positions, the pager's flicks, dots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/ui/ChristmasScrollSnapRect.h"
#include "client/ui/ScrollSnapRect.h"
#include "client/ui/ScrollSnapRectManyObj.h"
#include "engine/core/CanvasScaler.h"
#include "engine/core/InputEvent.h"
#include "engine/platform/Log.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "tests/client/ui/UiTestSupport.h"

namespace orvanel::test {
namespace {

// Drives the snap carousels with synthetic pointer drags or direct snap calls, lets the movement
// settle, then compares the page index with the content's horizontal position. The Carousel
// fixture builds a full-width view for ScrollSnapRect and ChristmasScrollSnapRect, where each page
// has a known position; Pager builds five fixed-size pages for ScrollSnapRectManyObj. Both
// assemble their tree detached and attach it last, so the snap component starts with its pages in
// place.
constexpr float kWidth = 1080.f;

// Moves the pointer past the drag threshold in one frame, then `dx` further over `seconds`, and
// lifts it: the content moves by exactly dx (the threshold step only starts the drag).
void dragBy(engine::testing::TestApp& app, engine::Node& node, float dx, float seconds, float dy = 0.f) {
    // Distances are worked out in canvas units and converted for each event, so dx means the same
    // whatever the screen scale.
    const engine::CanvasScaler& c = app.app().canvas();
    const engine::Vec2 from = node.rect().worldCenter();
    const float sx = dx < 0.f ? -1.f : 1.f;
    const float sy = dy < 0.f ? -1.f : 1.f;
    // The threshold step goes the same way as the drag, and vertically as soon as dy isn't zero,
    // so it never adds a reversal.
    const engine::Vec2 begin = dy == 0.f ? from + engine::Vec2{11.f * sx, 0.f} : from + engine::Vec2{0.f, 11.f * sy};
    app.post(engine::InputEvent::pointerDown(c.canvasToScreen(from)));
    app.step(1);
    app.post(engine::InputEvent::pointerMove(c.canvasToScreen(begin)));
    app.step(1);
    // At 60 frames a second, 0.2 s becomes 12 moves and 1/60 s a single one. At least one move is
    // kept so that k can reach 1.
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    for (int i = 1; i <= frames; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(frames);
        app.post(engine::InputEvent::pointerMove(c.canvasToScreen(begin + engine::Vec2{dx * k, dy * k})));
        app.step(1);
    }
    // Lifts at the point of the last move, so the release adds no distance of its own.
    app.post(engine::InputEvent::pointerUp(c.canvasToScreen(begin + engine::Vec2{dx, dy})));
    app.step(1);
}

// A full-width horizontal scroll view whose content is laid out from its right edge.
struct Carousel : ScreenFixture {
    engine::Node* view = nullptr;
    engine::Node* content = nullptr;
    engine::Node* dots = nullptr;

    // Builds a carousel with the given number of pages and snap component T. A negative dotCount
    // leaves the dot row out; zero or more creates one with that many dots, which may differ from
    // the page count on purpose.
    template <typename T>
    T& build(int pages, int dotCount = -1) {
        auto root = std::make_unique<engine::Node>("Carousel");
        root->rect().setAnchors({0.f, 0.5f}, {1.f, 0.5f});
        root->rect().setSizeDelta({0.f, 600.f});
        root->addComponent<engine::Image>();  // takes the raycast
        content = &root->createChild("Content");
        // Anchored and pivoted on the right edge: at x = 0 the content's right end fills the view,
        // and at x = kWidth the stretch one width further left does.
        content->rect().setAnchors({1.f, 0.f}, {1.f, 1.f});
        content->rect().setPivot({1.f, 0.5f});
        content->rect().setSizeDelta({kWidth * pages, 0.f});
        auto& grid = content->addComponent<engine::GridLayoutGroup>();
        // The width of 100 isn't what the carousel ends up with: the first test expects
        // snap.cellSize.x to be kWidth.
        grid.cellSize = {100.f, 600.f};
        for (int i = 0; i < pages; ++i) content->createChild("Page" + std::to_string(i));
        auto& scroll = root->addComponent<engine::ScrollRect>();
        scroll.content = content;
        scroll.vertical = false;
        // Without bounds or inertia the content follows the pointer exactly, and any movement
        // after the release comes from the snap component.
        scroll.movementType = engine::ScrollRect::Movement::Unrestricted;
        scroll.inertia = false;
        T& snap = root->addComponent<T>();
        if (dotCount >= 0) {
            dots = &root->createChild("Dots");
            for (int i = 0; i < dotCount; ++i) dots->createChild("Dot").addComponent<engine::Image>();
            snap.pageSelectionIcons = dots;
            snap.selectedPage = {"ui/circle"};
            snap.unselectedPage = {"ui/pill"};
        }
        // Taken before the move below, after which the screen owns the node and root is empty.
        view = root.get();
        screen->node().addChild(std::move(root));
        app->step(2);
        return snap;
    }
    float x() const { return content->rect().anchoredPosition().x; }
    void settle() { app->advance(1.0); }
};

TEST_F(Carousel, StartsOnPageOneAWidthRightAndSnapsBetweenTheTwoPages) {
    auto& snap = build<ScrollSnapRect>(2);
    EXPECT_EQ(snap.cellIndex, 1);
    EXPECT_FLOAT_EQ(snap.cellSize.x, kWidth);
    EXPECT_FLOAT_EQ(x(), kWidth);
    int completed = 0;
    snap.onLerpComplete.add([&] { ++completed; });
    // Next lowers the index and Prev raises it: from page 1 at 1080 this goes to page 0 at 0.
    snap.SnapToNext();
    settle();
    EXPECT_EQ(snap.cellIndex, 0);
    EXPECT_FLOAT_EQ(x(), 0.f);
    EXPECT_EQ(completed, 1);
    snap.SnapToPrev();
    snap.SnapToPrev();  // clamped: there is no page 2
    settle();
    EXPECT_EQ(snap.cellIndex, 1);
    EXPECT_FLOAT_EQ(x(), kWidth);
}

TEST_F(Carousel, ADragChangesPageAfterItsLengthSpeedAndTheCurrentPage) {
    // On page 0 a slow drag of 0.04 * 1080 = 43.2 units snaps back while 64.8 turns. The flick of
    // 30 units is shorter than both but turns because it takes one frame. On page 1 a slow 21.6
    // units to the left is already enough, so the distance rule depends on the page.
    struct Case {
        const char* what;
        int from;
        float dx;
        float seconds;
        int expected;
    } cases[] = {
        {"page 0, slow 4 % to the right snaps back", 0, 0.04f * kWidth, 1.0f, 0},
        {"page 0, slow 6 % to the right turns", 0, 0.06f * kWidth, 1.0f, 1},
        {"page 0, to the left stays (clamped)", 0, -0.2f * kWidth, 1.0f, 0},
        {"page 0, a short fast flick turns", 0, 30.f, 1.f / 60.f, 1},
        {"page 1, a short drag to the left turns", 1, -0.02f * kWidth, 1.0f, 0},
        {"page 1, a drag to the right stays", 1, 0.02f * kWidth, 1.0f, 1},
    };
    auto& snap = build<ScrollSnapRect>(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the starting page directly, so no case depends on where the previous one ended.
        snap.MoveToIndex(c.from);
        app->step(1);
        dragBy(*app, *view, c.dx, c.seconds);
        settle();
        EXPECT_EQ(snap.cellIndex, c.expected);
        EXPECT_NEAR(x(), kWidth * c.expected, 0.01f);
        // The flag has to be down again once the page has settled, ready for the next drag.
        EXPECT_FALSE(snap.indexChangeTriggered);
    }
}

TEST_F(Carousel, ScrollingAmountCountsWholePagesPlusOnePastTheTrigger) {
    auto& snap = build<ScrollSnapRect>(2);
    snap.MoveToIndex(0);
    // Measured from page 0 at x = 0, by distance whatever the direction. 1.04 widths is one page
    // with 0.04 left over, too little, so 1; 1.06 has 0.06 left over and gives 2; -2.5 gives 2 + 1
    // = 3. The result is never below 1, even at 0.
    struct Case {
        float contentX;
        int amount;
    } cases[] = {{0.f, 1}, {0.03f * kWidth, 1}, {1.04f * kWidth, 1}, {1.06f * kWidth, 2}, {-2.5f * kWidth, 3}};
    for (const Case& c : cases) {
        // No frame runs between placing the content and asking, so nothing can move it first.
        content->rect().setAnchoredPosition({c.contentX, 0.f});
        EXPECT_EQ(snap.CalculateScrollingAmount(), c.amount) << c.contentX;
    }
}

TEST_F(Carousel, ThreePageVariantStartsOnPageTwoAtItsOwnPositionsAndNeverLeavesTheRange) {
    auto& snap = build<ChristmasScrollSnapRect>(3);
    EXPECT_EQ(snap.cellIndex, 2);
    EXPECT_EQ(snap.count, 3);
    EXPECT_FLOAT_EQ(x(), 2.f * kWidth);
    // Pages lie 1.5 widths apart here, at -1080, 540 and 2160, so a position can't be derived as
    // index * kWidth as in the two-page carousel.
    const float positions[] = {-kWidth, 0.5f * kWidth, 2.f * kWidth};
    for (int step = 0; step < 4; ++step) {
        dragBy(*app, *view, -200.f, 0.5f);  // one page per drag, whatever its length
        settle();
        // From page 2 the four drags give 1, 0, 0, 0; the way back gives 1, 2, 2, 2.
        const int expected = std::max(0, 1 - step);
        EXPECT_EQ(snap.cellIndex, expected);
        EXPECT_NEAR(x(), positions[expected], 0.01f);
    }
    for (int step = 0; step < 4; ++step) {
        dragBy(*app, *view, 200.f, 0.5f);
        settle();
        EXPECT_EQ(snap.cellIndex, std::min(2, step + 1));
    }
    // An index past the end leaves the carousel on its last page.
    snap.SnapToIndex(7);
    EXPECT_EQ(snap.cellIndex, 2);
}

TEST_F(Carousel, DotsMarkTheCurrentPageAndAMismatchedRowIsHiddenWithAWarning) {
    {
        auto& snap = build<ScrollSnapRect>(2, 2);
        ASSERT_TRUE(snap.showPageSelection);
        auto dot = [&](int i) {
            return dots->child(static_cast<std::size_t>(i)).getComponent<engine::Image>()->sprite().path;
        };
        // The dots use the same index as cellIndex, so the starting page 1 lights the second dot.
        EXPECT_EQ(dot(1), "ui/circle");
        snap.SnapToNext();
        settle();
        EXPECT_EQ(dot(0), "ui/circle");
        EXPECT_EQ(dot(1), "ui/pill");
        // The first carousel is removed and a frame run before build points view, content and dots
        // at another one.
        view->destroy();
        app->step(1);
    }
    // Capturing has to begin before build, because the warning is logged while the carousel starts
    // up.
    engine::LogCapture log;
    auto& snap = build<ScrollSnapRect>(2, 3);
    EXPECT_FALSE(snap.showPageSelection);
    EXPECT_TRUE(log.contains("Different count of pages and selection icons - will not show page selection"));
}

struct Pager : ScreenFixture {
    engine::Node* view = nullptr;
    engine::Node* container = nullptr;
    ScrollSnapRectManyObj* pager = nullptr;

    void SetUp() override {
        // Has to come first: it provides the screen and app used below.
        ScreenFixture::SetUp();
        auto root = std::make_unique<engine::Node>("Pager");
        // The view is as wide as one page, so neighbouring pages are 300 units apart.
        root->rect().setSizeDelta({300.f, 300.f});
        root->addComponent<engine::Image>();
        container = &root->createChild("Container");
        for (int i = 0; i < 5; ++i)
            container->createChild("Page" + std::to_string(i)).rect().setSizeDelta({300.f, 300.f});
        auto& scroll = root->addComponent<engine::ScrollRect>();
        scroll.content = container;
        scroll.vertical = false;
        scroll.inertia = false;
        scroll.movementType = engine::ScrollRect::Movement::Unrestricted;
        pager = &root->addComponent<ScrollSnapRectManyObj>();
        view = root.get();
        screen->node().addChild(std::move(root));
        app->step(2);
    }
};

TEST_F(Pager, PlacesFivePagesAndAQuickFlickMovesOnePageOtherwiseTheNearestWins) {
    EXPECT_EQ(pager->_pageCount, 5);
    EXPECT_EQ(pager->_currentPage, 0);
    EXPECT_FLOAT_EQ(container->rect().anchoredPosition().x, 600.f);  // shows page 0 at x = -600
    EXPECT_FLOAT_EQ(container->child(4).rect().anchoredPosition().x, 600.f);
    // Cases run in sequence, each starting where the last one settled; the container rests at 600,
    // 300, 0, -300 and -600 for pages 0 to 4. From 600, 150 units left reaches 450, midway, and
    // the speed decides for page 1. From 300 the slower drag reaches 150, midway between pages 1
    // and 2, and the lower index wins. After the flick back to page 0, 620 units reach -20,
    // nearest to page 2 at 0.
    struct Case {
        const char* what;
        float dx;
        float seconds;
        int expected;
    } cases[] = {
        {"150 units in 0.2 s moves one page", -150.f, 0.2f, 1},
        {"150 units in 0.5 s settles on the nearest (the first of two equals)", -150.f, 0.5f, 1},
        {"back 150 units quickly", 150.f, 0.2f, 0},
        {"a flick longer than a page settles on the nearest", -620.f, 0.2f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dragBy(*app, *view, c.dx, c.seconds);
        app->advance(2.0);
        EXPECT_EQ(pager->_currentPage, c.expected);
        // The movement must have ended, not just come close, as the position is then compared with
        // the stored page position.
        EXPECT_FALSE(pager->_lerp);
        EXPECT_FLOAT_EQ(container->rect().anchoredPosition().x,
                        pager->_pagePositions[static_cast<std::size_t>(c.expected)].x);
    }
    // Starts on page 2 and runs no frame between calls, so each one counts from the page already
    // chosen and not from where the container is: 3, 4, then 4 again.
    pager->NextScreen();
    pager->NextScreen();
    pager->NextScreen();  // clamped to the last page
    app->advance(2.0);
    EXPECT_EQ(pager->_currentPage, 4);
}

}  // namespace
}  // namespace orvanel::test
