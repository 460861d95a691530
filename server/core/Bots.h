#pragma once
// Seeded players that play their duel turns by themselves a little after the turn came to
// them, right more often the higher their level. The server runs `runDue` from a background
// thread; tests call it after moving a manual clock.
#include "server/store/Rows.h"

#include <functional>

namespace quizserver {

class Store;
class Clock;
class Games;
class Players;

class Bots {
public:
    // roll: uniform in [0, 1), decides each answer
    Bots(Store& store, const Clock& clock, Games& games, Players& players, int delaySeconds,
         std::function<double()> roll);

    static double accuracy(int level);
    // Plays every bot turn that is due and ends expired duels. Returns the turns played.
    int runDue();

private:
    void playTurn(Id sessionId);

    Store& store_;
    const Clock& clock_;
    Games& games_;
    Players& players_;
    int delay_;
    std::function<double()> roll_;
};

}  // namespace quizserver
