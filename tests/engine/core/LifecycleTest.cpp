/*
 * Checks the order and timing of component hooks by writing each call to a shared log and
 * comparing the log as one line of text. A recording component adds its tag and the hook's name; a
 * test performs an action, steps the app if the effect is deferred, and then takes the log, which
 * also empties it. The same approach covers activation, destruction, scene changes and shutdown.
 * Further tests deal with singleton components and with searching and rearranging the node tree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SingletonComponent.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

// Global so that hooks can still write to it while the app is being torn down, after a test's own
// locals may be gone.
std::vector<std::string> g_log;

std::string take();

// Each test starts with an empty log (the previous test's teardown wrote to it).
struct LogReset {
    // The returned text is dropped; only the clearing matters here.
    LogReset() { take(); }
};

// Joins the entries with single spaces and empties the log, so each call returns just what
// happened since the previous one. An empty log gives an empty string, which is how the tests
// state that no hook ran.
std::string take() {
    std::string out;
    for (const auto& s : g_log) out += (out.empty() ? "" : " ") + s;
    g_log.clear();
    return out;
}

// Writes one entry per hook, such as "A.awake". The pause and focus hooks turn their flag into a
// different word, so both directions can be told apart in the text.
struct Recorder : Component {
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void rec(const char* hook) { g_log.push_back(tag + "." + hook); }
    void awake() override { rec("awake"); }
    void onEnable() override { rec("onEnable"); }
    void start() override { rec("start"); }
    void fixedUpdate(float) override { rec("fixed"); }
    void update(float) override { rec("update"); }
    void lateUpdate(float) override { rec("late"); }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }
    void onApplicationPause(bool p) override { rec(p ? "pause" : "resume"); }
    void onApplicationFocus(bool f) override { rec(f ? "focus" : "blur"); }
};

// One table for the whole life of two components, parent A and child B: each row acts, then
// the hooks it caused are compared in order.
TEST(Lifecycle, HookOrderAcrossCreationFramesDeactivationDestructionAndSceneLoad) {
    LogReset reset;
    engine::testing::TestAppOptions o;
    o.frameStep = 1.0 / 50.0;  // one fixed step per frame at the default 50/s
    engine::testing::TestApp app(o);
    // The builder runs when the scene is loaded, not here, so C's hooks appear only in the row
    // that loads it.
    SceneManager::registerScene("Other", [](Scene& s) { s.createRoot("C").addComponent<Recorder>("C"); });
    Scene& scene = SceneManager::createScene("First");
    Node* a = nullptr;
    Node* b = nullptr;

    struct Row {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // The rows form one sequence and cannot be reordered or run alone. The first sets a and b,
    // which later lambdas use through references, and each row starts from the state the one
    // before it left behind.
    const std::vector<Row> rows = {
        {"a detached tree gets no hooks",
         [&] {
             auto tree = std::make_unique<Node>("A");
             tree->addComponent<Recorder>("A");
             tree->createChild("B").addComponent<Recorder>("B");
             // A marker between building and attaching: a hook that ran on the detached tree would
             // show up in front of it.
             g_log.push_back("attach");
             a = &scene.addRoot(std::move(tree));
             b = a->findChild("B");
         },
         "attach A.awake A.onEnable B.awake B.onEnable"},
        {"first frame: start before the first fixed step and update", [&] { app.step(1); },
         "A.start B.start A.fixed B.fixed A.update B.update A.late B.late"},
        {"second frame: no start again", [&] { app.step(1); }, "A.fixed B.fixed A.update B.update A.late B.late"},
        {"pause and focus come first in the frame",
         [&] {
             app.post(InputEvent::pause(true));
             app.post(InputEvent::focus(false));
             app.step(1);
         },
         "A.pause B.pause A.blur B.blur A.fixed B.fixed A.update B.update A.late B.late"},
        {"deactivating the parent disables both", [&] { a->setActive(false); }, "A.onDisable B.onDisable"},
        {"an inactive tree gets no frames", [&] { app.step(1); }, ""},
        {"reactivating enables without awake or start", [&] { a->setActive(true); }, "A.onEnable B.onEnable"},
        {"disabling one component", [&] { b->getComponent<Recorder>()->setEnabled(false); }, "B.onDisable"},
        {"a disabled component misses its frame", [&] { app.step(1); }, "A.fixed A.update A.late"},
        {"re-enabled", [&] { b->getComponent<Recorder>()->setEnabled(true); }, "B.onEnable"},
        {"destroy is deferred: asked between frames, it is done as the next frame begins",
         [&] {
             b->destroy();
             EXPECT_EQ(a->childCount(), 1u);  // still a child until the frame ends
             EXPECT_EQ(a->findChild("B"), b);
             // The node is removed here, so b is not used by the rows that follow.
             app.step(1);
             EXPECT_EQ(a->childCount(), 0u);
         },
         "B.onDisable B.onDestroy A.fixed A.update A.late"},
        {"a single scene load replaces the scene between frames; the new one runs that frame",
         [&] {
             SceneManager::load("Other");
             // Marks the return from load. A.onDisable must come after it, which shows that the
             // call itself changes nothing yet.
             g_log.push_back("queued");
             app.step(1);
         },
         "queued A.onDisable A.onDestroy C.awake C.onEnable C.start C.fixed C.update C.late"},
        {"and goes on", [&] { app.step(1); }, "C.fixed C.update C.late"},
    };
    for (const Row& r : rows) {
        r.act();
        // Taking the log after each row keeps a failure local: the next row starts with an empty
        // log.
        EXPECT_EQ(take(), r.expected) << r.what;
    }
}

TEST(Lifecycle, ComponentAddedToAnInactiveNodeAwakesWhenItFirstBecomesActive) {
    LogReset reset;
    engine::testing::TestApp app;
    Node& n = SceneManager::createScene("S").createRoot("N");
    // Deactivated before the component is added, so that awake has to wait.
    n.setActive(false);
    auto& r = n.addComponent<Recorder>("R");
    EXPECT_FALSE(r.isAwake());
    EXPECT_EQ(take(), "");
    n.setActive(true);
    EXPECT_EQ(take(), "R.awake R.onEnable");
}

TEST(Lifecycle, DestroyingAComponentAloneKeepsItsNode) {
    LogReset reset;
    engine::testing::TestApp app;
    Node& n = SceneManager::createScene("S").createRoot("N");
    auto& r = n.addComponent<Recorder>("R");
    app.step(1);
    // Throws away the hooks of creation and of the first frame, leaving just those of the
    // destruction.
    take();
    r.destroy();
    EXPECT_EQ(n.getComponent<Recorder>(), &r);  // until the frame ends
    app.step(1);
    // No update appears, although a frame ran: the removal comes before the frame's updates.
    EXPECT_EQ(take(), "R.onDisable R.onDestroy");
    EXPECT_EQ(n.getComponent<Recorder>(), nullptr);
    EXPECT_FALSE(n.isDestroyed());
}

TEST(Lifecycle, DestroyCalledFromUpdateOfAnotherComponentStopsTheVictimThatFrame) {
    struct Killer : Component {
        Node* victim = nullptr;
        void update(float) override {
            if (victim) victim->destroy();
            // Forgets the node after the one call, as the pointer would be stale in a later frame.
            victim = nullptr;
        }
    };
    LogReset reset;
    engine::testing::TestApp app;
    Scene& s = SceneManager::createScene("S");
    auto& k = s.createRoot("K").addComponent<Killer>();
    Node& v = s.createRoot("V");
    v.addComponent<Recorder>("V");
    k.victim = &v;
    app.step(1);
    // Killer updates first (it was enabled first), so V never updates.
    EXPECT_EQ(take(), "V.awake V.onEnable V.start V.onDisable V.onDestroy");
}

// Counts the singleton awake calls, so the test can see that a later duplicate does not wake the
// first instance again.
struct Service : SingletonComponent<Service> {
    int awakes = 0;
    void onSingletonAwake() override { ++awakes; }
};

TEST(Lifecycle, SingletonKeepsTheFirstInstanceAcrossLoadsAndTheDuplicateDestroysItself) {
    LogReset reset;
    engine::testing::TestApp app;
    SceneManager::registerScene("WithService", [](Scene& s) { s.createRoot("Svc").addComponent<Service>(); });
    // Unlike load, this takes effect before it returns, so the instance can be read without
    // stepping.
    SceneManager::loadNow("WithService");
    Service* first = Service::Instance;
    ASSERT_NE(first, nullptr);
    // The first instance has been moved out of the scene that created it; otherwise the next load
    // would destroy it with that scene.
    EXPECT_EQ(first->node().scene(), &SceneManager::persistentScene());

    SceneManager::load("WithService");  // a second copy comes with the scene
    // One frame brings in the scene; the second gives the duplicate's deferred destruction time to
    // finish.
    app.step(2);
    EXPECT_EQ(Service::Instance, first);
    EXPECT_EQ(first->awakes, 1);
    EXPECT_EQ(SceneManager::persistentScene().rootCount(), 1u);
    EXPECT_EQ(SceneManager::activeScene()->rootCount(), 0u);  // the duplicate is gone

    first->node().destroy();
    app.step(1);
    // The static pointer must be cleared with the instance, or later users would follow it to a
    // destroyed object.
    EXPECT_EQ(Service::Instance, nullptr);
}

TEST(Lifecycle, AppShutdownRunsDestroyHooksAndClearsSingletons) {
    LogReset reset;
    {
        LogReset reset;
        // Lives in an inner block so that its shutdown is over before the log is read below.
        engine::testing::TestApp app;
        SceneManager::createScene("S").createRoot("Svc").addComponent<Service>();
        // Additive loading keeps the first scene, and thus both scenes exist when the app shuts
        // down.
        SceneManager::createScene("S2", LoadMode::Additive).createRoot("R").addComponent<Recorder>("R");
        take();
        ASSERT_NE(Service::Instance, nullptr);
    }
    EXPECT_EQ(take(), "R.onDisable R.onDestroy");
    EXPECT_EQ(Service::Instance, nullptr);
}

TEST(Lifecycle, NodeTreeQueries) {
    LogReset reset;
    engine::testing::TestApp app;
    Node& root = SceneManager::createScene("S").createRoot("Root");
    Node& a = root.createChild("A");
    Node& b = a.createChild("B");
    Node& c = b.createChild("C");
    Node& hidden = root.createChild("Hidden");
    hidden.createChild("C");
    hidden.setActive(false);
    root.createChild("A2");

    EXPECT_EQ(root.find("A/B/C"), &c);
    EXPECT_EQ(root.find("A/X"), nullptr);
    // Two nodes are called C. The one under the inactive Hidden must not be returned.
    EXPECT_EQ(root.findActiveDescendant("C"), &c);
    EXPECT_EQ(c.path(), "Root/A/B/C");
    EXPECT_EQ(a.siblingIndex(), 0);
    a.setAsLastSibling();
    // The order A, Hidden, A2 becomes Hidden, A2, A, so the index goes from 0 to 2.
    EXPECT_EQ(a.siblingIndex(), 2);
    EXPECT_EQ(root.child(0).name(), "Hidden");
    EXPECT_TRUE(c.isChildOf(root));
    b.setParent(root);
    // C moves along with its parent, and its path from the root becomes shorter.
    EXPECT_EQ(root.find("B/C"), &c);
    root.setParent(c);  // refused: its own descendant
    // A root node hangs below the scene's own root node, so a refused move must leave exactly that
    // parent in place.
    EXPECT_EQ(root.parent(), &SceneManager::activeScene()->root());
}

}  // namespace
