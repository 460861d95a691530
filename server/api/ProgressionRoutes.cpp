/*
 * Binds the leaderboard, league, badge and reward calls to the services that do the work. Where a
 * call concerns the caller, the handler takes the id from the call and not from the body. The
 * service's result is then serialised by the records functions, and calls that change the caller's
 * state answer with the player record. The handlers capture the services by reference, so s has to
 * outlive the router.
 */
#include "server/api/Body.h"
#include "server/api/ProgressRecords.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Services.h"
#include "server/store/Store.h"

namespace quizserver {

namespace {
constexpr int kMaxAmount = 1000000;  // far above any reward, spend or prize

Reply list(const std::vector<PlayerView>& players) { return Reply::json(records::players(players).dump()); }
// playerText already returns finished JSON text, so there is no tree to dump here.
Reply playerReply(const PlayerView& v) { return Reply::json(records::playerText(v)); }

// Calls that name the caller in their path act on the caller only.
void requireSelf(Id me, const std::string& identifier) {
    // An exact text comparison with the identifier built from the caller's own id, so another
    // spelling of the same id is refused too.
    if (identifier != playerIdentifier(me)) throw ApiError::forbidden("you can only act on your own record");
}
}  // namespace

void addProgressionRoutes(Router& r, Services& s) {
    r.add("GET", "players/leaderboard", Access::Player, [&s](Call& c) { return list(s.rankings.overall(c.lang())); });
    r.add("GET", "players/leaderboard/league", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return list(s.rankings.league(me, c.lang()));
    });
    r.add("GET", "players/leaderboard/category/{}", Access::Player,
          [&s](Call& c) { return list(s.rankings.category(c.param(0), c.lang())); });
    r.add("GET", "leagues/{}", Access::Player,
          [&s](Call& c) { return Reply::json(records::leagueInfo(s.leagues.info(c.idParam(0))).dump()); });
    r.add("POST", "players/{}/update_previous_league_rank", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        requireSelf(me, c.param(0));
        c.body();
        // Load and update share one transaction, so the row written back is not a copy read before
        // it began. The view for the reply is taken afterwards, so that it can show the reset
        // rank.
        s.store.transaction([&] {
            PlayerRow p = s.players.load(me);
            p.previousLeagueRank = 0;
            s.store.updatePlayer(p);
        });
        return playerReply(s.players.view(me, true, c.lang()));
    });
    r.add("GET", "players/versus/{}", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        // The path names the other player of the pair, so requireSelf has no place here.
        return Reply::json(records::versus(s.rankings.versus(me, c.param(0))).dump());
    });
    r.add("GET", "badges", Access::Player, [](Call&) {
        records::Json out = records::Json::array();
        // The rules are static, so the list is the same for each caller and the handler captures
        // no services.
        for (const auto& b : Badges::rules()) out.push_back(records::badgeId(b.id));
        return Reply::json(out.dump());
    });
    r.add("POST", "players/{}/badges/seen", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        requireSelf(me, c.param(0));
        c.body();
        s.badges.markFirstSeen(me);
        return playerReply(s.players.view(me, true, c.lang()));
    });
    r.add("DELETE", "players/item", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        return playerReply(
            s.rewards.spendItem(me, b.text("identifier"), b.integer("quantity", 0, kMaxAmount), c.lang()));
    });
    r.add("POST", "players/use_spin", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        return playerReply(s.rewards.spin(me, b.integer("price_id"), b.integer("number", 0, kMaxAmount), c.lang()));
    });
    r.add("POST", "players/daily_reward", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        b.text("identifier");  // the client sends an empty purchase; type-checked only
        // Neither value is kept: claimDaily gets only the caller and the language, so the body
        // can't set the size of the reward.
        b.integer("quantity", 0, kMaxAmount);
        return playerReply(s.rewards.claimDaily(me, c.lang()));
    });
    r.add("POST", "players/purchase", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        return playerReply(s.rewards.credit(me, b.text("identifier"), b.integer("quantity", 0, kMaxAmount), c.lang()));
    });
    r.add("GET", "players/categories/performance/{}", Access::Player, [&s](Call& c) {
        records::Json out = records::Json::array();
        for (const auto& p : s.rankings.performance(c.param(0))) out.push_back(records::categoryPerformance(p));
        return Reply::json(out.dump());
    });
}

}  // namespace quizserver
