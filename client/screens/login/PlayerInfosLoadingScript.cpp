/*
 * Drives the loading screen along two independent tracks. update() moves the slider with the
 * clock, while loadingSequence waits, refreshes the player, fetches the daily category, starts the
 * reference lists and sends the device record, each callback starting the next step. The slider
 * does not measure real progress: the scene changes when the last callback arrives, wherever the
 * slider stands.
 */
#include "client/screens/login/PlayerInfosLoadingScript.h"

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/PrefKeys.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/ui/OpenScene.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/widgets/Slider.h"

namespace orvanel {

void PlayerInfosLoadingScript::declare(engine::Fields<PlayerInfosLoadingScript>& f) {
    f.inherit<BaseScreen>();
    f.component("chronoSlider", &PlayerInfosLoadingScript::chronoSlider);
    f.value("duration", &PlayerInfosLoadingScript::duration);
}

void PlayerInfosLoadingScript::start() { startRoutine(loadingSequence()); }

void PlayerInfosLoadingScript::update(float dt) {
    if (!countdownRunning) return;
    accTime += dt;
    // Counts up from 0, so it holds elapsed seconds and the slider fills towards duration.
    timeRemaining += dt;
    time += dt;
    // Limits slider updates to one per 5 ms. At 60 frames a second dt is about 0.017, so it moves
    // on every frame; at 1000 it moves on roughly every fifth.
    if (time >= 0.005f) {
        if (chronoSlider) chronoSlider->setValue(timeRemaining);
        time = 0.f;
    }
    if (accTime >= 1.f) accTime = 0.f;
}

engine::Routine PlayerInfosLoadingScript::loadingSequence() {
    if (chronoSlider) {
        chronoSlider->setMaxValue(duration);
        chronoSlider->setValue(timeRemaining);
    }
    co_await engine::waitSeconds(3.f);
    if (!PlayerManager::Instance || !DataProvider::Instance) {
        engine::Log::info("PlayerInfoScene: the player or data service is missing");
        co_return;
    }
    PlayerManager::Instance->Refresh(guarded(this, [this](const Player* player) {
        // A null player means there is nobody to continue with, so the chain stops here and the
        // login scene opens.
        if (!player) {
            openScene("LoginScene");
            return;
        }
        DataProvider::Instance->GetDailyCategory(guarded(this, [this](const Category&) { afterDaily(); }));
    }));
}

// Starts the three list loads without waiting for them; the chain continues through UpdateDevice
// alone.
void PlayerInfosLoadingScript::afterDaily() {
    // The lists are read later, when a screen needs them.
    if (CountryManager::Instance) CountryManager::Instance->SetCountries();
    if (CategoryManager::Instance) CategoryManager::Instance->setCategories();
    if (CountryManager::Instance) CountryManager::Instance->SetLanguages();
    PlayerManager::Instance->UpdateDevice(guarded(this, [this](const Player& player) { afterDevice(player); }));
}

void PlayerInfosLoadingScript::afterDevice(const orvanel::Player& player) {
    FirebaseManager::LogAppOpen();
    if (FirebaseManager::Instance) FirebaseManager::Instance->PostAppOpen();
    engine::Settings::setString(PrefKeys::player_id, player.identifier.str());
    // An empty country is written as well. LoginScript::start then finds no stored code and looks
    // the country up again.
    engine::Settings::setString(PrefKeys::country_code, player.country_id.str());
    // The same 1 or 0 goes to the settings and to the ads controller, so the saved and the running
    // value agree.
    const int removeAds = player.remove_ads ? 1 : 0;
    engine::Settings::setInt(PrefKeys::remove_add_enabled, removeAds);
    AdsServiceController::removeAddEnabled = removeAds;
    // Without a country the player goes back to the login screen, which asks for one.
    openScene(player.country_id.empty() ? "LoginScene" : "HomeScene");
}

}  // namespace orvanel
