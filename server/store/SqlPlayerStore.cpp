// Players, tokens, identities, administrators, devices and push registrations.
#include "server/store/SqlStore.h"
#include "server/store/Tables.h"

#include <string>

namespace quizserver {

namespace {
// Columns are read by position, so both SELECTs that use this must list token_hash, name, email,
// player_id, key_hash in that order. A null player_id stays an empty optional, meaning no player
// is linked. A null key_hash comes back as an empty string, the reverse of what insertIdentity
// writes.
IdentityRow readIdentity(const SqlRow& r) {
    return IdentityRow{r.text(0), r.text(1), r.text(2), r.optInt64(3), r.isNull(4) ? std::string() : r.text(4)};
}
}  // namespace

Id SqlStore::insertPlayer(const PlayerRow& row) {
    Conn c(*this);
    return playersTable().insert(*c, row);
}

void SqlStore::updatePlayer(const PlayerRow& row) {
    Conn c(*this);
    playersTable().update(*c, row);
}

void SqlStore::updatePlayer(const PlayerRow& row, const PlayerRow& before) {
    Conn c(*this);
    playersTable().update(*c, row, before);
}

std::optional<PlayerRow> SqlStore::findPlayer(Id id) {
    Conn c(*this);
    return playersTable().one(*c, "WHERE id=?", id);
}

int SqlStore::countPlayers() {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM players");
}

// Both rank numbers count the players ahead, so the place is the number plus one. Ahead means more
// exp, or equal exp and a lower id: for id 7 with 50 exp, a player with 50 exp and id 3 counts,
// one with id 9 does not. This is the order topByExp sorts by. Without a country the second number
// is 0.
SelfCounts SqlStore::selfCounts(Id id, int exp, const std::optional<std::string>& country,
                                const std::string& category, Time since) {
    Conn c(*this);
    SelfCounts out;
    // The administrator check, the two rank counts and the solo games count as subqueries: each
    // keeps its index.
    c->each(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM administrators WHERE player_id=?) THEN 1 ELSE 0 END, "
        "(SELECT COUNT(*) FROM players WHERE exp >= ? AND (exp > ? OR id < ?)), "
        "CASE WHEN ?=1 THEN (SELECT COUNT(*) FROM players WHERE country_id = ? AND exp >= ? AND (exp > ? OR id < ?)) "
        "ELSE 0 END, "
        "(SELECT COUNT(*) FROM games g JOIN sessions s ON s.id = g.session_id "
        "WHERE g.player_id=? AND s.type='SOLO' AND s.category=? AND s.created>=?)",
        [&](const SqlRow& r) {
            // The fields are filled by position, so the SELECT's columns and the members of
            // SelfCounts must keep the same order. The solo count also takes in games whose
            // session is not finished.
            out = {r.boolean(0), r.int32(1), r.int32(2), r.int32(3)};
        },
        id, exp, exp, id, country.has_value(), country.value_or(std::string()), exp, exp, id, id, category, since);
    return out;
}

void SqlStore::touchPlayer(Id id, Time when) {
    Conn c(*this);
    c->exec("UPDATE players SET last_active=? WHERE id=?", when, id);
}

// The lower bound is inclusive, and the most recently active players come first, so the limit cuts
// off those idle longest.
std::vector<Id> SqlStore::activeHumans(Time since, Id except, int limit) {
    Conn c(*this);
    return c->ids(
        "SELECT id FROM players WHERE type<>'bot' AND last_active>=? AND id<>? ORDER BY last_active DESC LIMIT ?",
        since, except, limit);
}

std::vector<Id> SqlStore::botIds() {
    Conn c(*this);
    return c->ids("SELECT id FROM players WHERE type='bot' ORDER BY id");
}

// A hash that is already stored is not an error: its row moves to the given player and kind.
void SqlStore::addToken(const std::string& tokenHash, Id playerId, const std::string& kind) {
    Conn c(*this);
    c->exec(
        "INSERT INTO auth_tokens (token_hash, player_id, kind) VALUES (?,?,?) "
        "ON CONFLICT(token_hash) DO UPDATE SET player_id=excluded.player_id, kind=excluded.kind",
        tokenHash, playerId, kind);
}

// The kind is not looked at, so a token of any kind leads to its player.
std::optional<Id> SqlStore::playerForToken(const std::string& tokenHash) {
    Conn c(*this);
    return c->integer("SELECT player_id FROM auth_tokens WHERE token_hash=?", tokenHash);
}

void SqlStore::insertIdentity(const IdentityRow& row, Time when) {
    Conn c(*this);
    // An empty key must be stored as NULL, because linkedIdentityNamed puts rows with a null
    // key_hash last. An empty string would sort among the identities that have a key.
    c->exec(
        "INSERT INTO social_identities (token_hash, name, email, player_id, created, key_hash) VALUES (?,?,?,?,?,?)",
        row.tokenHash, row.name, row.email, row.playerId, when,
        row.keyHash.empty() ? std::optional<std::string>() : std::optional<std::string>(row.keyHash));
}

std::optional<IdentityRow> SqlStore::findIdentity(const std::string& tokenHash) {
    Conn c(*this);
    std::optional<IdentityRow> out;
    c->each(
        "SELECT token_hash, name, email, player_id, key_hash FROM social_identities WHERE token_hash=?",
        [&](const SqlRow& r) { out = readIdentity(r); }, tokenHash);
    return out;
}

std::optional<IdentityRow> SqlStore::linkedIdentityNamed(const std::string& name) {
    Conn c(*this);
    // Identities the operator made (with a key) first: they are the ones that can be signed in to again.
    std::optional<IdentityRow> out;
    // The dialect's name condition has to hold exactly one placeholder, since the name is the only
    // argument. The test for a null key gives false before true, which puts keyed identities
    // first, and rowid settles ties.
    c->each(
        std::string("SELECT token_hash, name, email, player_id, key_hash FROM social_identities WHERE ") +
            dialect().nameIsNoCase + " AND player_id IS NOT NULL ORDER BY key_hash IS NULL, rowid LIMIT 1",
        [&](const SqlRow& r) { out = readIdentity(r); }, name);
    return out;
}

// A hash without a row changes nothing, and the caller is not told.
void SqlStore::linkIdentity(const std::string& tokenHash, Id playerId) {
    Conn c(*this);
    c->exec("UPDATE social_identities SET player_id=? WHERE token_hash=?", playerId, tokenHash);
}

void SqlStore::grantAdministrator(Id playerId, Time when) {
    Conn c(*this);
    // Granting again keeps the existing row, and with it the first grant time.
    c->exec("INSERT INTO administrators (player_id, granted) VALUES (?,?) ON CONFLICT DO NOTHING", playerId, when);
}

bool SqlStore::isAdministrator(Id playerId) {
    Conn c(*this);
    return c->exists("SELECT 1 FROM administrators WHERE player_id=?", playerId);
}

// The push token identifies the row, not the player: a token that turns up under another player
// moves to that player instead of being listed for both.
void SqlStore::upsertDevice(const DeviceRow& row) {
    Conn c(*this);
    c->exec(
        "INSERT INTO devices (push_token_hash, player_id, device_type, language, os_version, app_version, updated) "
        "VALUES (?,?,?,?,?,?,?) ON CONFLICT(push_token_hash) DO UPDATE SET player_id=excluded.player_id, "
        "device_type=excluded.device_type, language=excluded.language, os_version=excluded.os_version, "
        "app_version=excluded.app_version, updated=excluded.updated",
        row.pushTokenHash, row.playerId, row.deviceType, row.language, row.osVersion, row.appVersion, row.updated);
}

std::vector<DeviceRow> SqlStore::devices(Id playerId) {
    Conn c(*this);
    std::vector<DeviceRow> out;
    c->each(
        "SELECT player_id, push_token_hash, device_type, language, os_version, app_version, updated FROM devices "
        "WHERE player_id=? ORDER BY updated DESC",
        [&](const SqlRow& r) {
            out.push_back({r.int64(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.int64(6)});
        },
        playerId);
    return out;
}

// The inner SELECT picks the rows to keep, and rowid decides between equal update times. With five
// devices and a count of 3 the two oldest go; with a count of 0 nothing is kept and the player
// loses all five.
void SqlStore::keepNewestDevices(Id playerId, int count) {
    Conn c(*this);
    c->exec(
        "DELETE FROM devices WHERE player_id=? AND push_token_hash NOT IN "
        "(SELECT push_token_hash FROM devices WHERE player_id=? ORDER BY updated DESC, rowid DESC LIMIT ?)",
        playerId, playerId, count);
}

// An app instance has one row, so a new token replaces its old one. After that pushTokenKnown no
// longer finds the old token, unless another instance still has it.
void SqlStore::putPushRegistration(const std::string& appInstanceHash, const std::string& tokenHash, Time when) {
    Conn c(*this);
    c->exec(
        "INSERT INTO push_registrations (app_instance_id, token_hash, created) VALUES (?,?,?) "
        "ON CONFLICT(app_instance_id) DO UPDATE SET token_hash=excluded.token_hash, created=excluded.created",
        appInstanceHash, tokenHash, when);
}

bool SqlStore::pushTokenKnown(const std::string& tokenHash) {
    Conn c(*this);
    return c->exists("SELECT 1 FROM push_registrations WHERE token_hash=?", tokenHash);
}

}  // namespace quizserver
