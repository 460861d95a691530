#pragma once
// The seeded local world greets a new guest with duels against bots, one of each kind the duel
// list shows: the guest's turn (a bot opened the duel and played its turn), waiting for the
// opponent (a bot opened it and plays when the bot delay is over, which pushes to the guest),
// and a finished one the bot won.
#include "server/store/Rows.h"

namespace quizserver {

class Store;
class Clock;
class Games;

class WelcomeDuels {
public:
    WelcomeDuels(Store& store, const Clock& clock, Games& games);

    // Opens the duels with `guest`; fewer when the world has fewer than three bots, none without
    // bots. Returns how many were opened.
    int open(Id guest);

private:
    void playBotTurn(Id bot, Id gameId, Id sessionId);
    void addFinished(Id bot, Id guest);

    Store& store_;
    const Clock& clock_;
    Games& games_;
};

}  // namespace quizserver
