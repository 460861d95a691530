// Weekly leagues and their rollover, badges and what earns each one, and the seeded world.
#include "tests/server/Support.h"

#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Dates.h"
#include "server/core/Progression.h"
#include "server/core/ProgressionSeeder.h"
#include "server/core/WorldSeeder.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace quizserver::test {
namespace {

// The value is 20815 whole days after 1970-01-01, a Thursday. 20815 leaves 4 when divided by 7,
// and four days after a Thursday is a Monday.
constexpr Time kMonday = 1798416000;  // 2026-12-28T00:00:00Z, the end of kStart's league week

// Loads the questions from the assets directory in place of the fixture's default, for the tests
// that play many categories or seed a whole world.
Config assetsConfig() { return fixtureConfig(std::string(QUIZ_ASSETS_DIR) + "/server/questions"); }

// `right` right answers in solo games of the category.
void playRight(World& w, Id p, int right, const std::string& category = "geography") {
    // Both loops count `right` down, and a new game starts after ten answers. With 12, the first
    // game takes ten and the second takes two and is left unfinished. With 0, no game is created.
    while (right > 0) {
        const auto s = w.s().games.createSolo(p, category, "en");
        for (int i = 0; i < 10 && right > 0; ++i, --right) w.answerRight(p, s.session.id);
    }
}

// A duel between a and b that `winner` wins with ten right answers in one turn.
void duel(World& w, Id winner, Id loser) {
    // The loser never answers, so a caller gets a finished duel without playing the other side.
    const auto s = w.s().games.createDuel(winner, std::to_string(loser), "en");
    for (int i = 0; i < 10; ++i) w.answerRight(winner, s.session.id);
}

// Goes through the view that players are shown and not straight to the store, so the league place
// and points are the ones a player would see.
PlayerRow me(World& w, Id p) { return w.s().players.view(p, true, "en").row; }

TEST(Leagues, WeeksEndOnMondayMidnightUtc) {
    struct Case {
        Time at, start;
    };
    // A week includes its first second and excludes its last boundary: kMonday - 1 still belongs
    // to the old week, and kMonday opens the new one. The last case needs a start before 1970, at
    // -259200, so rounding towards zero would give a wrong answer.
    const std::vector<Case> cases = {
        {kStart, kMonday - league::kWeek},       // a Wednesday
        {kMonday - 1, kMonday - league::kWeek},  // Sunday 23:59:59
        {kMonday, kMonday},
        {kMonday + 6 * 86400 + 3600, kMonday},  // the next Sunday
        {0, -3 * 86400},                        // 1970-01-01 was a Thursday
    };
    for (const auto& c : cases) EXPECT_EQ(league::weekStartOf(c.at), c.start) << isoDate(c.at);
    World w;
    const Id p = w.guest("p");
    const auto info = w.s().leagues.info(me(w, p).leagueId);
    EXPECT_EQ(isoDate(info.endDate), "2026-12-28T00:00:00Z");
    EXPECT_EQ(statusOf([&] { w.s().leagues.info(4242); }), 404);
}

TEST(Leagues, HoldAtMostThirtyPlayers) {
    World w;
    std::vector<int> leagues;
    // Viewing each guest right after creation records the league that guest was put in. The first
    // 30 share one, and the 31st opens another.
    for (int i = 0; i < 31; ++i) leagues.push_back(me(w, w.guest("g" + std::to_string(i))).leagueId);
    EXPECT_EQ(std::count(leagues.begin(), leagues.end(), leagues[0]), 30);
    EXPECT_NE(leagues.back(), leagues[0]);
    // Asking for a guest by a name already used has to return the same player. A new player would
    // land in the second league, and the sizes 30 and 1 would not hold.
    EXPECT_EQ(w.s().rankings.league(w.guest("g0"), "en").size(), 30u);
    EXPECT_EQ(w.s().rankings.league(w.guest("g30"), "en").size(), 1u);
}

TEST(Leagues, PointsFromRightAnswersAndDuelsAndPlacesFollowThem) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    const Id c = w.guest("c");
    EXPECT_EQ(me(w, a).leagueExp, 0);
    playRight(w, a, 3);
    EXPECT_EQ(me(w, a).leagueExp, 3 * league::kPointsPerRight);
    duel(w, b, c);  // b: ten right and a win; c: a lost duel
    EXPECT_EQ(me(w, b).leagueExp, 10 * league::kPointsPerRight + league::kPointsPerWin);
    EXPECT_EQ(me(w, c).leagueExp, league::kPointsPerLoss);
    const auto table = w.s().rankings.league(c, "en");
    ASSERT_EQ(table.size(), 3u);
    // The order holds only while a lost duel is worth less than three right answers, since c has
    // just the points for losing.
    EXPECT_EQ(table[0].row.id, b);
    EXPECT_EQ(table[1].row.id, a);
    EXPECT_EQ(table[2].row.id, c);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].row.leagueRank, static_cast<int>(i) + 1);
    EXPECT_EQ(me(w, a).leagueRank, 2);
    // Equal points: the older account first, whoever's record is shown.
    const Id d = w.guest("d");
    playRight(w, d, 3);
    // With 3 right answers each, a and d tie behind b. The older account a stays second, d becomes
    // third, and c moves from third to fourth.
    EXPECT_EQ(me(w, d).leagueRank, 3);
    EXPECT_EQ(me(w, a).leagueRank, 2);
    EXPECT_EQ(me(w, c).leagueRank, 4);
    // Points are counted once, however often the record is shown.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(me(w, a).leagueExp, 3 * league::kPointsPerRight);
}

TEST(Leagues, RolloverRanksPaysThePodiumAndStartsANewWeek) {
    World w;
    const std::vector<Id> p = {w.guest("first"), w.guest("second"), w.guest("third"), w.guest("fourth"),
                               w.guest("idle")};
    // Falling counts make the index in p match the final place: index 0 ends first and index 4
    // last. The loops below rely on this when they expect place i + 1.
    const std::vector<int> right = {7, 5, 3, 1, 0};
    for (size_t i = 0; i < p.size(); ++i) playRight(w, p[i], right[i]);
    std::vector<int> coins;
    // Taken after the answers, which pay coins themselves, so the later difference holds just the
    // prize and what is earned after the week's end.
    for (Id id : p) coins.push_back(me(w, id).coins);

    // One second before the boundary nothing is due yet.
    w.clock.set(kMonday - 1);
    EXPECT_FALSE(w.s().leagues.rolloverIfDue());
    w.clock.set(kMonday + 60);
    // Played after the week ended but before anyone noticed: counts for the new week.
    const auto late = w.s().games.createSolo(p[4], "geography", "en");
    w.answerRight(p[4], late.session.id);         // the first call after the end closed the week
    EXPECT_FALSE(w.s().leagues.rolloverIfDue());  // idempotent

    // Prizes by final place; fourth and fifth get nothing. The idle player's difference is
    // therefore 0 + 10, from the late answer.
    const std::vector<int> rewards = {5000, 3000, 1500, 0, 0};
    for (size_t i = 0; i < p.size(); ++i) {
        const PlayerRow row = me(w, p[i]);
        EXPECT_EQ(row.previousLeagueRank, static_cast<int>(i) + 1) << i;
        EXPECT_EQ(row.coins - coins[i], rewards[i] + (i == 4 ? 10 : 0)) << i;  // the late right answer pays 10
        EXPECT_EQ(row.leagueExp, i == 4 ? league::kPointsPerRight : 0) << i;
    }
    EXPECT_EQ(isoDate(w.s().leagues.info(me(w, p[0]).leagueId).endDate), "2027-01-04T00:00:00Z");
    // The late answer gives the formerly last player the only points of the new week, which is
    // enough to lead it.
    EXPECT_EQ(w.s().rankings.league(p[0], "en").front().row.id, p[4]);

    // A week with nobody playing pays nobody.
    for (size_t i = 0; i < p.size(); ++i) coins[i] = me(w, p[i]).coins;
    w.clock.set(kMonday + league::kWeek + 10);
    w.s().leagues.rolloverIfDue();
    // Only p[4] scored in the second week and takes the first prize. The others have no points, so
    // even those placed second and third are paid nothing.
    EXPECT_EQ(me(w, p[4]).coins - coins[4], 5000);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(me(w, p[i]).coins, coins[i]) << i;
}

// Neither player scores, so the older account a is placed first and b second. Clearing a's place
// must leave b's 2 untouched, and a request that names b's id with a's token is refused.
TEST(Leagues, PreviousRankIsClearedForTheCallerOnly) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string a = server.guestToken("prev-a");
    const std::string b = server.guestToken("prev-b");
    const std::string aId = server.call("GET", "players/infos", a).body["identifier"];
    const std::string bId = server.call("GET", "players/infos", b).body["identifier"];
    server.world.clock.set(kMonday + 5);
    // The test calls no rollover itself: this request after the boundary must already show the
    // closed week.
    EXPECT_EQ(server.call("GET", "players/infos", a).body["previous_league_rank"], 1);
    EXPECT_EQ(server.call("POST", "/players/" + bId + "/update_previous_league_rank", a, "{}").status, 403);
    const auto r = server.call("POST", "/players/" + aId + "/update_previous_league_rank", a, "{}");
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["previous_league_rank"], 0);
    EXPECT_EQ(server.call("GET", "players/infos", b).body["previous_league_rank"], 2);
}

// Each badge is fed by what its text promises: the action adds `gain` to its count.
TEST(Badges, EachIsEarnedByWhatItsTextSays) {
    World w(assetsConfig());
    w.roll = 0.99;
    auto& s = w.s();
    Id rival = w.guest("rival");
    using Act = std::function<void(Id)>;
    // Three wrong answers finish a solo game, whatever the category.
    auto soloFinished = [&](Id p, const std::string& category) {
        const auto g = s.games.createSolo(p, category, "en");
        for (int i = 0; i < 3; ++i) w.answerWrong(p, g.session.id);
    };
    auto rightIn = [&](const std::string& category) {
        // The category is captured by copy because the parameter is gone by the time the action
        // runs. The world is captured by reference and outlives all the actions.
        return Act([&, category](Id p) { playRight(w, p, 1, category); });
    };
    struct Case {
        std::string badge;
        Act act;
        int gain;
    };
    // The rows must stand in the same order as Badges::rules(), which the loop checks. All actions
    // run in one world with one clock, so time moved forward by one case stays moved for the next.
    const std::vector<Case> cases = {
        {"abidjan", [&](Id p) { s.players.changeLogin(p, s.players.issueSocialToken("Linked", ""), "en"); }, 1},
        {"cotonou", [&](Id p) { duel(w, rival, p); }, 1},
        {"lagos", [&](Id p) { duel(w, rival, p); }, 1},
        {"paris", [&](Id p) { duel(w, p, rival); }, 1},
        {"london", [&](Id p) { duel(w, p, rival); }, 1},
        {"washington", [&](Id p) { soloFinished(p, "history"); }, 1},
        {"rio", [&](Id p) { playRight(w, p, 10); }, 1},
        {"montreal", rightIn("geography"), 1},
        {"moscou", rightIn("history"), 1},
        {"tokyo", rightIn("science"), 1},
        {"karachi", rightIn("sports"), 1},
        {"dakar", rightIn("entertainment"), 1},
        {"accra", rightIn("music"), 1},
        {"pekin", rightIn("arts_literature"), 1},
        {"cairo", rightIn("nature"), 1},
        {"new_york",
         [&](Id p) {
             // Three wins add only 2, because the lost duel breaks the run: the longest series is
             // the first two wins, and the last win starts again at 1.
             duel(w, p, rival);
             duel(w, p, rival);
             duel(w, rival, p);
             duel(w, p, rival);
         },
         2},
        {"sydney",
         [&](Id p) {
             // Four right answers in a row count 4, and the wrong one ends the run.
             const auto d = s.games.createDuel(p, std::to_string(rival), "en");
             for (int i = 0; i < 4; ++i) w.answerRight(p, d.session.id);
             w.answerWrong(p, d.session.id);
         },
         4},
        {"roma", [&](Id p) { playRight(w, p, 10); }, 1},  // level 1 to 2
        {"berlin", [&](Id p) { playRight(w, p, 10); }, 1},
        {"toronto",
         [&](Id p) {
             // The unfollow must not take the count back down, so the gain stays 1.
             s.social.follow(p, std::to_string(rival), "en");
             s.social.unfollow(p, std::to_string(rival), "en");
         },
         1},
        {"dubai",
         [&](Id p) {
             // Alone in a league of its own, so the podium does not depend on the other cases.
             w.store().setLeagueStanding(p, w.store().insertLeague(w.clock.now()), 0, 0);
             // The league has no other player, so a single right answer is enough for first place.
             // Moving the clock by a whole week puts the end of the current one behind it, and the
             // rollover then awards the place.
             playRight(w, p, 1);
             w.clock.advance(league::kWeek);
             s.leagues.rolloverIfDue();
         },
         1},
        {"lome",
         [&](Id p) {
             // Claims on days 0, 1 and 3. The first two are consecutive and count 2; the skipped
             // day breaks the series, so the third claim does not make it 3.
             s.rewards.claimDaily(p, "en");
             w.clock.advance(86400);
             s.rewards.claimDaily(p, "en");
             w.clock.advance(2 * 86400);
             s.rewards.claimDaily(p, "en");
         },
         2},
        {"delhi", [&](Id p) { s.rewards.spin(p, 1, 10, "en"); }, 1},
        {"nairobi",
         [&](Id p) {
             const auto d = s.games.createDuel(p, std::to_string(rival), "en");
             s.chat.send(p, d.session.id, "hi", "en");
         },
         1},
        {"johannesburg",
         [&](Id p) {
             const auto g = s.games.createSolo(p, "geography", "en");
             w.answerRight(p, g.session.id, {100});
         },
         1},
        {"mexico",
         [&](Id p) {
             // Starting below the 5 lives set by the loop leaves room for the life credited here.
             // The count is 3: the 20 coins, the life and the second credit of 200 coins.
             w.setLives(p, 2);
             s.rewards.credit(p, "coins", 20, "en");
             s.rewards.credit(p, "lives", 1, "en");
             s.rewards.claimDaily(p, "en");
             s.rewards.credit(p, "coins", 200, "en");  // the daily reward itself is no video
             s.rewards.credit(p, "coins", 200, "en");  // its doubling is
         },
         3},
        {"kigali",
         [&](Id p) {
             ProposalInput in{0, "music", "Paris", {"Rome", "Oslo", "Lima"}, "fr", "Capitale ?", "fr", ""};
             const auto made = s.proposals.submit(p, in);
             // The approval comes from a separate administrator, while the gain is measured on the
             // author. The player's id in the name gives each author an administrator of their
             // own.
             const Id admin = w.guest("admin-for-" + std::to_string(p));
             s.players.grantAdmin(admin);
             s.proposals.approve(admin, made.id);
         },
         1},
        {"antananarivo", [&](Id p) { soloFinished(p, "christmas"); }, 1},
        {"istanbul",
         [&](Id p) {
             // Right answers add up across categories: 1 in music and 2 in nature make 3.
             playRight(w, p, 1, "music");
             playRight(w, p, 2, "nature");
         },
         3},
        {"casablanca",
         [&](Id p) {
             // Two finished games in two different categories count 2.
             soloFinished(p, "geography");
             soloFinished(p, "music");
         },
         2},
        {"beijing", [&](Id p) { duel(w, p, rival); }, 1},
    };
    const auto& rules = Badges::rules();
    // A rule added without a case here fails at once, so each badge keeps a test of how it is
    // earned.
    ASSERT_EQ(rules.size(), cases.size());
    int n = 0;
    for (const auto& c : cases) {
        // An unknown badge makes the search stop at the end, so the index equals the number of
        // rules and the next check refuses it before it is used.
        const size_t at = static_cast<size_t>(
            std::find_if(rules.begin(), rules.end(), [&](const BadgeRule& r) { return r.id == c.badge; }) -
            rules.begin());
        ASSERT_LT(at, rules.size()) << c.badge;
        EXPECT_EQ(at, static_cast<size_t>(n)) << c.badge << " is out of catalogue order";
        // Each case gets a new player, so no count carries over from an earlier action. The rival
        // is shared, which is why the rival's lives are refilled as well.
        const Id p = w.guest("badge-" + std::to_string(n++));
        w.setLives(p, 5);
        w.setLives(rival, 5);
        // Counts need not start at 0, as with the level behind roma, so only the difference is
        // compared. The player is read from the store again after the action because the first
        // copy would be out of date.
        const int before = s.badges.counts(*w.store().findPlayer(p))[at];
        c.act(p);
        const int after = s.badges.counts(*w.store().findPlayer(p))[at];
        EXPECT_EQ(after - before, c.gain) << c.badge;
        // The signed-in record carries the progress.
        const auto shown = s.players.view(p, true, "en").badges;
        ASSERT_EQ(shown.size(), rules.size());
        EXPECT_EQ(shown[at].badgeId, c.badge);
        EXPECT_EQ(shown[at].percent, Badges::percent(after, rules[at].target)) << c.badge;
        EXPECT_EQ(shown[at].available, after >= rules[at].target) << c.badge;
    }
}

TEST(Badges, ProgressIsAPercentAndAnEarnedBadgeStaysEarned) {
    struct Case {
        int count, target, percent;
    };
    // Percentages are rounded down, so 1 of 3 gives 33, and capped, so 250 of 100 gives 100 and
    // not 250.
    for (const auto& c : {Case{0, 10, 0}, Case{1, 3, 33}, Case{9, 10, 90}, Case{10, 10, 100}, Case{250, 100, 100}})
        EXPECT_EQ(Badges::percent(c.count, c.target), c.percent) << c.count << "/" << c.target;
    World w;
    const Id p = w.guest("p");
    const Id q = w.guest("q");
    w.s().social.follow(p, std::to_string(q), "en");
    // Asks for the view anew on each call, so every check sees progress worked out from the
    // current row. An unknown id gives a default row.
    auto badge = [&](const std::string& id) {
        for (const auto& b : w.s().players.view(p, true, "en").badges)
            if (b.badgeId == id) return b;
        return BadgeRow{};
    };
    // One follow is a fifth of what the badge asks for.
    EXPECT_EQ(badge("toronto").percent, 20);
    // Levels come from experience; take it away and the badge keeps its progress.
    auto row = *w.store().findPlayer(p);
    row.exp = 100 * 1000;
    w.store().updatePlayer(row);
    // This look at the record has to come before the experience is removed: viewing settles the
    // badges and stores roma as earned, and that stored state is what must survive the reset.
    EXPECT_TRUE(badge("roma").available);
    row.exp = 0;
    w.store().updatePlayer(row);
    EXPECT_TRUE(badge("roma").available);
    EXPECT_EQ(badge("roma").percent, 100);
}

TEST(Badges, TheOwnRecordShowsTheRowsAsStoredInTheirOrder) {
    // The settling hands the record the rows it wrote: they must be what the store reads back,
    // in its order, also for rows stored before the others and rows no badge rule makes.
    World w;
    const Id p = w.bot(12);  // level 12: roma earned; no badge row stored yet
    w.store().putBadge(p, {"paris", false, false, 4});
    w.store().putBadge(p, {"retired", true, true, 100});
    // Turns each row into text so that whole lists can be compared, as id, then the seen and
    // available flags, then the percentage: "retired:11:100" is seen, available and complete.
    const auto ids = [](const std::vector<BadgeRow>& list) {
        std::vector<std::string> out;
        for (const auto& b : list)
            out.push_back(b.badgeId + ":" + std::to_string(b.seen) + std::to_string(b.available) + ":" +
                          std::to_string(b.percent));
        return out;
    };
    // The first round starts with just the two rows stored above and must add the others; the
    // second finds them all present and raises the level from 12 to 30, so existing rows have to
    // be updated.
    for (int exp : {progression::levelStart(12), progression::levelStart(30)}) {
        auto row = *w.store().findPlayer(p);
        row.exp = exp;
        w.store().updatePlayer(row);
        // The view has to come first, because it writes the rows that the store is then asked for.
        const auto shown = ids(w.s().players.view(p, true, "en").badges);
        EXPECT_EQ(shown, ids(w.store().badges(p))) << exp;
        // One more than the rules, for the "retired" row that no rule produces. It keeps its
        // values, and both rows stored by hand keep the first two positions.
        ASSERT_EQ(shown.size(), Badges::rules().size() + 1);
        EXPECT_EQ(shown[0], "paris:00:4");
        EXPECT_EQ(shown[1], "retired:11:100");
    }
}

TEST(Badges, SeenMarksTheFirstAvailableUnseenBadgeInListOrder) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string a = server.guestToken("seen-a");
    const std::string b = server.guestToken("seen-b");
    const std::string aId = server.call("GET", "players/infos", a).body["identifier"];
    const std::string bId = server.call("GET", "players/infos", b).body["identifier"];
    const auto social = server.call("POST", "social/token", "", R"({"name":"Linked"})");
    // Linking the guest to a social account earns abidjan, the first of the three badges expected
    // below.
    server.call("PUT", "players/change_login", a, json{{"facebook_token", social.body["access_token"]}}.dump());
    auto row = *server.world.store().findPlayer(std::stoll(aId));
    row.exp = 100 * 1000;  // level 45: roma and berlin
    server.world.store().updatePlayer(row);
    // Lists only the badges that are available, each marked "+" when seen and "-" when not, in the
    // order of the record.
    auto flags = [](const json& player) {
        std::vector<std::string> out;
        for (const auto& badge : player["badges"])
            if (badge["available"]) out.push_back(badge["badge_id"].get<std::string>() + (badge["seen"] ? "+" : "-"));
        return out;
    };
    EXPECT_EQ(flags(server.call("GET", "players/infos", a).body),
              std::vector<std::string>({"abidjan-", "roma-", "berlin-"}));
    EXPECT_EQ(server.call("POST", "/players/" + bId + "/badges/seen", a, "{}").status, 403);
    EXPECT_EQ(server.call("POST", "/players/" + aId + "/badges/seen", b, "{}").status, 403);
    struct Step {
        std::vector<std::string> after;
    };
    // Each call marks one badge, so three calls mark all three. The fourth finds nothing left and
    // must still answer 200 with the record unchanged.
    for (const auto& step : {Step{{"abidjan+", "roma-", "berlin-"}}, Step{{"abidjan+", "roma+", "berlin-"}},
                             Step{{"abidjan+", "roma+", "berlin+"}}, Step{{"abidjan+", "roma+", "berlin+"}}}) {
        const auto r = server.call("POST", "/players/" + aId + "/badges/seen", a, "{}");
        ASSERT_EQ(r.status, 200) << r.raw;
        EXPECT_EQ(flags(r.body), step.after);
    }
    EXPECT_TRUE(flags(server.call("GET", "players/infos", b).body).empty());
}

TEST(DuelExpiry, TheIdlePlayerLosesAndBothAreToldThroughThePushChannel) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    std::map<Id, std::string> tokens;
    // Both devices have to be registered before the duel starts, so that its messages have a
    // channel to go to.
    for (Id p : {a, b}) {
        tokens[p] = w.s().push.registerInstance("device-" + std::to_string(p));
        w.s().players.updateDevice(p, {"Unknown", tokens[p], "en", "", ""}, "en");
    }
    const Id sid = w.s().games.createDuel(a, std::to_string(b), "en").session.id;
    // The wrong answer ends a's turn. From then on the duel waits for b, who becomes the idle
    // player.
    w.answerWrong(a, sid);  // b lets it run out
    const Time expires = *w.s().games.session(a, sid, "en").deletedDate;
    // Set to the exact deadline and not a second later, so a duel has to count as expired at that
    // very moment.
    w.clock.set(expires);
    w.s().bots.runDue();  // the background task ends expired duels
    const auto after = w.s().games.session(a, sid, "en");
    EXPECT_TRUE(after.session.finished);
    EXPECT_EQ(after.session.winner, a);
    for (Id p : {a, b}) {
        // Opened only after the duel has ended, so the channel must have kept the messages until
        // someone listens.
        auto stream = w.s().push.open(tokens[p]);
        ASSERT_TRUE(stream);
        std::vector<std::string> kinds;
        while (auto m = stream->next(std::chrono::milliseconds(10))) kinds.push_back(json::parse(*m)["data"]["type"]);
        ASSERT_FALSE(kinds.empty()) << p;
        // Other kinds may come earlier, but the end of the duel must be the last thing either
        // player hears. The loop above stops when no message arrives within 10 ms.
        EXPECT_EQ(kinds.back(), "finished") << p;
        w.s().push.close(stream);
    }
    // Neither player gave a right answer, so the points come from the result alone: b gets those
    // for a loss and a those for a win.
    EXPECT_EQ(me(w, b).leagueExp, league::kPointsPerLoss);
    EXPECT_EQ(me(w, a).leagueExp, league::kPointsPerWin);
}

TEST(SeededWorld, GivesEveryRankingAndANewPlayersHomeContent) {
    World w(assetsConfig());
    const auto world = seedWorld(w.store(), w.clock, w.s().catalog, std::string(QUIZ_ASSETS_DIR) + "/server/bots.json");
    ASSERT_TRUE(world.problem.empty()) << world.problem;
    // Needs the bots that seedWorld has just created, so the two seeders cannot change places.
    const auto report = seedProgression(w.s());
    EXPECT_GT(report.answers, 0);
    EXPECT_GT(report.follows, 0);
    EXPECT_GE(report.leagues, 2);
    // Joins after the seeding, so the tables already hold bots with points. The overall ranking
    // then has one row more than there are bots.
    const Id newcomer = w.guest("newcomer");
    EXPECT_EQ(w.s().rankings.overall("en").size(), static_cast<size_t>(world.bots) + 1u);
    const auto league = w.s().rankings.league(newcomer, "en");
    EXPECT_GT(league.size(), 10u);
    EXPECT_LE(league.size(), 30u);
    EXPECT_EQ(league.back().row.id, newcomer);  // no points yet
    EXPECT_GT(league.front().row.leagueExp, 0);
    for (const auto& c : Catalog::rotatingCategoryIds()) EXPECT_GE(w.s().rankings.category(c, "en").size(), 3u) << c;
    const auto today = w.s().rankings.category(Catalog::dailyId(w.clock.now()), "en");
    ASSERT_FALSE(today.empty());
    int friends = 0, withBadges = 0, withAnswers = 0;
    for (Id bot : w.store().botIds()) {
        friends += static_cast<int>(w.store().friendsOf(bot).size());
        // Counts the bots that have a stored row for every rule, so a total equal to the number of
        // bots means that none was left out. The answers on the next line are counted in the same
        // way.
        withBadges += w.store().badges(bot).size() == Badges::rules().size() ? 1 : 0;
        withAnswers += w.store().answerTally(bot).empty() ? 0 : 1;
        EXPECT_NE(w.store().findPlayer(bot)->leagueId, 0);
    }
    // Friendships are summed over all bots, so this asks for more than one each on average and not
    // for every bot to have one.
    EXPECT_GT(friends, world.bots);
    EXPECT_EQ(withBadges, world.bots);
    EXPECT_EQ(withAnswers, world.bots);
    EXPECT_FALSE(w.s().social.search(newcomer, "a", "en").empty());
}

}  // namespace
}  // namespace quizserver::test
