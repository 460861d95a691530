#pragma once
// Levels from experience and lives that come back over time.
#include "server/store/Rows.h"

namespace quizserver {

struct LevelInfo {
    int level = 1;
    int percent = 0;    // towards the next level
    int nextScore = 0;  // experience at which the next level starts
};

namespace progression {

constexpr int kMaxLives = 5;
constexpr Time kLifeSeconds = 20 * 60;

// Experience at which `level` starts: 100 per level step, growing (0, 100, 300, 600, ...).
int levelStart(int level);
LevelInfo levelOf(int exp);

// Credits the lives that came back by `now`.
void settleLives(PlayerRow& p, Time now);
// Takes one life (never below zero), starting the refill period if lives were full.
void takeLife(PlayerRow& p, Time now);
// When the next life comes back; `now` when lives are full.
Time nextLifeAt(const PlayerRow& p, Time now);

}  // namespace progression
}  // namespace quizserver
