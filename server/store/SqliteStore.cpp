#include "server/store/SqliteStore.h"

#include "server/core/Tokens.h"
#include "server/store/Migrations.h"
#include "server/store/Sqlite.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

namespace quizserver {

namespace {

class SqliteRow : public SqlRow {
public:
    explicit SqliteRow(const SqliteStatement& s) : s_(s) {}
    std::int64_t int64(int column) const override { return s_.int64(column); }
    std::string text(int column) const override { return s_.text(column); }
    bool isNull(int column) const override { return s_.isNull(column); }

private:
    const SqliteStatement& s_;
};

}  // namespace

// The store's statements on the one connection, each prepared once and cached by its text.
class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(SqliteDatabase& db) : db_(db) {}

    int run(std::string_view sql, std::span<const SqlValue> args, const SqlRowFn& onRow) override {
        auto s = db_.prepare(sql);
        int i = 1;
        for (const auto& a : args) {
            switch (a.kind()) {
                case SqlValue::Kind::Null: s.bindNull(i); break;
                case SqlValue::Kind::Integer: s.bind(i, a.integer()); break;
                case SqlValue::Kind::Text: s.bind(i, a.text()); break;
            }
            ++i;
        }
        const SqliteRow row(s);
        while (s.step())
            if (onRow) onRow(row);
        return db_.changes();
    }

private:
    SqliteDatabase& db_;
};

// Checkpoints the WAL on its own thread and connection once a commit leaves kBackground
// frames in it. A checkpoint beside a busy writer may never catch up with the last frame, and
// SQLite only starts the WAL over from its beginning once everything in it was copied back: so
// past kInline frames the commit that sees them checkpoints itself, as SQLite's own automatic
// checkpoint would, which bounds the WAL (that one is mostly done by then: the thread copied
// the rest). Durability is the commits' own: a checkpoint only moves committed pages.
class SqliteCheckpointer {
public:
    static constexpr int kBackground = 1000;  // SQLite's automatic checkpoint threshold
    static constexpr int kInline = 8 * kBackground;

    SqliteCheckpointer(sqlite3* writer, const std::string& path, SqliteStore::Sync sync)
        : writer_(writer), db_(path) {
        db_.exec("PRAGMA journal_mode=WAL");  // opens the WAL here too (the database is in WAL mode already)
        // The checkpoint syncs the WAL before copying and the database after, as the writer's would.
        db_.exec(sync == SqliteStore::Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        thread_ = std::thread([this] { run(); });
        // Replaces SQLite's automatic checkpoint on the writer's connection.
        sqlite3_wal_hook(writer_, &SqliteCheckpointer::committed, this);
    }
    ~SqliteCheckpointer() {
        sqlite3_wal_hook(writer_, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

private:
    // After each commit on the writer's connection, under the store's lock, with the frames now
    // in the WAL.
    static int committed(void* self, sqlite3* db, const char* name, int frames) {
        auto& c = *static_cast<SqliteCheckpointer*>(self);
        if (frames < c.frames_.load()) c.nextAt_ = kBackground;  // the WAL started over
        c.frames_ = frames;
        if (frames >= kInline) {
            // Waits for a pass the thread is running: a checkpoint started beside it would find
            // the checkpoint lock taken and give up, and the WAL would go on growing for as long
            // as that pass runs (a starved thread on a busy machine).
            std::lock_guard<std::mutex> pass(c.pass_);
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (frames >= c.nextAt_.load() && !c.wanted_.exchange(true)) {
            std::lock_guard<std::mutex> lock(c.mutex_);
            c.wake_.notify_one();
        }
        return SQLITE_OK;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || wanted_.load(); });
            if (stop_) return;
            lock.unlock();
            // The next pass once kBackground more frames came: back-to-back passes would copy
            // a page written by every commit again each time.
            nextAt_ = frames_.load() + kBackground;
            // Busy (another process's checkpoint, say) is no failure: the next commit asks again.
            {
                std::lock_guard<std::mutex> pass(pass_);
                sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            wanted_ = false;
            lock.lock();
        }
    }

    sqlite3* writer_;
    SqliteDatabase db_;
    std::thread thread_;
    std::mutex mutex_;
    std::mutex pass_;  // held for a checkpoint, by the thread or by the commit past kInline
    std::condition_variable wake_;
    std::atomic<bool> wanted_{false};
    std::atomic<int> frames_{0};              // in the WAL after the last commit
    std::atomic<int> nextAt_{kBackground};    // frames at which the next pass is due
    bool stop_ = false;
};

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
}  // namespace

SqliteStore::SqliteStore(const std::string& path, Sync sync)
    : SqlStore({"CROSS JOIN", "LIKE", "name=? COLLATE NOCASE"}),
      db_(std::make_unique<SqliteDatabase>(ownerOnly(path))),
      connection_(std::make_unique<SqliteConnection>(*db_)) {
    sqlite3_create_function(db_->handle(), "token_hash", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            tokenHashFunction, nullptr, nullptr);
    db_->exec("PRAGMA journal_mode=WAL");
    db_->exec(sync == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    db_->exec("PRAGMA foreign_keys=ON");
    migrate();
    if (sqlite3_open_v2(path.c_str(), &watcher_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(watcher_, "PRAGMA data_version", -1, &dataVersion_, nullptr) != SQLITE_OK)
        dataVersion_ = nullptr;  // then commitCount() tells nothing
    checkpointer_ = std::make_unique<SqliteCheckpointer>(db_->handle(), path, sync);
}

SqliteStore::~SqliteStore() {
    checkpointer_.reset();
    sqlite3_finalize(dataVersion_);
    sqlite3_close(watcher_);
}

// Applies migrations numbered above the stored version in list order, each in its own transaction.
// With version 3 stored and steps 1 to 5 in the list, 4 and 5 run. If 5 fails, 4 stays committed
// and the next start resumes at 5. The list has to be in ascending order, since current rises as
// it goes and a lower step coming later would be skipped.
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

// A new database file reports 0, so migrations numbered from 1 up are all applied.
int SqliteStore::schemaVersion() {
    Lock lock(mutex_);
    auto s = db_->prepare("PRAGMA user_version");
    return s.step() ? s.int32(0) : 0;
}

void SqliteStore::transaction(const std::function<void()>& fn) {
    if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        fn();  // nested: part of the running transaction
        return;
    }
    Queued mine{&fn};
    std::unique_lock<std::mutex> lock(groupMutex_);
    queue_.push_back(&mine);
    if (leading_) {
        mine.wake.wait(lock, [&] { return mine.done || mine.lead; });
        if (mine.done) {
            if (mine.error) std::rethrow_exception(mine.error);
            return;
        }
    }
    // Leads: takes every transaction queued so far and runs them as one group on this thread,
    // then the next group if more queued meanwhile (a few times: its own caller waits), so that
    // the connection is not idle while a waiting thread wakes up to lead; then hands over.
    leading_ = true;
    for (int pass = 0; pass < kLeaderPasses && !queue_.empty(); ++pass) {
        std::vector<Queued*> group;
        group.swap(queue_);
        lock.unlock();
        runGroup(group);
        lock.lock();
        groups_.commits += 1;
        groups_.transactions += static_cast<std::int64_t>(group.size());
        for (auto* q : group) {
            q->done = true;
            if (q != &mine) q->wake.notify_one();
        }
    }
    if (queue_.empty()) {
        leading_ = false;
    } else {
        queue_.front()->lead = true;
        queue_.front()->wake.notify_one();
    }
    lock.unlock();
    if (mine.error) std::rethrow_exception(mine.error);
}

// Runs one transaction's function inside the group's transaction. Failed: its own writes are
// undone and the transaction is still open for the others. Lost: the whole transaction is
// rolled back (SQLite ends it itself after a full disk or an I/O error), so the work of those
// that ran before it is gone too.
SqliteStore::Outcome SqliteStore::runInGroup(SqliteDatabase& db, Queued& q, bool alone) {
    // Prepared once like any other statement: exec would parse these texts on every call.
    try {
        if (!alone) db.prepare("SAVEPOINT grouped").run();
        (*q.fn)();
        if (!alone) db.prepare("RELEASE grouped").run();
        return Outcome::Done;
    } catch (...) {
        q.error = std::current_exception();
    }
    if (sqlite3_get_autocommit(db.handle())) return Outcome::Lost;
    try {
        if (alone) {
            db.prepare("ROLLBACK").run();
            return Outcome::Lost;
        }
        db.prepare("ROLLBACK TO grouped").run();
        db.prepare("RELEASE grouped").run();
        return Outcome::Failed;
    } catch (...) {
        try {
            if (!sqlite3_get_autocommit(db.handle())) db.prepare("ROLLBACK").run();
        } catch (...) {
        }
        return Outcome::Lost;
    }
}

void SqliteStore::runGroup(std::vector<Queued*> group) noexcept {
    Lock lock(mutex_);
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const auto failAll = [](const std::vector<Queued*>& list, const std::exception_ptr& error) {
        for (auto* q : list)
            if (!q->error) q->error = error;
    };
    while (!group.empty()) {
        try {
            db_->prepare("BEGIN IMMEDIATE").run();
        } catch (...) {
            failAll(group, std::current_exception());
            break;
        }
        std::vector<Queued*> done;  // ran, and wait for the commit
        bool lost = false;
        for (size_t i = 0; i < group.size() && !lost; ++i) {
            switch (runInGroup(*db_, *group[i], group.size() == 1)) {
                case Outcome::Done: done.push_back(group[i]); break;
                case Outcome::Failed: break;
                case Outcome::Lost:
                    // Those before it run again in a new transaction, with those after it.
                    done.insert(done.end(), group.begin() + static_cast<std::ptrdiff_t>(i) + 1, group.end());
                    group = std::move(done);
                    done.clear();
                    lost = true;
                    break;
            }
        }
        if (lost) continue;
        try {
            db_->prepare("COMMIT").run();
        } catch (...) {
            failAll(done, std::current_exception());
            try {
                if (!sqlite3_get_autocommit(db_->handle())) db_->prepare("ROLLBACK").run();
            } catch (...) {
            }
        }
        break;
    }
    owner_.store(std::thread::id(), std::memory_order_relaxed);
}

int SqliteStore::waitingTransactions() {
    std::lock_guard<std::mutex> lock(groupMutex_);
    return static_cast<int>(queue_.size());
}

SqliteStore::Groups SqliteStore::groups() {
    std::lock_guard<std::mutex> lock(groupMutex_);
    return groups_;
}

// Asks the connection what is in force instead of repeating what was requested, for example
// "journal_mode=wal synchronous=FULL".
std::string SqliteStore::durability() {
    Lock lock(mutex_);
    auto j = db_->prepare("PRAGMA journal_mode");
    std::string mode = j.step() ? j.text(0) : "?";
    auto s = db_->prepare("PRAGMA synchronous");
    const int sync = s.step() ? s.int32(0) : -1;
    const char* names[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
    return fmt::format("journal_mode={} synchronous={}", mode, sync >= 0 && sync <= 3 ? names[sync] : "?");
}

SqlConnection& SqliteStore::acquire() {
    mutex_.lock();
    return *connection_;
}

void SqliteStore::release(SqlConnection&) noexcept { mutex_.unlock(); }

std::int64_t SqliteStore::writeCount() {
    Lock lock(mutex_);
    return countWrites();
}

std::optional<std::int64_t> SqliteStore::commitCount() {
    std::lock_guard<std::mutex> lock(watcherMutex_);
    if (!dataVersion_) return std::nullopt;
    // A read of the WAL index in shared memory. Busy (only while a crashed writer's WAL is
    // recovered): no answer rather than a wait.
    std::optional<std::int64_t> version;
    if (sqlite3_step(dataVersion_) == SQLITE_ROW) version = sqlite3_column_int64(dataVersion_, 0);
    sqlite3_reset(dataVersion_);
    return version;
}

std::int64_t SqliteStore::countWrites() {
    // Our own writes, plus commits of other connections to the same file; both only grow.
    auto s = db_->prepare("PRAGMA data_version");
    const std::int64_t others = s.step() ? s.int64(0) : 0;
    return sqlite3_total_changes64(db_->handle()) + others;
}

}  // namespace quizserver
