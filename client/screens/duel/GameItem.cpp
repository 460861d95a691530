/*
 * Shows one duel as a row of the game list and handles taps on it. GameList copies the session
 * into the row, and sets its back pointers, before adding it to a group; start() then picks out
 * the two sides and writes the texts and markers from them. A tap hands the session to GameManager
 * and opens the status screen, while clearing removes the row, asks GameManager to delete the duel
 * and may take the whole group with it.
 */
#include "client/screens/duel/GameItem.h"

#include <cmath>

#include "client/foundation/Dates.h"
#include "client/game/GameManager.h"
#include "client/localization/Localization.h"
#include "client/screens/duel/GameList.h"
#include "client/screens/profile/AvatarScript.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {
constexpr int kFinishedLabel = 1178;
constexpr int kExpiresLabel = 1270;
}  // namespace

void GameItem::declare(engine::Fields<GameItem>& f) {
    f.component("avatar", &GameItem::avatar);
    f.component("Name", &GameItem::Name);
    f.component("score", &GameItem::score);
    f.component("duration", &GameItem::duration);
    f.component("messageNotification", &GameItem::messageNotification);
    f.node("messageNotificationObject", &GameItem::messageNotificationObject);
    f.node("open", &GameItem::open);
    f.node("clear", &GameItem::clear);
    f.node("date", &GameItem::date);
    f.component("background", &GameItem::background);
    f.handler("onClick", &GameItem::onClick);
    f.handler("ClearGame", &GameItem::ClearGame);
}

// The limit is tested on the raw seconds, before rounding: 3599 seconds give "60min", 3600 give
// "1h" and 3601 give "2h".
std::string GameItem::TimeLeft(const Text& deletedDate, std::chrono::sys_seconds now) {
    const auto end = Dates::parseUtc(deletedDate.str());
    if (!deletedDate.has() || !end) return {};
    const double seconds = static_cast<double>((*end - now).count());
    if (seconds < 3600.0) return std::to_string(static_cast<long long>(std::ceil(seconds / 60.0))) + "min";
    return std::to_string(static_cast<long long>(std::ceil(seconds / 3600.0))) + "h";
}

// The order matters: SetScoreColor() reads myGame, and CheckChatAvailable() reads unread_, so both
// are set first. A side that is not found leaves its default Game in place.
void GameItem::start() {
    if (const Game* o = GameList::opponentGame(gameSession)) opponent = *o;
    if (const Game* m = GameList::ownGame(gameSession)) myGame = *m;
    if (avatar && opponent.player) avatar->LoadImage(*opponent.player);
    if (Name) Name->setText(opponent.player ? opponent.player->name.str() : std::string());
    if (score) score->setText(std::to_string(myGame.score) + "-" + std::to_string(opponent.score));
    SetScoreColor(myGame.score, opponent.score);
    // Replaced below by the finished label or by the time left. It stays only for an unfinished
    // duel without a readable end date, whose date block is hidden.
    if (duration) duration->setText("48h");
    unread_ = GameList::GetMessagesNotSeen(gameSession);
    if (messageNotification) messageNotification->setText(std::to_string(unread_));
    const bool finished = myGame.game_state == GameList::kFinish;
    if (open) open->setActive(myGame.game_state == GameList::kYourTurn);
    if (clear) clear->setActive(finished);
    if (finished && duration) duration->setText(CGLocalization::Localization::Instance()->GetString(kFinishedLabel));
    if (date) date->setActive(false);
    if (!finished) {
        const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        const std::string left = TimeLeft(gameSession.deleted_date, now);
        // A duel without a readable end date has no time left to tell.
        if (!left.empty()) {
            if (date) date->setActive(true);
            if (duration)
                duration->setText(CGLocalization::Localization::Instance()->GetString(kExpiresLabel) + " " + left);
        }
    }
    CheckChatAvailable();
}

// A draw or a finished duel keeps the colour from the layout. At 3-1 the player is ahead and gets
// kWinningColor; at 1-3, kLosingColor.
void GameItem::SetScoreColor(int myScore, int opponentScore) {
    if (!score || myGame.game_state == GameList::kFinish || myScore == opponentScore) return;
    score->setColor(myScore > opponentScore ? kWinningColor : kLosingColor);
}

void GameItem::CheckChatAvailable() {
    if (messageNotificationObject) messageNotificationObject->setActive(gameSession.chat_available && unread_ != 0);
}

void GameItem::onClick() {
    // Stored before the scene opens, because the duel screens read the open session from
    // GameManager rather than from this row.
    if (GameManager::Instance) GameManager::Instance->GameSession = gameSession;
    openScene(kStatusScene);
}

// The row's members are still used after destroy(), which relies on the node living until the
// frame ends.
void GameItem::ClearGame() {
    node().destroy();
    if (GameManager::Instance) GameManager::Instance->DeleteGame(gameSession.session_id, {});
    // The group holds its title and this row until the end of the frame.
    if (parent && parent->childCount() == 2) {
        // A count of 2 means this was the last finished duel; with another one left it would be 3
        // and the group stays. The list must then drop its pointer, or its next refresh would
        // destroy the group again.
        parent->destroy();
        if (gameList) gameList->forgetGroup(parent);
    }
}

}  // namespace orvanel
