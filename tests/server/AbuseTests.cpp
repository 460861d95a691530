// Duplicated requests raced from threads, and numbers no client would send.
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <latch>

namespace quizserver::test {
namespace {

// Starts a live server, sends it competing requests from several threads at once, and checks how
// many succeed and what the player's balances are afterwards. Racing signs in one guest and race()
// releases its threads together, returning statuses that the tests tally with count(). Balances
// are set through the server's world just before a race, so the number of winners is known in
// advance. The last test sends bad numbers one request at a time and expects the player's record
// to stay as it was.
constexpr int kRacers = 8;

struct Racing {
    // Declared before me and id, so it is running when the constructor signs in and is destroyed
    // after them.
    LiveServer server{HttpOptions{"", "", 2 * kRacers, 4, 64 * 1024}};
    std::string me;
    Id id = 0;

    Racing() {
        me = server.guestToken("racer");
        // The API gives the identifier as text, while setCoins() and setLives() take the number.
        id = std::stoll(server.call("GET", "players/infos", me).body["identifier"].get<std::string>());
    }
    // Sends every request at once, from one thread each; the statuses, in request order.
    std::vector<int> race(const std::vector<std::pair<std::string, std::string>>& requests,
                          const std::string& method = "POST") {
        // Sized before the threads start: each thread writes only its own element, so no lock is
        // needed and nothing reallocates.
        std::vector<int> statuses(requests.size());
        // The count must equal the number of threads started below; with a higher one they would
        // wait forever.
        std::latch go(static_cast<std::ptrdiff_t>(requests.size()));
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it; the other captures are
        // references, valid because the threads are joined before this returns.
        for (size_t i = 0; i < requests.size(); ++i)
            threads.emplace_back([&, i] {
                go.arrive_and_wait();
                statuses[i] = server.call(method, requests[i].first, me, requests[i].second).status;
            });
        for (auto& t : threads) t.join();
        return statuses;
    }
    std::vector<int> race(const std::string& method, const std::string& path, const std::string& body) {
        return race(std::vector<std::pair<std::string, std::string>>(kRacers, {path, body}), method);
    }
    json infos() { return server.call("GET", "players/infos", me).body; }
};

int count(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
}

TEST(Races, DuplicatedRequestsNeverCreditTwice) {
    Racing r;
    const json start = r.infos();

    auto statuses = r.race("POST", "players/daily_reward", "{}");
    EXPECT_EQ(count(statuses, 200), 1);
    EXPECT_EQ(count(statuses, 409), kRacers - 1);
    // The claim's coins, and their doubling, at most twice.
    statuses = r.race("POST", "players/purchase", R"({"identifier":"coins","quantity":200})");
    EXPECT_EQ(count(statuses, 200), 2);
    statuses = r.race("POST", "players/purchase", R"({"identifier":"coins","quantity":20})");
    EXPECT_EQ(count(statuses, 200), 5);  // videos: five an hour
    // The expected gain is 400 + 100 = 500 coins, so the daily_reward call itself must add none:
    // the coins come from the purchases.
    EXPECT_EQ(r.infos()["coins"], start["coins"].get<int>() + 2 * 200 + 5 * 20);

    // Ten gems, spent three at a time.
    r.server.world.setCoins(r.id, 0);
    statuses = r.race("DELETE", "players/item", R"({"identifier":"gems","quantity":3})");
    // Three wins take 9 of the 10 gems; the one left cannot pay for another 3, hence 402 for the
    // other five.
    EXPECT_EQ(count(statuses, 200), 3);
    EXPECT_EQ(count(statuses, 402), kRacers - 3);
    EXPECT_EQ(r.infos()["gems"], start["gems"].get<int>() - 9);

    // One life: one spin.
    r.server.world.setLives(r.id, 1);
    statuses = r.race("POST", "players/use_spin", R"({"price_id":1,"number":10})");
    EXPECT_EQ(count(statuses, 200), 1);
    // Exactly 10, the number sent with the spin, because the coins were set to 0 before the gems
    // race.
    EXPECT_EQ(r.infos()["coins"], 10);
    EXPECT_EQ(r.infos()["lives"], 0);
}

TEST(Races, OneQuestionIsAnsweredOnceAndBonusesNeverOverdrawTheBalance) {
    Racing r;
    r.server.world.setLives(r.id, 5);
    // Creates a solo game, fetches its question and builds the body that answers it correctly,
    // ready to be sent later.
    auto solo = [&] {
        const json s =
            r.server.call("POST", "games/create", r.me, R"({"type":"SOLO","solo_request":{"category":"geography"}})")
                .body;
        const std::string sid = std::to_string(s["session_id"].get<int>());
        const json q = r.server.call("GET", "games/" + sid + "/question", r.me).body;
        return json{{"game_id", s["games"][0]["identifier"]},
                    {"session_id", s["session_id"]},
                    {"question_id", q["question_id"]},
                    {"response", q["correct_answer"]},
                    {"duration", 5}};
    };
    const json answer = solo();
    const auto statuses = r.race("POST", "games/response", answer.dump());
    EXPECT_EQ(count(statuses, 200), 1);
    EXPECT_EQ(count(statuses, 409), kRacers - 1);
    const json session = r.server.call("GET", "games/" + std::to_string(answer["session_id"].get<int>()), r.me).body;
    // The stored session must agree with the statuses: one result and one point, though eight
    // correct answers were sent.
    EXPECT_EQ(session["games"][0]["question_result_responses"].size(), 1u);
    EXPECT_EQ(session["games"][0]["score"], 1);

    // Two games, each buying its first fifty-fifty (100 coins), against a balance of 100.
    json a = solo(), b = solo();
    a["price_bonus"] = b["price_bonus"] = json::array({100});
    r.server.world.setCoins(r.id, 100);
    // Both answers together would cost 200, so one must get 402; checking the balance and charging
    // it cannot be separate steps.
    const auto bonus = r.race({{"games/response", a.dump()}, {"games/response", b.dump()}});
    EXPECT_EQ(count(bonus, 200), 1) << bonus[0] << " " << bonus[1];
    EXPECT_EQ(count(bonus, 402), 1);
    EXPECT_GE(r.infos()["coins"].get<int>(), 0);
    // Below 100 shows that the accepted bonus was really charged.
    EXPECT_LT(r.infos()["coins"].get<int>(), 100);
}

TEST(Numbers, OutOfRangeInEveryNumericFieldIs400) {
    Racing r;
    struct Field {
        std::string method, path, field;
        json base;
    };
    // Each base supplies companion fields where listed, and the field under test is added to it.
    // Twelve fields with eight values make 96 requests.
    const std::vector<Field> fields = {
        {"POST", "games/response", "game_id", json::object()},
        {"POST", "games/response", "session_id", json::object()},
        {"POST", "games/response", "question_id", json::object()},
        {"POST", "games/response", "duration", json::object()},
        {"POST", "games/response", "price_bonus", json::object()},
        {"POST", "chat", "game_session_id", json{{"text", "hi"}}},
        {"DELETE", "players/item", "quantity", json{{"identifier", "gems"}}},
        {"POST", "players/use_spin", "price_id", json{{"number", 10}}},
        {"POST", "players/use_spin", "number", json{{"price_id", 1}}},
        {"POST", "players/daily_reward", "quantity", json::object()},
        {"POST", "players/purchase", "quantity", json{{"identifier", "coins"}}},
        {"POST", "questions/create", "questionId", json::object()},
    };
    // 2147483648 is one past the largest 32-bit signed integer. -2147483648 still fits 32 bits, so
    // it must be refused for being negative.
    const std::vector<json> values = {-1, -2147483648LL, 2147483648LL, 99999999999LL, 1.5, 1e300, "7", true};
    const json before = r.infos();
    for (const auto& f : fields) {
        for (const auto& v : values) {
            json body = f.base;
            // price_bonus is declared as a list, so the bad value goes inside one, as in [-1];
            // otherwise the test would only show that a non-list is refused.
            body[f.field] = f.field == "price_bonus" ? json::array({v}) : v;
            const auto reply = r.server.call(f.method, f.path, r.me, body.dump());
            EXPECT_EQ(reply.status, 400) << f.method << " " << f.path << " " << body.dump() << ": " << reply.raw;
        }
    }
    EXPECT_EQ(r.infos(), before);
}

}  // namespace
}  // namespace quizserver::test
