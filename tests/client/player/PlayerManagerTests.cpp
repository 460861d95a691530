/*
 * Runs PlayerManager frame by frame against a scripted transport, so the requests it sends and the
 * state it keeps can be checked without a server. A test queues a reply, calls the manager, steps
 * the app until it is idle, then compares the recorded request, the callback's results and the
 * manager's own fields. The reply has to be queued before the stepping starts, because the request
 * is answered during those frames. One table of calls feeds both the success test and the failure
 * test, so a new row is covered by both. The remaining tests deal with requests that follow other
 * rules, and with name formatting and badge selection, which need no request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/foundation/AccessToken.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Wire.h"
#include "client/player/PlayerManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using orvanel::PlayerManager;
using orvanel::testing::ClientTestEnv;

// The id is pasted in unescaped, so it must not hold quotes or backslashes. For example, ("p1",
// 40) gives an object with identifier "p1" and coins 40, while the name and first name are the
// same for all players.
std::string playerJson(const std::string& id, int coins = 0) {
    return R"({"identifier":")" + id + R"(","name":"n","first_name":"F","coins":)" + std::to_string(coins) + "}";
}

std::string playersJson(std::initializer_list<const char*> ids) {
    std::string out = "[";
    for (const char* id : ids) {
        // Before the first element the text is just "[", one character long, so the comma goes in
        // front of the second and later players. An empty list gives "[]".
        if (out.size() > 1) out += ",";
        out += playerJson(id);
    }
    return out + "]";
}

// Sets two fields and leaves the rest at their defaults. Tests hold such a player before a
// request, with values unlike the reply's, so that a replaced player can be told from a kept one.
orvanel::Player playerWithId(const char* id, int coins = 0) {
    orvanel::Player p;
    p.identifier = id;
    p.coins = coins;
    return p;
}

struct PlayerManagerTest : ::testing::Test {
    ClientTestEnv env;
    // Declared after env because members are built in order and this reference comes from a screen
    // opened in env.app.
    PlayerManager& manager = env.app.openScreen<PlayerManager>("Services");
    // Runs one frame before the test body, so the tests start with a component that has already
    // been through a frame.
    void SetUp() override { env.app.step(1); }
};

// ---- reply handling A: every account, badge, league and item request that answers a Player ----

struct PlayerCall {
    // Used only to label failed expectations, since the rows share the same loop.
    const char* name;
    const char* method;
    // Compared as a whole string with the address sent, so double slashes and escapes in a row are
    // part of what is expected.
    const char* url;
    std::string body;  // what must be sent
    // Hides the differing argument orders: some calls take the callback first, others last. The
    // loops can then treat the rows alike.
    std::function<void(PlayerManager&, PlayerManager::PlayerCallback)> send;
};

// Request records are captured by value because these locals are gone by the time a test runs the
// lambdas. Rows whose body comes from Wire::write check that the record is passed on unchanged;
// rows with literal JSON also pin the field names.
std::vector<PlayerCall> playerCalls() {
    orvanel::GuestRequest guest;
    guest.avatar_id = "a1";
    guest.country_id = "sn";
    guest.firebase_token = "install-1";
    guest.name = "Guest#77";
    orvanel::ItemUsedRequest item;
    item.identifier = "gems";
    item.quantity = 2;
    orvanel::SpinRequest spin;
    spin.price_id = 3;
    spin.number = 1;
    orvanel::PurchaseRequest purchase;
    purchase.identifier = "coins";
    purchase.quantity = 200;
    // The UpdateBadgeSeen row passes "p.1" and expects "p%2E1", so a dot within an id is escaped
    // too. showReward takes no record, yet a default PurchaseRequest is expected as its body.
    return {
        {"GuestLogin", "POST", "https://game.test/guest/login", orvanel::Wire::write(guest),
         [guest](PlayerManager& m, auto cb) { m.GuestLogin(cb, guest); }},
        {"FacebookLogin", "GET", "https://game.test/facebook/login", "",
         [](PlayerManager& m, auto cb) { m.FacebookLogin(cb); }},
        {"UpdateCountry", "PUT", "https://game.test/players/country", R"({"country_code":"ci"})",
         [](PlayerManager& m, auto cb) { m.UpdateCountry(cb); }},
        {"UpdatePicture", "PUT", "https://game.test/players/picture", R"({"picture":"https://p.test/a.png"})",
         [](PlayerManager& m, auto cb) { m.UpdatePicture(cb, "https://p.test/a.png"); }},
        {"changeLoginType", "PUT", "https://game.test/players/change_login", R"({"facebook_token":"fb-1"})",
         [](PlayerManager& m, auto cb) { m.changeLoginType(cb, "fb-1"); }},
        {"UpdateProfil", "PUT", "https://game.test//players/update_profil",
         R"({"player_name":"Awa","url_image":"https://p.test/b.png"})",
         [](PlayerManager& m, auto cb) { m.UpdateProfil("https://p.test/b.png", "Awa", cb); }},
        {"UpdateBadgeSeen", "POST", "https://game.test//players/p%2E1/badges/seen", "{}",
         [](PlayerManager& m, auto cb) { m.UpdateBadgeSeen("p.1", cb); }},
        {"UpdatePreviousLeagueRank", "POST", "https://game.test//players/p1/update_previous_league_rank", "{}",
         [](PlayerManager& m, auto cb) { m.UpdatePreviousLeagueRank("p1", cb); }},
        {"useItem", "DELETE", "https://game.test/players/item/", orvanel::Wire::write(item),
         [item](PlayerManager& m, auto cb) { m.useItem(item, cb); }},
        {"UseSpin", "POST", "https://game.test/players/use_spin", orvanel::Wire::write(spin),
         [spin](PlayerManager& m, auto cb) { m.UseSpin(cb, spin); }},
        {"showReward", "POST", "https://game.test/players/daily_reward",
         orvanel::Wire::write(orvanel::PurchaseRequest{}), [](PlayerManager& m, auto cb) { m.showReward(cb); }},
        {"purchase", "POST", "https://game.test/players/purchase/", orvanel::Wire::write(purchase),
         [purchase](PlayerManager& m, auto cb) { m.purchase(cb, purchase); }},
    };
}

TEST_F(PlayerManagerTest, PlayerRepliesReplaceThePlayerAndCallBack) {
    // UpdateCountry takes no country argument. The "ci" in its expected body is the one stored
    // here.
    engine::Settings::setString(orvanel::PrefKeys::country_code, "ci");
    for (const PlayerCall& c : playerCalls()) {
        // Put back for each row, otherwise the "new" player with 900 coins left by the previous
        // row would satisfy the checks below.
        manager.Player = playerWithId("old", 5);
        env.transport.reply(c.method, c.url, 200, playerJson("new", 900));
        int calls = 0;
        std::string seenId;
        c.send(manager, [&](const orvanel::Player& p) {
            ++calls;
            seenId = p.identifier.str();
        });
        // The callback refers to calls and seenId, which live for one round of the loop, so the
        // request has to finish within that round.
        env.app.stepUntilIdle();
        const auto& sent = env.request();
        EXPECT_EQ(engine::toString(sent.method), c.method) << c.name;
        EXPECT_EQ(sent.url, c.url) << c.name;
        EXPECT_EQ(sent.body, c.body) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(seenId, "new") << c.name;
        // An assertion rather than an expectation, because the next line reads through the
        // optional.
        ASSERT_TRUE(manager.Player) << c.name;
        EXPECT_EQ(manager.Player->coins, 900) << c.name;
    }
    // Twelve rows queue twelve replies; none left over means that each scripted method and address
    // was really requested.
    EXPECT_EQ(env.transport.unusedReplies(), 0u);
}

// Callers get no callback on failure, so a screen that waits for one of these calls must not count
// on hearing back. The held player stays as it was, which leaves the interface with usable data.
TEST_F(PlayerManagerTest, FailedOrUnreadablePlayerRepliesChangeNothingAndNeverCallBack) {
    engine::LogCapture log;
    for (const PlayerCall& c : playerCalls()) {
        // Holds the scripting step as a function so that just the outcome under test gets queued.
        // Queuing the three together would leave replies behind for the wrong round.
        struct Outcome {
            const char* what;
            std::function<void()> script;
        };
        // Three ways to fail: an error status, no connection, and a status of 200 whose coins
        // field is text instead of a number. The last shows that a good status alone is not enough
        // to replace the player.
        const Outcome outcomes[] = {
            {"http", [&] { env.transport.reply(c.method, c.url, 409, R"({"error":"not enough gems"})"); }},
            {"network", [&] { env.transport.fail(c.method, c.url, "Connection refused"); }},
            {"unreadable", [&] { env.transport.reply(c.method, c.url, 200, R"({"coins":"many"})"); }},
        };
        for (const Outcome& o : outcomes) {
            // Set again for each outcome, so that a player damaged by one case cannot affect the
            // result of the next.
            manager.Player = playerWithId("old", 5);
            o.script();
            int calls = 0;
            c.send(manager, [&](const orvanel::Player&) { ++calls; });
            env.app.stepUntilIdle();
            EXPECT_EQ(calls, 0) << c.name << " " << o.what;
            ASSERT_TRUE(manager.Player);
            EXPECT_EQ(manager.Player->identifier, "old") << c.name << " " << o.what;
            EXPECT_EQ(manager.Player->coins, 5) << c.name << " " << o.what;
        }
    }
    // With the callback silent, the log is where a failure shows: the server's error text in one
    // case, the transport's message in the other.
    EXPECT_TRUE(log.contains("not enough gems"));
    EXPECT_TRUE(log.contains("Connection refused"));
}

// ---- reply handling B ----

TEST_F(PlayerManagerTest, RefreshStoresThePlayerThenLoadsFriends) {
    // A scripted address may leave out the host, as here. The friends reply is queued up front
    // because Refresh sends that second request by itself.
    env.transport.reply("GET", "players/infos", 200, playerJson("p1", 40));
    env.transport.reply("GET", "https://game.test//players/friends", 200, playersJson({"f1", "f2"}));
    std::vector<std::string> seen;
    // This callback takes a pointer, unlike the reference in the calls above, because it can also
    // run with no player at all.
    manager.Refresh([&](const orvanel::Player* p) { seen.push_back(p ? p->identifier.str() : "none"); });
    env.app.stepUntilIdle();
    // Collected in a list instead of a flag, so a second callback, for instance when the friends
    // arrive, would make this fail.
    EXPECT_EQ(seen, std::vector<std::string>{"p1"});
    ASSERT_TRUE(manager.Player);
    EXPECT_EQ(manager.Player->coins, 40);
    ASSERT_EQ(manager.friends.size(), 2u);
    EXPECT_TRUE(manager.isFriend("f2"));
    EXPECT_FALSE(manager.isFriend("f3"));
}

// In contrast to the calls above, Refresh answers on failure too, passing the player already held
// or null if there is none. Callers must therefore check the pointer, and cannot take a non-null
// one as proof of fresh data.
TEST_F(PlayerManagerTest, RefreshThatFailsStillCallsBackWithTheHeldPlayer) {
    struct Case {
        const char* what;
        bool signedIn;
        std::function<void(engine::ScriptedTransport&)> script;
        const char* expected;
    };
    const Case cases[] = {
        {"404 before sign-in", false,
         [](auto& t) { t.reply("GET", "players/infos", 404, R"({"error":"no such player"})"); }, "none"},
        {"404 when signed in", true, [](auto& t) { t.reply("GET", "players/infos", 404, "{}"); }, "old"},
        {"network when signed in", true, [](auto& t) { t.fail("GET", "players/infos", "timeout"); }, "old"},
        {"unreadable before sign-in", false, [](auto& t) { t.reply("GET", "players/infos", 200, "<html>"); }, "none"},
    };
    for (const Case& c : cases) {
        // Cases alternate between signed in and not, so the player from the case before has to go
        // first.
        manager.Player.reset();
        if (c.signedIn) manager.Player = playerWithId("old");
        // The transport is shared by the cases; without this the request count below would include
        // earlier rounds.
        env.transport.clearRequests();
        c.script(env.transport);
        std::vector<std::string> seen;
        manager.Refresh([&](const orvanel::Player* p) { seen.push_back(p ? p->identifier.str() : "none"); });
        env.app.stepUntilIdle();
        EXPECT_EQ(seen, std::vector<std::string>{c.expected}) << c.what;
        // One request is the player request itself. A second would be the friends list, which is
        // loaded only after a readable player.
        EXPECT_EQ(env.transport.requests().size(), 1u) << c.what << ": no friends request after a failure";
    }
}

// ---- reply handling C ----

TEST_F(PlayerManagerTest, CountryLookupGoesOutBareAndAlwaysCallsBack) {
    // An empty component, needed because a routine has to be started by some component.
    struct Probe : engine::Component {};
    auto& screen = env.app.openScreen<Probe>("LoginScene");
    // Stored so that the empty headers below mean something: a token exists and the lookup still
    // leaves it out.
    ASSERT_TRUE(orvanel::AccessToken::set("t-1"));
    // An error status reaches the callback as well, so the caller has to look at the status before
    // reading the body.
    for (const long status : {200L, 404L}) {
        env.transport.reply("GET", "https://game.test//country_by_ip/", status, R"({"countryCode":"SN"})");
        long seen = -1;
        // The manager only hands back the routine. The screen that starts it owns it, and that
        // decides how long the callback can still run.
        screen.startRoutine(manager.GetCountryRequest([&](const engine::WebRequest& r) { seen = r.status(); }));
        env.app.stepUntilIdle();
        EXPECT_EQ(seen, status);
        EXPECT_TRUE(env.request().headers.empty());
    }
    // Owned by the caller: a closed login screen hears nothing.
    env.transport.reply("GET", "country_by_ip/", 200, "{}").delayPolls = 3;
    // The delay of three polls keeps the reply pending until the other screen has been opened.
    bool called = false;
    screen.startRoutine(manager.GetCountryRequest([&](const engine::WebRequest&) { called = true; }));
    env.app.openScreen<Probe>("PlayerInfoScene");
    env.app.stepUntilIdle();
    EXPECT_FALSE(called);
}

// ---- device record ----

TEST_F(PlayerManagerTest, DeviceRecordFallsBackToTheAccessTokenForThePushId) {
    // Platform, language and token are set first because the record is built from their values at
    // the moment of the call.
    engine::Device::setPlatform(engine::PlatformKind::IOS);
    engine::Device::setSystemLanguage(std::string("fr"));
    ASSERT_TRUE(orvanel::AccessToken::set("access-9"));
    auto device = PlayerManager::makeDeviceRequest();
    EXPECT_EQ(device.firebase_id, "access-9");
    EXPECT_EQ(device.device_type, "iOS");
    EXPECT_EQ(device.language, "fr");
    EXPECT_EQ(device.os_version, engine::Device::operatingSystem());
    EXPECT_EQ(device.app_version, engine::Device::appVersion());

    // Once a push token is stored it takes precedence, although the access token is still there.
    engine::Settings::setString(orvanel::PrefKeys::message_token, "push-1");
    EXPECT_EQ(PlayerManager::makeDeviceRequest().firebase_id, "push-1");

    env.transport.reply("PUT", "players/devices", 200, playerJson("p1"));
    // An empty callback is allowed here, so the manager has to test it before calling.
    manager.UpdateDevice({});
    env.app.stepUntilIdle();
    // The expected record is built again after the request, which works because nothing it reads
    // has changed in between.
    EXPECT_EQ(env.request().body, orvanel::Wire::write(PlayerManager::makeDeviceRequest()));
}

// ---- display names ----

TEST(PlayerNames, ShortDisplayName) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* shown;
    };
    // The first name gets the last name's initial when the result is short enough: "Marie Anne L."
    // has 13 characters and fits. "Marie Antoinette L." would have 19, so only the first word
    // stays, giving "Marie L.". "Jean-Christophe" has no second word to drop and loses the initial
    // instead. Last names are trimmed, so one made of blanks counts as missing. For guests the
    // part from "#" on is shown, without an initial.
    const Case cases[] = {
        {"Marie Anne Lefebvre", "Marie Anne", "Lefebvre", "Marie Anne L."},
        {"Marie Antoinette Lefebvre", "Marie Antoinette", "Lefebvre", "Marie L."},
        {"Jean-Christophe Dupont", "Jean-Christophe", "Dupont", "Jean-Christophe"},
        {"Awa", "Awa", "   ", "Awa"},
        {"Awa", "Awa", "", "Awa"},
        {"Guest#12", "Guest#12", "", "#12"},
        {"Guest#12", "Guest#12", "Dupont", "#12"},
        {"guest#12", "guest#12", "Kone", "guest#12 K."},         // case matters
        {"Guest#", "Ahmed", "", "Ahmed"},                        // a guest first name without "#" shows whole
        {"Éloïse Zoé", "Éloïse Zoé", "Ébène", "Éloïse Zoé É."},  // 13 characters, more bytes
        {"Amadou", "Amadou", " Diallo ", "Amadou D."},
    };
    for (const Case& c : cases) {
        orvanel::Player p;
        p.name = c.name;
        p.first_name = c.first;
        p.last_name = c.last;
        EXPECT_EQ(PlayerManager::createConcatPlayerName(p), c.shown) << c.first << " / " << c.last;
    }
    // The guest mark is "Guest#", found anywhere in the name; "Guest" without the "#" does not
    // count.
    EXPECT_TRUE(PlayerManager::isGuest("xGuest#1"));
    EXPECT_FALSE(PlayerManager::isGuest("Guest 1"));
    // Cuts at the first "#", so later ones stay in the result.
    EXPECT_EQ(PlayerManager::getGuestName("Guest#12#3"), "#12#3");
}

// ---- lists ----

TEST_F(PlayerManagerTest, ListsTakeTheServersListWhole) {
    EXPECT_FALSE(manager.isFriend("f1"));  // empty before anything arrives
    // These lists are unset until a reply arrives, which lets a screen tell "not loaded yet" from
    // "loaded and empty".
    EXPECT_FALSE(manager.playersLeaderBoard);
    EXPECT_FALSE(manager.avatarList);

    orvanel::FollowRequest follow;
    follow.friend_id = "f9";
    env.transport.reply("POST", "https://game.test/players/friends", 200, playersJson({"f1"}));  // f9 not added
    int done = 0;
    manager.follow(follow, [&] { ++done; });
    env.app.stepUntilIdle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(env.request().body, R"({"friend_id":"f9"})");
    // The reply's list replaces the held one as it is. The requested id is not added locally, so
    // the server has the last word on who is a friend.
    EXPECT_TRUE(manager.isFriend("f1"));
    EXPECT_FALSE(manager.isFriend("f9"));

    env.transport.reply("DELETE", "https://game.test/players/friends", 500, "{}");
    manager.Unfollow(follow, [&] { ++done; });
    env.app.stepUntilIdle();
    // The failed Unfollow neither runs its callback nor touches the list, so the count stays at 1.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(manager.isFriend("f1"));

    orvanel::BlockedPlayerRequest block;
    block.player_id = "p1";
    block.blocked_player_id = "b1";
    env.transport.reply("POST", "https://game.test//players/blocked_players", 200, playersJson({"b1"}));
    manager.BlockedPlayer(block, [&] { ++done; });
    env.app.stepUntilIdle();
    EXPECT_TRUE(manager.isBlockedByCurrentPlayer("b1"));
    // Unblocking is answered with the remaining list, here empty, and that is what clears "b1".
    env.transport.reply("DELETE", "https://game.test//players/blocked_players", 200, "[]");
    manager.UnBlockedPlayer(block, [&] { ++done; });
    env.app.stepUntilIdle();
    EXPECT_EQ(env.request().body, orvanel::Wire::write(block));
    EXPECT_FALSE(manager.isBlockedByCurrentPlayer("b1"));
    env.transport.reply("GET", "https://game.test//players/blocked_players", 200, playersJson({"b2"}));
    // Takes no callback; the result shows only through isBlockedByCurrentPlayer.
    manager.GetBlockedPlayers();
    env.app.stepUntilIdle();
    EXPECT_TRUE(manager.isBlockedByCurrentPlayer("b2"));
    // Three successes: follow, block and unblock. The failed Unfollow and GetBlockedPlayers add
    // nothing.
    EXPECT_EQ(done, 3);

    // The four requests are pending together. The lists differ in length and ids, so a reply
    // stored in the wrong field would show up below.
    env.transport.reply("GET", "https://game.test//players/leaderboard", 200, playersJson({"l1", "l2", "l3"}));
    env.transport.reply("GET", "https://game.test//players/leaderboard/league", 200, playersJson({"r1"}));
    env.transport.reply("GET", "https://game.test//badges/", 200, R"([{"id":"paris"},{"id":"dakar"}])");
    env.transport.reply("GET", "https://game.test/avatars", 200, R"([{"id":"a1","url":"https://p.test/a1.png"}])");
    manager.GetAwardsLeaderBoard();
    manager.GetLeagueRanking();
    manager.LoadAllBadges();
    manager.getAvatars();
    env.app.stepUntilIdle();
    ASSERT_TRUE(manager.playersLeaderBoard);
    EXPECT_EQ(manager.playersLeaderBoard->size(), 3u);
    ASSERT_TRUE(manager.playersLeagueRanking);
    EXPECT_EQ(manager.playersLeagueRanking->at(0).identifier, "r1");
    ASSERT_TRUE(manager.allBadgesList);
    EXPECT_EQ(manager.allBadgesList->at(1).id, "dakar");
    ASSERT_TRUE(manager.avatarList);
    EXPECT_EQ(manager.avatarList->at(0).url, "https://p.test/a1.png");

    // A bad reply keeps what was there.
    env.transport.reply("GET", "https://game.test//players/leaderboard", 200, R"({"not":"a list"})");
    manager.GetAwardsLeaderBoard();
    env.app.stepUntilIdle();
    EXPECT_EQ(manager.playersLeaderBoard->size(), 3u);
}

// The typed text must stay one path segment. In "../games" the dots and the slash are escaped, so
// it cannot address another path; in "Zoé K" the é becomes its two UTF-8 bytes, C3 and A9, and the
// space %20.
TEST_F(PlayerManagerTest, SearchSendsTheTypedTextAsOneSegment) {
    env.transport.reply("GET", "https://game.test//players/search/%2E%2E%2Fgames", 200, playersJson({"x"}));
    env.transport.reply("GET", "https://game.test//players/search/Zo%C3%A9%20K", 200, "[]");
    env.transport.reply("GET", "https://game.test//players/search/Awa", 404, "{}");
    std::vector<std::string> seen;
    auto record = [&](const std::vector<orvanel::Player>& list) { seen.push_back(std::to_string(list.size())); };
    manager.search("../games", record);
    manager.search("Zoé K", record);
    manager.search("Awa", record);  // failure: no callback
    env.app.stepUntilIdle();
    // An empty result still calls back, with 0, whereas the 404 leaves no entry. The order matches
    // the order of the calls.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(env.transport.unusedReplies(), 0u);
}

TEST_F(PlayerManagerTest, LeagueAndHeadToHead) {
    env.transport.reply("GET", "https://game.test//leagues/3", 200, R"({"end_date":"2026-12-28T00:00:00Z","id":3})");
    env.transport.reply("GET", "https://game.test//players/versus/p%2F2", 200, R"({"game":5,"win":3,"lost":2})");
    // Starting values that the replies do not contain, so a callback that never ran cannot pass.
    int leagueId = 0, wins = -1;
    manager.GetWeeklyLeagueInfo(3, [&](const orvanel::LeagueInfo& l) { leagueId = l.id; });
    // The result goes to the callback, and the slash in "p/2" is escaped as in a search.
    manager.perfoVersus("p/2", [&](const orvanel::VersusResponse& v) { wins = v.win; });
    env.app.stepUntilIdle();
    EXPECT_EQ(leagueId, 3);
    ASSERT_TRUE(manager.LeagueInfo);
    EXPECT_EQ(manager.LeagueInfo->end_date, "2026-12-28T00:00:00Z");
    EXPECT_EQ(wins, 3);

    env.transport.reply("GET", "https://game.test//leagues/4", 404, "{}");
    manager.GetWeeklyLeagueInfo(4, [&](const orvanel::LeagueInfo& l) { leagueId = l.id; });
    env.app.stepUntilIdle();
    EXPECT_EQ(leagueId, 3);
    // After a failed request the league held is still number 3, so code that asked for 4 has to
    // compare the id before using it.
    EXPECT_EQ(manager.LeagueInfo->id, 3);
}

TEST_F(PlayerManagerTest, FirstBadgeNotSeen) {
    EXPECT_EQ(manager.getFirstBageNotSeen(), nullptr);  // nobody signed in
    auto badge = [](const char* id, bool available, bool seen) {
        orvanel::Badge b;
        b.badge_id = id;
        b.available = available;
        b.seen = seen;
        return b;
    };
    struct Case {
        std::vector<orvanel::Badge> badges;
        const char* expected;  // nullptr: none
    };
    // A badge must be both available and unseen, and the first such one in list order wins. In the
    // first row paris is already seen and dakar not available, so rio is returned, ahead of lagos,
    // which would qualify too.
    const Case cases[] = {
        {{badge("paris", true, true), badge("dakar", false, false), badge("rio", true, false),
          badge("lagos", true, false)},
         "rio"},
        {{badge("paris", true, true), badge("rio", true, true)}, nullptr},
        {{badge("paris", false, false), badge("rio", false, true)}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        manager.Player = orvanel::Player{};
        manager.Player->badges = c.badges;
        const orvanel::Badge* found = manager.getFirstBageNotSeen();
        if (c.expected) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->badge_id, c.expected);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
}

TEST_F(PlayerManagerTest, ASecondManagerDestroysItselfAndKeepsThePlayer) {
    manager.Player = playerWithId("p1");
    // Each scene that carries a manager creates another one when it opens. The newcomer has to
    // give way, or the signed-in player would be lost on a change of scene.
    auto& other = env.app.openScreen<PlayerManager>("HomeScene");
    EXPECT_TRUE(other.isDuplicate());  // before the end of the frame frees it
    env.app.step(1);
    // Compared by address: the first manager is still the shared instance, not a copy holding the
    // same player.
    EXPECT_EQ(PlayerManager::Instance, &manager);
    EXPECT_EQ(PlayerManager::Instance->Player->identifier, "p1");
}

}  // namespace
