/*
 * Tests how the ad service shows reward videos and interstitials, runs the caller's callbacks and
 * keeps asking for new ads, against a fake network. The fake never raises an event by itself: a
 * test sets the stock, registers a callback, shows an ad, raises the network's events and then
 * steps a frame so that the service acts on them. Time is advanced by hand to reach the refreshes,
 * which come every 4 seconds. The failure count and the switch for removed ads are statics, so the
 * fixture clears them before it creates the service.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/economy/IronSourceService.h"
#include "client/foundation/PrefKeys.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/RecordingAnalytics.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using namespace orvanel;
using orvanel::testing::ClientTestEnv;

// An ad network whose stock the test sets and whose events the test raises (on the test's
// thread, which stands in for the SDK's).
class FakeAdNetwork final : public engine::AdNetwork {
public:
    // Both stocks start empty, so a test that needs an ad to be shown must set its flag first.
    bool rewardStock = false;
    bool interstitialStock = false;
    // Count requests only. A load does not fill the stock, so an empty stock stays empty until the
    // test changes it.
    int rewardLoads = 0, interstitialLoads = 0;
    std::vector<std::string> shown;  // placements
    std::string appKey;
    std::vector<std::shared_ptr<engine::AdListener>> listeners;

    void addListener(std::shared_ptr<engine::AdListener> l) override { listeners.push_back(std::move(l)); }
    // Compares pointers, so the very object that was added must be passed.
    void removeListener(const std::shared_ptr<engine::AdListener>& l) override { std::erase(listeners, l); }
    void validateIntegration() override {}
    void init(std::string_view key) override { appKey = key; }
    // Follows from the key: the network counts as initialised once init() has received one that is
    // not empty.
    bool initialized() const override { return !appKey.empty(); }
    void onApplicationPause(bool) override {}
    bool isRewardedVideoAvailable() const override { return rewardStock; }
    void loadRewardedVideo() override { ++rewardLoads; }
    // Only notes the placement. No close or reward follows until the test raises it, which lets a
    // test choose which events come and in which order.
    void showRewardedVideo(std::string_view placement) override { shown.emplace_back(placement); }
    void loadInterstitial() override { ++interstitialLoads; }
    bool isInterstitialReady() const override { return interstitialStock; }
    void showInterstitial(std::string_view placement) override { shown.emplace_back(placement); }
    void removeBanner() override {}

    template <typename F>
    void raise(F&& event) {
        // Calls the listeners in the order they were added, straight from the vector, so a handler
        // must not add or remove listeners while it runs.
        for (auto& l : listeners) event(*l);
    }
};

struct AdsFixture : ::testing::Test {
    ClientTestEnv env;
    engine::RecordingAnalytics::Installed analytics;
    std::shared_ptr<FakeAdNetwork> network = std::make_shared<FakeAdNetwork>();
    // Installs the fake before the constructor body creates the service, and keeps the replaced
    // network for the destructor.
    std::shared_ptr<engine::AdNetwork> previous = engine::AdNetwork::setInstance(network);
    AdsServiceController* ads = nullptr;
    int rewards = 0, interstitials = 0;

    AdsFixture() {
        // A count left by an earlier test would bring this one closer to the limit of six
        // failures, or start it with refreshing already stopped.
        AdsServiceController::number_of_refresh = 0;
        AdsServiceController::removeAddEnabled = 0;
        auto& scene = engine::SceneManager::createScene("Services");
        // Created before the ad service because clicks and impressions are also posted to the
        // server, which one test checks.
        scene.createRoot("FirebaseManager").addComponent<FirebaseManager>();
        ads = &scene.createRoot("Ads").addComponent<AdsServiceController>();
        // Lets the service start and do its first refresh. Tests that count loads or log lines
        // from zero have to allow for that refresh.
        env.app.step(1);
    }
    ~AdsFixture() override { engine::AdNetwork::setInstance(previous); }

    std::function<void()> countReward() {
        return [this] { ++rewards; };
    }
    std::function<void()> countInterstitial() {
        return [this] { ++interstitials; };
    }
    // Counts exact event names over everything recorded since the fixture was built.
    long count(std::string_view event) const {
        const auto names = analytics->names();
        return std::count(names.begin(), names.end(), event);
    }
    void closeReward() {
        network->raise([](engine::AdListener& l) { l.onRewardedVideoAdClosed(); });
    }
    void rewarded() {
        network->raise([](engine::AdListener& l) { l.onRewardedVideoAdRewarded({"KEEP_TURN", "coins", 1}); });
    }
    void loadFailed() {
        network->raise([](engine::AdListener& l) { l.onInterstitialAdLoadFailed({509, "no fill"}); });
    }
};

TEST_F(AdsFixture, StartsTheSdkWithTheApplicationKey) {
    EXPECT_FALSE(network->appKey.empty());
    // One listener only; with two, each event would be handled twice.
    EXPECT_EQ(network->listeners.size(), 1u);
}

// The first video pays on close alone. For the second, closing leaves the count at 1, and the
// rewarded event that follows brings it to 2, so the reward may arrive after the close. The last
// close and reward find no callback and change nothing.
TEST_F(AdsFixture, FirstRewardPaysOutOnCloseAloneLaterOnesNeedTheRewardedEventToo) {
    network->rewardStock = true;
    ads->setRewardCallBack(countReward());
    ads->ShowRewardedVideo();
    EXPECT_EQ(network->shown, std::vector<std::string>{"KEEP_TURN"});
    closeReward();
    env.app.step(1);
    EXPECT_EQ(rewards, 1) << "the run's first video";

    ads->setRewardCallBack(countReward());
    ads->ShowRewardedVideo();
    closeReward();
    // Two frames with no payout show that the close alone is not merely late.
    env.app.step(2);
    EXPECT_EQ(rewards, 1) << "closed without a reward";
    rewarded();
    env.app.step(1);
    EXPECT_EQ(rewards, 2);
    closeReward();
    rewarded();
    env.app.step(2);
    EXPECT_EQ(rewards, 2) << "a callback runs once";
}

// The callback is looked up when the video closes, not when it is shown, so one registered while
// the ad is on screen replaces the earlier one.
TEST_F(AdsFixture, OnlyTheLastRegisteredRewardCallbackRuns) {
    network->rewardStock = true;
    int first = 0;
    ads->setRewardCallBack([&] { ++first; });
    ads->ShowRewardedVideo();
    ads->setRewardCallBack(countReward());
    closeReward();
    env.app.step(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsFixture, WithoutStockTheCallbackRunsAtOnce) {
    ads->setRewardCallBack(countReward());
    ads->ShowRewardedVideo();
    // Checked without stepping a frame: with nothing to show, the callback runs inside the call
    // itself, so the player is not held up by a missing ad.
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(network->shown.empty());
    EXPECT_EQ(count("impression_possibility"), 1);
    // The same attempt is counted twice, once as a chance to show an ad and once as a chance
    // missed.
    EXPECT_EQ(count("impression_not_available"), 1);
    ads->SetInterstitialCallBack(countInterstitial());
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials, 1);
}

// A failed show neither pays nor forgets: the callback stays registered. The failure raises the
// same counter as a failed load, and its code 520 ends up in the event name.
TEST_F(AdsFixture, AFailedShowKeepsTheCallbackAndCountsTowardsTheLimit) {
    network->rewardStock = true;
    ads->setRewardCallBack(countReward());
    ads->ShowRewardedVideo();
    network->raise([](engine::AdListener& l) { l.onRewardedVideoAdShowFailed({520, "show failed"}); });
    env.app.step(1);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(AdsServiceController::number_of_refresh, 1);
    EXPECT_EQ(count("ironsource_impressions_error_code520"), 1);
    EXPECT_TRUE(static_cast<bool>(ads->service()->rewardCallback));
}

TEST_F(AdsFixture, InterstitialRunsItsCallbackAfterCloseOnce) {
    network->interstitialStock = true;
    ads->SetInterstitialCallBack(countInterstitial());
    ads->ShowInterstitial();
    EXPECT_EQ(network->shown, std::vector<std::string>{"Turn_Complete"});
    // Showing alone must not run the callback. It waits for the close and a frame, and the second
    // close finds it already used.
    EXPECT_EQ(interstitials, 0);
    network->raise([](engine::AdListener& l) { l.onInterstitialAdClosed(); });
    env.app.step(1);
    EXPECT_EQ(interstitials, 1);
    network->raise([](engine::AdListener& l) { l.onInterstitialAdClosed(); });
    env.app.step(1);
    EXPECT_EQ(interstitials, 1);
}

TEST_F(AdsFixture, RemovedAdsSkipInterstitialsButKeepRewardVideos) {
    engine::Settings::setInt(PrefKeys::remove_add_enabled, 1);
    network->interstitialStock = false;
    network->interstitialLoads = network->rewardLoads = 0;  // the fixture's first refresh
    // Ten seconds cover two refreshes, so a count of zero means the interstitial was skipped and
    // not merely not due yet.
    env.app.advance(10.0);
    EXPECT_EQ(network->interstitialLoads, 0);
    // In stock on purpose: the ad is passed over because ads were removed, not because there is
    // none. The callback still runs at once, so the caller's flow goes on.
    network->interstitialStock = true;
    ads->SetInterstitialCallBack(countInterstitial());
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials, 1);
    EXPECT_TRUE(network->shown.empty());
    network->rewardStock = true;
    ads->setRewardCallBack(countReward());
    ads->ShowRewardedVideo();
    EXPECT_EQ(network->shown, std::vector<std::string>{"KEEP_TURN"});
}

// With ads switched off, rewardIsLoaded() is true although the stock is empty, and no ad is shown
// or loaded.
TEST_F(AdsFixture, AdsSwitchedOffPayEveryRewardAtOnce) {
    NetworkManager::ADD_ACTIVATE = false;
    EXPECT_TRUE(ads->rewardIsLoaded());
    // Twice, because the second video normally needs the rewarded event as well; here both pay
    // without any event.
    for (int i = 0; i < 2; ++i) {
        ads->setRewardCallBack(countReward());
        ads->ShowRewardedVideo();
    }
    EXPECT_EQ(rewards, 2);
    network->interstitialLoads = network->rewardLoads = 0;  // the fixture's first refresh
    env.app.advance(10.0);
    EXPECT_EQ(network->rewardLoads + network->interstitialLoads, 0);
    EXPECT_TRUE(network->shown.empty());
}

// An empty stock is asked for again at every refresh, but its line is written once, when it ran
// out, and again only after it was filled and ran out once more.
TEST_F(AdsFixture, RefreshLinesMarkAnEmptyStockOnceNotEveryAttempt) {
    // Counts lines whose whole text matches, adding 1 for each true comparison.
    auto countLines = [](const engine::LogCapture& log, std::string_view text) {
        long n = 0;
        for (const auto& line : log.lines()) n += line.text == text;
        return n;
    };
    engine::LogCapture log;
    // 16.5 seconds, enough for four refreshes with half a second to spare.
    env.app.advance(4.0 * 4 + 0.5);
    EXPECT_GE(network->rewardLoads, 4) << "the empty stock is asked for at every refresh";
    EXPECT_EQ(countLines(log, "refresh reward"), 0) << "the fixture's first refresh wrote it already";
    network->rewardStock = network->interstitialStock = true;
    // One refresh has to see the full stock; only then does running out again count as new and
    // write the line once more.
    env.app.advance(4.0);
    network->rewardStock = network->interstitialStock = false;
    // Three refreshes with an empty stock, yet one line of each kind is expected.
    env.app.advance(4.0 * 3);
    EXPECT_EQ(countLines(log, "refresh reward"), 1);
    EXPECT_EQ(countLines(log, "refresh inters"), 1);
}

// Walks the counter through its limit: at 5 refreshing goes on and reports the problem, the sixth
// failure stops it, and a completed ad sets the count to 0 and starts it again.
TEST_F(AdsFixture, SixFailuresStopTheRefreshUntilAnAdCompletes) {
    env.app.advance(4.5);
    const int loadsBefore = network->rewardLoads;
    EXPECT_GT(loadsBefore, 0) << "refreshes every 4 s";
    for (int i = 0; i < 5; ++i) {
        loadFailed();
        // The failure is counted when a frame runs, so each one gets its own.
        env.app.step(1);
    }
    EXPECT_EQ(AdsServiceController::number_of_refresh, 5);
    env.app.advance(4.5);
    EXPECT_GE(count("ads_erros"), 1) << "reported while the count is 5";
    loadFailed();
    env.app.step(1);
    const int stoppedAt = network->rewardLoads;
    // Long enough for three refreshes, so an unchanged load count shows that they have stopped and
    // are not just late.
    env.app.advance(12.0);
    EXPECT_EQ(network->rewardLoads, stoppedAt) << "stopped after the sixth failure";

    // Recovery goes through a shown and closed interstitial, yet the reward loads are what is
    // checked: both kinds of ad share one counter.
    network->interstitialStock = true;
    ads->SetInterstitialCallBack(countInterstitial());
    ads->ShowInterstitial();
    network->raise([](engine::AdListener& l) { l.onInterstitialAdClosed(); });
    env.app.step(1);
    EXPECT_EQ(AdsServiceController::number_of_refresh, 0);
    env.app.advance(4.5);
    EXPECT_GT(network->rewardLoads, stoppedAt) << "resumed within 4 s";
}

// Clicks on both kinds of ad give the same event and the same post, hence two of each. The
// impression is counted once, and its details stay out of the post, whose body is an empty object.
TEST_F(AdsFixture, ClicksAndImpressionsGoToAnalyticsAndTheServer) {
    network->raise([](engine::AdListener& l) { l.onRewardedVideoAdClicked({"KEEP_TURN", "coins", 1}); });
    network->raise([](engine::AdListener& l) { l.onInterstitialAdClicked(); });
    network->raise([](engine::AdListener& l) { l.onImpressionSuccess({"rewarded_video", "KEEP_TURN", "sim", 0.01}); });
    env.app.step(2);
    EXPECT_EQ(count("ironsource_ad_click"), 2);
    EXPECT_EQ(count("ironsource_impressions"), 1);
    EXPECT_EQ(env.transport.requestsTo("https://game.test//ad/click").size(), 2u);
    const auto impressions = env.transport.requestsTo("https://game.test//ad/impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions.front()->body, "{}");
}

}  // namespace

// The game's services are built before the outside services' stand-ins on the first screen: the
// ad service still hears the network installed after it was enabled.
TEST(AdsServiceStart, ListensToANetworkInstalledAfterItWasEnabled) {
    ClientTestEnv env;
    // Removes any network, so the service is enabled with nothing to listen to.
    std::shared_ptr<engine::AdNetwork> previous = engine::AdNetwork::setInstance(nullptr);
    AdsServiceController::number_of_refresh = 0;
    auto& scene = engine::SceneManager::createScene("Services");
    auto& ads = scene.createRoot("Ads").addComponent<AdsServiceController>();
    auto network = std::make_shared<FakeAdNetwork>();
    // Installed before the first frame, when the service must find it and register exactly once.
    engine::AdNetwork::setInstance(network);
    env.app.step(1);
    ASSERT_EQ(network->listeners.size(), 1u);
    network->rewardStock = true;
    int rewards = 0;
    ads.setRewardCallBack([&] { ++rewards; });
    ads.ShowRewardedVideo();
    // A paid reward shows that the late registration really delivers events, not only that a
    // listener is in the list.
    network->raise([](engine::AdListener& l) { l.onRewardedVideoAdClosed(); });
    env.app.step(1);
    EXPECT_EQ(rewards, 1);
    engine::AdNetwork::setInstance(previous);
}
