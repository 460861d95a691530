#pragma once

#include <vector>

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayoutRef.h"

namespace orvanel {

// The signed-in player's duels on the home screen, in three groups by the state of the player's
// own side: your turn, waiting for the opponent, finished. Each refresh replaces every group and
// row from the server's answer, in the server's order; a group exists only when it has a row.
class GameList : public engine::Component {
public:
    engine::Node* GameVert = nullptr;                   // the groups, in creation order
    engine::Node* ContentG = nullptr;                   // the scroll content around GameVert
    engine::LayoutRef yourn_turn, wait_turn, finished;  // group templates: a title, then rows
    engine::LayoutRef GameItem;                         // the row template
    engine::Node* yourn_turn_element = nullptr;
    engine::Node* wait_turn_element = nullptr;
    engine::Node* finished_element = nullptr;
    // What the list shows while it has no group (optional).
    engine::Node* emptyState = nullptr;

    static constexpr const char* kYourTurn = "YOUR_TURN";
    static constexpr const char* kWaiting = "WAITING_OPPONENT";
    static constexpr const char* kFinish = "FINISH";

    static void declare(engine::Fields<GameList>& f);

    void getGames();
    // Rebuilds the groups and rows from a reply of "games".
    void showGames(const std::vector<GameSession>& gameSessions);
    static bool hasElement(const std::vector<GameSession>& gameSessions, const char* state);
    // Destroys element's children, then element; none: nothing.
    static void clean(engine::Node* element);
    static int GetMessagesNotSeen(const GameSession& gameSession);
    // The signed-in player's own game and the opponent's: the first game whose player is (or is
    // not) the signed-in player; null when there is none.
    static const Game* ownGame(const GameSession& gameSession);
    static const Game* opponentGame(const GameSession& gameSession);
    // A group element that went away by itself (the last finished duel cleared).
    void forgetGroup(const engine::Node* element);

    void start() override;
    void update(float dt) override;
    void onApplicationFocus(bool focused) override;

private:
    engine::Node* groupFor(const Text& state) const;
    engine::Node* makeGroup(const engine::LayoutRef& layout);
    void showEmptyState();
    // The groups and rows changed: lay them out again before the next draw.
    bool dirty_ = false;
};

}  // namespace orvanel
