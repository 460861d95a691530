// The real quiz-server, killed with SIGKILL while several clients write, then restarted on
// the same data: every write that got a 2xx reply is there, and the store is sound. And the
// SQLite WAL, checkpointed beside the writer, stays bounded.
#include "server/store/Sqlite.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>

// Starts the server binary as a child process, lets client threads write to it over HTTP, kills it
// at a random moment and starts it again on the same data. writeUntilKilled puts a check into the
// shared Acks after a write is acknowledged, and the test replays those checks against the
// restarted server. The order is fixed: kill, join the clients, inspect the SQLite file while
// nothing serves it, restart, verify. The last test needs no process: it writes through
// SqliteStore directly and measures the size of its WAL file.
extern char** environ;

namespace quizserver::test {
namespace {

// One quiz-server process on a data directory, plain HTTP on an ephemeral loopback port.
class ServerProcess {
public:
    explicit ServerProcess(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}
    // A failed ASSERT or an exception leaves the test early, and the child must not outlive it.
    ~ServerProcess() { kill(); }

    int start() {
        const std::string log = (dataDir_ / "server.log").string();
        // The log of the round before holds an old port, which the loop below must not take for
        // the new one.
        std::remove(log.c_str());
        std::vector<std::string> args = {QUIZ_SERVER_BIN, "--data-dir", dataDir_.string(), "--plain-http", "--listen",
                                         "127.0.0.1:0",   "--assets",   QUIZ_ASSETS_DIR,   "--threads",    "16"};
        // Beside a throw-away cluster (tools/with-postgres.sh) the store is PostgreSQL's.
        if (const char* database = std::getenv("QUIZ_TEST_DATABASE")) {
            args.push_back("--database");
            args.push_back(database);
        }
        // These pointers lead into the strings of args, so args must not change from here until
        // the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Descriptor 2 is standard error, so what the server prints there lands in the log that is
        // polled for the port.
        posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns the error number itself. The child gets this process's environment.
        const int rc = posix_spawn(&pid_, QUIZ_SERVER_BIN, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (rc != 0) throw std::runtime_error("cannot start quiz-server");
        // The port is in the line announcing the server.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            if (const auto at = s.find("listening on http://127.0.0.1:"); at != std::string::npos) {
                const auto begin = at + std::string("listening on http://127.0.0.1:").size();
                const auto end = s.find('/', begin);
                if (end != std::string::npos) return std::stoi(s.substr(begin, end - begin));
            }
            int status = 0;
            // With WNOHANG this only looks whether the child has already ended. If so it is reaped
            // here, and pid_ must be cleared so that kill() does not signal a number the system
            // may have given to another process.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("quiz-server stopped: " + s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // pid_ stays set, so the destructor still ends a server that was merely slow.
        throw std::runtime_error("quiz-server did not start");
    }

    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. The wait
    // returns once the process is gone, which a restart on the same data relies on. A pid_ of -1
    // must never reach the system call, where it would mean all processes this user may signal;
    // the guard also makes a second call harmless.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path dataDir_;
    pid_t pid_ = -1;
};

struct Http {
    explicit Http(int port) : cli("127.0.0.1", port) {
        // Both limits are in seconds and keep a client thread from hanging when its server
        // disappears.
        cli.set_connection_timeout(2);
        cli.set_read_timeout(5);
    }
    // 0 when there was no reply at all.
    Response call(const std::string& method, const std::string& path, const std::string& token,
                  const std::string& body = "") {
        httplib::Headers h{{"language", "en"}, {"access_token", token}};
        httplib::Result r = method == "GET"      ? cli.Get(path, h)
                            : method == "POST"   ? cli.Post(path, h, body, "application/json")
                            : method == "DELETE" ? cli.Delete(path, h, body, "application/json")
                                                 : cli.Put(path, h, body, "application/json");
        Response out;
        if (!r) return out;
        out.status = r->status;
        out.raw = r->body;
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // ok() rejects.
        out.body = json::parse(r->body, nullptr, false);
        return out;
    }
    httplib::Client cli;
};

// A check of one acknowledged write against the restarted server: empty when it holds.
using Check = std::function<std::string(Http&)>;

// Shared by the client threads of a round, hence the lock. take() leaves the list empty, so a
// check runs once, after the restart that follows its write.
class Acks {
public:
    void add(Check c) {
        std::lock_guard<std::mutex> lock(m_);
        checks_.push_back(std::move(c));
    }
    std::vector<Check> take() {
        std::lock_guard<std::mutex> lock(m_);
        return std::exchange(checks_, {});
    }

private:
    std::mutex m_;
    std::vector<Check> checks_;
};

// A call cut off by the kill has status 0 and fails here. Its write may or may not have been
// stored, so no check is made for it.
bool ok(const Response& r) { return r.status >= 200 && r.status < 300 && !r.body.is_discarded(); }

// One client's writes, until the server goes away: a sign-in, a gem spent, a video's coins,
// a follow, then a duel with chat messages and answers.
void writeUntilKilled(int port, const std::string& token, const std::string& opponentId, Acks& acks) {
    // The checks below capture by value because they run after this thread has ended.
    Http http(port);
    if (!ok(http.call("POST", "guest/login", "", json{{"firebase_token", token}}.dump()))) return;
    acks.add([token](Http& h) {
        return h.call("GET", "players/infos", token).status == 200 ? "" : "the sign-in of " + token + " is gone";
    });
    auto r = http.call("DELETE", "players/item", token, R"({"identifier":"gems","quantity":1})");
    if (!ok(r)) return;
    const int gems = r.body["gems"];
    // The reply gives the balance after the spend. Had it said 4, a lost spend would show 5 and
    // fail.
    acks.add([token, gems](Http& h) {
        const auto p = h.call("GET", "players/infos", token);
        return p.status == 200 && p.body["gems"].get<int>() <= gems ? "" : "a gem spend of " + token + " is gone";
    });
    r = http.call("POST", "players/purchase", token, R"({"identifier":"coins","quantity":20})");
    if (!ok(r)) return;
    const int coins = r.body["coins"];
    acks.add([token, coins](Http& h) {  // answers only add coins
        const auto p = h.call("GET", "players/infos", token);
        return p.status == 200 && p.body["coins"].get<int>() >= coins ? "" : "the coins of " + token + " are gone";
    });
    if (!ok(http.call("POST", "players/friends", token, json{{"friend_id", opponentId}}.dump()))) return;
    acks.add([token, opponentId](Http& h) {
        const auto friends = h.call("GET", "players/friends", token);
        for (const auto& f : friends.body)
            if (f["identifier"] == opponentId) return std::string();
        return "the follow of " + token + " is gone";
    });
    // Ends only by a return when a call fails, which is what the kill brings about.
    for (;;) {
        r = http.call("POST", "games/create", token,
                      json{{"type", "MULTIPLAYER"}, {"multiplayer_request", {{"opponent_id", opponentId}}}}.dump());
        if (!ok(r)) return;
        const int sid = r.body["session_id"];
        const int game = r.body["games"][0]["identifier"];
        const std::string path = "games/" + std::to_string(sid);
        acks.add([token, path](Http& h) { return h.call("GET", path, token).status == 200 ? "" : path + " is gone"; });
        for (int answered = 0; answered < 10;) {
            r = http.call("POST", "chat", token,
                          json{{"game_session_id", sid}, {"text", "move " + std::to_string(answered)}}.dump());
            if (!ok(r)) return;
            const json id = r.body["messages"].back()["message_id"];
            acks.add([token, path, id](Http& h) {
                const auto session = h.call("GET", path, token);
                for (const auto& m : session.body["messages"])
                    if (m["message_id"] == id) return std::string();
                return "message " + id.dump() + " of " + path + " is gone";
            });
            const auto q = http.call("GET", path + "/question", token);
            if (!ok(q)) return;
            r = http.call("POST", "games/response", token,
                          json{{"game_id", game},
                               {"session_id", sid},
                               {"question_id", q.body["question_id"]},
                               {"response", q.body["correct_answer"]},
                               {"duration", 4}}
                              .dump());
            if (!ok(r)) return;
            ++answered;
            // The count is raised before it is captured, so the check includes this answer: after
            // the third one it asks for at least 3 results. More are fine, since later answers may
            // have been stored too.
            acks.add([token, path, answered](Http& h) {
                const auto s = h.call("GET", path, token);
                return s.status == 200 &&
                               s.body["games"][0]["question_result_responses"].size() >= static_cast<size_t>(answered)
                           ? ""
                           : "an answer in " + path + " is gone";
            });
        }
    }
}

TEST(KillNine, EveryAcknowledgedWriteSurvivesAndTheStoreStaysSound) {
    constexpr int kRounds = 20;
    constexpr int kClients = 4;
    TempDir dir;
    // Declared after the directory, so it is destroyed first and the process is gone before its
    // data folder.
    ServerProcess server(dir.path());
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // A failure message carries the seed the kill delays were drawn from.
    SCOPED_TRACE("seed " + std::to_string(seed));

    int port = server.start();
    std::string opponentId;
    {
        Http http(port);
        ASSERT_TRUE(ok(http.call("POST", "guest/login", "", R"({"firebase_token":"k9-opponent"})")));
        opponentId = http.call("GET", "players/infos", "k9-opponent").body["identifier"];
    }
    Acks acks;
    size_t verified = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> clients;
        // Names such as "k9-r3-c1" give each thread a player of its own, so no other thread moves
        // the balances its checks compare.
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back(writeUntilKilled, port, "k9-r" + std::to_string(round) + "-c" + std::to_string(c),
                                 opponentId, std::ref(acks));
        // A delay of 30 to 300 ms makes the kill land at different points of the clients'
        // sequence.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 300)(rng)));
        // The kill must come before the join, because the clients stop only when their calls fail.
        // The join must come before take(), so that the last acknowledged writes are in the list.
        server.kill();
        for (auto& t : clients) t.join();

        // Applies to the SQLite store only. The file is opened before the restart to see what the
        // kill left, and the block closes it again before the server starts.
        if (!std::getenv("QUIZ_TEST_DATABASE")) {
            SqliteDatabase db((dir.path() / "quiz.sqlite").string());
            auto st = db.prepare("PRAGMA integrity_check");
            ASSERT_TRUE(st.step());
            EXPECT_EQ(st.text(0), "ok") << "round " << round;
        }
        // The system picks the port anew at each start, so the old one is of no use.
        port = server.start();
        Http http(port);
        for (const auto& check : acks.take()) {
            const std::string problem = check(http);
            EXPECT_EQ(problem, "") << "round " << round;
            ++verified;
        }
    }
    std::printf("kill -9: %d rounds, %zu acknowledged writes verified\n", kRounds, verified);
    // 20 rounds of 4 clients need more than 80 verified writes. Otherwise the loop above could
    // pass with next to nothing to check.
    EXPECT_GT(verified, static_cast<size_t>(kRounds * kClients));  // the rounds did write
}

// The WAL is checkpointed beside the writer; under writes that never pause it must still be
// copied back and started over, or it grows by every page written.
TEST(SqliteWal, StaysBoundedWhileWritesNeverPause) {
    TempDir dir;
    const auto path = dir.path() / "quiz.sqlite";
    SqliteStore store(path.string());
    std::vector<PlayerRow> rows(24);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].type = "guest";
        rows[i].name = rows[i].firstName = "p" + std::to_string(i);
        rows[i].id = store.insertPlayer(rows[i]);
    }
    constexpr int kCommits = 2000;  // each rewrites about as many pages as there are rows
    for (int k = 0; k < kCommits; ++k) {
        store.transaction([&] {
            for (auto& r : rows) {
                // The letter changes with each commit, so the rows really differ from what is
                // stored.
                r.socialName = std::string(3000, static_cast<char>('a' + k % 26));  // about a page a row
                store.updatePlayer(r);
            }
        });
    }
    // Measured while the store is still open, since SQLite normally removes the WAL when the last
    // connection closes.
    const auto wal = std::filesystem::file_size(path.string() + "-wal");
    // 2000 commits of 24 rows at 4096 bytes a page come to 196,608,000 bytes, so the file must
    // stay under 49,152,000.
    const auto everyFrame = static_cast<std::uintmax_t>(kCommits) * rows.size() * 4096;
    EXPECT_LT(wal, everyFrame / 4) << "the WAL holds " << wal << " bytes";
    // A small WAL is no use if data was lost on the way: the last commit, k = 1999, wrote 3000
    // times the letter x, and that must be read back.
    EXPECT_EQ(store.findPlayer(rows[5].id)->socialName, rows[5].socialName);
}

}  // namespace
}  // namespace quizserver::test
