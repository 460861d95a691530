/*
 * Answers named service knobs from several layers of text values. lookup() takes the first layer
 * that has the key: an override from set(), an environment variable, the stored settings, then
 * config/services. The typed getters convert that text or fall back to the caller's default. The
 * data folder, server URL and CA file have setters of their own, whose values come first. One
 * non-recursive mutex guards the shared state, so it must be released before calling a function
 * that locks it again.
 */
#include "engine/services/ServiceConfig.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/platform/CurlTransport.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> overrides;
    std::optional<std::map<std::string, std::string, std::less<>>> file;  // loaded on first use
    std::filesystem::path dataDir;
    std::optional<std::string> serverUrl;
    std::optional<std::string> caFile;
};

State& state() {
    static State s;
    return s;
}

// Called by lookup() with the mutex held, so nothing in here may ask ServiceConfig for a knob. An
// empty result is cached too, and the file is not tried again until reset().
std::map<std::string, std::string, std::less<>> loadFile() {
    std::map<std::string, std::string, std::less<>> out;
    if (!Resources::exists("config/services", ResourceKind::Text)) return out;
    const auto text = Resources::loadText("config/services");
    if (!text) return out;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::error("config/services: not a JSON object; service knobs keep their defaults");
        return out;
    }
    for (const auto& [key, value] : json.items()) {
        if (key == "kind") continue;
        // Values become text for the getters to parse: true gives "true", 500 gives "500".
        // Integers are tested before is_number(), which accepts them as well.
        if (value.is_string()) out[key] = value.get<std::string>();
        else if (value.is_boolean()) out[key] = value.get<bool>() ? "true" : "false";
        else if (value.is_number_integer()) out[key] = std::to_string(value.get<long long>());
        else if (value.is_number()) out[key] = nlohmann::json(value).dump();
        else Log::error("config/services: \"{}\" must be a string, number or bool", key);
    }
    return out;
}

std::optional<std::string> lookup(std::string_view key) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    }
    if (const char* env = std::getenv(ServiceConfig::envName(key).c_str())) return std::string(env);
    if (Settings::isOpen()) {
        const std::string stored = "services." + std::string(key);
        if (Settings::hasKey(stored)) return Settings::getString(stored);
    }
    std::lock_guard lock(s.mutex);
    if (!s.file) s.file = loadFile();
    if (auto it = s.file->find(key); it != s.file->end()) return it->second;
    return std::nullopt;
}

}  // namespace

// "push_backoff_max_ms" becomes "QUIZ_PUSH_BACKOFF_MAX_MS". Since other characters turn into '_',
// the keys "a.b" and "a_b" share one variable.
std::string ServiceConfig::envName(std::string_view key) {
    std::string name = "QUIZ_";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : '_';
    return name;
}

std::string ServiceConfig::getString(std::string_view key, std::string_view defaultValue) {
    auto v = lookup(key);
    return v ? *v : std::string(defaultValue);
}

double ServiceConfig::getNumber(std::string_view key, double defaultValue) {
    auto v = lookup(key);
    // A knob set to empty text counts as unset here, though getString() returns the empty text.
    if (!v || v->empty()) return defaultValue;
    char* end = nullptr;
    const double d = std::strtod(v->c_str(), &end);
    // The whole text has to be used up: "1.5x" stops at the x and gives the default.
    if (end != v->c_str() + v->size()) {
        Log::error("service knob {}: \"{}\" is not a number; using {}", key, *v, defaultValue);
        return defaultValue;
    }
    return d;
}

int ServiceConfig::getInt(std::string_view key, int defaultValue) {
    auto v = lookup(key);
    if (!v || v->empty()) return defaultValue;
    char* end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    // "12.5" stops at the point, so it gives the default and not 12.
    if (end != v->c_str() + v->size()) {
        Log::error("service knob {}: \"{}\" is not an integer; using {}", key, *v, defaultValue);
        return defaultValue;
    }
    return static_cast<int>(n);
}

bool ServiceConfig::getBool(std::string_view key, bool defaultValue) {
    auto v = lookup(key);
    if (!v || v->empty()) return defaultValue;
    std::string t;
    for (char c : *v) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return false;
    Log::error("service knob {}: \"{}\" is not a switch; using {}", key, *v, defaultValue);
    return defaultValue;
}

void ServiceConfig::set(std::string_view key, std::string_view value) {
    std::lock_guard lock(state().mutex);
    state().overrides[std::string(key)] = std::string(value);
}

// Removes only the override; the lower layers then answer for the key again.
void ServiceConfig::unset(std::string_view key) {
    std::lock_guard lock(state().mutex);
    if (auto it = state().overrides.find(key); it != state().overrides.end()) state().overrides.erase(it);
}

// Also forgets the loaded file, so the next lookup that gets that far reads it afresh. Environment
// variables and stored settings are untouched.
void ServiceConfig::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
    s.file.reset();
    s.dataDir.clear();
    s.serverUrl.reset();
    s.caFile.reset();
}

void ServiceConfig::setDataDir(std::filesystem::path dir) {
    std::lock_guard lock(state().mutex);
    state().dataDir = std::move(dir);
}

// Falls back from the folder set, to the secret store's folder, to "quiz-data" under the temporary
// directory, or under "." when there is none. The folder is not created here.
std::filesystem::path ServiceConfig::dataDir() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().dataDir.empty()) return state().dataDir;
    }
    if (SecretStore::isOpen()) return SecretStore::path().parent_path();
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    return (ec ? std::filesystem::path(".") : tmp) / "quiz-data";
}

void ServiceConfig::setServerUrl(std::string url) {
    std::lock_guard lock(state().mutex);
    state().serverUrl = std::move(url);
}

// The inner block frees the mutex before getString(), which locks it again. A URL set to empty
// text still wins over the knob.
std::string ServiceConfig::serverUrl() {
    {
        std::lock_guard lock(state().mutex);
        if (state().serverUrl) return *state().serverUrl;
    }
    return getString("server_url");
}

void ServiceConfig::setCaFile(std::string file) {
    std::lock_guard lock(state().mutex);
    state().caFile = std::move(file);
}

std::string ServiceConfig::caFile() {
    {
        std::lock_guard lock(state().mutex);
        if (state().caFile) return *state().caFile;
    }
    if (auto v = lookup("ca_file")) return *v;
    // The last resort is the CA file the HTTP transport already uses; the cast gives null for
    // other kinds of transport, and the result is then empty.
    if (auto* curl = dynamic_cast<CurlTransport*>(&Http::transport())) return curl->options().caFile;
    return {};
}

}  // namespace engine
