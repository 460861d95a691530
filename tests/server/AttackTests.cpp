// Requests an attacker would send: bodies built to exhaust the server, and claims on
// accounts that are not the caller's.
#include "tests/server/Support.h"

#include "server/core/ApiError.h"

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

// {"correct_answer": {"name": [[[...]]]}}: an answer record holding `depth` nested lists.
std::string nested(int depth) {
    const auto n = static_cast<size_t>(depth);
    return R"({"correct_answer":{"name":)" + std::string(n, '[') + std::string(n, ']') + "}}";
}

TEST(HostileBodies, DeepNestingIsRefusedOnEveryRouteAndTheServerLives) {
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}};
    const std::string me = server.guestToken("deep");
    // 180 KB: fits the proposal route's limit; the others answer 413 before reading it.
    const std::string deep = nested(90000);
    EXPECT_EQ(server.call("POST", "questions/create", me, deep).status, 400);
    const std::string modest = nested(30000);  // 60 KB, under every route's limit
    for (const auto& route : server.router().table()) {
        if (route.method == "GET") continue;
        std::string path = route.pattern;
        for (auto at = path.find("{}"); at != std::string::npos; at = path.find("{}")) path.replace(at, 2, "1");
        const auto r = server.call(route.method, path, me, modest);
        EXPECT_GT(r.status, 0) << route.method << " " << route.pattern << ": no answer";
        EXPECT_LT(r.status, 500) << route.method << " " << route.pattern << ": " << r.raw;
    }
    // Nesting within reason still reads.
    const std::string shallow = R"({"type":"SOLO","solo_request":{"category":"geography","extra":[[[{"a":[1]}]]]}})";
    EXPECT_EQ(server.call("POST", "games/create", me, shallow).status, 200);
    EXPECT_EQ(server.call("GET", "players/infos", me).status, 200);
}

TEST(HostileBodies, BracketsInsideTextAreNotNesting) {
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}};
    const std::string me = server.guestToken("brackets");
    const json body = {{"player_name", "[[[[[[[[[[[[[[[[[[[[x"}};  // 21 brackets, in a name
    EXPECT_EQ(server.call("PUT", "players/update_profil", me, body.dump()).status, 200);
    const std::string escaped = R"({"player_name":"a\"[[[[[[[[[[[[[[[[[[[[","url_image":""})";
    EXPECT_EQ(server.call("PUT", "players/update_profil", me, escaped).status, 200);
}

TEST(HostilePaths, SegmentsThatAreNotTextAreAnsweredWithoutA5xx) {
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}};
    const std::string me = server.guestToken("segments");
    int walked = 0;
    for (const auto& route : server.router().table()) {
        if (route.pattern.find("{}") == std::string::npos) continue;
        for (const std::string segment : {"%FF", "%C3%28", "%00", "1%FF"}) {
            std::string path = route.pattern;
            for (auto at = path.find("{}"); at != std::string::npos; at = path.find("{}")) path.replace(at, 2, segment);
            const auto r = server.call(route.method, path, me, "{}");
            EXPECT_GT(r.status, 0) << route.method << " " << path;
            EXPECT_LT(r.status, 500) << route.method << " " << path << ": " << r.raw;
            EXPECT_TRUE(r.body.is_object() || r.body.is_array()) << route.method << " " << path << ": " << r.raw;
        }
        ++walked;
    }
    EXPECT_GT(walked, 10);
    EXPECT_EQ(server.call("GET", "games/%FF", me).status, 404);
}

TEST(AdminRole, NoNameOrSocialIdentityCanBeClaimed) {
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}};
    const auto admin = server.world.s().players.createAdminAccount("Admin");
    const std::string adminId = std::to_string(admin.id);

    // Someone else asks the stand-in for the administrator's name, in any spelling.
    for (const std::string body :
         {R"({"name":"Admin"})", R"({"name":" admin "})", R"({"name":"ADMIN","email":"x@y.z"})"}) {
        const auto r = server.call("POST", "social/token", "", body);
        EXPECT_EQ(r.status, 409) << body << ": " << r.raw;
    }
    // The operator's key signs in to the administrator's own account.
    const auto key =
        server.call("POST", "social/token", "", json{{"name", "Admin"}, {"email", " " + admin.key + " "}}.dump());
    ASSERT_EQ(key.status, 200) << key.raw;
    const auto login = server.call("GET", "facebook/login", key.body["access_token"]);
    EXPECT_EQ(login.body["identifier"], adminId);
    EXPECT_EQ(login.body["roles"], json::array({"admin"}));

    // A player who renames themselves, or takes a fresh social name, is no administrator.
    const std::string guest = server.guestToken("pretender");
    EXPECT_EQ(server.call("PUT", "players/update_profil", guest, R"({"player_name":"Admin"})").body["roles"],
              json::array());
    const auto fresh = server.call("POST", "social/token", "", R"({"name":"Mallory"})");
    ASSERT_EQ(fresh.status, 200);
    const auto mallory = server.call("GET", "facebook/login", fresh.body["access_token"]);
    EXPECT_EQ(mallory.body["roles"], json::array());
    EXPECT_EQ(server.call("GET", "questions", fresh.body["access_token"]).status, 403);
    // Once linked, that name is Mallory's: no second identity of it for anyone else.
    EXPECT_EQ(server.call("POST", "social/token", "", R"({"name":"mallory"})").status, 409);

    // Two tokens minted for a new name before either signs in: only the first one links.
    const std::string eve1 = server.call("POST", "social/token", "", R"({"name":"Eve"})").body["access_token"];
    const std::string eve2 = server.call("POST", "social/token", "", R"({"name":"Eve"})").body["access_token"];
    EXPECT_EQ(server.call("GET", "facebook/login", eve1).status, 200);
    EXPECT_EQ(server.call("GET", "facebook/login", eve2).status, 409);
    EXPECT_EQ(server.call("PUT", "players/change_login", guest, json{{"facebook_token", eve2}}.dump()).status, 409);
    EXPECT_EQ(server.call("GET", "players/infos", guest).body["type"], "guest");
}

TEST(Nuisance, ABlockedPlayerCannotPokeAndProposalsWaitingForReviewAreBounded) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    const Id sid = w.s().games.createDuel(a, std::to_string(b), "en").session.id;
    w.answerWrong(a, sid);  // b's turn
    w.clock.advance(3600);
    w.block(b, a);
    EXPECT_EQ(statusOf([&] { w.s().games.poke(a, sid, std::to_string(b), "en"); }), 403);

    ProposalInput in{0, "music", "Paris", {"Rome", "Oslo", "Lima"}, "fr", "Capitale ?", "fr", ""};
    for (int i = 0; i < proposal::kPendingPerPlayer; ++i)
        EXPECT_EQ(statusOf([&] { w.s().proposals.submit(a, in); }), 200);
    EXPECT_EQ(statusOf([&] { w.s().proposals.submit(a, in); }), 429);
    EXPECT_EQ(statusOf([&] { w.s().proposals.submit(b, in); }), 200);  // others still propose
    // A reviewed proposal makes room again, and an edit of a waiting one is no new proposal.
    const Id admin = w.guest("admin");
    w.s().players.grantAdmin(admin);
    const auto waiting = w.s().proposals.pending(admin);
    w.s().proposals.reject(admin, waiting.front().id);
    EXPECT_EQ(statusOf([&] { w.s().proposals.submit(a, in); }), 200);
    in.questionId = static_cast<int>(waiting[1].id);  // one of a's, with a at the bound again
    EXPECT_EQ(statusOf([&] { w.s().proposals.submit(a, in); }), 200);
}

}  // namespace
}  // namespace quizserver::test
