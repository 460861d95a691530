/*
 * Checks the life of scenes: loading in place of the others or on top of them, unloading, failing
 * requests, nodes that outlive their scene, and waiting for a load in a routine. The fixture
 * registers three builders, each making one root named after its scene, so a test can tell what is
 * loaded by looking for that root. Requests made with load and unload are queued and checked after
 * a step, while loadNow serves to set up a starting scene at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

struct Marker : Component {};

struct SceneFixture : ::testing::Test {
    void SetUp() override {
        for (const char* name : {"Home", "Popup", "Game"})
            SceneManager::registerScene(
                name, [name](Scene& s) { s.createRoot(std::string(name) + "Root").addComponent<Marker>(); });
    }
    engine::testing::TestApp app;
};

TEST_F(SceneFixture, SingleReplacesAdditiveStacksUnloadRemoves) {
    // Additive loads are marked with "+", so one list checks both the order and the mode of the
    // notifications.
    std::vector<std::string> loaded;
    auto id = SceneManager::sceneLoaded().add(
        [&](const std::string& n, LoadMode m) { loaded.push_back(n + (m == LoadMode::Additive ? "+" : "")); });
    SceneManager::load("Home");
    EXPECT_EQ(SceneManager::activeSceneName(), "");  // queued, not applied yet
    app.step(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");
    auto op = SceneManager::load("Popup", LoadMode::Additive);
    app.step(1);
    EXPECT_TRUE(op->succeeded());
    ASSERT_EQ(SceneManager::loadedScenes().size(), 2u);
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");  // additive loads leave the active scene alone
    EXPECT_TRUE(app.exists("PopupRoot"));

    auto unload = SceneManager::unload("Popup");
    app.step(1);
    EXPECT_TRUE(unload->succeeded());
    EXPECT_FALSE(app.exists("PopupRoot"));
    EXPECT_TRUE(app.exists("HomeRoot"));

    // A load without a mode replaces everything loaded so far.
    SceneManager::load("Game");
    app.step(1);
    EXPECT_EQ(SceneManager::loadedScenes().size(), 1u);
    EXPECT_FALSE(app.exists("HomeRoot"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Home", "Popup+", "Game"}));
    // The listener refers to a local vector and the signal belongs to the static SceneManager, so
    // it must be removed before the test returns.
    SceneManager::sceneLoaded().remove(id);
}

TEST_F(SceneFixture, UnknownScenesAndBadUnloadsFailWithoutChangingAnything) {
    SceneManager::loadNow("Home");
    LogCapture log;
    // An unknown name fails on the spot: the operation is already done before any frame has run.
    auto op = SceneManager::load("Nowhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    // "Game" is registered but not loaded, which is a different failure from an unknown name.
    auto un = SceneManager::unload("Game");
    app.step(1);
    EXPECT_FALSE(un->succeeded());
    EXPECT_TRUE(log.contains("no scene named \"Nowhere\""));
    EXPECT_TRUE(log.contains("cannot unload \"Game\""));
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");
}

TEST_F(SceneFixture, AScreenCanReplaceItselfFromItsOwnUpdateAndLongLivedNodesSurvive) {
    struct Leaver : Component {
        void update(float) override { SceneManager::load("Game"); }
    };
    // The load is requested by a component of the very scene it replaces, and has taken effect by
    // the time the step returns.
    SceneManager::loadNow("Home").topLevel(0).addComponent<Leaver>();
    Node& keep = SceneManager::activeScene()->createRoot("Keep");
    keep.createChild("Child");
    keep.findChild("Child")->dontDestroyOnLoad();  // moves the whole top-level node
    app.step(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_TRUE(app.exists("Keep/Child"));
    // The node is moved, not rebuilt, so the reference taken before the load still refers to it.
    EXPECT_EQ(keep.scene(), &SceneManager::persistentScene());
}

TEST_F(SceneFixture, ALoadCanBeAwaited) {
    struct Loader : Component {
        bool after = false;
        Routine go() {
            co_await SceneManager::load("Popup", LoadMode::Additive);
            after = true;
        }
    };
    // The loader sits in the persistent scene, apart from the scene being loaded. One step both
    // applies the load and resumes the routine.
    auto& l = SceneManager::persistentScene().createRoot("L").addComponent<Loader>();
    l.startRoutine(l.go());
    EXPECT_FALSE(l.after);  // queued: applied as the next frame begins
    app.step(1);
    EXPECT_TRUE(l.after);
    EXPECT_TRUE(SceneManager::isLoaded("Popup"));
}

}  // namespace
