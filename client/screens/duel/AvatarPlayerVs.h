#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

class AvatarScript;

// The two players above a duel's screens, from the game session open in GameManager: picture,
// name, score and flag of each side, the unread messages and the chat bubble.
class AvatarPlayerVs : public engine::Component {
public:
    AvatarScript* avatar_1 = nullptr;
    engine::Text* Name_1 = nullptr;
    engine::Text* Score_1 = nullptr;
    engine::Image* country1 = nullptr;
    AvatarScript* avatar_2 = nullptr;
    engine::Text* Name_2 = nullptr;
    engine::Text* Score_2 = nullptr;
    engine::Image* country2 = nullptr;
    engine::Text* messageNotification = nullptr;
    engine::Node* messageNotificationObject = nullptr;
    engine::Node* chatBubble = nullptr;

    static constexpr const char* kLostTurnScene = "LostYourTurnScene";
    static constexpr const char* kChatScene = "ChatScene";

    static void declare(engine::Fields<AvatarPlayerVs>& f);

    // The unread count of the open session; shows the chat bubble (and the badge when there are
    // unread messages) only while the server allows the chat and not on the lost-turn screen.
    int GetMessagesNotSeen(engine::Node* badge, engine::Node* bubble);
    void openChatScene();

    void start() override;
};

}  // namespace orvanel
