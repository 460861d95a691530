#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/HttpRequest.h"

namespace engine {

class HttpTransport;

// A request in flight or finished. Created by Http::send(); lives on the main thread.
// A finished request failed at the network level (no connection, name lookup, TLS, aborted) or at
// the HTTP level (status 400 or more), or succeeded.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    explicit WebRequest(HttpRequest request);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const HttpRequest& request() const { return request_; }
    const std::string& url() const { return request_.url; }
    HttpMethod method() const { return request_.method; }
    bool isImage() const { return request_.image; }

    bool isDone() const { return done_; }
    bool networkError() const { return done_ && networkError_; }
    bool httpError() const { return done_ && !networkError_ && status_ >= 400; }
    bool failed() const { return networkError() || httpError(); }
    long status() const { return status_; }              // 0 until a reply came
    const std::string& error() const { return error_; }  // empty on success
    const std::string& body() const { return body_; }    // the reply as text
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
    }
    const HttpHeaders& responseHeaders() const { return responseHeaders_; }
    std::string_view responseHeader(std::string_view name) const;  // case-insensitive; empty if absent

    // Stops the transfer; the request is then done with the network error "aborted".
    // Does nothing once the request is done.
    void abort();

    // Transport side: each finishes the request once; later calls are ignored. A status of 400 or
    // more makes the error text the status line ("HTTP/1.1 404 Not Found"); when the transport has
    // none, one is made from the status.
    void complete(long status, std::string body, HttpHeaders responseHeaders = {}, std::string statusLine = {});
    void fail(std::string error);
    void attach(HttpTransport* transport) { transport_ = transport; }
    HttpTransport* transport() const { return transport_; }

private:
    HttpRequest request_;
    HttpTransport* transport_ = nullptr;  // set while a transport carries it
    bool done_ = false;
    bool networkError_ = false;
    long status_ = 0;
    std::string error_;
    std::string body_;
    HttpHeaders responseHeaders_;
};

}  // namespace engine
