/*
 * Scrubs log lines of registered secrets and passes them on to a bounded ring, an optional file
 * and either the installed sink or standard error. The static methods share one state behind one
 * mutex, and a write holds it until the ring and the file have the line, then lets go before
 * calling the sink. Scrubbing happens at write time, so a secret has to be registered before the
 * line that quotes it. LogCapture works by swapping in its own sink and putting the former one
 * back when it is destroyed.
 */
#include "engine/platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>

namespace engine {

namespace {

// uses counts the addSecret() calls for this value; the entry goes when removeSecret() has matched
// them all.
struct Secret {
    std::string value;
    int uses = 0;
};

struct LogState {
    std::mutex mutex;
    std::vector<Secret> secrets;  // longest first, so a secret inside another is covered too
    std::deque<LogLine> ring;
    std::size_t capacity = 500;
    // Not tied to the ring: it also counts lines that were pushed out, cleared or never kept.
    std::uint64_t written = 0;
    // Shared so that a writer can take a reference under the lock and call the sink after
    // unlocking, even if setSink() replaces it meanwhile.
    std::shared_ptr<const Log::Sink> sink;
    int file = -1;
};

LogState& state() {
    static LogState* s = new LogState;  // never destroyed: static destructors may still log
    return *s;
}

// The caller holds the mutex. The search resumes after the three stars, so a secret that itself
// consists of stars cannot match its own replacement forever. With the secret "abc", "xabcabc"
// becomes "x***abc", the search goes on at 4, and the result is "x******". An empty value would
// match endlessly, which is why addSecret() refuses it.
std::string scrubLocked(const LogState& s, std::string_view text) {
    std::string out(text);
    for (const auto& secret : s.secrets) {
        std::size_t at = 0;
        while ((at = out.find(secret.value, at)) != std::string::npos) {
            out.replace(at, secret.value.size(), "***");
            at += 3;
        }
    }
    return out;
}

void toStderr(LogLevel level, std::string_view text) {
    std::string line = fmt::format("[{}] {}\n", toString(level), text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Runs with the log mutex held. The time is UTC, hence the literal Z; the stamp takes 20
// characters plus the terminator.
void toFile(int fd, LogLevel level, std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string line = fmt::format("{} [{}] {}\n", stamp, toString(level), text);
    // One write per line: O_APPEND keeps lines whole even with several writers.
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
}

}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::string clean;
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(s.mutex);
        clean = scrubLocked(s, text);
        // With a capacity of 0 the size test below would hold for an empty ring, and popping from
        // an empty deque is undefined.
        if (s.capacity > 0) {
            if (s.ring.size() >= s.capacity) s.ring.pop_front();
            s.ring.push_back({level, clean});
        }
        ++s.written;
        sink = s.sink;
        // Written under the lock so that setFile() cannot close the descriptor in mid-use and the
        // file keeps the same order as the ring.
        if (s.file >= 0) toFile(s.file, level, clean);
    }
    // Outside the lock: a sink may log itself.
    if (sink && *sink) (*sink)(level, clean);
    else toStderr(level, clean);
}

void Log::addSecret(std::string_view value) {
    if (value.empty()) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.secrets.begin(), s.secrets.end(), [&](const Secret& x) { return x.value == value; });
    if (it != s.secrets.end()) {
        ++it->uses;
        return;
    }
    // Goes in before the first shorter value, which keeps the list longest first: a new length of
    // 5 among 8, 5, 3 lands just before the 3.
    auto pos = std::find_if(s.secrets.begin(), s.secrets.end(),
                            [&](const Secret& x) { return x.value.size() < value.size(); });
    s.secrets.insert(pos, Secret{std::string(value), 1});
}

void Log::removeSecret(std::string_view value) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.secrets.begin(), s.secrets.end(), [&](const Secret& x) { return x.value == value; });
    // A value added twice needs two removals before it stops being scrubbed; an unknown value
    // changes nothing.
    if (it != s.secrets.end() && --it->uses <= 0) s.secrets.erase(it);
}

std::string Log::excerpt(std::string_view body, std::size_t keep) {
    std::string clean = scrub(body);
    if (clean.size() <= keep) return clean;
    // Steps back over UTF-8 continuation bytes. "aé" has 3 bytes; with keep 2 the cut would fall
    // inside "é", so it moves to 1 and gives "a... (3 bytes in all)". The index is in range
    // because the text is longer than keep.
    std::size_t cut = keep;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    const std::size_t total = clean.size();
    clean.resize(cut);
    return fmt::format("{}... ({} bytes in all)", clean, total);
}

std::string Log::scrub(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return scrubLocked(s, text);
}

std::vector<LogLine> Log::recent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.ring.begin(), s.ring.end()};
}

void Log::clearRecent() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.ring.clear();
}

void Log::setRingCapacity(std::size_t lines) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capacity = lines;
    while (s.ring.size() > s.capacity) s.ring.pop_front();
}

std::uint64_t Log::linesWritten() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.written;
}

// The new file is opened before the mutex is taken, because error() ends up in write(), which
// locks the same non-recursive mutex. On failure the current file stays in use.
bool Log::setFile(const std::filesystem::path& file) {
    int fd = -1;
    if (!file.empty()) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        // A log may quote what a player did: a file kept from before is made owner-only too.
        if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            const int err = errno;
            error("cannot open the log file {}: {}", file.string(), std::strerror(err));
            return false;
        }
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file >= 0) ::close(s.file);
    s.file = fd;
    return true;
}

// An empty sink is stored as a null pointer, which write() takes as standard error. The previous
// sink is returned as a copy, since a writer may still be calling the shared one.
Log::Sink Log::setSink(Sink sink) {
    auto& s = state();
    std::shared_ptr<const Sink> next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard lock(s.mutex);
    Sink previous = s.sink ? *s.sink : Sink{};
    s.sink = std::move(next);
    return previous;
}

// Has a mutex of its own because sinks run outside the log lock, so several threads may append at
// once.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    std::shared_ptr<State> st = state_;
    previous_ = Log::setSink([st](LogLevel level, std::string_view text) {
        std::lock_guard lock(st->mutex);
        st->lines.push_back({level, std::string(text)});
    });
}

// Captures that overlap must end in reverse order of creation, or an older sink is put back over a
// newer one.
LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::string LogCapture::text() const {
    std::lock_guard lock(state_->mutex);
    std::string out;
    for (const auto& line : state_->lines) {
        out += line.text;
        out += '\n';
    }
    return out;
}

// The fragment has to lie within a single line; text that spans two lines is not found.
bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(),
                       [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
