/*
 * Checks where the value of a knob comes from. A value given to set() wins over the environment,
 * then come the settings store, config/services.json and finally the caller's default. The fixture
 * writes its own resource root and resets the shared configuration before and after each test, so
 * no value leaks from one test to another.
 */
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/services/ServiceConfig.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;

namespace {

// A resource root with its own config/services.json.
struct ConfigFixture : ::testing::Test {
    servicestest::TempDir roots;
    servicestest::TempDir data;
    ConfigFixture() {
        ServiceConfig::reset();
        std::filesystem::create_directories(roots.path() / "config");
        std::ofstream(roots.path() / "config" / "services.json")
            << R"({"kind": "config", "ads_reward_stock": 3, "ads_no_fill": true, "ads_load_failure_rate": 0.25,
                  "ads_reward_order": "closed_first", "broken": [1]})";
        Resources::setRoots({roots.path()});
    }
    ~ConfigFixture() override {
        // The environment belongs to the whole process and outranks the settings store and the
        // file, so a variable left behind would change later tests.
        unsetenv("QUIZ_ADS_REWARD_STOCK");
        Settings::close();
        ServiceConfig::reset();
        Resources::resetRoots();
    }
};

TEST_F(ConfigFixture, EachSourceOverridesTheNextOne) {
    EXPECT_EQ(ServiceConfig::getInt("ads_interstitial_stock", -1), -1) << "default";
    EXPECT_EQ(ServiceConfig::getInt("ads_reward_stock", -1), 3) << "config file";
    EXPECT_TRUE(ServiceConfig::getBool("ads_no_fill", false));
    EXPECT_DOUBLE_EQ(ServiceConfig::getNumber("ads_load_failure_rate", 0), 0.25);
    EXPECT_EQ(ServiceConfig::getString("ads_reward_order"), "closed_first");

    ASSERT_TRUE(Settings::open(data.path()));
    // In the settings store a knob's key carries the prefix "services.", which lookups by the
    // plain name add themselves.
    Settings::setString("services.ads_reward_stock", "4");
    EXPECT_EQ(ServiceConfig::getInt("ads_reward_stock", -1), 4) << "settings store";

    EXPECT_EQ(ServiceConfig::envName("ads_reward_stock"), "QUIZ_ADS_REWARD_STOCK");
    setenv("QUIZ_ADS_REWARD_STOCK", "5", 1);
    EXPECT_EQ(ServiceConfig::getInt("ads_reward_stock", -1), 5) << "environment";

    // The same knob has now read 3, 4 and 5 as stronger sources were added, and reads 6 here.
    // Removing this value brings back the 5 from the environment.
    ServiceConfig::set("ads_reward_stock", "6");
    EXPECT_EQ(ServiceConfig::getInt("ads_reward_stock", -1), 6) << "set()";
    ServiceConfig::unset("ads_reward_stock");
    EXPECT_EQ(ServiceConfig::getInt("ads_reward_stock", -1), 5);
}

TEST_F(ConfigFixture, BadValuesFallBackToTheDefault) {
    LogCapture log;
    // A number followed by other text is rejected as a whole: the result is the default 7, not 12.
    ServiceConfig::set("n", "12abc");
    ServiceConfig::set("b", "maybe");
    EXPECT_EQ(ServiceConfig::getInt("n", 7), 7);
    EXPECT_DOUBLE_EQ(ServiceConfig::getNumber("n", 0.5), 0.5);
    EXPECT_TRUE(ServiceConfig::getBool("b", true));
    EXPECT_EQ(ServiceConfig::getString("broken", "fallback"), "fallback") << "a list is no knob value";
    EXPECT_TRUE(log.contains("12abc"));
    EXPECT_TRUE(log.contains("broken"));
    for (const char* on : {"1", "true", "Yes", "ON"}) {
        // The default passed below is false, so a true result can only come from the text.
        ServiceConfig::set("b", on);
        EXPECT_TRUE(ServiceConfig::getBool("b", false)) << on;
    }
}

// Without a directory of its own, the configuration answers with the folder of the open secret
// store.
TEST_F(ConfigFixture, DataDirFollowsTheSecretStoreUntilSet) {
    ASSERT_TRUE(SecretStore::open(data.path()));
    EXPECT_EQ(ServiceConfig::dataDir(), data.path());
    SecretStore::close();
    ServiceConfig::setDataDir(roots.path());
    EXPECT_EQ(ServiceConfig::dataDir(), roots.path());
}

}  // namespace
