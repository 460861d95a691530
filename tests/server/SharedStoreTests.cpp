// Two servers on one store race the rules that must hold once: the database decides, not a
// lock of either server. On SQLite the two share the file; with QUIZ_TEST_DATABASE they share
// a PostgreSQL schema, as two processes would.
#include "tests/server/Support.h"

#include "server/core/Badges.h"
#include "server/core/Leagues.h"
#include "server/core/Rewards.h"
#include "server/store/PgStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace quizserver::test {
namespace {

// Runs `attempt` from `callers` threads at once, alternately on the two servers; returns how
// many went through (200).
int race(World& a, World& b, int callers, const std::function<void(World&)>& attempt) {
    std::atomic<int> ready{0};
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            World& w = i % 2 ? b : a;
            ready.fetch_add(1);
            while (ready.load() < callers) std::this_thread::yield();
            if (statusOf([&] { attempt(w); }) == 200) ok.fetch_add(1);
        });
    for (auto& t : threads) t.join();
    return ok.load();
}

TEST(SharedStore, RacingCallsAcrossTwoServersCreditOnce) {
    struct Case {
        const char* name;
        int callers;
        std::function<void(World&, Id)> prepare;
        std::function<void(World&, Id)> attempt;
        int expectOk;
        std::function<void(World&, Id)> check;
    };
    const std::vector<Case> cases = {
        {"two claims of one daily reward", 8, [](World&, Id) {},
         [](World& w, Id me) { w.s().rewards.claimDaily(me, "en"); }, 1,
         [](World& w, Id me) { EXPECT_EQ(w.store().claimDays(me).size(), 1u); }},
        {"spins bounded by lives", 10, [](World& w, Id me) { w.setLives(me, 3); },
         [](World& w, Id me) { w.s().rewards.spin(me, 1, 10, "en"); }, 3,
         [](World& w, Id me) {
             const auto p = *w.store().findPlayer(me);
             EXPECT_EQ(p.lives, 0);
             EXPECT_EQ(w.store().spinsSince(me, 0), 3);
         }},
        {"purchases racing a balance", 8,
         [](World& w, Id me) {
             auto p = *w.store().findPlayer(me);
             p.gems = 10;
             w.store().updatePlayer(p);
         },
         [](World& w, Id me) { w.s().rewards.spendItem(me, "gems", 3, "en"); }, 3,
         [](World& w, Id me) { EXPECT_EQ(w.store().findPlayer(me)->gems, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World a;
        World b(a);
        const Id me = a.guest(std::string("racer ") + c.name);
        c.prepare(a, me);
        EXPECT_EQ(race(a, b, c.callers, [&](World& w) { c.attempt(w, me); }), c.expectOk);
        c.check(a, me);
    }
}

TEST(SharedStore, OneQuestionIsAnsweredOnceWhicheverServerTakesTheAnswers) {
    World a;
    World b(a);
    const Id me = a.guest("answerer");
    const Id other = a.guest("other");
    const Id sid = a.s().games.createDuel(me, std::to_string(other), "en").session.id;
    const QuestionView q = a.s().games.question(me, sid, "en");
    AnswerInput in;
    in.gameId = World::gameOf(a.s().games.session(me, sid, "en"), me).game.id;
    in.sessionId = sid;
    in.questionId = q.number;
    in.response = q.correct;
    in.duration = 3;
    EXPECT_EQ(race(a, b, 8, [&](World& w) { w.s().games.answer(me, in, "en"); }), 1);
    const auto v = b.s().games.session(me, sid, "en");
    EXPECT_EQ(World::gameOf(v, me).game.score, 1);
    EXPECT_EQ(a.store().answersOfGame(in.gameId).size(), 1u);
}

TEST(SharedStore, APushCausedOnOneServerReachesAStreamOpenOnTheOther) {
    if (!std::getenv("QUIZ_TEST_DATABASE")) GTEST_SKIP() << "one process owns an SQLite store";
    World a;
    World b(a);
    const Id player = a.guest("player");
    const Id opponent = a.guest("opponent");
    const std::string token = b.s().push.registerInstance("opponent's phone");
    b.s().players.updateDevice(opponent, {"Unknown", token, "en", "", ""}, "en");
    auto stream = b.s().push.open(token);
    ASSERT_TRUE(stream);
    const Id sid = a.s().games.createDuel(player, std::to_string(opponent), "en").session.id;
    a.answerWrong(player, sid);  // the turn passes: the opponent is told, on the other server
    const auto m = stream->next(std::chrono::seconds(5));
    ASSERT_TRUE(m);
    EXPECT_EQ(json::parse(*m)["data"]["type"], "played");
    EXPECT_FALSE(stream->next(std::chrono::milliseconds(300)));  // once
    EXPECT_EQ(a.s().push.waitingDevices(), 1u);  // and kept where it was sent, should the phone come there
}

// A transaction reads one snapshot, so a read it repeats may be answered from the first one,
// but never past the transaction's own write, nor into the next transaction.
TEST(SharedStore, AReadSeesTheTransactionsOwnWritesAndTheNextTransactionSeesOthers) {
    World a;
    World b(a);
    const Id me = a.guest("reader");
    a.setCoins(me, 10);
    a.store().transaction([&] {
        EXPECT_EQ(a.store().findPlayer(me)->coins, 10);
        a.setCoins(me, 17);
        EXPECT_EQ(a.store().findPlayer(me)->coins, 17);
    });
    b.setCoins(me, 3);
    a.store().transaction([&] { EXPECT_EQ(a.store().findPlayer(me)->coins, 3); });
}

// Reads sent together go out after the writes held back before them, and one made again after
// a write is read again, not answered from the first time.
TEST(SharedStore, ReadsSentTogetherSeeTheWritesBeforeThem) {
    World w;
    const Id me = w.guest("batch");
    const Time cutoff = w.s().leagues.weekEnd();
    const auto& kinds = Badges::videoKinds();
    w.store().transaction([&] {
        const SettleReads first = w.store().settleReads(me, cutoff, league::kPointsPerRight, kinds);
        ASSERT_TRUE(first.league);
        w.store().setLeaguePoints(me, first.league->exp + 40, 7);
        w.store().putBadge(me, {"paris", true, true, 100});
        const SettleReads again = w.store().settleReads(me, cutoff, league::kPointsPerRight, kinds);
        ASSERT_TRUE(again.league);
        EXPECT_EQ(again.league->exp, first.league->exp + 40);
        EXPECT_EQ(again.league->rank, 7);
        const auto paris = std::find_if(again.badges.badges.begin(), again.badges.badges.end(),
                                        [](const BadgeRow& b) { return b.badgeId == "paris"; });
        ASSERT_NE(paris, again.badges.badges.end());
        EXPECT_TRUE(paris->seen);
        EXPECT_EQ(paris->percent, 100);
        EXPECT_EQ(again.badges.badges.size(), first.badges.badges.size());
    });
}

// PostgreSQL holds a whole-row update back until the transaction's next statement or COMMIT:
// its failure must still fail the transaction, keep none of it, and leave the pool sound.
TEST(SharedStore, AWriteHeldBackThatFailsFailsItsTransaction) {
    if (!std::getenv("QUIZ_TEST_DATABASE")) GTEST_SKIP() << "SQLite runs every write at once";
    for (const bool readAfter : {true, false}) {
        SCOPED_TRACE(readAfter ? "a read after the write" : "the write last");
        World w;
        const Id me = w.guest("writer");
        w.setCoins(me, 5);
        EXPECT_ANY_THROW(w.store().transaction([&] {
            auto p = *w.store().findPlayer(me);
            p.coins = 50;
            w.store().updatePlayer(p);
            p.name = "\xff";  // not UTF-8: PostgreSQL refuses the text
            w.store().updatePlayer(p);
            if (readAfter) w.store().findPlayer(me);
        }));
        EXPECT_EQ(w.store().findPlayer(me)->coins, 5);
        for (int i = 1; i <= 12; ++i) w.setCoins(me, i);  // more transactions than connections
        EXPECT_EQ(w.store().findPlayer(me)->coins, 12);
    }
}

// PostgreSQL may drop every connection (a restart, a fail-over): a call that finds its
// connection gone fails, and the store connects again rather than failing on it for good.
TEST(SharedStore, AfterPostgreSQLDropsItsConnectionsTheStoreConnectsAgain) {
    const char* server = std::getenv("QUIZ_TEST_DATABASE");
    if (!server) GTEST_SKIP() << "SQLite has no connections to lose";
    World w;
    const Id me = w.guest("survivor");
    w.setCoins(me, 1);
    PgStore::execute(server,
                     "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                     "WHERE pid <> pg_backend_pid() AND backend_type = 'client backend'");
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
        try {
            w.setCoins(me, 100 + i);
        } catch (const std::exception&) {
            ++failures;
        }
    }
    EXPECT_LE(failures, 2);  // the call that found the connection gone, and its transaction's
    for (int i = 0; i < 10; ++i) EXPECT_NO_THROW(w.setCoins(me, 200 + i));
    w.store().transaction([&] { w.setCoins(me, 300); });
    EXPECT_EQ(w.store().findPlayer(me)->coins, 300);
}

TEST(SharedStore, ATimedJobRunsOnOneServerAtATime) {
    World a;
    World b(a);
    bool bRan = true;
    EXPECT_TRUE(a.store().exclusively("jobs", [&] { bRan = b.store().exclusively("jobs", [] {}); }));
    if (std::getenv("QUIZ_TEST_DATABASE")) {
        EXPECT_FALSE(bRan);  // one SQLite store has one process
    }
    EXPECT_TRUE(b.store().exclusively("jobs", [] {}));
}

}  // namespace
}  // namespace quizserver::test
