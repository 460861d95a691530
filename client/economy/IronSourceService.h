#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class AdListener;
}

namespace orvanel {

// The adapter between the game and the ad-mediation SDK (engine::AdNetwork::instance()). The
// SDK's events arrive on its own thread: they only set these flags (and hand analytics and the
// server posts to the main thread); the frame step turns closed ads into the callbacks.
class IronSourceService : public engine::Component {
public:
    struct Flags {
        std::atomic<bool> interstitialClose{false};
        std::atomic<bool> rewardShow{true};  // so the run's first video pays out on close alone
        std::atomic<bool> rewardClose{false};
        std::atomic<bool> addFail{false};
    };

    static constexpr const char* rewardPlacement = "KEEP_TURN";
    static constexpr const char* interstitialPlacement = "Turn_Complete";

    std::function<void()> interstitialCallback;
    std::function<void()> rewardCallback;
    // Shared with the SDK listener, which may outlive this component by one event.
    std::shared_ptr<Flags> flags = std::make_shared<Flags>();

    void loadReward();
    void showReward();
    void setCallBackReward(std::function<void()> callback) { rewardCallback = std::move(callback); }
    bool rewardIsLoaded() const;
    void loadInterstitial();
    void showInterstitial();
    void setCallBackInterstitial(std::function<void()> callback) { interstitialCallback = std::move(callback); }
    bool interstitialIsLoaded() const;

    // NetworkManager's ADD_ACTIVATE; interstitials also need the player's remove-ads flag off.
    static bool adsActive();
    static bool interstitialsActive();

    void onEnable() override;
    void start() override;
    void update(float dt) override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    void attachListener();
    void runInterstitialCallback();
    void runRewardCallback();
    std::shared_ptr<engine::AdListener> listener_;
};

}  // namespace orvanel
