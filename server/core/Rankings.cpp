/*
 * Turns store queries into ordered player lists, a head-to-head tally and percentages by category.
 * The boards first gather player ids in rank order, then views() turns them into PlayerViews in
 * the same order. Recorded answers carry a question number but no category, so the bank is asked
 * for it. No state is kept between calls; only league() may change a record, by settling the
 * caller first.
 */
#include "server/core/Rankings.h"

#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Dates.h"
#include "server/core/Leagues.h"
#include "server/core/Players.h"
#include "server/core/QuestionBank.h"
#include "server/core/Social.h"
#include "server/store/Store.h"

#include <algorithm>
#include <map>
#include <set>

namespace quizserver {

Rankings::Rankings(Store& store, const Clock& clock, Players& players, const QuestionBank& bank, Leagues& leagues)
    : store_(store), clock_(clock), players_(players), bank_(bank), leagues_(leagues) {}

std::vector<PlayerView> Rankings::views(const std::vector<Id>& ids, const std::string& lang) {
    std::vector<PlayerView> out;
    // An id whose player row is not found is skipped, so the result can be shorter than the list
    // given.
    for (Id id : ids)
        if (auto row = store_.findPlayer(id)) out.push_back(players_.view(std::move(*row), false, lang));
    return out;
}

std::vector<PlayerView> Rankings::overall(const std::string& lang) {
    return views(store_.topByExp(ranking::kLeaderboardSize), lang);
}

std::vector<PlayerView> Rankings::league(Id me, const std::string& lang) {
    PlayerRow row = players_.load(me);
    // Settling comes before the standings are read because it may set row.leagueId, as for a
    // caller who was in no league yet.
    leagues_.settle(row);
    return views(leagues_.standings(row.leagueId), lang);
}

std::vector<PlayerView> Rankings::category(const std::string& categoryId, const std::string& lang) {
    if (!Catalog::knownCategory(categoryId)) throw ApiError::notFound("no such category");
    auto inCategory = [&](Id question) {
        const BankQuestion* q = bank_.byNumber(question);
        return q && q->category == categoryId;
    };
    // Keyed by id, so the stable sort below leaves equal counts in rising id order: with 3 right
    // each, player 7 comes before player 9.
    std::map<Id, int> right;
    // The next midnight minus one day is the start of the current UTC day.
    for (const auto& c : store_.rightAnswersSince(nextUtcMidnight(clock_.now()) - 86400))
        if (inCategory(c.questionId)) right[c.playerId] += c.right;
    std::vector<std::pair<Id, int>> today(right.begin(), right.end());
    std::stable_sort(today.begin(), today.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Id> ids;
    std::set<Id> listed;
    // Today's players are added first, so someone on both lists keeps the place earned today and
    // is not listed twice.
    auto add = [&](Id id) {
        if (ids.size() < static_cast<size_t>(ranking::kLeaderboardSize) && listed.insert(id).second) ids.push_back(id);
    };
    for (const auto& [id, count] : today) add(id);
    // All time, as the badges have counted it.
    for (Id id : store_.bestInCategory(categoryId, ranking::kLeaderboardSize)) add(id);
    return views(ids, lang);
}

VersusTally Rankings::versus(Id me, const std::string& otherIdentifier) {
    auto other = parsePlayerIdentifier(otherIdentifier);
    if (!other || !store_.findPlayer(*other)) throw ApiError::notFound("no such player");
    if (*other == me) throw ApiError::badRequest("no duels against oneself");
    return store_.versus(me, *other);
}

std::vector<CategoryPerformance> Rankings::performance(const std::string& playerIdentifier) {
    auto player = parsePlayerIdentifier(playerIdentifier);
    if (!player || !store_.findPlayer(*player)) throw ApiError::notFound("no such player");
    std::map<std::string, QuestionTally> byCategory;
    for (const auto& t : store_.answerTally(*player)) {
        const BankQuestion* q = bank_.byNumber(t.questionId);
        // A question the bank does not know has no category to count under.
        if (!q) continue;
        auto& sum = byCategory[q->category];
        sum.asked += t.asked;
        sum.right += t.right;
    }
    std::vector<CategoryPerformance> out;
    for (const auto& id : Catalog::categoryIds()) {
        const auto it = byCategory.find(id);
        // Multiplied before dividing, then truncated: 2 right of 3 asked is 200 / 3 = 66. A
        // category with nothing asked shows 0 instead of dividing by zero.
        const int percent =
            it == byCategory.end() || it->second.asked == 0 ? 0 : it->second.right * 100 / it->second.asked;
        out.push_back({id, std::to_string(percent)});
    }
    return out;
}

}  // namespace quizserver
