/*
 * Checks the test harness itself and the app loop underneath it: finding nodes, simulated input,
 * text and visibility queries, stepping time, waiting until nothing is pending, and quitting. Most
 * tests build a few nodes, act through TestApp, step frames and then read counters kept by small
 * local components. Expected harness failures are caught with the gtest-spi macros so that they do
 * not fail the test. The last two tests drive App::run directly with their own clocks, because the
 * loop's waiting and its exit are what they check.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Input.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextLike.h"
#include "engine/core/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;
using engine::testing::TestApp;
using engine::testing::TestAppOptions;

// Implements TextLike so that readText has something to find.
struct Label : Component, TextLike {
    std::string text;
    std::string shownText() const override { return text; }
};

// Stands in for engine_ui's input stage: records what reaches the frame, in canvas units.
struct InputRecorder {
    std::vector<std::string> seen;
    // The stage keeps a pointer to this recorder, so the recorder must stay at the same address
    // for as long as the app runs frames.
    explicit InputRecorder(App& app) {
        app.addStage(FrameStage::Input, "record", [this](App& a) {
            for (const InputEvent& e : a.frameEvents()) {
                // Events carry screen pixels; converting them lets the tests compare against the
                // node's rectangle in canvas units.
                const Vec2 c = a.canvas().screenToCanvas(e.position);
                switch (e.type) {
                    case InputEvent::Type::PointerDown:
                        seen.push_back(fmt::format("down {:.0f},{:.0f}", c.x, c.y));
                        break;
                    case InputEvent::Type::PointerMove:
                        seen.push_back(fmt::format("move {:.0f},{:.0f}", c.x, c.y));
                        break;
                    case InputEvent::Type::PointerUp: seen.push_back(fmt::format("up {:.0f},{:.0f}", c.x, c.y)); break;
                    case InputEvent::Type::Text: seen.push_back("text " + e.text); break;
                    case InputEvent::Type::KeyDown:
                        seen.push_back(e.key == Key::SelectAll ? "select-all" : "key");
                        break;
                    default: break;
                }
            }
        });
    }
};

TEST(TestApp, FindSearchesFromTheTopAndSkipsInactiveNodes) {
    TestApp app;
    Node& screen = SceneManager::createScene("Screen").createRoot("Canvas");
    Node& under = screen.createChild("OK");
    Node& popup = screen.createChild("Popup");
    Node& inPopup = popup.createChild("OK");
    Node& hidden = screen.createChild("Hidden");
    // This third "OK" would come before the popup's if inactive parents were not skipped, since
    // Hidden is the last child.
    hidden.createChild("OK");
    hidden.setActive(false);
    EXPECT_EQ(&app.find("OK"), &inPopup);  // the popup is drawn over the screen
    popup.setActive(false);
    EXPECT_EQ(&app.find("OK"), &under);
    Node& over = SceneManager::createScene("Over", LoadMode::Additive).createRoot("OK");
    EXPECT_EQ(&app.find("OK"), &over);                  // a scene added on top comes first
    // The popup was switched off above, so this shows that a full path is followed where a bare
    // name would not match.
    EXPECT_EQ(&app.find("Canvas/Popup/OK"), &inPopup);  // a path goes through inactive children
    EXPECT_FALSE(app.exists("Nothing"));
    // A failed find reports a non-fatal failure, so the test that called it carries on.
    EXPECT_NONFATAL_FAILURE(app.find("Nothing"), "no active node \"Nothing\"");
}

TEST(TestApp, TapAndDragGoThroughTheRawQueueAtTheNodesScreenPoint) {
    TestAppOptions o;
    o.screenSize = {540, 960};  // half the reference: 2 canvas units per pixel
    TestApp app(o);
    InputRecorder rec(app.app());
    Node& b = SceneManager::createScene("S").createRoot("Button");
    b.rect().applyAnchorPreset("bottom-left");
    b.rect().setAnchoredPosition({100, 200});
    b.rect().setSizeDelta({200, 100});
    // The button's centre is (200, 250) in canvas units. At half scale that is (100, 125) from the
    // bottom, and screen y counts from the top.
    EXPECT_EQ(app.screenPoint(b), Vec2(100, 960 - 125));
    app.tap(b);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"down 200,250", "up 200,250"}));
    rec.seen.clear();
    // The distance is in canvas units and the duration is three frames long, so each move covers
    // 100 across and 16.67 down: 250, 233.3, 216.7, 200.
    app.drag(b, 300, -50, 3.0f / 60.0f);
    EXPECT_EQ(rec.seen,
              (std::vector<std::string>{"down 200,250", "move 300,233", "move 400,217", "move 500,200", "up 500,200"}));
    rec.seen.clear();
    // Typing first taps the node, then selects what is there, so the new text replaces the old.
    app.typeText(b, "Zoé");
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"down 200,250", "up 200,250", "select-all", "text Zoé"}));
}

TEST(TestApp, BackTextAndVisibility) {
    struct BackWatcher : Component {
        int backs = 0;
        // The flag is added on each frame, so a press that stayed set for two frames would count
        // as 2.
        void update(float) override { backs += Input::backPressed(); }
    };
    TestApp app;
    Node& root = SceneManager::createScene("S").createRoot("Root");
    auto& w = root.addComponent<BackWatcher>();
    app.pressBack();
    app.step(2);
    EXPECT_EQ(w.backs, 1);

    Node& title = root.createChild("Title");
    title.createChild("Inner").addComponent<Label>().text = "Bonjour";
    // The text belongs to a child of the node asked about, so reading goes down into descendants.
    EXPECT_EQ(app.readText(title), "Bonjour");
    EXPECT_EQ(app.readText(root.createChild("Empty")), "");

    EXPECT_TRUE(app.isVisible(title));
    title.setAlpha(0.f);
    EXPECT_FALSE(app.isVisible(title));
    // Each cause of invisibility is undone before the next is tried, so that one check cannot pass
    // because of another.
    title.setAlpha(1.f);
    title.rect().setAnchoredPosition({5000, 0});  // off screen
    EXPECT_FALSE(app.isVisible(title));
    title.rect().setAnchoredPosition({0, 0});
    // The title itself stays active; switching off its parent is enough to hide it.
    root.setActive(false);
    EXPECT_FALSE(app.isVisible(title));
}

TEST(TestApp, SimulatedTimeFixedStepsAndWaiting) {
    struct Counter : Component {
        int fixed = 0, frames = 0;
        void fixedUpdate(float) override { ++fixed; }
        void update(float) override { ++frames; }
    };
    TestApp app;  // 60 frames per second, 50 fixed steps per second
    auto& c = SceneManager::createScene("S").createRoot("C").addComponent<Counter>();
    app.advance(1.0);
    // Frames and fixed steps are counted separately over the same simulated second: 60 updates at
    // 1/60 s and 50 fixed updates at 1/50 s.
    EXPECT_EQ(c.frames, 60);
    EXPECT_EQ(c.fixed, 50);
    EXPECT_NEAR(Time::time(), 1.0, 1e-6);
    EXPECT_EQ(Time::frameCount(), 60u);
    // The condition is tested after each frame, so stepping stops at exactly 70 and does not
    // overshoot.
    EXPECT_TRUE(app.stepUntil([&] { return c.frames >= 70; }));
    EXPECT_EQ(c.frames, 70);
    // Starts as true so that the false below can only come from the call.
    bool ok = true;
    EXPECT_NONFATAL_FAILURE(ok = app.stepUntil([] { return false; }, 5, "never"),
                            "stepUntil(never) still false after 5 frames");
    EXPECT_FALSE(ok);
}

TEST(TestApp, IdleWaitsForRequestsAndMainThreadTasks) {
    TestApp app;
    // The reply is held back for two polls, which keeps the request pending for a while and gives
    // stepUntilIdle something to wait for.
    app.transport().reply("GET", "players/infos", 404, R"({"error":"no such player"})").delayPolls = 2;
    struct Service : Component {
        // The callback is taken by value: the coroutine keeps its own copy, which is still there
        // when the routine resumes frames later.
        Routine refresh(std::function<void(bool)> cb) {
            // The request is held in a local so that its result can be read after the wait.
            auto r = Http::send({HttpMethod::Get, "https://host/api/players/infos"});
            co_await r;
            cb(!r->failed());
        }
    };
    auto& s = SceneManager::createScene("S").createRoot("Svc").addComponent<Service>();
    int calls = 0;
    bool success = true;
    s.startRoutine(s.refresh([&](bool ok) {
        ++calls;
        success = ok;
    }));
    EXPECT_FALSE(app.isIdle());
    EXPECT_TRUE(app.stepUntilIdle());
    EXPECT_EQ(calls, 1);
    // A 404 counts as a failed request, yet the routine still resumes and calls back once.
    EXPECT_FALSE(success);
    ASSERT_EQ(app.transport().requests().size(), 1u);

    int ran = 0;
    // Joining first makes sure the task has been posted. It has not run yet, because posted tasks
    // wait for the main thread to step; that also keeps the counter free of races.
    std::thread([&] { MainThread::post([&] { ++ran; }); }).join();
    EXPECT_FALSE(app.isIdle());
    EXPECT_TRUE(app.stepUntilIdle());
    EXPECT_EQ(ran, 1);
}

// The shape of a screen test: a layout opened from code, its controller turning a node each frame.
struct Spinner : Component {
    Node* load = nullptr;
    // Binds the layout's "load" entry to the pointer. update uses it unchecked, so the layout has
    // to name a node.
    static void declare(Fields<Spinner>& f) { f.node("load", &Spinner::load); }
    void update(float) override { load->rect().rotateZ(5.f); }
};

struct TestScreen : Component {
    void OpenPopup(std::string_view path) { Layout::instantiate(path, node()); }
};

TEST(TestApp, LoadPopupTurnsFiveDegreesEachFrame) {
    // The type has to be registered under the name the layout uses before the layout is built.
    ComponentRegistry::add<Spinner>("Spinner");
    TestApp app;
    auto layout =
        Layout::fromText("popup/Spin", R"({"name":"SpinPopup","components":[{"type":"Spinner","load":"#Spinner"}],
                                                     "children":[{"name":"Spinner","rect":{"size":[160,160]}}]})");
    ASSERT_NE(layout, nullptr);
    auto& screen = app.openScreen<TestScreen>();
    layout->instantiate(screen.node());
    app.step(1);  // placed and started
    // The starting angle is read after the first step, so only the two steps that follow count: 2
    // * 5 = 10 degrees.
    const float before = app.find("Spinner").rect().rotationZ();
    app.step(2);
    EXPECT_FLOAT_EQ(app.find("Spinner").rect().rotationZ() - before, 10.f);
}

}  // namespace

namespace {

// The app's --fast-clock mode: run() on a simulated clock never waits, and a quit ends it.
TEST(App, FastClockRunsUntilQuitAndBroadcastsIt) {
    struct Quitter : engine::Component {
        int frames = 0;
        bool quitSeen = false;
        void update(float) override {
            // At 1/60 s a frame, 600 frames make the ten simulated seconds checked below. The
            // argument becomes the return value of run.
            if (++frames == 600) engine::App::get().requestQuit(3);
        }
        void onApplicationQuit() override { quitSeen = true; }
    };
    engine::AppConfig config;
    config.clock = std::make_shared<engine::SimulatedClock>(1.0 / 60.0);
    {
        // The block ends the first app before the second is built, and keeps it alive while the
        // component is read after run returns.
        engine::App app(config);
        auto& q = engine::SceneManager::createScene("S").createRoot("Q").addComponent<Quitter>();
        EXPECT_EQ(app.run(), 3);
        EXPECT_EQ(q.frames, 600);
        EXPECT_TRUE(q.quitSeen);
        EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 10.0, 1e-6);  // simulated seconds
    }
    // A fresh clock, since the first one has already been moved on by ten seconds.
    config.clock = std::make_shared<engine::SimulatedClock>(1.0 / 60.0);
    engine::App second(config);  // a Quit event from the window ends the loop too
    // Posted before run starts, so the loop finds it waiting; a quit from the window gives exit
    // code 0.
    second.postEvent(engine::InputEvent::quit());
    EXPECT_EQ(second.run(), 0);
}


// On the real clock run() waits between frames to keep the frame rate, but not after the frame
// that asked to quit: exit follows at once.
TEST(App, PacedRunDoesNotWaitAfterTheFrameThatQuits) {
    // Time moves only when the loop sleeps, so frames themselves take no time and a wait is due
    // after each one unless the app is quitting.
    struct CountingClock final : engine::Clock {
        double t = 0.0;
        int sleeps = 0;
        double now() override { return t; }
        void sleepUntil(double until) override {
            ++sleeps;
            if (until > t) t = until;
        }
    };
    struct QuitOnThird : engine::Component {
        int frames = 0;
        void update(float) override {
            if (++frames == 3) engine::App::get().requestQuit();
        }
    };
    // Kept under its own type so that the sleep count can be read after the run.
    auto clock = std::make_shared<CountingClock>();
    engine::AppConfig config;
    config.clock = clock;
    config.targetFrameRate = 60.f;
    engine::App app(config);
    engine::SceneManager::createScene("S").createRoot("Q").addComponent<QuitOnThird>();
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(clock->sleeps, 2) << "a wait after each of the first two frames only";
}
}  // namespace
