#pragma once
// The HTTP(S) front: an event-driven core (Boost.Beast on Boost.Asio, OpenSSL for HTTPS),
// every request handed to the router.
//
// Threads: a few event-loop threads (about one per core) carry every connection, idle
// keep-alive connections and push streams alike, so neither holds a thread. The routes run on
// a small worker pool of their own: they may block on the store, and an event loop must not.
// A push stream's messages reach its socket through a sink the route is handed; a stream
// whose client stops reading is dropped once too much waits for it.
#include <chrono>
#include <memory>
#include <string>

namespace quizserver {

class Router;

struct HttpOptions {
    std::string tlsCert;  // both empty: plain HTTP
    std::string tlsKey;
    size_t requestThreads = 4;          // the worker pool the routes run on; 0: on the event loop
    size_t maxPushStreams = 32;         // unused by the core: the push hub bounds its own streams
    size_t maxBody = 64 * 1024;         // routes may declare a larger limit of their own
    size_t ioThreads = 0;               // event-loop threads; 0: one per core the process may use
    size_t maxHeaderBytes = 16 * 1024;  // request line and header fields together
    size_t maxHeaderFields = 100;
    size_t maxTargetBytes = 8192;
    std::chrono::seconds headerTimeout{10};  // from a request's first byte to its header's end
    std::chrono::seconds bodyTimeout{30};    // for the whole body
    std::chrono::seconds idleTimeout{30};    // a keep-alive connection waiting for its next request
    std::chrono::seconds writeTimeout{10};   // for one reply, or one stream write, to leave
    size_t maxConnectionsPerAddress = 0;     // 0: no limit
    size_t maxStreamBacklog = 256 * 1024;    // bytes a stream may have waiting for its client
};

class HttpServer {
public:
    // The router's routes are all added by now (their body limits size the reads).
    HttpServer(const Router& router, const HttpOptions& options);
    ~HttpServer();

    bool valid() const;  // false when the certificate or key could not be loaded
    // Binds; port 0 picks a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    void run();  // serves until stop()
    void stop();

    size_t openConnections() const;

    // Raises this process's soft open-file limit to its hard limit (and the hard one too, to
    // `wanted`, where the process may); returns the soft limit now in force.
    static size_t raiseOpenFileLimit(size_t wanted = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quizserver
