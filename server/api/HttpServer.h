#pragma once
// The HTTP(S) front: cpp-httplib underneath, every request handed to the router.
//
// Threads: cpp-httplib serves each connection on one worker thread of a fixed pool for the
// whole keep-alive life of the connection, and a push stream holds its worker until the
// stream ends. The pool is therefore sized for `requestThreads` keep-alive clients plus
// `maxPushStreams` streams; the hub refuses streams beyond that bound (503), so streams can
// never starve ordinary requests.
#include <memory>
#include <string>

namespace quizserver {

class Router;

struct HttpOptions {
    std::string tlsCert;  // both empty: plain HTTP
    std::string tlsKey;
    size_t requestThreads = 96;
    size_t maxPushStreams = 32;
    size_t maxBody = 64 * 1024;  // routes may declare a larger limit of their own
};

class HttpServer {
public:
    // The router's routes are all added by now (their body limits size the reads).
    HttpServer(const Router& router, const HttpOptions& options);
    ~HttpServer();

    bool valid() const;  // false when the certificate or key could not be loaded
    // Binds; port 0 picks a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    void run();   // serves until stop()
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quizserver
