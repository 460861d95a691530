/*
 * Settles the second-chance offer once, either by the reward callback or by the close button. Each
 * outcome sets done_, stores its own setting for the game screen, then closes the popup and calls
 * the parent's AfterClose. Whichever comes first wins, as the other then returns at once.
 */
#include "client/screens/game/SoloGamePopupContoller.h"

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/PrefKeys.h"
#include "client/ui/BaseScreen.h"
#include "engine/platform/Settings.h"

namespace orvanel {

void SoloGamePopupContoller::declare(engine::Fields<SoloGamePopupContoller>& f) {
    f.inherit<Popup>();
    f.handler("ShowReward", &SoloGamePopupContoller::ShowReward);
    f.handler("OnCloseButtonPressed", &SoloGamePopupContoller::OnCloseButtonPressed);
}

void SoloGamePopupContoller::start() {
    Popup::start();
    if (AdsServiceController::Instance)
        AdsServiceController::Instance->setRewardCallBack(guarded(this, [this] { SetCallBackAdQuestion(); }));
}

void SoloGamePopupContoller::ShowReward() {
    // Asking for the video does not set done_: the offer stays open until the reward arrives or
    // the player closes.
    if (done_) return;
    if (AdsServiceController::Instance) AdsServiceController::Instance->ShowRewardedVideo();
    FirebaseManager::LogRewardSoloGameSecondChance();
}

void SoloGamePopupContoller::OnCloseButtonPressed() {
    if (done_) return;
    done_ = true;
    // Set before the popup closes: the game screen reads it in AfterClose.
    engine::Settings::setInt(PrefKeys::close_solo_game_popup, 1);
    // The parent is fetched before Close(), since it is still needed afterwards.
    BaseScreen* screen = getParent();
    Close();
    if (screen) screen->AfterClose();
}

void SoloGamePopupContoller::SetCallBackAdQuestion() {
    if (done_) return;
    done_ = true;
    engine::Settings::setInt(PrefKeys::show_pub_for_solo_game, 1);
    // Here the screen is told before the popup closes, the reverse of the close button's order;
    // the setting is already stored by then.
    if (BaseScreen* screen = getParent()) screen->AfterClose();
    Close();
}

}  // namespace orvanel
