#pragma once
// Leaderboards, head-to-head results and statistics by category, all computed from the
// players' records and the games they played.
#include "server/core/Views.h"
#include "server/store/ProgressRows.h"

#include <string>
#include <vector>

namespace quizserver {

class Store;
class Clock;
class Players;
class QuestionBank;
class Leagues;

namespace ranking {
constexpr int kLeaderboardSize = 100;
}

struct CategoryPerformance {
    std::string categoryId;
    std::string percent;  // whole percent of right answers, as text
};

class Rankings {
public:
    Rankings(Store& store, const Clock& clock, Players& players, const QuestionBank& bank, Leagues& leagues);

    // The 100 players with the most experience.
    std::vector<PlayerView> overall(const std::string& lang);
    // The caller's league in rank order (the caller joins one if in none).
    std::vector<PlayerView> league(Id me, const std::string& lang);
    // The best of the current UTC day in the category (right answers in it), then the best
    // of all time, so the board is never empty once anyone played the category. 404 for an
    // unknown category.
    std::vector<PlayerView> category(const std::string& categoryId, const std::string& lang);
    // Finished duels of the caller against the other player; 404 unknown, 400 oneself.
    VersusTally versus(Id me, const std::string& otherIdentifier);
    // Every category, in the catalogue's order; 404 for an unknown player.
    std::vector<CategoryPerformance> performance(const std::string& playerIdentifier);

private:
    std::vector<PlayerView> views(const std::vector<Id>& ids, const std::string& lang);

    Store& store_;
    const Clock& clock_;
    Players& players_;
    const QuestionBank& bank_;
    Leagues& leagues_;
};

}  // namespace quizserver
