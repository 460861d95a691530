/*
 * Keeps one shared transport, made on first need as a CurlTransport, and sends requests through
 * it.
 */
#include "engine/platform/Http.h"

#include "engine/platform/CurlTransport.h"

namespace engine {

namespace {

std::shared_ptr<HttpTransport>& current() {
    static std::shared_ptr<HttpTransport> t;
    return t;
}

}  // namespace

HttpTransport& Http::transport() {
    auto& t = current();
    if (!t) t = std::make_shared<CurlTransport>();
    return *t;
}

void Http::setTransport(std::shared_ptr<HttpTransport> transport) { current() = std::move(transport); }

std::shared_ptr<WebRequest> Http::send(HttpRequest request) {
    auto r = std::make_shared<WebRequest>(std::move(request));
    // start() may already have failed the request when it is returned below.
    transport().start(r);
    return r;
}

}  // namespace engine
