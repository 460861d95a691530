#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Knobs of the outside-service stand-ins (ad stock, failure rates, forced statuses...), so every
// branch of the game can be reached. A knob `key` is looked up, first match wins, in:
//   1. ServiceConfig::set(key, value)                       (tests)
//   2. the environment variable QUIZ_<KEY IN UPPER CASE>    ("ads_reward_stock" -> QUIZ_ADS_REWARD_STOCK)
//   3. the settings store, key "services.<key>"             (when open)
//   4. the resource "config/services" (a JSON object with "kind": "config"), top-level <key>
//   5. the caller's default.
// Every knob is listed in engine/services/README.md. Main thread only (the settings store is).
class ServiceConfig {
public:
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static int getInt(std::string_view key, int defaultValue);
    static double getNumber(std::string_view key, double defaultValue);
    static bool getBool(std::string_view key, bool defaultValue);  // true/false, 1/0, yes/no, on/off

    static void set(std::string_view key, std::string_view value);
    static void unset(std::string_view key);
    // Forgets every set() value and the cached config file.
    static void reset();
    static std::string envName(std::string_view key);

    // Where the stand-ins keep their files (event log, app-instance id, crash reports, share
    // outbox, local identities): the client's data directory. Until set: the folder of the open
    // secret store, else "<temp>/quiz-data".
    static void setDataDir(std::filesystem::path dir);
    static std::filesystem::path dataDir();

    // Base URL of the game server ("https://host:port/"), which also carries the push channel and
    // the local identity provider. Until set: the knob "server_url".
    static void setServerUrl(std::string url);
    static std::string serverUrl();
    // Trusted certificate authority file for connections the stand-ins open themselves (the push
    // stream). Until set: the knob "ca_file", else the CA file of the installed CurlTransport.
    static void setCaFile(std::string file);
    static std::string caFile();
};

}  // namespace engine
