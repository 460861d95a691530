// The records written straight into a string, held to what dumping the JSON tree gives.
#include "server/api/Records.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quizserver::test {
namespace {

// The starting point for every comparison. It includes number edge cases, a negative coin count
// and the largest 32-bit gem count, and badges with their two flags set in opposite ways.
PlayerView fullPlayer() {
    PlayerView v;
    PlayerRow& p = v.row;
    p.id = 4321;
    p.type = "guest";
    p.name = "Guest#4321";
    p.firstName = "Guest#4321";
    p.email = "a@b.c";
    p.country = "fr";
    p.coins = -3;
    p.gems = 2147483647;
    p.lives = 5;
    p.exp = 1234;
    p.games = 7;
    p.win = 3;
    p.loses = 4;
    p.removeAds = true;
    p.leagueId = 2;
    p.leagueRank = 9;
    p.leagueExp = 88;
    p.previousLeagueRank = 1;
    p.countryBonus = 5;
    p.countryBonusHebdo = 6;
    p.lastActive = 1798000000;
    p.created = 1797000000;
    v.self = true;
    v.pictureUrl = "https://quiz.local/static/avatars/a.png";
    v.countryName = "France";
    v.roles = {"admin"};
    v.badges = {{"first_win", true, false, 100}, {"social", false, true, 0}};
    v.level = 4;
    v.nextLevelPercent = 37;
    v.nextLevelScore = 2000;
    v.nextLivesDate = 1798001200;
    v.rank = 12;
    v.countryRank = 1;
    v.christmasRemaining = 0;
    v.nextChristmasGame = 1798070400;
    return v;
}

TEST(Records, WrittenPlayerIsTheDumpedTree) {
    struct Case {
        const char* what;
        void (*change)(PlayerView&);
    };
    const Case cases[] = {
        {"every field set", [](PlayerView&) {}},
        {"nulls and empty lists",
         [](PlayerView& v) {
             v.row.email.reset();
             v.row.country.reset();
             v.row.type = "facebook";
             v.pictureUrl.reset();
             v.countryName.reset();
             v.roles.clear();
             v.badges.clear();
             v.rank.reset();
             v.countryRank.reset();
             v.nextChristmasGame.reset();
         }},
        {"text that needs escaping",
         [](PlayerView& v) {
             v.row.name = "quote \" back \\ slash / tab \t nl \n cr \r bs \b ff \f bell \x07 esc \x1b del \x7f";
             // The length of 12 is needed because construction from a plain literal would stop at
             // the NUL, leaving "nul " and nothing to escape.
             v.row.lastName = std::string("nul \0 inside", 12);
         }},
        {"non-ASCII text",
         [](PlayerView& v) {
             v.row.name = "Zoé 🎉 \"ü\"\n";
             v.countryName = "Côte d’Ivoire";
             v.badges[0].badgeId = "é";
         }},
    };
    for (const auto& c : cases) {
        // Every case edits a fresh copy, so one case's changes do not leak into the next.
        PlayerView v = fullPlayer();
        c.change(v);
        // The texts are compared byte for byte, so key order, number format and escaping all have
        // to agree.
        EXPECT_EQ(records::playerText(v), records::player(v).dump()) << c.what;
    }
}

TEST(Records, WrittenPlayerRefusesBrokenUtf8AsTheTreeDoes) {
    PlayerView v = fullPlayer();
    // \xc3 opens a two-byte UTF-8 sequence, but "(" is not a continuation byte.
    v.row.name = "bad \xc3(";
    // Building the tree accepts the bad bytes; it is dump() that checks the encoding and throws.
    EXPECT_THROW(records::player(v).dump(), std::exception);
    EXPECT_THROW(records::playerText(v), std::exception);
}

TEST(Records, WrittenSessionsAreTheDumpedTrees) {
    SessionView empty;
    empty.session.id = 1;
    SessionView full;
    full.session.id = 77;
    full.deletedDate = 1798000000;
    full.chatAvailable = true;
    GameView g;
    g.game.id = 5;
    g.game.state = "playing";
    g.game.created = 1797990000;
    g.game.score = 3;
    g.game.exp = 30;
    g.game.coins = 10;
    g.game.gems = 1;
    g.player = fullPlayer();
    g.poke = true;
    g.target = 12;
    g.reviews = {{true, 4, 55, "Quelle est la capitale ?", "17", "Paris"}, {false, 0, 0, "", "", ""}};
    full.games = {g, g};
    // Both games start as copies of g, so the second player gets another id to tell the two apart.
    full.games[1].player.row.id = 99;
    full.messages = {{1, 77, 4321, 99, "Bonne chance !", 1798000001, false},
                     {2, 77, 99, 4321, "\"merci\"", 1798000002, true}};
    for (const SessionView* v : {&empty, &full})
        EXPECT_EQ(records::sessionText(*v), records::session(*v).dump()) << v->session.id;
    records::Json list = records::Json::array();
    for (const SessionView* v : {&empty, &full}) list.push_back(records::session(*v));
    // Two elements are enough to check the separator between sessions, and the line below covers a
    // list without elements.
    EXPECT_EQ(records::sessionsText({empty, full}), list.dump());
    EXPECT_EQ(records::sessionsText({}), "[]");
}

}  // namespace
}  // namespace quizserver::test
