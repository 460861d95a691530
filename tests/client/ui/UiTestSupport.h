#pragma once
// Fixtures shared by the framework tests: a resource root with test layouts and silent clips,
// and a screen controller that counts what the framework calls on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/ui/BaseScreen.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestSupport.h"  // writeSilentWav

namespace orvanel::test {

class TestScreen : public BaseScreen {
public:
    int afterCloseCalls = 0;
    void AfterClose() override { ++afterCloseCalls; }
};

// The settings store the game always has open (the string tables keep the language there).
struct SettingsStore : ::testing::Environment {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("quiz_ui_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Settings::open(dir);
    }
    void TearDown() override {
        engine::Settings::close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
inline ::testing::Environment* const settingsStore = ::testing::AddGlobalTestEnvironment(new SettingsStore);

// Resource roots: the test layouts and clips first, then the game's assets. Set before the
// TestApp so that its sound player sees the clips.
struct ResourceRoots {
    std::filesystem::path sounds;
    ResourceRoots() {
        sounds = std::filesystem::temp_directory_path() / ("quiz_ui_tests_" + std::to_string(::getpid()));
        std::filesystem::create_directories(sounds / "sounds");
        for (const char* clip : {"PopupClose", "Button"})
            engine::test::writeSilentWav((sounds / "sounds" / (std::string(clip) + ".wav")).string(), 0.1);
        engine::Resources::setRoots(
            {QUIZ_UI_FIXTURES_DIR, sounds, std::filesystem::path(QUIZ_ASSETS_DIR) / "resources"});
        engine::Layout::clearCache();
    }
    ~ResourceRoots() {
        engine::Resources::resetRoots();
        engine::Layout::clearCache();
        std::error_code ec;
        std::filesystem::remove_all(sounds, ec);
    }
};

// A TestApp on resource roots of its own, with a screen ready to open popups.
struct ScreenFixture : ::testing::Test {
    ResourceRoots roots;
    std::unique_ptr<engine::testing::TestApp> app;
    TestScreen* screen = nullptr;

    void start(engine::testing::TestAppOptions options = {}) {
        app = std::make_unique<engine::testing::TestApp>(options);
        screen = &app->openScreen<TestScreen>();
        app->step(1);
    }
    void SetUp() override { start(); }
    void TearDown() override { app.reset(); }

    engine::Audio& audio() { return engine::UiSystem::get().audio(); }
    // Direct children of the canvas with that name, in order.
    std::vector<engine::Node*> canvasChildren(std::string_view name) {
        std::vector<engine::Node*> out;
        screen->Canvas->forEachChild([&](engine::Node& n) {
            if (n.name() == name) out.push_back(&n);
        });
        return out;
    }
};

}  // namespace orvanel::test
