#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/services/ServiceTask.h"

namespace engine {

struct PushNotification {
    std::string title;
    std::string body;
};

// One push message: an optional notification and the data entries, in the order sent.
struct PushMessage {
    std::optional<PushNotification> notification;
    std::vector<std::pair<std::string, std::string>> data;
    bool hasData() const { return !data.empty(); }
};

// The push-messaging side of the analytics service. A service may learn of tokens and messages
// on any thread; listeners of these events always run on the main thread.
class Messaging {
public:
    virtual ~Messaging() = default;

    // A new registration token (to be sent to the game server with the next device update).
    Event<const std::string&> tokenReceived;
    Event<const PushMessage&> messageReceived;

    // Both end cancelled, faulted or completed on a later frame.
    virtual std::shared_ptr<ServiceTask> subscribe(std::string_view topic) = 0;
    virtual std::shared_ptr<ServiceTask> requestPermission() = 0;

    // The process-wide service (the bootstrap installs one); null until then.
    static Messaging* instance();
    // Installs the service (null removes it) and returns the previous one.
    static std::shared_ptr<Messaging> setInstance(std::shared_ptr<Messaging> service);
};

}  // namespace engine
