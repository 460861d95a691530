/*
 * Tests coroutines owned by components: when each kind of wait resumes, how routines nest, and
 * what ends them early. A test starts a Routine on a Host, steps the simulated app and checks what
 * the body had done by then. The body runs inside startRoutine() up to its first wait; after that,
 * frames or finished requests move it on. Stopping the routine, deactivating or destroying its
 * node, or an exception ends it, and the code after the wait doesn't run. HTTP tests use the app's
 * scripted transport, so replies and delays are fixed beforehand.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

// Frame hooks and routine bodies write to the same log, each entry stamped with the frame number,
// which shows where in a frame a routine resumed.
struct Host : Component {
    std::vector<std::string> log;
    void note(std::string s) { log.push_back(std::move(s) + "@" + std::to_string(Time::frameCount())); }
    void update(float) override { note("update"); }
    void lateUpdate(float) override { note("late"); }
};

// Additive loading leaves other scenes in place. Scene and node share the name, which is how a
// test can find the scene again later.
Host& makeHost(const char* name = "Host") {
    return SceneManager::createScene(name, LoadMode::Additive).createRoot(name).addComponent<Host>();
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST(Routine, RunsAtOnceToItsFirstWaitThenResumesInTheFrameOrder) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    // Gets the first frame's hooks out of the way, so the log starts empty at frame 1.
    app.step(1);
    h.log.clear();
    // State comes in as a parameter because a coroutine keeps its parameters in its own frame,
    // while a lambda's captures stay in the lambda object.
    auto body = [](Host& self) -> Routine {
        self.note("begin");
        co_await nextFrame();
        self.note("next");
        co_await endOfFrame();
        self.note("eof");
        co_await endOfFrame();  // already past this frame's end: the next one
        self.note("eof2");
    };
    h.startRoutine(body(h));
    EXPECT_EQ(joined(h.log), "begin@1");
    // In frame 2, nextFrame() resumes between update and late update, and endOfFrame() after late
    // update. The second endOfFrame() is awaited at that point already, so it resolves in frame 3.
    app.step(2);
    EXPECT_EQ(joined(h.log), "begin@1 update@2 next@2 late@2 eof@2 update@3 late@3 eof2@3");
}

TEST(Routine, WaitSecondsFollowsScaledTimeAndRealtimeDoesNot) {
    engine::testing::TestApp app;  // 60 frames per simulated second
    Host& h = makeHost();
    bool scaled = false, real = false;
    auto waitScaled = [](bool& flag) -> Routine {
        co_await waitSeconds(0.5f);
        flag = true;
    };
    auto waitReal = [](bool& flag) -> Routine {
        co_await waitSecondsRealtime(0.5f);
        flag = true;
    };
    h.startRoutine(waitScaled(scaled));
    h.startRoutine(waitReal(real));
    // At half speed each frame adds 1/120 s of game time, so the scaled wait of 0.5 s takes 60
    // frames and the real one 30. Stepping 29 and then 1 pins the exact frame.
    Time::setTimeScale(0.5f);
    app.step(29);
    EXPECT_FALSE(real);
    app.step(1);  // 30 frames = 0.5 s of real time
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);  // only 0.25 s of game time
    app.step(29);
    EXPECT_FALSE(scaled);
    app.step(1);
    EXPECT_TRUE(scaled);
    // With the scale at zero, game time stands still: 120 frames are 2 s of real time and the 0.5
    // s wait is still pending.
    Time::setTimeScale(0.f);
    bool paused = false;
    h.startRoutine(waitScaled(paused));
    app.step(120);
    EXPECT_FALSE(paused);
}

TEST(Routine, WaitUntilAndNestedRoutines) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    int gate = 0;
    std::vector<std::string> order;
    auto child = [](std::vector<std::string>& o) -> Routine {
        o.push_back("child begins");
        co_await nextFrame();
        o.push_back("child ends");
    };
    auto parent = [&](std::vector<std::string>& o) -> Routine {
        // The condition is checked again as frames pass; with gate at 1 it stays false, and the
        // parent remains at this wait.
        co_await waitUntil([&] { return gate == 2; });
        o.push_back("gate open");
        // The child runs at once to its own first wait, so "child begins" falls in the frame that
        // opened the gate. When it ends, the parent goes on in that same frame and begins the
        // second child.
        co_await child(o);
        o.push_back("parent continues");
        co_await child(o);
        o.push_back("parent ends");
    };
    h.startRoutine(parent(order));
    gate = 1;
    app.step(3);
    EXPECT_TRUE(order.empty());
    gate = 2;
    app.step(1);
    EXPECT_EQ(joined(order), "gate open child begins");
    app.step(1);
    EXPECT_EQ(joined(order), "gate open child begins child ends parent continues child begins");
    app.step(1);
    EXPECT_EQ(joined(order), "gate open child begins child ends parent continues child begins child ends parent ends");
    EXPECT_EQ(h.runningRoutines(), 0u);
}

TEST(Routine, OwnerDestroyedNeverResumesAndItsRequestIsAbortedSoTheCallbackNeverRuns) {
    engine::testing::TestApp app;
    auto& transport = app.transport();
    // The delay keeps the reply pending after the first frame, so the owner can be destroyed while
    // the request is in flight.
    transport.reply("GET", "players/infos", 200, R"({"id":1})").delayPolls = 3;
    Host& screen = makeHost("Screen");
    int resumed = 0, callbacks = 0;
    // Held outside the routine, so the request can still be examined after the coroutine is gone.
    std::shared_ptr<WebRequest> request;
    auto load = [&]() -> Routine {
        request = Http::send({HttpMethod::Get, "https://host/api/players/infos"});
        co_await request;
        ++resumed;
        ++callbacks;
    };
    screen.startRoutine(load());
    app.step(1);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->isDone());
    screen.node().destroy();
    EXPECT_EQ(screen.runningRoutines(), 0u);  // stopped at the destroy call
    // Runs out whatever is still pending; the five extra frames give a wrongly kept routine the
    // chance to resume and be counted.
    app.stepUntilIdle();
    app.step(5);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->networkError());  // aborted
}

TEST(Routine, RequestCompletionResumesTheRoutine) {
    engine::testing::TestApp app;
    // An HTTP error status is still a completed reply: the routine resumes and reads the status
    // and body like any other.
    app.transport().reply("GET", "players/infos", 404, R"({"error":"no such player"})");
    Host& h = makeHost();
    long status = 0;
    std::string body;
    auto load = [&]() -> Routine {
        auto r = Http::send({HttpMethod::Get, "https://host/api/players/infos"});
        co_await r;
        status = r->status();
        body = r->body();
    };
    h.startRoutine(load());
    EXPECT_TRUE(app.stepUntilIdle());
    EXPECT_EQ(status, 404);
    EXPECT_EQ(body, R"({"error":"no such player"})");
}

TEST(Routine, GuardedCallbackIsDroppedOnceItsOwnerIsDestroyed) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    int calls = 0;
    // The wrapper checks the owner before each call. Just the first call adds to the sum, so it
    // stays at 2 instead of reaching 7 or 14.
    std::function<void(int)> cb = Component::guarded(&h, [&](int v) { calls += v; });
    cb(2);
    EXPECT_EQ(calls, 2);
    h.node().destroy();
    cb(5);  // destroy() was called: dropped even before the frame ends
    app.step(1);
    cb(7);  // freed: still safe
    EXPECT_EQ(calls, 2);
}

TEST(Routine, StoppedOrDeactivatedRoutinesEndWithoutResuming) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    int ticks = 0;
    // The captures live in this lambda object, so it is kept in a named local that outlasts the
    // routines made from it.
    auto ticker = [&]() -> Routine {
        for (;;) {
            co_await nextFrame();
            ++ticks;
        }
    };
    RoutineHandle a = h.startRoutine(ticker());
    h.startRoutine(ticker());
    app.step(2);
    // Two routines times two frames; after one is stopped, a single frame adds one more.
    EXPECT_EQ(ticks, 4);
    h.stopRoutine(a);
    app.step(1);
    EXPECT_EQ(ticks, 5);
    h.node().setActive(false);  // deactivation stops the rest
    EXPECT_EQ(h.runningRoutines(), 0u);
    // Activating the node again doesn't bring stopped routines back, so the count stays at 5.
    h.node().setActive(true);
    app.step(2);
    EXPECT_EQ(ticks, 5);
}

TEST(Routine, ARoutineCanDestroyItsOwnNode) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    bool after = false;
    auto selfDestruct = [&](Host& self) -> Routine {
        co_await nextFrame();
        self.node().destroy();
        // destroy() returns normally and the body runs on to this wait, where it is dropped.
        co_await nextFrame();
        after = true;
    };
    h.startRoutine(selfDestruct(h));
    app.step(3);
    EXPECT_FALSE(after);
    // The node is gone while its scene stays loaded and empty.
    EXPECT_EQ(SceneManager::findLoaded("Host")->rootCount(), 0u);
}

TEST(Routine, AThrowingRoutineLogsAndEndsAndTheLoopGoesOn) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    LogCapture log;
    bool parentAfter = false;
    auto thrower = []() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    auto parent = [&]() -> Routine {
        // The exception from the awaited child ends the parent as well, so the flag below is not
        // set.
        co_await thrower();
        parentAfter = true;
    };
    h.startRoutine(parent());
    // Returns normally: the exception is logged and does not reach the caller of step().
    app.step(3);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_FALSE(parentAfter);
    EXPECT_EQ(h.runningRoutines(), 0u);
}

TEST(Routine, StartingOnAnInactiveNodeIsRefused) {
    engine::testing::TestApp app;
    Host& h = makeHost();
    h.node().setActive(false);
    LogCapture log;
    bool ran = false;
    auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    // body() creates the coroutine without running any of it; startRoutine() would run it. The
    // refusal gives a handle that tests false, and ran stays false.
    EXPECT_FALSE(h.startRoutine(body()));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("inactive"));
}

}  // namespace
