#pragma once
// The default store: one SQLite database in WAL mode. Calls are serialised on one connection;
// a transaction holds the connection for its whole run. The WAL is copied back into the
// database (checkpointed) by a thread of its own, on a connection of its own, so that a commit
// never waits for a checkpoint's copies and syncs while every other call waits for it.
#include "server/store/SqlStore.h"

#include <memory>
#include <mutex>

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

protected:
    SqlConnection& acquire() override;
    void release(SqlConnection& connection) noexcept override;

private:
    void migrate();

    std::int64_t countWrites();  // the store held

    std::unique_ptr<SqliteDatabase> db_;
    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<SqliteCheckpointer> checkpointer_;  // stopped before the connection closes
    std::recursive_mutex mutex_;
    int depth_ = 0;
    // A connection of its own that only reads the file's data version: every commit to the
    // file, ours included, changes it, and reading it never waits for the store's calls.
    std::mutex watcherMutex_;
    sqlite3* watcher_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
};

}  // namespace quizserver
