#pragma once

#include <string>
#include <string_view>

namespace orvanel {

// The client's settings that ship with the build: the resource "config/client" (a JSON object
// with "kind": "config"). A missing file or key keeps the built-in value, with an error line.
struct ClientConfig {
    std::string production_url = "https://localhost:47443/";
    std::string development_url = "https://localhost:47443/";
    std::string ad_app_key;
    std::string privacy_policy_url;
    std::string store_url;
    std::string share_link;

    // Loaded once, on first use.
    static const ClientConfig& get();
    // Parses a config text over the built-in values; unreadable text changes nothing.
    static ClientConfig parse(std::string_view json);
    // Forget the loaded copy (tests; the next get() reads the resource again).
    static void reload();
};

}  // namespace orvanel
