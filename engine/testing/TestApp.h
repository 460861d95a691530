#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {
class ScriptedTransport;
}

namespace engine::testing {

struct TestAppOptions {
    Vec2 screenSize{1080.f, 1920.f};
    double frameStep = 1.0 / 60.0;  // simulated seconds per frame
    float fixedRate = 50.f;
};

// The real frame loop on simulated time, for tests. Input goes through the same raw event queue
// as the window's (engine_ui's input stage turns it into widget events), so taps hit what a
// player would hit: the topmost node under the point.
//
//     TestApp app;
//     auto& screen = app.openScreen<TestScreen>();
//     app.step(1);
//     app.tap(app.find("PlaySoloGame"));
//     app.stepUntil([&] { return SceneManager::activeSceneName() == "StartSoloScene"; });
//
// Finding a missing node records a test failure and returns a detached placeholder node, so the
// test goes on and reports everything. Only one TestApp (and App) at a time.
class TestApp {
public:
    explicit TestApp(TestAppOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    App& app() { return *app_; }

    // Runs `frames` frames.
    void step(int frames = 1);
    // Runs frames until simulated time has moved by at least `seconds` (at least one frame).
    void advance(double seconds);
    // Runs frames until pred() holds (checked before each frame); false (and a failure recorded
    // with `what`) if it still does not after maxFrames.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames = 600, std::string_view what = {});
    // Runs frames until nothing is in flight: no HTTP request, no queued scene change, no async
    // resource load, no main-thread task, no routine waiting on a request or async operation.
    // Timed waits do not count. Records a failure if still busy after maxFrames.
    bool stepUntilIdle(int maxFrames = 600);
    bool isIdle() const;

    // A screen made by code: a new scene (single load, applied now) with one full-canvas node
    // named `name` carrying T.
    template <typename T>
    T& openScreen(std::string name = "TestScreen") {
        Scene& s = SceneManager::createScene(name, LoadMode::Single);
        Node& root = s.createRoot(name);
        root.rect().applyAnchorPreset("stretch");
        root.rect().setSizeDelta({0, 0});
        return root.addComponent<T>();
    }
    // Loads a registered scene now (outside the queue).
    Scene& loadScene(std::string_view name);

    // Name: the first active node of that name, searched from the top: the persistent scene,
    // then loaded scenes top to bottom; within a scene later children first (what is drawn on
    // top), a node before its descendants. Path "A/B/C": A found that way, then down through
    // children (active or not).
    Node& find(std::string_view nameOrPath);
    Node* tryFind(std::string_view nameOrPath) const;
    bool exists(std::string_view nameOrPath) const { return tryFind(nameOrPath) != nullptr; }

    // The node's centre in screen pixels (RectTransform + CanvasScaler).
    Vec2 screenPoint(const Node& node) const;

    // Pointer down and up at the node's centre, then one frame.
    void tap(const Node& node);
    void tap(std::string_view nameOrPath) { tap(find(nameOrPath)); }
    // Pointer down at the centre, moves every frame over `seconds` to centre + (dx, dy) canvas
    // units (y up), pointer up, one more frame.
    void drag(const Node& node, float dx, float dy, float seconds = 0.25f);
    // Taps the field to focus it, selects its whole text and types `text` (replacing it), one frame.
    void typeText(const Node& node, std::string_view text);
    // The back key (Escape), then one frame.
    void pressBack();
    // Queues a raw event for the next frame.
    void post(InputEvent event) { app_->postEvent(std::move(event)); }

    // The text shown by the first TextLike component on the node or under it ("" if none).
    std::string readText(const Node& node) const;
    std::string readText(std::string_view nameOrPath) { return readText(find(nameOrPath)); }
    // Active in hierarchy, world alpha above 0, and its rectangle overlaps the screen.
    bool isVisible(const Node& node) const;

    // Installs a ScriptedTransport as the HTTP transport (first call) and returns it. The real
    // transport comes back when the TestApp ends.
    ScriptedTransport& transport();

private:
    std::unique_ptr<App> app_;
    std::shared_ptr<ScriptedTransport> transport_;
    std::unique_ptr<Node> placeholder_;
};

}  // namespace engine::testing
