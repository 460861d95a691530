#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/HttpTransport.h"

namespace engine {

// A transport for tests: records every request and answers from a script. A reply is matched by
// method and URL: the whole URL, or a suffix of it that starts at a path segment ("players/infos"
// matches "https://host/api/players/infos" but not ".../otherplayers/infos"; a query is part of the
// URL). Replies for the same route are used first in, first out; a sticky reply is never used up.
// A reply is delivered by the (delayPolls + 1)-th poll after the request started, never inside
// start(). A request nothing answers fails with the network error "no scripted reply" at the next
// poll (and is recorded).
class ScriptedTransport final : public HttpTransport {
public:
    struct Recorded {
        HttpMethod method;
        std::string url;
        HttpHeaders headers;
        std::string body;
        bool image = false;
        std::string_view header(std::string_view name) const;  // first with that name, case-insensitive
    };

    struct Reply {
        long status = 200;
        std::string body;
        HttpHeaders headers;
        std::string networkError;  // not empty: the request fails with this error instead
        int delayPolls = 0;        // answered after this many polls
        bool sticky = false;       // answers every matching request from now on
    };

    ScriptedTransport() = default;
    ~ScriptedTransport() override;

    Reply& reply(std::string_view method, std::string_view url, long status, std::string body = {});
    Reply& fail(std::string_view method, std::string_view url, std::string error);
    Reply& add(std::string_view method, std::string_view url, Reply reply);

    void start(std::shared_ptr<WebRequest> request) override;
    void poll() override;
    void cancel(WebRequest& request) override;
    std::size_t inFlight() const override { return pending_.size(); }

    const std::vector<Recorded>& requests() const { return recorded_; }
    const Recorded* last() const { return recorded_.empty() ? nullptr : &recorded_.back(); }
    // Requests whose URL matches `url` the way replies match.
    std::vector<const Recorded*> requestsTo(std::string_view url) const;
    void clearRequests() { recorded_.clear(); }
    std::size_t unusedReplies() const;

private:
    struct Route {
        std::string method;
        std::string url;
        Reply reply;
    };
    struct Pending {
        std::shared_ptr<WebRequest> request;
        Reply reply;
        int pollsLeft = 0;
    };

    std::list<Route> routes_;  // stable: reply() hands out references
    std::vector<Pending> pending_;
    std::vector<Recorded> recorded_;
};

}  // namespace engine
