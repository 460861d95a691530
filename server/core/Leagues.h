#pragma once
// Weekly leagues: players grouped by at most 30, points from right answers and duel results,
// places from the points. Every week ends on Monday 00:00 UTC: each player's final place
// becomes previous_league_rank, the first three (with points) are paid 5000, 3000 and 1500
// coins, and a new week starts with zero points. The rollover runs when a call or the
// background task sees the week has passed; it is idempotent.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace quizserver {

class Store;
class Clock;

namespace league {
constexpr int kMaxMembers = 30;
constexpr int kSeededMembers = 20;  // seeded leagues leave room for new players
constexpr int kPointsPerRight = 10;
constexpr int kPointsPerWin = 50;
constexpr int kPointsPerLoss = 10;  // a finished duel still counts a little
constexpr std::array<int, 3> kRewards = {5000, 3000, 1500};
constexpr Time kWeek = 7 * 86400;

// Monday 00:00 UTC at or before t.
Time weekStartOf(Time t);
}  // namespace league

struct LeagueInfoView {
    Id id = 0;
    Time endDate = 0;
};

class Leagues {
public:
    Leagues(Store& store, const Clock& clock);

    // Ends the running week if it has passed. True when a week was closed.
    bool rolloverIfDue();
    // Places the player in a league if in none, counts the points earned since the last
    // call and updates the league columns of the store and of `row`.
    void settle(PlayerRow& row);
    // As settle, with the player's state already read (Store::leagueState at `cutoff`, the
    // running week's end), in the caller's transaction.
    void settle(PlayerRow& row, const std::optional<LeagueState>& state, Time cutoff);
    // Settles every member and answers the league's players in rank order.
    std::vector<Id> standings(Id league);
    // 404 for an unknown league.
    LeagueInfoView info(Id league);
    // Puts seeded players into leagues of kSeededMembers, keeping their seeded points.
    void placeSeeded(const std::vector<Id>& players);

    Time weekEnd();
    // True while the running week surely has not ended (no rollover can be due).
    bool weekRunning() const;

private:
    Id join(Id player, int roomFor);
    int newPoints(Id player, Time cutoff);
    int newPoints(Id player, std::optional<Id> mark, Time cutoff);  // with the mark already read
    int countDuels(Id player, Time cutoff);  // the finished duels not counted yet
    void rank(Id league);

    Store& store_;
    const Clock& clock_;
    // The end of the running week once read: until then no rollover can be due. Weeks only
    // move forward, so a stale value only costs a look at the store.
    std::atomic<Time> knownEnd_{0};
};

}  // namespace quizserver
