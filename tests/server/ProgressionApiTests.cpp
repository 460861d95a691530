// The social and progression calls over HTTP: record shapes, who may call what, bad input.
#include "tests/server/Contract.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>

namespace quizserver::test {
namespace {

HttpOptions smallServer() { return HttpOptions{"", "", 8, 4, 64 * 1024}; }

// With QUIZ_TEST_PROCESSES, real server processes on one PostgreSQL take the calls in turn.
struct Players2 {
    // Declared first, so the server is already running when the constructor body logs the players
    // in.
    LiveServer server{smallServer(), fixtureConfig(), 4, serverProcessesWanted()};
    std::string a, b, admin, aId, bId;

    // Creates three players: a, b and the administrator. The leaderboard cases that expect at
    // least 3 rows rely on that number. The identifiers are read as text, and a record that
    // carried them as JSON numbers would throw here.
    Players2() {
        a = server.guestToken("api-a");
        b = server.guestToken("api-b");
        aId = server.call("GET", "players/infos", a).body["identifier"];
        bId = server.call("GET", "players/infos", b).body["identifier"];
        admin = server.adminToken();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a wrong
    // status the test goes on with whatever body came back.
    json ok(const std::string& method, const std::string& path, const std::string& token,
            const std::string& body = "") {
        const auto r = server.call(method, path, token, body);
        EXPECT_EQ(r.status, 200) << method << " " << path << ": " << r.raw;
        return r.body;
    }
    // Builds a complete proposal that the server accepts, with questionId 0 for a new one. The
    // takeover test swaps in the id of an existing proposal to try to replace it.
    std::string proposal(const std::string& name = "Capitale ?") const {
        return json{{"questionId", 0},
                    {"category_id", "history"},
                    {"correct_answer", {{"name", "Paris"}}},
                    {"incorrect_answers", json::array({{{"name", "Rome"}}, {{"name", "Oslo"}}, {{"name", "Lima"}}})},
                    {"countries", "fr;be"},
                    {"name", name},
                    {"language", "fr"},
                    {"picture", "data:image/jpeg;base64,"}}
            .dump();
    }
};

TEST(ProgressionContract, EveryReplyHasItsRecordShape) {
    Players2 f;
    // Player ids travel as JSON strings. The bad-input test below sends them as numbers and
    // expects 400.
    const std::string follow = json{{"friend_id", f.bId}}.dump();
    const std::string block = json{{"player_id", f.aId}, {"blocked_player_id", f.bId}}.dump();
    struct Case {
        std::string method, path, token, body, record;
        bool list;
        size_t atLeast;
    };
    // The cases share one server and run in order, and later ones need what earlier ones did. The
    // follow comes before the friends list that must hold 1 player, and the block before the
    // blocked list. The daily reward comes before the 200 coins, which are refused without a
    // claim, and the proposal before the administrator's list of proposals. Moving a line can
    // break another.
    const std::vector<Case> cases = {
        {"POST", "players/friends", f.a, follow, "Player", true, 1},
        {"GET", "/players/friends", f.a, "", "Player", true, 1},
        {"DELETE", "players/friends", f.a, follow, "Player", true, 0},
        {"GET", "/players/search/Guest", f.a, "", "Player", true, 1},
        {"GET", "/players/leaderboard", f.a, "", "Player", true, 3},
        {"GET", "/players/leaderboard/league", f.a, "", "Player", true, 3},
        {"GET", "/players/leaderboard/category/geography", f.a, "", "Player", true, 0},
        {"POST", "/players/blocked_players", f.a, block, "Player", true, 1},
        {"GET", "/players/blocked_players", f.a, "", "Player", true, 1},
        {"DELETE", "/players/blocked_players", f.a, block, "Player", true, 0},
        {"GET", "/badges/", f.a, "", "BadgeId", true, 31},
        {"POST", "/players/" + f.aId + "/badges/seen", f.a, "{}", "Player", false, 0},
        {"GET", "/leagues/1", f.a, "", "LeagueInfo", false, 0},
        {"POST", "/players/" + f.aId + "/update_previous_league_rank", f.a, "{}", "Player", false, 0},
        {"GET", "/players/versus/" + f.bId, f.a, "", "VersusResponse", false, 0},
        {"GET", "/players/categories/performance/" + f.bId, f.a, "", "CategoriesPerformanceResponse", true, 9},
        {"DELETE", "players/item/", f.a, R"({"identifier":"gems","quantity":2})", "Player", false, 0},
        {"POST", "players/use_spin", f.a, R"({"price_id":1,"number":10})", "Player", false, 0},
        {"POST", "players/daily_reward", f.a, R"({"identifier":"","quantity":0})", "Player", false, 0},
        {"POST", "players/purchase/", f.a, R"({"identifier":"coins","quantity":200})", "Player", false, 0},
        {"POST", "players/purchase/", f.a, R"({"identifier":"coins","quantity":20})", "Player", false, 0},
        {"POST", "questions/create", f.a, f.proposal(), "Proposition", false, 0},
        {"GET", "/questions", f.admin, "", "Proposition", true, 1},
    };
    for (const auto& c : cases) {
        const json body = f.ok(c.method, c.path, c.token, c.body);
        // atLeast is read for lists alone, so its 0 in the single-record cases has no effect.
        // Where a list case has 0, as after an unfollow, an empty list is a valid reply.
        if (c.list) {
            EXPECT_EQ(listProblem(body, c.record), "") << c.path;
            EXPECT_GE(body.size(), c.atLeast) << c.path;
        } else {
            // The helper returns a description of the mismatch, and comparing it with an empty
            // text prints that description on failure.
            EXPECT_EQ(contractProblem(body, c.record), "") << c.path;
        }
    }
    // Read after the whole table has run, so it shows the sum of those calls: the item call took 2
    // gems, and the daily reward has been claimed and is no longer on offer.
    const json me = f.ok("GET", "players/infos", f.a);
    EXPECT_EQ(me["gems"], 8);
    EXPECT_EQ(me["availble_reward"], false);
    EXPECT_EQ(me["badges"].size(), 31u);
    EXPECT_NE(me["league_id"], 0);
    const json perf = f.ok("GET", "/players/categories/performance/" + f.aId, f.a);
    EXPECT_EQ(perf[0]["category_id"], "geography");
    // Player a has answered no question here, and the category is still listed. The percentage is
    // text in this record, not a number.
    EXPECT_EQ(perf[0]["percent"], "0");
}

// Runs 23 calls with each of 2 tokens, 46 requests in all. The body is a bare {} and proposal 1
// does not exist, so several of these would earn another error with a good token. Getting 401
// throughout shows that the token is checked before the body is read or anything is looked up.
TEST(ProgressionAccess, EveryCallNeedsAKnownToken) {
    Players2 f;
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"POST", "players/friends"},
        {"DELETE", "players/friends"},
        {"GET", "/players/search/x"},
        {"GET", "/players/leaderboard"},
        {"GET", "/players/leaderboard/league"},
        {"GET", "/players/leaderboard/category/geography"},
        {"POST", "/players/blocked_players"},
        {"GET", "/players/blocked_players"},
        {"DELETE", "/players/blocked_players"},
        {"GET", "/badges/"},
        {"POST", "/players/" + f.aId + "/badges/seen"},
        {"GET", "/leagues/1"},
        {"POST", "/players/" + f.aId + "/update_previous_league_rank"},
        {"GET", "/players/versus/" + f.bId},
        {"GET", "/players/categories/performance/" + f.bId},
        {"DELETE", "players/item/"},
        {"POST", "players/use_spin"},
        {"POST", "players/daily_reward"},
        {"POST", "players/purchase/"},
        {"POST", "questions/create"},
        {"GET", "/questions"},
        {"POST", "/questions/1/approved"},
        {"DELETE", "/questions/1"},
    };
    for (const std::string token : {"", "not-a-token"})
        for (const auto& [method, path] : calls)
            EXPECT_EQ(f.server.call(method, path, token, "{}").status, 401)
                << method << " " << path << " '" << token << "'";
}

// Each case is well formed but comes from a player without the right to make it, so the answer is
// 403 and not 400. The state is recorded before the refused calls and compared after them.
TEST(ProgressionAccess, NobodyActsForAnotherPlayerAndOnlyAdministratorsReview) {
    Players2 f;
    const json made = f.ok("POST", "questions/create", f.b, f.proposal());
    const std::string qid = std::to_string(made["questionId"].get<int>());
    json takeover = json::parse(f.proposal("Mine now"));
    // Carries the id of b's proposal with a new name. If the server let a replace it, the last
    // check would find "Mine now".
    takeover["questionId"] = made["questionId"];
    // The claim has to come before the records are taken, since it changes a's own record.
    f.ok("POST", "players/daily_reward", f.a, "{}");
    const json before = f.ok("GET", "players/infos", f.a);
    const json beforeB = f.ok("GET", "players/infos", f.b);
    struct Case {
        const char* what;
        std::string method, path, token, body;
    };
    // The right to act is decided before the target is looked up: player 0 and proposal 4242 do
    // not exist, yet the answer is 403 and not 404. The author of a proposal may not approve it
    // either.
    const std::vector<Case> cases = {
        {"seen for another", "POST", "/players/" + f.bId + "/badges/seen", f.a, "{}"},
        {"seen for nobody", "POST", "/players/0/badges/seen", f.a, "{}"},
        {"previous rank for another", "POST", "/players/" + f.bId + "/update_previous_league_rank", f.a, "{}"},
        {"block for another", "POST", "/players/blocked_players", f.a,
         json{{"player_id", f.bId}, {"blocked_player_id", f.aId}}.dump()},
        {"unblock for another", "DELETE", "/players/blocked_players", f.a,
         json{{"player_id", f.bId}, {"blocked_player_id", f.aId}}.dump()},
        {"replace another's proposal", "POST", "questions/create", f.a, takeover.dump()},
        {"list proposals", "GET", "/questions", f.a, ""},
        {"approve", "POST", "/questions/" + qid + "/approved", f.a, "{}"},
        {"approve own", "POST", "/questions/" + qid + "/approved", f.b, "{}"},
        {"reject", "DELETE", "/questions/" + qid, f.a, "{}"},
        {"reject an unknown one", "DELETE", "/questions/4242", f.a, "{}"},
    };
    for (const auto& c : cases) {
        const auto r = f.server.call(c.method, c.path, c.token, c.body);
        EXPECT_EQ(r.status, 403) << c.what << ": " << r.raw;
        EXPECT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.what;
    }
    // Compares the whole records, so a refused call that changed any field shown for a or b is
    // caught, though not which call did it.
    EXPECT_EQ(f.ok("GET", "players/infos", f.a), before);
    EXPECT_EQ(f.ok("GET", "players/infos", f.b), beforeB);
    const json pending = f.ok("GET", "/questions", f.admin);
    // Must stop the test when the list is empty, because the next line reads its first entry. One
    // entry left also shows that neither the approvals nor the rejections went through.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["name"], "Capitale ?");
}

TEST(ProgressionBadInput, GetsAClearErrorAndChangesNothing) {
    Players2 f;
    const json before = f.ok("GET", "players/infos", f.a);
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    // The status tells the kind of failure: 400 for a malformed or unacceptable value, 404 for
    // something unknown, 402 for a price the player cannot pay and 403 for a reward not earned. An
    // id in the path that is not a number counts as unknown, hence 404 for /leagues/abc.
    // 99999999999 lies above 2147483647, the largest signed 32-bit value. The escape %01 stands
    // for the control character with code 1.
    const std::vector<Case> cases = {
        {"friend_id as a number", "POST", "players/friends", R"({"friend_id":5})", 400},
        {"follow without friend_id", "POST", "players/friends", "{}", 400},
        {"follow a list", "POST", "players/friends", "[]", 400},
        {"follow an unknown player", "POST", "players/friends", R"({"friend_id":"424242"})", 404},
        {"block as a number", "POST", "/players/blocked_players", R"({"player_id":1,"blocked_player_id":2})", 400},
        {"unknown category board", "GET", "/players/leaderboard/category/cooking", "", 404},
        {"league id not a number", "GET", "/leagues/abc", "", 404},
        {"unknown league", "GET", "/leagues/4242", "", 404},
        {"versus an unknown player", "GET", "/players/versus/424242", "", 404},
        {"statistics of an unknown player", "GET", "/players/categories/performance/x", "", 404},
        {"quantity as text", "DELETE", "players/item/", R"({"identifier":"gems","quantity":"2"})", 400},
        {"too many gems", "DELETE", "players/item/", R"({"identifier":"gems","quantity":1000})", 402},
        {"price_id as text", "POST", "players/use_spin", R"({"price_id":"1","number":10})", 400},
        {"a prize the wheel lacks", "POST", "players/use_spin", R"({"price_id":7,"number":10000})", 400},
        {"an unknown reward", "POST", "players/purchase/", R"({"identifier":"gems","quantity":100})", 400},
        {"coins beyond 32 bits", "POST", "players/purchase/", R"({"identifier":"coins","quantity":99999999999})", 400},
        {"daily coins without a claim", "POST", "players/purchase/", R"({"identifier":"coins","quantity":200})", 403},
        {"answers not a list", "POST", "questions/create", R"({"incorrect_answers":"Rome"})", 400},
        {"answers of text", "POST", "questions/create", R"({"incorrect_answers":["Rome","Oslo","Lima"]})", 400},
        {"correct answer as text", "POST", "questions/create", R"({"correct_answer":"Paris"})", 400},
        {"an empty proposal", "POST", "questions/create", "{}", 400},
        {"search with a control character", "GET", "/players/search/a%01", "", 400},
    };
    for (const auto& c : cases) {
        const auto r = f.server.call(c.method, c.path, f.a, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
        EXPECT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.what << ": " << r.raw;
    }
    // One comparison after all the cases: none of them may have taken gems, added coins or changed
    // anything else in the record. The next line checks that no refused proposal was stored.
    EXPECT_EQ(f.ok("GET", "players/infos", f.a), before);
    EXPECT_TRUE(f.ok("GET", "/questions", f.admin).empty());
}

}  // namespace
}  // namespace quizserver::test
