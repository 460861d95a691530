/*
 * Tops up the stock of ads on a timer and passes show requests and their callbacks on to an
 * IronSourceService. The two share static state: the service consults removeAddEnabled, which is
 * read again from the settings before each show and refresh, and it raises or clears
 * number_of_refresh, which makes update() stop asking for ads once it passes the limit.
 */
#include "client/economy/AdsServiceController.h"

#include "client/analytics/FirebaseManager.h"
#include "client/economy/IronSourceService.h"
#include "client/foundation/PrefKeys.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace orvanel {

void AdsServiceController::declare(engine::Fields<AdsServiceController>& f) {
    f.node("ironSourceObject", &AdsServiceController::ironSourceObject);
    f.value("period", &AdsServiceController::period);
}

void AdsServiceController::onSingletonAwake() {
    // A service already on the carrier is used as it is. The other methods use service_ without a
    // check, so they may be called only after this has run.
    engine::Node& carrier = ironSourceObject ? *ironSourceObject : node();
    service_ = carrier.getComponent<IronSourceService>();
    if (!service_) service_ = &carrier.addComponent<IronSourceService>();
}

void AdsServiceController::SetInterstitialCallBack(std::function<void()> callback) {
    service_->setCallBackInterstitial(std::move(callback));
}

void AdsServiceController::ShowInterstitial() {
    syncRemoveAdd();
    service_->showInterstitial();
}

void AdsServiceController::setRewardCallBack(std::function<void()> callback) {
    service_->setCallBackReward(std::move(callback));
}

void AdsServiceController::ShowRewardedVideo() {
    syncRemoveAdd();
    service_->showReward();
}

bool AdsServiceController::rewardIsLoaded() const { return service_->rewardIsLoaded(); }

void AdsServiceController::syncRemoveAdd() {
    removeAddEnabled = engine::Settings::getInt(PrefKeys::remove_add_enabled);
}

void AdsServiceController::update(float) {
    // The stored flag only matters when ads are refreshed or shown, so it is read then rather
    // than with a store lookup every frame.
    const auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (now <= nextActionTime) return;
    syncRemoveAdd();
    // With the limit at 5, counts 0 to 5 still refresh; 6 stops the requests until the service
    // sets the count back to 0.
    if (number_of_refresh > max_number_of_refresh) return;
    // Counted from now, so a long stall leads to one refresh and not a burst.
    nextActionTime = now + period;
    // The lines mark a stock that ran out, not every attempt to fill it again.
    const bool reward = !service_->rewardIsLoaded();
    if (reward) {
        if (!refreshingReward_) engine::Log::info("refresh reward");
        service_->loadReward();
    }
    refreshingReward_ = reward;
    const bool interstitial = !service_->interstitialIsLoaded() && removeAddEnabled != 1;
    if (interstitial) {
        if (!refreshingInterstitial_) engine::Log::info("refresh inters");
        service_->loadInterstitial();
    }
    refreshingInterstitial_ = interstitial;
    if (number_of_refresh == max_number_of_refresh) FirebaseManager::LogAddIssue();
}

}  // namespace orvanel
