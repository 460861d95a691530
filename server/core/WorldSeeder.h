#pragma once
// Fills an empty store with the seeded world: bot players from a JSON list, with levels,
// countries, balances and a history of finished duels between them.
#include <string>

namespace quizserver {

class Store;
class Clock;
class Catalog;

struct SeedReport {
    int bots = 0;
    int duels = 0;
    std::string problem;  // why nothing was seeded, if so
};

SeedReport seedWorld(Store& store, const Clock& clock, const Catalog& catalog, const std::string& botsFile);

}  // namespace quizserver
