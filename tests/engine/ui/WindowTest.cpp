// The window path with SDL's dummy video driver: SDL events become the App's raw events.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// Both the video driver hint and the window option have to be in place before a TestApp exists, so
// SetUp sets them and each test body creates its own app afterwards. TearDown puts default options
// back, because setDefaults outlives the test and a later one would otherwise open a window too.
struct WindowUi : ::testing::Test {
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        UiOptions o;
        o.window = true;
        UiSystem::setDefaults(o);
    }
    void TearDown() override { UiSystem::setDefaults({}); }
};

// SDL_Event is a union, so the type decides which member gets the position. Anything other than
// SDL_MOUSEMOTION is filled in as a left button event.
void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

TEST_F(WindowUi, MouseKeysAndTextArriveThroughTheWindow) {
    TestApp app({.screenSize = {540, 960}});
    UiSystem& ui = UiSystem::get();
    if (ui.renderer()->kind() != Renderer::Kind::Window) GTEST_SKIP() << "no window with this SDL build";
    Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
        "children": [{"name": "Go", "rect": {"size": [400, 200]}, "components": [{"type": "Image"}, {"type": "Button"}]},
                     {"name": "Field", "rect": {"anchor": "bottom", "pos": [0, 200], "size": [600, 120]},
                      "components": [{"type": "Image"}, {"type": "InputField"}],
                      "children": [{"name": "Value", "components": [{"type": "Text"}]}]}]})");
    int clicks = 0, backs = 0;
    root.findChild("Go")->getComponent<Button>()->onClick.add([&] { ++clicks; });
    ui.backPressed().add([&] { ++backs; });
    app.step(2);
    int w = 0, h = 0;
    ASSERT_TRUE(ui.renderer()->windowSize(w, h));
    // The button is at the centre of the window, whatever its size in points.
    push(SDL_MOUSEBUTTONDOWN, w / 2, h / 2);
    push(SDL_MOUSEBUTTONUP, w / 2, h / 2);
    app.step(1);
    EXPECT_EQ(clicks, 1);

    // SDL_PushEvent copies the event into the queue, so this one variable is reused below for the
    // Return key with just its keysym changed.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    app.step(1);
    EXPECT_EQ(backs, 1);

    auto* field = root.findChild("Field")->getComponent<InputField>();
    field->activateInputField();
    EXPECT_TRUE(ui.textInputOn());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ça", sizeof text.text.text);
    SDL_PushEvent(&text);
    // Text and Return are handled in the same step, in queue order. The text must come first,
    // since Return ends the editing and the field is expected to have lost focus.
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    app.step(1);
    EXPECT_EQ(field->text(), "ça");
    EXPECT_FALSE(field->isFocused());

    // Frames are drawn and shown in a window.
    app.step(1);
    EXPECT_GT(ui.stats().drawnGraphics, 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.step(1);
    EXPECT_TRUE(app.app().quitRequested());
}

}  // namespace
}  // namespace engine
