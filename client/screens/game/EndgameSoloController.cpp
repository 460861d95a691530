/*
 * Shows the result of a solo game and handles replaying, sharing and leaving. start() turns the
 * score into a ring, a percentage and the winnings, then asks for an interstitial, whose callback
 * was set in awake(). The two share handlers differ only in the text they build and meet in
 * shareWith(). A missing game is shown as zeros.
 */
#include "client/screens/game/EndgameSoloController.h"

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/ClientConfig.h"
#include "client/game/GameManager.h"
#include "client/localization/Localization.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/screens/game/EndgameShare.h"
#include "client/screens/game/ScreenAnimations.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// Empty when nobody is signed in; the share texts then simply start with the space that follows
// the name.
std::string signedInName() {
    const Player* p = PlayerManager::signedIn();
    return p ? p->name.str() : std::string();
}

}  // namespace

void EndgameSoloController::declare(engine::Fields<EndgameSoloController>& f) {
    f.inherit<BaseScreen>();
    f.component("Score", &EndgameSoloController::Score);
    f.component("Gems", &EndgameSoloController::Gems);
    f.component("ScorePercent", &EndgameSoloController::ScorePercent);
    f.component("CircleImage", &EndgameSoloController::CircleImage);
    f.node("Ripple_1", &EndgameSoloController::Ripple_1);
    f.node("Ripple_2", &EndgameSoloController::Ripple_2);
    f.handler("ReplayGame", &EndgameSoloController::ReplayGame);
    f.handler("share", &EndgameSoloController::share);
    f.handler("shareForChristmas", &EndgameSoloController::shareForChristmas);
    f.handler("OnDetailsPressed", &EndgameSoloController::OnDetailsPressed);
    f.handler("ShowIntertial", &EndgameSoloController::ShowIntertial);
    f.handler("ReportQuestion", &EndgameSoloController::ReportQuestion);
}

// An amount of 70 reads "+  70 ", spaces included. The duel screen formats its coins and gems with
// this too, so a change here shows on both.
std::string EndgameSoloController::wonLine(int amount) { return "+  " + std::to_string(amount) + " "; }

std::string EndgameSoloController::soloShareText(const std::string& playerName, const std::string& categoryName) {
    return playerName + " " + CGLocalization::text(1342) + " " + categoryName + ". " + ClientConfig::get().share_link;
}

// Same opening phrase as the solo text, but the category name comes from the localized texts
// instead of the category of the day, so it needs no DataProvider.
std::string EndgameSoloController::christmasShareText(const std::string& playerName) {
    return playerName + " " + CGLocalization::text(1342) + " " + CGLocalization::text(1455) + ". " +
           ClientConfig::get().share_link;
}

void EndgameSoloController::awake() {
    BaseScreen::awake();
    // The ad is shown on arrival, not on leaving, so its callback must not change the scene: the
    // player still has the result to read.
    if (AdsServiceController::Instance)
        AdsServiceController::Instance->SetInterstitialCallBack([] { engine::Log::info("Interstitial completed"); });
}

void EndgameSoloController::start() {
    playAnimation(Ripple_1, "Ripple1");
    playAnimation(Ripple_2, "Ripple2");
    const Game* game = GameManager::Instance ? GameManager::Instance->GetPlayerGame() : nullptr;
    if (!game) engine::Log::info("{}: no game of the signed-in player in the open session", node().path());
    const int score = game ? game->score : 0;
    if (Score) Score->setText(wonLine(game ? game->coins : 0));
    // The ring takes a fraction: 7 right fills 0.7 of it, and the scale assumes a score from 0 to
    // 10.
    if (CircleImage) CircleImage->setFillAmount(static_cast<float>(score) * 0.1f);
    // 7 right reads "70 "; the string itself carries no percent sign.
    if (ScorePercent) ScorePercent->setText(std::to_string(score * 10) + " ");
    // Logged each time the screen starts with all ten right; a missing game counts as 0 and never
    // gets here.
    if (score == 10) FirebaseManager::LogSoloGamePerfect();
    if (Gems) Gems->setText(wonLine(game ? game->gems : 0));
    engine::Log::info("{}: {} right shown as {}%, coins won \"{}\", gems won \"{}\"", node().name(), score, score * 10,
                      wonLine(game ? game->coins : 0), wonLine(game ? game->gems : 0));
    // Requested last, once every widget has its value, so the result is already in place behind
    // the ad.
    if (AdsServiceController::Instance) AdsServiceController::Instance->ShowInterstitial();
}

void EndgameSoloController::ReplayGame() {
    if (!DataProvider::Instance) return;
    // A failed fetch leaves the screen as it is.
    DataProvider::Instance->GetDailyCategory(guarded(this, [](const Category&) { openScene("StartSoloScene"); }));
}

// The text is moved into the routine, which needs it for several frames after this returns. The
// event is logged only when the sheet reports a completed share.
void EndgameSoloController::shareWith(std::string shared) {
    startRoutine(EndgameShare::shareScreenshot(std::move(shared),
                                               guarded(this, [] { FirebaseManager::LogPostScoreSoloGameEvent(); })));
}

void EndgameSoloController::share() {
    // Without a category of the day the text is shared with an empty name in its place.
    const Category* daily = DataProvider::daily();
    shareWith(soloShareText(signedInName(), daily ? daily->name.str() : std::string()));
}

void EndgameSoloController::shareForChristmas() { shareWith(christmasShareText(signedInName())); }

void EndgameSoloController::OnDetailsPressed() {
    engine::SceneManager::load("GameResultScene", engine::LoadMode::Additive);
}

// Goes straight home, because the interstitial was already requested in start().
void EndgameSoloController::ShowIntertial() { openScene("HomeScene"); }

}  // namespace orvanel
