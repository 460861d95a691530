// Follows, blocks and player search.
#include "server/store/SqlStore.h"

#include <string>

namespace quizserver {

std::vector<Id> SqlStore::friendsOf(Id playerId) {
    Conn c(*this);
    return c->ids("SELECT friend_id FROM follows WHERE player_id=? ORDER BY created, rowid", playerId);
}

// The pair is bound in both directions, as a, b and then b, a, so the order of the arguments does
// not matter.
bool SqlStore::blockedEitherWay(Id a, Id b) {
    Conn c(*this);
    return c->exists(
        "SELECT 1 FROM blocks WHERE (player_id=? AND blocked_id=?) OR (player_id=? AND blocked_id=?) LIMIT 1", a, b, b,
        a);
}

// Returns true only if the follow is new. The history row is tried in either case and keeps its
// first time, so following someone again after removeFollow returns true but does not raise
// followedEver.
bool SqlStore::addFollow(Id player, Id friendId, Time when) {
    Conn c(*this);
    const bool added =
        c->exec("INSERT INTO follows (player_id, friend_id, created) VALUES (?,?,?) ON CONFLICT DO NOTHING", player,
                friendId, when) > 0;
    c->exec("INSERT INTO follow_history (player_id, friend_id, created) VALUES (?,?,?) ON CONFLICT DO NOTHING", player,
            friendId, when);
    return added;
}

void SqlStore::removeFollow(Id player, Id friendId) {
    Conn c(*this);
    // The row in follow_history stays, which is what lets followedEver count people no longer
    // followed.
    c->exec("DELETE FROM follows WHERE player_id=? AND friend_id=?", player, friendId);
}

int SqlStore::followedEver(Id player) {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM follow_history WHERE player_id=?", player);
}

void SqlStore::addBlock(Id player, Id blocked, Time when) {
    Conn c(*this);
    c->exec("INSERT INTO blocks (player_id, blocked_id, created) VALUES (?,?,?) ON CONFLICT DO NOTHING", player,
            blocked, when);
}

void SqlStore::removeBlock(Id player, Id blocked) {
    Conn c(*this);
    c->exec("DELETE FROM blocks WHERE player_id=? AND blocked_id=?", player, blocked);
}

std::vector<Id> SqlStore::blockedBy(Id player) {
    Conn c(*this);
    return c->ids("SELECT blocked_id FROM blocks WHERE player_id=? ORDER BY created, rowid", player);
}

std::vector<Id> SqlStore::searchPlayers(const std::vector<std::string>& likePatterns, Id caller, int limit) {
    // No patterns would leave empty brackets in the statement, which is not valid SQL.
    if (likePatterns.empty()) return {};
    std::string match;
    // Two patterns give two conditions joined by OR, so one match is enough. Backslash is the
    // escape character, so a literal % or _ must already be escaped in the pattern.
    for (size_t i = 0; i < likePatterns.size(); ++i)
        match += (i ? " OR " : "") + std::string("p.name ") + dialect().caseFoldedLike + " ? ESCAPE '\\'";
    // The patterns are arguments like any other: one list, in placeholder order.
    std::vector<SqlValue> args;
    // The caller is bound twice: here to leave out their own row, and after the patterns to leave
    // out players who have blocked them. Players whom the caller has blocked are still found.
    args.emplace_back(caller);
    for (const auto& p : likePatterns) args.emplace_back(p);
    args.emplace_back(caller);
    args.emplace_back(limit);
    Conn c(*this);
    std::vector<Id> out;
    c->run("SELECT p.id FROM players p WHERE p.id<>? AND (" + match +
               ") AND NOT EXISTS (SELECT 1 FROM blocks b WHERE b.player_id=p.id AND b.blocked_id=?) "
               "ORDER BY p.name, p.id LIMIT ?",
           args, [&](const SqlRow& r) { out.push_back(r.int64(0)); });
    return out;
}

}  // namespace quizserver
