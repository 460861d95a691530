// Frames in which nothing was marked changed are skipped without recording them. The check that
// guards it: with checkUnchanged, every skipped frame is recorded anyway and compared with the
// last one drawn, so a change some setter forgot to mark shows up as a counted, logged difference.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Redraw.h"
#include "engine/core/Tween.h"
#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// Draws with its own field and marks nothing when it changes: the setter that forgot.
class ForgetfulSquare : public Graphic {
public:
    Color shown = Color::rgba8(255, 0, 0);
    void draw(DrawContext& ctx) override {
        ctx.mesh.clear();
        ctx.mesh.quad(ctx.toPixels, rect().rect(), {}, shown);
        ctx.mesh.draw(ctx.renderer, nullptr);
    }
};

struct DrawnFrames : ::testing::Test {
    void use(bool check) {
        UiOptions o;
        o.drawEveryFrame = true;
        o.checkUnchanged = check;
        UiSystem::setDefaults(o);
    }
    void TearDown() override { UiSystem::setDefaults({}); }
};

TEST_F(DrawnFrames, AnUnmarkedChangeIsCaughtByTheCheckAndMissedWithoutIt) {
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "checked" : "not checked");
        use(check);
        TestApp app({.screenSize = {200, 200}});
        Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]}})");
        auto& square = root.addComponent<ForgetfulSquare>();
        app.step(2);
        UiSystem& ui = UiSystem::get();
        EXPECT_EQ(ui.renderer()->pixel(100, 100), (Pixel{255, 0, 0}));
        const int recorded = ui.stats().recordedFrames;
        const int unchanged = ui.stats().unchangedFrames;
        app.step(3);
        EXPECT_EQ(ui.stats().unchangedFrames - unchanged, 3);
        EXPECT_EQ(ui.stats().recordedFrames - recorded, check ? 3 : 0) << "only the check records a skipped frame";

        square.shown = Color::rgba8(0, 0, 255);
        app.step(1);
        // Unchecked, the stale picture stays: what the check is there to find.
        EXPECT_EQ(ui.renderer()->pixel(100, 100), check ? (Pixel{0, 0, 255}) : (Pixel{255, 0, 0}));
        EXPECT_EQ(ui.stats().unmarkedChanges, check ? 1 : 0);
        app.step(2);
        EXPECT_EQ(ui.stats().unmarkedChanges, check ? 1 : 0) << "counted once, then the same as the last drawn";
    }
}

// The widget gallery through every kind of change a screen makes. After each, frames run until
// the screen is at rest; those frames are skipped, and the check compares each of them with the
// last frame drawn.
TEST_F(DrawnFrames, EveryKindOfChangeToTheGalleryRedraws) {
    use(true);
    TestApp app;
    SceneManager::registerLayoutScene("WidgetGallery", "gallery/WidgetGallery");
    app.loadScene("WidgetGallery");
    test::settle(app, 3);
    UiSystem& ui = UiSystem::get();
    auto image = [&](const char* name) { return app.find(name).getComponent<Image>(); };
    auto text = [&](const char* name) { return app.find(name).getComponent<Text>(); };
    Node& iconGrid = app.find("IconGrid");

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a button tapped (its tint, the tap count)", [&] { app.tap("PrimaryButton"); }},
        {"text typed into a field (text and caret)", [&] { app.typeText(app.find("NameField"), "Élodie"); }},
        {"a toggle switched", [&] { app.tap("SoundToggle"); }},
        {"a slider dragged", [&] { app.drag(app.find("VolumeHandle"), -200.f, 0.f); }},
        {"a dropdown opened", [&] { app.tap("LanguageDropdown"); }},
        {"a dropdown item picked (the list destroyed)", [&] { app.tap(app.find("Item1")); }},
        {"a list scrolled", [&] { app.drag(app.find("CityList"), 0.f, 400.f); }},
        {"a fill amount", [&] { image("TimerRingFill")->setFillAmount(0.3f); }},
        {"a colour", [&] { image("ProgressFill")->setColor(Color::rgba8(200, 40, 40)); }},
        {"a sprite swapped", [&] { image("CoinIcon")->setSprite(image("GemIcon")->sprite()); }},
        {"a sprite from bytes", [&] { image("HeartIcon")->setSprite(Sprite::solid()); }},
        {"a text changed", [&] { text("TitleText")->setText("Another title"); }},
        {"a font size", [&] { text("BodyText")->setFontSize(30.f); }},
        {"an alignment", [&] { text("TitleText")->setAlignment(TextAnchor::Right); }},
        {"a node hidden", [&] { iconGrid.setActive(false); }},
        {"a node shown again", [&] { iconGrid.setActive(true); }},
        {"a node's alpha", [&] { app.find("TextCard").setAlpha(0.5f); }},
        {"a graphic disabled", [&] { image("ProgressFill")->setEnabled(false); }},
        {"a node moved", [&] { app.find("GemRing").rect().setAnchoredPosition({-40.f, 10.f}); }},
        {"sibling order", [&] { app.find("GemRing").setAsFirstSibling(); }},
        {"a node created", [&] { app.find("FillsCard").createChild("Extra").addComponent<Image>(); }},
        {"a node destroyed", [&] { app.find("Extra").destroy(); }},
        {"a tween of alpha", [&] { Tween::alpha(app.find("ButtonsCard"), 0.3f, 0.2f); }},
        {"a tween of scale", [&] { Tween::scale(app.find("TimerRing"), {1.3f, 1.3f}, 0.2f); }},
        {"a tween of a colour, each step",
         [&] {
             Tween::value(app.find("ProgressBar"), 0.f, 1.f, 0.2f, [img = image("ProgressBar")](float t) {
                 img->setColor({1.f, t, 0.f, 1.f});
             });
         }},
        {"a routine that writes a text over frames",
         [&] {
             Text* t = text("TapCount");
             t->startRoutine([](Text* t) -> Routine {
                 for (int i = 0; i < 5; ++i) {
                     t->setText("Step " + std::to_string(i));
                     co_await nextFrame();
                 }
             }(t));
         }},
        {"the material's offset", [&] { image("CoinIcon")->editMaterial().mainTextureOffset = {0.25f, 0.f}; }},
        {"the canvas resized", [&] { app.post(InputEvent::resize({900.f, 1600.f})); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = Redraw::version();
        const int recorded = ui.stats().recordedFrames;
        const int unchanged = ui.stats().unchangedFrames;
        c.change();
        // Until ten frames in a row were skipped (tweens and scrolling have ended).
        int resting = 0;
        for (int i = 0; i < 600 && resting < 10; ++i) {
            const int skipped = ui.stats().unchangedFrames;
            app.step(1);
            resting = ui.stats().unchangedFrames > skipped ? resting + 1 : 0;
        }
        EXPECT_NE(Redraw::version(), before) << "the change was marked";
        // The check records every skipped frame too; the rest were drawn.
        EXPECT_GT(ui.stats().recordedFrames - recorded - (ui.stats().unchangedFrames - unchanged), 0) << "and drawn";
        EXPECT_EQ(resting, 10) << "then the screen came to rest";
        EXPECT_EQ(ui.stats().unmarkedChanges, 0);
    }
}

// A screen at rest costs no recording at all once the check is off.
TEST_F(DrawnFrames, AScreenAtRestRecordsNothing) {
    use(false);
    TestApp app;
    SceneManager::registerLayoutScene("WidgetGallery", "gallery/WidgetGallery");
    app.loadScene("WidgetGallery");
    test::settle(app, 3);
    UiSystem& ui = UiSystem::get();
    const int recorded = ui.stats().recordedFrames;
    const std::uint64_t version = Redraw::version();
    app.step(30);
    EXPECT_EQ(ui.stats().recordedFrames, recorded);
    EXPECT_EQ(Redraw::version(), version) << "nothing at rest marks a change";
    // Setting what is already there marks nothing either.
    Image* fill = app.find("TimerRingFill").getComponent<Image>();
    fill->setFillAmount(fill->fillAmount());
    fill->setColor(fill->color());
    app.find("TimerRing").rect().setAnchoredPosition(app.find("TimerRing").rect().anchoredPosition());
    app.find("TimerRing").setActive(true);
    app.step(1);
    EXPECT_EQ(ui.stats().recordedFrames, recorded);
}

}  // namespace
}  // namespace engine
