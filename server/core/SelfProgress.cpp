#include "server/core/SelfProgress.h"

#include "server/core/Badges.h"
#include "server/core/Clock.h"
#include "server/core/Dates.h"
#include "server/core/Leagues.h"
#include "server/core/Rewards.h"
#include "server/store/Store.h"

namespace quizserver {

SelfProgress::SelfProgress(Store& store, const Clock& clock, Leagues& leagues, Rewards& rewards, Badges& badges)
    : store_(store), clock_(clock), leagues_(leagues), rewards_(rewards), badges_(badges) {}

std::optional<std::vector<BadgeRow>> SelfProgress::settle(PlayerRow& row) {
    // Taken before the work: a write of the work itself (or of anyone meanwhile) makes the
    // next call look again, which is harmless.
    const std::int64_t writes = store_.writeCount();
    const long long day = utcDay(clock_.now());
    if (leagues_.weekRunning()) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = settled_.find(row.id);
        if (it != settled_.end() && it->second.writes == writes && it->second.day == day) return std::nullopt;
    }
    leagues_.rolloverIfDue();
    Badges::Refreshed badges;
    store_.transaction([&] {  // one transaction for the three
        // Their reads first, together: neither reads what the other writes.
        const Time cutoff = leagues_.weekEnd();
        SettleReads reads = store_.settleReads(row.id, cutoff, league::kPointsPerRight, Badges::videoKinds());
        leagues_.settle(row, reads.league, cutoff);
        badges = badges_.refresh(row, std::move(reads.badges));
        rewards_.settleDailyFlag(row, badges.claimDays);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    settled_[row.id] = {writes, day};
    return std::move(badges.badges);
}

}  // namespace quizserver
