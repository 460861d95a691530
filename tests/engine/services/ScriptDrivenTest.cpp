#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/platform/SecretStore.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/CrashReporter.h"
#include "engine/services/LocalShareSheet.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/Messaging.h"
#include "engine/services/ServiceStandIns.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/services/SocialLogin.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/script/ScriptRunner.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;

namespace {

// Every dialog can be played by a step script, finding its nodes by name.
int runScript(engine::testing::TestApp& app, std::string_view text, std::string& failure) {
    std::string error;
    auto script = Script::parse(text, error);
    if (!script) {
        failure = error;
        // A script that does not parse gives -1 with the parser's message in failure. Callers
        // expect 0, so this also fails their check.
        return -1;
    }
    ScriptRunner::Options options;
    // The same app plays several scripts in a row, so the end of one must not quit it.
    options.quitWhenDone = false;
    options.report = [&failure](const std::string& line) { failure += line; };
    ScriptRunner runner(app.app(), std::move(*script), options);
    return runner.runToEnd(20000);
}

TEST(ScriptDriven, DialogsArePlayedByName) {
    servicestest::ServiceKnobs knobs;
    knobs.set("ads_load_delay_ms", "0");
    knobs.set("ads_reward_seconds", "3");
    engine::testing::TestApp app;
    app.transport().reply("POST", "social/token", 200, R"({"access_token":"tok-script-4f1c"})");
    ServiceConfig::setServerUrl("https://quiz.test/");
    SecretStore::open(knobs.dir.path());
    std::string failure;

    LocalSocialLogin social;
    social.init({});
    app.step(1);
    std::optional<SocialLoginResult> signedIn;
    social.logInWithReadPermissions({"public_profile"}, [&](const SocialLoginResult& r) { signedIn = r; });
    EXPECT_EQ(runScript(app, R"(
wait-for SocialConsentContinue
expect-text SocialConsentPermissions Orvanel would like your public profile.
type SocialConsentName Ada Lovelace
tap-text Continue
wait 0.2
expect-hidden SocialConsentContinue
)",
                        failure),
              0)
        << failure;
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(signedIn->signedIn);

    LocalShareSheet sheet;
    std::optional<bool> shared;
    sheet.share("Come and play", "", [&](bool s) { shared = s; });
    EXPECT_EQ(runScript(app, R"(
wait-for ShareConfirm
expect-text ShareText Come and play
tap ShareCancel
expect-hidden ShareDialog
)",
                        failure),
              0)
        << failure;
    EXPECT_EQ(shared, std::optional<bool>(false));

    SimulatedAdNetwork ads;
    ads.init("0a1b2c3d4");
    for (int i = 0; i < 1000 && !ads.isRewardedVideoAvailable(); ++i) {
        ads.flushEvents();
        app.step(1);
    }
    ads.showRewardedVideo("KEEP_TURN");
    EXPECT_EQ(runScript(app, R"(
wait-for AdCountdown
expect-hidden AdClose
wait-for AdClose 5
tap AdClickThrough
tap AdClose
expect-hidden AdOverlay
)",
                        failure),
              0)
        << failure;
    EXPECT_FALSE(ads.showing());
    SecretStore::close();
}

}  // namespace

namespace {

TEST(ServiceStandIns, InstallsEveryServiceAndStartsPushOnceTheIdIsKnown) {
    servicestest::ServiceKnobs knobs;
    knobs.set("push_enabled", "false");  // no server here: the channel only logs that it is off
    ServiceStandIns::install({knobs.dir.path(), "http://127.0.0.1:1/", ""});
    EXPECT_NE(Analytics::instance(), nullptr);
    EXPECT_NE(Messaging::instance(), nullptr);
    EXPECT_NE(AdNetwork::instance(), nullptr);
    EXPECT_NE(ShareSheet::instance(), nullptr);
    EXPECT_NE(SocialLogin::instance(), nullptr);
    EXPECT_TRUE(CrashReporter::installed());
    // Capturing starts after install(), so the line about the push channel must come from the
    // drain below. That shows push waits for the queued app instance id and is not started inside
    // install().
    LogCapture log;
    MainThread::drain();
    EXPECT_TRUE(log.contains("push channel: off"));
    EXPECT_TRUE(std::filesystem::exists(knobs.dir.path() / "analytics" / "app_instance_id"));
    ServiceStandIns::uninstall();
    EXPECT_EQ(Analytics::instance(), nullptr);
    EXPECT_EQ(SocialLogin::instance(), nullptr);
    EXPECT_FALSE(CrashReporter::installed());
}

}  // namespace
