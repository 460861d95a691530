/*
 * Forwards static settings calls to a single process-wide SettingsStore, which open() creates and
 * close() destroys. While no store is open, reads return the caller's default and changes are
 * dropped with an error line.
 */
#include "engine/platform/Settings.h"

#include <memory>

#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

// A null pointer means closed; the methods below test for it before they use the store.
std::unique_ptr<SettingsStore>& store() {
    static std::unique_ptr<SettingsStore> s;
    return s;
}

void dropped(std::string_view key) { Log::error("settings: no store is open; \"{}\" is not kept", key); }

}  // namespace

bool Settings::open(const std::filesystem::path& dataDir) {
    // Releases the old store before the new one opens; the assignment alone would destroy it only
    // afterwards, with both alive for a while.
    store().reset();
    store() = SettingsStore::open(dataDir);
    return store() != nullptr;
}

void Settings::close() { store().reset(); }
bool Settings::isOpen() { return store() != nullptr; }
// The pointer is borrowed: close() or another open() invalidates it, and it is null while closed.
SettingsStore* Settings::current() { return store().get(); }

int Settings::getInt(std::string_view key, int defaultValue) {
    return store() ? store()->getInt(key, defaultValue) : defaultValue;
}

void Settings::setInt(std::string_view key, int value) {
    if (store()) store()->setInt(key, value);
    else dropped(key);
}

std::string Settings::getString(std::string_view key, std::string_view defaultValue) {
    return store() ? store()->getString(key, defaultValue) : std::string(defaultValue);
}

void Settings::setString(std::string_view key, std::string_view value) {
    if (store()) store()->setString(key, value);
    else dropped(key);
}

bool Settings::hasKey(std::string_view key) { return store() && store()->hasKey(key); }

void Settings::deleteKey(std::string_view key) {
    if (store()) store()->deleteKey(key);
    else dropped(key);
}

void Settings::deleteAll() {
    if (store()) store()->deleteAll();
    else dropped("*");
}

}  // namespace engine
