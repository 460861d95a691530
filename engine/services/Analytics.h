#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/services/DependencyStatus.h"
#include "engine/services/ServiceTask.h"

namespace engine {

// A parameter value of an analytics event.
using AnalyticsValue = std::variant<std::string, long long, double>;
// Event parameters, in the order given.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// The analytics service as the game sees it: named events, the collection switches and the
// installation's id. One process-wide instance (instance()); without one, events go nowhere.
// Main thread only.
class Analytics {
public:
    // The service's own names of its predefined events.
    static constexpr std::string_view EventLogin = "login";
    static constexpr std::string_view EventSearch = "search";
    static constexpr std::string_view EventAppOpen = "app_open";
    static constexpr std::string_view EventSpendVirtualCurrency = "spend_virtual_currency";

    virtual ~Analytics() = default;

    virtual void logEvent(std::string_view name) = 0;
    virtual void logEvent(std::string_view name, const AnalyticsParams& params) = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void setCrashlyticsCollectionEnabled(bool enabled) = 0;
    // The app-instance id, on the main thread (now or on a later frame); "" when it cannot be had.
    virtual void appInstanceId(std::function<void(const std::string&)> done) = 0;
    // The same as a task that ends completed (result() is the id), faulted or cancelled, so a
    // caller can tell the two failures apart. Default: from appInstanceId(), "" counting as faulted.
    virtual std::shared_ptr<ServiceTask> requestAppInstanceId();
    // The service's start-up check, answered on the main thread. Default: available.
    virtual void checkDependencies(std::function<void(DependencyStatus)> done);

    // Null until one is installed.
    static Analytics* instance();
    // Installs the service (null removes it) and returns the previous one.
    static std::shared_ptr<Analytics> setInstance(std::shared_ptr<Analytics> service);
};

}  // namespace engine
