#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CanvasScaler.h"
#include "engine/core/Clock.h"
#include "engine/core/InputEvent.h"

namespace engine {

class Scene;
class SceneManager;
struct Runtime;

struct AppConfig {
    Vec2 screenSize{1080.f, 1920.f};  // window (or headless surface) size in pixels
    float fixedRate = 50.f;           // fixed steps per second
    // Null: the real steady clock. A SimulatedClock gives simulated time (tests, fast clock).
    std::shared_ptr<Clock> clock;
    // With the real clock, run() sleeps so that frames start at most this often (0: no limit).
    float targetFrameRate = 60.f;
};

// Points of the frame where other libraries plug in their work (engine_ui: input, layout,
// render). Stages of one point run in the order they were added.
enum class FrameStage {
    BeginFrame,  // first thing of a frame, before input
    Input,       // consumes App::frameEvents()
    Layout,      // after late update: layout groups, size fitters
    Render,      // draw
    EndFrame,    // after end-of-frame routines, before deferred destroys and scene changes
};

// The frame loop and owner of everything that lives in it. One App exists at a time
// (App::current()); Node, Component, SceneManager, Tween and Resources use it implicitly.
//
// One frame, in order:
//   1. BeginFrame stages; time advances (Time::*)
//   2. input: the queued raw events become this frame's batch; the App handles Quit, Resize,
//      Pause and Focus itself (broadcasting onApplicationPause / onApplicationFocus), fills Input,
//      then the Input stages run
//   3. main-thread tasks (engine::MainThread), HTTP poll, async resource completions
//   4. start() of components enabled since the last frame
//   5. fixed steps: fixedUpdate for each whole fixed step of scaled time accumulated
//   6. update, then tweens and animation
//   7. routines resumed (next frame, seconds, until, requests, async operations)
//   8. late update
//   9. Layout stages, 10. Render stages
//  11. end-of-frame routines, EndFrame stages
//  12. deferred destroys, then queued scene loads and unloads
class App {
public:
    explicit App(AppConfig config = {});
    ~App();  // destroys every scene (onDisable / onDestroy run), routines and tweens
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* current();
    static App& get();  // current(), which must exist

    // Runs one frame.
    void frame();
    // Runs frames until quit is requested; returns the exit code. With the real clock it paces
    // frames to targetFrameRate; with a simulated clock it never waits (fast clock).
    int run();
    void requestQuit(int exitCode = 0);
    bool quitRequested() const;
    int exitCode() const;
    bool inFrame() const;

    // Queues a raw event for the next frame's input stage. Main thread only.
    void postEvent(InputEvent event);
    // This frame's raw events (valid during the frame).
    std::span<const InputEvent> frameEvents() const;

    using StageFn = std::function<void(App&)>;
    int addStage(FrameStage stage, std::string name, StageFn fn);
    void removeStage(int id);

    CanvasScaler& canvas();
    const CanvasScaler& canvas() const;
    Vec2 screenSize() const { return canvas().screenSize(); }
    void setScreenSize(Vec2 pixels);  // also what a Resize event does

    Clock& clock();
    // Simulated clock of this app, or nullptr with the real clock.
    SimulatedClock* simulatedClock();

    // Broadcasts to every awake component of every scene.
    void broadcastPause(bool paused);
    void broadcastFocus(bool focused);
    void broadcastQuit();

    // Plugins run on every App right after it is constructed (engine_ui installs its stages this
    // way). Registering the same name twice keeps the first. Existing Apps are not affected.
    static bool addPlugin(std::string name, std::function<void(App&)> install);

    Runtime& runtime() { return *runtime_; }

private:
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace engine
