/*
 * Runs SQL on one SQLite connection and keeps its prepared statements for reuse. Building a
 * SqliteStatement takes an idle statement for that exact text from the database's cache or
 * prepares a new one; the caller binds, steps and reads columns, and the destructor wipes the
 * statement and puts it back. SQLite failures in opening, preparing, binding, stepping and exec
 * become std::runtime_error. Statements must be gone before their database is destroyed.
 */
#include "server/store/Sqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace quizserver {

namespace {
// Reads the connection's latest error, so call it before any other SQLite call replaces the
// message.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

// Members are initialised in declaration order, and borrow reads sql_, so sql_ must stay declared
// before stmt_.
SqliteStatement::SqliteStatement(SqliteDatabase& owner, std::string_view sql)
    : owner_(owner), db_(owner.handle()), sql_(sql), stmt_(owner.borrow(sql_)) {}

// Reset ends a half-read query, which would otherwise keep its read lock; clearing stops the next
// borrower from inheriting old values.
SqliteStatement::~SqliteStatement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    owner_.giveBack(sql_, stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers may bind temporaries.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::string>& value) {
    return value ? bind(index, std::string_view(*value)) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::int64_t>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    // The byte count keeps text with embedded zero bytes whole. SQL NULL reads as an empty string;
    // optText tells them apart.
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

std::optional<std::string> SqliteStatement::optText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> SqliteStatement::optInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return int64(column);
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // SQLite's memory statistics take a global mutex on every allocation; nothing reads them.
    // Only possible before the library's first use, so a later call is refused, harmlessly.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
    // No mutex of SQLite's own: the owner serialises every call on a connection.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is copied before
        // the close, and the close is needed here because a throwing constructor gets no
        // destructor call.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    // Wait up to 5000 ms for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase() {
    // Finalize first: sqlite3_close refuses to close a connection that still has statements.
    for (auto& [sql, list] : cache_)
        for (auto* stmt : list) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteDatabase::borrow(const std::string& sql) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = cache_.find(sql);
        // The list is empty while its statements are lent out, so two live uses of one text get
        // two separate statements.
        if (it != cache_.end() && !it->second.empty()) {
            sqlite3_stmt* stmt = it->second.back();
            it->second.pop_back();
            return stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    // Kept for the connection's life: persistent statements stay out of SQLite's lookaside memory.
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        fail(db_, "prepare");
    return stmt;
}

void SqliteDatabase::giveBack(const std::string& sql, sqlite3_stmt* stmt) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    cache_[sql].push_back(stmt);
}

void SqliteDatabase::exec(std::string_view sql) {
    char* err = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        // SQLite allocated the message, so it is freed with sqlite3_free once copied.
        sqlite3_free(err);
        throw std::runtime_error("sql: " + msg);
    }
}

std::int64_t SqliteDatabase::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
// Reflects the latest insert, update or delete, so read it before running another.
int SqliteDatabase::changes() const { return sqlite3_changes(db_); }

}  // namespace quizserver
