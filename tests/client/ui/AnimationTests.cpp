// Entrance animations of the game screens.
#include <gtest/gtest.h>

#include <memory>

#include "client/ui/anim/GameAnimations.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "tests/client/ui/UiTestSupport.h"

namespace orvanel::test {
namespace {

using Animations = ScreenFixture;

// Runs the entrance animations on the app's clock and checks their start value, delay, end value
// and completion callback. Some start from a call and need a flag raised around it; others start
// when their node joins the screen. Nodes of the second kind are therefore built detached and
// fully configured before addChild, since settings made later would miss the start.
TEST_F(Animations, AnswersSlideInFromAlternateSidesAfterHalfASecond) {
    engine::Node& gridNode = screen->node().createChild("Grid");
    gridNode.rect().setSizeDelta({1000, 900});
    auto& grid = gridNode.addComponent<engine::GridLayoutGroup>();
    grid.spacing = {24, 24};
    std::vector<AnswersAnimation*> anims;
    std::vector<engine::Node*> boxes;
    int completed = 0;
    for (int i = 0; i < 4; ++i) {
        engine::Node& button = gridNode.createChild("Answer" + std::to_string(i));
        engine::Node& box = button.createChild("Box");
        auto& a = button.addComponent<AnswersAnimation>();
        // All four answers share one grid, so its spacing is common state that the animations
        // change together.
        a.Grid = &grid;
        a.box = &box;
        a.duration = 0.3f;
        a.delay = 2.f;  // overridden: answers always wait 0.5 s
        a.onCompleteCallback.add([&] { ++completed; });
        anims.push_back(&a);
        boxes.push_back(&box);
    }
    const float screenWidth = app->app().screenSize().x;
    for (int i = 0; i < 4; ++i) {
        // What the question view does for each new answer button.
        if (i % 2 == 0) {
            // The flag is needed just during the call, which is why it can be lowered again
            // straight after.
            anims[i]->startAnimLeft = true;
            anims[i]->OnEnableAnimationLeft();
            anims[i]->startAnimLeft = false;
        } else {
            anims[i]->startAnimRight = true;
            anims[i]->OnEnableAnimationRight();
            anims[i]->startAnimRight = false;
        }
        // The call itself puts the box one screen width out, before any frame runs, so an answer
        // never flashes at its final place.
        EXPECT_FLOAT_EQ(boxes[i]->rect().anchoredPosition().x, i % 2 == 0 ? -screenWidth : screenWidth);
    }
    // 0.45 s is still inside the 0.5 s wait, so neither the boxes nor the spacing may have moved.
    app->advance(0.45);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(std::abs(boxes[i]->rect().anchoredPosition().x), screenWidth) << i;
    EXPECT_EQ(grid.spacing, (engine::Vec2{24, 24}));
    // This brings the clock to 0.85 s, past the end at 0.5 + 0.3 = 0.8 s.
    app->advance(0.4);
    // Back where the cell's layout puts its content: no offset from the anchors.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(boxes[i]->rect().anchoredPosition().x, 0.f, 1e-3f) << i;
    EXPECT_EQ(completed, 4);
    EXPECT_EQ(grid.spacing, (engine::Vec2{10, 10}));

    // Without its flag the call does nothing.
    boxes[0]->rect().setLocalPosition({7, 0});
    anims[0]->OnEnableAnimationLeft();
    anims[1]->OnEnableAnimationRight();
    app->advance(1.0);
    EXPECT_FLOAT_EQ(boxes[0]->rect().localPosition().x, 7.f);
    EXPECT_EQ(completed, 4);
}

TEST_F(Animations, PlayerPanelFillsFromTenPercentOnlyWhenAsked) {
    engine::Node& n = screen->node().createChild("PlayerInfo");
    auto& image = n.addComponent<engine::Image>();
    image.setType(engine::ImageType::Filled);
    // Neither the start value 0.1 nor the end value 1, so an animation that ran without its flag
    // would show.
    image.setFillAmount(0.5f);
    auto& a = n.addComponent<PlayerInfoAnimation>();
    a.playerInfo_Background = &image;
    a.duration = 1.f;
    a.inType = engine::Ease::Linear;
    a.OnEnableAnimation();  // startAnim false
    app->step(2);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.5f);

    a.startAnim = true;
    a.OnEnableAnimation();
    a.startAnim = false;
    // One frame of a linear second adds 0.9 / 60 = 0.015 to the starting 0.1, giving about 0.115,
    // within the bounds below.
    app->step(1);
    EXPECT_GE(image.fillAmount(), 0.1f);
    EXPECT_LT(image.fillAmount(), 0.15f);
    app->advance(1.1);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.f);
}

TEST_F(Animations, FadesRunFromTheirStartOpacity) {
    struct Made {
        engine::CanvasGroup* group;
        GameAnimation* anim;
    };
    auto group = [&](const char* name) -> engine::CanvasGroup& {
        return screen->node().createChild(name).addComponent<engine::CanvasGroup>();
    };
    int done = 0;

    // The panel background fades in when the screen asks.
    engine::CanvasGroup& info = group("Info");
    auto& text = info.node().addComponent<TextDisplayAnimations>();
    text.infoBackground = &info;
    text.duration = 0.2f;
    text.onCompleteCallback.add([&] { ++done; });
    text.startAnim = true;
    text.DisplayTextAnimation();
    text.startAnim = false;
    // The start opacity is applied by the call, with no frame in between, so the panel can't show
    // at full strength first.
    EXPECT_FLOAT_EQ(info.alpha(), 0.f);

    // A picture background fades out each time it is shown.
    auto hidden = std::make_unique<engine::Node>("Avatar");
    auto& avatarGroup = hidden->addComponent<engine::CanvasGroup>();
    auto& left = hidden->addComponent<AvatarLeftAnimation>();
    left.background = &avatarGroup;
    left.duration = 0.2f;
    left.onCompleteCallback.add([&] { ++done; });
    // Deliberately not 1: attaching the node must reset the opacity to the fade's own start value.
    avatarGroup.setAlpha(0.3f);
    screen->node().addChild(std::move(hidden));
    EXPECT_FLOAT_EQ(avatarGroup.alpha(), 1.f);

    // Longer than both 0.2 s fades, so each has ended and reported once.
    app->advance(0.25);
    EXPECT_FLOAT_EQ(info.alpha(), 1.f);
    EXPECT_FLOAT_EQ(avatarGroup.alpha(), 0.f);
    EXPECT_EQ(done, 2);
}

TEST_F(Animations, QuestionPopsUpAndVersusPulsesWithoutEnd) {
    auto card = std::make_unique<engine::Node>("Question");
    auto& q = card->addComponent<QuestionAnimation>();
    q.duration = 0.2f;
    q.delay = 0.1f;
    int popped = 0;
    q.onCompleteCallback.add([&] { ++popped; });
    engine::Node& question = screen->node().addChild(std::move(card));
    // Attaching hides the card at once; otherwise it would be visible at full size throughout its
    // delay.
    EXPECT_EQ(question.rect().localScale(), (engine::Vec2{0, 0}));
    app->advance(0.05);
    EXPECT_EQ(question.rect().localScale(), (engine::Vec2{0, 0}));  // still in its delay
    // 0.05 + 0.3 = 0.35 s, past the end of delay and duration at 0.3 s. The scale must then be
    // exactly 1.
    app->advance(0.3);
    EXPECT_EQ(question.rect().localScale(), (engine::Vec2{1, 1}));
    EXPECT_EQ(popped, 1);

    auto symbol = std::make_unique<engine::Node>("Versus");
    auto& v = symbol->addComponent<VersusSymbolAnimation>();
    v.scale = 1.5f;
    v.duration = 0.5f;
    v.inType = engine::Ease::Linear;
    int ends = 0;
    v.onCompleteCallback.add([&] { ++ends; });
    engine::Node& versus = screen->node().addChild(std::move(symbol));
    // Both start outside the expected range of 1 to 1.5, so the first sample replaces them.
    float biggest = 0.f, smallest = 10.f;
    for (int i = 0; i < 180; ++i) {  // three seconds: three pulses
        app->step(1);
        biggest = std::max(biggest, versus.rect().localScale().x);
        smallest = std::min(smallest, versus.rect().localScale().x);
    }
    // A linear rise of 0.5 in 0.5 s moves about 0.017 per frame, so a sampled peak can miss 1.5 by
    // nearly that much; the tolerance allows for it.
    EXPECT_NEAR(biggest, 1.5f, 0.02f);
    EXPECT_NEAR(smallest, 1.f, 0.02f);
    EXPECT_TRUE(v.isPlaying());
    // Each pulse takes 0.5 s up and 0.5 s down, and finishing one isn't completion: the callback
    // stays silent while the loop runs.
    EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace orvanel::test
