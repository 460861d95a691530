#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// App secrets (the access token) in `<data-dir>/secrets`, a file readable and writable by its owner
// only (created with mode 0600; replaced atomically on every change). Every value stored or read is
// registered with the log scrubber, so it never shows in a log line. A file that cannot be parsed
// is logged and set aside as `secrets.corrupt-<UTC time>` before a fresh store starts.
// Process-wide, like Settings; main thread only.
class SecretStore {
public:
    static constexpr const char* fileName = "secrets";

    static bool open(const std::filesystem::path& dataDir);
    static void close();
    static bool isOpen();
    static std::filesystem::path path();  // empty when closed

    static std::optional<std::string> get(std::string_view name);
    // Returns false (after an error line) when the change could not be written; the value then
    // stays as it was.
    static bool set(std::string_view name, std::string_view value);
    static bool erase(std::string_view name);
};

}  // namespace engine
