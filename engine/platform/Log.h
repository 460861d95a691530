#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Info, warning and error lines go to standard error (or the installed sink) and to a ring of the
// last lines for the developer console. Every line is scrubbed of registered secret values before
// it goes anywhere. Safe to call from any thread.
class Log {
public:
    template <typename... Args>
    static void info(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void warning(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void error(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    static void write(LogLevel level, std::string_view text);

    // Values that must never appear in a line; each occurrence becomes "***". Empty values are ignored.
    static void addSecret(std::string_view value);
    static void removeSecret(std::string_view value);
    static std::string scrub(std::string_view text);

    // A reply body fit for an info line: whole when short, otherwise its first `keep` bytes (cut
    // on a character boundary) and its total length. Scrubbed before it is cut, so no part of a
    // secret survives at the cut.
    static std::string excerpt(std::string_view body, std::size_t keep = 2048);

    // The ring, oldest line first.
    static std::vector<LogLine> recent();
    static void clearRecent();
    static void setRingCapacity(std::size_t lines);  // default 500
    // Counts every line ever written, so a console can tell cheaply whether to refresh.
    static std::uint64_t linesWritten();

    // Also appends every line to `file` (created owner-only if missing), as the data directory's
    // log. An empty path stops it. Returns false, after an error line, when it cannot be opened.
    static bool setFile(const std::filesystem::path& file);

    // Replaces standard error as the destination of lines (the ring still gets them). An empty sink
    // restores standard error. Returns the previous sink.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static Sink setSink(Sink sink);
};

// Test helper: collects every line written while it lives instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::string text() const;  // all lines, one per line
    bool contains(std::string_view fragment) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the sink, which a writer may still hold
    Log::Sink previous_;
};

}  // namespace engine
