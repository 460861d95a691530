#pragma once
// The chat of a duel: only between its two players, never while one blocks the other.
#include "server/core/Views.h"

#include <string>

namespace quizserver {

class Store;
class Clock;
class Games;
class Players;

class Chat {
public:
    Chat(Store& store, const Clock& clock, Games& games, Players& players);

    SessionView send(Id player, Id sessionId, const std::string& text, const std::string& lang);
    // Only the receiver marks a message seen.
    SessionView markSeen(Id player, Id sessionId, Id messageId, const std::string& lang);

private:
    Store& store_;
    const Clock& clock_;
    Games& games_;
    Players& players_;
};

}  // namespace quizserver
