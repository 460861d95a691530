/*
 * Tests how the client's service manager starts, subscribes to push messages and reacts to them,
 * with messaging replaced by a test double and analytics by a local one. A test first sets the
 * configuration knobs it needs, then calls start(), which creates the manager and runs a few
 * frames so that the pending tasks can end. After that it raises tokens and messages by hand and
 * looks at the manager, the stored settings, the log or the sent requests. The knobs and installed
 * services are shared by the process, so the fixture puts them back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/player/PlayerManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Messaging.h"
#include "engine/services/ServiceConfig.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using namespace orvanel;
using orvanel::testing::ClientTestEnv;

// Push messaging whose subscription and permission end as the knobs say, on a later frame.
class TestMessaging final : public engine::Messaging {
public:
    // Stays empty until a subscription is asked for, and then holds the topic of the latest one.
    std::string subscribedTopic;
    std::shared_ptr<engine::ServiceTask> subscribe(std::string_view topic) override {
        subscribedTopic = topic;
        return task("push_subscribe_result");
    }
    std::shared_ptr<engine::ServiceTask> requestPermission() override { return task("push_permission_result"); }

private:
    // The knob is read when the task is made, so it must be set before start(). An unset knob
    // means "completed". The 7 and the text are what a "faulted" task reports, seen in the log as
    // "Error.7: messaging is unavailable".
    static std::shared_ptr<engine::ServiceTask> task(const char* knob) {
        return engine::ServiceTask::fromKnob(engine::ServiceConfig::getString(knob, "completed"), {}, 7,
                                             "messaging is unavailable");
    }
};

struct FirebaseFixture : ::testing::Test {
    // Declared first, so it is built before the other members and destroyed after them. The
    // constructor needs its data directory.
    ClientTestEnv env;
    std::shared_ptr<engine::LocalAnalytics> analytics;
    std::shared_ptr<engine::Analytics> previousAnalytics;
    std::shared_ptr<TestMessaging> messaging = std::make_shared<TestMessaging>();
    // Installs the double during member initialisation, before the constructor body, and keeps the
    // replaced service for the destructor. It must stay below messaging, which it uses.
    std::shared_ptr<engine::Messaging> previousMessaging = engine::Messaging::setInstance(messaging);
    engine::LogCapture log;
    // Null until start() has run.
    FirebaseManager* manager = nullptr;

    FirebaseFixture() {
        analytics = std::make_shared<engine::LocalAnalytics>(env.data.path() / "analytics");
        // Switched off on purpose: when a test later finds collection on, the manager must have
        // done it.
        analytics->setAnalyticsCollectionEnabled(false);
        previousAnalytics = engine::Analytics::setInstance(analytics);
    }
    ~FirebaseFixture() override {
        // A knob left at "faulted" or "UnavailableMissing" would otherwise decide the start of the
        // next test.
        engine::ServiceConfig::reset();
        engine::Messaging::setInstance(previousMessaging);
        engine::Analytics::setInstance(previousAnalytics);
    }
    // Kept out of the constructor so that a test can set its knobs first. The three frames let the
    // tasks, which end on a later frame, finish before anything is checked.
    void start() {
        manager = &env.app.openScreen<FirebaseManager>("Services");
        env.app.step(3);
    }
    // Has data but no notification part, which is the kind of message that raises a refresh.
    engine::PushMessage dataMessage() const {
        engine::PushMessage m;
        m.data = {{"session_id", "12"}, {"kind", "played"}};
        return m;
    }
};

TEST_F(FirebaseFixture, AvailableServiceStartsAndSubscribes) {
    start();
    EXPECT_EQ(manager->dependencyStatus, engine::DependencyStatus::Available);
    EXPECT_TRUE(manager->isFirebaseInitialized);
    EXPECT_TRUE(analytics->analyticsCollectionEnabled());
    EXPECT_EQ(messaging->subscribedTopic, "TestTopic");
    EXPECT_EQ(messaging->tokenReceived.size(), 1u);
    // Exactly one handler for each signal; a second registration would handle every message twice.
    EXPECT_EQ(messaging->messageReceived.size(), 1u);
    EXPECT_FALSE(env.app.app().quitRequested());
}

TEST_F(FirebaseFixture, UnavailableServiceQuitsTheApp) {
    engine::ServiceConfig::set("analytics_dependency_status", "UnavailableMissing");
    start();
    EXPECT_EQ(manager->dependencyStatus, engine::DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(manager->isFirebaseInitialized);
    EXPECT_TRUE(env.app.app().quitRequested());
    EXPECT_TRUE(log.contains("UnavailableMissing"));
    // With the service unavailable the start ends before any messaging handler is registered.
    EXPECT_FALSE(messaging->tokenReceived.hasListeners());
}

struct OutcomeCase {
    const char* knob;
    // The rest of the log line after the task's name, leading space included: "SubscribeAsync" and
    // " canceled." give "SubscribeAsync canceled."
    const char* line;
};

class OutcomeLines : public FirebaseFixture, public ::testing::WithParamInterface<OutcomeCase> {};

// Both tasks get the same outcome, so each of the three cases checks two log lines.
TEST_P(OutcomeLines, SubscriptionAndPermissionOutcomesAreWritten) {
    engine::ServiceConfig::set("push_subscribe_result", GetParam().knob);
    engine::ServiceConfig::set("push_permission_result", GetParam().knob);
    start();
    EXPECT_TRUE(log.contains(std::string("SubscribeAsync") + GetParam().line)) << log.text();
    EXPECT_TRUE(log.contains(std::string("RequestPermissionAsync") + GetParam().line));
    EXPECT_TRUE(manager->isFirebaseInitialized) << "the app goes on";
    if (std::string(GetParam().knob) == "faulted") {
        EXPECT_TRUE(log.contains("Error.7: messaging is unavailable"));
    }
}

// The last argument names each case after its knob, so a failure reads "faulted" and not an index.
INSTANTIATE_TEST_SUITE_P(Tasks, OutcomeLines,
                         ::testing::Values(OutcomeCase{"completed", " completed"},
                                           OutcomeCase{"canceled", " canceled."},
                                           OutcomeCase{"faulted", " encounted an error."}),
                         [](const auto& info) { return std::string(info.param.knob); });

TEST_F(FirebaseFixture, NewTokenOverwritesTheStoredOneAndRidesTheNextDeviceUpdate) {
    start();
    messaging->tokenReceived.invoke("push-token-1");
    messaging->tokenReceived.invoke("push-token-2");
    EXPECT_EQ(engine::Settings::getString(PrefKeys::message_token), "push-token-2");
    // The request is built from the stored token, so it carries the second one, which replaced the
    // first.
    EXPECT_EQ(PlayerManager::makeDeviceRequest().firebase_id, "push-token-2");
    EXPECT_FALSE(log.contains("push-token")) << "the token is a secret";
}

TEST_F(FirebaseFixture, DataMessagesRaiseOneRefreshNotificationsNone) {
    start();
    engine::PushMessage notificationOnly;
    notificationOnly.notification = engine::PushNotification{"Your turn", "Ada played"};
    messaging->messageReceived.invoke(notificationOnly);
    EXPECT_FALSE(manager->canRefresh);
    EXPECT_FALSE(manager->canRefreshGame());

    messaging->messageReceived.invoke(dataMessage());
    // Two messages before anyone asks still make one refresh, because the signal is a flag and not
    // a count. The first canRefreshGame() returns true and clears it, so the second returns false.
    messaging->messageReceived.invoke(dataMessage());
    EXPECT_TRUE(manager->canRefreshGame());
    EXPECT_FALSE(manager->canRefreshGame()) << "one consumption per signal";
    EXPECT_FALSE(manager->canRefresh);
}

TEST_F(FirebaseFixture, DestroyedManagerUnregistersItsHandlers) {
    start();
    manager->node().destroy();
    env.app.step(1);
    EXPECT_FALSE(messaging->tokenReceived.hasListeners());
    EXPECT_FALSE(messaging->messageReceived.hasListeners());
    // Raised with no handler left: the token must not reach the settings.
    messaging->tokenReceived.invoke("late-token");
    EXPECT_TRUE(engine::Settings::getString(PrefKeys::message_token).empty());
}

TEST_F(FirebaseFixture, EventPostsSendAnEmptyObjectWithTheIdentityHeaders) {
    start();
    env.transport.reply("POST", "https://game.test//app_open", 200, R"({"ok":true})");
    // A failing reply, to show that the post still writes its log line, checked at the end by path
    // alone.
    env.transport.reply("POST", "https://game.test//ad/impression", 500, R"({"error":"down"})");
    env.transport.reply("POST", "https://game.test//ad/click", 200, "{}");
    manager->PostAppOpen();
    manager->PostAdImpression();
    manager->PostAdClick();
    env.app.stepUntilIdle();
    for (const char* url :
         {"https://game.test//app_open", "https://game.test//ad/impression", "https://game.test//ad/click"}) {
        const auto sent = env.transport.requestsTo(url);
        ASSERT_EQ(sent.size(), 1u) << url;
        EXPECT_EQ(sent.front()->body, "{}");
        EXPECT_FALSE(sent.front()->header("app_version").empty());
    }
    EXPECT_TRUE(log.contains(R"(/app_open: {"ok":true})"));
    EXPECT_TRUE(log.contains("/ad/impression: "));
}

}  // namespace
