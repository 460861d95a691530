#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/Analytics.h"
#include "engine/services/DependencyStatus.h"
#include "engine/services/ServiceTask.h"

namespace engine {

// The stand-in analytics service. Its files live in "<data dir>/analytics/":
//   app_instance_id   the installation's random id (owner-only file; it doubles as the guest
//                     sign-in token, so it is registered with the log scrubber)
//   events.jsonl      one line per event: {"name":"solo_game","time":"2026-12-23T05:30:00.123Z"},
//                     with "params": {...} when it has any
//
// Knobs: analytics_dependency_status (a DependencyStatus name, default Available),
// analytics_instance_id_result (completed | faulted | canceled).
class LocalAnalytics final : public Analytics {
public:
    explicit LocalAnalytics(std::filesystem::path folder);
    LocalAnalytics();  // <ServiceConfig::dataDir()>/analytics

    // The start-up check, answered on the main thread on a later frame.
    void checkDependencies(std::function<void(DependencyStatus)> done) override;

    // The app-instance id, on a later frame: made once per installation, kept in the folder.
    // Faults (with the I/O error) when it can neither be read nor stored.
    std::shared_ptr<ServiceTask> requestAppInstanceId() override;
    // The same, "" when it ended cancelled or faulted.
    void appInstanceId(std::function<void(const std::string&)> done) override;

    // Appends one event to the event log, unless collection is off. An empty name is refused
    // (logged).
    void logEvent(std::string_view name) override;
    void logEvent(std::string_view name, const AnalyticsParams& params) override;

    void setAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    bool analyticsCollectionEnabled() const { return collecting_; }
    // Crash reports are CrashReporter's (installed by the bootstrap); this is its switch.
    void setCrashlyticsCollectionEnabled(bool enabled) override;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path eventLogPath() const { return folder_ / "events.jsonl"; }

private:
    std::filesystem::path folder_;
    bool collecting_ = true;
    std::string instanceId_;  // cached once read or made
};

}  // namespace engine
