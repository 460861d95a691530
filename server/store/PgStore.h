#pragma once
// The store on PostgreSQL, for several server processes sharing one database. Routes call it
// from every worker at once: each call takes a connection of the pool, a transaction keeps one
// for its whole run. Transactions are REPEATABLE READ: a rule that reads and then writes the
// row it checked (a balance, a claim, an answer) cannot be raced by another process; the
// database refuses the later of two transactions writing one row and the store runs it again
// from the start. (SERIALIZABLE also refused unrelated transactions by the hundred under load
// and ran out of predicate locks.)
#include "server/store/SqlStore.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quizserver {

class PgConnection;

class PgStore : public SqlStore {
public:
    // `url`: a libpq connection string or postgresql:// URL. `connections`: the pool size,
    // at least the number of threads that call the store at once.
    PgStore(const std::string& url, int connections);
    ~PgStore() override;

    int schemaVersion() override;

    void transaction(const std::function<void()>& fn) override;
    std::string durability() override;
    bool exclusively(const std::string& job, const std::function<void()>& fn) override;
    // LISTEN/NOTIFY: a note is sent with the pool's connections and comes to the other
    // processes on a connection of their own that listens.
    bool shared() const override { return true; }
    void broadcast(const std::string& note) override;
    void onBroadcast(std::function<void(const std::string&)> handler) override;
    std::int64_t writeCount() override;

    // Runs one statement on a connection of its own (tests and tools: a schema, a database).
    static void execute(const std::string& url, const std::string& sql);

    // Transactions run, and those of them run again after a conflict, since this store started.
    std::int64_t transactions() const { return transactions_.load(); }
    std::int64_t retries() const { return retries_.load(); }

protected:
    SqlConnection& acquire() override;
    void release(SqlConnection& connection) noexcept override;

private:
    void migrate();
    PgConnection& take();
    void giveBack(PgConnection& c) noexcept;

    std::string url_;
    std::vector<std::unique_ptr<PgConnection>> all_;
    std::vector<PgConnection*> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::atomic<std::int64_t> writes_{0};
    std::atomic<std::int64_t> retries_{0};
    std::atomic<std::int64_t> transactions_{0};

    void listenOn(PgConnection& c);
    std::mutex handlerMutex_;
    std::function<void(const std::string&)> handler_;
    std::atomic<bool> stopping_{false};
    int wake_ = -1;  // an eventfd that ends the listener's wait when the store closes
    std::thread listener_;
};

}  // namespace quizserver
