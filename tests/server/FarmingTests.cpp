// Coins and experience can only be earned at a person's pace: Christmas games (no life
// needed) are a daily allowance, solo games are in the category of the day, and an answer
// sooner than a question can be read earns nothing.
#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Dates.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <functional>

namespace quizserver::test {
namespace {

int statusOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ApiError& e) {
        return e.status();
    }
    return 200;
}

Config productionRules() {
    Config c = fixtureConfig();
    c.soloInDailyCategory = true;
    c.minAnswerSeconds = 1;
    c.christmasGamesPerDay = 5;
    return c;
}

// A day whose category (geography, then history) the fixture's questions have.
constexpr Time kGeographyDay = kStart + 6 * 86400;

TEST(Farming, ChristmasGamesAreADailyAllowanceThePlayersRecordShows) {
    World w(productionRules());
    const Id me = w.guest("elf");
    w.setLives(me, 0);  // Christmas needs no life
    for (int left = 5; left > 0; --left) {
        const auto v = w.s().players.view(me, true, "en");
        EXPECT_EQ(v.christmasRemaining, left);
        EXPECT_FALSE(v.nextChristmasGame);
        EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, "christmas", "en"); }), 200);
    }
    EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, "christmas", "en"); }), 429);
    const auto spent = w.s().players.view(me, true, "en");
    EXPECT_EQ(spent.christmasRemaining, 0);
    EXPECT_EQ(spent.nextChristmasGame, nextUtcMidnight(w.clock.now()));
    EXPECT_EQ(w.s().players.view(me, false, "en").christmasRemaining, 0);  // others' records leave it out
    // Another player's allowance is their own; the next day brings a new one.
    EXPECT_EQ(statusOf([&] { w.s().games.createSolo(w.guest("other"), "christmas", "en"); }), 200);
    w.clock.set(nextUtcMidnight(w.clock.now()));
    EXPECT_EQ(w.s().players.view(me, true, "en").christmasRemaining, 5);
    EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, "christmas", "en"); }), 200);
}

TEST(Farming, SoloGamesAreInTheCategoryOfTheDayOrTheOneJustRolledOver) {
    World w(productionRules());
    w.clock.set(kGeographyDay);
    const Id me = w.guest("solo");
    const Time midnight = nextUtcMidnight(w.clock.now());
    const std::string today = Catalog::dailyId(w.clock.now());
    const std::string tomorrow = Catalog::dailyId(midnight);
    ASSERT_NE(today, tomorrow);
    struct Case {
        const char* what;
        Time at;
        std::string category;
        int status;
    };
    const std::vector<Case> cases = {
        {"today's", w.clock.now(), today, 200},
        {"another", w.clock.now(), tomorrow, 400},
        {"christmas", w.clock.now(), "christmas", 200},
        {"just after midnight, the new one", midnight + 60, tomorrow, 200},
        {"just after midnight, the one before", midnight + 60, today, 200},
        {"hours later, the one before", midnight + 2 * 3600, today, 400},
    };
    for (const auto& c : cases) {
        w.clock.set(c.at);
        w.setLives(me, 5);
        EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, c.category, "en"); }), c.status) << c.what;
    }
}

TEST(Farming, AnswersSoonerThanReadingEarnNothingWhileAPlayersPaceEarnsInFull) {
    World w(productionRules());
    w.clock.set(kGeographyDay);
    const Id me = w.guest("reader");
    w.setCoins(me, 1000);
    const Id sid = w.s().games.createSolo(me, Catalog::dailyId(w.clock.now()), "en").session.id;
    const Id game = World::gameOf(w.s().games.session(me, sid, "en"), me).game.id;
    auto answer = [&](Time after, std::vector<int> prices = {}) {
        const QuestionView q = w.s().games.question(me, sid, "en");
        w.clock.advance(after);
        const int coins = w.s().players.view(me, true, "en").row.coins;
        const auto reply =
            w.s().games.answer(me, {game, sid, q.number, q.correct, static_cast<int>(after), std::move(prices)}, "en");
        return std::pair{World::gameOf(reply, me).game.score, w.s().players.view(me, true, "en").row.coins - coins};
    };
    // A script answering within the second its question came: the answer counts, with no coins.
    auto [score, gained] = answer(0);
    EXPECT_EQ(score, 1);
    EXPECT_EQ(gained, 0);
    // The right-answer bonus answers at once by design: it is paid for, and earns.
    std::tie(score, gained) = answer(0, {400});
    EXPECT_EQ(score, 2);
    EXPECT_EQ(gained, -400 + rules::kCoinsPerRight);
    // A person's pace, quick or slow, always earns.
    for (Time seconds : {1, 2, 3, 5, 8, 13, 21, 30}) {
        std::tie(score, gained) = answer(seconds);
        EXPECT_EQ(gained, rules::kCoinsPerRight) << seconds << " s";
    }
    EXPECT_EQ(score, 10);
}

}  // namespace
}  // namespace quizserver::test
