#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// An analytics service that keeps every event in memory, for tests. Events logged while
// collection is off are dropped, as the real service drops them.
class RecordingAnalytics final : public Analytics {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
    };

    explicit RecordingAnalytics(std::string instanceId = "test-instance");

    void logEvent(std::string_view name) override;
    void logEvent(std::string_view name, const AnalyticsParams& params) override;
    void setAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    void setCrashlyticsCollectionEnabled(bool enabled) override { crashCollecting_ = enabled; }
    void appInstanceId(std::function<void(const std::string&)> done) override;

    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> names() const;
    void clear() { events_.clear(); }
    bool analyticsCollectionEnabled() const { return collecting_; }
    bool crashlyticsCollectionEnabled() const { return crashCollecting_; }

    // Makes one and installs it as Analytics::instance() until the guard dies.
    class Installed {
    public:
        Installed();
        ~Installed();
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        RecordingAnalytics& operator*() const { return *service_; }
        RecordingAnalytics* operator->() const { return service_.get(); }

    private:
        std::shared_ptr<RecordingAnalytics> service_;
        std::shared_ptr<Analytics> previous_;
    };

private:
    std::string instanceId_;
    std::vector<Event> events_;
    bool collecting_ = true;
    bool crashCollecting_ = true;
};

}  // namespace engine
