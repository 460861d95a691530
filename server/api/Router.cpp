/*
 * Finds the route for a request by its path segments and method, checks the caller's access, runs
 * the handler and turns exceptions into error replies. Routes are tried in the order they were
 * added and the first match wins, in bodyLimit, dispatchQuick and dispatch alike, so the three
 * agree on the route. The handler gets a Call, which joins the request, the decoded path
 * parameters and the caller. dispatchQuick gives nothing whenever it cannot answer and leaves
 * checks, errors and logging to dispatch. The route table has no lock, so add and addQuick must be
 * done before other threads start to dispatch.
 */
#include "server/api/Router.h"

#include "server/api/Body.h"
#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Players.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace quizserver {

Reply Reply::json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::error(int status, const std::string& message) {
    // Messages may quote what the caller sent: bytes that are not UTF-8 are replaced, never thrown on.
    return json(nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                status);
}

// Only a reference to the request is kept, so a Call must not outlive the Request it was made
// from.
Call::Call(const Request& req, std::vector<std::string> params, std::optional<Id> player)
    : req_(req), params_(std::move(params)), player_(player) {}

const std::string& Call::header(const std::string& lowerName) const {
    // The result is a reference, so a missing header needs a string that outlives the call.
    // Callers cannot tell a missing header from an empty one.
    static const std::string none;
    auto it = req_.headers.find(lowerName);
    return it == req_.headers.end() ? none : it->second;
}

Id Call::idParam(size_t i) const {
    const std::string& s = param(i);
    Id v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars must consume the whole segment: "12" gives 12, while "12x", "+5", "" and a number
    // too large for Id are refused, as are 0 and negatives.
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) throw ApiError::notFound("no such id: " + s);
    return v;
}

std::string Call::lang() const { return normaliseLanguage(header("language")); }

Id Call::player() const {
    // dispatch answers this with a 500; dispatchQuick gives up and leaves the call to the handler.
    if (!player_) throw std::logic_error("a public route asked for its caller");
    return *player_;
}

// Parses again on each call, so a handler that reads several fields should keep the Body.
Body Call::body() const { return Body::parse(req_.body); }

namespace {
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n counts the continuation bytes and cp gathers the code point. For C3 A9, n is 1 and cp
        // starts at 3; the second byte makes it (3 << 6) | 0x29 = 0xE9.
        size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, below the 0x80 that a two-byte form must reach, so this second
        // spelling of "/" is refused.
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

void Router::add(const std::string& method, const std::string& pattern, Access access, Handler handler,
                 std::optional<size_t> maxBody) {
    // The pattern is split by the same function as request paths, so a leading or doubled slash in
    // it makes no difference to matching.
    routes_.push_back({method, pattern, segments(pattern), access, std::move(handler), maxBody, nullptr});
}

void Router::addQuick(const std::string& method, const std::string& pattern, QuickHandler quick) {
    for (auto& route : routes_) {
        // Compares the text exactly as given to add, which must have come first: "/a" does not
        // find a route added as "a".
        if (route.method == method && route.text == pattern) {
            // dispatchQuick checks the token for player routes only, so a quick answer here would
            // skip the administrator check.
            if (route.access == Access::Admin) throw std::logic_error("an administrators' route has no quick answer");
            route.quick = std::move(quick);
            return;
        }
    }
    throw std::logic_error("no route " + method + " " + pattern + " to answer quickly");
}

std::vector<RouteInfo> Router::table() const {
    std::vector<RouteInfo> out;
    for (const auto& route : routes_) out.push_back({route.method, route.text, route.access});
    return out;
}

bool Router::matches(const Route& route, const std::vector<std::string>& parts, std::vector<std::string>* params) {
    if (route.pattern.size() != parts.size()) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (route.pattern[i] == "{}") {
            // Parameters are appended in path order, and some may be left behind when a later
            // segment fails; callers pass a fresh vector for each route.
            if (params) params->push_back(parts[i]);
        } else if (route.pattern[i] != parts[i]) {
            return false;
        }
    }
    return true;
}

std::optional<size_t> Router::bodyLimit(const std::string& method, const std::string& path) const {
    const auto parts = segments(path);
    for (const auto& route : routes_)
        if (route.method == method && matches(route, parts, nullptr)) return route.maxBody;
    return std::nullopt;
}

size_t Router::largestBodyLimit(size_t usual) const {
    for (const auto& route : routes_)
        if (route.maxBody) usual = std::max(usual, *route.maxBody);
    return usual;
}

std::optional<Reply> Router::dispatchQuick(const Request& req) const {
    const auto parts = segments(req.path);
    for (const auto& route : routes_) {
        std::vector<std::string> params;
        if (route.method != req.method || !matches(route, parts, &params)) continue;
        // The first route that matches is the one dispatch() would run.
        if (!route.quick) return std::nullopt;
        for (const auto& part : parts)
            if (!validUtf8(part)) return std::nullopt;  // refused (and logged) by dispatch()
        std::optional<Id> caller;
        if (route.access == Access::Player) {
            auto it = req.headers.find("access_token");
            if (it == req.headers.end()) return std::nullopt;
            caller = players_.knownPlayer(it->second);
            if (!caller) return std::nullopt;
        }
        try {
            Call call(req, std::move(params), caller);
            return route.quick(call);
        } catch (const std::exception&) {
            return std::nullopt;  // the handler will say what is wrong
        }
    }
    return std::nullopt;
}

Reply Router::dispatch(const Request& req) const {
    // Empty segments collapse, so both slash forms and a trailing slash match.
    const auto parts = segments(req.path);
    for (const auto& part : parts) {
        // Every name and id on this server is UTF-8 text: such a path names nothing.
        if (!validUtf8(part)) {
            std::fprintf(stderr, "refused: %s with a path segment that is not UTF-8 (%zu bytes)\n", req.method.c_str(),
                         part.size());
            return Reply::error(404, "no such path");
        }
    }
    bool pathKnown = false;
    for (const auto& route : routes_) {
        std::vector<std::string> params;
        if (!matches(route, parts, &params)) continue;
        pathKnown = true;
        if (route.method != req.method) continue;
        try {
            std::optional<Id> caller;
            if (route.access != Access::Public) {
                auto it = req.headers.find("access_token");
                // A missing token goes in as an empty string, so authenticate decides on both
                // cases. The administrator check needs the id it returns.
                caller = players_.authenticate(it == req.headers.end() ? std::string() : it->second);
                if (route.access == Access::Admin && !players_.isAdmin(*caller))
                    throw ApiError::forbidden("only administrators may do this");
            }
            Call call(req, std::move(params), caller);
            return route.handler(call);
        } catch (const ApiError& e) {
            return Reply::error(e.status(), e.what());
        } catch (const std::exception& e) {
            // The details go to the log only; the caller sees a fixed message, unlike the ApiError
            // text above.
            std::fprintf(stderr, "error: %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            return Reply::error(500, "internal error");
        }
    }
    // Reached when no route took the request: 405 if some pattern fitted the path under another
    // method, otherwise 404.
    if (pathKnown) return Reply::error(405, "method not allowed");
    return Reply::error(404, "no such path");
}

}  // namespace quizserver
