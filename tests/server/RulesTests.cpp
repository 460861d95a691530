// Core rules against a real SQLite store: lives, levels, solo games, duels, judging, bonuses,
// question rotation, pokes, expiry and bots.
#include "tests/server/Support.h"

#include "server/core/ApiError.h"
#include "server/core/Progression.h"
#include "server/store/Migrations.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <set>

namespace quizserver::test {
namespace {

// Times are plain seconds passed in by hand, so the boundaries can be hit exactly without a clock.
TEST(Lives, ComeBackOneEveryTwentyMinutesUpToFive) {
    PlayerRow p;
    p.lives = 5;
    progression::takeLife(p, 1000);
    // The second loss falls inside the period begun at 1000 and must not restart it; otherwise the
    // next life would be due at 2300 instead of 2200.
    progression::takeLife(p, 1100);
    EXPECT_EQ(p.lives, 3);
    EXPECT_EQ(progression::nextLifeAt(p, 1100), 1000 + 1200);  // the period started with the first loss
    // At 2199 the period is one second short and nothing is given; at exactly 2200 the life is
    // due.
    progression::settleLives(p, 1000 + 1199);
    EXPECT_EQ(p.lives, 3);
    progression::settleLives(p, 1000 + 1200);
    EXPECT_EQ(p.lives, 4);
    // The next period runs on from 2200, which gives 3400.
    EXPECT_EQ(progression::nextLifeAt(p, 2200), 1000 + 2400);
    // Over 80 full periods have passed since 2200, but only one life is missing, so this checks
    // the cap at five.
    progression::settleLives(p, 1000 + 100000);
    EXPECT_EQ(p.lives, 5);
    p.lives = 0;
    progression::takeLife(p, 5000);
    EXPECT_EQ(p.lives, 0);  // never below zero
}

TEST(Levels, FollowExperience) {
    struct Case {
        int exp, level, percent, next;
    };
    // The thresholds 100, 300 and 600 lie 100, 200 and 300 apart, and percent is the progress
    // within the current level. For 299 that is 199 of 200, or 99.5, which is rounded down to 99
    // so that 100 is never shown before the level changes.
    for (const auto& c : {Case{0, 1, 0, 100}, Case{50, 1, 50, 100}, Case{100, 2, 0, 300}, Case{299, 2, 99, 300},
                          Case{300, 3, 0, 600}}) {
        const auto info = progression::levelOf(c.exp);
        EXPECT_EQ(info.level, c.level) << c.exp;
        EXPECT_EQ(info.percent, c.percent) << c.exp;
        EXPECT_EQ(info.nextScore, c.next) << c.exp;
    }
}

TEST(Players, PlayerViewRefillsLivesAsTimePasses) {
    World w;
    const Id me = w.guest("t1");
    w.setLives(me, 2);
    w.clock.advance(20 * 60);
    EXPECT_EQ(w.s().players.view(me, true, "en").row.lives, 3);
    // Three more periods would make 3 + 3 = 6 lives, so this passes the cap. With lives full, the
    // next-life date is the current time and not one in the future.
    w.clock.advance(3 * 20 * 60);
    const auto v = w.s().players.view(me, true, "en");
    EXPECT_EQ(v.row.lives, 5);
    EXPECT_EQ(v.nextLivesDate, w.clock.now());
}

TEST(Players, GuestLoginFindsTheSameGuestAgain) {
    World w;
    const Id a = w.guest("instance-a");
    // The same instance string leads back to the same player row, while a different one makes a
    // new player.
    EXPECT_EQ(w.guest("instance-a"), a);
    EXPECT_NE(w.guest("instance-b"), a);
    const auto v = w.s().players.view(a, true, "en");
    EXPECT_EQ(v.row.name, "Guest#" + std::to_string(a));
    EXPECT_EQ(v.row.firstName, v.row.name);
    EXPECT_EQ(v.row.type, "guest");
}

TEST(Players, LinkingKeepsProgressAndOnlyTheOperatorGrantsAdmin) {
    World w;
    const Id me = w.guest("g");
    w.setCoins(me, 1234);
    // Both the name and the mail address suggest an administrator, to show that neither has an
    // effect on the roles after linking.
    const std::string token = w.s().players.issueSocialToken("Admin", "admin@example.org");
    // Linking changes the type of the existing row from guest to facebook and keeps its id, so the
    // coins set above must still be there.
    const auto linked = w.s().players.changeLogin(me, token, "en");
    EXPECT_EQ(linked.row.id, me);
    EXPECT_EQ(linked.row.coins, 1234);
    EXPECT_EQ(linked.row.type, "facebook");
    EXPECT_TRUE(linked.roles.empty());  // a name proves nothing
    w.s().players.grantAdmin(me);
    EXPECT_EQ(w.s().players.view(me, true, "en").roles, std::vector<std::string>{"admin"});
    // A bot has a player row but is answered with 404, the same as an id that does not exist.
    EXPECT_EQ(statusOf([&] { w.s().players.grantAdmin(w.bot(3)); }), 404);
    EXPECT_EQ(statusOf([&] { w.s().players.grantAdmin(424242); }), 404);
    EXPECT_EQ(w.s().players.socialLogin(token, "en").row.id, me);  // the social token now signs in as them
    EXPECT_EQ(w.s().players.authenticate(token), me);
    // Another guest cannot take the same identity.
    const Id other = w.guest("g2");
    // The token's identity already belongs to the first guest, so the link is refused with a
    // conflict and not moved over.
    EXPECT_EQ(statusOf([&] { w.s().players.changeLogin(other, token, "en"); }), 409);
    const std::string plain = w.s().players.issueSocialToken("Marie Curie", "");
    // This token was never linked, so signing in with it creates a new player; the full name is
    // split into first and last name.
    const auto fresh = w.s().players.socialLogin(plain, "en");
    EXPECT_NE(fresh.row.id, me);
    EXPECT_EQ(fresh.row.firstName, "Marie");
    EXPECT_EQ(fresh.row.lastName, "Curie");
    EXPECT_TRUE(fresh.roles.empty());
}

TEST(Players, ProfileAndCountryUpdatesAcceptOnlyKnownValues) {
    World w;
    const Id me = w.guest("p");
    auto& pl = w.s().players;
    struct Case {
        std::function<void()> call;
        int status;
    };
    // The calls run in order on one player, so each accepted value stays until the next accepted
    // one. Country codes are case-sensitive, a picture must be one of the server's own avatars,
    // and a name must be non-blank after trimming, without control characters such as a tab and
    // shorter than 25 characters.
    const std::vector<Case> cases = {
        {[&] { pl.updateCountry(me, "de", "en"); }, 200},
        {[&] { pl.updateCountry(me, "global", "en"); }, 200},
        {[&] { pl.updateCountry(me, "DE", "en"); }, 400},
        {[&] { pl.updateCountry(me, "zz", "en"); }, 400},
        {[&] { pl.updatePicture(me, "https://quiz.test/static/avatars/avatar-02.svg", "en"); }, 200},
        {[&] { pl.updatePicture(me, "https://evil.example/static/avatars/avatar-02.svg", "en"); }, 400},
        {[&] { pl.updatePicture(me, "https://quiz.test/static/avatars/../../etc/passwd", "en"); }, 400},
        {[&] { pl.updateProfile(me, "  Zoé  ", "", "en"); }, 200},
        {[&] { pl.updateProfile(me, "", "", "en"); }, 400},
        {[&] { pl.updateProfile(me, "   ", "", "en"); }, 400},
        {[&] { pl.updateProfile(me, std::string(25, 'a'), "", "en"); }, 400},
        {[&] { pl.updateProfile(me, "tab\tname", "", "en"); }, 400},
        {[&] { pl.updateProfile(me, "Zoé", "https://x.example/a.png", "en"); }, 400},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(statusOf(cases[i].call), cases[i].status) << "case " << i;
    // The refused calls that came after the last accepted ones must have left no trace: the
    // country is still "global" although "DE" and "zz" were tried later.
    const auto v = pl.view(me, true, "en");
    EXPECT_EQ(v.row.name, "Zoé");  // trimmed
    EXPECT_EQ(v.row.country, "global");
    EXPECT_EQ(v.pictureUrl, "https://quiz.test/static/avatars/avatar-02.svg");
}

TEST(Solo, EndsAfterTenAnswers) {
    World w;
    const Id me = w.guest("s");
    const Id sid = w.s().games.createSolo(me, "geography", "en").session.id;
    SessionView v;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(World::gameOf(w.s().games.session(me, sid, "en"), me).game.state, "YOUR_TURN");
        // Wrong at i = 3 and i = 7 only. Two wrong answers stay below the three that end a game
        // early, which leaves eight right ones for the score, coins and experience below.
        v = i % 4 == 3 ? w.answerWrong(me, sid) : w.answerRight(me, sid);
    }
    const auto& g = World::gameOf(v, me);
    EXPECT_EQ(g.game.state, "FINISH");
    EXPECT_EQ(g.game.score, 8);
    EXPECT_EQ(g.reviews.size(), 10u);
    EXPECT_EQ(g.player.row.lives, 5);  // ten answers: not a lost game
    EXPECT_EQ(g.player.row.coins, 500 + 8 * rules::kCoinsPerRight);
    EXPECT_EQ(g.player.row.exp, 8 * rules::kExpPerRight);
    // A finished game has no further question to give, so asking is a conflict and not a new draw.
    EXPECT_EQ(statusOf([&] { w.s().games.question(me, sid, "en"); }), 409);
}

TEST(Solo, EndsAfterThreeWrongAnswersOrWhenTheTimeIsUsedUp) {
    struct Case {
        const char* name;
        // Plays one game to its early end and returns the view from the last answer, which the
        // shared checks below read.
        std::function<SessionView(World&, Id, Id)> play;
        int answers;
    };
    const std::vector<Case> cases = {
        {"three wrong answers",
         [](World& w, Id me, Id sid) {
             w.answerWrong(me, sid);
             w.answerRight(me, sid);
             w.answerWrong(me, sid);
             return w.answerWrong(me, sid);
         },
         4},
        {"an empty response (time-out)",
         [](World& w, Id me, Id sid) {
             // One right answer first shows that a single time-out ends a solo game at once,
             // without waiting for three misses; it also makes the answered count 2.
             w.answerRight(me, sid);
             return w.timeOut(me, sid, 0);
         },
         2},
        {"100 seconds of answering used up",
         [](World& w, Id me, Id sid) {
             SessionView v;
             // Four right answers of 25 seconds add up to exactly 100, so reaching the limit is
             // enough to end the game, even with no mistake.
             for (int i = 0; i < 4; ++i) {
                 const QuestionView q = w.s().games.question(me, sid, "en");
                 AnswerInput in;
                 in.gameId = World::gameOf(w.s().games.session(me, sid, "en"), me).game.id;
                 in.questionId = q.number;
                 in.response = q.correct;
                 in.duration = 25;
                 v = w.s().games.answer(me, in, "en");
             }
             return v;
         },
         4},
    };
    for (const auto& c : cases) {
        // A new world for each case, so the player starts with five lives and the expected four
        // means exactly one was taken.
        World w;
        const Id me = w.guest("s");
        const Id sid = w.s().games.createSolo(me, "geography", "en").session.id;
        const SessionView v = c.play(w, me, sid);
        const auto& g = World::gameOf(v, me);
        EXPECT_EQ(g.game.state, "FINISH") << c.name;
        EXPECT_EQ(g.game.answered, c.answers) << c.name;
        EXPECT_EQ(g.player.row.lives, 4) << c.name << ": a game cut short costs a life";
        EXPECT_EQ(statusOf([&] { w.s().games.question(me, sid, "en"); }), 409) << c.name;
    }
}

TEST(Solo, LivesGateOrdinaryCategoriesButNotChristmas) {
    World w;
    const Id me = w.guest("l");
    w.setLives(me, 0);
    EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, "geography", "en"); }), 403);
    // The same player with no lives can still start this category; three wrong answers then end
    // the game, and the count stays at 0.
    const Id sid = w.s().games.createSolo(me, "christmas", "en").session.id;
    w.answerWrong(me, sid);
    w.answerWrong(me, sid);
    const auto v = w.answerWrong(me, sid);
    EXPECT_EQ(World::gameOf(v, me).player.row.lives, 0);
    // The player still has no lives, yet the answer is 400 and not 403: an unknown category is
    // refused before the lives are looked at.
    EXPECT_EQ(statusOf([&] { w.s().games.createSolo(me, "cooking", "en"); }), 400);
}

TEST(Judging, TheServerDecidesWhatIsRight) {
    World w;
    const Id me = w.guest("j");
    const Id sid = w.s().games.createSolo(me, "geography", "en").session.id;
    const Id gid = World::gameOf(w.s().games.session(me, sid, "en"), me).game.id;
    // Asked in French on purpose: the two repeats below ask in English and must return the same
    // number and the same French text.
    const QuestionView q = w.s().games.question(me, sid, "fr");
    // The same pending question comes back until it is answered, in the language it was asked in.
    EXPECT_EQ(w.s().games.question(me, sid, "en").number, q.number);
    EXPECT_EQ(w.s().games.question(me, sid, "en").correct, q.correct);
    AnswerInput in;
    in.gameId = gid;
    in.sessionId = sid;
    in.questionId = q.number;
    in.response = q.incorrect[0];  // whatever the client claims, a wrong text is wrong
    auto v = w.s().games.answer(me, in, "en");
    EXPECT_EQ(World::gameOf(v, me).game.score, 0);
    EXPECT_FALSE(World::gameOf(v, me).reviews.at(0).correct);
    // Answering a question that was not asked, or twice, is refused and changes nothing.
    EXPECT_EQ(statusOf([&] { w.s().games.answer(me, in, "en"); }), 409);
    const QuestionView next = w.s().games.question(me, sid, "en");
    // The text is right but the number is not that of the pending question, so the answer is
    // refused on the number alone.
    in.questionId = next.number + 1000;
    in.response = next.correct;
    EXPECT_EQ(statusOf([&] { w.s().games.answer(me, in, "en"); }), 409);
    in.questionId = next.number;
    // The game id is valid but the session does not match it. The question stays pending after
    // this refusal, which is why the same input succeeds once the session is left at 0.
    in.sessionId = sid + 1;
    EXPECT_EQ(statusOf([&] { w.s().games.answer(me, in, "en"); }), 400);
    in.sessionId = 0;  // not filled in: the game names the session
    v = w.s().games.answer(me, in, "en");
    EXPECT_EQ(World::gameOf(v, me).game.score, 1);
    // One wrong and one right answer. The three refused attempts in between were not counted.
    EXPECT_EQ(World::gameOf(v, me).game.answered, 2);
}

TEST(Judging, ReviewsShowEachQuestionsShareOfRightAnswersAmongAllPlayers) {
    World w;
    const Id me = w.guest("r");
    const Id sid = w.s().games.createSolo(me, "geography", "en").session.id;
    const Id first = w.s().games.question(me, sid, "en").number;
    // Written straight to the store, so the question has a history of 0 right in 3 before the
    // player answers it.
    for (int i = 0; i < 3; ++i) w.store().recordStat(first, false);  // others got it wrong three times
    w.answerRight(me, sid);
    const Id second = w.s().games.question(me, sid, "en").number;
    w.answerWrong(me, sid);
    // Added after the player's own answer, so the share must be worked out when the session is
    // read and not fixed at answering time.
    w.store().recordStat(second, true);  // someone else, later, got the second one right
    const auto reviews = World::gameOf(w.s().games.session(me, sid, "en"), me).reviews;
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_TRUE(reviews[0].correct);
    EXPECT_EQ(reviews[0].percent, 25);  // 1 of 4
    // Questions are asked by number but reviews carry the text id, so the bank is used to
    // translate.
    EXPECT_EQ(reviews[0].questionId, w.s().bank.byNumber(first)->textId);
    EXPECT_FALSE(reviews[1].correct);
    EXPECT_EQ(reviews[1].percent, 50);  // 1 of 2
    EXPECT_EQ(reviews[1].questionId, w.s().bank.byNumber(second)->textId);
}

TEST(Bonuses, ChargedOnlyAtPricesTheGameAllowsAndTheBalanceCovers) {
    struct Case {
        const char* name;
        int coins;
        // The outer list has one entry for each question answered, the inner one the bonus prices
        // sent along with that answer.
        std::vector<std::vector<int>> perQuestion;  // price lists posted in order
        int status;                                 // of the last post
        int coinsAfter;                             // after the last post that succeeded
    };
    const int reward = rules::kCoinsPerRight;
    // The unit prices are 100 and 400. In the third case they use up the balance of 500 exactly,
    // which is allowed. In the fourth the same bonus costs 100 and then 200, 300 in all, and two
    // right answers are rewarded.
    const std::vector<Case> cases = {
        {"fifty at unit price", 500, {{100}}, 200, 500 - 100 + reward},
        {"right answer at unit price", 500, {{400}}, 200, 500 - 400 + reward},
        {"both on one question", 500, {{100, 400}}, 200, 500 - 500 + reward},
        {"second use at twice the price", 1000, {{100}, {200}}, 200, 1000 - 300 + 2 * reward},
        {"twice the price on the first use", 1000, {{200}}, 400, 1000},
        {"a price no bonus has", 1000, {{150}}, 400, 1000},
        {"a negative price", 1000, {{-100}}, 400, 1000},
        {"three bonuses on one question", 2000, {{100, 100, 400}}, 400, 2000},
        {"more than the balance", 300, {{400}}, 402, 300},
    };
    for (const auto& c : cases) {
        World w;
        const Id me = w.guest("b");
        w.setCoins(me, c.coins);
        const Id sid = w.s().games.createSolo(me, "geography", "en").session.id;
        int status = 200;
        // Each post overwrites the status, so only the last one is checked; the earlier ones still
        // show up in the final balance.
        for (const auto& prices : c.perQuestion) status = statusOf([&] { w.answerRight(me, sid, prices); });
        EXPECT_EQ(status, c.status) << c.name;
        // A refused post must neither charge the bonus nor pay the reward, so the refused cases
        // end with the coins they started with.
        EXPECT_EQ(w.s().players.view(me, true, "en").row.coins, c.coinsAfter) << c.name;
    }
}

TEST(Questions, NotRepeatedBeforeTheWholeCategoryWasSeen) {
    World w;
    const Id me = w.guest("q");
    const size_t pool = w.s().bank.inCategory("history").size();
    std::set<Id> seen;
    std::vector<Id> order;
    // Three draws more than the category holds, so the test also goes past the point where each
    // question has been seen and a question must still be handed out.
    while (order.size() < pool + 3) {
        const Id sid = w.s().games.createSolo(me, "history", "en").session.id;
        // Only three questions are taken from each game, so the draws spread over many games and
        // the rotation has to be remembered for the player, not just within a session.
        for (int i = 0; i < 3 && order.size() < pool + 3; ++i) {
            order.push_back(w.s().games.question(me, sid, "en").number);
            w.answerRight(me, sid);
        }
    }
    // Only the first full round has to be free of repeats; the three extra draws cannot avoid
    // repeating and are not checked.
    for (size_t i = 0; i < pool; ++i) EXPECT_TRUE(seen.insert(order[i]).second) << "repeated at " << i;
    EXPECT_EQ(seen.size(), pool);
}

// A fresh duel with no moves made, in which a is the creator. stateOf reads either player's state
// through a's view of the session, so it must not be used after a has removed the duel.
struct Duel {
    World w;
    Id a = 0, b = 0, sid = 0;
    Duel() {
        a = w.guest("alice");
        b = w.guest("bob");
        sid = w.s().games.createDuel(a, std::to_string(b), "en").session.id;
    }
    std::string stateOf(Id p) { return World::gameOf(w.s().games.session(a, sid, "en"), p).game.state; }
};

TEST(Duels, TurnStaysWhileRightAndPassesOnWrongOrTimeOut) {
    Duel d;
    EXPECT_EQ(d.stateOf(d.a), "YOUR_TURN");  // the creator plays first
    EXPECT_EQ(d.stateOf(d.b), "WAITING_OPPONENT");
    EXPECT_EQ(statusOf([&] { d.w.s().games.question(d.b, d.sid, "en"); }), 409);
    d.w.answerRight(d.a, d.sid);
    d.w.answerRight(d.a, d.sid);
    EXPECT_EQ(d.stateOf(d.a), "YOUR_TURN");
    d.w.answerWrong(d.a, d.sid);
    EXPECT_EQ(d.stateOf(d.a), "WAITING_OPPONENT");
    EXPECT_EQ(d.stateOf(d.b), "YOUR_TURN");
    EXPECT_EQ(statusOf([&] { d.w.s().games.question(d.a, d.sid, "en"); }), 409);
    // In a duel a time-out only hands the turn over, where in a solo game it ends the game.
    d.w.timeOut(d.b, d.sid);
    EXPECT_EQ(d.stateOf(d.a), "YOUR_TURN");
    const auto v = d.w.s().games.session(d.a, d.sid, "en");
    EXPECT_EQ(World::gameOf(v, d.a).game.score, 2);
    EXPECT_EQ(World::gameOf(v, d.b).game.score, 0);
    // Fatal, because the next line dereferences the optional. The clock does not move in this
    // test, so the deadline is 48 hours from the last move as well as from now.
    ASSERT_TRUE(v.deletedDate);
    EXPECT_EQ(*v.deletedDate, d.w.clock.now() + 48 * 3600);
}

TEST(Duels, FirstToTenWinsAndBothFinish) {
    Duel d;
    // Nine right answers leave a one short of the ten needed, so the single answer after the clock
    // moves is the one that decides the duel.
    for (int i = 0; i < 9; ++i) d.w.answerRight(d.a, d.sid);
    d.w.clock.advance(100);
    const auto v = d.w.answerRight(d.a, d.sid);
    EXPECT_EQ(World::gameOf(v, d.a).game.state, "FINISH");
    EXPECT_EQ(World::gameOf(v, d.b).game.state, "FINISH");
    // A finished duel has no idle deadline any more.
    EXPECT_FALSE(v.deletedDate);
    const auto a = d.w.s().players.view(d.a, true, "en");
    const auto b = d.w.s().players.view(d.b, true, "en");
    EXPECT_EQ(a.row.win, 1);
    EXPECT_EQ(a.row.games, 1);
    EXPECT_EQ(b.row.loses, 1);
    EXPECT_EQ(b.row.games, 1);
    EXPECT_EQ(b.row.lives, 4);  // a lost duel costs a life
    EXPECT_EQ(a.row.lives, 5);
    // Starting coins, plus ten right answers at the duel rate, plus the prize for winning.
    EXPECT_EQ(a.row.coins, 500 + 10 * rules::kDuelCoinsPerRight + rules::kDuelWinCoins);
}

TEST(Duels, OpponentChoiceRespectsBlocksLivesAndFallsBackToBots) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, std::to_string(a), "en"); }), 400);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, "999999", "en"); }), 404);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, "RANDOM", "en"); }), 200);  // b is active
    // The block is made by b against a, and it stops a from challenging b by id (403) as well as
    // from drawing b at random (503, as there is no other candidate).
    w.block(b, a);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, std::to_string(b), "en"); }), 403);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, "RANDOM", "en"); }), 503);  // nobody else
    const Id bot = w.bot(5);
    const auto v = w.s().games.createDuel(a, "RANDOM", "en");
    // gameOf throws when the player has no game in the session, so this checks that the bot was
    // the one picked.
    EXPECT_NO_THROW(World::gameOf(v, bot));
    w.setLives(a, 0);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(a, "RANDOM", "en"); }), 403);
}

TEST(Duels, PokeOncePerMoveOrHour) {
    Duel d;
    auto& g = d.w.s().games;
    // It is a's turn, so b is the one waiting and may poke. The flag on a's game then turns false
    // until an hour has passed.
    EXPECT_EQ(statusOf([&] { g.poke(d.b, d.sid, std::to_string(d.a), "en"); }), 200);
    EXPECT_FALSE(World::gameOf(g.session(d.b, d.sid, "en"), d.a).poke);
    EXPECT_EQ(statusOf([&] { g.poke(d.b, d.sid, std::to_string(d.a), "en"); }), 409);
    d.w.clock.advance(3600);
    EXPECT_TRUE(World::gameOf(g.session(d.b, d.sid, "en"), d.a).poke);
    // Sent while a poke is available again, so the refusal comes from the target and not from the
    // hourly limit.
    EXPECT_EQ(statusOf([&] { g.poke(d.b, d.sid, std::to_string(d.b), "en"); }), 400);  // not the opponent
    // The player whose turn it is cannot poke the one waiting.
    EXPECT_EQ(statusOf([&] { g.poke(d.a, d.sid, std::to_string(d.b), "en"); }), 409);
}

TEST(Duels, IdleDuelsExpireAndTheIdlePlayerLoses) {
    Duel d;
    d.w.answerWrong(d.a, d.sid);  // b's turn now
    // One second before the 48 hours are up nothing expires; at exactly 48 hours the duel does,
    // and expireIdleDuels returns how many it closed.
    d.w.clock.advance(48 * 3600 - 1);
    EXPECT_EQ(d.w.s().games.expireIdleDuels(), 0);
    d.w.clock.advance(1);
    EXPECT_EQ(d.w.s().games.expireIdleDuels(), 1);
    EXPECT_EQ(d.stateOf(d.a), "FINISH");
    EXPECT_EQ(d.w.s().players.view(d.a, true, "en").row.win, 1);
    EXPECT_EQ(d.w.s().players.view(d.b, true, "en").row.loses, 1);
}

TEST(Duels, DeleteRemovesTheSessionFromTheCallersListOnly) {
    Duel d;
    // The removal is done by b, the player who did not create the duel; a must still find the same
    // session in the list.
    d.w.s().games.remove(d.b, d.sid);
    EXPECT_TRUE(d.w.s().games.list(d.b, "en").empty());
    ASSERT_EQ(d.w.s().games.list(d.a, "en").size(), 1u);
    EXPECT_EQ(d.w.s().games.list(d.a, "en")[0].session.id, d.sid);
}

TEST(Bots, PlayTheirTurnAfterTheDelayWithLevelledAccuracy) {
    World w;
    const Id me = w.guest("human");
    const Id bot = w.bot(3);
    const Id sid = w.s().games.createDuel(me, std::to_string(bot), "en").session.id;
    w.answerWrong(me, sid);
    // The roll is set against the bot's accuracy: a value near 1 makes it miss, 0.0 makes it hit.
    w.roll = 0.99;  // every answer wrong
    w.clock.advance(5);
    EXPECT_EQ(w.s().bots.runDue(), 0);  // too early
    // The bot's turn began with the human's wrong answer; after five seconds it is not due, after
    // six it is.
    w.clock.advance(1);
    EXPECT_EQ(w.s().bots.runDue(), 1);
    auto v = w.s().games.session(me, sid, "en");
    EXPECT_EQ(World::gameOf(v, bot).game.answered, 1);
    EXPECT_EQ(World::gameOf(v, me).game.state, "YOUR_TURN");
    w.answerWrong(me, sid);
    w.roll = 0.0;  // every answer right: the bot plays on until it wins
    w.clock.advance(6);
    // The return value counts turns played and not answers: the bot gives ten right answers here
    // and the result is still 1.
    EXPECT_EQ(w.s().bots.runDue(), 1);
    v = w.s().games.session(me, sid, "en");
    EXPECT_EQ(World::gameOf(v, bot).game.score, 10);
    EXPECT_EQ(World::gameOf(v, me).game.state, "FINISH");
    EXPECT_LT(Bots::accuracy(1), Bots::accuracy(10));
}

TEST(Store, DataSurvivesARestart) {
    World w;
    const Id me = w.guest("keep");
    w.setCoins(me, 4321);
    const Id other = w.guest("other");
    // The duel is left open with one answer given, so the restart has to bring back a game in
    // progress as well as the players.
    const Id sid = w.s().games.createDuel(me, std::to_string(other), "en").session.id;
    w.answerRight(me, sid);
    w.restart();
    // Compared with the length of the migration list, so adding a migration needs no change here.
    EXPECT_EQ(w.store().schemaVersion(), static_cast<int>(sqliteMigrations().size()));
    EXPECT_EQ(w.s().players.authenticate("keep"), me);
    const auto v = w.s().games.session(me, sid, "en");
    EXPECT_EQ(World::gameOf(v, me).game.score, 1);
    // The coins set by hand plus the reward for the one right answer, which shows that the payment
    // was stored along with the score.
    EXPECT_EQ(World::gameOf(v, me).player.row.coins, 4321 + rules::kDuelCoinsPerRight);
    EXPECT_NE(w.store().durability().find("wal"), std::string::npos);
}

}  // namespace
}  // namespace quizserver::test

namespace quizserver::test {
namespace {

TEST(Chat, OnlyBetweenTheTwoPlayersAndNeverWhileOneBlocksTheOther) {
    Duel d;
    const Id stranger = d.w.guest("stranger");
    auto& chat = d.w.s().chat;
    auto v = chat.send(d.a, d.sid, std::string(500, 'x'), "en");
    ASSERT_EQ(v.messages.size(), 1u);
    EXPECT_EQ(v.messages[0].senderId, d.a);
    EXPECT_EQ(v.messages[0].receiverId, d.b);
    EXPECT_TRUE(v.chatAvailable);
    EXPECT_EQ(statusOf([&] { chat.send(stranger, d.sid, "hello", "en"); }), 403);
    // Only the receiver may mark a message as seen, so the sender is refused although the sender
    // belongs to the duel.
    EXPECT_EQ(statusOf([&] { chat.markSeen(d.a, d.sid, v.messages[0].id, "en"); }), 403);  // the sender
    EXPECT_TRUE(chat.markSeen(d.b, d.sid, v.messages[0].id, "en").messages[0].seen);
    const Id solo = d.w.s().games.createSolo(d.a, "geography", "en").session.id;
    // A solo session has no second player to write to, so this is a bad request and not a matter
    // of permission.
    EXPECT_EQ(statusOf([&] { chat.send(d.a, solo, "hello", "en"); }), 400);
    EXPECT_FALSE(d.w.s().games.session(d.a, solo, "en").chatAvailable);
    d.w.block(d.b, d.a);
    // The block was made by b alone, but it silences both directions.
    EXPECT_EQ(statusOf([&] { chat.send(d.a, d.sid, "hello", "en"); }), 403);
    EXPECT_EQ(statusOf([&] { chat.send(d.b, d.sid, "hello", "en"); }), 403);
    EXPECT_FALSE(d.w.s().games.session(d.a, d.sid, "en").chatAvailable);
    // The earlier message stays readable after the block, and the count of one shows that none of
    // the refused sends was stored.
    EXPECT_EQ(d.w.s().games.session(d.a, d.sid, "en").messages.size(), 1u);
}

}  // namespace
}  // namespace quizserver::test
