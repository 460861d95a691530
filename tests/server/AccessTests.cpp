// Who may call what, bad input of every kind, and a restart of the whole server.
#include "tests/server/Contract.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace quizserver::test {
namespace {

// Checks over HTTP that a duel is closed to outsiders, that calls without a known token are
// refused, that bad input gets a fitting status with an error text, and that stored state outlives
// a restart. DuelFixture prepares two players, a stranger, a duel and a chat message; most tests
// take a snapshot of the session, make their calls and compare it again. The test of remembered
// tokens skips HTTP and drives a World directly, because it has to move the clock by exact
// amounts.
HttpOptions smallServer() { return HttpOptions{"", "", 8, 4, 64 * 1024}; }

// A duel created by a against b, with one chat message, plus a signed-in stranger who has no part
// in it. The constructor's order matters: the duel needs b's identifier, and the chat message
// needs the session id.
struct DuelFixture {
    LiveServer server{smallServer()};
    std::string a, b, stranger, aId, bId, sid;
    int gameA = 0, mid = 0;

    DuelFixture() {
        a = server.guestToken("acc-a");
        b = server.guestToken("acc-b");
        stranger = server.guestToken("acc-stranger");
        aId = server.call("GET", "players/infos", a).body["identifier"];
        bId = server.call("GET", "players/infos", b).body["identifier"];
        const json duel =
            server
                .call("POST", "games/create", a,
                      json{{"type", "MULTIPLAYER"}, {"multiplayer_request", {{"opponent_id", bId}}}}.dump())
                .body;
        // Kept as text because it mostly goes into paths; JSON bodies that need the number convert
        // it back with std::stoi.
        sid = std::to_string(duel["session_id"].get<int>());
        // The first game listed is the creator's, so a may answer with it and b may not.
        gameA = duel["games"][0]["identifier"];
        const json chat =
            server.call("POST", "/chat", a, json{{"game_session_id", std::stoi(sid)}, {"text", "hi"}}.dump()).body;
        // A real message id, so that the stranger's "seen" call is refused for who is asking and
        // not because the message is unknown.
        mid = chat["messages"][0]["message_id"];
    }
    // Read with a's token at each call, so tests can compare the session before and after.
    json session() { return server.call("GET", "games/" + sid, a).body; }
};

TEST(Access, StrangersCannotTouchASession) {
    DuelFixture f;
    const json before = f.session();
    // Fetched with a's token so the stranger's answer carries valid ids and the right response,
    // leaving the caller as the only reason to refuse. It comes after the snapshot, so the final
    // comparison also requires that reading a question leaves the session view unchanged.
    const json q = f.server.call("GET", "games/" + f.sid + "/question", f.a).body;
    struct Case {
        const char* what;
        std::string method, path, body;
    };
    const std::vector<Case> cases = {
        {"read", "GET", "games/" + f.sid, ""},
        {"question", "GET", "games/" + f.sid + "/question", ""},
        {"answer", "POST", "games/response",
         json{{"game_id", f.gameA},
              {"session_id", std::stoi(f.sid)},
              {"question_id", q["question_id"]},
              {"response", q["correct_answer"]}}
             .dump()},
        {"delete", "DELETE", "games/" + f.sid, "{}"},
        {"poke", "GET", "games/" + f.sid + "/player/" + f.aId + "/poke", ""},
        {"write", "POST", "/chat", json{{"game_session_id", std::stoi(f.sid)}, {"text", "spam"}}.dump()},
        {"seen", "POST", "chat/gameSession/" + f.sid + "/message/" + std::to_string(f.mid) + "/seen", "{}"},
    };
    for (const auto& c : cases) {
        const auto r = f.server.call(c.method, c.path, f.stranger, c.body);
        EXPECT_EQ(r.status, 403) << c.what << ": " << r.raw;
        EXPECT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.what;
    }
    // The opponent cannot answer with the creator's game either.
    EXPECT_EQ(f.server.call("POST", "games/response", f.b, cases[2].body).status, 403);
    EXPECT_EQ(f.session(), before);
    // A stranger's own list is empty rather than refused: listing games needs only a known token.
    EXPECT_EQ(f.server.call("GET", "games", f.stranger).body, json::array());
    EXPECT_EQ(f.server.call("GET", "games", f.a).body.size(), 1u);
}

TEST(Access, CallsWithoutAKnownTokenGet401AndPlayerIdChangesNothing) {
    DuelFixture f;
    // The paths use the fixture's real session and player ids where they need them, so a 401 here
    // cannot be put down to a missing game. Each of the 25 calls is made with both tokens below.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"GET", "players/infos"},
        {"PUT", "players/country"},
        {"PUT", "players/picture"},
        {"PUT", "players/change_login"},
        {"PUT", "players/devices"},
        {"PUT", "/players/update_profil"},
        {"GET", "/players/friends"},
        {"GET", "avatars"},
        {"GET", "countries"},
        {"GET", "languages/"},
        {"GET", "/categories"},
        {"GET", "categories/daily"},
        {"POST", "games/create"},
        {"POST", "games/response"},
        {"GET", "games/" + f.sid + "/question"},
        {"GET", "games"},
        {"GET", "games/" + f.sid},
        {"DELETE", "games/" + f.sid},
        {"GET", "games/" + f.sid + "/player/" + f.aId + "/poke"},
        {"POST", "/chat"},
        {"POST", "chat/gameSession/" + f.sid + "/message/1/seen"},
        {"POST", "/app_open"},
        {"POST", "/ad/impression"},
        {"POST", "/ad/click"},
        {"GET", "facebook/login"},
    };
    for (const std::string token : {"", "not-a-token"}) {
        for (const auto& [method, path] : calls) {
            const auto r = f.server.call(method, path, token, "{}");
            EXPECT_EQ(r.status, 401) << method << " " << path << " token '" << token << "'";
        }
    }
    // Unauthenticated by design: the country lookup, pictures, the push channel, the identity stand-in.
    EXPECT_EQ(f.server.call("GET", "/country_by_ip/").status, 200);
    EXPECT_EQ(f.server.call("GET", "static/avatars/avatar-01.svg").status, 200);
    EXPECT_EQ(f.server.call("POST", "push/register", "", R"({"app_instance_id":"x"})").status, 200);
    EXPECT_EQ(f.server.call("POST", "social/token", "", R"({"name":"Someone"})").status, 200);

    // A plain client is used to send both headers by hand: a's token together with b's player_id.
    // The reply must describe a, since identity comes from the token alone.
    httplib::Client cli("127.0.0.1", f.server.port);
    const auto r = cli.Get("players/infos", {{"access_token", f.a}, {"player_id", f.bId}});
    // Stops the test if the request failed, because the next line dereferences the result.
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body)["identifier"], f.aId);
}

TEST(Access, AKnownTokenIsRememberedAndActivityStillRecordedOnceAMinute) {
    World w;
    // An unknown token is not remembered as unknown: once signed in, it is accepted.
    EXPECT_EQ(statusOf([&] { w.s().players.authenticate("late-token"); }), 401);
    const Id id = w.guest("late-token");
    // A second token in use at the same time shows that remembered tokens are kept apart and each
    // leads to its own player.
    const Id other = w.guest("other-token");
    EXPECT_EQ(w.s().players.authenticate("late-token"), id);
    EXPECT_EQ(w.s().players.authenticate("other-token"), other);
    // The baseline for the clock steps: at 59 seconds the time stays as it was, at 60 it is
    // recorded anew, and 30 seconds later it still holds the value from the 60-second mark.
    const Time signedIn = w.store().findPlayer(id)->lastActive;
    w.clock.advance(59);
    EXPECT_EQ(w.s().players.authenticate("late-token"), id);
    EXPECT_EQ(w.store().findPlayer(id)->lastActive, signedIn);  // at most once a minute
    w.clock.advance(1);
    EXPECT_EQ(w.s().players.authenticate("late-token"), id);
    EXPECT_EQ(w.store().findPlayer(id)->lastActive, w.clock.now());
    w.clock.advance(30);
    EXPECT_EQ(w.s().players.authenticate("late-token"), id);
    EXPECT_EQ(w.store().findPlayer(id)->lastActive, w.clock.now() - 30);
    // Differs from the known token only in the case of its last letter, so tokens must be compared
    // exactly.
    EXPECT_EQ(statusOf([&] { w.s().players.authenticate("late-tokeN"); }), 401);
}

TEST(BadInput, GetsAClearErrorAndChangesNothing) {
    DuelFixture f;
    const json before = f.session();
    // 71,680 bytes, above the 65,536 given in smallServer(). It is not JSON either, so the 413
    // expected below also shows that size is checked before the body is parsed.
    const std::string big(70 * 1024, 'x');
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    // Each row breaks one thing, and its status tells the kind of error: 400 for a malformed or
    // unacceptable value, 404 for something that does not exist, 405 for a known path with the
    // wrong method, 413 for size.
    const std::vector<Case> cases = {
        {"not JSON", "POST", "guest/login", "{bad", 400},
        {"a JSON list", "POST", "guest/login", "[1,2]", 400},
        {"a number where text is declared", "POST", "guest/login", R"({"firebase_token":5})", 400},
        {"no token at all", "POST", "guest/login", R"({"firebase_token":""})", 400},
        {"text that is not UTF-8", "POST", "social/token", "{\"name\":\"a\xff\"}", 400},
        {"type not text", "POST", "games/create", R"({"type":1})", 400},
        {"unknown game type", "POST", "games/create", R"({"type":"DUEL"})", 400},
        {"solo_request not an object", "POST", "games/create", R"({"type":"SOLO","solo_request":"x"})", 400},
        {"unknown category", "POST", "games/create", R"({"type":"SOLO","solo_request":{"category":"cooking"}})", 400},
        {"game_id as text", "POST", "games/response", R"({"game_id":"1"})", 400},
        {"game_id beyond 32 bits", "POST", "games/response", R"({"game_id":99999999999})", 400},
        {"price_bonus not a list", "POST", "games/response", R"({"price_bonus":"100"})", 400},
        {"price_bonus of fractions", "POST", "games/response", R"({"price_bonus":[1.5]})", 400},
        {"correct not a boolean", "POST", "games/response", R"({"correct":"yes"})", 400},
        {"unknown game", "POST", "games/response", R"({"game_id":424242,"question_id":1})", 404},
        {"unknown session", "GET", "games/424242", "", 404},
        {"session id not a number", "GET", "games/abc", "", 404},
        {"unknown opponent", "POST", "games/create",
         R"({"type":"MULTIPLAYER","multiplayer_request":{"opponent_id":"42424"}})", 404},
        {"empty chat text", "POST", "/chat", json{{"game_session_id", std::stoi(f.sid)}, {"text", "   "}}.dump(), 400},
        {"chat text too long", "POST", "/chat",
         json{{"game_session_id", std::stoi(f.sid)}, {"text", std::string(501, 'a')}}.dump(), 400},
        {"chat in an unknown session", "POST", "/chat", R"({"game_session_id":424242,"text":"hi"})", 404},
        {"seen of an unknown message", "POST", "chat/gameSession/" + f.sid + "/message/424242/seen", "{}", 404},
        {"device without push token", "PUT", "players/devices", "{}", 400},
        {"huge body", "POST", "/chat", big, 413},
        {"unknown path", "GET", "no/such/path", "", 404},
        {"wrong method", "DELETE", "players/infos", "{}", 405},
    };
    for (const auto& c : cases) {
        // Sign-in reads its token from the body, and from the header only when the body has none.
        const auto r = f.server.call(c.method, c.path, c.path == "guest/login" ? "" : f.a, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
        // contains() has to come before the lookup: on a const JSON object, operator[] with a
        // missing key is undefined behaviour.
        EXPECT_TRUE(r.body.is_object() && r.body.contains("error") && r.body["error"].is_string())
            << c.what << ": " << r.raw;
    }
    // Several rows name the real session, so this catches a request that was refused but still
    // left something behind.
    EXPECT_EQ(f.session(), before);
    // Keys a record does not declare are ignored.
    EXPECT_EQ(f.server.call("POST", "guest/login", "", R"({"firebase_token":"extra","shoe_size":44})").status, 200);
}

TEST(Restart, PlayersAndGamesSurviveAServerRestart) {
    DuelFixture f;
    const json before = f.session();
    const json player = f.server.call("GET", "players/infos", f.a).body;
    f.server.stop();
    f.server.start();
    // Uses the token issued before the restart, so sign-ins must survive along with the player's
    // data.
    EXPECT_EQ(f.server.call("GET", "players/infos", f.a).body, player);
    EXPECT_EQ(f.session(), before);
    // The opponent's list is checked too, so the game must still be tied to both players.
    EXPECT_EQ(f.server.call("GET", "games", f.b).body.size(), 1u);
}

}  // namespace
}  // namespace quizserver::test
