#pragma once

#include <string>

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

struct Game;

// The result of a solo game ("EndgameSoloScene") or a Christmas game ("EndgameChristmasScene"):
// the share of right answers in a circle, the coins and gems won, play again, share, details.
// Everything shown comes from the player's own game in the open session.
class EndgameSoloController : public BaseScreen {
public:
    engine::Text* Score = nullptr;
    engine::Text* Gems = nullptr;
    engine::Text* ScorePercent = nullptr;
    engine::Image* CircleImage = nullptr;  // radially filled
    engine::Node* Ripple_1 = nullptr;
    engine::Node* Ripple_2 = nullptr;

    static void declare(engine::Fields<EndgameSoloController>& f);

    void awake() override;
    void start() override;
    void AfterClose() override {}  // no popup of this screen changes what it shows

    void ReplayGame();
    void share();
    void shareForChristmas();
    void OnDetailsPressed();
    void ShowIntertial();
    void ReportQuestion() {}

    // "+  " followed by the number and one space.
    static std::string wonLine(int amount);
    // The texts shared, without the link's line: "<name> <1342> <category>. <link>".
    static std::string soloShareText(const std::string& playerName, const std::string& categoryName);
    static std::string christmasShareText(const std::string& playerName);

private:
    void shareWith(std::string text);
};

}  // namespace orvanel
