#pragma once

#include <functional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

class IronSourceService;

// The game's one entry to ads: shows reward videos and interstitials through the adapter and
// keeps the SDK's stock filled every `period` seconds, until too many ads failed in a row.
// Each stored callback runs once (after the ad closed, or at once when none can be shown).
class AdsServiceController : public engine::SingletonComponent<AdsServiceController> {
public:
    engine::Node* ironSourceObject = nullptr;  // carries the IronSourceService; this node if unset
    float nextActionTime = 0.f;
    float period = 4.f;

    static inline int number_of_refresh = 0;
    static inline int max_number_of_refresh = 5;
    // The stored "remove_add_enabled", read again at each refresh and show; 1: no interstitials.
    static inline int removeAddEnabled = 0;

    static void declare(engine::Fields<AdsServiceController>& f);

    void SetInterstitialCallBack(std::function<void()> callback);
    void ShowInterstitial();
    void setRewardCallBack(std::function<void()> callback);
    void ShowRewardedVideo();
    bool rewardIsLoaded() const;

    IronSourceService* service() const { return service_; }
    // Reads the stored "remove_add_enabled" into removeAddEnabled.
    static void syncRemoveAdd();
    void update(float dt) override;

protected:
    void onSingletonAwake() override;

private:
    IronSourceService* service_ = nullptr;
    // A refresh found that stock empty and has asked for more since.
    bool refreshingReward_ = false;
    bool refreshingInterstitial_ = false;
};

}  // namespace orvanel
