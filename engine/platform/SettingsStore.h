#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A persistent store of named integers and texts (SQLite, WAL) in `<data-dir>/settings.db`.
// Every write is durable when the call returns. A key never written, or written with the other
// type, reads as the caller's default. A store file that cannot be read is logged as an error and
// set aside as `settings.db.corrupt-<UTC time>` before a fresh store starts.
class SettingsStore {
public:
    static constexpr const char* fileName = "settings.db";

    // Opens (or creates) the store in `dataDir`, creating the directory if needed.
    // Returns nullptr, after an error line, when no store can be opened at all.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dataDir);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    const std::filesystem::path& path() const;

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
