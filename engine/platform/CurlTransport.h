#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/HttpTransport.h"

namespace engine {

// libcurl multi interface, polled on the main thread. libcurl itself (and its dozens of
// dependencies) is loaded at run time, on a thread of its own, from the first request: neither
// the program's start nor a frame waits for it, and requests started meanwhile go out, in order,
// from the poll that finds it loaded. Without libcurl every request fails with the reason (logged
// once). One multi handle: connections are kept alive and reused. TLS certificates and host names
// are always verified; `caFile` adds a trusted certificate authority file (empty: the system
// store). Only the connect phase has a time-out. Redirects are never followed (a 3xx is reported
// as that status) and no compression is offered.
class CurlTransport final : public HttpTransport {
public:
    struct Options {
        std::string caFile;
        std::chrono::milliseconds connectTimeout{15000};
        std::string userAgent = "quiz";
        // The libcurl to load; empty: the installed one (libcurl.so.4).
        std::string library;
    };

    CurlTransport();
    explicit CurlTransport(Options options);
    ~CurlTransport() override;

    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    void cancel(WebRequest& request) override;
    std::size_t inFlight() const override;

    // New connections opened so far (reused connections do not count).
    long connectionsOpened() const;
    const Options& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
