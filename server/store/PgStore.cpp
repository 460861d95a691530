#include "server/store/PgStore.h"

#include "server/store/Migrations.h"

#include <libpq-fe.h>

#include <fmt/core.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace quizserver {

namespace {

constexpr unsigned kInt8Oid = 20;
// Any fixed number: the advisory lock every process takes while it migrates.
constexpr long long kMigrationLock = 0x717569'7a'6d6967LL;
constexpr int kMaxAttempts = 50;

class PgError : public std::runtime_error {
public:
    PgError(const std::string& what, std::string state) : std::runtime_error(what), state_(std::move(state)) {}
    const std::string& state() const { return state_; }
    // The transaction lost a race with another one and may simply run again.
    bool retryable() const { return state_ == "40001" || state_ == "40P01"; }

private:
    std::string state_;
};

struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

class PgRow : public SqlRow {
public:
    PgRow(PGresult* r, int row) : r_(r), row_(row) {}
    std::int64_t int64(int column) const override {
        const char* v = PQgetvalue(r_, row_, column);
        if (v[0] == 't' && v[1] == 0) return 1;  // a boolean expression
        if (v[0] == 'f' && v[1] == 0) return 0;
        return std::strtoll(v, nullptr, 10);
    }
    std::string text(int column) const override {
        return std::string(PQgetvalue(r_, row_, column), static_cast<size_t>(PQgetlength(r_, row_, column)));
    }
    bool isNull(int column) const override { return PQgetisnull(r_, row_, column) != 0; }

private:
    PGresult* r_;
    int row_;
};

// `?` placeholders become `$1`, `$2`… (outside quoted text).
std::string numbered(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    char quote = 0;
    for (char ch : sql) {
        if (quote) {
            if (ch == quote) quote = 0;
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

// One libpq connection with its prepared statements, each prepared once by its text.
class PgConnection : public SqlConnection {
public:
    explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw std::runtime_error("cannot connect to PostgreSQL: " + msg);
        }
        execSimple("SET client_min_messages = warning");
    }
    ~PgConnection() override { PQfinish(conn_); }

    void execSimple(const std::string& sql) {
        if (const char* begin = std::exchange(pendingBegin_, nullptr)) execSimple(begin);
        Result res(PQexec(conn_, sql.c_str()));
        check(res.r, sql);
    }

    int run(std::string_view sql, std::span<const SqlValue> args, const SqlRowFn& onRow) override {
        const std::string key(sql);
        auto it = prepared_.find(key);
        const bool known = it != prepared_.end();
        std::vector<std::string> texts(args.size());
        std::vector<const char*> values(args.size());
        std::vector<int> lengths(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            switch (args[i].kind()) {
                case SqlValue::Kind::Null: values[i] = nullptr; break;
                case SqlValue::Kind::Integer:
                    texts[i] = std::to_string(args[i].integer());
                    values[i] = texts[i].c_str();
                    break;
                case SqlValue::Kind::Text:
                    texts[i] = std::string(args[i].text());
                    values[i] = texts[i].c_str();
                    break;
            }
            lengths[i] = values[i] ? static_cast<int>(texts[i].size()) : 0;
        }
        // A read the transaction already made, with the same arguments, has the same rows.
        const bool read = known ? it->second.read : plainRead(key);
        std::string readKey;
        if (inTransaction_ && read) {
            readKey = key;
            for (size_t i = 0; i < args.size(); ++i) {
                readKey += values[i] ? '\x1f' : '\x1e';  // a null differs from every text
                readKey += texts[i];
            }
            if (const auto r = reads_.find(readKey); r != reads_.end()) return rowsOf(r->second.get(), onRow);
        } else if (inTransaction_) {
            reads_.clear();  // a write (or anything else) may change what the reads see
        }
        const std::string name = known ? it->second.name : "s" + std::to_string(prepared_.size());
        std::vector<unsigned> types;
        if (!known)
            for (const auto& a : args) types.push_back(a.kind() == SqlValue::Kind::Integer ? kInt8Oid : 0);
        Owned res(pendingBegin_ ? beginWith(key, name, known, types, values, lengths)
                                : prepareAndRun(key, name, known, types, values, lengths),
                  PQclear);
        if (!known) prepared_.emplace(key, Prepared{name, read});
        check(res.get(), key);
        const int changed = rowsOf(res.get(), onRow);
        if (!readKey.empty()) reads_.emplace(std::move(readKey), std::move(res));
        return changed;
    }

    // A transaction's BEGIN waits to go out with its first statement, in one write (one round
    // trip fewer); a transaction that runs no statement sends neither BEGIN nor its end.
    void beginWithFirstStatement(const char* begin) {
        pendingBegin_ = begin;
        inTransaction_ = true;
    }
    // Ends the transaction's bookkeeping: whether a BEGIN went out (and so COMMIT or ROLLBACK
    // must follow).
    bool begun() {
        inTransaction_ = false;
        reads_.clear();
        return std::exchange(pendingBegin_, nullptr) == nullptr;
    }

    PGconn* handle() { return conn_; }
    void reconnect() {
        PQreset(conn_);
        prepared_.clear();
    }

    // The current transaction is over and broken (a failed COMMIT, a lost connection): start
    // clean next time.
    void resetIfBroken() {
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQreset(conn_);
            prepared_.clear();
        }
    }

private:
    using Owned = std::unique_ptr<PGresult, void (*)(PGresult*)>;

    // Reads are answered again from the transaction's memo: plain SELECTs, without the
    // functions that act (advisory locks, notifications).
    static bool plainRead(const std::string& sql) {
        return sql.rfind("SELECT ", 0) == 0 && sql.find("pg_") == std::string::npos;
    }

    static int rowsOf(PGresult* r, const SqlRowFn& onRow) {
        if (onRow) {
            const int rows = PQntuples(r);
            for (int i = 0; i < rows; ++i) onRow(PgRow(r, i));
        }
        const char* changed = PQcmdTuples(r);
        return changed && *changed ? std::atoi(changed) : 0;
    }

    PGresult* prepareAndRun(const std::string& key, const std::string& name, bool known,
                            const std::vector<unsigned>& types, const std::vector<const char*>& values,
                            const std::vector<int>& lengths) {
        if (!known) {
            Result res(PQprepare(conn_, name.c_str(), numbered(key).c_str(), static_cast<int>(types.size()),
                                 types.empty() ? nullptr : types.data()));
            check(res.r, key);
        }
        return PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                              nullptr, 0);
    }

    // BEGIN, the statement's preparation when new, and the statement, sent as one pipeline and
    // read back in order. Returns the statement's result; an earlier failure is thrown.
    PGresult* beginWith(const std::string& key, const std::string& name, bool known,
                        const std::vector<unsigned>& types, const std::vector<const char*>& values,
                        const std::vector<int>& lengths) {
        const char* begin = std::exchange(pendingBegin_, nullptr);
        if (!PQenterPipelineMode(conn_)) {
            execSimple(begin);
            return prepareAndRun(key, name, known, types, values, lengths);
        }
        bool sent = PQsendQueryParams(conn_, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (sent && !known)
            sent = PQsendPrepare(conn_, name.c_str(), numbered(key).c_str(), static_cast<int>(types.size()),
                                 types.empty() ? nullptr : types.data()) == 1;
        sent = sent && PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                           lengths.data(), nullptr, 0) == 1;
        sent = sent && PQpipelineSync(conn_) == 1;
        // One result for each query sent, each followed by a null, then the sync's.
        std::vector<Owned> results;
        const size_t expected = known ? 2 : 3;
        if (sent) {
            while (results.size() < expected) {
                PGresult* r = PQgetResult(conn_);
                if (!r) break;
                results.emplace_back(r, PQclear);
                while (PGresult* more = PQgetResult(conn_)) PQclear(more);
            }
            if (PGresult* sync = PQgetResult(conn_)) PQclear(sync);
        }
        PQexitPipelineMode(conn_);
        if (!sent || results.size() != expected)
            throw PgError(fmt::format("sql: {} (BEGIN with {})", PQerrorMessage(conn_), key.substr(0, 120)), "");
        // The first failure is the one to report (the queries after it were skipped).
        for (size_t i = 0; i + 1 < results.size(); ++i)
            if (PQresultStatus(results[i].get()) != PGRES_COMMAND_OK) check(results[i].get(), key);
        return results.back().release();
    }

    void check(PGresult* r, const std::string& sql) {
        const auto status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        throw PgError(fmt::format("sql: {} ({})", PQerrorMessage(conn_), sql.substr(0, 120)), state ? state : "");
    }

    struct Prepared {
        std::string name;
        bool read;
    };
    PGconn* conn_;
    std::unordered_map<std::string, Prepared> prepared_;
    const char* pendingBegin_ = nullptr;
    // Within a transaction (REPEATABLE READ: one snapshot for all its statements), the reads
    // made since its last write, by statement and arguments.
    bool inTransaction_ = false;
    std::unordered_map<std::string, Owned> reads_;
};

namespace {
// The transaction running on this thread, if any, and the store it belongs to.
struct Current {
    const PgStore* store = nullptr;
    PgConnection* connection = nullptr;
};
thread_local Current current;
}  // namespace

PgStore::PgStore(const std::string& url, int connections)
    : SqlStore({"JOIN", "ILIKE", "lower(name)=lower(?)"}), url_(url) {
    for (int i = 0; i < std::max(1, connections); ++i) {
        all_.push_back(std::make_unique<PgConnection>(url_));
        idle_.push_back(all_.back().get());
    }
    migrate();
}

PgStore::~PgStore() {
    stopping_ = true;
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
    }
    if (listener_.joinable()) listener_.join();
    if (wake_ >= 0) ::close(wake_);
}

namespace {
constexpr const char* kChannel = "quiz_notes";
}  // namespace

void PgStore::broadcast(const std::string& note) {
    Conn c(*this);
    // Inside a transaction the note goes out with its commit, and not at all on a rollback.
    c->exec("SELECT pg_notify(?, ?)", kChannel, note);
}

void PgStore::onBroadcast(std::function<void(const std::string&)> handler) {
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handler_ = std::move(handler);
    }
    if (!listener_.joinable()) {
        auto connection = std::make_shared<PgConnection>(url_);
        connection->execSimple(std::string("LISTEN ") + kChannel);
        wake_ = ::eventfd(0, EFD_CLOEXEC);
        listener_ = std::thread([this, connection] { listenOn(*connection); });
    }
}

void PgStore::listenOn(PgConnection& c) {
    PGconn* conn = c.handle();
    while (!stopping_) {
        pollfd p[2] = {{PQsocket(conn), POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, wake_ >= 0 ? 2 : 1, 200) < 0 && errno != EINTR) break;
        if (stopping_) break;
        if (!PQconsumeInput(conn)) {
            // The connection is gone: connect again and go on listening.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            try {
                c.reconnect();
                c.execSimple(std::string("LISTEN ") + kChannel);
            } catch (const std::exception&) {}
            conn = c.handle();
            continue;
        }
        while (PGnotify* n = PQnotifies(conn)) {
            const std::string note = n->extra ? n->extra : "";
            PQfreemem(n);
            std::lock_guard<std::mutex> lock(handlerMutex_);
            if (handler_) handler_(note);
        }
    }
}

PgConnection& PgStore::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty(); });
    PgConnection* c = idle_.back();
    idle_.pop_back();
    return *c;
}

void PgStore::giveBack(PgConnection& c) noexcept {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(&c);
    }
    available_.notify_one();
}

SqlConnection& PgStore::acquire() {
    if (current.store == this) return *current.connection;
    return take();
}

void PgStore::release(SqlConnection& c) noexcept {
    if (current.store == this && &c == current.connection) return;
    giveBack(static_cast<PgConnection&>(c));
}

void PgStore::migrate() {
    PgConnection& c = take();
    struct Back {
        PgStore& s;
        PgConnection& c;
        ~Back() { s.giveBack(c); }
    } back{*this, c};
    // Processes starting together migrate one after the other: the second finds nothing to do.
    c.execSimple(fmt::format("SELECT pg_advisory_lock({})", kMigrationLock));
    try {
        c.execSimple("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        int current = static_cast<int>(c.integer("SELECT MAX(version) FROM schema_version").value_or(0));
        for (const auto& step : postgresMigrations()) {
            if (step.version <= current) continue;
            c.execSimple("BEGIN");
            try {
                c.execSimple(step.sql);
                c.execSimple(fmt::format("INSERT INTO schema_version (version) VALUES ({})", step.version));
                c.execSimple("COMMIT");
            } catch (...) {
                c.execSimple("ROLLBACK");
                throw;
            }
            current = step.version;
        }
    } catch (...) {
        c.execSimple(fmt::format("SELECT pg_advisory_unlock({})", kMigrationLock));
        throw;
    }
    c.execSimple(fmt::format("SELECT pg_advisory_unlock({})", kMigrationLock));
}

void PgStore::execute(const std::string& url, const std::string& sql) { PgConnection(url).execSimple(sql); }

int PgStore::schemaVersion() {
    Conn c(*this);
    return static_cast<int>(c->integer("SELECT MAX(version) FROM schema_version").value_or(0));
}

void PgStore::transaction(const std::function<void()>& fn) {
    if (current.store == this) {  // nested: part of the outer transaction
        fn();
        return;
    }
    PgConnection& c = take();
    transactions_.fetch_add(1);
    const Current outer = current;
    std::minstd_rand jitter(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&c)));
    for (int attempt = 1;; ++attempt) {
        current = {this, &c};
        writes_.fetch_add(1);
        try {
            c.beginWithFirstStatement("BEGIN ISOLATION LEVEL REPEATABLE READ");
            fn();
            if (c.begun()) c.execSimple("COMMIT");
            current = outer;
            giveBack(c);
            return;
        } catch (const PgError& e) {
            current = outer;
            try {
                if (c.begun()) c.execSimple("ROLLBACK");
            } catch (...) {
                c.resetIfBroken();
            }
            if (!e.retryable() || attempt >= kMaxAttempts) {
                giveBack(c);
                throw;
            }
            retries_.fetch_add(1);
            // Let the winner finish before trying again.
            std::this_thread::sleep_for(std::chrono::microseconds(jitter() % (200 * attempt) + 50));
        } catch (...) {
            current = outer;
            try {
                if (c.begun()) c.execSimple("ROLLBACK");
            } catch (...) {
                c.resetIfBroken();
            }
            giveBack(c);
            throw;
        }
    }
}

bool PgStore::exclusively(const std::string& job, const std::function<void()>& fn) {
    // A session advisory lock: a process that dies lets it go with its connection.
    PgConnection& c = take();
    struct Back {
        PgStore& s;
        PgConnection& c;
        ~Back() { s.giveBack(c); }
    } back{*this, c};
    const std::string key = "quiz job " + job;
    if (!c.exists("SELECT 1 WHERE pg_try_advisory_lock(hashtext(?))", key)) return false;
    try {
        fn();
    } catch (...) {
        c.exec("SELECT pg_advisory_unlock(hashtext(?))", key);
        throw;
    }
    c.exec("SELECT pg_advisory_unlock(hashtext(?))", key);
    return true;
}

std::string PgStore::durability() {
    Conn c(*this);
    std::string sync;
    c->each("SELECT current_setting('synchronous_commit'), current_setting('fsync')",
            [&](const SqlRow& r) { sync = "synchronous_commit=" + r.text(0) + " fsync=" + r.text(1); });
    return "postgresql " + sync;
}

std::int64_t PgStore::writeCount() {
    // Other processes write too, unseen: a new value every time.
    return writes_.fetch_add(1) + 1;
}

}  // namespace quizserver
