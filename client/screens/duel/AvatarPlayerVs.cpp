/*
 * Fills the two-player header once, in start(), from the session held by GameManager. Both sides
 * go through the same helper, the opponent into the widgets numbered 2 and the signed-in player
 * into those numbered 1. The unread count then decides the badge and the number beside it. Widget
 * and node pointers are checked before use, so a layout may leave some out.
 */
#include "client/screens/duel/AvatarPlayerVs.h"

#include <string>

#include "client/game/GameManager.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/GameList.h"
#include "client/screens/profile/AvatarScript.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// With no game the widgets keep what the layout gave them. A game without a player still shows its
// score, but no picture or name, and its flag is switched off.
void showSide(const Game* game, AvatarScript* avatar, engine::Text* name, engine::Text* score, engine::Image* flag) {
    if (!game) return;
    if (game->player) {
        if (avatar) avatar->LoadImage(*game->player);
        if (name) name->setText(PlayerManager::createConcatPlayerName(*game->player));
    }
    if (score) score->setText(std::to_string(game->score));
    if (!flag) return;
    const std::string sprite = "flags/" + (game->player ? game->player->country_id.str() : std::string());
    // A country without a flag picture leaves the flag empty.
    const bool known = game->player && !game->player->country_id.empty() &&
                       engine::Resources::exists(sprite, engine::ResourceKind::Sprite);
    // The sprite is set only when it exists; otherwise the image is disabled, so no earlier or
    // placeholder picture shows as the country.
    if (known) flag->setSprite(engine::SpriteRef{sprite});
    flag->setEnabled(known);
}

}  // namespace

void AvatarPlayerVs::declare(engine::Fields<AvatarPlayerVs>& f) {
    f.component("avatar_1", &AvatarPlayerVs::avatar_1);
    f.component("Name_1", &AvatarPlayerVs::Name_1);
    f.component("Score_1", &AvatarPlayerVs::Score_1);
    f.component("country1", &AvatarPlayerVs::country1);
    f.component("avatar_2", &AvatarPlayerVs::avatar_2);
    f.component("Name_2", &AvatarPlayerVs::Name_2);
    f.component("Score_2", &AvatarPlayerVs::Score_2);
    f.component("country2", &AvatarPlayerVs::country2);
    f.component("messageNotification", &AvatarPlayerVs::messageNotification);
    f.node("messageNotificationObject", &AvatarPlayerVs::messageNotificationObject);
    f.node("chatBubble", &AvatarPlayerVs::chatBubble);
    f.handler("openChatScene", &AvatarPlayerVs::openChatScene);
}

// Nothing is filled in without a game service. The number is written even when it is 0; hiding the
// badge is left to GetMessagesNotSeen().
void AvatarPlayerVs::start() {
    if (!GameManager::Instance) return;
    const GameManager& games = *GameManager::Instance;
    showSide(games.GetOpponentPlayerGame(), avatar_2, Name_2, Score_2, country2);
    showSide(games.GetPlayerGame(), avatar_1, Name_1, Score_1, country1);
    const int unread = GetMessagesNotSeen(messageNotificationObject, chatBubble);
    if (messageNotification) messageNotification->setText(std::to_string(unread));
}

// The count itself comes from GameList, so this header and the list rows agree on what is unread.
// When the chat is not offered the result is 0 and the messages are not looked at.
int AvatarPlayerVs::GetMessagesNotSeen(engine::Node* badge, engine::Node* bubble) {
    const GameSession* session = GameManager::Instance ? &GameManager::Instance->GameSession : nullptr;
    if (!session || !session->chat_available || engine::SceneManager::activeSceneName() == kLostTurnScene) {
        if (bubble) bubble->setActive(false);
        return 0;
    }
    const int count = GameList::GetMessagesNotSeen(*session);
    if (badge) badge->setActive(count != 0);
    if (bubble) bubble->setActive(true);
    return count;
}

void AvatarPlayerVs::openChatScene() { openScene(kChatScene); }

}  // namespace orvanel
