#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/services/ServiceTask.h"

namespace engine {

// The service's answer to its start-up check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
std::string_view toString(DependencyStatus status);  // "Available", "UnavailableMissing", ...
// By the same names (case-insensitive); UnavailableOther for anything else.
DependencyStatus dependencyStatusFromString(std::string_view text);

// The analytics service's own names of four predefined events.
namespace AnalyticsEventNames {
inline constexpr std::string_view login = "login";
inline constexpr std::string_view search = "search";
inline constexpr std::string_view appOpen = "app_open";
inline constexpr std::string_view spendVirtualCurrency = "spend_virtual_currency";
}  // namespace AnalyticsEventNames

// The stand-in analytics service. Its files live in "<data dir>/analytics/":
//   app_instance_id   the installation's random id (owner-only file; it doubles as the guest
//                     sign-in token, so it is registered with the log scrubber)
//   events.jsonl      one line per event: {"time":"2026-12-23T05:30:00.123Z","name":"solo_game"}
//
// Knobs: analytics_dependency_status (a DependencyStatus name, default Available),
// analytics_instance_id_result (completed | faulted | canceled).
class LocalAnalytics {
public:
    explicit LocalAnalytics(std::filesystem::path folder);
    LocalAnalytics();  // <ServiceConfig::dataDir()>/analytics

    // The start-up check, answered on the main thread on a later frame.
    void checkDependencies(std::function<void(DependencyStatus)> done);

    // The app-instance id, on a later frame: made once per installation, kept in the folder.
    // Faults (with the I/O error) when it can neither be read nor stored.
    std::shared_ptr<ServiceTask> appInstanceId();

    // Appends one event without parameters to the event log, unless collection is off.
    // An empty name is refused (logged).
    void logEvent(std::string_view name);

    void setAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
    bool analyticsCollectionEnabled() const { return collecting_; }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path eventLogPath() const { return folder_ / "events.jsonl"; }

private:
    std::filesystem::path folder_;
    bool collecting_ = true;
    std::string instanceId_;  // cached once read or made
};

}  // namespace engine
