// The caller's own record is answered from memory while nothing it shows can have changed: each
// case shows the record, changes something it shows without the player's own call, and expects
// the next record to show it.
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <functional>

namespace quizserver::test {
namespace {

struct OwnRecordCase {
    const char* name;
    std::function<void(LiveServer&, Id me, Id rival)> change;
    const char* key;
    json expected;
};

TEST(OwnRecord, ShowsWhatChangedSinceItWasLastShown) {
    const std::vector<OwnRecordCase> cases = {
        {"another player's points move my rank",
         [](LiveServer& live, Id, Id rival) {
             auto p = *live.world.store().findPlayer(rival);
             p.exp = 5000;
             live.world.store().updatePlayer(p);
         },
         "rank", "2"},
        {"another server on the same store changes my coins",
         [](LiveServer& live, Id me, Id) {
             World other(live.world);
             other.setCoins(me, 777);
         },
         "coins", 777},
        // Within the minute that needs no refresh of the player's last activity (a write).
        {"a life comes back with time alone", [](LiveServer& live, Id, Id) { live.world.clock.advance(31); }, "lives",
         4},
        {"my own change", [](LiveServer& live, Id me, Id) { live.world.s().players.updateCountry(me, "de", "en"); },
         "country_id", "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveServer live;
        const std::string token = live.guestToken("me");
        live.guestToken("rival");
        const Id me = std::stoll(live.call("GET", "players/infos", token).body["identifier"].get<std::string>());
        const Id rival = me + 1;
        auto p = *live.world.store().findPlayer(me);
        p.lives = 3;
        p.livesAnchor = live.world.clock.now() - 20 * 60 + 30;  // the next life in 30 s
        live.world.store().updatePlayer(p);
        // Shown twice: the second one comes from memory.
        for (int i = 0; i < 2; ++i) {
            const auto shown = live.call("GET", "players/infos", token);
            ASSERT_EQ(shown.status, 200);
            EXPECT_EQ(shown.body["rank"], "1");
            EXPECT_EQ(shown.body["lives"], 3);
        }
        c.change(live, me, rival);
        const auto after = live.call("GET", "players/infos", token);
        ASSERT_EQ(after.status, 200);
        EXPECT_EQ(after.body[c.key], c.expected) << after.raw;
    }
}

}  // namespace
}  // namespace quizserver::test
