/*
 * Shows how a duel ended and handles the ways out of that screen. awake() registers what happens
 * after an interstitial and creates the anchors for the win particles, which start() needs when
 * the player has won. start() reads both games of the open session, hides every outcome node and
 * then reveals those of one outcome. The buttons read the session again through GameManager
 * instead of keeping pointers from start(). Leaving goes to the home screen either directly or
 * through the interstitial callback.
 */
#include "client/screens/game/EndgameScript.h"

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/ClientConfig.h"
#include "client/game/GameManager.h"
#include "client/game/GameType.h"
#include "client/localization/Localization.h"
#include "client/player/PlayerManager.h"
#include "client/screens/game/EndgameShare.h"
#include "client/screens/game/EndgameSoloController.h"
#include "client/screens/game/ScreenAnimations.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

void show(engine::Node* node, bool on) {
    if (node) node->setActive(on);
}

// A particle effect under its anchor, started.
void burst(const engine::LayoutRef& effect, engine::Node* anchor) {
    // The anchor is null when its holder layout was empty or could not be instantiated; the effect
    // is then skipped.
    if (!anchor || effect.empty()) return;
    engine::Node* made = effect.instantiate(*anchor);
    if (!made) return;
    // Plays the first state the animator lists, so the effect layout decides which one that is. An
    // effect without an animator is still created, just not started here.
    if (auto* a = made->getComponent<engine::Animator>()) {
        const auto states = a->stateNames();
        if (!states.empty()) a->play(states.front());
    }
}

}  // namespace

// Fields and handlers are bound by these strings, not by the C++ names, so the two can be renamed
// independently only if the strings stay as they are. inherit adds what the base screen declares.
void EndgameScript::declare(engine::Fields<EndgameScript>& f) {
    f.inherit<BaseScreen>();
    f.component("Score", &EndgameScript::Score);
    f.component("Gems", &EndgameScript::Gems);
    f.component("gameStatut", &EndgameScript::gameStatut);
    f.node("Ripple_1_left", &EndgameScript::Ripple_1_left);
    f.node("Ripple_2_left", &EndgameScript::Ripple_2_left);
    f.node("Ripple_1_right", &EndgameScript::Ripple_1_right);
    f.node("Ripple_2_right", &EndgameScript::Ripple_2_right);
    f.node("Stars_anim1", &EndgameScript::Stars_anim1);
    f.node("Stars_anim2", &EndgameScript::Stars_anim2);
    f.node("PlayersVsChallenge_won", &EndgameScript::PlayersVsChallenge_won);
    f.node("PlayersVsChallenge_lost", &EndgameScript::PlayersVsChallenge_lost);
    f.node("PlayersVsChallenge_endGame", &EndgameScript::PlayersVsChallenge_endGame);
    f.node("canvas", &EndgameScript::canvas);
    f.layout("_winEffectLeftHolder", &EndgameScript::_winEffectLeftHolder);
    f.layout("_winEffectRightHolder", &EndgameScript::_winEffectRightHolder);
    f.layout("_leftParticles", &EndgameScript::_leftParticles);
    f.layout("_rightParticles", &EndgameScript::_rightParticles);
    f.handler("ReplayGame", &EndgameScript::ReplayGame);
    f.handler("share", &EndgameScript::share);
    f.handler("OnDetailsPressed", &EndgameScript::OnDetailsPressed);
    f.handler("ShowIntertial", &EndgameScript::ShowIntertial);
    f.handler("ReportQuestion", &EndgameScript::ReportQuestion);
}

std::string EndgameScript::duelShareText(const std::string& me, const std::string& opponent, int myScore,
                                         int opponentScore) {
    // The empty string is the signal share() tests for, so no caller should treat it as a text to
    // post.
    if (myScore == opponentScore) return {};
    // The phrase is chosen from the player's side: 7 against 10 takes text 1339, 10 against 7
    // takes 1340. The names keep their order in both cases, the player first and the opponent
    // after the phrase, and the link goes on a line of its own.
    const int verb = myScore < opponentScore ? 1339 : 1340;
    return me + " " + CGLocalization::text(verb) + " " + opponent + " " + CGLocalization::text(1341) + ".\n" +
           ClientConfig::get().share_link;
}

void EndgameScript::awake() {
    BaseScreen::awake();
    // ShowIntertial() relies on this callback to reach the home screen after an ad, so it is set
    // here, before the button can be used.
    if (AdsServiceController::Instance)
        AdsServiceController::Instance->SetInterstitialCallBack(guarded(this, [] {
            engine::Log::info("Interstitial completed");
            openScene("HomeScene");
        }));
    // The win particles' anchors: at the left and right edges, a fifth of the way up the screen.
    auto anchor = [this](const engine::LayoutRef& holder, float x) -> engine::Node* {
        if (holder.empty()) return nullptr;
        engine::Node* made = holder.instantiate(node());
        if (!made) return nullptr;
        made->rect().setAnchors({x, 0.2f}, {x, 0.2f});
        made->rect().setAnchoredPosition({0.f, 0.f});
        return made;
    };
    // Kept as members because PlayWinParticles() uses them later, from start() and again from
    // ReplayGame().
    _newWinEffectLeftHolderObj = anchor(_winEffectLeftHolder, 0.f);
    _newWinEffectRightHolderObj = anchor(_winEffectRightHolder, 1.f);
}

void EndgameScript::start() {
    const GameManager* games = GameManager::Instance;
    const Game* mine = games ? games->GetPlayerGame() : nullptr;
    const Game* theirs = games ? games->GetOpponentPlayerGame() : nullptr;
    // A missing game is only logged. The scores and winnings then count as 0, and if both are
    // missing the 0 to 0 result shows the plain ended state.
    if (!mine || !theirs) engine::Log::info("EndgameScene: the open session lacks a game of either player");
    const int myScore = mine ? mine->score : 0;
    const int theirScore = theirs ? theirs->score : 0;
    if (Score) Score->setText(EndgameSoloController::wonLine(mine ? mine->coins : 0));
    if (Gems) Gems->setText(EndgameSoloController::wonLine(mine ? mine->gems : 0));
    // Everything is switched off first, so the outcome shown does not depend on which nodes the
    // layout left active.
    show(PlayersVsChallenge_won, false);
    show(PlayersVsChallenge_lost, false);
    show(PlayersVsChallenge_endGame, false);
    show(Stars_anim1, false);
    show(Stars_anim2, false);
    // A duel has a winner only when one side has all ten right: 10 to 7 is won and 7 to 10 is
    // lost, while 6 to 4 merely ended, although the player leads.
    if (myScore == 10 || theirScore == 10) {
        if (myScore > theirScore) {
            if (gameStatut) gameStatut->setText(CGLocalization::text(1229));
            show(PlayersVsChallenge_won, true);
            show(Stars_anim1, true);
            playAnimation(Ripple_1_left, "Ripple1");
            playAnimation(Ripple_2_left, "Ripple2");
            playAnimation(Stars_anim1, "stars_anim1");
            PlayWinParticles();
        } else if (myScore < theirScore) {
            if (gameStatut) gameStatut->setText(CGLocalization::text(1230));
            show(PlayersVsChallenge_lost, true);
            playAnimation(Ripple_1_right, "Versus_ripple_1");
            playAnimation(Ripple_2_right, "Versus_ripple_2");
            show(Stars_anim2, true);
            playAnimation(Stars_anim2, "stars_anim2");
        }
    } else {
        if (gameStatut) gameStatut->setText(CGLocalization::text(1226));
        show(PlayersVsChallenge_endGame, true);
    }
    // Reset for every outcome, even when a game was missing. The count is static, so the value
    // carries over to whatever reads it after this screen is gone.
    GameManager::retryCount = 1;
}

// Each call instantiates new effects under the two anchors and removes none, so a rematch pressed
// after a win adds a second pair.
void EndgameScript::PlayWinParticles() {
    burst(_leftParticles, _newWinEffectLeftHolderObj);
    burst(_rightParticles, _newWinEffectRightHolderObj);
}

// With an ad the scene change is left to the callback set in awake(); opening the home scene here
// as well would leave before the ad is over. When the flag is off or there is no ad service,
// nothing would call back, so the scene is opened at once.
void EndgameScript::ShowIntertial() {
    if (showIntertitialEndGame && AdsServiceController::Instance) AdsServiceController::Instance->ShowInterstitial();
    else openScene("HomeScene");
}

void EndgameScript::ReplayGame() {
    GameManager* games = GameManager::Instance;
    const Game* theirs = games ? games->GetOpponentPlayerGame() : nullptr;
    // A rematch needs the opponent's identifier, so a game without its player is refused before
    // any particles play. Passing this test also proves that games is not null, since theirs came
    // from it.
    if (!theirs || !theirs->player) {
        engine::Log::info("EndgameScene: no opponent to play again");
        return;
    }
    PlayWinParticles();
    // The node bound to this screen wins; the inherited Canvas serves when the layout bound none.
    games->StartMultiPlayerGame(theirs->player->identifier.str(), GameType::ENDGAME, canvas ? canvas : Canvas);
}

void EndgameScript::share() {
    const GameManager* games = GameManager::Instance;
    const Game* mine = games ? games->GetPlayerGame() : nullptr;
    const Game* theirs = games ? games->GetOpponentPlayerGame() : nullptr;
    const int myScore = mine ? mine->score : 0;
    const int theirScore = theirs ? theirs->score : 0;
    const Player* player = PlayerManager::signedIn();
    // With nobody signed in the name is empty and the text is still built around it; the same
    // holds for an opponent without a player record.
    const std::string me = player ? player->name.str() : std::string();
    const std::string opponent = theirs && theirs->player ? theirs->player->name.str() : std::string();
    std::string shared = duelShareText(me, opponent, myScore, theirScore);
    if (shared.empty()) return;  // equal scores share nothing
    // Worked out now and captured by value, because the callback runs long after these locals are
    // gone. The event is logged only for a shared defeat; a shared win posts the same way without
    // it.
    const bool lost = myScore < theirScore;
    startRoutine(EndgameShare::shareScreenshot(std::move(shared), guarded(this, [lost] {
                                                   if (lost) FirebaseManager::LogPostScoreMultiplayerGameEvent();
                                               })));
}

// Additive loading keeps this screen loaded beneath the details.
void EndgameScript::OnDetailsPressed() { engine::SceneManager::load("GameResultScene", engine::LoadMode::Additive); }

}  // namespace orvanel
