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

    // Loaded once, on first use. Links given as paths ("static/privacy.html") come joined with
    // the game server's base URL: production_url until useServer names the one in use.
    static const ClientConfig& get();
    // The base URL the run talks to (the --server URL, else the config's): the links follow it.
    static void useServer(std::string_view baseUrl);
    // "static/privacy.html" on "https://host:1/" gives "https://host:1/static/privacy.html"; a link
    // with a scheme ("https://…") stays as it is.
    static std::string joinUrl(std::string_view baseUrl, std::string_view link);
    // Parses a config text over the built-in values; unreadable text changes nothing.
    static ClientConfig parse(std::string_view json);
    // Forget the loaded copy (tests; the next get() reads the resource again).
    static void reload();
};

}  // namespace orvanel
