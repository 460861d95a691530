/*
 * Drives the process-wide Device state through its static calls and reads each result back through
 * the matching getter. That state and the environment variables outlive a single test, so the
 * fixture copies four locale variables beforehand, then resets Device and puts them back
 * afterwards. Tests set an override first and read second, and some read before setting anything
 * to pin down the defaults.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

using engine::Device;
using engine::PlatformKind;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    }
    // All four variables are unset before the saved ones return, because a variable that was
    // absent at SetUp has no entry in saved. Restoring alone would leave a test's LANG or LANGUAGE
    // behind in the process.
    void TearDown() override {
        Device::resetForTests();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
        for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DeviceTest, PlatformNames) {
    EXPECT_EQ(Device::platformName(), "Unknown");  // desktop Linux
    const std::pair<PlatformKind, const char*> cases[] = {
        {PlatformKind::Android, "Android"}, {PlatformKind::IOS, "iOS"}, {PlatformKind::Unknown, "Unknown"}};
    for (const auto& [kind, name] : cases) {
        Device::setPlatform(kind);
        EXPECT_EQ(Device::platform(), kind);
        EXPECT_EQ(Device::platformName(), name);
    }
    Device::setPlatform(std::nullopt);
    EXPECT_EQ(Device::platform(), PlatformKind::Unknown);
}

TEST_F(DeviceTest, SystemLanguageFromTheEnvironmentOrTheOverride) {
    struct Case {
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {{"fr_FR.UTF-8", "fr"}, {"en_GB", "en"}, {"de", "de"}, {"C", ""}, {"POSIX", ""}};
    // These variables can outrank LANG, so a value inherited from the shell would hide the LANG
    // cases below.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
    for (const auto& c : cases) {
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(Device::systemLanguage(), c.expected) << c.lang;
    }
    ::setenv("LANGUAGE", "pt_BR:fr", 1);  // the first preferred language wins
    EXPECT_EQ(Device::systemLanguage(), "pt");
    ::unsetenv("LANGUAGE");
    // LANG still holds POSIX from the last case, which yields an empty language, so "fr" can only
    // come from the override.
    Device::setSystemLanguage("fr");
    EXPECT_EQ(Device::systemLanguage(), "fr");
}

TEST_F(DeviceTest, DescribesTheSystemAndTheApp) {
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with "Linux ".
    EXPECT_EQ(Device::operatingSystem().rfind("Linux ", 0), 0u) << Device::operatingSystem();
    EXPECT_EQ(Device::appVersion(), QUIZ_APP_VERSION);
}

TEST_F(DeviceTest, ScreenSafeAreaAndKeyboard) {
    EXPECT_EQ(Device::screenSize().width, 1080);
    EXPECT_EQ(Device::screenSize().height, 1920);
    Device::setScreenSize({720, 1280});
    // With no safe area set, it follows the screen size just given, 720 by 1280.
    const auto whole = Device::safeArea();
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.width, 720);
    EXPECT_EQ(whole.height, 1280);
    Device::setSafeArea(Device::Rect{0, 40, 720, 1200});
    EXPECT_EQ(Device::safeArea().y, 40);
    EXPECT_EQ(Device::safeArea().height, 1200);

    // The height is kept even while it reads as 0: switching to Android exposes the same 600
    // without a second set.
    Device::setKeyboardHeight(600);
    EXPECT_EQ(Device::keyboardHeight(), 0);  // off Android
    Device::setPlatform(PlatformKind::Android);
    EXPECT_EQ(Device::keyboardHeight(), 600);
}

TEST_F(DeviceTest, OpenUrlGoesToTheHandlerOrTheLog) {
    engine::LogCapture capture;
    Device::openUrl("https://example.test/privacy");
    EXPECT_TRUE(capture.contains("https://example.test/privacy"));
    std::string opened;
    Device::setOpenUrlHandler([&](std::string_view url) { opened = url; });
    Device::openUrl("https://example.test/store");
    EXPECT_EQ(opened, "https://example.test/store");
}

TEST_F(DeviceTest, QuitRequest) {
    EXPECT_FALSE(Device::quitRequested());
    Device::requestQuit();
    EXPECT_TRUE(Device::quitRequested());
    Device::clearQuitRequest();
    EXPECT_FALSE(Device::quitRequested());
}

}  // namespace
