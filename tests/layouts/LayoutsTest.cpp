// Loads every layout of the game with all its components registered, at three phone sizes, and
// fails on an unknown component, an unknown field or a reference that does not resolve.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/services/ServiceStandIns.h"
#include "engine/testing/LayoutCheck.h"

namespace {

// Screens start services that read the settings and the outside-service stand-ins, as in the app.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("quiz-layouts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Settings::open(dir_);
        engine::SecretStore::open(dir_);
        engine::ServiceStandIns::install({dir_, "", ""});
    }
    void TearDown() override {
        engine::ServiceStandIns::uninstall();
        engine::SecretStore::close();
        engine::Settings::close();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(Layouts, EveryLayoutBindsAtThreePhoneSizes) {
    engine::testing::LayoutCheckOptions options;
    options.screenSizes = {{1080, 1920}, {720, 1280}, {1242, 2688}};
    const auto problems = engine::testing::checkAllLayouts(QUIZ_ASSETS_DIR "/resources", options);
    EXPECT_TRUE(problems.empty()) << engine::testing::joinLines(problems);
}

TEST_F(Layouts, TheGameHasLayoutsToCheck) {
    // Guards against a resource root that moved: an empty list would pass the check above.
    EXPECT_FALSE(engine::testing::listLayouts(QUIZ_ASSETS_DIR "/resources").empty());
}

}  // namespace
