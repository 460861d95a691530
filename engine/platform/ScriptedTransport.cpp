/*
 * Plays back scripted HTTP replies in place of a network. start() records the request, picks the
 * first matching route and copies its reply into the pending list; poll() counts down the delays
 * and completes or fails what is due. The choice is made in start(), so a reply has to be scripted
 * before its request is sent. Requests still pending at destruction are failed.
 */
#include "engine/platform/ScriptedTransport.h"

#include <strings.h>

#include <algorithm>

namespace engine {

namespace {

// Sizes are compared first, since the views need not be null-terminated and the comparison must
// stay within both.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The whole URL, or a suffix of it that begins at a path segment.
bool urlMatches(std::string_view url, std::string_view pattern) {
    // Once equality is ruled out, a matching suffix is shorter than the URL, so the index of the
    // character before it cannot underflow.
    if (url == pattern) return true;
    if (pattern.empty() || pattern.size() > url.size() || !url.ends_with(pattern)) return false;
    return pattern.front() == '/' || url[url.size() - pattern.size() - 1] == '/';
}

}  // namespace

// A missing header and an empty one both give an empty view. The view points into this record and
// must not outlive it.
std::string_view ScriptedTransport::Recorded::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameText(key, name)) return value;
    return {};
}

ScriptedTransport::~ScriptedTransport() {
    // Taken out first, so the loop walks a list that a cancel() on this transport cannot change.
    auto pending = std::move(pending_);
    for (auto& p : pending) p.request->fail("transport closed");
}

ScriptedTransport::Reply& ScriptedTransport::reply(std::string_view method, std::string_view url, long status,
                                                   std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return add(method, url, std::move(r));
}

ScriptedTransport::Reply& ScriptedTransport::fail(std::string_view method, std::string_view url, std::string error) {
    Reply r;
    r.status = 0;
    // poll() tells failure from success by a non-empty error, so an empty one would be delivered
    // as a completed reply with status 0.
    r.networkError = error.empty() ? "network error" : std::move(error);
    return add(method, url, std::move(r));
}

// The returned reference lets a test set delayPolls or sticky afterwards. It is valid until
// start() uses the route up and erases it.
ScriptedTransport::Reply& ScriptedTransport::add(std::string_view method, std::string_view url, Reply reply) {
    routes_.push_back({std::string(method), std::string(url), std::move(reply)});
    return routes_.back().reply;
}

void ScriptedTransport::start(std::shared_ptr<WebRequest> request) {
    const HttpRequest& r = request->request();
    recorded_.push_back({r.method, r.url, r.headers, r.body, r.image});

    Pending p{request, {}, 0};
    // Routes are tried in the order added, so a sticky one hides later routes that match the same
    // request.
    auto route = std::find_if(routes_.begin(), routes_.end(), [&](const Route& x) {
        return sameText(x.method, toString(r.method)) && urlMatches(r.url, x.url);
    });
    if (route != routes_.end()) {
        // A copy, because the route may be erased two lines down.
        p.reply = route->reply;
        p.pollsLeft = route->reply.delayPolls;
        if (!route->reply.sticky) routes_.erase(route);
    } else {
        p.reply.status = 0;
        p.reply.networkError = "no scripted reply";
    }
    request->attach(this);
    pending_.push_back(std::move(p));
}

void ScriptedTransport::poll() {
    // Finishing a request runs no outside code, so the list cannot change under us.
    std::size_t kept = 0;
    // Compacts in place while finishing. With pollsLeft 0, 2, 0, 1 the first and third requests
    // finish, the second and fourth move to slots 0 and 1, and kept ends at 2. An entry already in
    // its slot is not moved onto itself.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        if (p.pollsLeft > 0) {
            --p.pollsLeft;
            if (kept != i) pending_[kept] = std::move(p);
            ++kept;
            continue;
        }
        if (!p.reply.networkError.empty()) p.request->fail(p.reply.networkError);
        else p.request->complete(p.reply.status, p.reply.body, p.reply.headers);
    }
    // Drops the finished entries and the moved-from slots at the tail, in one go.
    pending_.resize(kept);
}

void ScriptedTransport::cancel(WebRequest& request) {
    auto it =
        std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.request.get() == &request; });
    if (it == pending_.end()) return;
    auto keep = std::move(it->request);  // released after the list is consistent again
    pending_.erase(it);
}

// The pointers lead into the recorded list, so a later start() or clearRequests() can invalidate
// them.
std::vector<const ScriptedTransport::Recorded*> ScriptedTransport::requestsTo(std::string_view url) const {
    std::vector<const Recorded*> out;
    for (const auto& r : recorded_)
        if (urlMatches(r.url, url)) out.push_back(&r);
    return out;
}

// Sticky replies are left out because they are never used up; zero means each one-time reply was
// taken by a request.
std::size_t ScriptedTransport::unusedReplies() const {
    return static_cast<std::size_t>(
        std::count_if(routes_.begin(), routes_.end(), [](const Route& r) { return !r.reply.sticky; }));
}

}  // namespace engine
