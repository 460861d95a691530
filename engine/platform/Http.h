#pragma once

#include <memory>

#include "engine/platform/HttpTransport.h"
#include "engine/platform/WebRequest.h"

namespace engine {

// The process-wide transport, main thread only. The default is a CurlTransport with default
// options; tests and the bootstrap (for the trusted CA file) install their own:
//   Http::setTransport(std::make_shared<CurlTransport>(CurlTransport::Options{caFile}));
class Http {
public:
    static HttpTransport& transport();
    // nullptr goes back to a default CurlTransport. The old transport, once released, fails the
    // requests it still carries.
    static void setTransport(std::shared_ptr<HttpTransport> transport);
    static std::shared_ptr<WebRequest> send(HttpRequest request);
    static void poll() { transport().poll(); }  // once per frame from the frame loop
};

}  // namespace engine
