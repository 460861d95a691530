/*
 * Keeps weekly leagues: it places players, turns their answers and finished duels into points, and
 * pays the podium when the week ends. Points are not added while playing. Each player has a mark
 * on the last answer counted, and settle(), standings() or the weekly close count what came after
 * it. A finished week has to be closed before new points are added, so these paths go through
 * rolloverIfDue() first. knownEnd_ caches the end of the running week, and calls before that time
 * skip the check in the store.
 */
#include "server/core/Leagues.h"

#include "server/core/ApiError.h"
#include "server/core/Clock.h"
#include "server/core/Dates.h"
#include "server/store/Store.h"

#include <algorithm>

namespace quizserver {

Time league::weekStartOf(Time t) {
    const long long day = utcDay(t);
    // Day 0 gives 3, so its week starts on day -3, a Monday. Adding 7 before the second modulo
    // keeps the result in 0 to 6 for days before 1970.
    const long long sinceMonday = ((day + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return (day - sinceMonday) * 86400;
}

Leagues::Leagues(Store& store, const Clock& clock) : store_(store), clock_(clock) {}

bool Leagues::weekRunning() const { return clock_.now() < knownEnd_.load(); }

Time Leagues::weekEnd() {
    rolloverIfDue();
    if (clock_.now() < knownEnd_.load()) return knownEnd_.load();
    // Reached only if the week ran out between the rollover and the test above; the stored week
    // then still decides.
    const auto week = store_.leagueWeek();
    return (week ? *week : league::weekStartOf(clock_.now())) + league::kWeek;
}

int Leagues::newPoints(Id player, Time cutoff) { return newPoints(player, store_.leagueAnswerMark(player), cutoff); }

// Counting moves the mark and ticks off the duels, so a second call returns 0. The caller must add
// the returned points to the player's standing, in the same transaction, or they are lost.
int Leagues::newPoints(Id player, std::optional<Id> mark, Time cutoff) {
    if (!mark) {  // in a league without a mark (placed by hand): count from now on
        store_.setLeagueAnswerMark(player, store_.lastAnswerId());
        store_.countAllFinishedDuels(player);
        return 0;
    }
    const auto [right, last] = store_.answersAfter(player, *mark, cutoff);
    if (last != *mark) store_.setLeagueAnswerMark(player, last);
    return right * league::kPointsPerRight + countDuels(player, cutoff);
}

// Each duel is marked as it is added, so it pays once; a lost one has its own points.
int Leagues::countDuels(Id player, Time cutoff) {
    int points = 0;
    for (const auto& d : store_.uncountedDuels(player, cutoff)) {
        store_.countDuel(player, d.sessionId);
        points += d.won ? league::kPointsPerWin : league::kPointsPerLoss;
    }
    return points;
}

// Picks the league and starts the counting, but does not store the membership: callers do that
// with setLeagueStanding. With sizes 3, 7 and 10 and room for 10, the league of 7 is chosen.
Id Leagues::join(Id player, int roomFor) {
    Id chosen = 0;
    int chosenSize = -1;
    for (const auto& [id, size] : store_.leagueSizes())
        if (size < roomFor && size > chosenSize) {  // the fullest league with room
            chosen = id;
            chosenSize = size;
        }
    if (!chosen) chosen = store_.insertLeague(clock_.now());
    // Points count from the moment the player joins.
    store_.setLeagueAnswerMark(player, store_.lastAnswerId());
    store_.countAllFinishedDuels(player);
    return chosen;
}

void Leagues::rank(Id league) {
    int place = 0;
    for (Id id : store_.leagueMembers(league)) {
        auto p = store_.findPlayer(id);
        // The place goes up only for members that are found, and only a changed place is written.
        if (p && p->leagueRank != ++place) store_.setLeagueStanding(id, league, p->leagueExp, place);
    }
}

void Leagues::settle(PlayerRow& row) {
    rolloverIfDue();
    store_.transaction([&] {
        // The same cutoff serves the read and the count, so both stop at the same moment.
        const Time cutoff = weekEnd();
        settle(row, store_.leagueState(row.id, cutoff, league::kPointsPerRight), cutoff);
    });
}

void Leagues::settle(PlayerRow& row, const std::optional<LeagueState>& fresh, Time cutoff) {
    store_.transaction([&] {
        // The league columns, the league's existence, the answer mark and the answers after it
        // come in one read, with the place the new right answers give: the standing is written
        // once, and only when it moved.
        if (!fresh) return;
        Id league = fresh->league;
        int exp = fresh->exp;
        bool joined = false;
        bool changed = false;
        bool duels = false;  // points the read's place does not hold
        // Covers a player never placed and one whose league is gone; both start again at 0 points.
        if (league == 0 || !fresh->leagueExists) {
            league = join(row.id, league::kMaxMembers);
            exp = 0;
            joined = changed = true;
        } else if (!fresh->answerMark) {
            newPoints(row.id, std::nullopt, cutoff);  // marks from now on: no points yet
        } else {
            int points = fresh->rightAfterMark * league::kPointsPerRight;
            // Moves on after wrong answers too, so they are not read again next time.
            if (fresh->lastAfterMark != *fresh->answerMark) store_.setLeagueAnswerMark(row.id, fresh->lastAfterMark);
            if (fresh->uncountedDuels) {
                points += countDuels(row.id, cutoff);
                duels = true;
            }
            if (points > 0) {
                exp += points;
                changed = true;
            }
        }
        // The place that came with the read allows for the new right answers only. Joining or duel
        // points make it outdated, so it is worked out again.
        const int place = joined || duels ? store_.leaguePlace(row.id, league, exp) : fresh->placeAfterAnswers;
        if (joined)
            store_.setLeagueStanding(row.id, league, exp, place);
        else if (changed || place != fresh->rank)
            store_.setLeaguePoints(row.id, exp, place);
        row.leagueId = static_cast<int>(league);
        row.leagueExp = exp;
        row.leagueRank = place;
        row.previousLeagueRank = fresh->previousRank;
        // Closing a week may have paid a reward since the caller loaded this row, so its coins are
        // refreshed too.
        row.coins = fresh->coins;
    });
}

std::vector<Id> Leagues::standings(Id league) {
    rolloverIfDue();
    std::vector<Id> out;
    store_.transaction([&] {
        const Time cutoff = weekEnd();  // the running week, which has not ended
        for (Id id : store_.leagueMembers(league)) {
            const int points = newPoints(id, cutoff);
            if (points == 0) continue;
            auto p = store_.findPlayer(id);
            // The old rank is kept for now; rank() sets the places once all members have their
            // points.
            store_.setLeagueStanding(id, league, p->leagueExp + points, p->leagueRank);
        }
        rank(league);
        // Read again, because the new points may have changed the order.
        out = store_.leagueMembers(league);
    });
    return out;
}

LeagueInfoView Leagues::info(Id league) {
    if (!store_.leagueExists(league)) throw ApiError::notFound("no such league");
    return {league, weekEnd()};
}

// Returns true only when this call closed a week, not when it merely stored the first one or
// refreshed the cache.
bool Leagues::rolloverIfDue() {
    bool closed = false;
    const Time now = clock_.now();
    if (now < knownEnd_.load()) return false;
    store_.transaction([&] {
        // Read inside the transaction, since the cached end may be out of date and the week
        // already closed.
        const auto week = store_.leagueWeek();
        if (!week) {
            store_.setLeagueWeek(league::weekStartOf(now));
            knownEnd_.store(league::weekStartOf(now) + league::kWeek);
            return;
        }
        const Time end = *week + league::kWeek;
        if (now < end) {
            knownEnd_.store(end);
            return;
        }
        for (const auto& [league, size] : store_.leagueSizes()) {
            if (size == 0) continue;
            struct Standing {
                Id id;
                int exp;
            };
            std::vector<Standing> table;
            for (Id id : store_.leagueMembers(league)) {
                const auto p = store_.findPlayer(id);
                // Counts up to the end of the old week, and has to happen before the points are
                // reset to 0 below.
                table.push_back({id, p->leagueExp + newPoints(id, end)});
            }
            // Equal points go to the lower id, so the places do not depend on the order of
            // reading.
            std::stable_sort(table.begin(), table.end(), [](const Standing& a, const Standing& b) {
                return a.exp != b.exp ? a.exp > b.exp : a.id < b.id;
            });
            for (size_t i = 0; i < table.size(); ++i) {
                // Loaded again after newPoints, so this full write starts from the current row.
                PlayerRow p = *store_.findPlayer(table[i].id);
                const int place = static_cast<int>(i) + 1;
                // Idle players win nothing, even on an empty podium.
                const int reward = i < league::kRewards.size() && table[i].exp > 0 ? league::kRewards[i] : 0;
                p.previousLeagueRank = place;
                p.coins += reward;
                p.leagueExp = 0;
                store_.updatePlayer(p);
                store_.insertLeagueResult({p.id, *week, league, place, table[i].exp, reward});
            }
            rank(league);
        }
        // Jumps to the current week. After several weeks without a call, only the stored week gets
        // results.
        store_.setLeagueWeek(league::weekStartOf(now));
        knownEnd_.store(league::weekStartOf(now) + league::kWeek);
        closed = true;
    });
    return closed;
}

void Leagues::placeSeeded(const std::vector<Id>& players) {
    rolloverIfDue();
    store_.transaction([&] {
        for (Id id : players) {
            auto p = store_.findPlayer(id);
            // Players who already have a league are skipped, so a repeated call does not move
            // them.
            if (!p || p->leagueId != 0) continue;
            const Id league = join(id, league::kSeededMembers);
            store_.setLeagueStanding(id, league, p->leagueExp, 0);
        }
        // Ranking waits until everyone has joined; until then the new members hold place 0.
        for (const auto& [league, size] : store_.leagueSizes())
            if (size > 0) rank(league);
    });
}

}  // namespace quizserver
