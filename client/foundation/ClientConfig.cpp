/*
 * Reads the shipped config resource once, keeps the result for the run and joins its relative
 * links with a base URL. The links are also kept as the file gave them, beside the settings, so
 * that a change of server can join them afresh. get() fills both on first use; useServer() and
 * reload() change them afterwards.
 */
#include "client/foundation/ClientConfig.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"

namespace orvanel {

namespace {

constexpr const char* resourcePath = "config/client";

// Empty until the first get() and again after reload(). get() returns a reference into it, so such
// a reference must not be kept across reload().
std::optional<ClientConfig>& loaded() {
    static std::optional<ClientConfig> config;
    return config;
}

// The links as the config file gives them, and the server they were joined with.
struct Links {
    std::string privacy, store, share;
    std::string server;
};
Links& links() {
    static Links l;
    return l;
}

// Starts from the saved links, not from the config's own fields: after one join those hold full
// URLs, which joinUrl leaves alone, so a second server would have no effect.
void joinLinks(ClientConfig& config) {
    const Links& l = links();
    const std::string& base = l.server.empty() ? config.production_url : l.server;
    config.privacy_policy_url = ClientConfig::joinUrl(base, l.privacy);
    config.store_url = ClientConfig::joinUrl(base, l.store);
    config.share_link = ClientConfig::joinUrl(base, l.share);
}

void readKey(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) {
        engine::Log::error("{}: no \"{}\"", resourcePath, key);
        return;
    }
    if (!it->is_string()) {
        engine::Log::error("{}: \"{}\" is not a text", resourcePath, key);
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

ClientConfig ClientConfig::parse(std::string_view json) {
    ClientConfig config;
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::error("{}: not a JSON object", resourcePath);
        return config;
    }
    if (j.value("kind", std::string()) != "config") engine::Log::error("{}: \"kind\" is not \"config\"", resourcePath);
    readKey(j, "production_url", config.production_url);
    readKey(j, "development_url", config.development_url);
    readKey(j, "ad_app_key", config.ad_app_key);
    readKey(j, "privacy_policy_url", config.privacy_policy_url);
    readKey(j, "store_url", config.store_url);
    readKey(j, "share_link", config.share_link);
    return config;
}

const ClientConfig& ClientConfig::get() {
    auto& config = loaded();
    if (!config) {
        if (auto text = engine::Resources::loadText(resourcePath)) config = parse(*text);
        else config = ClientConfig{};
        // The links must be saved before joinLinks overwrites the config's fields with joined
        // URLs.
        links() = {config->privacy_policy_url, config->store_url, config->share_link, links().server};
        joinLinks(*config);
    }
    return *config;
}

// get() runs first because it fills the optional dereferenced below and the links to join. An
// empty baseUrl puts the links back on production_url.
void ClientConfig::useServer(std::string_view baseUrl) {
    get();
    links().server = std::string(baseUrl);
    joinLinks(*loaded());
}

std::string ClientConfig::joinUrl(std::string_view baseUrl, std::string_view link) {
    if (link.empty() || link.find("://") != std::string_view::npos) return std::string(link);
    std::string url(baseUrl);
    if (url.empty()) return std::string(link);
    if (url.back() != '/') url.push_back('/');
    while (!link.empty() && link.front() == '/') link.remove_prefix(1);
    return url + std::string(link);
}

void ClientConfig::reload() {
    loaded().reset();
    links() = {};
}

}  // namespace orvanel
