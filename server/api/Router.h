#pragma once
// Routes match paths as the client builds them: "//categories" and "/categories" and
// "categories" are the same path, as are "languages/" and "languages". A route parses and
// authenticates; the rules decide; errors become status codes with {"error": "..."}.
#include "server/store/Rows.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

class Body;
class Players;

// Where a long-lived stream writes, from any thread, without blocking. `write` returns false
// once the peer is gone or has fallen too far behind (the stream is then dropped).
class StreamSink {
public:
    virtual ~StreamSink() = default;
    virtual bool write(std::string chunk) = 0;
    virtual void close() = 0;  // ends the stream once what was written is out
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // A long-lived stream: `stream` is called once, when the reply's header is out, with the
    // sink to write to from then on. `idle` is written whenever nothing else was for
    // `idleEvery` (it also finds peers that are gone). `onClose` runs once at the end.
    std::function<void(const std::shared_ptr<StreamSink>& sink)> stream;
    std::string idle;
    std::chrono::milliseconds idleEvery{15000};
    std::function<void()> onClose;

    static Reply json(std::string body, int status = 200);
    static Reply error(int status, const std::string& message);
};

struct Request {
    std::string method;
    std::string path;                            // as sent, still percent-encoded; the router decodes each segment
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    std::string remoteAddr;
};

// Who may call a route, declared when it is added and checked by the router before the
// handler runs: 401 without a known access token, 403 for a player who is not an
// administrator.
enum class Access {
    Public,  // anyone; the handler checks whatever proof the call carries
    Player,  // a signed-in player (the access_token header)
    Admin,   // a signed-in administrator
};

class Call {
public:
    Call(const Request& req, std::vector<std::string> params, std::optional<Id> player);

    const std::string& header(const std::string& lowerName) const;
    const std::string& param(size_t i) const { return params_.at(i); }
    // A positive decimal id from the path; 404 otherwise.
    Id idParam(size_t i) const;
    // "fr" or "en" from the language header.
    std::string lang() const;
    // The caller the router authenticated; a public route has none (a programming error).
    Id player() const;
    // The JSON object body (an empty body reads as {}); 400 when it is not a JSON object.
    Body body() const;
    const Request& request() const { return req_; }

private:
    const Request& req_;
    std::vector<std::string> params_;
    std::optional<Id> player_;
};

using Handler = std::function<Reply(Call&)>;
// A route's answer from what is in memory, tried on the network thread before the call goes to
// the workers: it must never wait (no store call that may block). nullopt: it cannot tell, and
// the route's handler answers on a worker.
using QuickHandler = std::function<std::optional<Reply>(Call&)>;

// A registered route, as listed by Router::table().
struct RouteInfo {
    std::string method;
    std::string pattern;  // as registered, "{}" for a segment
    Access access;
};

class Router {
public:
    explicit Router(Players& players) : players_(players) {}
    // pattern: segments separated by "/", "{}" matches one segment. `maxBody`: the largest
    // body the route takes, when it is not the server's usual limit.
    void add(const std::string& method, const std::string& pattern, Access access, Handler handler,
             std::optional<size_t> maxBody = std::nullopt);
    // Gives the route added as `method` `pattern` a quick answer; a player route's caller is
    // then told from the tokens already seen (never the store).
    void addQuick(const std::string& method, const std::string& pattern, QuickHandler quick);
    Reply dispatch(const Request& req) const;
    // The route's quick answer, when it has one and gives one; never waits.
    std::optional<Reply> dispatchQuick(const Request& req) const;
    // The body limit of the route the request goes to, when it has its own.
    std::optional<size_t> bodyLimit(const std::string& method, const std::string& path) const;
    // The largest limit any route has of its own, or `usual` when larger.
    size_t largestBodyLimit(size_t usual) const;
    // Every route, in the order added.
    std::vector<RouteInfo> table() const;

    // The percent-decoded segments of a path as sent.
    static std::vector<std::string> segments(const std::string& path);

private:
    struct Route {
        std::string method;
        std::string text;
        std::vector<std::string> pattern;
        Access access;
        Handler handler;
        std::optional<size_t> maxBody;
        QuickHandler quick;
    };
    static bool matches(const Route& route, const std::vector<std::string>& parts, std::vector<std::string>* params);
    std::vector<Route> routes_;
    Players& players_;
};

}  // namespace quizserver
