#pragma once

#include <cstddef>
#include <memory>

#include "engine/platform/WebRequest.h"

namespace engine {

// Carries requests. start() hands it a request; poll() (once per frame, main thread, never
// blocking) moves transfers on and finishes requests. A transport that is destroyed fails the
// requests it still carries.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void start(std::shared_ptr<WebRequest> request) = 0;
    virtual void poll() = 0;
    // Drops a request without finishing it (WebRequest::abort() calls this, then marks it done).
    virtual void cancel(WebRequest& request) = 0;
    virtual std::size_t inFlight() const = 0;
};

}  // namespace engine
