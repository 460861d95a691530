#pragma once
// A server world for tests: a real SQLite store in a temp dir, a manual clock, the fixture
// content, and optionally a live HTTP(S) server on an ephemeral loopback port.
#include "server/api/HttpServer.h"
#include "server/api/Router.h"
#include "server/core/Clock.h"
#include "server/core/Services.h"
#include "server/store/SqliteStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace httplib {
class Client;
}

namespace quizserver::test {

using nlohmann::json;

constexpr Time kStart = 1798003800;  // 2026-12-23T05:30:00Z

std::string fixtures();  // tests/server/fixtures

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

Config fixtureConfig(const std::string& questionsDir = "");

// The store of a test world: SQLite in `dir`, or, when QUIZ_TEST_DATABASE names a PostgreSQL
// database (tools/with-postgres.sh), a schema of its own there (`database` keeps its
// connection string, made on the first call).
std::unique_ptr<Store> openTestStore(const std::filesystem::path& dir, std::string& database);

// The HTTP status of the ApiError that fn throws; 200 when it throws none.
int statusOf(const std::function<void()>& fn);

class World {
public:
    explicit World(Config config = fixtureConfig(), size_t pushStreams = 4);
    // A second server on the store of `other` (its own store object, services and locks), as
    // another process sharing the database would be.
    explicit World(World& other);
    ~World();

    void restart();  // closes and reopens the store and services on the same files
    Services& s() { return *services_; }
    Store& store() { return *store_; }
    const Config& config() const { return config_; }
    // The PostgreSQL connection string of this world's schema; empty on SQLite.
    const std::string& database() const { return database_; }

    Id guest(const std::string& token);
    Id bot(int level, const std::string& name = "Botty");
    void setCoins(Id player, int coins);
    void setLives(Id player, int lives);
    void block(Id player, Id blocked);

    // Plays the pending (or a new) question of the session for `player`.
    SessionView answerRight(Id player, Id sessionId, std::vector<int> prices = {});
    SessionView answerWrong(Id player, Id sessionId);
    SessionView timeOut(Id player, Id sessionId, int duration = 0);
    static const GameView& gameOf(const SessionView& v, Id player);

    ManualClock clock{kStart};
    double roll = 0.0;  // what the bots draw for each answer

private:
    void open();
    SessionView answerWith(Id player, Id sessionId, const std::string& response, int duration, std::vector<int> prices);

    Config config_;
    size_t pushStreams_;
    TempDir dir_;
    std::filesystem::path storeDir_ = dir_.path();
    std::string database_;  // PostgreSQL: this world's own schema; empty: SQLite in dir_
    std::unique_ptr<Store> store_;
    std::unique_ptr<Services> services_;
};

struct Response {
    int status = 0;  // 0: no answer at all
    json body;       // null when the body is not JSON
    std::string raw;
    std::string contentType;
};

// A real quiz-server process on the store of `world` (PostgreSQL), plain HTTP on an ephemeral
// loopback port, its settings and clock those of the world (the clock stands still there).
class ServerProcess {
public:
    ServerProcess(const World& world, const HttpOptions& options, size_t pushStreams);  // starts it
    ~ServerProcess();  // stops it, and fails the test if it ended badly
    int waitForPort();  // once it listens
    void terminate();   // asks it to stop (several stop side by side)
    int port() const { return port_; }

private:
    TempDir dir_;  // its data directory, its log and the assets it reads
    pid_t pid_ = -1;
    int port_ = 0;
};

// How many quiz-server processes the live-server tests that may run on several take
// (QUIZ_TEST_PROCESSES, beside PostgreSQL only); 0: the server runs in the test process.
int serverProcessesWanted();

class LiveServer {
public:
    // `processes` above 0: that many real quiz-server processes share the world's store and
    // calls go to each in turn (router() and http() are then this process's and unused).
    explicit LiveServer(HttpOptions options = {}, Config config = fixtureConfig(), size_t pushStreams = 4,
                        int processes = 0);
    ~LiveServer();

    void stop();
    void start();  // again, after stop(), on the same store files (a restart)

    Response call(const std::string& method, const std::string& path, const std::string& token = "",
                  const std::string& body = "", const std::string& lang = "en");
    // Signs in a new guest and returns its access token.
    std::string guestToken(const std::string& token);
    // Signs in a new social account of that name, made an administrator by the operator.
    std::string adminToken(const std::string& name = "Admin");

    const Router& router() const { return *router_; }

    World world;
    int port = 0;
    HttpOptions options;

    HttpServer& http() { return *http_; }

private:
    int portForCall();

    size_t pushStreams_;
    int processCount_;
    std::vector<std::unique_ptr<ServerProcess>> processes_;
    std::atomic<unsigned> calls_{0};
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
};

}  // namespace quizserver::test
