/*
 * Connects the ad network's events to the game across two threads. The Listener raises flags
 * shared with the service and posts analytics to the main thread; update() then picks the flags up
 * in the frame loop, runs the stored callbacks and keeps AdsServiceController's failure count. A
 * show request that finds ads switched off or no ad ready runs its callback at once, so the caller
 * can carry on without an ad.
 */
#include "client/economy/IronSourceService.h"

#include <string>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/ClientConfig.h"
#include "client/foundation/NetworkManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/ServiceConfig.h"

namespace orvanel {

namespace {

// Runs on the SDK's thread: flags and log lines only; analytics and the server posts go to the
// main thread, dropped if the service is gone by then.
class Listener final : public engine::AdListener {
public:
    using Task = std::function<void()>;
    // Shares ownership of the flags, so an event that arrives while the service is being destroyed
    // still writes to live memory.
    Listener(std::shared_ptr<IronSourceService::Flags> flags, std::function<void(Task)> toMain)
        : flags_(std::move(flags)), toMain_(std::move(toMain)) {}

    void onRewardedVideoAdOpened() override { engine::Log::info("ads: reward video opened"); }
    void onRewardedVideoAdClosed() override {
        engine::Log::info("ads: reward video closed");
        flags_->rewardClose = true;
    }
    void onRewardedVideoAvailabilityChanged(bool available) override {
        engine::Log::info("ads: reward video available: {}", available);
    }
    void onRewardedVideoAdStarted() override { engine::Log::info("ads: reward video started"); }
    void onRewardedVideoAdEnded() override { engine::Log::info("ads: reward video ended"); }
    void onRewardedVideoAdRewarded(const engine::AdPlacement& placement) override {
        flags_->rewardShow = true;
        engine::Log::info("ads: rewarded {} {}", placement.rewardAmount, placement.rewardName);
    }
    void onRewardedVideoAdShowFailed(const engine::AdError& error) override {
        flags_->addFail = true;
        failed(error);
    }
    void onRewardedVideoAdClicked(const engine::AdPlacement&) override { clicked(); }
    void onInterstitialAdReady() override { engine::Log::info("ads: interstitial ready"); }
    void onInterstitialAdLoadFailed(const engine::AdError& error) override {
        flags_->addFail = true;
        failed(error);
    }
    void onInterstitialAdShowSucceeded() override { engine::Log::info("ads: interstitial shown"); }
    void onInterstitialAdShowFailed(const engine::AdError& error) override {
        engine::Log::info("ads: interstitial show failed: {} {}", error.code, error.description);
    }
    void onInterstitialAdClicked() override { clicked(); }
    void onInterstitialAdOpened() override { engine::Log::info("ads: interstitial opened"); }
    void onInterstitialAdClosed() override {
        engine::Log::info("ads: interstitial closed");
        flags_->interstitialClose = true;
    }
    void onImpressionSuccess(const engine::ImpressionData& data) override {
        engine::Log::info("ads: impression {}", data.describe());
        toMain_([] {
            FirebaseManager::LogIronSourceImpression();
            // The instance is looked up when the task runs on the main thread, not when the event
            // arrives, since it may have come or gone in between.
            if (FirebaseManager::Instance) FirebaseManager::Instance->PostAdImpression();
        });
    }

private:
    void failed(const engine::AdError& error) {
        engine::Log::info("ads: error {}: {}", error.code, error.description);
        // Copied out because the task runs after this callback has returned, when the error behind
        // the reference may no longer exist.
        const int code = error.code;
        toMain_([code] { FirebaseManager::LogIronSourceImpressionError(code); });
    }
    void clicked() {
        engine::Log::info("ads: clicked");
        toMain_([] {
            FirebaseManager::LogIronSourceAdClick();
            if (FirebaseManager::Instance) FirebaseManager::Instance->PostAdClick();
        });
    }

    std::shared_ptr<IronSourceService::Flags> flags_;
    std::function<void(Task)> toMain_;
};

}  // namespace

// The switch for all ads. When it is off, the load calls do nothing, the loaded checks answer true
// and the show calls go straight to their callbacks.
bool IronSourceService::adsActive() { return NetworkManager::ADD_ACTIVATE; }

bool IronSourceService::interstitialsActive() { return adsActive() && AdsServiceController::removeAddEnabled != 1; }

void IronSourceService::onEnable() { attachListener(); }

// May be called repeatedly: it does nothing while a listener is attached or no network is
// installed. onEnable() and start() both rely on this.
void IronSourceService::attachListener() {
    engine::AdNetwork* network = engine::AdNetwork::instance();
    if (!network || listener_) return;
    // Holds only a weak handle on the service, so a queued task does not keep it alive. The check
    // is made when the task runs, which also covers a service destroyed after the task was posted.
    auto toMain = [life = lifetime()](Listener::Task task) {
        engine::MainThread::post([life, task = std::move(task)] {
            if (auto t = life.lock(); t && t->alive) task();
        });
    };
    listener_ = std::make_shared<Listener>(flags, std::move(toMain));
    network->addListener(listener_);
}

void IronSourceService::onDisable() {
    if (!listener_) return;
    if (engine::AdNetwork* network = engine::AdNetwork::instance()) network->removeListener(listener_);
    // Cleared so that a later onEnable() attaches a new listener; attachListener() returns early
    // while this is set.
    listener_.reset();
}

void IronSourceService::start() {
    engine::AdNetwork* network = engine::AdNetwork::instance();
    if (!network) {
        engine::Log::info("ads: no ad network installed");
        return;
    }
    // The stand-ins may be installed after this service was enabled (by a service made earlier in
    // the same layout): without a listener no ad event would ever reach the game.
    attachListener();
    // Reached only with the listener attached, so events raised during init() are not missed.
    network->validateIntegration();
    network->init(engine::ServiceConfig::getString("ads_app_key", ClientConfig::get().ad_app_key));
}

void IronSourceService::onApplicationPause(bool paused) {
    if (engine::AdNetwork* network = engine::AdNetwork::instance()) network->onApplicationPause(paused);
}

void IronSourceService::update(float) {
    // Reads and clears the flag in one step, so a close reported by the other thread at this
    // moment is either handled now or left for the next frame.
    if (flags->interstitialClose.exchange(false)) {
        runInterstitialCallback();
        AdsServiceController::number_of_refresh = 0;
    }
    // The close and the reward arrive as separate events, and either may come first. The callback
    // waits until both have been seen, whether in one frame or across several.
    if (flags->rewardClose && flags->rewardShow) {
        // Cleared before the callback, so that flags raised by a video the callback itself starts
        // are not wiped afterwards.
        flags->rewardClose = false;
        flags->rewardShow = false;
        runRewardCallback();
        AdsServiceController::number_of_refresh = 0;
    }
    // Failures that arrive between two frames share one flag and count once.
    if (flags->addFail.exchange(false)) ++AdsServiceController::number_of_refresh;
}

void IronSourceService::runInterstitialCallback() {
    // Taken out first: the callback may register the next one.
    auto callback = std::move(interstitialCallback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // otherwise the old callback might run a second time.
    interstitialCallback = nullptr;
    if (callback) callback();
}

void IronSourceService::runRewardCallback() {
    auto callback = std::move(rewardCallback);
    rewardCallback = nullptr;
    if (callback) callback();
}

void IronSourceService::loadReward() {
    if (!adsActive() || AdsServiceController::removeAddEnabled == 1) return;
    if (engine::AdNetwork* network = engine::AdNetwork::instance()) network->loadRewardedVideo();
}

void IronSourceService::loadInterstitial() {
    if (!interstitialsActive()) return;
    if (engine::AdNetwork* network = engine::AdNetwork::instance()) network->loadInterstitial();
}

bool IronSourceService::rewardIsLoaded() const {
    // Answering true while ads are off keeps update() in AdsServiceController from asking for
    // videos. With ads on but no network installed the answer is false.
    if (!adsActive()) return true;
    engine::AdNetwork* network = engine::AdNetwork::instance();
    return network && network->isRewardedVideoAvailable();
}

bool IronSourceService::interstitialIsLoaded() const {
    if (!interstitialsActive()) return true;
    engine::AdNetwork* network = engine::AdNetwork::instance();
    return network && network->isInterstitialReady();
}

void IronSourceService::showReward() {
    if (!adsActive()) {
        runRewardCallback();
        return;
    }
    FirebaseManager::LogImpressionPossibility();
    engine::AdNetwork* network = engine::AdNetwork::instance();
    if (network && network->isRewardedVideoAvailable()) {
        network->showRewardedVideo(rewardPlacement);
        // The callback stays stored here; update() runs it once the video has been closed and
        // rewarded.
        return;
    }
    FirebaseManager::LogImpressionNotAvailable();
    runRewardCallback();
}

void IronSourceService::showInterstitial() {
    // Depends on removeAddEnabled being current, which AdsServiceController::ShowInterstitial()
    // ensures by reading the setting first.
    if (!interstitialsActive()) {
        runInterstitialCallback();
        return;
    }
    // Logged before the stock is checked, so a request that finds no ad is counted both as a
    // possibility and, below, as not available.
    FirebaseManager::LogImpressionPossibility();
    engine::AdNetwork* network = engine::AdNetwork::instance();
    if (network && network->isInterstitialReady()) {
        network->showInterstitial(interstitialPlacement);
        return;
    }
    FirebaseManager::LogImpressionNotAvailable();
    runInterstitialCallback();
}

}  // namespace orvanel
