/*
 * Checks how the game is registered and started, from the layouts it binds to the first screens a
 * player sees. The fixture registers the game against a test server in headless mode and keeps the
 * name of the first scene, but loads nothing; a test that needs a running screen loads that scene
 * and steps the app itself. The manager instances, outside services and service configuration are
 * static state reached from several tests, so the order of registering, loading and stepping
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/ClientConfig.h"
#include "client/main/GameEntry.h"
#include "client/main/OutsideServices.h"
#include "client/player/PlayerManager.h"
#include "engine/core/Layout.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/SocialLogin.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using namespace orvanel;
using orvanel::testing::ClientTestEnv;

TEST(GameLayouts, ScreensAndServicesBind) {
    for (const char* path : {"scenes/LoginScene", "scenes/PlayerInfoScene", "main/Services"}) {
        const auto problems = engine::Layout::check(path);
        EXPECT_TRUE(problems.empty()) << path << ": " << (problems.empty() ? "" : problems.front());
    }
}

struct EntryFixture : ::testing::Test {
    ClientTestEnv env;
    std::string first;

    EntryFixture() {
        // Set before registerGame so that the override is in place when the game registers. The
        // configuration is static, so the destructor resets it for later tests.
        engine::ServiceConfig::set("push_enabled", "false");
        LaunchOptions launch;
        launch.dataDir = env.data.path().string();
        launch.serverUrl = orvanel::testing::testServer;
        launch.headless = true;
        first = registerGame(env.app.app(), launch);
    }
    ~EntryFixture() override { engine::ServiceConfig::reset(); }

    // Counts direct children of the scene's root only; a "Services" node nested deeper is not
    // seen.
    int servicesIn(engine::Scene& scene) const {
        int n = 0;
        for (std::size_t i = 0; i < scene.root().childCount(); ++i)
            if (scene.root().child(i).name() == "Services") ++n;
        return n;
    }
};

TEST_F(EntryFixture, StartsOnTheLoadingScreenWithEveryBuiltScreenRegistered) {
    EXPECT_EQ(first, "PlayerInfoScene");
    EXPECT_TRUE(engine::SceneManager::isRegistered("PlayerInfoScene"));
    EXPECT_TRUE(engine::SceneManager::isRegistered("LoginScene"));
    EXPECT_TRUE(engine::SceneManager::isRegistered("HomeScene"));
    EXPECT_EQ(engine::Analytics::instance(), nullptr) << "registering installs nothing";
}

TEST_F(EntryFixture, FirstScreenBringsTheServicesOnceAndTheyOutliveIt) {
    env.app.loadScene(first);
    env.app.step(1);
    ASSERT_NE(PlayerManager::Instance, nullptr);
    ASSERT_NE(FirebaseManager::Instance, nullptr);
    ASSERT_NE(AdsServiceController::Instance, nullptr);
    EXPECT_NE(engine::Analytics::instance(), nullptr) << "stand-ins installed";
    EXPECT_NE(engine::AdNetwork::instance(), nullptr);
    EXPECT_NE(engine::SocialLogin::instance(), nullptr);
    engine::Scene& kept = engine::SceneManager::persistentScene();
    EXPECT_EQ(servicesIn(kept), 1);
    // The address is kept so that the checks after the scene change can tell the surviving object
    // from a newly made one.
    PlayerManager* players = PlayerManager::Instance;

    // The second screen brings its own copy of the services. The first set must win: the instance
    // pointer is unchanged, one "Services" node remains, and the lookup by path finds that same
    // object.
    engine::SceneManager::load("LoginScene");
    env.app.step(3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "LoginScene");
    EXPECT_EQ(PlayerManager::Instance, players) << "the second screen's copies destroyed themselves";
    EXPECT_EQ(servicesIn(kept), 1);
    EXPECT_EQ(env.app.find("Services/PlayerManager").getComponent<PlayerManager>(), players);
    // The game's requests go to the server the command line named.
    env.app.stepUntilIdle();
    EXPECT_FALSE(env.transport.requestsTo("https://game.test//country_by_ip/").empty());
}

TEST_F(EntryFixture, ThePrivacyLinkOpensThePageOfTheServerInUse) {
    std::vector<std::string> opened;
    // The handler holds a reference to the local vector, so it is cleared below before the vector
    // goes out of scope.
    engine::Device::setOpenUrlHandler([&](std::string_view url) { opened.emplace_back(url); });
    env.app.loadScene(first);
    env.app.step(1);
    engine::SceneManager::load("LoginScene");
    env.app.step(3);
    env.app.tap("privacy");
    env.app.step(1);
    engine::Device::setOpenUrlHandler({});
    // Comparing whole vectors also proves that the tap opened exactly one page. No separator is
    // added between server and path, so the server address has to end with a slash.
    EXPECT_EQ(opened, std::vector<std::string>{std::string(orvanel::testing::testServer) + "static/privacy.html"});
    ClientConfig::reload();
}

TEST_F(EntryFixture, FirstStartOnAFrenchSystemShowsTheLoadingScreenInFrench) {
    // The fixture has already registered the game by now, so the text below shows that the
    // language is picked when the first scene starts and not at registration.
    engine::Device::setSystemLanguage(std::string("fr"));
    env.app.loadScene(first);
    env.app.step(2);
    EXPECT_EQ(env.app.readText("LoadingText"), "Chargement de ton profil...");
}

}  // namespace
