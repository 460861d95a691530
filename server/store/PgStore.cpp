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
#include <optional>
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
        if (!queue_.empty()) {
            Owned res(flush(unnamed(sql)), PQclear);
            check(res.get(), sql);
            return;
        }
        Result res(PQexec(conn_, sql.c_str()));
        check(res.r, sql);
    }

    int run(std::string_view sql, std::span<const SqlValue> args, const SqlRowFn& onRow) override {
        Statement st = statement(sql, args);
        // A read the transaction already made, with the same arguments, has the same rows.
        std::string key;
        if (inTransaction_ && st.read) {
            key = readKey(st);
            if (const auto r = reads_.find(key); r != reads_.end()) return rowsOf(r->second.get(), onRow);
        } else if (inTransaction_) {
            reads_.clear();  // a write (or anything else) may change what the reads see
        }
        if (!st.prepared) prepare(st);
        Owned res(queue_.empty() ? PQexecPrepared(conn_, st.name.c_str(), st.count(), st.values().data(),
                                                  st.lengths().data(), nullptr, 0)
                                 : flush(std::move(st)),
                  PQclear);
        check(res.get(), std::string(sql));
        const int changed = rowsOf(res.get(), onRow);
        if (!key.empty()) reads_.emplace(std::move(key), std::move(res));
        return changed;
    }

    void runReads(std::span<const SqlRead> reads) override {
        std::vector<Statement> statements;
        std::vector<std::string> keys;
        for (const auto& r : reads) {
            statements.push_back(statement(r.sql, r.args));
            if (!statements.back().read) break;
            // Prepared one by one: a statement's name is given from the count prepared so far.
            if (inTransaction_ && !statements.back().prepared) prepare(statements.back());
            keys.push_back(readKey(statements.back()));
        }
        if (!inTransaction_ || reads.size() < 2 || keys.size() != reads.size()) {
            SqlConnection::runReads(reads);
            return;
        }
        // Those the transaction already made are answered from their first result; the others
        // go out as one pipeline, after whatever waits.
        std::vector<Statement> sent;
        std::vector<size_t> which;
        for (size_t i = 0; i < reads.size(); ++i) {
            if (reads_.count(keys[i])) continue;
            sent.push_back(std::move(statements[i]));
            which.push_back(i);
        }
        std::vector<Owned> results;
        if (!sent.empty()) results = flushAll(std::move(sent));
        for (size_t j = 0; j < results.size(); ++j) {
            check(results[j].get(), std::string(reads[which[j]].sql));
            reads_.insert_or_assign(keys[which[j]], std::move(results[j]));
        }
        for (size_t i = 0; i < reads.size(); ++i) rowsOf(reads_.at(keys[i]).get(), reads[i].onRow);
    }

    void runLater(std::string_view sql, std::span<const SqlValue> args) override {
        if (!inTransaction_) {
            run(sql, args, {});
            return;
        }
        Statement st = statement(sql, args);
        if (!st.prepared) prepare(st);  // once per connection, so the queue holds no preparation
        reads_.clear();
        queue_.push_back(std::move(st));
    }

    // A transaction's BEGIN waits to go out with its first statement, and the writes held back
    // go with the next one (libpq's pipeline: one round trip for them all); a transaction that
    // runs no statement sends neither BEGIN nor its end.
    void begin(const char* sql) {
        queue_.clear();
        queue_.push_back(unnamed(sql));
        inTransaction_ = true;
        reads_.clear();
    }
    void commit() {
        endTransaction();
        if (queue_.size() == 1 && queue_.front().name.empty()) {
            queue_.clear();  // only the BEGIN: nothing was asked
            return;
        }
        execSimple("COMMIT");
    }
    void rollback() {
        endTransaction();
        const bool sent = queue_.empty() || !queue_.front().name.empty();
        queue_.clear();
        if (sent) execSimple("ROLLBACK");
    }

    PGconn* handle() { return conn_; }
    void reconnect() {
        PQreset(conn_);
        prepared_.clear();
        queue_.clear();
    }

    // The connection is lost (the server dropped it) or stuck in a pipeline: connect again,
    // so that only the call that found it fails. Its transaction, if any, is gone with it.
    void resetIfBroken() {
        if (PQstatus(conn_) != CONNECTION_OK || PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
            PQreset(conn_);
            prepared_.clear();
            queue_.clear();
            reads_.clear();
        }
    }

private:
    using Owned = std::unique_ptr<PGresult, void (*)(PGresult*)>;

    // Reads are answered again from the transaction's memo: plain queries, without the
    // functions that act (advisory locks, notifications).
    static bool plainRead(const std::string& sql) {
        if (sql.find("pg_") != std::string::npos) return false;
        if (sql.rfind("SELECT ", 0) == 0) return true;
        // A query that names its subqueries first, none of them a write.
        return sql.rfind("WITH ", 0) == 0 && sql.find("INSERT ") == std::string::npos &&
               sql.find("UPDATE ") == std::string::npos && sql.find("DELETE ") == std::string::npos;
    }

    static int rowsOf(PGresult* r, const SqlRowFn& onRow) {
        if (onRow) {
            const int rows = PQntuples(r);
            for (int i = 0; i < rows; ++i) onRow(PgRow(r, i));
        }
        const char* changed = PQcmdTuples(r);
        return changed && *changed ? std::atoi(changed) : 0;
    }

    // A statement with its arguments as text (kept, so it may wait in the queue).
    struct Statement {
        std::string key;   // the text as the store wrote it
        std::string name;  // the prepared statement's; empty: sent unnamed, without arguments
        bool prepared = false;
        bool read = false;
        std::vector<std::string> texts;
        std::vector<char> nulls;
        std::vector<unsigned> types;  // for its preparation

        int count() const { return static_cast<int>(texts.size()); }
        std::vector<const char*> values() const {
            std::vector<const char*> v(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) v[i] = nulls[i] ? nullptr : texts[i].c_str();
            return v;
        }
        std::vector<int> lengths() const {
            std::vector<int> v(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) v[i] = nulls[i] ? 0 : static_cast<int>(texts[i].size());
            return v;
        }
    };

    // A read's statement and arguments: the same key, the same rows within a transaction.
    static std::string readKey(const Statement& st) {
        std::string key = st.key;
        for (size_t i = 0; i < st.texts.size(); ++i) {
            key += st.nulls[i] ? '\x1e' : '\x1f';  // a null differs from every text
            key += st.texts[i];
        }
        return key;
    }

    static Statement unnamed(const std::string& sql) {
        Statement st;
        st.key = sql;
        st.prepared = true;
        return st;
    }

    Statement statement(std::string_view sql, std::span<const SqlValue> args) {
        Statement st;
        st.key = std::string(sql);
        st.texts.resize(args.size());
        st.nulls.resize(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            switch (args[i].kind()) {
                case SqlValue::Kind::Null: st.nulls[i] = 1; break;
                case SqlValue::Kind::Integer: st.texts[i] = std::to_string(args[i].integer()); break;
                case SqlValue::Kind::Text: st.texts[i] = std::string(args[i].text()); break;
            }
        }
        if (const auto it = prepared_.find(st.key); it != prepared_.end()) {
            st.name = it->second.name;
            st.read = it->second.read;
            st.prepared = true;
        } else {
            st.name = "s" + std::to_string(prepared_.size());
            st.read = plainRead(st.key);
            for (const auto& a : args) st.types.push_back(a.kind() == SqlValue::Kind::Integer ? kInt8Oid : 0);
        }
        return st;
    }

    // Prepares a statement this connection has not seen: in the pipeline when one is to go
    // out (the transaction's BEGIN, writes held back), else on its own.
    void prepare(Statement& st) {
        if (queue_.empty()) {
            Result res(PQprepare(conn_, st.name.c_str(), numbered(st.key).c_str(), static_cast<int>(st.types.size()),
                                 st.types.empty() ? nullptr : st.types.data()));
            check(res.r, st.key);
        } else {
            // Whatever waits goes out first, with the preparation after it.
            preparing_ = &st;
            try {
                flush(std::nullopt);
            } catch (...) {
                preparing_ = nullptr;
                throw;
            }
            preparing_ = nullptr;
        }
        prepared_.emplace(st.key, Prepared{st.name, st.read});
        st.prepared = true;
    }

    bool send(const Statement& st) {
        if (st.name.empty()) return PQsendQueryParams(conn_, st.key.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        return PQsendQueryPrepared(conn_, st.name.c_str(), st.count(), st.values().data(), st.lengths().data(),
                                   nullptr, 0);
    }

    // Sends what waits in the queue, then `last` (if any), as one pipeline, and reads every
    // result back in order. Returns the last one's result (the caller checks it); a failure
    // of one that waited is thrown, with its own statement's text.
    PGresult* flush(std::optional<Statement> last) {
        std::vector<Statement> tail;
        if (last) tail.push_back(std::move(*last));
        std::vector<Owned> results = flushAll(std::move(tail));
        if (results.empty()) return nullptr;
        return results.back().release();
    }

    // As flush, with any number of statements after those that wait: their results, in order,
    // unchecked.
    std::vector<Owned> flushAll(std::vector<Statement> tail) {
        std::vector<Statement> sent = std::move(queue_);
        queue_.clear();
        if (!PQenterPipelineMode(conn_)) throw PgError("sql: cannot enter pipeline mode", "");
        bool ok = true;
        for (const auto& st : sent) ok = ok && send(st);
        const bool preparing = preparing_ != nullptr;
        if (ok && preparing)
            ok = PQsendPrepare(conn_, preparing_->name.c_str(), numbered(preparing_->key).c_str(),
                               static_cast<int>(preparing_->types.size()),
                               preparing_->types.empty() ? nullptr : preparing_->types.data());
        for (const auto& st : tail) ok = ok && send(st);
        ok = ok && PQpipelineSync(conn_);
        const size_t expected = sent.size() + (preparing ? 1 : 0) + tail.size();
        // One result for each query, each followed by a null, then the sync's.
        std::vector<Owned> results;
        if (ok) {
            while (results.size() < expected) {
                PGresult* r = PQgetResult(conn_);
                if (!r) break;
                results.emplace_back(r, PQclear);
                while (PGresult* more = PQgetResult(conn_)) PQclear(more);
            }
            if (PGresult* sync = PQgetResult(conn_)) PQclear(sync);
        }
        const bool left = PQexitPipelineMode(conn_) == 1;
        if (!ok || results.size() != expected || !left) {
            PgError error(fmt::format("sql: {} (a pipeline of {} statements)", PQerrorMessage(conn_), expected), "");
            resetIfBroken();  // also when results never read hold it in pipeline mode
            throw error;
        }
        // The first failure is the one to tell (the statements after it were skipped).
        for (size_t i = 0; i < sent.size(); ++i)
            if (PQresultStatus(results[i].get()) != PGRES_COMMAND_OK) check(results[i].get(), sent[i].key);
        if (preparing) check(results[sent.size()].get(), preparing_->key);
        results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(sent.size() + (preparing ? 1 : 0)));
        return results;
    }

    void endTransaction() {
        inTransaction_ = false;
        reads_.clear();
    }

    void check(PGresult* r, const std::string& sql) {
        const auto status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        PgError error(fmt::format("sql: {} ({})", PQerrorMessage(conn_), sql.substr(0, 120)), state ? state : "");
        resetIfBroken();  // a connection the server dropped fails this call, not every later one
        throw error;
    }

    struct Prepared {
        std::string name;
        bool read;
    };
    PGconn* conn_;
    std::unordered_map<std::string, Prepared> prepared_;
    std::vector<Statement> queue_;  // to go out with the next statement: BEGIN, writes held back
    Statement* preparing_ = nullptr;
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
            c.begin("BEGIN ISOLATION LEVEL REPEATABLE READ");
            fn();
            c.commit();
            current = outer;
            giveBack(c);
            return;
        } catch (const PgError& e) {
            current = outer;
            try {
                c.rollback();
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
                c.rollback();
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
