#pragma once
// Thin RAII wrapper over the SQLite C API, used only inside the SQLite store.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quizserver {

class SqliteDatabase;

// A prepared statement, borrowed from the database's cache and given back (reset) when it
// goes out of scope, so each SQL text is parsed once.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& owner, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    SqliteStatement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    SqliteStatement& bind(int index, std::string_view value);
    // Without this overload a string literal would pick bind(int, bool), as pointer to bool is a
    // standard conversion and beats string_view.
    SqliteStatement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    SqliteStatement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    SqliteStatement& bind(int index, const std::optional<std::string>& value);
    SqliteStatement& bind(int index, const std::optional<std::int64_t>& value);
    SqliteStatement& bindNull(int index);

    // True while a row is available.
    bool step();
    void run() {
        while (step()) {}
    }
    void reset();

    std::int64_t int64(int column) const;
    int int32(int column) const { return static_cast<int>(int64(column)); }
    bool boolean(int column) const { return int64(column) != 0; }
    std::string text(int column) const;
    std::optional<std::string> optText(int column) const;
    std::optional<std::int64_t> optInt64(int column) const;
    bool isNull(int column) const;

private:
    SqliteDatabase& owner_;
    sqlite3* db_;
    // An owned copy, as it is the cache key on return and the caller's view may be gone by then.
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection. Not for concurrent use: its owner serialises the calls (SqliteStore holds its
// lock around each), so SQLite's own per-call mutex is left out.
class SqliteDatabase {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql) { return SqliteStatement(*this, sql); }
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() { return db_; }

private:
    friend class SqliteStatement;
    sqlite3_stmt* borrow(const std::string& sql);
    void giveBack(const std::string& sql, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    // Guards cache_ alone, not the use of statements or db_.
    std::mutex cacheMutex_;
    // A list per SQL text, because the same text can be in use more than once at a time.
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> cache_;
};

}  // namespace quizserver
