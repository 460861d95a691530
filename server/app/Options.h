#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

struct Options {
    std::string dataDir;
    std::string host = "127.0.0.1";
    int port = 8443;
    bool plainHttp = false;
    std::string tlsCert;
    std::string tlsKey;
    std::string publicUrl;  // default: built from the listen address
    std::string defaultCountry = "global";
    // `quiz-server grant-admin ID`: make that player an administrator and exit.
    std::optional<long long> grantAdmin;
    bool seed = false;
    std::string assets;
    int threads = -1;  // the routes' workers, 0 for the network threads; -1: workers() chooses
    int ioThreads = 0;  // 0: one per core
    int maxStreams = 20000;
    int maxPerAddress = 1000;
    int idleTimeout = 30;  // seconds a keep-alive connection may wait for its next request
    int botDelay = 6;
    int minAnswerSeconds = 1;
    bool syncFull = false;
    std::string database;  // a PostgreSQL connection URL; empty: SQLite in the data directory
    // Tests that compare replies with known dates: the clock stands still at this moment
    // (seconds since the epoch), in every process given the same value.
    std::optional<long long> frozenClock;
    bool anyCategory = false;  // solo games in any category, not only the one of the day

    // SQLite commits the transactions that wait together at once, so more workers make larger
    // groups and fewer commits; on PostgreSQL each worker holds a connection, and more of them
    // only contend there.
    int workers() const { return threads >= 0 ? threads : database.empty() ? 16 : 4; }
};

// None with `error` set (or empty for --help, with `help` filled).
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, std::string& help);

}  // namespace quizserver
