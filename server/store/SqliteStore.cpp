#include "server/store/SqliteStore.h"

#include "server/core/Tokens.h"
#include "server/store/Migrations.h"
#include "server/store/Sqlite.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

namespace quizserver {

namespace {

constexpr const char* kPlayerColumns =
    "id, type, name, first_name, last_name, email, avatar, country_id, social_name, coins, gems, lives, "
    "lives_anchor, exp, games, win, loses, remove_ads, available_reward, bot_level, league_id, league_rank, "
    "league_exp, previous_league_rank, country_bonus, country_bonus_hebdo, last_active, created";

PlayerRow readPlayer(const SqliteStatement& s) {
    PlayerRow p;
    int c = 0;
    p.id = s.int64(c++);
    p.type = s.text(c++);
    p.name = s.text(c++);
    p.firstName = s.text(c++);
    p.lastName = s.text(c++);
    p.email = s.optText(c++);
    p.avatar = s.text(c++);
    p.country = s.optText(c++);
    p.socialName = s.text(c++);
    p.coins = s.int32(c++);
    p.gems = s.int32(c++);
    p.lives = s.int32(c++);
    p.livesAnchor = s.int64(c++);
    p.exp = s.int32(c++);
    p.games = s.int32(c++);
    p.win = s.int32(c++);
    p.loses = s.int32(c++);
    p.removeAds = s.boolean(c++);
    p.availableReward = s.boolean(c++);
    p.botLevel = s.int32(c++);
    p.leagueId = s.int32(c++);
    p.leagueRank = s.int32(c++);
    p.leagueExp = s.int32(c++);
    p.previousLeagueRank = s.int32(c++);
    p.countryBonus = s.int32(c++);
    p.countryBonusHebdo = s.int32(c++);
    p.lastActive = s.int64(c++);
    p.created = s.int64(c++);
    return p;
}

// Binds every column but id, in kPlayerColumns order, from index 1.
void bindPlayer(SqliteStatement& s, const PlayerRow& p) {
    int i = 1;
    auto put = [&](const auto& v) { s.bind(i++, v); };
    put(p.type);
    put(p.name);
    put(p.firstName);
    put(p.lastName);
    put(p.email);
    put(p.avatar);
    put(p.country);
    put(p.socialName);
    put(p.coins);
    put(p.gems);
    put(p.lives);
    put(p.livesAnchor);
    put(p.exp);
    put(p.games);
    put(p.win);
    put(p.loses);
    put(p.removeAds);
    put(p.availableReward);
    put(p.botLevel);
    put(p.leagueId);
    put(p.leagueRank);
    put(p.leagueExp);
    put(p.previousLeagueRank);
    put(p.countryBonus);
    put(p.countryBonusHebdo);
    put(p.lastActive);
    put(p.created);
}

constexpr const char* kGameColumns =
    "id, session_id, player_id, state, score, exp, coins, gems, wrong, answered, time_used, bonus_uses, removed, "
    "last_poke, pending_question, pending_lang, pending_since, created";

GameRow readGame(const SqliteStatement& s) {
    GameRow g;
    int c = 0;
    g.id = s.int64(c++);
    g.sessionId = s.int64(c++);
    g.playerId = s.int64(c++);
    g.state = s.text(c++);
    g.score = s.int32(c++);
    g.exp = s.int32(c++);
    g.coins = s.int32(c++);
    g.gems = s.int32(c++);
    g.wrong = s.int32(c++);
    g.answered = s.int32(c++);
    g.timeUsed = s.int32(c++);
    g.bonusUses = s.int32(c++);
    g.removed = s.boolean(c++);
    g.lastPoke = s.optInt64(c++);
    g.pendingQuestion = s.optInt64(c++);
    g.pendingLang = s.text(c++);
    g.pendingSince = s.int64(c++);
    g.created = s.int64(c++);
    return g;
}

void bindGame(SqliteStatement& s, const GameRow& g) {
    int i = 1;
    auto put = [&](const auto& v) { s.bind(i++, v); };
    put(g.sessionId);
    put(g.playerId);
    put(g.state);
    put(g.score);
    put(g.exp);
    put(g.coins);
    put(g.gems);
    put(g.wrong);
    put(g.answered);
    put(g.timeUsed);
    put(g.bonusUses);
    put(g.removed);
    put(g.lastPoke);
    put(g.pendingQuestion);
    put(g.pendingLang);
    put(g.pendingSince);
    put(g.created);
}

SessionRow readSession(const SqliteStatement& s) {
    SessionRow r;
    r.id = s.int64(0);
    r.type = s.text(1);
    r.category = s.text(2);
    r.created = s.int64(3);
    r.lastMove = s.int64(4);
    r.finished = s.boolean(5);
    r.winner = s.optInt64(6);
    return r;
}

MessageRow readMessage(const SqliteStatement& s) {
    MessageRow m;
    m.id = s.int64(0);
    m.sessionId = s.int64(1);
    m.senderId = s.int64(2);
    m.receiverId = s.int64(3);
    m.text = s.text(4);
    m.date = s.int64(5);
    m.seen = s.boolean(6);
    return m;
}

std::vector<Id> ids(SqliteStatement& s) {
    std::vector<Id> out;
    while (s.step()) out.push_back(s.int64(0));
    return out;
}

} // namespace

using Lock = std::lock_guard<std::recursive_mutex>;

namespace {
// The store holds players' data: its files are for the server's own user only. SQLite gives
// the journal files the database file's mode.
std::string ownerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot make " + path + " private");
    for (const char* suffix : {"-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0600);  // when they exist
    return path;
}

// token_hash(text): the hash bearer values are stored under, for migrations of old rows.
void tokenHashFunction(sqlite3_context* ctx, int, sqlite3_value** args) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    if (!text) return sqlite3_result_null(ctx);
    const std::string hash = hashToken(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(args[0]))));
    sqlite3_result_text(ctx, hash.c_str(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
}
} // namespace

SqliteStore::SqliteStore(const std::string& path, Sync sync) : db_(std::make_unique<SqliteDatabase>(ownerOnly(path))) {
    sqlite3_create_function(db_->handle(), "token_hash", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, tokenHashFunction,
                            nullptr, nullptr);
    db_->exec("PRAGMA journal_mode=WAL");
    db_->exec(sync == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    db_->exec("PRAGMA foreign_keys=ON");
    migrate();
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::migrate() {
    Lock lock(mutex_);
    int current = schemaVersion();
    for (const auto& step : sqliteMigrations()) {
        if (step.version <= current) continue;
        db_->exec("BEGIN IMMEDIATE");
        try {
            db_->exec(step.sql);
            db_->exec(fmt::format("PRAGMA user_version={}", step.version));
            db_->exec("COMMIT");
        } catch (...) {
            db_->exec("ROLLBACK");
            throw;
        }
        current = step.version;
    }
}

int SqliteStore::schemaVersion() {
    Lock lock(mutex_);
    auto s = db_->prepare("PRAGMA user_version");
    return s.step() ? s.int32(0) : 0;
}

void SqliteStore::transaction(const std::function<void()>& fn) {
    Lock lock(mutex_);
    if (depth_ > 0) {  // nested: part of the outer transaction
        fn();
        return;
    }
    // Prepared once like any other statement: exec would parse these texts on every call.
    db_->prepare("BEGIN IMMEDIATE").run();
    ++depth_;
    try {
        fn();
        --depth_;
        db_->prepare("COMMIT").run();
    } catch (...) {
        --depth_;
        db_->prepare("ROLLBACK").run();
        throw;
    }
}

std::string SqliteStore::durability() {
    Lock lock(mutex_);
    auto j = db_->prepare("PRAGMA journal_mode");
    std::string mode = j.step() ? j.text(0) : "?";
    auto s = db_->prepare("PRAGMA synchronous");
    const int sync = s.step() ? s.int32(0) : -1;
    const char* names[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    return fmt::format("journal_mode={} synchronous={}", mode, sync >= 0 && sync <= 3 ? names[sync] : "?");
}

Id SqliteStore::insertPlayer(const PlayerRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(fmt::format("INSERT INTO players ({}) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                      std::string(kPlayerColumns).substr(4)));
    bindPlayer(s, row);
    s.run();
    return db_->lastInsertId();
}

void SqliteStore::updatePlayer(const PlayerRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "UPDATE players SET type=?, name=?, first_name=?, last_name=?, email=?, avatar=?, country_id=?, "
        "social_name=?, coins=?, gems=?, lives=?, lives_anchor=?, exp=?, games=?, win=?, loses=?, remove_ads=?, "
        "available_reward=?, bot_level=?, league_id=?, league_rank=?, league_exp=?, previous_league_rank=?, "
        "country_bonus=?, country_bonus_hebdo=?, last_active=?, created=? WHERE id=?");
    bindPlayer(s, row);
    s.bind(28, row.id);
    s.run();
}

std::optional<PlayerRow> SqliteStore::findPlayer(Id id) {
    Lock lock(mutex_);
    auto s = db_->prepare(fmt::format("SELECT {} FROM players WHERE id=?", kPlayerColumns));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readPlayer(s);
}

int SqliteStore::countPlayers() {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT COUNT(*) FROM players");
    return s.step() ? s.int32(0) : 0;
}

int SqliteStore::playersAhead(Id id, int exp) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT COUNT(*) FROM players WHERE exp >= ?1 AND (exp > ?1 OR id < ?2)");
    s.bind(1, exp).bind(2, id);
    return s.step() ? s.int32(0) : 0;
}

int SqliteStore::playersAheadIn(const std::string& country, Id id, int exp) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT COUNT(*) FROM players WHERE country_id = ?3 AND exp >= ?1 AND (exp > ?1 OR id < ?2)");
    s.bind(1, exp).bind(2, id).bind(3, country);
    return s.step() ? s.int32(0) : 0;
}

void SqliteStore::touchPlayer(Id id, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE players SET last_active=? WHERE id=?");
    s.bind(1, when).bind(2, id).run();
}

std::vector<Id> SqliteStore::activeHumans(Time since, Id except, int limit) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT id FROM players WHERE type<>'bot' AND last_active>=? AND id<>? ORDER BY last_active DESC LIMIT ?");
    s.bind(1, since).bind(2, except).bind(3, limit);
    return ids(s);
}

std::vector<Id> SqliteStore::botIds() {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT id FROM players WHERE type='bot' ORDER BY id");
    return ids(s);
}

void SqliteStore::addToken(const std::string& tokenHash, Id playerId, const std::string& kind) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT OR REPLACE INTO auth_tokens (token_hash, player_id, kind) VALUES (?,?,?)");
    s.bind(1, tokenHash).bind(2, playerId).bind(3, kind).run();
}

std::optional<Id> SqliteStore::playerForToken(const std::string& tokenHash) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT player_id FROM auth_tokens WHERE token_hash=?");
    s.bind(1, tokenHash);
    if (!s.step()) return std::nullopt;
    return s.int64(0);
}

void SqliteStore::insertIdentity(const IdentityRow& row, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO social_identities (token_hash, name, email, player_id, created, key_hash) VALUES (?,?,?,?,?,?)");
    s.bind(1, row.tokenHash).bind(2, row.name).bind(3, row.email).bind(4, row.playerId).bind(5, when);
    if (row.keyHash.empty()) s.bindNull(6);
    else s.bind(6, row.keyHash);
    s.run();
}

std::optional<IdentityRow> SqliteStore::findIdentity(const std::string& tokenHash) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT token_hash, name, email, player_id, key_hash FROM social_identities WHERE token_hash=?");
    s.bind(1, tokenHash);
    if (!s.step()) return std::nullopt;
    return IdentityRow{s.text(0), s.text(1), s.text(2), s.optInt64(3), s.isNull(4) ? std::string() : s.text(4)};
}

std::optional<IdentityRow> SqliteStore::linkedIdentityNamed(const std::string& name) {
    Lock lock(mutex_);
    // Identities the operator made (with a key) first: they are the ones that can be signed in to again.
    auto s = db_->prepare(
        "SELECT token_hash, name, email, player_id, key_hash FROM social_identities "
        "WHERE name=? COLLATE NOCASE AND player_id IS NOT NULL ORDER BY key_hash IS NULL, rowid LIMIT 1");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    return IdentityRow{s.text(0), s.text(1), s.text(2), s.optInt64(3), s.isNull(4) ? std::string() : s.text(4)};
}

void SqliteStore::grantAdministrator(Id playerId, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT OR IGNORE INTO administrators (player_id, granted) VALUES (?,?)");
    s.bind(1, playerId).bind(2, when).run();
}

bool SqliteStore::isAdministrator(Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT 1 FROM administrators WHERE player_id=?");
    s.bind(1, playerId);
    return s.step();
}

void SqliteStore::linkIdentity(const std::string& tokenHash, Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE social_identities SET player_id=? WHERE token_hash=?");
    s.bind(1, playerId).bind(2, tokenHash).run();
}

std::vector<BadgeRow> SqliteStore::badges(Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT badge_id, seen, available, percent FROM player_badges WHERE player_id=? ORDER BY rowid");
    s.bind(1, playerId);
    std::vector<BadgeRow> out;
    while (s.step()) out.push_back({s.text(0), s.boolean(1), s.boolean(2), s.int32(3)});
    return out;
}

std::vector<Id> SqliteStore::friendsOf(Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT friend_id FROM follows WHERE player_id=? ORDER BY created, rowid");
    s.bind(1, playerId);
    return ids(s);
}

bool SqliteStore::blockedEitherWay(Id a, Id b) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT 1 FROM blocks WHERE (player_id=? AND blocked_id=?) OR (player_id=? AND blocked_id=?) LIMIT 1");
    s.bind(1, a).bind(2, b).bind(3, b).bind(4, a);
    return s.step();
}

void SqliteStore::upsertDevice(const DeviceRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO devices (push_token_hash, player_id, device_type, language, os_version, app_version, updated) "
        "VALUES (?,?,?,?,?,?,?) ON CONFLICT(push_token_hash) DO UPDATE SET player_id=excluded.player_id, "
        "device_type=excluded.device_type, language=excluded.language, os_version=excluded.os_version, "
        "app_version=excluded.app_version, updated=excluded.updated");
    s.bind(1, row.pushTokenHash).bind(2, row.playerId).bind(3, row.deviceType).bind(4, row.language);
    s.bind(5, row.osVersion).bind(6, row.appVersion).bind(7, row.updated).run();
}

std::vector<DeviceRow> SqliteStore::devices(Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT player_id, push_token_hash, device_type, language, os_version, app_version, updated FROM devices "
        "WHERE player_id=? ORDER BY updated DESC");
    s.bind(1, playerId);
    std::vector<DeviceRow> out;
    while (s.step())
        out.push_back({s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.int64(6)});
    return out;
}

int SqliteStore::soloGamesSince(Id playerId, const std::string& category, Time since) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT COUNT(*) FROM games g JOIN sessions s ON s.id = g.session_id "
        "WHERE g.player_id=? AND s.type='SOLO' AND s.category=? AND s.created>=?");
    s.bind(1, playerId).bind(2, category).bind(3, since);
    return s.step() ? s.int32(0) : 0;
}

void SqliteStore::keepNewestDevices(Id playerId, int count) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "DELETE FROM devices WHERE player_id=? AND push_token_hash NOT IN "
        "(SELECT push_token_hash FROM devices WHERE player_id=? ORDER BY updated DESC, rowid DESC LIMIT ?)");
    s.bind(1, playerId).bind(2, playerId).bind(3, count).run();
}

void SqliteStore::putPushRegistration(const std::string& appInstanceHash, const std::string& tokenHash, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO push_registrations (app_instance_id, token_hash, created) VALUES (?,?,?) "
        "ON CONFLICT(app_instance_id) DO UPDATE SET token_hash=excluded.token_hash, created=excluded.created");
    s.bind(1, appInstanceHash).bind(2, tokenHash).bind(3, when).run();
}

bool SqliteStore::pushTokenKnown(const std::string& tokenHash) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT 1 FROM push_registrations WHERE token_hash=?");
    s.bind(1, tokenHash);
    return s.step();
}

Id SqliteStore::insertSession(const SessionRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO sessions (type, category, created, last_move, finished, winner) VALUES (?,?,?,?,?,?)");
    s.bind(1, row.type).bind(2, row.category).bind(3, row.created).bind(4, row.lastMove).bind(5, row.finished);
    s.bind(6, row.winner).run();
    return db_->lastInsertId();
}

void SqliteStore::updateSession(const SessionRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE sessions SET type=?, category=?, created=?, last_move=?, finished=?, winner=? WHERE id=?");
    s.bind(1, row.type).bind(2, row.category).bind(3, row.created).bind(4, row.lastMove).bind(5, row.finished);
    s.bind(6, row.winner).bind(7, row.id).run();
}

std::optional<SessionRow> SqliteStore::findSession(Id id) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT id, type, category, created, last_move, finished, winner FROM sessions WHERE id=?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readSession(s);
}

Id SqliteStore::insertGame(const GameRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(fmt::format("INSERT INTO games ({}) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                      std::string(kGameColumns).substr(4)));
    bindGame(s, row);
    s.run();
    return db_->lastInsertId();
}

void SqliteStore::updateGame(const GameRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "UPDATE games SET session_id=?, player_id=?, state=?, score=?, exp=?, coins=?, gems=?, wrong=?, answered=?, "
        "time_used=?, bonus_uses=?, removed=?, last_poke=?, pending_question=?, pending_lang=?, pending_since=?, "
        "created=? WHERE id=?");
    bindGame(s, row);
    s.bind(18, row.id);
    s.run();
}

std::optional<GameRow> SqliteStore::findGame(Id id) {
    Lock lock(mutex_);
    auto s = db_->prepare(fmt::format("SELECT {} FROM games WHERE id=?", kGameColumns));
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readGame(s);
}

std::vector<GameRow> SqliteStore::gamesOfSession(Id sessionId) {
    Lock lock(mutex_);
    auto s = db_->prepare(fmt::format("SELECT {} FROM games WHERE session_id=? ORDER BY id", kGameColumns));
    s.bind(1, sessionId);
    std::vector<GameRow> out;
    while (s.step()) out.push_back(readGame(s));
    return out;
}

std::vector<Id> SqliteStore::duelsOf(Id playerId) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT s.id FROM sessions s JOIN games g ON g.session_id=s.id WHERE g.player_id=? AND g.removed=0 "
        "AND s.type='MULTIPLAYER' ORDER BY s.last_move DESC, s.id DESC");
    s.bind(1, playerId);
    return ids(s);
}

std::vector<Id> SqliteStore::duelsAwaitingBots(Time before) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT s.id FROM sessions s JOIN games g ON g.session_id=s.id JOIN players p ON p.id=g.player_id "
        "WHERE s.finished=0 AND s.type='MULTIPLAYER' AND g.state='YOUR_TURN' AND p.type='bot' AND s.last_move<=? "
        "ORDER BY s.last_move");
    s.bind(1, before);
    return ids(s);
}

std::vector<Id> SqliteStore::duelsIdleSince(Time before) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT id FROM sessions WHERE finished=0 AND type='MULTIPLAYER' AND last_move<=? ORDER BY id");
    s.bind(1, before);
    return ids(s);
}

Id SqliteStore::insertAnswer(const AnswerRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO answers (game_id, question_id, correct, duration, response, lang, created) VALUES (?,?,?,?,?,?,?)");
    s.bind(1, row.gameId).bind(2, row.questionId).bind(3, row.correct).bind(4, row.duration).bind(5, row.response);
    s.bind(6, row.lang).bind(7, row.created).run();
    return db_->lastInsertId();
}

std::vector<AnswerRow> SqliteStore::answersOfGame(Id gameId) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT id, game_id, question_id, correct, duration, response, lang, created FROM answers WHERE game_id=? "
        "ORDER BY id");
    s.bind(1, gameId);
    std::vector<AnswerRow> out;
    while (s.step())
        out.push_back({s.int64(0), s.int64(1), s.int64(2), s.boolean(3), s.int32(4), s.text(5), s.text(6), s.int64(7)});
    return out;
}

Id SqliteStore::questionNumber(const std::string& textId) {
    Lock lock(mutex_);
    auto find = db_->prepare("SELECT id FROM question_numbers WHERE text_id=?");
    find.bind(1, textId);
    if (find.step()) return find.int64(0);
    auto ins = db_->prepare("INSERT INTO question_numbers (text_id) VALUES (?)");
    ins.bind(1, textId).run();
    return db_->lastInsertId();
}

void SqliteStore::markSeen(Id playerId, const std::string& category, Id questionId) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT OR IGNORE INTO seen_questions (player_id, category, question_id) VALUES (?,?,?)");
    s.bind(1, playerId).bind(2, category).bind(3, questionId).run();
}

std::set<Id> SqliteStore::seenIn(Id playerId, const std::string& category) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT question_id FROM seen_questions WHERE player_id=? AND category=?");
    s.bind(1, playerId).bind(2, category);
    std::set<Id> out;
    while (s.step()) out.insert(s.int64(0));
    return out;
}

void SqliteStore::clearSeen(Id playerId, const std::string& category) {
    Lock lock(mutex_);
    auto s = db_->prepare("DELETE FROM seen_questions WHERE player_id=? AND category=?");
    s.bind(1, playerId).bind(2, category).run();
}

void SqliteStore::recordStat(Id questionId, bool right) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO question_stats (question_id, asked, right_answers) VALUES (?,1,?) ON CONFLICT(question_id) "
        "DO UPDATE SET asked=asked+1, right_answers=right_answers+excluded.right_answers");
    s.bind(1, questionId).bind(2, right ? 1 : 0).run();
}

QuestionStat SqliteStore::stat(Id questionId) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT asked, right_answers FROM question_stats WHERE question_id=?");
    s.bind(1, questionId);
    if (!s.step()) return {};
    return {s.int32(0), s.int32(1)};
}

Id SqliteStore::insertMessage(const MessageRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO messages (session_id, sender_id, receiver_id, text, date, seen) VALUES (?,?,?,?,?,?)");
    s.bind(1, row.sessionId).bind(2, row.senderId).bind(3, row.receiverId).bind(4, row.text).bind(5, row.date);
    s.bind(6, row.seen).run();
    return db_->lastInsertId();
}

std::vector<MessageRow> SqliteStore::messagesOf(Id sessionId) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT id, session_id, sender_id, receiver_id, text, date, seen FROM messages WHERE session_id=? ORDER BY id");
    s.bind(1, sessionId);
    std::vector<MessageRow> out;
    while (s.step()) out.push_back(readMessage(s));
    return out;
}

std::optional<MessageRow> SqliteStore::findMessage(Id id) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT id, session_id, sender_id, receiver_id, text, date, seen FROM messages WHERE id=?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readMessage(s);
}

void SqliteStore::markMessageSeen(Id id) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE messages SET seen=1 WHERE id=?");
    s.bind(1, id).run();
}

void SqliteStore::insertEvent(Id playerId, const std::string& kind, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO events (player_id, kind, created) VALUES (?,?,?)");
    s.bind(1, playerId).bind(2, kind).bind(3, when).run();
}

int SqliteStore::countEvents(Id playerId, const std::string& kind) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT COUNT(*) FROM events WHERE player_id=? AND kind=?");
    s.bind(1, playerId).bind(2, kind);
    return s.step() ? s.int32(0) : 0;
}

} // namespace quizserver
