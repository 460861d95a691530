// The language menu, the loading overlay and the popup scale animation.
#include <gtest/gtest.h>

#include <memory>

#include "client/localization/Localization.h"
#include "client/ui/LoadingUIControl.h"
#include "client/ui/PopupAnimation.h"
#include "client/ui/TableText.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Dropdown.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/ui/UiTestSupport.h"

namespace orvanel::test {
namespace {

using CGLocalization::Localization;

// Builds a small menu by hand, with button, note and option groups, a language dropdown, a loading
// overlay and a drifting background, and steps the app so the tests can observe it. Choices in the
// dropdown go through to the shared Localization object, and the overlay's finish event brings the
// menu groups back. Table-driven labels and the popup scale animation are tested on the same kind
// of screen. Node pointers kept here do not own anything; the screen's tree does.
struct Menu : ScreenFixture {
    MenuUIControl* menu = nullptr;
    LoadingUIControl* loading = nullptr;
    engine::CanvasGroup *buttons = nullptr, *note = nullptr, *options = nullptr;
    engine::Dropdown* dropdown = nullptr;
    engine::Image* bar = nullptr;
    engine::Text* message = nullptr;

    void SetUp() override {
        // Comes first, as it creates the app and the screen that the menu is attached to below.
        ScreenFixture::SetUp();
        // Set before the menu exists, so the dropdown has to pick up a language that is not the
        // first in its list.
        Localization::Instance()->ChangeLanguage("French");
        auto root = std::make_unique<engine::Node>("Menu");
        // Captures root by reference, so it can be used only until root is moved into the screen
        // below.
        auto group = [&](const char* name) { return &root->createChild(name).addComponent<engine::CanvasGroup>(); };
        buttons = group("Buttons");
        note = group("Note");
        options = group("Options");
        engine::Node& overlay = root->createChild("Loading");
        overlay.addComponent<engine::CanvasGroup>().setAlpha(0.f);
        bar = &overlay.createChild("Bar").addComponent<engine::Image>();
        message = &overlay.createChild("Message").addComponent<engine::Text>();
        loading = &overlay.addComponent<LoadingUIControl>();
        loading->m_imageFillbar = bar;
        loading->m_textMessage = message;
        loading->m_messagesKeys = {1286, 1287, 1288};
        engine::Node& lang = root->createChild("Languages");
        lang.addComponent<engine::Image>();
        dropdown = &lang.addComponent<engine::Dropdown>();
        // A leftover entry that the menu must replace, not append to; the first test compares the
        // complete list.
        dropdown->options = {"stale"};
        engine::Node& bg = root->createChild("BackgroundFx");
        menu = &root->addComponent<MenuUIControl>();
        menu->m_backgroundImageFx = &bg.addComponent<engine::Image>();
        menu->m_optionLangDropDown = dropdown;
        menu->m_loadingUIControl = loading;
        menu->m_buttonsCanvas = buttons;
        menu->m_noteVersionCanvas = note;
        menu->m_optionsCanvas = options;
        // Attached once all fields are wired, so the components find their references when they
        // first run. The move hands over ownership but leaves the nodes where they are, so the
        // saved pointers stay valid.
        screen->node().addChild(std::move(root));
        app->step(1);
    }
    void TearDown() override {
        // Localization is a singleton that outlives the fixture, so French would otherwise leak
        // into later tests.
        Localization::Instance()->ChangeLanguage("English");
        ScreenFixture::TearDown();
    }
};

TEST_F(Menu, ListsTheTablesLanguagesShowsTheCurrentOneAndSwitchesOnChoice) {
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"English", "French"}));
    // Index 1 is French, the language chosen in SetUp.
    EXPECT_EQ(dropdown->value(), 1);
    // No frame is stepped afterwards: the change of value has to reach Localization within this
    // call.
    dropdown->setValue(0);
    EXPECT_EQ(Localization::Instance()->currentLanguageName(), "English");
}

TEST_F(Menu, LoadingHidesTheMenuFillsInSeventeenSecondsThenComesBack) {
    menu->ShowLoading(true);
    EXPECT_FLOAT_EQ(buttons->alpha(), 0.f);
    EXPECT_FLOAT_EQ(note->alpha(), 0.f);
    EXPECT_FLOAT_EQ(options->alpha(), 0.f);
    EXPECT_FLOAT_EQ(loading->m_canvasgroup->alpha(), 1.f);
    // The overlay may show any of its three messages, so the test accepts each of them, looked up
    // in the current language.
    const std::string shown = message->getText();
    EXPECT_TRUE(shown == Localization::Instance()->GetString(1286) ||
                shown == Localization::Instance()->GetString(1287) ||
                shown == Localization::Instance()->GetString(1288))
        << shown;
    EXPECT_NEAR(bar->fillAmount(), 0.06f, 1e-6f);  // the first step comes at once

    int finished = 0;
    // Added after loading has begun, so it counts just the end of the run: none at 16.5 s, one by
    // 17.5 s.
    loading->EventFinishLoading.add([&] { ++finished; });
    app->advance(16.5);
    EXPECT_EQ(finished, 0);
    // With every step at 0.06, sixteen would give 0.96, so full is reached no earlier than the
    // seventeenth.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.f);  // the 17th step, at 16 s
    app->advance(1.0);
    EXPECT_EQ(finished, 1);
    // The finished overlay hands back to the menu; the options stay hidden.
    EXPECT_FLOAT_EQ(buttons->alpha(), 1.f);
    EXPECT_FLOAT_EQ(note->alpha(), 1.f);
    EXPECT_FLOAT_EQ(options->alpha(), 0.f);
    EXPECT_FLOAT_EQ(loading->m_canvasgroup->alpha(), 0.f);
}

TEST_F(Menu, BackgroundDriftsAtTenUnitsPerSecondTowardsItsTarget) {
    // The fixture never assigns this pointer; the menu has to fill it itself before the test body
    // runs.
    engine::RectTransform& r = *menu->m_backgroundImageFxRectTransform;
    const engine::Vec2 target{60.f, 80.f};
    menu->m_offsetBackgroundFxPosition = target;
    // The upper-right corner relative to the anchor: position plus the part of the size beyond the
    // pivot. With a pivot of 0.5 and a size of 100, that is the position plus 50.
    const engine::Vec2 upperRight =
        r.anchoredPosition() + engine::Vec2::scale(r.sizeDelta(), engine::Vec2{1, 1} - r.pivot());
    const engine::Vec2 start = MenuUIControl::offsetMin(r);
    app->advance(1.0);
    const engine::Vec2 moved = MenuUIControl::offsetMin(r) - start;
    // The slack of 0.3 is under two frames of movement, as one frame of 1/60 s moves about 0.17.
    EXPECT_NEAR(moved.length(), 10.f, 0.3f);
    const engine::Vec2 way = target - start;  // straight towards the target
    // Equal x to y ratios mean the movement lies on the line to the target, whatever its length.
    EXPECT_NEAR(moved.x / moved.y, way.x / way.y, 1e-3f);
    // Only the lower-left corner moves.
    EXPECT_NEAR((r.anchoredPosition() + engine::Vec2::scale(r.sizeDelta(), engine::Vec2{1, 1} - r.pivot())).x,
                upperRight.x, 1e-3f);
}

TEST_F(Menu, TableTextsFollowTheLanguageAndKeepTheirTextForAMissingKey) {
    // The key is assigned after the component was added, so the table lookup has to wait for the
    // step below.
    auto label = [&](const char* name, int key) -> engine::Text& {
        engine::Node& n = screen->node().createChild(name);
        auto& t = n.addComponent<engine::Text>();
        t.setText("layout text");
        n.addComponent<TableText>().key = key;
        return t;
    };
    engine::Text& ok = label("Ok", 1279);
    engine::Text& sent = label("Sent", 1245);
    // In place before the step in which the missing key is looked up, so that the message about it
    // is caught.
    engine::LogCapture log;
    engine::Text& missing = label("Missing", 999999);
    app->step(1);
    EXPECT_EQ(sent.getText(), "Ta question a bien été envoyée. Merci !");
    EXPECT_EQ(ok.getText(), "OK");
    EXPECT_EQ(missing.getText(), "layout text");
    EXPECT_TRUE(log.contains("999999"));
    Localization::Instance()->ChangeLanguage("English");
    // Read without a step in between, so labels must refresh inside ChangeLanguage. This label
    // proves the switch, because the other one reads OK in both languages.
    EXPECT_EQ(sent.getText(), "Your question has been sent. Thank you!");
    sent.node().destroy();
    // Lets the destroyed node go before the next language change; the sent reference must not be
    // used from here on.
    app->step(1);
    Localization::Instance()->ChangeLanguage("French");  // a destroyed label is not called
    EXPECT_EQ(ok.getText(), "OK");
}

TEST_F(ScreenFixture, PopupAnimationScalesInAfterItsDelayAndOutBeforeDestroying) {
    // Configured while detached, so that the delay and duration are already set when the node
    // joins the live tree.
    auto detached = std::make_unique<engine::Node>("Card");
    auto& anim = detached->addComponent<PopupAnimation>();
    anim.duration = 0.2f;
    anim.delay = 0.1f;
    anim.outType = engine::Ease::Linear;
    int completed = 0;
    anim.onCompleteCallback.add([&] { ++completed; });
    engine::Node& card = screen->node().addChild(std::move(detached));
    // No frame has run yet: the card must be at zero scale as soon as it is attached, or it would
    // flash at full size.
    EXPECT_EQ(card.rect().localScale(), (engine::Vec2{0, 0}));
    app->advance(0.08);
    EXPECT_EQ(card.rect().localScale(), (engine::Vec2{0, 0}));
    // 0.38 s in total, past the 0.1 s delay plus the 0.2 s duration, which end at 0.3 s.
    app->advance(0.3);
    EXPECT_EQ(card.rect().localScale(), (engine::Vec2{1, 1}));
    EXPECT_EQ(completed, 1);

    anim.onClose();
    app->advance(0.1);
    EXPECT_FALSE(card.isDestroyed());
    // Halfway through the 0.2 s closing scale. The linear ease keeps this below 1, where an
    // overshooting curve might not.
    EXPECT_LT(card.rect().localScale().x, 1.f);
    app->advance(0.2);
    // Searched by name, because the card reference may no longer point to a live node.
    EXPECT_EQ(screen->node().findChild("Card"), nullptr);
}

}  // namespace
}  // namespace orvanel::test
