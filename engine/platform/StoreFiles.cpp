/*
 * Prepares a store's folder and files with owner-only permissions and renames unusable files under
 * a UTC-stamped name. Failures come back as a result, with the reason in `why` or the log, so the
 * store decides whether to go on.
 */
#include "engine/platform/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    // The stamp counts whole seconds, so a second move within one gets "-2", then "-3". A free
    // name matters because rename would replace an existing file.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        Log::error("cannot move {} aside: {}", file.string(), ec.message());
        return {};
    }
    return target;
}

bool ownerOnlyFolder(const std::filesystem::path& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // Also tightens a folder that already existed; parents created on the way keep their default
    // mode.
    if (::chmod(dir.c_str(), S_IRWXU) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool ownerOnlyFile(const std::filesystem::path& file, bool create, std::string& why) {
    // O_NOFOLLOW makes a symbolic link fail, so the mode change cannot reach its target.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    const int fd = ::open(file.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (!create && errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    // The mode given to open applies only to a new file.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (!ok) why = std::strerror(errno);
    ::close(fd);
    return ok;
}

}  // namespace engine::detail
