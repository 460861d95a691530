#pragma once
// The default store: one SQLite database in WAL mode. Calls are serialised on one connection;
// a transaction holds the connection for its whole run. Transactions that queue while another
// runs are committed together (group commit): the thread that leads a group runs their
// functions one after the other (so a function must not wait for another caller), each in a
// savepoint of its own, so one that fails rolls back alone, and every caller returns once the
// shared commit is done; pages that several of them write (a table's last leaf, an index's) go
// to the WAL once. The WAL is copied back into the database (checkpointed) by a thread of its
// own, on a connection of its own, so that a commit never waits for a checkpoint's copies and
// syncs while every other call waits.
#include "server/store/SqlStore.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quizserver {

class SqliteDatabase;
class SqliteConnection;
class SqliteCheckpointer;

class SqliteStore : public SqlStore {
public:
    enum class Sync { Normal, Full };
    explicit SqliteStore(const std::string& path, Sync sync = Sync::Normal);
    // Must be defined where SqliteDatabase is complete: unique_ptr deletes it there, and
    // defaulting the destructor in this header would not compile for includers.
    ~SqliteStore() override;

    int schemaVersion() override;

    void transaction(const std::function<void()>& fn) override;
    std::string durability() override;
    // One process owns an SQLite store.
    bool exclusively(const std::string&, const std::function<void()>& fn) override {
        fn();
        return true;
    }
    std::int64_t writeCount() override;
    std::optional<std::int64_t> commitCount() override;

    // Transactions waiting for the running group to end (they make the next group).
    int waitingTransactions();
    // Commits, and the transactions they carried, since the store opened.
    struct Groups {
        std::int64_t commits = 0;
        std::int64_t transactions = 0;
    };
    Groups groups();

protected:
    SqlConnection& acquire() override;
    void release(SqlConnection& connection) noexcept override;

private:
    // A transaction waiting for its group's commit.
    struct Queued {
        explicit Queued(const std::function<void()>* f) : fn(f) {}
        const std::function<void()>* fn;
        std::exception_ptr error;
        bool done = false;
        bool lead = false;  // runs the next group
        std::condition_variable wake;
    };
    static constexpr int kLeaderPasses = 4;
    enum class Outcome { Done, Failed, Lost };

    void migrate();
    void runGroup(std::vector<Queued*> group) noexcept;  // on the leader's thread
    static Outcome runInGroup(SqliteDatabase& db, Queued& q, bool alone);

    std::int64_t countWrites();  // the store held

    std::unique_ptr<SqliteDatabase> db_;
    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<SqliteCheckpointer> checkpointer_;  // stopped before the connection closes
    std::recursive_mutex mutex_;
    // The thread running a group holds mutex_ for all of it; a transaction started inside one
    // of the group's functions is part of it.
    std::atomic<std::thread::id> owner_{};
    std::mutex groupMutex_;
    std::vector<Queued*> queue_;
    bool leading_ = false;
    Groups groups_;  // groupMutex_
    // A connection of its own that only reads the file's data version: every commit to the
    // file, ours included, changes it, and reading it never waits for the store's calls.
    std::mutex watcherMutex_;
    sqlite3* watcher_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
};

}  // namespace quizserver
