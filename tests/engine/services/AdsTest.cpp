/*
 * Runs a SimulatedAdNetwork inside a TestApp and checks three things together: the events a
 * listener hears, the overlay nodes on screen and the network's own state queries. The fixture
 * sets the knobs and registers a RecordingListener, which turns each callback into a string. Those
 * strings arrive on the network's thread and are read on the test's thread, so a mutex guards the
 * list. A test therefore synchronises before it looks, either by polling with waitFor or by
 * calling flushEvents and reading directly. Overlay checks need a stepped frame as well, because
 * the dialog lives in the app and not in the event queue.
 */
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/testing/TestApp.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;
using servicestest::ServiceKnobs;

namespace {

// Writes down every event by name, and whether any came on the main thread.
class RecordingListener : public AdListener {
public:
    // Hands out a copy made under the lock, so a test can walk the list while the network's thread
    // goes on appending.
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool sawMainThread() {
        std::lock_guard lock(mutex_);
        return onMain_;
    }
    // Takes the lock through events(), so it must not be called with mutex_ held: std::mutex is
    // not recursive. The whole string has to match; "reward clicked" does not find "reward clicked
    // KEEP_TURN".
    bool has(const std::string& e) {
        auto all = events();
        return std::find(all.begin(), all.end(), e) != all.end();
    }

    void onRewardedVideoAdOpened() override { note("reward opened"); }
    void onRewardedVideoAdClosed() override { note("reward closed"); }
    void onRewardedVideoAvailabilityChanged(bool a) override { note(a ? "reward available" : "reward unavailable"); }
    void onRewardedVideoAdStarted() override { note("reward started"); }
    void onRewardedVideoAdEnded() override { note("reward ended"); }
    // Placement, amount and reward name are folded into one string, so a single comparison checks
    // all three, as in "rewarded KEEP_TURN 1 coins".
    void onRewardedVideoAdRewarded(const AdPlacement& p) override {
        note("rewarded " + p.name + " " + std::to_string(p.rewardAmount) + " " + p.rewardName);
    }
    void onRewardedVideoAdShowFailed(const AdError& e) override {
        note("reward show failed " + std::to_string(e.code));
    }
    void onRewardedVideoAdClicked(const AdPlacement& p) override { note("reward clicked " + p.name); }
    void onInterstitialAdReady() override { note("interstitial ready"); }
    void onInterstitialAdLoadFailed(const AdError& e) override {
        note("interstitial load failed " + std::to_string(e.code));
    }
    void onInterstitialAdShowSucceeded() override { note("interstitial show succeeded"); }
    void onInterstitialAdShowFailed(const AdError& e) override {
        note("interstitial show failed " + std::to_string(e.code));
    }
    void onInterstitialAdClicked() override { note("interstitial clicked"); }
    void onInterstitialAdOpened() override { note("interstitial opened"); }
    void onInterstitialAdClosed() override { note("interstitial closed"); }
    void onImpressionSuccess(const ImpressionData& d) override { note("impression " + d.adUnit); }

    // Taken when the listener is constructed, so it has to be built on the thread that counts as
    // main. The fixture does so as a member initialiser.
    std::thread::id mainThread = std::this_thread::get_id();

private:
    // The callbacks above all end here. onMain_ is set and not cleared again, so one event on the
    // wrong thread is enough to fail a check made at the end of a test.
    void note(std::string e) {
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() == mainThread) onMain_ = true;
        events_.push_back(std::move(e));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
    bool onMain_ = false;
};

struct AdsFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the network goes away while the
    // app and the knobs still exist.
    ServiceKnobs knobs;
    engine::testing::TestApp app;
    SimulatedAdNetwork network;
    std::shared_ptr<RecordingListener> seen = std::make_shared<RecordingListener>();

    AdsFixture() {
        knobs.set("ads_load_delay_ms", "0");
        // The tests' timings depend on these lengths: with 2 seconds the countdown first reads
        // "2", and advance(2.1) is just enough to finish it.
        knobs.set("ads_reward_seconds", "2");
        knobs.set("ads_interstitial_seconds", "1");
        network.addListener(seen);
    }
    // Frames until the network's thread has said `event` (events come from another thread).
    bool waitFor(const std::string& event) {
        // Each round flushes, looks, steps one frame and sleeps 1 ms, so giving up takes at least
        // two seconds of real time. The search covers the whole history: an event recorded earlier
        // in the test satisfies it at once.
        for (int i = 0; i < 2000; ++i) {
            network.flushEvents();
            if (seen->has(event)) return true;
            app.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // ADD_FAILURE does not leave the test, so callers that cannot go on without the event wrap
        // the result in ASSERT_TRUE.
        ADD_FAILURE() << "no \"" << event << "\"; saw " << ::testing::PrintToString(seen->events());
        return false;
    }
    // Drops what came before the first `first`. If that event is missing, both iterators are the
    // end and the result is empty, which fails the caller's comparison.
    std::vector<std::string> eventsFrom(const std::string& first) {
        network.flushEvents();
        auto all = seen->events();
        auto it = std::find(all.begin(), all.end(), first);
        return {it, all.end()};
    }
};

TEST_F(AdsFixture, RewardVideoWithStockPaysOutInTheConfiguredOrder) {
    struct Case {
        const char* order;
        std::vector<std::string> end;
    };
    const Case cases[] = {
        {"rewarded_first", {"rewarded KEEP_TURN 1 coins", "reward closed"}},
        {"closed_first", {"reward closed", "rewarded KEEP_TURN 1 coins"}},
    };
    network.init("0a1b2c3d4");  // loads a reward video by itself
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        // Changed while the same network is running, so the round relies on the knob being read
        // after init.
        knobs.set("ads_reward_order", c.order);
        // Showing uses the loaded video up, so the second round needs a fresh load.
        network.loadRewardedVideo();
        ASSERT_TRUE(waitFor("reward available"));
        ASSERT_TRUE(network.isRewardedVideoAvailable());
        // Counted after the video is ready and before it is shown, so the slice taken below holds
        // this show's events and none from the load or the previous round.
        const std::size_t before = seen->events().size();

        network.showRewardedVideo("KEEP_TURN");
        app.step(1);
        ASSERT_TRUE(network.showing());
        EXPECT_FALSE(network.isRewardedVideoAvailable());
        EXPECT_TRUE(app.isVisible(app.find("AdCountdown")));
        EXPECT_EQ(app.readText("AdCountdownText"), "2");
        EXPECT_FALSE(app.exists("AdClose")) << "no closing a reward video before its countdown ends";

        app.advance(2.1);
        ASSERT_TRUE(waitFor("reward ended"));
        ASSERT_TRUE(app.exists("AdClose"));
        EXPECT_FALSE(app.exists("AdCountdown"));
        app.tap("AdClose");
        ASSERT_TRUE(waitFor("reward closed"));
        // With "closed_first" the payout follows the close, so having seen "reward closed" is not
        // enough. The flush brings the last event in before the list is read.
        network.flushEvents();
        app.step(1);
        EXPECT_FALSE(network.showing());
        EXPECT_FALSE(app.exists("AdClickThrough"));

        auto all = seen->events();
        std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
        const std::vector<std::string> start = {"reward unavailable", "reward opened", "reward started",
                                                "impression rewarded_video", "reward ended"};
        // Five common events plus two in configurable order make 7. The size is asserted first
        // because the slices below step five places into the vector.
        ASSERT_EQ(shown.size(), start.size() + 2) << ::testing::PrintToString(shown);
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5), start);
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 5, shown.end()), c.end);
    }
    EXPECT_FALSE(seen->sawMainThread()) << "events come from the network's own thread";
}

TEST_F(AdsFixture, RewardVideoWithoutStockFailsToShow) {
    // With no stock the load brings no video, and the show must answer with an error alone: an
    // opened or closed event here would make a game wait for, or resume from, an ad that was not
    // there.
    knobs.set("ads_reward_stock", "0");
    network.init("0a1b2c3d4");
    network.loadRewardedVideo();
    network.flushEvents();
    app.step(2);
    EXPECT_FALSE(network.isRewardedVideoAvailable());
    network.showRewardedVideo("KEEP_TURN");
    ASSERT_TRUE(waitFor("reward show failed 509"));
    EXPECT_FALSE(network.showing());
    EXPECT_FALSE(seen->has("reward opened"));
    EXPECT_FALSE(seen->has("reward closed"));
}

TEST_F(AdsFixture, StockRunsOutAfterItsLastAd) {
    // The load that init starts takes the single video in stock, so the explicit load after
    // closing must find nothing.
    knobs.set("ads_reward_stock", "1");
    // With no countdown to wait for, AdClose can be tapped after two frames without advancing the
    // clock.
    knobs.set("ads_reward_seconds", "0");
    network.init("0a1b2c3d4");
    ASSERT_TRUE(waitFor("reward available"));
    network.showRewardedVideo("KEEP_TURN");
    app.step(2);
    app.tap("AdClose");
    ASSERT_TRUE(waitFor("reward closed"));
    network.loadRewardedVideo();
    network.flushEvents();
    EXPECT_FALSE(network.isRewardedVideoAvailable());
}

TEST_F(AdsFixture, InterstitialShowsClicksThroughAndCloses) {
    knobs.set("ads_click_url", "https://example.org/offer");
    std::vector<std::string> opened;
    // The handler captures the local `opened` by reference, so it is reset at the end, before the
    // vector goes out of scope.
    Device::setOpenUrlHandler([&](std::string_view url) { opened.emplace_back(url); });
    network.init("0a1b2c3d4");
    network.loadInterstitial();
    ASSERT_TRUE(waitFor("interstitial ready"));
    ASSERT_TRUE(network.isInterstitialReady());
    network.showInterstitial("Turn_Complete");
    app.step(1);
    EXPECT_TRUE(app.exists("AdClose")) << "an interstitial can be closed at once";
    app.tap("AdClickThrough");
    ASSERT_TRUE(waitFor("interstitial clicked"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/offer"});
    app.tap("AdClose");
    ASSERT_TRUE(waitFor("interstitial closed"));
    // Starting at "interstitial opened" leaves out the ready event, so the list covers the show
    // from opening to closing in its exact order.
    EXPECT_EQ(eventsFrom("interstitial opened"),
              (std::vector<std::string>{"interstitial opened", "interstitial show succeeded", "impression interstitial",
                                        "interstitial clicked", "interstitial closed"}));
    EXPECT_FALSE(network.isInterstitialReady());
    Device::setOpenUrlHandler({});
}

TEST_F(AdsFixture, RewardClickThroughNamesThePlacement) {
    network.init("0a1b2c3d4");
    ASSERT_TRUE(waitFor("reward available"));
    network.showRewardedVideo("KEEP_TURN");
    app.step(1);
    // Capturing starts just before the tap, so a matching line logged earlier cannot satisfy the
    // check.
    LogCapture log;
    app.tap("AdClickThrough");
    ASSERT_TRUE(waitFor("reward clicked KEEP_TURN"));
    EXPECT_TRUE(log.contains("click-through")) << "no URL set: the click is only logged";
}

TEST_F(AdsFixture, LoadsFailAsConfigured) {
    struct Case {
        const char* knob;
        const char* value;
        const char* event;
    };
    // An empty stock and a forced "no fill" give the same code, 509, while a failure rate of 1
    // gives 510. The listener can thus tell having no ad from a load that broke.
    const Case cases[] = {
        {"ads_no_fill", "true", "interstitial load failed 509"},
        {"ads_interstitial_stock", "0", "interstitial load failed 509"},
        {"ads_load_failure_rate", "1", "interstitial load failed 510"},
    };
    network.init("0a1b2c3d4");
    // Lets the events of init's own reward load arrive first. Otherwise one could land after
    // `before` is read and break the count of exactly one new event.
    network.flushEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        // The knobs stay set from round to round, so all three are cleared to let each case test
        // its own knob alone.
        ServiceConfig::unset("ads_no_fill");
        ServiceConfig::unset("ads_interstitial_stock");
        ServiceConfig::unset("ads_load_failure_rate");
        knobs.set(c.knob, c.value);
        const std::size_t before = seen->events().size();
        network.loadInterstitial();
        network.flushEvents();
        const auto all = seen->events();
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back(), c.event);
        EXPECT_FALSE(network.isInterstitialReady());
        network.showInterstitial("Turn_Complete");
        ASSERT_TRUE(waitFor("interstitial show failed 509"));
    }
}

TEST_F(AdsFixture, ShowFailureLeavesNoOverlay) {
    // Loading is not affected: "reward available" still arrives, and the failure comes at show
    // time, with code 520.
    knobs.set("ads_show_failure_rate", "1");
    network.init("0a1b2c3d4");
    ASSERT_TRUE(waitFor("reward available"));
    network.showRewardedVideo("KEEP_TURN");
    ASSERT_TRUE(waitFor("reward show failed 520"));
    app.step(1);
    EXPECT_FALSE(network.showing());
    EXPECT_FALSE(app.exists("AdCountdown"));
}

TEST_F(AdsFixture, NothingLoadsBeforeInitOrWithoutAKey) {
    LogCapture log;
    network.init("");
    EXPECT_FALSE(network.initialized());
    EXPECT_TRUE(log.contains("application key"));
    network.loadRewardedVideo();
    network.loadInterstitial();
    network.showRewardedVideo("KEEP_TURN");
    network.flushEvents();
    // Three calls give two events: the reward load stays silent, while the interstitial load and
    // the reward show each report 508.
    EXPECT_EQ(seen->events(), (std::vector<std::string>{"interstitial load failed 508", "reward show failed 508"}));
    network.removeBanner();  // harmless
}

TEST_F(AdsFixture, PausedAppHoldsTheCountdown) {
    network.init("0a1b2c3d4");
    ASSERT_TRUE(waitFor("reward available"));
    network.showRewardedVideo("KEEP_TURN");
    // The overlay needs a frame to start its countdown before the pause can hold it.
    app.step(1);
    network.onApplicationPause(true);
    // 3.0 seconds is longer than the 2-second countdown, so an unpaused video would have ended
    // here. After the resume, 2.1 seconds covers the full countdown again.
    app.advance(3.0);
    network.flushEvents();
    EXPECT_FALSE(seen->has("reward ended"));
    EXPECT_FALSE(app.exists("AdClose"));
    network.onApplicationPause(false);
    app.advance(2.1);
    EXPECT_TRUE(waitFor("reward ended"));
}

TEST_F(AdsFixture, RemovedListenerHearsNothingMore) {
    // Removed before init, whose automatic load would otherwise report "reward available", as
    // other tests here rely on.
    network.removeListener(seen);
    network.init("0a1b2c3d4");
    network.flushEvents();
    EXPECT_TRUE(seen->events().empty());
}

}  // namespace
