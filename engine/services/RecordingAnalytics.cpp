/*
 * Appends events to an in-memory vector, without a lock, and offers a guard that swaps the
 * recorder in as the analytics service and later puts the previous one back.
 */
#include "engine/services/RecordingAnalytics.h"

#include <utility>

namespace engine {

RecordingAnalytics::RecordingAnalytics(std::string instanceId) : instanceId_(std::move(instanceId)) {}

void RecordingAnalytics::logEvent(std::string_view name) { logEvent(name, {}); }

void RecordingAnalytics::logEvent(std::string_view name, const AnalyticsParams& params) {
    if (!collecting_) return;
    events_.push_back({std::string(name), params});
}

void RecordingAnalytics::appInstanceId(std::function<void(const std::string&)> done) {
    if (done) done(instanceId_);
}

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const auto& e : events_) out.push_back(e.name);
    return out;
}

// Relies on service_ being declared before previous_: the recorder must exist before it is
// installed.
RecordingAnalytics::Installed::Installed()
    : service_(std::make_shared<RecordingAnalytics>()), previous_(Analytics::setInstance(service_)) {}

// Nested guards have to die in reverse order of creation, or an outdated service is restored.
RecordingAnalytics::Installed::~Installed() { Analytics::setInstance(std::move(previous_)); }

}  // namespace engine
