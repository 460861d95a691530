#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

// The stand-in ad network: a simulated network whose stock, loading delay, failures and "no fill"
// are knobs, so every branch of the game can be reached. Loads finish after the loading delay;
// a shown ad is a full-screen overlay (layout "services/AdOverlay", in the persistent scene)
// with a countdown, a close button (a reward video's only once the countdown ends) and a
// click-through. Every event is raised on the network's own thread.
//
// Knobs (read at each call): ads_load_delay_ms (800), ads_reward_stock and
// ads_interstitial_stock (ads that can still be shown, -1 = no limit), ads_no_fill (false),
// ads_load_failure_rate and ads_show_failure_rate (0..1), ads_reward_order (rewarded_first |
// closed_first), ads_reward_seconds (5), ads_interstitial_seconds (3), ads_reward_name ("coins"),
// ads_reward_amount (1), ads_click_url (opened with Device::openUrl; empty: only logged),
// ads_seed (random draws; default: random).
class SimulatedAdNetwork final : public AdNetwork {
public:
    SimulatedAdNetwork();
    ~SimulatedAdNetwork() override;  // closes a shown overlay, stops the event thread
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    void addListener(std::shared_ptr<AdListener> listener) override;
    void removeListener(const std::shared_ptr<AdListener>& listener) override;

    void validateIntegration() override;
    void init(std::string_view appKey) override;
    bool initialized() const override;
    void onApplicationPause(bool paused) override;

    bool isRewardedVideoAvailable() const override;
    void loadRewardedVideo() override;
    void showRewardedVideo(std::string_view placement) override;

    void loadInterstitial() override;
    bool isInterstitialReady() const override;
    void showInterstitial(std::string_view placement) override;

    void removeBanner() override;

    bool showing() const;  // an overlay is up
    // Blocks until every event raised so far has reached the listeners (tests).
    void flushEvents();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The overlay's controller. The network sets the callbacks and the countdown when it shows one.
class AdOverlay : public Component {
public:
    Node* closeButton = nullptr;
    Node* countdown = nullptr;  // the countdown badge, hidden once it reaches 0
    Text* countdownText = nullptr;
    Text* titleText = nullptr;

    static void declare(Fields<AdOverlay>& f) {
        f.node("closeButton", &AdOverlay::closeButton);
        f.node("countdown", &AdOverlay::countdown);
        f.component("countdownText", &AdOverlay::countdownText);
        f.component("titleText", &AdOverlay::titleText);
        f.handler("AdClose", &AdOverlay::AdClose);
        f.handler("AdClickThrough", &AdOverlay::AdClickThrough);
    }

    void configure(std::string title, float seconds, bool closeOnlyAfterCountdown);
    // Game time may be stopped while an ad runs: the countdown follows real (unscaled) time.
    void update(float dt) override;
    void setPaused(bool paused) { paused_ = paused; }

    void AdClose();
    void AdClickThrough();

    std::function<void()> onCountdownEnd, onClose, onClick;
    float remaining() const { return remaining_; }

private:
    void showCountdown();
    float remaining_ = 0.f;
    int shownSeconds_ = -1;
    bool closeOnlyAfterCountdown_ = false;
    bool ended_ = false;
    bool paused_ = false;
};

}  // namespace engine
