// Every reply the client reads, checked against its record: exact key set and types.
#include "tests/server/Contract.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>

namespace quizserver::test {
namespace {

// Drives a running server through its HTTP calls and holds the replies against named records, then
// checks the values that matter. Replies that must succeed as JSON mostly go through ok(), whose
// body is then given to contractProblem or listProblem; refused calls, pages and pictures use
// server.call directly. Google Test builds a new fixture for each test, so the server member is
// made anew too. Inside a test the order counts, because later calls use tokens, session ids and
// message ids taken from earlier replies. Some tests reach behind HTTP into server.world to set
// experience, grant a role or count events.
class Contract : public ::testing::Test {
protected:
    // With QUIZ_TEST_PROCESSES, real server processes on one PostgreSQL take the calls in turn.
    Contract() : server(HttpOptions{"", "", 8, 4, 64 * 1024}, fixtureConfig(), 4, serverProcessesWanted()) {}

    // Uses EXPECT, since ASSERT needs a function returning void: a wrong status is recorded with
    // the raw reply and the body is still returned. Callers that go on to index into a body
    // therefore often ASSERT on its shape first.
    json ok(const std::string& method, const std::string& path, const std::string& token, const std::string& body = "",
            const std::string& lang = "en") {
        auto r = server.call(method, path, token, body, lang);
        EXPECT_EQ(r.status, 200) << method << " " << path << ": " << r.raw;
        EXPECT_NE(r.contentType.find("application/json"), std::string::npos) << path;
        return r.body;
    }

    LiveServer server;
};

TEST_F(Contract, PlayerReplies) {
    // The firebase_token sent at sign-in is then the access token of this guest's later calls.
    const std::string me = "contract-guest";
    const json guest = {{"avatar_id", ""}, {"country_id", "fr"}, {"firebase_token", me}, {"name", ""}, {"email", ""}};
    json p = ok("POST", "guest/login", "", guest.dump());
    EXPECT_EQ(contractProblem(p, "Player"), "");
    EXPECT_EQ(p["type"], "guest");
    // The sign-in sent an empty name, so this one was made up by the server.
    EXPECT_NE(p["name"].get<std::string>().find("Guest#"), std::string::npos);
    EXPECT_EQ(p["country_id"], "fr");
    EXPECT_EQ(p["country_name"], "France");
    EXPECT_EQ(contractProblem(ok("GET", "players/infos", me), "Player"), "");
    EXPECT_EQ(contractProblem(ok("PUT", "players/country", me, R"({"country_code":"de"})"), "Player"), "");
    const json avatars = ok("GET", "avatars", me);
    ASSERT_EQ(listProblem(avatars, "Avatar"), "");
    // Indexing a const JSON array past its end is undefined, so the test must stop here when the
    // list is empty.
    ASSERT_FALSE(avatars.empty());
    const std::string url = avatars[0]["url"];
    p = ok("PUT", "players/picture", me, json{{"picture", url}}.dump());
    EXPECT_EQ(contractProblem(p, "Player"), "");
    EXPECT_EQ(p["picture"], url);
    const json device = {{"device_type", "Unknown"},
                         {"firebase_id", "push-1"},
                         {"language", "fr"},
                         {"os_version", "Linux"},
                         {"app_version", "0.1.0"}};
    EXPECT_EQ(contractProblem(ok("PUT", "players/devices", me, device.dump()), "Player"), "");
    p = ok("PUT", "/players/update_profil", me, json{{"player_name", "Zoé"}, {"url_image", url}}.dump());
    EXPECT_EQ(contractProblem(p, "Player"), "");
    EXPECT_EQ(p["name"], "Zoé");
    const json social = ok("POST", "social/token", "", R"({"name":"Admin","email":"a@example.org"})");
    ASSERT_TRUE(social.contains("access_token"));
    const std::string token = social["access_token"];
    // Called with the guest's own token and carrying the social one: the same player turns from
    // "guest" into "facebook", and from here on the social token signs them in.
    p = ok("PUT", "players/change_login", me, json{{"facebook_token", token}}.dump());
    EXPECT_EQ(contractProblem(p, "Player"), "");
    EXPECT_EQ(p["type"], "facebook");
    // Without a role the key holds an empty array, not null.
    EXPECT_EQ(p["roles"], json::array());
    // The record carries the identifier as a string while the store wants a number. The role is
    // granted behind HTTP, and the next login must show it.
    server.world.s().players.grantAdmin(std::stoll(p["identifier"].get<std::string>()));
    p = ok("GET", "facebook/login", token);
    EXPECT_EQ(p["roles"], json::array({"admin"}));
    EXPECT_EQ(contractProblem(p, "Player"), "");
    EXPECT_EQ(p["coins"], 500);
    EXPECT_EQ(listProblem(ok("GET", "/players/friends", token), "Player"), "");
    const auto lookup = server.call("GET", "/country_by_ip/");
    EXPECT_EQ(contractProblem(lookup.body, "CountryLoginResponse"), "");
    EXPECT_EQ(lookup.body["countryCode"], "fr");
}

TEST_F(Contract, OwnRecordCarriesItsPlacesInTheOverallAndCountryLeaderboards) {
    // Signs in over HTTP, then sets the experience straight in the store. The row is read, changed
    // and written back whole, so its other fields stay as the sign-in left them.
    auto guest = [&](const std::string& token, const char* country, int exp) {
        const json body = {
            {"avatar_id", ""}, {"country_id", country}, {"firebase_token", token}, {"name", ""}, {"email", ""}};
        const Id id = std::stoll(ok("POST", "guest/login", "", body.dump())["identifier"].get<std::string>());
        PlayerRow row = *server.world.store().findPlayer(id);
        row.exp = exp;
        server.world.store().updatePlayer(row);
        return id;
    };
    // Ties go to the earlier player, as on the leaderboard.
    guest("fr-top", "fr", 900);
    guest("de-mid", "de", 500);
    guest("fr-tie-first", "fr", 300);
    guest("fr-tie-second", "fr", 300);
    guest("de-low", "de", 100);
    // With "global" as country this player has a place overall but none in a country, so
    // country_rank is expected to be null.
    guest("nowhere", "global", 200);
    const json board = ok("GET", "players/leaderboard", "fr-top");
    // A place is the index on the board plus one, as a string because the record's rank is one.
    // The board runs 900, 500, 300, 300, 200, 100, so fr-tie-second at index 3 gives "4". The word
    // "absent" equals no rank, so a player not on the board fails the comparison.
    auto place = [&](const std::string& identifier) {
        for (size_t i = 0; i < board.size(); ++i)
            if (board[i]["identifier"] == identifier) return std::to_string(i + 1);
        return std::string("absent");
    };
    struct Case {
        const char* token;
        json countryRank;
    };
    // France holds 900, 300 and 300, giving places 1, 2 and 3; Germany holds 500 and 100, giving 1
    // and 2.
    const Case cases[] = {
        {"fr-top", "1"},        {"de-mid", "1"}, {"fr-tie-first", "2"},
        {"fr-tie-second", "3"}, {"de-low", "2"}, {"nowhere", nullptr},
    };
    for (const auto& c : cases) {
        const json p = ok("GET", "players/infos", c.token);
        EXPECT_EQ(contractProblem(p, "Player"), "") << c.token;
        EXPECT_EQ(p["rank"], place(p["identifier"])) << c.token;
        EXPECT_EQ(p["country_rank"], c.countryRank) << c.token;
    }
    // Fixed values as well, because the loop compares two answers of the same server, and a board
    // and a rank that were wrong in the same way would agree there.
    EXPECT_EQ(ok("GET", "players/infos", "fr-top")["rank"], "1");
    EXPECT_EQ(ok("GET", "players/infos", "fr-tie-second")["rank"], "4");
}

TEST_F(Contract, ReferenceLists) {
    const std::string me = server.guestToken("ref");
    const json en = ok("GET", "countries", me, "", "en");
    const json fr = ok("GET", "countries", me, "", "fr");
    ASSERT_EQ(listProblem(en, "Country"), "");
    EXPECT_GE(en.size(), 240u);
    // An unknown code gives an empty string, which then fails the comparison with the expected
    // name.
    auto nameOf = [](const json& list, const char* code) {
        for (const auto& c : list)
            if (c["country_code"] == code) return c["name"].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(nameOf(en, "de"), "Germany");
    EXPECT_EQ(nameOf(fr, "de"), "Allemagne");
    const json languages = ok("GET", "languages/", me);
    EXPECT_EQ(listProblem(languages, "Language"), "");
    EXPECT_EQ(languages.size(), 2u);
    const json cats = ok("GET", "//categories", me, "", "fr");  // as the client builds "/categories"
    ASSERT_EQ(listProblem(cats, "Category"), "");
    EXPECT_EQ(cats.size(), 9u);
    int dailies = 0;
    // Only the category of the day has an end date; in the others the key is there but null. The
    // sum over the nine must be one.
    for (const auto& c : cats) dailies += c["end_daily_date"].is_null() ? 0 : 1;
    EXPECT_EQ(dailies, 1);
    EXPECT_EQ(cats[0]["name"], "Géographie");
    const json daily = ok("GET", "categories/daily", me);
    EXPECT_EQ(contractProblem(daily, "Category"), "");
    EXPECT_EQ(daily["end_daily_date"], "2026-12-24T00:00:00Z");
    // The same list must come back with or without the leading slash. Both calls ask in English,
    // the default of ok(), so the names can be compared too.
    EXPECT_EQ(ok("GET", "/categories", me), ok("GET", "categories", me, "", "en"));
}

TEST_F(Contract, GameAndChatReplies) {
    const std::string a = server.guestToken("contract-a");
    const std::string b = server.guestToken("contract-b");
    const std::string bId = ok("GET", "players/infos", b)["identifier"];

    json solo =
        ok("POST", "games/create", a,
           R"({"multiplayer_request":{"opponent_id":""},"solo_request":{"category":"geography"},"type":"SOLO"})");
    ASSERT_EQ(contractProblem(solo, "GameSession"), "");
    EXPECT_EQ(solo["games"].size(), 1u);
    // A solo session has no deletion date, while the duel further down must have one from the
    // start.
    EXPECT_TRUE(solo["deleted_date"].is_null());
    const int soloId = solo["session_id"];
    const json q = ok("GET", "games/" + std::to_string(soloId) + "/question", a);
    ASSERT_EQ(contractProblem(q, "Question"), "");
    EXPECT_EQ(q["incorrect_answers"].size(), 3u);
    // The identifiers come from the session and question replies just read, so the question must
    // be fetched before this body is built.
    const json answer = {{"price_bonus", json::array()},
                         {"correct", false},
                         {"duration", 3},
                         {"game_id", solo["games"][0]["identifier"]},
                         {"session_id", soloId},
                         {"question_id", q["question_id"]},
                         {"response", q["correct_answer"]}};
    solo = ok("POST", "games/response", a, answer.dump());
    ASSERT_EQ(contractProblem(solo, "GameSession"), "");
    EXPECT_EQ(solo["games"][0]["score"], 1);  // judged right although the client said false
    EXPECT_EQ(solo["games"][0]["question_result_responses"].size(), 1u);

    json duel = ok("POST", "games/create", a,
                   json{{"multiplayer_request", {{"opponent_id", bId}}},
                        {"solo_request", {{"category", ""}}},
                        {"type", "MULTIPLAYER"}}
                       .dump());
    ASSERT_EQ(contractProblem(duel, "GameSession"), "");
    // A duel holds one game for each of the two players, where the solo session above had a single
    // one.
    EXPECT_EQ(duel["games"].size(), 2u);
    EXPECT_FALSE(duel["deleted_date"].is_null());
    EXPECT_TRUE(duel["chat_available"]);
    const std::string sid = std::to_string(duel["session_id"].get<int>());
    const json list = ok("GET", "games", a);
    ASSERT_EQ(listProblem(list, "GameSession"), "");
    ASSERT_EQ(list.size(), 1u);  // duels only
    EXPECT_EQ(contractProblem(ok("GET", "games/" + sid, b), "GameSession"), "");
    const std::string aId = ok("GET", "players/infos", a)["identifier"];
    EXPECT_EQ(contractProblem(ok("GET", "games/" + sid + "/player/" + aId + "/poke", b), "GameSession"), "");
    // Date, sender and receiver are sent empty. The server fills in the sender from the token and
    // the receiver from the other side of the duel, and trims the blanks around the text.
    json chat = ok("POST", "/chat", a,
                   json{{"game_session_id", duel["session_id"]},
                        {"date", ""},
                        {"sender_id", ""},
                        {"receiver_id", ""},
                        {"text", "  Bonne chance !  "}}
                       .dump());
    ASSERT_EQ(contractProblem(chat, "GameSession"), "");
    ASSERT_EQ(chat["messages"].size(), 1u);
    EXPECT_EQ(chat["messages"][0]["text"], "Bonne chance !");
    EXPECT_EQ(chat["messages"][0]["sender_id"], aId);
    EXPECT_EQ(chat["messages"][0]["receiver_id"], bId);
    const std::string mid = std::to_string(chat["messages"][0]["message_id"].get<int>());
    // Only the receiver may mark a message as seen. The sender's attempt comes first, so the flag
    // read below is owed to the receiver's call.
    EXPECT_EQ(server.call("POST", "chat/gameSession/" + sid + "/message/" + mid + "/seen", a, "{}").status, 403);
    chat = ok("POST", "chat/gameSession/" + sid + "/message/" + mid + "/seen", b, "{}");
    EXPECT_EQ(contractProblem(chat, "GameSession"), "");
    EXPECT_TRUE(chat["messages"][0]["seen"]);
    // The paths map to event names with an underscore, as "/ad/click" to "ad_click". app_open is
    // sent twice, so its count shows that repeats are added and not merged.
    for (const char* path : {"/app_open", "/ad/impression", "/ad/click", "/app_open"}) ok("POST", path, a, "{}");
    const Id aNumber = std::stoll(aId);
    EXPECT_EQ(server.world.store().countEvents(aNumber, "app_open"), 2);
    EXPECT_EQ(server.world.store().countEvents(aNumber, "ad_impression"), 1);
    EXPECT_EQ(server.world.store().countEvents(aNumber, "ad_click"), 1);
    // Comes last because it takes away the session the calls above need. Only the status is
    // checked, as the reply is not held to a record here.
    EXPECT_EQ(server.call("DELETE", "games/" + sid, a, "{}").status, 200);
    EXPECT_TRUE(ok("GET", "games", a).empty());
}

// The game's privacy link ("static/privacy.html" on the server in use) opens a real page.
TEST_F(Contract, ThePrivacyPageIsServedAsHtml) {
    // Asked without a token: the page must open for someone who has not signed in.
    const auto page = server.call("GET", "static/privacy.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.raw.find("Politique de confidentialité"), std::string::npos);
    EXPECT_NE(page.raw.find("Privacy policy"), std::string::npos);
    // Near misses of the real name: an unknown file, a leading dot, another extension, a climb
    // with an encoded slash, and the right name in the wrong folder. None may fall back to the
    // page.
    for (const char* path : {"static/missing.html", "static/.privacy.html", "static/privacy.txt",
                             "static/..%2Fprivacy.html", "static/avatars/privacy.html"})
        EXPECT_EQ(server.call("GET", path).status, 404) << path;
}

TEST_F(Contract, QuestionPicturesAndAvatarsAreAbsoluteUrlsServedAsImages) {
    const std::string me = server.guestToken("pics");
    const json avatars = ok("GET", "avatars", me);
    ASSERT_GE(avatars.size(), 4u);
    // rfind from position 0 can match only at the very start, so a result of 0 means the url
    // begins with this prefix.
    for (const auto& a : avatars)
        EXPECT_EQ(a["url"].get<std::string>().rfind("https://quiz.test/static/avatars/", 0), 0u);
    struct Case {
        std::string path;
        int status;
        std::string type;
    };
    // Both forms of path, with and without a leading slash, must find the file. The 404 rows cover
    // a missing name, climbing out of the folder with encoded and plain slashes, a hidden file, a
    // folder that is not for pictures, and a wrong extension. Their type is left empty because it
    // is compared only on a 200.
    const std::vector<Case> cases = {
        {"static/avatars/avatar-01.svg", 200, "image/svg+xml"},
        {"/static/avatars/avatar-04.png", 200, "image/png"},
        {"static/flags/fr.svg", 200, "image/svg+xml"},
        {"static/avatars/missing.svg", 404, ""},
        {"static/avatars/..%2F..%2Fquestions%2Fgeography.json", 404, ""},
        {"static/avatars/../questions/geography.json", 404, ""},
        {"static/flags/.hidden.svg", 404, ""},
        {"static/questions/geography.json", 404, ""},
        {"static/avatars/avatar-01.txt", 404, ""},
    };
    for (const auto& c : cases) {
        const auto r = server.call("GET", c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(r.contentType, c.type) << c.path;
        }
    }
    // The flag question of the fixture bank points at the flag picture.
    bool sawPicture = false;
    // The test does not choose which questions come, so it plays up to three games of ten, 30
    // questions at most, and stops at the first one with a picture.
    for (int game = 0; game < 3 && !sawPicture; ++game) {
        const json s = ok("POST", "games/create", me, R"({"type":"SOLO","solo_request":{"category":"geography"}})");
        const std::string sid = std::to_string(s["session_id"].get<int>());
        for (int i = 0; i < 10 && !sawPicture; ++i) {
            const json q = ok("GET", "games/" + sid + "/question", me);
            if (!q["picture"].is_null()) {
                EXPECT_EQ(q["picture"], "https://quiz.test/static/flags/fr.svg");
                sawPicture = true;
            }
            // The question has to be answered before the next one is asked for, or the loop would
            // not move through the game.
            ok("POST", "games/response", me,
               json{{"game_id", s["games"][0]["identifier"]},
                    {"question_id", q["question_id"]},
                    {"response", q["correct_answer"]},
                    {"duration", 1}}
                   .dump());
        }
    }
    // Without this the test would pass when no picture came up and the address was never compared.
    EXPECT_TRUE(sawPicture);
}

}  // namespace
}  // namespace quizserver::test
