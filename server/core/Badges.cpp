/*
 * Turns a player's record and history into progress on each badge and stores only the rows that
 * moved. A refresh folds the answers not yet counted into a stored tally, runs one counting
 * function per rule over the gathered facts, then merges the results into the player's badge rows.
 * The rule table's order ties the steps together: the counts and the public rule list are both
 * built by walking it, so index i means the same badge in both. Counting can write the tally, so
 * it runs inside a transaction even when the caller only wants numbers.
 */
#include "server/core/Badges.h"

#include "server/core/Progression.h"
#include "server/core/QuestionBank.h"
#include "server/core/Rewards.h"
#include "server/store/Store.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace quizserver {

namespace {

// Everything the rules count, gathered once per refresh.
struct Facts {
    PlayerRow row;
    BadgeCounters c;
    std::map<std::string, int> rightIn;  // by category
    int right = 0;
    // Longest unbroken stretch of wins in the duel results.
    int bestWinRun = 0;
    // Longest streak of right answers within a single duel; streaks don't carry over from one duel
    // to the next.
    int bestTurnRun = 0;
    // Longest row of consecutive days with a daily reward claim.
    int bestClaimRun = 0;
};

// Keeps a badge's id and target next to the function that counts towards it, so adding a badge is
// one entry in one table.
struct Rule {
    BadgeRule badge;
    std::function<int(const Facts&)> count;
};

// Captures the pointer, not a copy of the text, so the argument must outlive the rule; the string
// literals used below do. A category without a right answer counts 0.
std::function<int(const Facts&)> rightIn(const char* category) {
    return [category](const Facts& f) {
        const auto it = f.rightIn.find(category);
        return it == f.rightIn.end() ? 0 : it->second;
    };
}

// The order here is the catalogue order that rules(), counts() and refresh() rely on. Category
// names must match the question bank's spelling exactly, or the count stays at 0.
const std::vector<Rule>& allRules() {
    static const std::vector<Rule> rules = {
        {{"abidjan", 1}, [](const Facts& f) { return f.row.type == "facebook" ? 1 : 0; }},
        {{"cotonou", 1}, [](const Facts& f) { return f.row.games; }},
        {{"lagos", 10}, [](const Facts& f) { return f.row.games; }},
        {{"paris", 25}, [](const Facts& f) { return f.row.win; }},
        {{"london", 100}, [](const Facts& f) { return f.row.win; }},
        {{"washington", 10}, [](const Facts& f) { return f.c.solo.finished; }},
        {{"rio", 1}, [](const Facts& f) { return f.c.solo.perfect; }},
        {{"montreal", 100}, rightIn("geography")},
        {{"moscou", 100}, rightIn("history")},
        {{"tokyo", 100}, rightIn("science")},
        {{"karachi", 100}, rightIn("sports")},
        {{"dakar", 100}, rightIn("entertainment")},
        {{"accra", 100}, rightIn("music")},
        {{"pekin", 100}, rightIn("arts_literature")},
        {{"cairo", 100}, rightIn("nature")},
        {{"new_york", 5}, [](const Facts& f) { return f.bestWinRun; }},
        {{"sydney", 10}, [](const Facts& f) { return f.bestTurnRun; }},
        {{"roma", 10}, [](const Facts& f) { return progression::levelOf(f.row.exp).level; }},
        {{"berlin", 25}, [](const Facts& f) { return progression::levelOf(f.row.exp).level; }},
        {{"toronto", 5}, [](const Facts& f) { return f.c.followed; }},
        {{"dubai", 1}, [](const Facts& f) { return f.c.podiums; }},
        {{"lome", 7}, [](const Facts& f) { return f.bestClaimRun; }},
        {{"delhi", 10}, [](const Facts& f) { return f.c.spins; }},
        {{"nairobi", 20}, [](const Facts& f) { return f.c.messages; }},
        {{"johannesburg", 10}, [](const Facts& f) { return f.c.bonuses; }},
        {{"mexico", 10}, [](const Facts& f) { return f.c.videos; }},
        {{"kigali", 1}, [](const Facts& f) { return f.c.approved; }},
        {{"antananarivo", 1}, [](const Facts& f) { return f.c.solo.christmas; }},
        {{"istanbul", 1000}, [](const Facts& f) { return f.right; }},
        {{"casablanca", 50}, [](const Facts& f) { return f.c.solo.finished; }},
        {{"beijing", 250}, [](const Facts& f) { return f.row.win; }},
    };
    return rules;
}

// A loss resets the run but not the best: win, win, loss, win gives 2. An empty list gives 0.
int longestRun(const std::vector<bool>& results) {
    int best = 0, run = 0;
    for (bool won : results) {
        run = won ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

}  // namespace

Badges::Badges(Store& store, const QuestionBank& bank) : store_(store), bank_(bank) {}

const std::vector<BadgeRule>& Badges::rules() {
    static const std::vector<BadgeRule> list = [] {
        std::vector<BadgeRule> out;
        for (const auto& r : allRules()) out.push_back(r.badge);
        return out;
    }();
    return list;
}

int Badges::percent(int count, int target) {
    // Also keeps a target of zero away from the division below.
    if (target <= 0 || count >= target) return 100;
    // Rounds down, so 100 appears only once the target is met: 249 of 250 gives 99. The long long
    // factor keeps 100 * count from overflowing an int, and a negative count shows as 0.
    return std::max(0, static_cast<int>(100LL * count / target));
}

// Opens a transaction because the private overload may store an updated tally, which has to go
// with the facts it was computed from.
std::vector<int> Badges::counts(const PlayerRow& row) {
    std::vector<int> out;
    store_.transaction([&] { out = counts(row, readFacts(row)); });
    return out;
}

const std::vector<std::string>& Badges::videoKinds() {
    static const std::vector<std::string> kinds(std::begin(rewards::kVideoCredits), std::end(rewards::kVideoCredits));
    return kinds;
}

BadgeFacts Badges::readFacts(const PlayerRow& row) { return store_.badgeFacts(row.id, videoKinds()); }

std::vector<int> Badges::counts(const PlayerRow& row, const BadgeFacts& facts) {
    Facts f;
    f.row = row;
    f.c = facts.counters;
    // Answers are tallied as they come, so a long history costs nothing here.
    AnswerTallyRow t = facts.tally;
    // Duels touched by fresh answers. Each is replayed from its full answer list below, because a
    // streak may have begun with answers already tallied: 3 right before and 2 right now make 5.
    std::set<Id> duelGames;
    std::set<std::string> changed;  // the categories whose count moved: only those are written
    for (const auto& a : facts.fresh) {
        if (a.correct) {
            t.right += 1;
            // An answer whose question is not in the bank still counts in the overall total, just
            // in no category.
            if (const BankQuestion* q = bank_.byNumber(a.questionId)) {
                t.rightIn[q->category] += 1;
                changed.insert(q->category);
            }
        }
        if (a.duel) duelGames.insert(a.gameId);
        // Ends as the id of the last fresh answer, so the mark depends on the order of
        // facts.fresh.
        t.mark = a.id;
    }
    for (Id g : duelGames) {
        int run = 0;
        for (const auto& a : store_.answersOfGame(g)) {
            run = a.correct ? run + 1 : 0;  // a wrong answer ends the turn
            t.bestTurnRun = std::max(t.bestTurnRun, run);
        }
    }
    // Without fresh answers the tally can't have changed, so the write is skipped.
    if (!facts.fresh.empty()) store_.putAnswerTally(row.id, t, changed);
    f.right = t.right;
    f.rightIn = t.rightIn;
    f.bestTurnRun = t.bestTurnRun;
    f.bestWinRun = longestRun(facts.duelResults);
    long long previous = 0;
    int days = 0;
    for (long long day : facts.claimDays) {
        // Needs ascending days without repeats, since a repeated day would restart the run. Days
        // 100, 101, 103 give runs of 1, 2, 1, so the best is 2.
        days = day == previous + 1 ? days + 1 : 1;
        previous = day;
        f.bestClaimRun = std::max(f.bestClaimRun, days);
    }

    std::vector<int> out;
    for (const auto& r : allRules()) out.push_back(r.count(f));
    return out;
}

Badges::Refreshed Badges::refresh(const PlayerRow& row) {
    Refreshed out;
    store_.transaction([&] { out = refresh(row, readFacts(row)); });
    return out;
}

// Takes the facts by value so that the badge rows and claim days can be moved into the result.
Badges::Refreshed Badges::refresh(const PlayerRow& row, BadgeFacts facts) {
    Refreshed out;
    store_.transaction([&] {
        // Has to come before the moves below, as counting reads facts.claimDays.
        const std::vector<int> done = counts(row, facts);
        // The rows as the store keeps them, in their order; a badge without a row gets one at the end.
        out.badges = std::move(facts.badges);
        // Holds positions rather than pointers, because out.badges may reallocate as missing
        // badges are appended.
        std::map<std::string, size_t> stored;
        for (size_t i = 0; i < out.badges.size(); ++i) stored.emplace(out.badges[i].badgeId, i);
        const auto& list = rules();
        for (size_t i = 0; i < list.size(); ++i) {
            BadgeRow next;
            next.badgeId = list[i].id;
            next.percent = percent(done[i], list[i].target);
            next.available = done[i] >= list[i].target;
            const auto it = stored.find(next.badgeId);
            if (it != stored.end()) {
                BadgeRow& was = out.badges[it->second];
                next.seen = was.seen;
                // An earned badge stays earned and the percentage never drops. With 40 stored and
                // 35 computed now, 40 is kept and the row is not written.
                next.available = next.available || was.available;
                next.percent = std::max(next.percent, was.percent);
                if (next.available == was.available && next.percent == was.percent) continue;
                was = next;
            } else {
                // The size before the append is the index the new row will get.
                stored.emplace(next.badgeId, out.badges.size());
                out.badges.push_back(next);
            }
            store_.putBadge(row.id, next);
        }
        out.claimDays = std::move(facts.claimDays);
    });
    return out;
}

void Badges::markFirstSeen(Id player) {
    store_.transaction([&] {
        // Each row is a copy, so the change reaches the store only through putBadge. The return
        // leaves after the first match, so one call marks at most one badge.
        for (auto b : store_.badges(player))
            if (b.available && !b.seen) {
                b.seen = true;
                store_.putBadge(player, b);
                return;
            }
    });
}

}  // namespace quizserver
