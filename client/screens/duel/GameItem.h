#pragma once

#include <chrono>
#include <string>

#include "client/foundation/Records.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

class AvatarScript;
class GameList;

// One duel of the game list: the opponent, the score, the time left or the finished label, the
// unread messages. A tap opens the duel's status screen; a finished duel can be cleared.
class GameItem : public engine::Component {
public:
    GameSession gameSession;
    GameList* gameList = nullptr;
    engine::Node* parent = nullptr;  // the group, for rows of the finished group only
    Game opponent;
    Game myGame;

    AvatarScript* avatar = nullptr;
    engine::Text* Name = nullptr;
    engine::Text* score = nullptr;
    engine::Text* duration = nullptr;
    engine::Text* messageNotification = nullptr;
    engine::Node* messageNotificationObject = nullptr;
    engine::Node* open = nullptr;   // the your-turn marker
    engine::Node* clear = nullptr;  // the delete button of a finished duel
    engine::Node* date = nullptr;   // the time-left block
    engine::Image* background = nullptr;

    static constexpr engine::Color kWinningColor = engine::Color::rgba8(38, 151, 0, 255);
    static constexpr engine::Color kLosingColor = engine::Color::rgba8(222, 17, 0, 255);
    static constexpr const char* kStatusScene = "StatusChallengeScene";

    static void declare(engine::Fields<GameItem>& f);

    void onClick();
    void ClearGame();
    void SetScoreColor(int myScore, int opponentScore);
    void CheckChatAvailable();

    // The time left until deletedDate, as the row writes it after its label: rounded up to whole
    // minutes under an hour ("{0}min"), to whole hours otherwise ("{0}h"); not clamped, so a date
    // already past gives 0 or fewer minutes. Empty when the date cannot be read.
    static std::string TimeLeft(const Text& deletedDate, std::chrono::sys_seconds now);

    void start() override;

private:
    int unread_ = 0;
};

}  // namespace orvanel
