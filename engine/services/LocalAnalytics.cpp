/*
 * Answers analytics calls from a local folder and ServiceConfig values. An app-instance id is read
 * from disk or made on request, then served from the member that caches it. That file work happens
 * inside the call, while callbacks and task results are posted to the main thread, so a caller can
 * attach its handler before the answer comes. Events take a separate path: they are appended to
 * the log at once, and collecting_ gates them but not the id.
 */
#include "engine/services/LocalAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/CrashReporter.h"
#include "engine/services/ServiceConfig.h"

namespace engine {

namespace {

// Same order as the DependencyStatus enumerators: toString() indexes with the enum value and
// dependencyStatusFromString() casts the index back, so a new status has to go into both at the
// same place.
constexpr std::array<std::string_view, 8> kStatusNames = {
    "Available",
    "UnavailableDisabled",
    "UnavailableInvalid",
    "UnavailableMissing",
    "UnavailablePermission",
    "UnavailableUpdating",
    "UnavailableUpdateRequired",
    "UnavailableOther",
};

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string utcNowMillis() {
    using namespace std::chrono;
    // Cut to milliseconds, then to seconds; the difference is the fraction printed last. 12.3456 s
    // becomes 12.345, then 12, leaving 345.
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto secs = time_point_cast<seconds>(now);
    const std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, (now - secs).count());
}

bool validId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string randomId() {
    std::random_device rd;
    std::string id;
    // Four 32-bit draws of eight hex digits make the 32 characters validId() asks for. The zero
    // padding matters: 0xab must come out as "000000ab", or the short id would be replaced on the
    // next start.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(rd()));
    return id;
}

// Written to a temporary owner-only file, then renamed over the old one.
bool writePrivate(const std::filesystem::path& file, std::string_view text, std::string& error) {
    // The temporary sits beside the target, so the rename stays within one file system and
    // replaces the old file in one step.
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The data is synced before the rename, so the final name does not come to stand for contents
    // that are not yet on disk.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && std::rename(tmp.c_str(), file.c_str()) == 0) return true;
    if (ok) error = std::strerror(errno);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace

std::string_view toString(DependencyStatus status) { return kStatusNames[static_cast<std::size_t>(status)]; }

DependencyStatus dependencyStatusFromString(std::string_view text) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i)
        if (iequals(text, kStatusNames[i])) return static_cast<DependencyStatus>(i);
    return DependencyStatus::UnavailableOther;
}

LocalAnalytics::LocalAnalytics(std::filesystem::path folder) : folder_(std::move(folder)) {}
LocalAnalytics::LocalAnalytics() : LocalAnalytics(ServiceConfig::dataDir() / "analytics") {}

void LocalAnalytics::checkDependencies(std::function<void(DependencyStatus)> done) {
    const std::string forced = ServiceConfig::getString("analytics_dependency_status", "Available");
    const DependencyStatus status = dependencyStatusFromString(forced);
    // UnavailableOther is both a valid setting and the fallback, so the text is compared again to
    // log just the unknown names.
    if (status == DependencyStatus::UnavailableOther && !iequals(forced, "UnavailableOther"))
        Log::error("analytics_dependency_status \"{}\" unknown; answering UnavailableOther", forced);
    MainThread::post([done = std::move(done), status] {
        if (done) done(status);
    });
}

std::shared_ptr<ServiceTask> LocalAnalytics::requestAppInstanceId() {
    const std::string outcome = ServiceConfig::getString("analytics_instance_id_result", "completed");
    if (outcome != "completed" && !outcome.empty())
        return ServiceTask::fromKnob(outcome, {}, 3, "app-instance id unavailable");
    auto task = ServiceTask::make();
    std::string error;
    if (instanceId_.empty()) {
        const auto file = folder_ / "app_instance_id";
        std::string id;
        if (std::ifstream in(file); in) std::getline(in, id);
        // A missing file leaves id empty and is the normal first run, so the warning is kept for a
        // file that holds something else.
        if (!validId(id)) {
            if (!id.empty()) Log::warning("analytics: app-instance id file unreadable; making a new id");
            id = randomId();
            std::error_code ec;
            std::filesystem::create_directories(folder_, ec);
            if (ec) error = ec.message();
            else if (!writePrivate(file, id + "\n", error)) id.clear();
            if (ec) id.clear();
        }
        // An id that could not be stored has been cleared by now, as it would not survive to the
        // next run. instanceId_ then stays empty, and the next request tries again.
        if (!id.empty()) {
            Log::addSecret(id);
            instanceId_ = id;
        }
    }
    // An empty id marks the failure. The lambda shares the task, so it lives until answered even
    // if the caller drops it.
    MainThread::post([task, id = instanceId_, error] {
        if (id.empty()) task->fault({ServiceError{"cannot store the app-instance id: " + error, false, 0}});
        else task->complete(id);
    });
    return task;
}

void LocalAnalytics::appInstanceId(std::function<void(const std::string&)> done) {
    requestAppInstanceId()->onDone([done = std::move(done)](AsyncOperation& op) {
        auto& task = static_cast<ServiceTask&>(op);
        if (done) done(task.isCompleted() ? task.result() : std::string());
    });
}

void LocalAnalytics::setCrashlyticsCollectionEnabled(bool enabled) { CrashReporter::setCollectionEnabled(enabled); }

void LocalAnalytics::logEvent(std::string_view name) { logEvent(name, {}); }

void LocalAnalytics::logEvent(std::string_view name, const AnalyticsParams& params) {
    if (!collecting_) return;
    if (name.empty()) {
        Log::error("analytics: event without a name dropped");
        return;
    }
    std::error_code ec;
    // ec is not looked at: without the folder the stream fails to open, and the check after the
    // flush reports it.
    std::filesystem::create_directories(folder_, ec);
    std::ofstream out(eventLogPath(), std::ios::app | std::ios::binary);
    nlohmann::json j{{"time", utcNowMillis()}, {"name", std::string(name)}};
    // Each value keeps its own JSON type. The first assignment creates "params", so an event
    // without parameters has no such key.
    for (const auto& [key, value] : params) std::visit([&j, &key](const auto& v) { j["params"][key] = v; }, value);
    const std::string line = j.dump();
    out << line << '\n';
    out.flush();
    if (!out) Log::error("analytics: cannot append to {}", eventLogPath().string());
}

}  // namespace engine
