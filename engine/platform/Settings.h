#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore;

// The process-wide settings store, reached statically by the game (main thread only).
// Before open() (or after close()) reads give the caller's default and writes are dropped with an
// error line.
class Settings {
public:
    static bool open(const std::filesystem::path& dataDir);
    static void close();
    static bool isOpen();
    static SettingsStore* current();

    static int getInt(std::string_view key, int defaultValue = 0);
    static void setInt(std::string_view key, int value);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Every write is already durable; kept for callers that save explicitly.
    static void save() {}
};

}  // namespace engine
