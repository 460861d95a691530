/*
 * Keeps named secrets in a map in memory, backed by one owner-only file. open() loads the file and
 * has to come before the other calls; without it reads find nothing and changes are refused. get()
 * answers from the map alone. set() and erase() change a copy of the map, save the copy in full
 * and adopt it only when that succeeded, so memory never runs ahead of the disk. Names and values
 * are stored as hex, one pair per line.
 */
#include "engine/platform/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// parse() demands exactly this first line, so changing it makes existing files unreadable to
// open(), which then sets them aside.
constexpr std::string_view magic = "quiz-secrets 1\n";
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

// Hex keeps spaces and newlines inside a secret from being taken for separators: "a b" becomes
// "612062". The bytes are read as unsigned because a negative char would index outside the digits.
std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Accepts only what hex() writes: an even length and lowercase digits. "4a" gives 4 * 16 + 10 =
// 74, the letter J. On failure out may hold a partial result.
bool unhex(std::string_view text, std::string& out) {
    if (text.size() % 2) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// One "<hex name> <hex value>" line per secret after the magic line.
bool parse(std::string_view text, std::map<std::string, std::string, std::less<>>& out) {
    // substr() clamps to the text, so an empty or short file fails the comparison here instead of
    // throwing.
    if (text.substr(0, magic.size()) != magic) return false;
    text.remove_prefix(magic.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return false;  // cut short
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const auto space = line.find(' ');
        std::string name, value;
        // A name must not be empty but a value may be: "6b " is the name "k" with an empty value.
        if (space == std::string_view::npos || !unhex(line.substr(0, space), name) || name.empty() ||
            !unhex(line.substr(space + 1), value))
            return false;
        // If a name occurs twice, the later line wins.
        out[std::move(name)] = std::move(value);
    }
    return true;
}

// write() may take only part of the data or be interrupted by a signal, so this goes on with the
// rest until nothing is left.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct State {
    bool open = false;
    fs::path dir;
    fs::path file;
    // std::less<> lets find() take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
};

State& state() {
    static State s;
    return s;
}

// Reads the file; false (with `why`) when it is there but cannot be used.
bool load(State& s, std::string& why) {
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link.
    int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // No file yet is the normal first run: the store starts empty and the file appears with
        // the first save.
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file examined is the one read below.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "not a regular file";
    if (ok && (st.st_mode & (S_IRWXG | S_IRWXO))) {
        // Someone widened it; close the gap before reading further.
        Log::warning("secrets: {} was readable by others; restricting it to its owner", s.file.string());
        if (::fchmod(fd, ownerOnly) != 0) {
            ok = false;
            why = std::string("cannot restrict its mode: ") + std::strerror(errno);
        }
    }
    std::string text;
    char buf[4096];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            why = std::strerror(errno);
        }
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ok && !parse(text, s.values)) {
        ok = false;
        why = "not a secrets file";
    }
    // parse() fills the map as it goes and may fail halfway; without this, open() would start with
    // part of a damaged file.
    if (!ok) s.values.clear();
    return ok;
}

// Writes the whole store to a fresh owner-only file and renames it over the old one, so a crash
// leaves either the old or the new file, never half of one.
bool save(const State& s, const std::map<std::string, std::string, std::less<>>& values) {
    std::string text(magic);
    for (const auto& [name, value] : values) text += hex(name) + ' ' + hex(value) + '\n';

    // In the same folder as the target, so the rename stays within one file system. A leftover
    // from an interrupted save is removed first, because O_EXCL refuses an existing file.
    const fs::path tmp = s.file.string() + ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, ownerOnly);
    if (fd < 0) {
        Log::error("secrets: cannot create {}: {}", tmp.string(), std::strerror(errno));
        return false;
    }
    // The umask may have taken the owner's write bit; the mode must be exactly owner read/write.
    int err = 0;
    // The data is flushed before the rename; otherwise a crash could leave the new name on
    // incomplete contents. The chain stops at the first failure, so errno belongs to that step.
    if (::fchmod(fd, ownerOnly) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0) err = errno;
    // Closed even after a failure, but an earlier error is the one reported.
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), s.file.c_str()) != 0) err = errno;
    if (err) {
        Log::error("secrets: cannot write {}: {}", s.file.string(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // By now the new file is in place, so failing to open the folder does not fail the save.
    if (int dfd = ::open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);  // makes the rename itself durable
        ::close(dfd);
    }
    return true;
}

}  // namespace

// Closes the current store first, so a failed open leaves no store open, not the earlier one.
bool SecretStore::open(const fs::path& dataDir) {
    close();
    auto& s = state();
    std::string why;
    if (!detail::ownerOnlyFolder(dataDir, why)) {
        Log::error("secrets: cannot create {}: {}", dataDir.string(), why);
        return false;
    }
    s.dir = dataDir;
    s.file = dataDir / fileName;
    if (!load(s, why)) {
        const fs::path aside = detail::moveAside(s.file);
        // Gives up if the file could not be moved, since the next save would replace it and its
        // contents would be lost.
        if (aside.empty()) {
            Log::error("secrets: {} is unreadable ({}) and cannot be set aside", s.file.string(), why);
            return false;
        }
        Log::error("secrets: {} is unreadable ({}); set aside as {}, starting empty", s.file.string(), why,
                   aside.string());
    }
    // Registers the loaded values at once, before a caller has asked for one.
    for (const auto& [name, value] : s.values) Log::addSecret(value);
    s.open = true;
    return true;
}

void SecretStore::close() {
    auto& s = state();
    // Values stay registered with the scrubber: old copies may still sit in requests or texts.
    s = State{};
}

bool SecretStore::isOpen() { return state().open; }

fs::path SecretStore::path() { return state().open ? state().file : fs::path{}; }

std::optional<std::string> SecretStore::get(std::string_view name) {
    auto& s = state();
    if (!s.open) return std::nullopt;
    auto it = s.values.find(name);
    if (it == s.values.end()) return std::nullopt;
    Log::addSecret(it->second);
    return it->second;
}

bool SecretStore::set(std::string_view name, std::string_view value) {
    auto& s = state();
    Log::addSecret(value);  // first, so even the failure path below cannot leak it
    if (!s.open) {
        Log::error("secrets: no store is open; \"{}\" is not kept", name);
        return false;
    }
    if (name.empty()) {
        Log::error("secrets: a secret needs a name");
        return false;
    }
    // Works on a copy: if the save fails, the map still matches the file and get() returns the old
    // value.
    auto next = s.values;
    next[std::string(name)] = std::string(value);
    if (!save(s, next)) return false;
    s.values = std::move(next);
    return true;
}

bool SecretStore::erase(std::string_view name) {
    auto& s = state();
    if (!s.open) {
        Log::error("secrets: no store is open; \"{}\" is not erased", name);
        return false;
    }
    auto it = s.values.find(name);
    // An absent name counts as erased, and nothing is written.
    if (it == s.values.end()) return true;
    auto next = s.values;
    // Unlike find(), erase() by key needs a real std::string here.
    next.erase(std::string(name));
    if (!save(s, next)) return false;
    s.values = std::move(next);
    return true;
}

}  // namespace engine
