#include "server/api/Body.h"
#include "server/api/Records.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Services.h"

#include <chrono>

namespace quizserver {

namespace {
constexpr auto kPingEvery = std::chrono::seconds(15);  // also how soon a gone peer is noticed
}

void addPushRoutes(Router& r, Services& s) {
    r.add("POST", "push/register", Access::Public, [&s](Call& c) {
        const std::string id = c.body().text("app_instance_id");
        if (id.empty() || id.size() > 200) throw ApiError::badRequest("app_instance_id is required");
        return Reply::json(records::Json{{"token", s.push.registerInstance(id)}}.dump());
    });
    r.add("GET", "push/stream", Access::Public, [&s](Call& c) {
        const std::string& token = c.header("push_token");
        if (!s.push.knownToken(token)) throw ApiError::unauthorized("unknown push token");
        auto stream = s.push.open(token);
        if (!stream) throw ApiError(503, "too many open push streams");
        Reply reply;
        reply.contentType = "text/event-stream";
        auto first = std::make_shared<bool>(true);
        reply.stream = [stream, first](const std::function<bool(const std::string&)>& write) {
            if (*first) {
                *first = false;
                return write(": connected\n\n");
            }
            auto message = stream->next(kPingEvery);
            if (stream->closed()) return false;
            return write(message ? "data: " + *message + "\n\n" : std::string(": ping\n\n"));
        };
        PushHub* hub = &s.push;
        reply.onClose = [hub, stream] { hub->close(stream); };
        return reply;
    });
}

} // namespace quizserver
