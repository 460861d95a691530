/*
 * Gives an app instance a push token and lets it hold a server-sent event stream open with that
 * token. The stream call turns the hub's messages into events on the reply's sink, and the stream
 * goes back to the hub when the reply closes.
 */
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
        reply.stream = [stream](const std::shared_ptr<StreamSink>& sink) {
            sink->write(": connected\n\n");
            // The callbacks hold only a weak reference, so they don't keep the sink alive; once it
            // is gone, lock() yields null and the message is dropped.
            std::weak_ptr<StreamSink> weak = sink;
            stream->attach(
                [weak](const std::string& message) {
                    // The blank line ends the event. A raw line break inside message would split
                    // the data line, so a message must be a single line.
                    if (auto s = weak.lock()) s->write("data: " + message + "\n\n");
                },
                [weak] {
                    if (auto s = weak.lock()) s->close();
                });
        };
        reply.idle = ": ping\n\n";
        reply.idleEvery = kPingEvery;
        PushHub* hub = &s.push;
        reply.onClose = [hub, stream] { hub->close(stream); };
        return reply;
    });
}

}  // namespace quizserver
