#pragma once

#include <string>

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayoutRef.h"

namespace engine {
class Text;
}

namespace orvanel {

// The end of a duel ("EndgameScene"): won, lost or ended, the coins and gems it brought, a rematch
// and a share. Everything shown comes from the two games of the open session.
class EndgameScript : public BaseScreen {
public:
    engine::Text* Score = nullptr;
    engine::Text* Gems = nullptr;
    engine::Text* gameStatut = nullptr;
    engine::Node* Ripple_1_left = nullptr;
    engine::Node* Ripple_2_left = nullptr;
    engine::Node* Ripple_1_right = nullptr;
    engine::Node* Ripple_2_right = nullptr;
    engine::Node* Stars_anim1 = nullptr;
    engine::Node* Stars_anim2 = nullptr;
    engine::Node* PlayersVsChallenge_won = nullptr;
    engine::Node* PlayersVsChallenge_lost = nullptr;
    engine::Node* PlayersVsChallenge_endGame = nullptr;
    engine::Node* canvas = nullptr;  // where a rematch may open the out-of-lives popup
    engine::LayoutRef _winEffectLeftHolder;
    engine::LayoutRef _winEffectRightHolder;
    engine::Node* _newWinEffectLeftHolderObj = nullptr;
    engine::Node* _newWinEffectRightHolderObj = nullptr;
    engine::LayoutRef _leftParticles;
    engine::LayoutRef _rightParticles;

    // Whether leaving shows an interstitial first: true when a turn ended the duel, false when the
    // duel list opened one that was already over.
    static inline bool showIntertitialEndGame = true;

    static void declare(engine::Fields<EndgameScript>& f);

    void awake() override;
    void start() override;
    void AfterClose() override {}

    void ReplayGame();
    void share();
    void OnDetailsPressed();
    void ShowIntertial();
    void PlayWinParticles();
    void ReportQuestion() {}

    // The shared text for the player's and the opponent's names, or "" for equal scores.
    static std::string duelShareText(const std::string& me, const std::string& opponent, int myScore,
                                     int opponentScore);
};

}  // namespace orvanel
