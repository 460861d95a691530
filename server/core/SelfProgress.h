#pragma once
// Brings a player's own record up to date before it is shown: league points and place, the
// daily reward flag, badge progress. Skipped when nothing was written since the last time
// and neither the day nor the league week changed, so showing a record stays cheap.
#include "server/store/Rows.h"

#include <mutex>
#include <optional>
#include <vector>
#include <unordered_map>

namespace quizserver {

class Store;
class Clock;
class Leagues;
class Rewards;
class Badges;

class SelfProgress {
public:
    SelfProgress(Store& store, const Clock& clock, Leagues& leagues, Rewards& rewards, Badges& badges);

    // The player's badge rows as the settling left them (as `Store::badges` would read them),
    // none when it was skipped.
    std::optional<std::vector<BadgeRow>> settle(PlayerRow& row);

private:
    struct Mark {
        std::int64_t writes = -1;
        long long day = 0;
    };

    Store& store_;
    const Clock& clock_;
    Leagues& leagues_;
    Rewards& rewards_;
    Badges& badges_;
    std::mutex mutex_;
    std::unordered_map<Id, Mark> settled_;
};

}  // namespace quizserver
