#pragma once
// Gives the seeded bots what the social and progression screens show on a first run:
// answers behind their past duels, a few solo games (some today, in the category of the
// day), follows between them, league standings and badge progress.
#include <string>

namespace quizserver {

class Services;

struct ProgressionSeedReport {
    int answers = 0;
    int soloGames = 0;
    int follows = 0;
    int leagues = 0;
};

// Run once, right after the world was seeded.
ProgressionSeedReport seedProgression(Services& services);

}  // namespace quizserver
