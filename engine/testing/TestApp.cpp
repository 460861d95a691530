/*
 * Drives a real App frame by frame on a simulated clock and plays the user: it finds nodes by
 * name, turns them into screen points, posts raw input and runs the frames that consume it.
 * Waiting is counted in frames or simulated seconds, never in wall time. Failed lookups and waits
 * are recorded as non-fatal test failures, so the test body carries on. The main-thread queue and
 * the HTTP transport are process-wide, so the constructor and destructor clean them up between
 * tests.
 */
#include "engine/testing/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/TextLike.h"
#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/ScriptedTransport.h"

namespace engine::testing {

TestApp::TestApp(TestAppOptions options) {
    AppConfig config;
    config.screenSize = options.screenSize;
    config.fixedRate = options.fixedRate;
    config.clock = std::make_shared<SimulatedClock>(options.frameStep);
    // Tasks left over from earlier code must not run in this app's first frame.
    MainThread::clear();
    app_ = std::make_unique<App>(std::move(config));
    placeholder_ = std::make_unique<Node>("<missing>");
}

TestApp::~TestApp() {
    app_.reset();  // routines die first: their requests are aborted on the transport they use
    placeholder_.reset();
    MainThread::clear();
    if (transport_) Http::setTransport(nullptr);
}

void TestApp::step(int frames) {
    for (int i = 0; i < frames; ++i) app_->frame();
}

void TestApp::advance(double seconds) {
    const double target = Time::unscaledTime() + seconds;
    // The tolerance absorbs rounding: sixty steps of 1/60 may add up to just under 1.0, and
    // without it advance(1.0) could run a 61st frame.
    do {
        app_->frame();
    } while (Time::unscaledTime() + 1e-9 < target);
}

bool TestApp::stepUntil(const std::function<bool()>& pred, int maxFrames, std::string_view what) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        app_->frame();
    }
    // One last check after the final frame, so the predicate is tested up to maxFrames + 1 times
    // and a change made by that frame still counts.
    if (pred()) return true;
    ADD_FAILURE() << "stepUntil(" << (what.empty() ? "condition" : what) << ") still false after " << maxFrames
                  << " frames";
    return false;
}

bool TestApp::isIdle() const {
    Runtime& rt = app_->runtime();
    if (Http::transport().inFlight() > 0) return false;
    if (SceneManager::hasPendingChanges()) return false;
    if (MainThread::pending() > 0) return false;
    if (!rt.nextFrameWork.empty()) return false;
    for (const auto& t : rt.tasks) {
        // Finished routines may still be in the list and must not keep the app busy.
        if (t->dead || t->done) continue;
        if (t->kind == detail::WaitKind::Request || t->kind == detail::WaitKind::Async) return false;
    }
    return true;
}

bool TestApp::stepUntilIdle(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (isIdle()) return true;
        app_->frame();
    }
    if (isIdle()) return true;
    ADD_FAILURE() << "stepUntilIdle: still busy after " << maxFrames << " frames";
    return false;
}

Scene& TestApp::loadScene(std::string_view name) { return SceneManager::loadNow(name, LoadMode::Single); }

namespace {
// Depth first, last child first; n itself is never matched. An inactive child hides its whole
// subtree. The test runs before the decrement, so the unsigned index visits 2, 1, 0 for three
// children and stops without wrapping.
Node* searchTop(const Node& n, std::string_view name) {
    for (std::size_t i = n.childCount(); i-- > 0;) {
        Node& c = n.child(i);
        if (!c.activeInHierarchy()) continue;
        if (c.name() == name) return &c;
        if (Node* f = searchTop(c, name)) return f;
    }
    return nullptr;
}

Node* findByName(std::string_view name) {
    if (App::current() == nullptr) return nullptr;
    if (Node* f = searchTop(SceneManager::persistentScene().root(), name)) return f;
    auto scenes = SceneManager::loadedScenes();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
        if (Node* f = searchTop((*it)->root(), name)) return f;
    return nullptr;
}
}  // namespace

// "A/B/C" splits into "A", searched for from the top, and "B/C", looked up under it. Only the
// first A is tried: if it has no B/C the result is null, even if another A has one.
Node* TestApp::tryFind(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    Node* first = findByName(nameOrPath.substr(0, slash));
    if (!first || slash == std::string_view::npos) return first;
    return first->find(nameOrPath.substr(slash + 1));
}

Node& TestApp::find(std::string_view nameOrPath) {
    if (Node* n = tryFind(nameOrPath)) return *n;
    ADD_FAILURE() << "no active node \"" << nameOrPath << "\"";
    // The same placeholder serves every failed lookup, so changes made to it are still there at
    // the next one.
    return *placeholder_;
}

Vec2 TestApp::screenPoint(const Node& node) const { return app_->canvas().canvasToScreen(node.rect().worldCenter()); }

void TestApp::tap(const Node& node) {
    const Vec2 p = screenPoint(node);
    // Both events are queued before the step, so press and release arrive in the same frame, at a
    // point taken before that frame runs.
    post(InputEvent::pointerDown(p));
    post(InputEvent::pointerUp(p));
    step(1);
}

void TestApp::drag(const Node& node, float dx, float dy, float seconds) {
    const CanvasScaler& c = app_->canvas();
    // The path is fixed in canvas space at the start, so a node that follows the pointer does not
    // shift it.
    const Vec2 from = node.rect().worldCenter();
    const Vec2 to = from + Vec2{dx, dy};
    const double frameStep = app_->simulatedClock() ? app_->simulatedClock()->frameStep() : 1.0 / 60.0;
    // With 1/60 s frames, 0.25 s gives 15 moves, or 17 frames with press and release. At least one
    // move is made, so a zero duration still reaches the end point.
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / frameStep)));
    post(InputEvent::pointerDown(c.canvasToScreen(from)));
    step(1);
    for (int i = 1; i <= frames; ++i) {
        post(InputEvent::pointerMove(c.canvasToScreen(Vec2::lerp(from, to, static_cast<float>(i) / frames))));
        step(1);
    }
    post(InputEvent::pointerUp(c.canvasToScreen(to)));
    step(1);
}

void TestApp::typeText(const Node& node, std::string_view text) {
    // The tap runs a frame of its own, so the field can take focus before the keys arrive; the
    // whole call takes two frames.
    tap(node);
    post(InputEvent::keyDown(Key::SelectAll));
    post(InputEvent::textInput(std::string(text)));
    step(1);
}

void TestApp::pressBack() {
    post(InputEvent::back());
    step(1);
}

namespace {
// The node's own components win over its children, which are searched depth first in order,
// skipping inactive ones. The starting node's own active state is not checked.
const TextLike* textOf(const Node& n) {
    for (std::size_t i = 0; i < n.componentCount(); ++i)
        if (auto* t = dynamic_cast<const TextLike*>(&n.component(i))) return t;
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        const Node& c = n.child(i);
        if (!c.activeSelf()) continue;
        if (const TextLike* t = textOf(c)) return t;
    }
    return nullptr;
}
}  // namespace

std::string TestApp::readText(const Node& node) const {
    const TextLike* t = textOf(node);
    return t ? t->shownText() : std::string();
}

bool TestApp::isVisible(const Node& node) const {
    if (!node.activeInHierarchy() || node.worldAlpha() <= 0.001f) return false;
    const Vec2 size = app_->canvas().canvasSize();
    return node.rect().worldRect().overlaps(Rect{0, 0, size.x, size.y});
}

ScriptedTransport& TestApp::transport() {
    // Created on first use; a non-null transport_ is also what tells the destructor to reset the
    // HTTP transport.
    if (!transport_) {
        transport_ = std::make_shared<ScriptedTransport>();
        Http::setTransport(transport_);
    }
    return *transport_;
}

}  // namespace engine::testing
