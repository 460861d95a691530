#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AdError {
    int code = 0;
    std::string description;
};

// What a reward video of a placement pays.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

struct ImpressionData {
    std::string adUnit;  // "rewarded_video" or "interstitial"
    std::string placement;
    std::string adNetwork;
    double revenue = 0;
    std::string describe() const;  // one line for the log
};

// The ad network's events. They arrive on the network's own thread, never the main thread:
// handlers only note what happened (flags, counters) and let the frame loop act on it.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onRewardedVideoAdOpened() {}
    virtual void onRewardedVideoAdClosed() {}
    virtual void onRewardedVideoAvailabilityChanged(bool /*available*/) {}
    virtual void onRewardedVideoAdStarted() {}
    virtual void onRewardedVideoAdEnded() {}
    virtual void onRewardedVideoAdRewarded(const AdPlacement&) {}
    virtual void onRewardedVideoAdShowFailed(const AdError&) {}
    virtual void onRewardedVideoAdClicked(const AdPlacement&) {}
    virtual void onInterstitialAdReady() {}
    virtual void onInterstitialAdLoadFailed(const AdError&) {}
    virtual void onInterstitialAdShowSucceeded() {}
    virtual void onInterstitialAdShowFailed(const AdError&) {}
    virtual void onInterstitialAdClicked() {}
    virtual void onInterstitialAdOpened() {}
    virtual void onInterstitialAdClosed() {}
    virtual void onImpressionSuccess(const ImpressionData&) {}
};

// The ad-mediation SDK as the game calls it (main thread). Error codes follow the usual
// mediation ones: 508 not initialised, 509 no fill / no ads to show, 510 load failed,
// 520 show failed.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Listeners are called on the network's thread; once removeListener returns, that listener
    // gets no further call.
    virtual void addListener(std::shared_ptr<AdListener> listener) = 0;
    virtual void removeListener(const std::shared_ptr<AdListener>& listener) = 0;

    virtual void validateIntegration() = 0;
    virtual void init(std::string_view appKey) = 0;
    virtual bool initialized() const = 0;
    virtual void onApplicationPause(bool paused) = 0;

    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void loadRewardedVideo() = 0;
    virtual void showRewardedVideo(std::string_view placement) = 0;

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial(std::string_view placement) = 0;

    // No banner is ever loaded; screens may still ask for its removal.
    virtual void removeBanner() = 0;

    // The process-wide service (the bootstrap installs one); null until then.
    static AdNetwork* instance();
    // Installs the service (null removes it) and returns the previous one.
    static std::shared_ptr<AdNetwork> setInstance(std::shared_ptr<AdNetwork> service);
};

}  // namespace engine
