// Follow, block, search and the rankings, against a real SQLite store.
#include "tests/server/Support.h"

#include "server/core/ApiError.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quizserver::test {
namespace {

// Checks the follow, block, search and ranking rules from the outside: a test sets up players in a
// store of its own, calls the services and compares what comes back. Lists are reduced to their
// ids by idsOf, so one comparison covers content, order and duplicates, and statusOf turns a
// refused call into its HTTP status. After a refusal the follow and block tests read the lists
// again, so a call that fails but still writes is caught. Two of the search tests go through a
// live server instead, because there the decoding of the URL is what matters.
std::vector<Id> idsOf(const std::vector<PlayerView>& list) {
    std::vector<Id> out;
    for (const auto& v : list) out.push_back(v.row.id);
    return out;
}

// The services take the other player as text, which is why the tables below can also pass "abc" or
// an empty string.
std::string idText(Id id) { return std::to_string(id); }

TEST(Follow, OneSidedAndAnswersTheWholeList) {
    World w;
    const Id me = w.guest("me");
    const Id a = w.bot(3, "Alice");
    const Id b = w.bot(4, "Bob");
    const Id blocker = w.guest("blocker");
    // Set up before the table runs, so that its last row has a block to run into.
    w.block(blocker, me);
    auto& social = w.s().social;

    // Bob was created after Alice and is followed first, so {b, a} can come neither from the order
    // of creation nor from the names.
    EXPECT_EQ(idsOf(social.follow(me, idText(b), "en")), std::vector<Id>({b}));
    EXPECT_EQ(idsOf(social.follow(me, idText(a), "en")), std::vector<Id>({b, a}));  // in the order followed
    EXPECT_TRUE(social.friends(b, "en").empty());                                   // following is one-sided

    struct Case {
        const char* what;
        std::string friendId;
        int status;
    };
    // The first row does go through: following Alice again answers 200, and the list check in the
    // loop shows that she is not listed twice.
    const std::vector<Case> refused = {
        {"again", idText(a), 200},
        {"oneself", idText(me), 400},
        {"unknown", "424242", 404},
        {"not a number", "abc", 404},
        {"negative", "-3", 404},
        {"empty", "", 400},
        {"a player who blocks me", idText(blocker), 403},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(statusOf([&] { social.follow(me, c.friendId, "en"); }), c.status) << c.what;
        EXPECT_EQ(idsOf(social.friends(me, "en")), std::vector<Id>({b, a})) << c.what;
    }
    // Unfollowing is more lenient than following: an unknown id, text that is no number and the
    // caller's own id change nothing and still answer the list, where follow gives 404 or 400.
    for (const std::string& unknown : std::vector<std::string>{"424242", "abc", idText(me)})
        EXPECT_EQ(idsOf(social.unfollow(me, unknown, "en")), std::vector<Id>({b, a})) << unknown;
    EXPECT_EQ(idsOf(social.unfollow(me, idText(b), "en")), std::vector<Id>({a}));
    EXPECT_EQ(idsOf(social.unfollow(me, idText(a), "en")), std::vector<Id>());
    // Two, not three: the repeated follow of Alice is not counted again, nor are the refused ones.
    EXPECT_EQ(w.store().followedEver(me), 2);  // unfollowing keeps the history of follows
}

TEST(Block, OnlyForOneselfAndAnswersTheWholeList) {
    World w;
    const Id me = w.guest("me");
    const Id other = w.guest("other");
    const Id third = w.bot(2, "Third");
    auto& social = w.s().social;

    struct Case {
        const char* what;
        // The player the request claims to act for, which has to be the caller, and the player to
        // block.
        std::string own, blocked;
        int status;
    };
    // The empty string is judged by its place: as the acting player it is a 403, like somebody
    // else's id, but as the player to block it is a 400.
    const std::vector<Case> cases = {
        {"on someone else's behalf", idText(other), idText(third), 403},
        {"without player_id", "", idText(third), 403},
        {"oneself", idText(me), idText(me), 400},
        {"an unknown player", idText(me), "424242", 404},
        {"nobody", idText(me), "", 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOf([&] { social.block(me, c.own, c.blocked, "en"); }), c.status) << c.what;
        EXPECT_TRUE(social.blocked(me, "en").empty()) << c.what;
        // The first row tries to write to this player's list, so that list has to stay empty as
        // well as the caller's.
        EXPECT_TRUE(social.blocked(other, "en").empty()) << c.what;
    }
    EXPECT_EQ(idsOf(social.block(me, idText(me), idText(third), "en")), std::vector<Id>({third}));
    EXPECT_EQ(idsOf(social.block(me, idText(me), idText(other), "en")), std::vector<Id>({third, other}));
    // Blocking the same player twice is no error and adds no second entry.
    EXPECT_EQ(idsOf(social.block(me, idText(me), idText(other), "en")), std::vector<Id>({third, other}));
    // Unblocking has the same ownership rule. The next line shows that the refused call left the
    // third player blocked, and that unblocking an unknown id changes nothing.
    EXPECT_EQ(statusOf([&] { social.unblock(me, idText(other), idText(third), "en"); }), 403);
    EXPECT_EQ(idsOf(social.unblock(me, idText(me), "424242", "en")), std::vector<Id>({third, other}));
    EXPECT_EQ(idsOf(social.unblock(me, idText(me), idText(third), "en")), std::vector<Id>({other}));
    EXPECT_EQ(idsOf(social.unblock(me, idText(me), idText(other), "en")), std::vector<Id>());
}

TEST(Block, IsRealForDuelsChatFollowsAndSearch) {
    World w;
    const Id me = w.guest("me");
    const Id pest = w.guest("pest");
    // Gives the random duels below an opponent other than the player who blocks.
    w.bot(3, "Stand-in");
    auto& social = w.s().social;
    social.follow(me, idText(pest), "en");
    social.follow(pest, idText(me), "en");
    // Opened before the block, to show that a block also reaches a session already under way: it
    // can still be read, but chat is off for both sides.
    const SessionView before = w.s().games.createDuel(me, idText(pest), "en");
    EXPECT_TRUE(before.chatAvailable);
    const std::string myName = w.s().players.view(me, false, "en").row.name;
    EXPECT_EQ(social.search(pest, myName, "en").size(), 1u);

    social.block(me, idText(me), idText(pest), "en");

    EXPECT_FALSE(w.s().games.session(me, before.session.id, "en").chatAvailable);
    EXPECT_FALSE(w.s().games.session(pest, before.session.id, "en").chatAvailable);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(me, idText(pest), "en"); }), 403);
    EXPECT_EQ(statusOf([&] { w.s().games.createDuel(pest, idText(me), "en"); }), 403);
    // One block ends the follows in both directions, although just one of the two players asked
    // for it.
    EXPECT_TRUE(social.friends(me, "en").empty());
    EXPECT_TRUE(social.friends(pest, "en").empty());
    EXPECT_TRUE(social.search(pest, myName, "en").empty());  // the blocker disappears
    // Search is hidden one way: the blocker still finds the blocked player.
    EXPECT_EQ(social.search(me, w.s().players.view(pest, false, "en").row.name, "en").size(), 1u);
    // One draw could miss the blocker by luck, so it is repeated, and each session is removed
    // before the next draw.
    for (int i = 0; i < 20; ++i) {  // never matched at random, even when the only one around
        const SessionView random = w.s().games.createDuel(pest, "RANDOM", "en");
        for (const auto& g : random.games) EXPECT_NE(g.game.playerId, me);
        w.s().games.remove(pest, random.session.id);
    }

    social.unblock(me, idText(me), idText(pest), "en");
    // Chat depends on the block as it stands now, so the same session gets it back.
    EXPECT_TRUE(w.s().games.session(me, before.session.id, "en").chatAvailable);
}

TEST(Search, ByNameWithoutRegardToCaseAndWildcardsTakenLiterally) {
    World w;
    const Id me = w.guest("me");
    const Id lea = w.bot(5, "Léa Martin");
    // Found by "léna" below, so case folding has to cover É as well; folding ASCII letters alone
    // would miss it.
    const Id lena = w.bot(5, "LÉNA");
    const Id pct = w.bot(5, "100%_sure");
    const Id slash = w.bot(5, "back\\slash");
    // No row expects this name, so a "%" or "_" taken as a wildcard would show up as an extra
    // result.
    const Id plain = w.bot(5, "Plain");
    struct Case {
        std::string name;
        std::vector<Id> found;
    };
    // Names match on any part, after outer spaces are trimmed: "  Martin " finds Léa Martin. A
    // blank search finds nobody rather than everybody.
    const std::vector<Case> cases = {
        {"léa", {lea}}, {"LÉA", {lea}},  {"mart", {lea}}, {"  Martin ", {lea}}, {"léna", {lena}}, {"%", {pct}},
        {"_", {pct}},   {"0%_s", {pct}}, {"\\", {slash}}, {"zzz", {}},          {"", {}},         {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(w.s().social.search(me, c.name, "en")), c.found) << c.name;
    // Never the caller.
    EXPECT_EQ(w.s().social.search(me, "Guest#", "en").size(), 0u);
    // Too long a name and one with a control character are errors, unlike a blank one, which is a
    // plain empty result.
    EXPECT_EQ(statusOf([&] { w.s().social.search(me, std::string(51, 'a'), "en"); }), 400);
    EXPECT_EQ(statusOf([&] { w.s().social.search(me, "a\x01", "en"); }), 400);
    (void)plain;
}

TEST(Search, AtMostFiftyResults) {
    World w;
    const Id me = w.guest("me");
    // Counting from 100 keeps three digits, so order by text equals order by number; with 1 to 60,
    // "Bot 10" would sort before "Bot 2".
    for (int i = 0; i < 60; ++i) w.bot(1, "Bot " + std::to_string(100 + i));
    const auto found = w.s().social.search(me, "bot", "en");
    ASSERT_EQ(found.size(), 50u);
    EXPECT_EQ(found.front().row.name, "Bot 100");  // by name
}

TEST(Search, ReadsThePercentDecodedPathSegment) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string me = server.guestToken("search-live");
    const Id lea = server.world.bot(5, "Léa Martin");
    server.world.bot(5, "A%B");
    // %C3%A9 is é in UTF-8, so the segment decodes to "léA" and then matches without regard to
    // case.
    const auto r = server.call("GET", "/players/search/l%C3%A9A", me);
    ASSERT_EQ(r.status, 200) << r.raw;
    ASSERT_EQ(r.body.size(), 1u);
    EXPECT_EQ(r.body[0]["identifier"], std::to_string(lea));
    // %25 decodes to "%", which then matches itself in "A%B" and not Léa's name.
    EXPECT_EQ(server.call("GET", "/players/search/%25", me).body.size(), 1u);
    EXPECT_EQ(server.call("GET", "/players/search/A%25B", me).body.size(), 1u);
    EXPECT_EQ(server.call("GET", "/players/search/AxB", me).body.size(), 0u);
}

TEST(Search, AnEncodedSlashOrDotsStayInTheName) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string me = server.guestToken("search-slash");
    const Id acdc = server.world.bot(5, "AC/DC");
    const Id dots = server.world.bot(5, "Wait..");
    const Id up = server.world.bot(5, "../infos");
    // Sorted by id, because the server answers by name: "../infos" would come before "Wait..",
    // while the table lists ids in order of creation.
    auto ids = [&](const json& list) {
        std::vector<Id> out;
        for (const auto& p : list) out.push_back(std::stoll(p["identifier"].get<std::string>()));
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        std::string path;
        int status;
        std::vector<Id> found;
    };
    // The path has to be split before it is decoded. Decoded first, "AC%2FDC" would become two
    // segments and end as the 404 of the last row, and "..%2Finfos" could resolve to
    // /players/infos, a different route.
    const std::vector<Case> cases = {
        {"/players/search/AC%2FDC", 200, {acdc}},
        {"/players/search/ac%2fdc", 200, {acdc}},
        {"players/search/C%2FD/", 200, {acdc}},
        {"/players/search/%2e%2e", 200, {dots, up}},
        {"/players/search/%2E%2E%2Finfos", 200, {up}},
        {"/players/search/..%2Finfos", 200, {up}},
        {"/players/search/AC/DC", 404, {}},  // unencoded, the "/" separates segments
    };
    for (const auto& c : cases) {
        const auto r = server.call("GET", c.path, me);
        EXPECT_EQ(r.status, c.status) << c.path << ": " << r.raw;
        // The body is read as a list just when it is one; an unexpected error answer is already
        // reported by the status check above.
        if (c.status == 200 && r.body.is_array()) {
            EXPECT_EQ(ids(r.body), c.found) << c.path;
        }
    }
}

TEST(Rankings, OverallIsTheHundredMostExperienced) {
    World w;
    const Id me = w.guest("me");
    // The first argument runs through 1 to 30 and repeats, so the order check below allows equal
    // neighbours. Five more bots than the board holds make it cut the list.
    for (int i = 1; i <= 105; ++i) w.bot(1 + i % 30, "Bot " + std::to_string(i));
    const auto board = w.s().rankings.overall("en");
    ASSERT_EQ(board.size(), 100u);
    for (size_t i = 1; i < board.size(); ++i) EXPECT_GE(board[i - 1].row.exp, board[i].row.exp);
    for (const auto& p : board) EXPECT_NE(p.row.id, me);  // no experience yet
    // The board is asked for without naming a caller, so no row can be marked as one's own.
    EXPECT_FALSE(board[0].self);
}

TEST(Rankings, CategoryBoardPutsTodayFirstThenAllTime) {
    World w;
    const Id veteran = w.guest("veteran");
    const Id today = w.guest("today");
    const Id other = w.guest("other-category");
    auto play = [&](Id p, const std::string& category, int right) {
        const auto s = w.s().games.createSolo(p, category, "en");
        for (int i = 0; i < right; ++i) w.answerRight(p, s.session.id);
    };
    play(veteran, "geography", 6);
    play(other, "history", 8);
    // One day in seconds: the games above now belong to yesterday.
    w.clock.advance(86400);
    play(today, "geography", 1);
    // One right answer today ranks above six from yesterday, so the day counts before the total.
    EXPECT_EQ(idsOf(w.s().rankings.category("geography", "en")), std::vector<Id>({today, veteran}));
    EXPECT_EQ(idsOf(w.s().rankings.category("history", "en")), std::vector<Id>({other}));
    // A known category nobody has played gives an empty board, while an unknown one is a 404.
    EXPECT_TRUE(w.s().rankings.category("science", "en").empty());
    EXPECT_EQ(statusOf([&] { w.s().rankings.category("cooking", "en"); }), 404);
}

TEST(Rankings, VersusAndPerformanceComeFromTheGamesPlayed) {
    World w;
    w.roll = 0.99;  // bots answer wrong
    const Id me = w.guest("me");
    const Id rival = w.guest("rival");
    for (int duel = 0; duel < 2; ++duel) {
        const auto s = w.s().games.createDuel(me, std::to_string(rival), "en");
        // Ten right answers from one side settle the duel; the rival does not have to answer.
        for (int i = 0; i < 10; ++i) w.answerRight(me, s.session.id);
    }
    const auto lost = w.s().games.createDuel(rival, std::to_string(me), "en");
    for (int i = 0; i < 10; ++i) w.answerRight(rival, lost.session.id);
    w.s().games.createDuel(me, std::to_string(rival), "en");  // unfinished: not counted

    const VersusTally v = w.s().rankings.versus(me, std::to_string(rival));
    EXPECT_EQ(v.games, 3);
    EXPECT_EQ(v.won, 2);
    EXPECT_EQ(v.lost, 1);
    // The same three games seen from the other side, so won and lost change places.
    const VersusTally back = w.s().rankings.versus(rival, std::to_string(me));
    EXPECT_EQ(back.won, 1);
    EXPECT_EQ(back.lost, 2);
    EXPECT_EQ(statusOf([&] { w.s().rankings.versus(me, std::to_string(me)); }), 400);
    EXPECT_EQ(statusOf([&] { w.s().rankings.versus(me, "424242"); }), 404);

    // Three right then one wrong in geography: 75 %; nothing else played.
    const Id fresh = w.guest("fresh");
    const auto solo = w.s().games.createSolo(fresh, "geography", "en");
    for (int i = 0; i < 3; ++i) w.answerRight(fresh, solo.session.id);
    w.answerWrong(fresh, solo.session.id);
    const auto perf = w.s().rankings.performance(std::to_string(fresh));
    // Categories without a game are listed too, at "0"; the percentage is text, here 3 right of 4
    // answers, "75".
    ASSERT_EQ(perf.size(), 9u);
    for (const auto& p : perf) EXPECT_EQ(p.percent, p.categoryId == "geography" ? "75" : "0") << p.categoryId;
    EXPECT_EQ(perf.back().categoryId, "christmas");
    EXPECT_EQ(statusOf([&] { w.s().rankings.performance("424242"); }), 404);
}

}  // namespace
}  // namespace quizserver::test
