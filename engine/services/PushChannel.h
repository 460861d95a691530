#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/Messaging.h"

namespace engine {

// The stand-in push service: the game server's push channel. start() registers the app instance
// ("POST push/register") and listens to "GET push/stream" (server-sent events, one JSON message
// per "data:" block) on a thread of its own, with its own libcurl handle; it reconnects with a
// growing back-off (registering again when the server no longer knows the token) and stops
// promptly on stop() or destruction. Tokens and messages are handed to the main thread through
// the main-thread queue, once each; the events fire there. Main thread only, apart from the
// channel thread itself.
//
// Knobs (ServiceConfig): push_enabled, push_backoff_initial_ms, push_backoff_max_ms,
// push_subscribe_result, push_permission_result (completed | faulted | canceled),
// push_fault_code.
class PushChannel final : public Messaging {
public:
    struct Options {
        std::string serverUrl;  // base URL ending in "/"
        std::string caFile;     // trusted CA file (empty: system store)
        std::chrono::milliseconds backoffInitial{500};
        std::chrono::milliseconds backoffMax{30000};
    };

    PushChannel();
    ~PushChannel() override;
    PushChannel(const PushChannel&) = delete;
    PushChannel& operator=(const PushChannel&) = delete;

    // Options from ServiceConfig (server URL, CA file, back-off knobs).
    static Options configuredOptions();
    // Starts the channel thread for this app instance; a running channel is stopped first.
    // Returns false (logged) without a server URL, an instance id, or with push_enabled off.
    bool start(std::string appInstanceId, Options options);
    bool start(std::string appInstanceId) { return start(std::move(appInstanceId), configuredOptions()); }
    // Ends the stream and joins the thread. Messages already handed over are still delivered.
    void stop();
    bool running() const;

    // The last token handed to the main thread (empty before).
    const std::string& token() const { return token_; }
    // Streams opened so far (reconnects count), for tests and the console.
    int connections() const;

    std::shared_ptr<ServiceTask> subscribe(std::string_view topic) override;
    std::shared_ptr<ServiceTask> requestPermission() override;

    // One server-sent event's data: the message, or none (logged) when it is not one.
    static std::optional<PushMessage> parseMessage(std::string_view json);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::string token_;
};

}  // namespace engine
