// The widget gallery drawn headless and driven by step scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <fmt/core.h>

#include "engine/core/Time.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/Sprite.h"
#include "engine/ui/widgets/Selectable.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// Loads the gallery layout as a scene for each fixture test, then either samples drawn pixels at
// fractions of a node's rectangle or runs step scripts against the scene and checks their status
// and failure text. The script tests share runScript, except the one about screenshots, which
// advances frames itself to look between steps; the parser test needs no app. near rounds a
// colour's float channels to 0-255 and compares each channel on its own, so the default lets all
// three be off by 12 at once.
bool near(Pixel p, Color c, int tolerance = 12) {
    auto ch = [](float v) { return static_cast<int>(v * 255.f + 0.5f); };
    return std::abs(p.r - ch(c.r)) <= tolerance && std::abs(p.g - ch(c.g)) <= tolerance &&
           std::abs(p.b - ch(c.b)) <= tolerance;
}

std::string describe(Pixel p) { return fmt::format("rgb({}, {}, {})", p.r, p.g, p.b); }

// The scene name has to be registered before loadScene can use it, and the layout is settled
// before any test reads positions or pixels.
struct Gallery : ::testing::Test {
    TestApp app;
    Node* root = nullptr;
    void SetUp() override {
        SceneManager::registerLayoutScene("WidgetGallery", "gallery/WidgetGallery");
        app.loadScene("WidgetGallery");
        test::settle(app);
        root = &app.find("WidgetGallery");
    }
    // A point inside a node, by fractions of its rectangle (0,0 top-left), in screen pixels.
    Vec2 at(std::string_view node, float fx, float fy) {
        // Canvas y grows upward while fy counts down from the top, hence the subtraction from
        // yMax. For a node with y 100 and height 200, fy 0.25 gives 300 - 50 = 250.
        const Rect w = app.find(node).rect().worldRect();
        return app.app().canvas().canvasToScreen({w.x + w.width * fx, w.yMax() - w.height * fy});
    }
    // Reads what the renderer already holds and asks for no drawing, so a test must have the
    // wanted picture drawn first.
    Pixel pixel(std::string_view node, float fx, float fy) {
        const Vec2 p = at(node, fx, fy);
        return UiSystem::get().renderer()->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(Gallery, LoadsWithoutLayoutErrors) {
    EXPECT_TRUE(Layout::check("gallery/WidgetGallery").empty());
    for (const char* name : {"PrimaryButton", "NameField", "SoundToggle", "VolumeSlider", "LanguageDropdown",
                             "TimerRing", "CityList", "IconGrid"})
        EXPECT_TRUE(ScriptRunner::isVisible(ScriptRunner::findNode(name))) << name;
}

TEST_F(Gallery, DrawsEveryWidgetInTheLookOfTheGame) {
    const auto png = test::tempPath("engine-ui-gallery.png");
    // No frame runs between this capture and the probes below, so they see the same widget state
    // as the PNG.
    ASSERT_TRUE(UiSystem::get().captureNow(png.string()));
    auto back = Sprite::fromFile(png.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 1080.f);
    EXPECT_EQ(back->height(), 1920.f);
    std::filesystem::remove(png);

    struct Probe {
        const char* node;
        float fx, fy;
        Color expected;
        const char* what;
    };
    const Color gold = Color::rgba8(0xFF, 0xC4, 0x00);
    const Color teal = Color::rgba8(0x2E, 0xC4, 0xB6);
    const Color dark = Color::rgba8(0x0A, 0x1F, 0x3B);
    const Color card = Color::rgba8(0x1D, 0x4E, 0x89);
    // Angles are clockwise from the top. A 65 % fill ends at 234 degrees: the point at (0.93, 0.5)
    // lies at 90 and is filled, the one at (0.3, 0.07) lies near 335 and is not. The 25 %
    // counter-clockwise ring covers 270 to 360, so its upper left is filled and its upper right
    // empty.
    const Probe probes[] = {
        {"PrimaryButton", 0.08f, 0.5f, gold, "primary button face"},
        {"SecondaryButton", 0.08f, 0.5f, teal, "secondary button face"},
        {"NameField", 0.9f, 0.5f, Color::white(), "input field"},
        {"SoundToggleSwitch", 0.12f, 0.5f, teal, "toggle that is on"},
        {"VolumeTrack", 0.2f, 0.5f, gold, "slider fill below the value"},
        {"VolumeTrack", 0.9f, 0.5f, dark, "slider track above the value"},
        {"TimerRingFill", 0.93f, 0.5f, gold, "radial fill, 65 % clockwise from the top: the right side"},
        {"TimerRingFill", 0.3f, 0.07f, dark, "radial fill: the last part before the top is empty"},
        {"GemRingFill", 0.2f, 0.2f, Color::rgba8(0x3D, 0xDC, 0xFF), "radial fill, 25 % counter-clockwise"},
        {"GemRingFill", 0.8f, 0.2f, dark, "radial fill, the other way is empty"},
        {"ProgressBar", 0.5f, 0.35f, gold, "progress bar filled to 70 %"},
        {"ProgressBar", 0.03f, 0.35f, gold, "the fill's rounded end reaches into the track's"},
        {"ProgressBar", 0.85f, 0.5f, dark, "the track past the fill"},
        {"ButtonsCard", 0.5f, 0.05f, card, "card"},
    };
    for (const Probe& p : probes) {
        const Pixel seen = pixel(p.node, p.fx, p.fy);
        EXPECT_TRUE(near(seen, p.expected)) << p.what << ": " << describe(seen);
    }
    // The ground below the cards: the bottom of the background gradient.
    const Pixel ground = UiSystem::get().renderer()->pixel(540, 1915);
    // The tighter tolerance matters: blue at the middle of the gradient is 0x51, 11 below the 0x5C
    // expected here, which the default of 12 would let through.
    EXPECT_TRUE(near(ground, Color::rgba8(0x13, 0x31, 0x5C), 6)) << describe(ground);
    // The disabled button is dimmed, not gold.
    EXPECT_FALSE(near(pixel("DisabledButton", 0.08f, 0.5f), gold, 40));
    // Text is drawn: the title has white pixels, the field's text dark ones.
    int white = 0, ink = 0;
    // About 96 by 16 points over the left half of each node, roughly 1,500 samples. Glyphs cover
    // just part of that area, so the test asks for a modest count instead of colours at exact
    // places.
    for (float fx = 0.02f; fx < 0.5f; fx += 0.005f)
        for (float fy = 0.1f; fy < 0.9f; fy += 0.05f) {
            // The wide tolerances also count glyph pixels that are slightly blended with what lies
            // behind them.
            white += near(pixel("GalleryTitle", fx, fy), Color::white(), 30) ? 1 : 0;
            ink += near(pixel("NameFieldText", fx, fy), Color::rgba8(0x16, 0x32, 0x4F), 40) ? 1 : 0;
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(ink, 10);
    // Rows scrolled out of the list's viewport are clipped away.
    const Rect view = app.find("CityListViewport").rect().worldRect();
    // view.y is the lower edge, so subtracting 30 lands beneath the viewport, where an unclipped
    // row would cover the card's colour.
    const Vec2 below = app.app().canvas().canvasToScreen({view.x + 40.f, view.y - 30.f});
    EXPECT_TRUE(near(UiSystem::get().renderer()->pixel(static_cast<int>(below.x), static_cast<int>(below.y)), card))
        << "the list does not draw past its viewport";
}

// Returns the parse error or the runner's failure text. On a parse error status keeps the caller's
// value, which is why callers start it at -1. quitWhenDone is off so that a test can run several
// scripts on one app.
std::string runScript(TestApp& app, const std::string& text, int& status) {
    std::string error;
    auto script = Script::parse(text, error);
    EXPECT_TRUE(script) << error;
    if (!script) return error;
    ScriptRunner runner(app.app(), std::move(*script), {.quitWhenDone = false});
    status = runner.runToEnd(5000);
    // Checked apart from the status, so a run that stops short of its end fails here whatever
    // status it returned.
    EXPECT_TRUE(runner.finished());
    return runner.failure();
}

// The steps build on each other: two taps and a tap by text bring the count to 3, and the disabled
// button must leave it there. Typing nothing into NameField empties it, which is what brings its
// placeholder back. The list is dragged and then given a second to come to rest before its
// position is read.
TEST_F(Gallery, ScriptTapsTypesAndDrags) {
    // Other builds on the machine run this test at the same time: the name carries the process id.
    const auto shot =
        std::filesystem::temp_directory_path() / ("engine-ui-script-shot-" + std::to_string(::getpid()) + ".png");
    int status = -1;
    const std::string failure = runScript(app, R"(# a walk through the gallery
wait-for PrimaryButton 1
tap PrimaryButton
tap PrimaryButton
expect-text TapCount Taps: 2
tap-text Play
expect-text TapCount Taps: 3
tap DisabledButton
expect-text TapCount Taps: 3
type EmptyField Ünïcode ok
expect-text EmptyField Ünïcode ok
expect-hidden EmptyFieldPlaceholder
type NameField
expect-visible NameFieldPlaceholder
drag VolumeSlider 600 0
expect-text VolumeValue Volume 10
tap MusicToggleSwitch
expect-visible MusicToggleOn
drag CityList 0 600 0.2
wait 1
expect-text ScrollValue Bottom
tap LanguageDropdown
tap Item0
expect-text LanguageLabel English
expect-scene WidgetGallery
back
screenshot )" + shot.string() + "\n",
                                          status);
    EXPECT_EQ(status, 0) << failure;
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);
}

// A screenshot shows the frame before the next step acts: a tap that follows it must not press
// its button in the captured frame.
TEST_F(Gallery, ScreenshotIsTakenBeforeTheNextStepActs) {
    const auto shot =
        std::filesystem::temp_directory_path() / ("engine-ui-shot-order-" + std::to_string(::getpid()) + ".png");
    // The file's existence is the loop's signal, so a leftover from an earlier run would end the
    // loop before the first frame.
    std::filesystem::remove(shot);
    std::string error;
    auto script =
        Script::parse("wait-for PrimaryButton 1\nscreenshot " + shot.string() + "\ntap PrimaryButton\n", error);
    ASSERT_TRUE(script) << error;
    // Constructing the runner is enough to have its steps carried out by the app's frames; the
    // loop below calls nothing but frame().
    ScriptRunner runner(app.app(), std::move(*script), {.quitWhenDone = false});
    auto* button = app.find("PrimaryButton").getComponent<Selectable>();
    ASSERT_NE(button, nullptr);
    // The bound of 100 frames turns a screenshot that never arrives into a failed assertion
    // instead of an endless loop.
    for (int i = 0; i < 100 && !std::filesystem::exists(shot); ++i) {
        app.app().frame();
        // The file is looked for again because the frame just run may have written it. The
        // button's state in that very frame is checked after the loop.
        if (!std::filesystem::exists(shot)) {
            EXPECT_FALSE(button->isPressed()) << "pressed before the capture";
        }
    }
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_FALSE(button->isPressed()) << "the tap after the screenshot pressed its button in the captured frame";
    // Lets the tap left in the script run, to show that it was delayed and not lost.
    runner.runToEnd(100);
    EXPECT_EQ(runner.status(), 0) << runner.failure();
    std::filesystem::remove(shot);
}

// The social sign-in dialog stops game time while it covers the screen; a script's waits go on.
TEST_F(Gallery, WaitsEndWhileGameTimeIsStopped) {
    Time::setTimeScale(0.f);
    int status = -1;
    const std::string failure = runScript(app, "wait 1\nwait-for NoSuchNode 0.5\n", status);
    // The time scale is global, so it is restored before the checks and does not leak into later
    // tests.
    Time::setTimeScale(1.f);
    EXPECT_EQ(status, ScriptRunner::kFailed);
    EXPECT_NE(failure.find("line 2"), std::string::npos) << failure;
}

TEST_F(Gallery, FailedExpectationEndsWithStatusThreeAndNamesTheLine) {
    int status = -1;
    std::string failure =
        runScript(app, "tap PrimaryButton\n\nexpect-text TapCount Taps: 5\ntap PrimaryButton\n", status);
    EXPECT_EQ(status, ScriptRunner::kFailed);
    EXPECT_NE(failure.find("line 3"), std::string::npos) << failure;
    EXPECT_NE(failure.find("saw \"Taps: 1\""), std::string::npos) << failure;
    EXPECT_EQ(app.readText("TapCount"), "Taps: 1") << "the run stops at the failed step";

    // Each further script runs on the same app but counts its own lines from 1.
    failure = runScript(app, "wait-for NoSuchNode 0.5\n", status);
    EXPECT_EQ(status, ScriptRunner::kFailed);
    EXPECT_NE(failure.find("line 1"), std::string::npos);
    failure = runScript(app, "tap-text Nobody shows this\n", status);
    EXPECT_EQ(status, ScriptRunner::kFailed);
    failure = runScript(app, "expect-scene HomeScene\n", status);
    // The message names the scene that is actually loaded, not just the one expected.
    EXPECT_NE(failure.find("WidgetGallery"), std::string::npos) << failure;
    failure = runScript(app, "type PrimaryButton text\n", status);
    EXPECT_EQ(status, ScriptRunner::kFailed);
}

TEST(Script, ParsesStepsAndRejectsBadLines) {
    std::string error;
    auto ok = Script::parse(
        "# comment\n\nwait 0.5 # settle\nwait-for A/B 3\ndrag List 0 -600 0.5\ntype Field  two  words \n"
        "expect-text Title # not a comment\nquit\n",
        error);
    ASSERT_TRUE(ok) << error;
    // Fatal, since the checks below index into steps.
    ASSERT_EQ(ok->steps.size(), 6u);
    EXPECT_EQ(ok->steps[0].seconds, 0.5);
    EXPECT_EQ(ok->steps[1].args[0], "A/B");
    EXPECT_EQ(ok->steps[1].seconds, 3.0);
    EXPECT_EQ(ok->steps[2].delta, (Vec2{0, -600}));
    EXPECT_EQ(ok->steps[3].text, "two  words");
    EXPECT_EQ(ok->steps[4].text, "# not a comment");
    EXPECT_EQ(ok->steps[4].line, 7);

    // Each message is a fragment to be found in the error, not the whole of it. "nan" is listed
    // because common number parsers accept it.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"jump Button", "line 1: unknown step"},
        {"wait", "needs 1 number"},
        {"wait soon", "not a number"},
        {"wait -1", "cannot be negative"},
        {"tap", "needs a node"},
        {"tap A B", "unexpected"},
        {"drag List 10", "needs 2 number"},
        {"tap-text", "needs a text"},
        {"\n\nscreenshot", "line 3: screenshot needs a file"},
        {"wait nan", "not a number"},
    };
    for (const auto& b : bad) {
        // Cleared so that a message left by the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(Script::parse(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.text << " -> " << error;
    }
}

}  // namespace
}  // namespace engine
