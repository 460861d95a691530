#pragma once
// The badge catalogue and what earns each badge (the rules the client's badge texts
// promise): a count per badge, a target, progress = min(100, 100 * count / target). Counts
// come from the player's record and history and never go down; an earned badge stays earned.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <string>
#include <vector>

namespace quizserver {

class Store;
class QuestionBank;

struct BadgeRule {
    std::string id;
    int target = 1;
};

class Badges {
public:
    Badges(Store& store, const QuestionBank& bank);

    // The 31 badges in catalogue order, with their targets.
    static const std::vector<BadgeRule>& rules();
    // What the player has done towards each badge, in catalogue order.
    std::vector<int> counts(const PlayerRow& row);
    // What a refresh leaves: the player's badge rows as the store now holds them (in the order
    // `Store::badges` reads them), and the days the daily reward was claimed, ascending.
    struct Refreshed {
        std::vector<BadgeRow> badges;
        std::vector<long long> claimDays;
    };
    // Brings the player's badge rows up to date (one row per catalogue badge).
    Refreshed refresh(const PlayerRow& row);
    // As refresh, with the player's facts already read (Store::badgeFacts with videoKinds()).
    Refreshed refresh(const PlayerRow& row, BadgeFacts facts);
    // The reward credit kinds that stand for a watched video.
    static const std::vector<std::string>& videoKinds();
    // Marks the first badge of the player's list that is available and not seen as seen.
    void markFirstSeen(Id player);

    static int percent(int count, int target);

private:
    BadgeFacts readFacts(const PlayerRow& row);
    std::vector<int> counts(const PlayerRow& row, const BadgeFacts& facts);

    Store& store_;
    const QuestionBank& bank_;
};

}  // namespace quizserver
