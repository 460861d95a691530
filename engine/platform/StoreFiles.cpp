/*
 * Frees a path for a new file without losing the old one: the old file is renamed beside itself
 * under a name with a UTC stamp.
 */
#include "engine/platform/StoreFiles.h"

#include <ctime>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine::detail {

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path moveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + utcStamp();
    fs::path target = base;
    std::error_code ec;
    // The link itself is checked, so a dangling one also counts as taken; a second move in the
    // same second gets "-2", the next "-3".
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        Log::error("cannot move {} aside: {}", file.string(), ec.message());
        return {};
    }
    return target;
}

}  // namespace engine::detail
