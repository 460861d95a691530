/*
 * Runs the engine's main loop and the life of its components. App is the public face; Runtime
 * holds the queues, tick lists and clock. frame() passes through fixed phases: time, input, tasks,
 * starts, fixed steps, updates, tweens, routines, late updates, layout, rendering and destruction.
 * A component is awakened, enabled, started at the next start phase and only then ticked. Removal
 * is deferred: lists get holes and nodes wait in queues, so hooks can change the tree while it is
 * being walked.
 */
#include "engine/core/App.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/core/Animator.h"  // core components register with the App
#include "engine/core/Input.h"
#include "engine/core/Redraw.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"

namespace engine {

namespace {
Runtime* g_runtime = nullptr;
// Both globals are set by the App constructor and cleared by the destructor of the App that still
// owns them.
App* g_app = nullptr;

struct Plugin {
    std::string name;
    std::function<void(App&)> install;
};
std::vector<Plugin>& plugins() {
    // Built on first use, so addPlugin() also works from static initializers that run before
    // main().
    static std::vector<Plugin> list;
    return list;
}
}  // namespace

// --- clocks and time ---

double SteadyClock::now() {
    using namespace std::chrono;
    // steady_clock never runs backwards, so changing the system's time of day doesn't disturb
    // frame times.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepUntil(double t) {
    const double wait = t - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Time::setFixedRate(float stepsPerSecond) {
    // Zero and negative rates are ignored and keep the current step; a rate of 50 gives 0.02 s.
    if (stepsPerSecond > 0.f) fixedDeltaTime_ = 1.f / stepsPerSecond;
}

void Time::reset() {
    deltaTime_ = unscaledDeltaTime_ = 0.f;
    time_ = unscaledTime_ = realtime_ = fixedTime_ = 0.0;
    frameCount_ = 0;
    timeScale_ = 1.f;
    fixedDeltaTime_ = 0.02f;
    maximumDeltaTime_ = 1.f / 3.f;
}

// --- Runtime ---

Runtime::Runtime(App& a, AppConfig c) : app(a), config(std::move(c)) {
    clock = config.clock ? config.clock : std::make_shared<SteadyClock>();
    // Null for any clock that isn't simulated; frame() and run() use this to choose between
    // stepped and real time.
    simulated = dynamic_cast<SimulatedClock*>(clock.get());
}

Runtime* Runtime::current() { return g_runtime; }

void Runtime::awaken(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    // Set before the hook, so a nested call from inside awake() can't run it a second time.
    c.awoken_ = true;
    c.awake();
}

// Does nothing unless the component is awake, active and not yet enabled. The first time, it
// queues the component for start() and leaves it out of the tick lists; once started, enabling
// again puts it straight back into them.
void Runtime::enable(Component& c) {
    if (c.onEnabledCalled_ || !c.awoken_ || !c.isActiveAndEnabled()) return;
    c.onEnabledCalled_ = true;
    c.onEnable();
    if (!c.onEnabledCalled_ || c.destroyed_) return;  // disabled or destroyed by its own onEnable
    if (!c.started_) {
        if (!c.startQueued_) {
            c.startQueued_ = true;
            startQueue.push_back(&c);
        }
    } else {
        addToLists(c);
    }
}

void Runtime::disable(Component& c) {
    // onDisable() runs only after a matching onEnable(). The flag is cleared before the hook, so
    // disabling again from inside it has no effect.
    if (!c.onEnabledCalled_) return;
    c.onEnabledCalled_ = false;
    removeFromLists(c);
    c.onDisable();
}

// Each component remembers its index in every tick list, with a negative slot meaning it isn't
// there. That prevents double entries and lets removal find the entry without a search.
void Runtime::addToLists(Component& c) {
    auto add = [&](std::vector<Component*>& list, int& slot, unsigned bit) {
        if ((c.tickMask_ & bit) && slot < 0) {
            slot = static_cast<int>(list.size());
            list.push_back(&c);
        }
    };
    add(updateList, c.updateSlot_, Node::TickUpdate);
    add(fixedList, c.fixedSlot_, Node::TickFixedUpdate);
    add(lateList, c.lateSlot_, Node::TickLateUpdate);
}

void Runtime::removeFromLists(Component& c) {
    auto remove = [&](std::vector<Component*>& list, int& slot) {
        if (slot >= 0) {
            // The entry is nulled, not erased: erasing would shift the later components, making
            // their slots wrong and a running loop skip one.
            list[static_cast<std::size_t>(slot)] = nullptr;
            slot = -1;
            listsHaveHoles = true;
        }
    };
    remove(updateList, c.updateSlot_);
    remove(fixedList, c.fixedSlot_);
    remove(lateList, c.lateSlot_);
}

void Runtime::compactLists() {
    // Waits until no tick loop is running, because those loops walk the lists by index up to a
    // size taken beforehand.
    if (!listsHaveHoles || iteratingLists > 0) return;
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            // Moves entries down in order and updates their slots: A, null, C becomes A, C, and
            // the slot of C goes from 2 to 1.
            list[out] = list[i];
            list[out]->*slot = static_cast<int>(out);
            ++out;
        }
        list.resize(out);
    };
    compact(updateList, &Component::updateSlot_);
    compact(fixedList, &Component::fixedSlot_);
    compact(lateList, &Component::lateSlot_);
    listsHaveHoles = false;
}

// Marks the component dead without freeing it. Ticks stop at once and holders of its lifetime
// token see the flag, while onDisable() and onDestroy() wait for runDestroys().
void Runtime::markDestroyed(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    Redraw::mark();
    c.lifetime_->alive = false;
    removeFromLists(c);
    stopAll(c);
}

// Clears the raw pointers kept to a component whose memory is about to go. Queue entries are
// nulled because runStarts() or runDestroys() may be in the middle of an index loop over them.
void Runtime::forget(Component& c) {
    removeFromLists(c);
    for (auto& p : startQueue)
        if (p == &c) p = nullptr;
    for (auto& p : starting)
        if (p == &c) p = nullptr;
    for (auto& p : componentDestroyQueue)
        if (p == &c) p = nullptr;
    for (auto& p : destroyingComponents)
        if (p == &c) p = nullptr;
    while (!c.routines_.empty()) {
        detail::RoutineTask* t = c.routines_.back();
        t->cancelled = true;
        if (t->running) {
            // Freed while its own routine runs (destroy from inside a routine is deferred, so this
            // only happens at teardown); unlink and let the scheduler drop the frames.
            t->owner = nullptr;
            c.routines_.pop_back();
        } else {
            finish(*t);
        }
    }
}

void Runtime::forget(Node& n) {
    std::erase(destroyQueue, &n);
    std::erase(destroying, &n);
    killTweensOn(n);
}

// --- frame ---

void Runtime::runStages(FrameStage s) {
    // The size is read again on each pass and the function is copied before the call, so a stage
    // may add others even if the vector reallocates.
    for (std::size_t i = 0; i < stages.size(); ++i) {
        if (stages[i].stage != s || !stages[i].fn) continue;
        auto fn = stages[i].fn;  // the stage may remove itself
        fn(app);
    }
}

void Runtime::handleEvents() {
    // Presses and releases last one frame and are cleared here. pointerHeld_ isn't, since it spans
    // the frames between down and up.
    Input::backPressed_ = false;
    Input::pointerPressed_ = false;
    Input::pointerReleased_ = false;
    for (const InputEvent& e : frameEvents) {
        switch (e.type) {
            case InputEvent::Type::Quit: quit = true; break;
            case InputEvent::Type::Resize: app.setScreenSize(e.size); break;
            case InputEvent::Type::Pause: app.broadcastPause(e.flag); break;
            case InputEvent::Type::Focus: app.broadcastFocus(e.flag); break;
            case InputEvent::Type::KeyDown:
                if (e.key == Key::Back) Input::backPressed_ = true;
                break;
            case InputEvent::Type::PointerDown:
                Input::pointerPressed_ = true;
                Input::pointerHeld_ = true;
                Input::pointerPosition_ = e.position;
                break;
            case InputEvent::Type::PointerUp:
                Input::pointerReleased_ = true;
                Input::pointerHeld_ = false;
                Input::pointerPosition_ = e.position;
                break;
            case InputEvent::Type::PointerMove: Input::pointerPosition_ = e.position; break;
            case InputEvent::Type::Text: break;
        }
    }
}

void Runtime::runStarts() {
    if (startQueue.empty()) return;
    starting.swap(startQueue);  // components enabled during start() wait for the next frame
    for (std::size_t i = 0; i < starting.size(); ++i) {
        Component* c = starting[i];
        if (!c) continue;  // freed meanwhile (forget() nulls it)
        // Cleared before the checks below, so a component disabled before its start can be queued
        // again when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled() || !c->onEnabledCalled_) continue;
        c->started_ = true;
        c->start();
        // Tested again because start() itself may have disabled or destroyed the component.
        if (c->onEnabledCalled_ && c->isActiveAndEnabled()) addToLists(*c);
    }
    starting.clear();
}

// Turns the frame's time into whole fixed steps and carries the rest over: with a step of 0.02, a
// frame of 0.05 runs two and keeps 0.01. The tiny tolerance stops rounding from delaying a step
// that is due.
void Runtime::runFixed() {
    const double fd = Time::fixedDeltaTime_;
    fixedAccumulator += Time::deltaTime_;
    const float savedDelta = Time::deltaTime_;
    int steps = 0;
    while (fixedAccumulator + 1e-9 >= fd && steps < 8) {
        fixedAccumulator -= fd;
        ++steps;
        Time::fixedTime_ += fd;
        // During a step deltaTime reads as the fixed step, as fixedUpdate() code expects; the
        // frame's own value is put back after the loop.
        Time::deltaTime_ = static_cast<float>(fd);
        ++iteratingLists;
        const std::size_t n = fixedList.size();
        for (std::size_t i = 0; i < n; ++i)
            if (Component* c = fixedList[i]) c->fixedUpdate(static_cast<float>(fd));
        --iteratingLists;
    }
    // A frame of 0.33 s at a step of 0.02 runs 8 steps, or 0.16 s. The other 0.17 s is dropped, so
    // slow frames don't pile up ever more steps.
    if (steps == 8 && fixedAccumulator > fd) fixedAccumulator = 0.0;  // a long stall: drop the backlog
    Time::deltaTime_ = savedDelta;
    compactLists();
}

void Runtime::runUpdate(float dt) {
    ++iteratingLists;
    // The size is taken before the loop, so a component added during this pass gets its first
    // update() in the next frame. One removed meanwhile reads as null.
    const std::size_t n = updateList.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = updateList[i]) c->update(dt);
    --iteratingLists;
    compactLists();
}

void Runtime::runLate(float dt) {
    ++iteratingLists;
    const std::size_t n = lateList.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = lateList[i]) c->lateUpdate(dt);
    --iteratingLists;
    compactLists();
}

// Takes a snapshot so that the application hooks may change the tree while it is worked through.
// It asks for awake, not enabled, so disabled components are told as well.
static std::vector<Component*> collectAwake(Runtime& rt) {
    std::vector<Component*> out;
    auto visit = [&](Node& root) {
        root.forEachInTree([&](Node& n) {
            for (std::size_t i = 0; i < n.componentCount(); ++i) {
                Component& c = n.component(i);
                if (c.isAwake() && !c.isDestroyed()) out.push_back(&c);
            }
        });
    };
    if (rt.persistent) visit(rt.persistent->root());
    for (auto& s : rt.scenes) visit(s->root());
    return out;
}

void Runtime::runDestroys() {
    // Hooks can ask for more destruction, so this repeats until both queues are empty. Single
    // components go before whole nodes in each round.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        destroyingComponents.swap(componentDestroyQueue);
        for (std::size_t i = 0; i < destroyingComponents.size(); ++i) {
            Component* c = destroyingComponents[i];
            if (!c) continue;
            if (c->onEnabledCalled_) disable(*c);
            if (c->awoken_ && !c->destroyHooked_) {
                c->destroyHooked_ = true;
                c->onDestroy();
            }
            if (!destroyingComponents[i]) continue;  // freed by a hook
            destroyingComponents[i] = nullptr;
            auto& v = c->node().components_;
            auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        destroyingComponents.clear();
        destroying.swap(destroyQueue);
        // Reversed and then taken from the back, which keeps the order of the requests. Reading
        // only the back also lets forget() erase a node from this list while the loop runs.
        std::reverse(destroying.begin(), destroying.end());
        while (!destroying.empty()) {
            Node* n = destroying.back();
            destroying.pop_back();
            destroyNodeNow(*n);
        }
    }
}

// All onDisable() and onDestroy() hooks in the tree run before any node is freed, so they can
// still reach their parents, children and neighbours.
void Runtime::destroyNodeNow(Node& n) {
    n.markDestroyed();
    n.forEachInTree([&](Node& x) {
        for (std::size_t i = 0; i < x.components_.size(); ++i) {
            Component& c = *x.components_[i];
            if (c.onEnabledCalled_) disable(c);
            // onDestroy() runs at most once, even when a component was queued by itself and its
            // node is destroyed too.
            if (c.awoken_ && !c.destroyHooked_) {
                c.destroyHooked_ = true;
                c.onDestroy();
            }
        }
    });
    n.forEachInTree([](Node& x) { x.activeInHierarchy_ = false; });
    if (Node* p = n.parent_) {
        auto& v = p->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& c) { return c.get() == &n; });
        if (it != v.end()) {
            // Ownership is taken out first, so the node has already left its parent's list when
            // the destructors run.
            std::unique_ptr<Node> owned = std::move(*it);
            v.erase(it);
            RectTransform::invalidateAll();
            owned.reset();
        }
    }
}

void Runtime::destroyAllScenes() {
    runDestroys();
    auto clearScene = [&](Scene& s) {
        Node& root = s.root();
        while (root.childCount() > 0) destroyNodeNow(root.child(root.childCount() - 1));
    };
    // Scenes go in reverse order of the list and the persistent one last, so objects in ordinary
    // scenes can still use the persistent ones in their hooks. Tasks and tweens are cleared after
    // that, because onDestroy() hooks may still kill their own.
    while (!scenes.empty()) {
        clearScene(*scenes.back());
        runDestroys();
        scenes.pop_back();
    }
    if (persistent) {
        clearScene(*persistent);
        runDestroys();
    }
    persistent.reset();
    for (auto& t : tasks)
        if (!t->dead) finish(*t);
    tasks.clear();
    tweens.clear();
    freeTweens.clear();
    liveTweens = 0;
}

// --- App ---

App::App(AppConfig config) {
    if (g_runtime) Log::error("App: another App is running; the new one becomes current");
    runtime_ = std::make_unique<Runtime>(*this, std::move(config));
    // The globals are set before the plugins install, so their code can already call App::get().
    g_runtime = runtime_.get();
    g_app = this;
    Runtime& rt = *runtime_;
    Time::reset();
    Time::setFixedRate(rt.config.fixedRate);
    Input::backPressed_ = Input::pointerPressed_ = Input::pointerReleased_ = Input::pointerHeld_ = false;
    rt.canvas.isCurrent_ = true;
    rt.canvas.setScreenSize(rt.config.screenSize);
    // lastNow starts here, so the first frame measures its time from the end of this setup rather
    // than from the clock's zero.
    rt.startTime = rt.lastNow = rt.clock->now();
    rt.persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
    // Works on a copy, so a plugin that registers another one while installing doesn't disturb the
    // loop. The newcomer is installed only by Apps created later.
    const auto list = plugins();
    for (const auto& p : list)
        if (p.install) p.install(*this);
}

App::~App() {
    // Scenes are torn down while the globals still point here, so destroy hooks can use
    // App::get().
    runtime_->destroyAllScenes();
    runtime_->stages.clear();
    // If a newer App has taken over, its globals are left alone.
    if (g_runtime == runtime_.get()) {
        g_runtime = nullptr;
        g_app = nullptr;
    }
    runtime_.reset();
    Time::reset();
    CanvasScaler::currentCanvas_ = {1080.f, 1920.f};
    RectTransform::invalidateAll();
}

App* App::current() { return g_app; }

// Ends the process when no App exists; code that may run without one should ask current() and test
// for null.
App& App::get() {
    if (!g_app) {
        Log::error("App::get() without a running App");
        std::abort();
    }
    return *g_app;
}

void App::frame() {
    Runtime& rt = *runtime_;
    if (rt.inFrame) {
        Log::error("App::frame() called from inside a frame");
        return;
    }
    rt.inFrame = true;

    // Scene changes asked for between frames.
    rt.phase = FramePhase::Destroy;
    rt.applySceneOps();
    rt.runDestroys();

    rt.phase = FramePhase::Begin;
    rt.runStages(FrameStage::BeginFrame);

    // A simulated clock moves by one set step per frame, however long the frame really takes.
    if (rt.simulated) rt.simulated->advance(rt.simulated->frameStep());
    const double now = rt.clock->now();
    double udt = now - rt.lastNow;
    rt.lastNow = now;
    // Time going backwards counts as 0 and a long pause is cut to the maximum, 1/3 s by default.
    // Only realtime_ below keeps the full span.
    if (udt < 0) udt = 0;
    if (udt > Time::maximumDeltaTime_) udt = Time::maximumDeltaTime_;
    Time::unscaledDeltaTime_ = static_cast<float>(udt);
    Time::deltaTime_ = static_cast<float>(udt * Time::timeScale_);
    Time::time_ += Time::deltaTime_;
    Time::unscaledTime_ += udt;
    Time::realtime_ = now - rt.startTime;
    ++Time::frameCount_;
    const float dt = Time::deltaTime_;

    rt.phase = FramePhase::Input;
    // Events posted during this frame land in the other queue and are handled in the next one.
    rt.frameEvents.swap(rt.queuedEvents);
    rt.queuedEvents.clear();
    rt.handleEvents();
    rt.runStages(FrameStage::Input);

    rt.phase = FramePhase::Tasks;
    MainThread::drain();
    Http::poll();
    if (!rt.nextFrameWork.empty()) {
        std::vector<std::function<void()>> work;
        // Swapped out first, so work that schedules more work runs it next frame instead of
        // growing the list being walked.
        work.swap(rt.nextFrameWork);
        for (auto& w : work) w();
    }

    rt.phase = FramePhase::Start;
    rt.runStarts();
    rt.phase = FramePhase::Fixed;
    rt.runFixed();
    rt.phase = FramePhase::Update;
    rt.runUpdate(dt);
    // Tweens follow the updates, so they have the last word on a value both write. Late updates
    // see the results of both before layout and rendering.
    rt.runTweens();
    rt.phase = FramePhase::Routines;
    rt.runRoutines(false);
    rt.phase = FramePhase::Late;
    rt.runLate(dt);
    rt.phase = FramePhase::Layout;
    rt.runStages(FrameStage::Layout);
    rt.phase = FramePhase::Render;
    rt.runStages(FrameStage::Render);
    rt.phase = FramePhase::EndOfFrame;
    rt.runRoutines(true);
    rt.runStages(FrameStage::EndFrame);
    rt.phase = FramePhase::Destroy;
    // Objects destroyed during the frame go first, then scene changes are applied, and the second
    // pass removes what those changes queued.
    rt.runDestroys();
    rt.applySceneOps();
    rt.runDestroys();
    rt.compactTasks();
    rt.compactLists();
    rt.frameEvents.clear();
    rt.phase = FramePhase::Idle;
    rt.inFrame = false;
}

int App::run() {
    Runtime& rt = *runtime_;
    while (!rt.quit) {
        const double started = rt.clock->now();
        frame();
        if (rt.quit) break;  // no pause for a frame that will never start
        // The target counts from the start of the frame, so its own work is part of the budget: at
        // 60 frames per second, 10 ms of work leaves a sleep of about 6.7 ms.
        if (!rt.simulated && rt.config.targetFrameRate > 0.f)
            rt.clock->sleepUntil(started + 1.0 / rt.config.targetFrameRate);
        else if (rt.simulated && Http::transport().inFlight() > 0)
            // A fast clock would otherwise spend minutes of game time on one round trip, and
            // a script's timed wait would end before the reply it waits for could arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    broadcastQuit();
    return rt.exitCode;
}

// Only sets the flag: a running frame finishes its phases, then run() leaves its loop and sends
// the quit broadcast.
void App::requestQuit(int exitCode) {
    runtime_->quit = true;
    runtime_->exitCode = exitCode;
}
bool App::quitRequested() const { return runtime_->quit; }
int App::exitCode() const { return runtime_->exitCode; }
bool App::inFrame() const { return runtime_->inFrame; }

void App::postEvent(InputEvent event) { runtime_->queuedEvents.push_back(std::move(event)); }
std::span<const InputEvent> App::frameEvents() const { return runtime_->frameEvents; }

int App::addStage(FrameStage stage, std::string name, StageFn fn) {
    const int id = runtime_->nextStageId++;
    runtime_->stages.push_back({id, stage, std::move(name), std::move(fn)});
    return id;
}

void App::removeStage(int id) {
    for (auto& s : runtime_->stages)
        if (s.id == id) s.fn = nullptr;  // erased lazily: a stage may remove itself while running
    // Entries are erased only between frames, since runStages() walks the list by index.
    if (runtime_->phase == FramePhase::Idle) std::erase_if(runtime_->stages, [](const auto& s) { return !s.fn; });
}

CanvasScaler& App::canvas() { return runtime_->canvas; }
const CanvasScaler& App::canvas() const { return runtime_->canvas; }
void App::setScreenSize(Vec2 pixels) { runtime_->canvas.setScreenSize(pixels); }
Clock& App::clock() { return *runtime_->clock; }
SimulatedClock* App::simulatedClock() { return runtime_->simulated; }

void App::broadcastPause(bool paused) {
    for (Component* c : collectAwake(*runtime_))
        if (!c->isDestroyed()) c->onApplicationPause(paused);
}
void App::broadcastFocus(bool focused) {
    for (Component* c : collectAwake(*runtime_))
        if (!c->isDestroyed()) c->onApplicationFocus(focused);
}
void App::broadcastQuit() {
    for (Component* c : collectAwake(*runtime_))
        if (!c->isDestroyed()) c->onApplicationQuit();
}

bool App::addPlugin(std::string name, std::function<void(App&)> install) {
    auto& list = plugins();
    for (const auto& p : list)
        if (p.name == name) return false;
    list.push_back({std::move(name), std::move(install)});
    return true;
}

}  // namespace engine
