// Who may call what, walked over the router's own table: a route added without its place in
// the table below fails here, so no route goes unchecked.
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

namespace quizserver::test {
namespace {

// What a route does with other players' things, for a caller who is not their owner.
enum class Kind {
    Public,   // anyone may call it: sign-in, reference pictures, the push channel
    Own,      // acts on the caller's own record, or reads what every player may see
    Foreign,  // names a thing of another player: refused (403 or 404) and nothing changes
    Review,   // administrators only
};

// The walk matches a route on the map key, which keeps the {} placeholders, and sends the path
// held here, which has real ids in their place. Paths have no leading slash, like the ones given
// to ok().
struct Case {
    Kind kind;
    std::string path;  // with the victim's ids filled in
    std::string body;
};

// Victim A owns a duel against C with a chat message, a pending proposal, a follow of C and a
// block of D; B, a stranger to all of it, tries every route on them.
struct World3 {
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}};
    // The single letters and admin hold sign-in tokens. The ids are kept as text because they are
    // spliced into paths; cases() turns them back into numbers where a body needs one.
    std::string a, b, c, d, admin, aId, cId, dId, sid, gameA, mid, qid, proposalId;
    json question;

    // The order matters: idOf needs a token, the duel needs C's id, and the chat and question
    // calls need the session id. A failed step is reported by ok() but does not stop the
    // constructor by itself.
    World3() {
        a = server.guestToken("walk-a");
        b = server.guestToken("walk-b");
        c = server.guestToken("walk-c");
        d = server.guestToken("walk-d");
        admin = server.adminToken();
        aId = idOf(a);
        cId = idOf(c);
        dId = idOf(d);
        // A creates the duel and so has the first turn, which the question request further down
        // depends on. B is in neither seat.
        const json duel = ok("POST", "games/create", a,
                             json{{"type", "MULTIPLAYER"}, {"multiplayer_request", {{"opponent_id", cId}}}}.dump());
        sid = std::to_string(duel["session_id"].get<int>());
        // The first entry of games supplies the game id that the forged answer in cases() will
        // name.
        gameA = std::to_string(duel["games"][0]["identifier"].get<int>());
        // The duel is brand new, so the first message in the reply is the one just sent. Its id
        // goes into the path of the "seen" route.
        mid = std::to_string(
            ok("POST", "chat", a,
               json{{"game_session_id", std::stoi(sid)}, {"text", "hi"}}.dump())["messages"][0]["message_id"]
                .get<int>());
        // Asking leaves the question pending, and a pending question comes back unchanged until it
        // is answered. That lets victimState() ask again before and after the walk and compare the
        // two replies.
        question = ok("GET", "games/" + sid + "/question", a);
        // Id 0 goes with a proposal that is not stored yet. The id in the reply is what B later
        // puts in the same kind of body to try to overwrite A's proposal.
        proposalId =
            std::to_string(ok("POST", "questions/create", a, proposal(0, "Capitale ?"))["questionId"].get<int>());
        ok("POST", "players/friends", a, json{{"friend_id", cId}}.dump());
        // With D already blocked, B's attempt to unblock D has an entry to remove; an empty list
        // would look the same whether the attempt was refused or not.
        ok("POST", "players/blocked_players", a, json{{"player_id", aId}, {"blocked_player_id", dId}}.dump());
    }
    // The player identifier arrives as a JSON string and converts directly, unlike the session,
    // game and message ids, which are numbers.
    std::string idOf(const std::string& token) { return ok("GET", "players/infos", token)["identifier"]; }
    // For calls that have to succeed. A status other than 200 is recorded as a failure naming the
    // call, and the body is still returned, since a fatal gtest assertion cannot be used in a
    // function that returns a value.
    json ok(const std::string& method, const std::string& path, const std::string& token,
            const std::string& body = "") {
        const auto r = server.call(method, path, token, body);
        EXPECT_EQ(r.status, 200) << method << " " << path << ": " << r.raw;
        return r.body;
    }
    // A's accepted proposal and B's attempt to overwrite it share this body and differ only in id
    // and name, so a refusal of B's cannot be put down to a malformed field.
    static std::string proposal(int id, const std::string& name) {
        return json{{"questionId", id},
                    {"category_id", "history"},
                    {"correct_answer", {{"name", "Paris"}}},
                    {"incorrect_answers", json::array({{{"name", "Rome"}}, {{"name", "Oslo"}}, {{"name", "Lima"}}})},
                    {"countries", "fr"},
                    {"name", name},
                    {"language", "fr"},
                    {"picture", ""}}
            .dump();
    }
    // Everything of A's that B's calls could change.
    json victimState() {
        // Read with A's own token, except the proposals, whose route is open to administrators
        // only. Two snapshots are compared as whole JSON values, so a difference in any field
        // counts.
        return json{{"session", ok("GET", "games/" + sid, a)},
                    {"question", ok("GET", "games/" + sid + "/question", a)},
                    {"player", ok("GET", "players/infos", a)},
                    {"friends", ok("GET", "players/friends", a)},
                    {"blocked", ok("GET", "players/blocked_players", a)},
                    {"proposals", ok("GET", "questions", admin)}};
    }

    // Keys are the method, a space and the pattern, exactly as the test builds them from the
    // router's table. A repeated key would be dropped silently by the map, so each route gets one
    // entry.
    std::map<std::string, Case> cases() const {
        // The right answer to A's pending question, with matching game and session ids. Only the
        // caller is wrong, and if it were accepted A's game would move on and the snapshots would
        // differ.
        const std::string answer = json{
            {"game_id", std::stoi(gameA)},
            {"session_id", std::stoi(sid)},
            {"question_id", question["question_id"]},
            {"response", question["correct_answer"]},
            {"duration", 3}}.dump();
        // Both block bodies name A as the blocking player but are sent with B's token. C is not
        // blocked yet, so a success here would add an entry to A's list.
        const std::string blockC = json{{"player_id", aId}, {"blocked_player_id", cId}}.dump();
        const std::string unblockD = json{{"player_id", aId}, {"blocked_player_id", dId}}.dump();
        return {
            {"POST guest/login", {Kind::Public, "guest/login", R"({"firebase_token":"walk-new"})"}},
            {"POST social/token", {Kind::Public, "social/token", R"({"name":"Walker"})"}},
            {"GET facebook/login", {Kind::Public, "facebook/login", ""}},
            {"GET country_by_ip", {Kind::Public, "country_by_ip", ""}},
            {"POST push/register", {Kind::Public, "push/register", R"({"app_instance_id":"walk"})"}},
            {"GET push/stream", {Kind::Public, "push/stream", ""}},
            {"GET static/{}", {Kind::Public, "static/privacy.html", ""}},
            {"GET static/{}/{}", {Kind::Public, "static/avatars/avatar-01.svg", ""}},

            {"GET games/{}", {Kind::Foreign, "games/" + sid, ""}},
            {"DELETE games/{}", {Kind::Foreign, "games/" + sid, "{}"}},
            {"GET games/{}/question", {Kind::Foreign, "games/" + sid + "/question", ""}},
            {"GET games/{}/player/{}/poke", {Kind::Foreign, "games/" + sid + "/player/" + cId + "/poke", ""}},
            {"POST games/response", {Kind::Foreign, "games/response", answer}},
            {"POST chat", {Kind::Foreign, "chat", json{{"game_session_id", std::stoi(sid)}, {"text", "spam"}}.dump()}},
            {"POST chat/gameSession/{}/message/{}/seen",
             {Kind::Foreign, "chat/gameSession/" + sid + "/message/" + mid + "/seen", "{}"}},
            {"POST players/{}/update_previous_league_rank",
             {Kind::Foreign, "players/" + aId + "/update_previous_league_rank", "{}"}},
            {"POST players/{}/badges/seen", {Kind::Foreign, "players/" + aId + "/badges/seen", "{}"}},
            {"POST players/blocked_players", {Kind::Foreign, "players/blocked_players", blockC}},
            {"DELETE players/blocked_players", {Kind::Foreign, "players/blocked_players", unblockD}},
            {"POST questions/create", {Kind::Foreign, "questions/create", proposal(std::stoi(proposalId), "Mine now")}},

            {"GET questions", {Kind::Review, "questions", ""}},
            {"POST questions/{}/approved", {Kind::Review, "questions/" + proposalId + "/approved", "{}"}},
            {"DELETE questions/{}", {Kind::Review, "questions/" + proposalId, "{}"}},

            {"POST games/create",
             {Kind::Own, "games/create", R"({"type":"SOLO","solo_request":{"category":"geography"}})"}},
            {"GET games", {Kind::Own, "games", ""}},
            {"GET players/infos", {Kind::Own, "players/infos", ""}},
            {"PUT players/country", {Kind::Own, "players/country", R"({"country_code":"be"})"}},
            {"PUT players/picture", {Kind::Own, "players/picture", R"({"picture":"avatar-02"})"}},
            {"PUT players/change_login", {Kind::Own, "players/change_login", R"({"facebook_token":"nope"})"}},
            {"PUT players/devices", {Kind::Own, "players/devices", R"({"firebase_id":"walk-device"})"}},
            {"PUT players/update_profil", {Kind::Own, "players/update_profil", R"({"player_name":"Bee"})"}},
            {"GET players/friends", {Kind::Own, "players/friends", ""}},
            {"POST players/friends", {Kind::Own, "players/friends", json{{"friend_id", aId}}.dump()}},
            {"DELETE players/friends", {Kind::Own, "players/friends", json{{"friend_id", cId}}.dump()}},
            {"GET players/blocked_players", {Kind::Own, "players/blocked_players", ""}},
            {"GET players/search/{}", {Kind::Own, "players/search/Guest", ""}},
            {"GET players/leaderboard", {Kind::Own, "players/leaderboard", ""}},
            {"GET players/leaderboard/league", {Kind::Own, "players/leaderboard/league", ""}},
            {"GET players/leaderboard/category/{}", {Kind::Own, "players/leaderboard/category/geography", ""}},
            {"GET leagues/{}", {Kind::Own, "leagues/1", ""}},
            {"GET players/versus/{}", {Kind::Own, "players/versus/" + aId, ""}},
            {"GET players/categories/performance/{}", {Kind::Own, "players/categories/performance/" + aId, ""}},
            {"GET badges", {Kind::Own, "badges", ""}},
            {"DELETE players/item", {Kind::Own, "players/item", R"({"identifier":"gems","quantity":1})"}},
            {"POST players/use_spin", {Kind::Own, "players/use_spin", R"({"price_id":1,"number":1})"}},
            {"POST players/daily_reward", {Kind::Own, "players/daily_reward", "{}"}},
            {"POST players/purchase", {Kind::Own, "players/purchase", R"({"identifier":"coins","quantity":100})"}},
            {"GET countries", {Kind::Own, "countries", ""}},
            {"GET languages", {Kind::Own, "languages", ""}},
            {"GET categories", {Kind::Own, "categories", ""}},
            {"GET categories/daily", {Kind::Own, "categories/daily", ""}},
            {"GET avatars", {Kind::Own, "avatars", ""}},
            {"POST app_open", {Kind::Own, "app_open", "{}"}},
            {"POST ad/impression", {Kind::Own, "ad/impression", "{}"}},
            {"POST ad/click", {Kind::Own, "ad/click", "{}"}},
        };
    }
};

// First pass: compare each route's declared access with its case, then send the calls that must be
// refused. Second pass: send B's permitted calls. The victim's state is compared once after both,
// so a difference shows that something leaked but not through which route.
TEST(RouteAccess, EveryRegisteredRouteIsCheckedBeforeItsHandlerRuns) {
    World3 w;
    const auto cases = w.cases();
    const auto table = w.server.router().table();
    std::set<std::string> walked;
    int foreign = 0, review = 0;
    const json before = w.victimState();
    for (const auto& route : table) {
        const std::string key = route.method + " " + route.pattern;
        // Recorded before the lookup, so that the reverse check after the loop sees the complete
        // set of registered routes.
        walked.insert(key);
        const auto it = cases.find(key);
        if (it == cases.end()) {
            // A non-fatal failure: without a case there is no path to call, but the remaining
            // routes are still walked.
            ADD_FAILURE() << key << ": a route this test does not know; add it to the cases";
            continue;
        }
        const Case& c = it->second;
        // Own and Foreign both expect Access::Player, because the declared level does not say
        // whose thing a path names. That difference only shows in the real calls below.
        const Access expected = c.kind == Kind::Public   ? Access::Public
                                : c.kind == Kind::Review ? Access::Admin
                                                         : Access::Player;
        EXPECT_EQ(route.access, expected) << key;
        // Public routes are checked by their declared access alone; their paths and bodies are
        // never sent, which also keeps the walk from opening the push stream.
        if (c.kind == Kind::Public) continue;
        // A missing token and an unknown one must both give 401, on administrator routes too,
        // where a signed-in player gets 403.
        for (const std::string token : {"", "made-up-token"}) {
            const auto r = w.server.call(route.method, c.path, token, c.body);
            EXPECT_EQ(r.status, 401) << key << " with token '" << token << "': " << r.raw;
        }
        if (c.kind == Kind::Foreign) {
            ++foreign;
            // B's token is valid, so a refusal here has to come from B's relation to the thing and
            // not from the sign-in.
            const auto r = w.server.call(route.method, c.path, w.b, c.body);
            EXPECT_TRUE(r.status == 403 || r.status == 404) << key << ": " << r.status << " " << r.raw;
        } else if (c.kind == Kind::Review) {
            ++review;
            for (const std::string& player : {w.a, w.b}) {  // the proposal's author is no reviewer either
                const auto r = w.server.call(route.method, c.path, player, c.body);
                EXPECT_EQ(r.status, 403) << key << ": " << r.raw;
            }
        }
    }
    // The opposite direction: a case whose route was removed or renamed fails here instead of
    // lying unused.
    for (const auto& [key, c] : cases)
        EXPECT_TRUE(walked.count(key)) << key << ": no longer a route; drop it from the cases";
    // Without these two checks the test could pass with no refused call made at all, for instance
    // if the cases were all marked Own.
    EXPECT_GT(foreign, 0);
    EXPECT_GT(review, 0);
    std::printf("routes walked: %zu (%d on another player's things, %d review calls)\n", table.size(), foreign, review);
    // The caller's own calls (B's, run last) leave A's things alone too.
    for (const auto& route : table) {
        const auto it = cases.find(route.method + " " + route.pattern);
        // Routes without a case were already reported in the first pass, so they are skipped
        // quietly here.
        if (it == cases.end() || it->second.kind != Kind::Own) continue;
        const auto r = w.server.call(route.method, it->second.path, w.b, it->second.body);
        // Only server errors fail. A refusal is acceptable, since some bodies, such as the login
        // token "nope", need not succeed for B.
        EXPECT_LT(r.status, 500) << route.method << " " << route.pattern << ": " << r.raw;
    }
    // Has to come before the approval below, which acts on the very proposal that the snapshot
    // includes.
    EXPECT_EQ(w.victimState(), before);
    // An administrator does review.
    EXPECT_EQ(w.server.call("POST", "questions/" + w.proposalId + "/approved", w.admin, "{}").status, 200);
}

}  // namespace
}  // namespace quizserver::test
