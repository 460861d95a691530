/*
 * Runs the popup shown when the player has no lives, and two small popups for missing coins and
 * gems that mainly report their opening. The lives popup counts down to the next life once a
 * second and, when that is due, refreshes the player record until it justifies closing. It can
 * also offer a rewarded video, whose callback buys one life and starts the game the player had
 * been trying to play. Two stored settings, a hide flag and a date, keep that offer away for a
 * while after use.
 */
#include "client/screens/economy/OutOfLivesController.h"

#include <cstdio>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/Dates.h"
#include "client/foundation/PrefKeys.h"
#include "client/game/GameManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// The stored activation date is written as UTC ISO 8601, which reads back the same on any
// device language.
std::string writeDate(std::chrono::sys_seconds t) {
    // Floored to the day so that the remainder is a time within that day, never negative. The
    // result looks like "2026-12-23T09:05:07Z", 20 characters, and Dates::parseUtc() reads it back
    // in CheckRewardActivationTime().
    const auto days = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss hms{t - days};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buffer;
}

}  // namespace

// Now, when set, replaces the system clock for both the countdown and the offer pause, so the two
// share one time.
std::chrono::sys_seconds OutOfLivesController::now() {
    if (Now) return Now();
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// A moment already past shows as "00:00:00"; 3725 seconds show as "01:02:05".
std::string OutOfLivesController::FormatRemaining(std::chrono::seconds left) {
    if (left.count() < 0) left = std::chrono::seconds{0};
    const long long s = left.count();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return buffer;
}

void OutOfLivesController::declare(engine::Fields<OutOfLivesController>& f) {
    f.inherit<Popup>();
    f.component("TimerText", &OutOfLivesController::TimerText);
    f.node("pubSection", &OutOfLivesController::pubSection);
    f.handler("OnCloseButtonPressed", &OutOfLivesController::OnCloseButtonPressed);
    f.handler("showReward", &OutOfLivesController::showReward);
}

void OutOfLivesController::start() {
    Popup::start();
    if (const Player* me = PlayerManager::signedIn())
        engine::Log::info("OutOfLivesPopup: counting down to {}", me->next_lives_date.str());
    // Must come before CheckLoadReward(), which reads the hide flag that this call may clear.
    CheckRewardActivationTime();
    CheckLoadReward();
    FirebaseManager::LogOpenOutofLivesPopup();
    // Registered before the player can press the video button, so the reward finds its handler.
    if (AdsServiceController::Instance)
        AdsServiceController::Instance->setRewardCallBack(guarded(this, [this] { addLives(); }));
    UpdateCountdown();
}

// Leftover time is dropped, so ticks can come slightly more than a second apart. The countdown
// does not drift, because each tick works from the dates and not from accTime.
void OutOfLivesController::update(float dt) {
    accTime += dt;
    if (accTime < 1.f) return;
    UpdateCountdown();
    accTime = 0.f;
}

// The stored date wins over the member, so the pause outlasts the popup and a restart. The flag is
// cleared only once the date has passed; at that exact second the offer is still hidden.
void OutOfLivesController::CheckRewardActivationTime() {
    std::chrono::sys_seconds activation = rewardActivationDate;
    if (engine::Settings::hasKey(PrefKeys::reward_activation_date)) {
        const std::string stored = engine::Settings::getString(PrefKeys::reward_activation_date);
        if (auto t = Dates::parseUtc(stored)) activation = *t;
        else engine::Log::info("OutOfLivesPopup: unreadable reward_activation_date \"{}\"; the offer is back", stored);
    }
    if (now() > activation) engine::Settings::setInt(PrefKeys::hide_out_of_lives_reward, 0);
}

// The offer needs both a loaded video and a cleared hide flag.
void OutOfLivesController::CheckLoadReward() {
    const bool loaded = AdsServiceController::Instance && AdsServiceController::Instance->rewardIsLoaded();
    const bool show = loaded && engine::Settings::getInt(PrefKeys::hide_out_of_lives_reward) == 0;
    if (pubSection) pubSection->setActive(show);
}

// While the life is due, each tick asks again, about once a second, until a reply closes the
// popup; the timer text stays as it was. A failed request therefore needs no retry of its own.
void OutOfLivesController::UpdateCountdown() {
    const Player* me = PlayerManager::signedIn();
    const auto next = me ? Dates::parseUtc(me->next_lives_date.str()) : std::nullopt;
    if (!next || *next <= now()) {
        // The life is due (or the date unreadable): the server's record tells; the first reply closes.
        if (!PlayerManager::Instance) return;
        PlayerManager::Instance->Refresh(guarded(this, [this](const Player* player) {
            // The refresh answers with the record it holds even when the request failed: only a
            // record with a life, or with a next life still to come, closes the popup.
            if (!player || isClosing()) return;
            const auto refreshed = Dates::parseUtc(player->next_lives_date.str());
            if (player->lives > 0 || (refreshed && *refreshed > now())) Close();
        }));
        return;
    }
    if (TimerText) TimerText->setText(FormatRemaining(*next - now()));
}

void OutOfLivesController::showReward() {
    FirebaseManager::LogRewardOutOfLives();
    if (AdsServiceController::Instance) AdsServiceController::Instance->ShowRewardedVideo();
    // The flag and the date belong together: the flag hides the offer, and the date tells a later
    // opening when to clear it. Both are written when the video is requested, whether or not it is
    // watched to the end.
    engine::Settings::setInt(PrefKeys::hide_out_of_lives_reward, 1);
    rewardActivationDate = now() + kOfferPause;
    engine::Settings::setString(PrefKeys::reward_activation_date, writeDate(rewardActivationDate));
}

// Runs as the video's reward callback. The game starts from the purchase reply, not before, so the
// new life is already granted by then.
void OutOfLivesController::addLives() {
    if (!PlayerManager::Instance) return;
    PurchaseRequest request;
    request.identifier = "lives";
    request.quantity = 1;
    PlayerManager::Instance->purchase(
        guarded(this,
                [](const Player&) {
                    GameManager* games = GameManager::Instance;
                    if (!games) return;
                    // Taken as a copy, so the arguments stay valid if starting a game changes
                    // outOfLives.
                    const GameManager::OutOfLivesContext context = games->outOfLives;
                    if (context.type == "SOLO") {
                        const Category* daily = DataProvider::daily();
                        if (!daily) {
                            engine::Log::info("OutOfLivesPopup: no category of the day to start the solo game in");
                            return;
                        }
                        games->CreateSoloGame(daily->id.str(), context.canvas);
                    } else {
                        // Types other than "SOLO" are passed on unchanged, together with the
                        // opponent.
                        games->StartMultiPlayerGame(context.opponent, context.type, context.canvas);
                    }
                }),
        request);
}

// inherit<Popup>() brings in the base popup's bindings; only the close handler is named here.
void NoCoinsPopupController::declare(engine::Fields<NoCoinsPopupController>& f) {
    f.inherit<Popup>();
    f.handler("OnCloseButtonPressed", &NoCoinsPopupController::OnCloseButtonPressed);
}

void NoCoinsPopupController::start() {
    Popup::start();
    FirebaseManager::LogOpenNotEnoughtCoinsPopup();
}

void NoGemsPopupController::declare(engine::Fields<NoGemsPopupController>& f) {
    f.inherit<Popup>();
    f.handler("OnCloseButtonPressed", &NoGemsPopupController::OnCloseButtonPressed);
}

// Popup::start() has to be called explicitly, since this override replaces it.
void NoGemsPopupController::start() {
    FirebaseManager::LogOpenNotEnoughtGemsPopup();
    Popup::start();
}

}  // namespace orvanel
