/*
 * Moves gems, coins and lives on a player's row and keeps the records that limit how often this
 * may happen. Checks against stored state share a transaction with the writes they guard, and a
 * failed check throws before the first write. The daily reward takes two steps: claimDaily()
 * records the claim without paying, then credit() pays against it. settleDailyFlag() keeps the
 * row's flag in step with the claims.
 */
#include "server/core/Rewards.h"

#include "server/core/ApiError.h"
#include "server/core/Clock.h"
#include "server/core/Dates.h"
#include "server/core/Players.h"
#include "server/core/Progression.h"
#include "server/store/Store.h"

#include <algorithm>

namespace quizserver {

namespace {
ApiError tooOften(const std::string& what) { return ApiError(429, what); }
}  // namespace

Rewards::Rewards(Store& store, const Clock& clock, Players& players)
    : store_(store), clock_(clock), players_(players) {}

PlayerView Rewards::spendItem(Id me, const std::string& identifier, int quantity, const std::string& lang) {
    if (identifier != "gems") throw ApiError::badRequest("only gems can be spent here");
    if (quantity <= 0) throw ApiError::badRequest("quantity must be positive");
    store_.transaction([&] {
        PlayerRow p = players_.load(me);
        // Loaded in the same transaction as the update, so the balance checked is the one reduced.
        // Spending all of it is allowed: 5 of 5 gems leaves 0.
        if (p.gems < quantity) throw ApiError(402, "not enough gems");
        p.gems -= quantity;
        store_.updatePlayer(p);
    });
    return players_.view(me, true, lang);
}

PlayerView Rewards::spin(Id me, int priceId, int number, const std::string& lang) {
    const rewards::SpinPrize* prize = nullptr;
    for (const auto& p : rewards::kSpinPrizes)
        if (p.priceId == priceId && p.number == number) prize = &p;
    if (!prize) throw ApiError::badRequest("the wheel has no such prize");
    store_.transaction([&] {
        const Time now = clock_.now();
        PlayerRow p = players_.load(me);
        if (p.lives <= 0) throw ApiError::forbidden("no lives left to spin");
        // Start of the current UTC day. With 10 spins recorded since then, the next one is refused
        // before a life is taken.
        const Time dayStart = nextUtcMidnight(now) - 86400;
        if (store_.spinsSince(me, dayStart) >= rewards::kSpinsPerDay) throw tooOften("no more spins today");
        progression::takeLife(p, now);
        p.coins += prize->coins;
        store_.updatePlayer(p);
        store_.insertSpin(me, "coins:" + std::to_string(prize->coins), now);
    });
    return players_.view(me, true, lang);
}

PlayerView Rewards::claimDaily(Id me, const std::string& lang) {
    store_.transaction([&] {
        const Time now = clock_.now();
        const long long today = utcDay(now);
        if (store_.dailyClaim(me, today)) throw ApiError::conflict("today's reward was already claimed");
        // The 0 is the number of payments made on this claim; credit() raises it.
        store_.putDailyClaim({me, today, 0, now});
        store_.setAvailableReward(me, false);
    });
    return players_.view(me, true, lang);
}

PlayerView Rewards::credit(Id me, const std::string& identifier, int quantity, const std::string& lang) {
    store_.transaction([&] {
        const Time now = clock_.now();
        PlayerRow p = players_.load(me);
        if (identifier == "coins" && quantity == rewards::kVideoCoins) {
            // The bound is now - 3599, so a credit exactly an hour old no longer counts: one made
            // at second 0 is out at second 3600.
            if (store_.creditsSince(me, "video_coins", now - 3600 + 1) >= rewards::kVideoCoinsPerHour)
                throw tooOften("enough free coins for this hour");
            p.coins += quantity;
            store_.insertCredit(me, "video_coins", quantity, now);
        } else if (identifier == "coins" && quantity == rewards::kDailyCoins) {
            auto claim = store_.dailyClaim(me, utcDay(now));
            // Without a claim today, yesterday's still serves while it is no older than
            // kLateDailyCredit: claimed at 23:50, it can be paid up to 00:50 and is refused after
            // that.
            if (!claim) {
                claim = store_.dailyClaim(me, utcDay(now) - 1);
                if (claim && claim->claimed < now - rewards::kLateDailyCredit) claim.reset();
            }
            if (!claim) throw ApiError::forbidden("claim the daily reward first");
            if (claim->credits >= rewards::kDailyCreditsPerClaim) throw tooOften("this daily reward was already paid");
            // The count lives on the claim, so a late payment uses up yesterday's claim and not
            // today's. The first payment is recorded as daily, the second as daily_double.
            claim->credits += 1;
            store_.putDailyClaim(*claim);
            p.coins += quantity;
            store_.insertCredit(me, claim->credits == 1 ? "daily" : "daily_double", quantity, now);
        } else if (identifier == "lives" && quantity == 1) {
            if (store_.creditsSince(me, "video_life", now - rewards::kLifeVideoEvery + 1) > 0)
                throw tooOften("one free life per 30 minutes");
            // Thrown before insertCredit(), so a life refused for being full does not start the
            // 30-minute wait.
            if (p.lives >= progression::kMaxLives) throw ApiError::conflict("lives are full");
            p.lives += 1;
            store_.insertCredit(me, "video_life", quantity, now);
        } else {
            throw ApiError::badRequest("no such reward: coins 20, coins 200 or lives 1");
        }
        // Shared by the three paid cases: until here the new balance exists only in p.
        store_.updatePlayer(p);
    });
    return players_.view(me, true, lang);
}

void Rewards::settleDailyFlag(PlayerRow& row, const std::vector<long long>& claimDays) {
    if (row.isBot()) return;
    const bool available = std::find(claimDays.begin(), claimDays.end(), utcDay(clock_.now())) == claimDays.end();
    // Written only on a difference: SelfProgress::settle() compares the store's write count, so a
    // needless write would make its next call do the work again.
    if (available != row.availableReward) store_.setAvailableReward(row.id, available);
    row.availableReward = available;
}

}  // namespace quizserver
