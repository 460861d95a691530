// Opening, stacking and closing popups over a screen.
#include <gtest/gtest.h>

#include "client/ui/FlatButton.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/Popup.h"
#include "engine/core/Animator.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/media/Audio.h"
#include "engine/ui/widgets/Image.h"
#include "tests/client/ui/UiTestSupport.h"

namespace orvanel::test {
namespace {

using Popups = ScreenFixture;

// Opens popups through a screen and checks its two parallel stacks, currentPopups and
// currentPanels, against the nodes really on the canvas. An opened popup is first placed with a
// dimming panel beneath it, and becomes the screen's current popup when it starts a frame later.
// Closing removes the stack entries at once, while the panel fades out and an animated popup plays
// its closing state before the nodes go. The tests therefore look at the stacks straight after a
// call and step the app before looking at the canvas.
float panelAlpha(engine::Node* panel) { return panel->getComponent<engine::Image>()->color().a; }

TEST_F(Popups, OpenedPopupIsPlacedAboveItsPanelAndStartsOnTheNextFrame) {
    int opened = 0;
    // The callback must run once, when the popup is placed and already knows its screen, though it
    // has not started yet.
    screen->OpenPopup<Popup>("test/PlainPopup", [&](Popup& p) {
        ++opened;
        EXPECT_EQ(p.ParentScreen, screen);
    });
    // The fixture emptied the layout cache, so placing may take some frames; ten is the limit
    // before the wait fails.
    app->stepUntil([&] { return !screen->currentPopups.empty(); }, 10, "popup placed");
    ASSERT_EQ(screen->currentPopups.size(), 1u);
    ASSERT_EQ(screen->currentPanels.size(), 1u);
    EXPECT_EQ(opened, 1);
    engine::Node* popupNode = screen->currentPopups[0];
    engine::Node* panel = screen->currentPanels[0];
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(popupNode->parent(), screen->Canvas);
    // The popup comes later among the siblings, so it lies over its own panel.
    EXPECT_LT(panel->siblingIndex(), popupNode->siblingIndex());
    // The panel covers the whole canvas and swallows input.
    EXPECT_EQ(panel->rect().worldRect().size(), engine::CanvasScaler::currentCanvasSize());
    EXPECT_EQ(screen->popup, nullptr);  // not started yet

    app->step(1);
    EXPECT_EQ(screen->popup, popupNode->getComponent<Popup>());
}

TEST_F(Popups, OnOpenFiresOnTheFirstFrameAndOnCloseFirstInClose) {
    auto handle = screen->OpenPopup<Popup>("test/PlainPopup");
    // Stops at the frame that places the popup. Stepping on would start it, and the OnOpen
    // listener added below would miss its event.
    app->stepUntil([&] { return handle.get() != nullptr; }, 10);
    Popup* p = handle.get();
    ASSERT_NE(p, nullptr);
    std::vector<std::string> seen;
    p->OnOpen.add([&] { seen.push_back("open"); });
    p->OnClose.add([&] {
        // Still on the stacks when OnClose runs.
        seen.push_back(screen->currentPopups.size() == 1 ? "close-before-pop" : "close-after-pop");
    });
    app->step(1);
    // Runs the listeners before it returns, so the order can be checked without another step.
    p->Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "close-before-pop"}));
    EXPECT_TRUE(audio().played("PopupClose"));
}

TEST_F(Popups, ClosingTheTopPopupKeepsTheOneBelowAndItsPanel) {
    screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    screen->OpenPopup<Popup>("test/PlainPopup");
    // Two frames for each popup, one to place it and one to start it, so that the second is the
    // current one below.
    app->step(2);
    ASSERT_EQ(screen->currentPopups.size(), 2u);
    engine::Node* a = screen->currentPopups[0];
    engine::Node* b = screen->currentPopups[1];
    engine::Node* panelA = screen->currentPanels[0];
    engine::Node* panelB = screen->currentPanels[1];
    EXPECT_EQ(screen->popup, b->getComponent<Popup>());

    b->getComponent<Popup>()->Close();
    EXPECT_EQ(screen->currentPopups, std::vector<engine::Node*>{a});
    EXPECT_EQ(screen->currentPanels, std::vector<engine::Node*>{panelA});
    // The popup left underneath does not become current again; the pointer is just cleared.
    EXPECT_EQ(screen->popup, nullptr);
    // Longer than the 0.2 s fade. The stacks were already right above; this checks that the nodes
    // went as well.
    app->advance(0.3);  // B's panel has faded out and gone
    EXPECT_EQ(canvasChildren("Panel"), std::vector<engine::Node*>{panelA});
    EXPECT_EQ(canvasChildren("PlainPopup"), std::vector<engine::Node*>{a});
    (void)panelB;
}

TEST_F(Popups, ClosingTheLowerPopupFirstTakesOnlyItsOwnEntryAndPanel) {
    screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    engine::Node* a = screen->currentPopups[0];
    engine::Node* b = screen->currentPopups[1];
    engine::Node* panelB = screen->currentPanels[1];

    // Close has to find its own entry. If it simply popped the top, b would lose its place and a
    // would stay listed.
    a->getComponent<Popup>()->Close();
    EXPECT_EQ(screen->currentPopups, std::vector<engine::Node*>{b});
    EXPECT_EQ(screen->currentPanels, std::vector<engine::Node*>{panelB});
    app->advance(0.3);
    EXPECT_EQ(canvasChildren("Panel"), std::vector<engine::Node*>{panelB});

    // The plain stack operation still pops the topmost entry.
    screen->ClosePopup();
    EXPECT_TRUE(screen->currentPopups.empty());
    EXPECT_TRUE(screen->currentPanels.empty());
    screen->ClosePopup();  // nothing open: nothing happens
    EXPECT_TRUE(screen->currentPopups.empty());
}

TEST_F(Popups, APopupWithoutAnimatorGoesAtOnceAnAnimatedOneStaysHalfASecond) {
    struct Case {
        const char* layout;
        bool playsClose;
    };
    for (const Case& c : {Case{"test/PlainPopup", false}, Case{"test/AnimatedPopup", true}}) {
        SCOPED_TRACE(c.layout);
        auto handle = screen->OpenPopup<Popup>(c.layout);
        app->step(2);
        Popup* p = handle.get();
        ASSERT_NE(p, nullptr);
        engine::Node* node = &p->node();
        // Copied now, because the node may be freed before the name is used for the last lookup.
        const std::string name = node->name();
        p->Close();
        // The handle lets go at once in both cases, even while an animated popup is still on the
        // canvas.
        EXPECT_EQ(handle.get(), nullptr);
        if (c.playsClose) {
            // p may still be used here, because the node lives on while its closing state plays.
            // In the plain case it must not be touched after the next step.
            ASSERT_NE(p->animator, nullptr);
            EXPECT_EQ(p->animator->currentState(), "Close");
            app->advance(0.45);
            EXPECT_EQ(canvasChildren(name).size(), 1u) << "still shown while \"Close\" plays";
            // 0.55 s since Close, just past the half second.
            app->advance(0.1);
        } else {
            app->step(1);  // the end of the frame frees it
        }
        EXPECT_TRUE(canvasChildren(name).empty());
    }
}

TEST(PopupFades, PanelFadesInTo235Over256AndOutToZeroWithoutALastAssignment) {
    // Declared before the app, so the roots are set when the app is built and are reset after it
    // is gone. The fixture is not used because its SetUp starts an app with default options, and
    // this test needs its own frame step.
    ResourceRoots roots;
    engine::testing::TestAppOptions options;
    options.frameStep = 0.05;  // a quarter of the 0.2 s fade per frame
    engine::testing::TestApp app(options);
    auto& screen = app.openScreen<TestScreen>();
    app.step(1);
    engine::Layout::load("test/PlainPopup");  // cached: placed within the call
    screen.OpenPopup<Popup>("test/PlainPopup");
    ASSERT_EQ(screen.currentPanels.size(), 1u);
    engine::Node* panel = screen.currentPanels[0];
    const float in = BaseScreen::kPanelAlpha;
    // 235 / 256 = 0.91796875, which a float holds exactly.
    EXPECT_FLOAT_EQ(in, 0.91796875f);
    // The first sample is taken before any step, so six samples cover five frames.
    std::vector<float> seen{panelAlpha(panel)};
    for (int i = 0; i < 5; ++i) {
        app.step(1);
        seen.push_back(panelAlpha(panel));
    }
    // t = 0, .25, .5, .75, then t reaches 1 and the routine ends without setting 1 x target.
    const std::vector<float> expected{0.f, 0.25f * in, 0.5f * in, 0.75f * in, 0.75f * in, 0.75f * in};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i;

    screen.currentPopups[0]->getComponent<Popup>()->Close();
    // The fade out starts from the alpha reached, 0.75 x 0.918 = 0.688, not from the full target.
    // The samples are then about 0.688, 0.516, 0.344 and 0.172.
    const float a0 = panelAlpha(panel);
    std::vector<float> out{a0};
    for (int i = 0; i < 3; ++i) {
        app.step(1);
        out.push_back(panelAlpha(panel));
    }
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], a0 * (1.f - 0.25f * i), 1e-5f) << "frame " << i;
    app.step(2);  // t reached 1: the fade completes and the panel goes
    // Looked up by name, as the panel pointer is dead by now.
    EXPECT_EQ(screen.Canvas->findChild("Panel"), nullptr);
}

TEST_F(Popups, MissingLayoutOrOneWithoutPopupPushesNothing) {
    // Two ways to fail: a layout that cannot be found, and one that loads but carries no Popup.
    for (const char* path : {"test/NoSuchPopup", "test/NotAPopup"}) {
        SCOPED_TRACE(path);
        // Made anew for each path, so a message from the first failure cannot satisfy the second.
        engine::LogCapture log;
        auto handle = screen->OpenPopup<Popup>(path);
        app->step(3);
        EXPECT_TRUE(screen->currentPopups.empty());
        EXPECT_TRUE(screen->currentPanels.empty());
        EXPECT_TRUE(canvasChildren("Panel").empty());
        EXPECT_EQ(handle.get(), nullptr);
        // A failed load must end the loading state, or a caller waiting on the handle would never
        // stop.
        EXPECT_FALSE(handle.isLoading());
        EXPECT_TRUE(log.contains(path));
    }
}

TEST_F(Popups, AClosedPopupThatNeverStartedNeverOpens) {
    // Placed within the call (layout cached), closed before its first frame.
    engine::Layout::load("test/PlainPopup");
    auto placed = screen->OpenPopup<Popup>("test/PlainPopup");
    Popup* p = placed.get();
    ASSERT_NE(p, nullptr);
    int opens = 0;
    p->OnOpen.add([&] { ++opens; });
    p->Close();
    EXPECT_TRUE(screen->currentPopups.empty());
    EXPECT_TRUE(screen->currentPanels.empty());
    app->step(2);
    // Two frames have passed in which a popup still waiting to start would have fired OnOpen.
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(screen->popup, nullptr);
    EXPECT_TRUE(canvasChildren("PlainPopup").empty());
    app->advance(0.3);
    EXPECT_TRUE(canvasChildren("Panel").empty());

    // Still loading when closed: nothing is ever placed.
    engine::Layout::clearCache();
    auto loading = screen->OpenPopup<Popup>("test/PlainPopup");
    ASSERT_TRUE(loading.isLoading());
    loading.Close();
    app->step(3);
    EXPECT_TRUE(screen->currentPopups.empty());
    EXPECT_TRUE(canvasChildren("Panel").empty());
    EXPECT_TRUE(canvasChildren("PlainPopup").empty());
}

TEST_F(Popups, ClosingTwiceOrWithoutAScreenIsSafe) {
    auto handle = screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    Popup* first = handle.get();
    ASSERT_NE(first, nullptr);
    first->Close();
    // The pointer is still valid: a popup without an animator is freed at the end of the frame,
    // and no step has run since the first Close.
    first->Close();  // must not pop the other popup's entry
    EXPECT_EQ(screen->currentPopups.size(), 1u);

    // A popup shown with no screen (a layout preview) still closes.
    Popup* orphan = engine::Layout::instantiate("test/PlainPopup", *screen->Canvas)->getComponent<Popup>();
    app->step(1);
    orphan->Close();
    app->step(1);
    EXPECT_EQ(screen->currentPopups.size(), 1u);
}

TEST_F(Popups, PopupDestroyedWithoutCloseLeavesNoEntryBehind) {
    auto handle = screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    // Bypasses Close entirely, so the cleanup of both stacks and the current popup has to come
    // from the destruction itself.
    handle.get()->node().destroy();
    app->step(1);
    EXPECT_TRUE(screen->currentPopups.empty());
    EXPECT_TRUE(screen->currentPanels.empty());
    EXPECT_EQ(screen->popup, nullptr);
}

TEST_F(Popups, ThePanelSwallowsTapsMeantForTheScreen) {
    engine::Node& under = screen->Canvas->createChild("UnderButton");
    under.rect().setSizeDelta({1000, 1000});
    under.addComponent<engine::Image>();
    auto& button = under.addComponent<FlatButton>();
    int presses = 0;
    button.OnPressedEvent.add([&] { ++presses; });
    app->step(1);
    // A corner of the button that the popup's card will not cover.
    auto tapCorner = [&] {
        app->post(engine::InputEvent::pointerDown({100, 500}));
        app->post(engine::InputEvent::pointerUp({100, 500}));
        app->step(1);
    };
    // Shows first that a tap at this point does reach the button; without it, the unchanged count
    // later would prove nothing.
    tapCorner();
    EXPECT_EQ(presses, 1);

    screen->OpenPopup<Popup>("test/PlainPopup");
    app->step(2);
    tapCorner();
    EXPECT_EQ(presses, 1);
}

TEST_F(Popups, LoadPopupTurnsFiveDegreesEachFrame) {
    auto handle = screen->OpenPopup<LoadPopup>("popup/LoadPopup");
    app->step(2);
    ASSERT_NE(handle.get(), nullptr);
    auto* popup = dynamic_cast<LoadPopup*>(handle.get());
    // The layout must carry this exact kind of popup, or the load node below could not be read.
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->load, nullptr);
    // The node has already turned while the popup was opening, so the difference is measured: 3
    // frames x 5 degrees = 15.
    const float before = popup->load->rect().rotationZ();
    app->step(3);
    EXPECT_NEAR(popup->load->rect().rotationZ() - before, 15.f, 1e-3f);
}

TEST_F(Popups, ConfirmPopupClosesFromItsOkButtonWithItsCloseAnimation) {
    auto handle = screen->OpenPopup<ConfirmPopupScript>("popup/ConfirmPopup");
    app->advance(0.5);  // placed, started, scaled in
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_EQ(screen->popup, handle.get());
    auto* confirm = dynamic_cast<ConfirmPopupScript*>(handle.get());
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->okButton, nullptr);
    app->tap(*confirm->okButton);
    // The tap must empty the stack right away, although the node stays on the canvas for its
    // closing animation.
    EXPECT_TRUE(screen->currentPopups.empty());
    EXPECT_TRUE(app->exists("ConfirmPopup"));  // plays "Close" for half a second
    app->advance(0.55);
    EXPECT_FALSE(app->exists("ConfirmPopup"));
}

}  // namespace
}  // namespace orvanel::test
