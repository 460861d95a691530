#include "client/foundation/NetworkManager.h"

#include <optional>
#include <utility>

#include "client/foundation/AccessToken.h"
#include "client/foundation/ClientConfig.h"
#include "client/foundation/PrefKeys.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"

#ifndef QUIZ_TEST_MODE
#define QUIZ_TEST_MODE 0
#endif
#ifndef QUIZ_ADD_ACTIVATE
#define QUIZ_ADD_ACTIVATE 1
#endif

namespace orvanel {

bool NetworkManager::TEST_MODE = QUIZ_TEST_MODE != 0;
bool NetworkManager::ADD_ACTIVATE = QUIZ_ADD_ACTIVATE != 0;

namespace {

std::optional<std::string>& serverOverride() {
    static std::optional<std::string> url;
    return url;
}

}  // namespace

void NetworkManager::onSingletonAwake() {
    if (TEST_MODE) ADD_ACTIVATE = false;
}

void NetworkManager::overrideServerUrl(std::string url) {
    if (url.empty()) {
        serverOverride().reset();
        return;
    }
    if (url.back() != '/') url.push_back('/');
    serverOverride() = std::move(url);
}

std::string NetworkManager::getUrl() {
    if (const auto& url = serverOverride()) return *url;
    const ClientConfig& config = ClientConfig::get();
    return TEST_MODE ? config.development_url : config.production_url;
}

std::string NetworkManager::getLanguageCode() {
    std::string stored = engine::Settings::getString(PrefKeys::language_code);
    if (!stored.empty()) return stored;
    const auto system = CGLocalization::systemLanguageFromCode(engine::Device::systemLanguage());
    return system == CGLocalization::SystemLanguage::French ? "fr" : "en";
}

CGLocalization::SystemLanguage NetworkManager::getLanguage() {
    return engine::Settings::getString(PrefKeys::language_code) == "fr" ? CGLocalization::SystemLanguage::French
                                                                        : CGLocalization::SystemLanguage::English;
}

std::string NetworkManager::getDeviceType() {
    switch (engine::Device::platform()) {
        case engine::PlatformKind::Android: return "Android";
        case engine::PlatformKind::IOS: return "iOS";
        default: return "Unknown";
    }
}

engine::HttpHeaders NetworkManager::identityHeaders() {
    engine::HttpHeaders headers;
    headers.reserve(7);
    headers.emplace_back("language", getLanguageCode());
    headers.emplace_back("access_token", AccessToken::get());
    headers.emplace_back("player_id", engine::Settings::getString(PrefKeys::player_id));
    headers.emplace_back("country_code", engine::Settings::getString(PrefKeys::country_code));
    headers.emplace_back("app_version", engine::Device::appVersion());
    headers.emplace_back("device_type", getDeviceType());
    return headers;
}

std::string NetworkManager::escapePathSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

engine::HttpRequest NetworkManager::makeRequest(engine::HttpMethod method, std::string_view path, std::string body) {
    engine::HttpRequest request;
    request.method = method;
    // Base URL and path are joined as they are: a path beginning with "/" gives two slashes,
    // which the server expects.
    request.url = getUrl();
    request.url.append(path);
    request.headers = identityHeaders();
    if (method != engine::HttpMethod::Get) {
        // A body-carrying request always sends JSON, "{}" at least.
        request.body = body.empty() ? std::string("{}") : std::move(body);
        request.headers.emplace_back("Content-Type", "application/json");
    }
    return request;
}

engine::Routine NetworkManager::SendRequest(engine::HttpRequest request, Callback callback) {
    const bool logStatus = request.method == engine::HttpMethod::Put || request.method == engine::HttpMethod::Delete;
    std::shared_ptr<engine::WebRequest> web = engine::Http::send(std::move(request));
    co_await web;
    if (callback) callback(*web);
    if (logStatus) engine::Log::info("Status Code: {}", web->status());
}

engine::Routine NetworkManager::GetRequest(std::string path, Callback callback) {
    // Built when the routine starts, so the headers carry what is stored at that moment.
    co_await SendRequest(makeRequest(engine::HttpMethod::Get, path), std::move(callback));
}

engine::Routine NetworkManager::PostRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Post, path, std::move(body)), std::move(callback));
}

engine::Routine NetworkManager::PutRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Put, path, std::move(body)), std::move(callback));
}

engine::Routine NetworkManager::DeleteRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Delete, path, std::move(body)), std::move(callback));
}

engine::Routine NetworkManager::ImageRequest(std::string url, ImageCallback callback) {
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    request.url = std::move(url);
    request.image = true;
    std::shared_ptr<engine::WebRequest> web = engine::Http::send(std::move(request));
    co_await web;
    engine::SpritePtr picture;
    if (!web->failed()) picture = engine::Sprite::fromBytes(web->body(), web->url());
    if (callback) callback(*web, picture);
}

}  // namespace orvanel
