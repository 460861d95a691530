/*
 * Adds the routes for following, searching and blocking players. Each handler takes the caller's
 * id from the router's authentication, passes it to s.social with the language and any body or
 * path fields, and answers with the resulting list of players.
 */
#include "server/api/Body.h"
#include "server/api/ProgressRecords.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/Services.h"

namespace quizserver {

namespace {
Reply list(const std::vector<PlayerView>& players) { return Reply::json(records::players(players).dump()); }
}  // namespace

// The handlers hold s by reference, so the Services must outlive the router.
void addSocialRoutes(Router& r, Services& s) {
    r.add("POST", "players/friends", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return list(s.social.follow(me, c.body().text("friend_id"), c.lang()));
    });
    r.add("DELETE", "players/friends", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return list(s.social.unfollow(me, c.body().text("friend_id"), c.lang()));
    });
    r.add("GET", "players/search/{}", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return list(s.social.search(me, c.param(0), c.lang()));
    });
    r.add("POST", "players/blocked_players", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        // Kept in a local because both fields come from it and c.body() would parse twice. The
        // player_id sent goes along with the authenticated id and does not replace it.
        const Body b = c.body();
        return list(s.social.block(me, b.text("player_id"), b.text("blocked_player_id"), c.lang()));
    });
    r.add("GET", "players/blocked_players", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return list(s.social.blocked(me, c.lang()));
    });
    r.add("DELETE", "players/blocked_players", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        return list(s.social.unblock(me, b.text("player_id"), b.text("blocked_player_id"), c.lang()));
    });
}

}  // namespace quizserver
