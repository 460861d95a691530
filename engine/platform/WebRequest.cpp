/*
 * Finishes a request once, through complete(), fail() or abort(): whichever sets done_ first
 * decides the result, and later calls return early. A reply with status 400 or more still goes
 * through complete() and keeps its body and headers, with error_ filled in as well. fail() leaves
 * status_ at 0 and marks a network error. Both clear transport_ as they finish.
 */
#include "engine/platform/WebRequest.h"

#include <strings.h>

#include <algorithm>

#include "engine/platform/HttpTransport.h"

namespace engine {

std::string_view toString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

WebRequest::WebRequest(HttpRequest request) : request_(std::move(request)) {}
WebRequest::~WebRequest() = default;

// The first header with a matching name wins. Lengths are compared first, so "Content" does not
// match "Content-Type".
std::string_view WebRequest::responseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
}

void WebRequest::abort() {
    if (done_) return;
    // The transport may hold the last other reference; stay alive until we are done.
    auto keep = weak_from_this().lock();
    // transport_ is cleared before cancel(), so a nested abort() cannot cancel a second time. If
    // cancel() finishes the request itself, that result stands and the fail() below is ignored.
    if (HttpTransport* t = transport_) {
        transport_ = nullptr;
        t->cancel(*this);
    }
    fail("aborted");
}

namespace {

std::string_view reason(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return {};
    }
}

}  // namespace

void WebRequest::complete(long status, std::string body, HttpHeaders responseHeaders, std::string statusLine) {
    if (done_) return;
    if (status >= 400) {
        if (statusLine.empty()) statusLine = "HTTP/1.1 " + std::to_string(status);
        // HTTP/2 status lines carry no reason phrase.
        if (std::count(statusLine.begin(), statusLine.end(), ' ') < 2)
            if (auto r = reason(status); !r.empty()) statusLine += ' ' + std::string(r);
        error_ = std::move(statusLine);
    }
    status_ = status;
    body_ = std::move(body);
    responseHeaders_ = std::move(responseHeaders);
    networkError_ = false;
    done_ = true;
    transport_ = nullptr;
}

void WebRequest::fail(std::string error) {
    if (done_) return;
    networkError_ = true;
    error_ = std::move(error);
    done_ = true;
    transport_ = nullptr;
}

}  // namespace engine
