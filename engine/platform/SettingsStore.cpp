/*
 * Keeps named settings in one SQLite table, reached through four statements prepared once at
 * opening. SettingsStore::open makes the folder and files owner-only, then Impl::open configures,
 * checks and prepares the database; a file judged damaged is moved aside and the whole sequence
 * runs once more on a new one. From then on a read or write borrows a shared statement through
 * Use, binds what it needs, steps it once and lets Use reset it. The const reads step shared
 * statements too, so calls must not overlap.
 */
#include "engine/platform/SettingsStore.h"

#include <limits>
#include <system_error>

#include <sqlite3.h>

#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Statement {
    sqlite3_stmt* stmt = nullptr;
};

// Resets the statement however the caller leaves, so the next use starts clean.
struct Use {
    sqlite3_stmt* stmt;
    explicit Use(const Statement& s) : stmt(s.stmt) {}
    ~Use() {
        sqlite3_reset(stmt);
        // The key and text were bound without a copy, so this drops pointers into buffers the
        // caller may free next.
        sqlite3_clear_bindings(stmt);
    }
};

// Decides whether a failed open justifies replacing the file. Codes left out, such as SQLITE_BUSY
// or SQLITE_FULL, say nothing against the content, so the player's settings stay where they are.
bool damaged(int code) {
    // The low byte is the primary code: an extended 526 (SQLITE_CANTOPEN_ISDIR) becomes 14,
    // SQLITE_CANTOPEN.
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_ERROR:  // a foreign schema under our table name
            return true;
        default: return false;
    }
}

}  // namespace

// Owns the connection and its statements. It may be destroyed after a partly failed open, so any
// of these pointers can still be null.
struct SettingsStore::Impl {
    fs::path path;
    sqlite3* db = nullptr;
    Statement get, put, erase, eraseAll;

    ~Impl() {
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is left.
        // Finalizing a null statement does nothing.
        for (Statement* s : {&get, &put, &erase, &eraseAll}) sqlite3_finalize(s->stmt);
        if (db) sqlite3_close(db);
    }

    // Returns SQLITE_OK, or the code of the first step that failed (with `why` filled).
    int open(std::string& why) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite normally hands back a connection even when opening fails, and it carries the
            // fuller message; the destructor closes it.
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            return rc;
        }
        // Another connection's lock is waited for up to 2000 ms before a call fails with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_extended_result_codes(db, 0);
        // FULL: with WAL this syncs on every commit, so a write is on disk when the call returns.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
            if ((rc = exec(sql, why)) != SQLITE_OK) return rc;
        }
        // Runs before the table is created, so a file that fails the check gets no schema change
        // from us.
        if ((rc = check(why)) != SQLITE_OK) return rc;
        // `value` has no declared type, so SQLite stores integers and texts as bound. The getters
        // rely on this: the text "12" stays text and does not turn into the integer 12.
        if ((rc = exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", why)) !=
            SQLITE_OK)
            return rc;
        // Preparing also tests the schema. IF NOT EXISTS accepts a `prefs` table of another shape,
        // but a missing column, or a `key` without a unique constraint for ON CONFLICT, fails here
        // with SQLITE_ERROR. The chain stops at the first nonzero code.
        if ((rc = prepare(get, "SELECT value FROM prefs WHERE key = ?1", why)) ||
            (rc = prepare(put,
                          "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                          why)) ||
            (rc = prepare(erase, "DELETE FROM prefs WHERE key = ?1", why)) ||
            (rc = prepare(eraseAll, "DELETE FROM prefs", why)))
            return rc;
        return SQLITE_OK;
    }

    int exec(const char* sql, std::string& why) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        // Copied into `why` before the message, which SQLite allocated, is freed.
        if (rc != SQLITE_OK) why = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return rc;
    }

    // A sound database answers with the single row "ok"; otherwise rows describe problems, and the
    // first is enough to report SQLITE_CORRUPT. That code is set here because the step itself
    // succeeded.
    int check(std::string& why) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                std::string result = text ? text : "";
                rc = result == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
                if (rc != SQLITE_OK) why = "integrity check: " + result;
            } else {
                why = sqlite3_errmsg(db);
            }
        } else {
            why = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    int prepare(Statement& s, const char* sql, std::string& why) {
        // The persistent flag tells SQLite the statement will be kept and reused for a long time.
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
        if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
        return rc;
    }

    // Call it while the caller's Use is alive and before any other SQLite call, since
    // sqlite3_errmsg describes the connection's latest failure.
    void reportWrite(int rc, std::string_view what, std::string_view key) const {
        // The key only: values may be personal.
        Log::error("settings: cannot {} \"{}\" in {}: {}", what, key, path.string(),
                   rc == SQLITE_OK ? "unknown error" : sqlite3_errmsg(db));
    }

    // SQLITE_STATIC means no copy: the key's buffer must outlive the step. The explicit length
    // lets a view without a terminating zero work.
    void bindKey(sqlite3_stmt* stmt, std::string_view key) const {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
};

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dataDir) {
    std::error_code ec;
    std::string why;
    if (!detail::ownerOnlyFolder(dataDir, why)) {
        Log::error("settings: cannot create {}: {}", dataDir.string(), why);
        return nullptr;
    }
    const fs::path file = dataDir / fileName;
    // The second pass exists only for the fresh file; if that fails as well, opening gives up and
    // sets nothing more aside.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // SQLite gives its -wal and -shm files the mode of the database: made owner-only before
        // SQLite opens it, all three are.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // Only the database is created when missing, and SQLite takes an empty file as an
            // empty database. The -wal and -shm files are adjusted only if they exist.
            if (!detail::ownerOnlyFile(file.string() + suffix, *suffix == '\0', why)) {
                Log::error("settings: cannot make {}{} owner-only: {}", file.string(), suffix, why);
                return nullptr;
            }
        }
        auto impl = std::make_unique<Impl>();
        impl->path = file;
        why.clear();
        const int rc = impl->open(why);
        if (rc == SQLITE_OK) return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
        impl.reset();  // closes the connection before the files move

        const bool present = fs::exists(fs::symlink_status(file, ec));
        // A locked database, for example, ends here with its file untouched.
        if (attempt > 0 || !present || !damaged(rc)) {
            Log::error("settings: cannot open {}: {}", file.string(), why);
            return nullptr;
        }
        const fs::path aside = detail::moveAside(file);
        if (aside.empty()) {
            Log::error("settings: {} is unreadable ({}) and cannot be set aside; settings are not kept", file.string(),
                       why);
            return nullptr;
        }
        // Its journal belongs to the damaged file, not to the fresh one.
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = file.string() + suffix;
            // SQLite finds these by name, so the suffix follows the new name: settings.db-wal
            // becomes settings.db.corrupt-20261223T061000Z-wal and still matches its database.
            if (fs::exists(side, ec)) fs::rename(side, aside.string() + suffix, ec);
        }
        Log::error("settings: {} is unreadable ({}); set aside as {}, starting a fresh store", file.string(), why,
                   aside.string());
    }
    return nullptr;
}

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
SettingsStore::~SettingsStore() = default;

const fs::path& SettingsStore::path() const { return impl_->path; }

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    Use use(impl_->get);
    impl_->bindKey(use.stmt, key);
    // The type is tested before reading because sqlite3_column_int64 would convert a text, giving
    // a number instead of the default.
    if (sqlite3_step(use.stmt) != SQLITE_ROW || sqlite3_column_type(use.stmt, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 value = sqlite3_column_int64(use.stmt, 0);
    // SQLite integers have 64 bits: a stored 3000000000 exceeds a 32-bit int and reads as the
    // default, not as a wrapped number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(value);
}

void SettingsStore::setInt(std::string_view key, int value) {
    Use use(impl_->put);
    impl_->bindKey(use.stmt, key);
    sqlite3_bind_int64(use.stmt, 2, value);
    if (int rc = sqlite3_step(use.stmt); rc != SQLITE_DONE) impl_->reportWrite(rc, "write", key);
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    Use use(impl_->get);
    impl_->bindKey(use.stmt, key);
    if (sqlite3_step(use.stmt) != SQLITE_ROW || sqlite3_column_type(use.stmt, 0) != SQLITE_TEXT)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
    // The text belongs to the statement until its reset. The returned string is built before Use
    // is destroyed, and the byte count keeps embedded zeros.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(use.stmt, 0)));
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    Use use(impl_->put);
    impl_->bindKey(use.stmt, key);
    sqlite3_bind_text(use.stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    // A failed write is only logged; the caller gets no result, and the previous value stays
    // stored.
    if (int rc = sqlite3_step(use.stmt); rc != SQLITE_DONE) impl_->reportWrite(rc, "write", key);
}

// Ignores the value's type, so a key holding text is present here while getInt still gives its
// default.
bool SettingsStore::hasKey(std::string_view key) const {
    Use use(impl_->get);
    impl_->bindKey(use.stmt, key);
    return sqlite3_step(use.stmt) == SQLITE_ROW;
}

void SettingsStore::deleteKey(std::string_view key) {
    Use use(impl_->erase);
    impl_->bindKey(use.stmt, key);
    // Deleting an absent key also ends in SQLITE_DONE, so it is not an error.
    if (int rc = sqlite3_step(use.stmt); rc != SQLITE_DONE) impl_->reportWrite(rc, "delete", key);
}

void SettingsStore::deleteAll() {
    Use use(impl_->eraseAll);
    // The "*" only fills the key's place in the log line.
    if (int rc = sqlite3_step(use.stmt); rc != SQLITE_DONE) impl_->reportWrite(rc, "delete", "*");
}

}  // namespace engine
