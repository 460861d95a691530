#include "client/foundation/NetworkManager.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    // Until this has run, ADD_ACTIVATE still holds the build's value, even in test mode.
    if (TEST_MODE) ADD_ACTIVATE = false;
}

void NetworkManager::overrideServerUrl(std::string url) {
    if (url.empty()) {
        serverOverride().reset();
        return;
    }
    // makeRequest appends the path directly, so without a final slash the base and the path would
    // run together.
    if (url.back() != '/') url.push_back('/');
    serverOverride() = std::move(url);
}

std::string NetworkManager::getUrl() {
    // The override wins over both configured URLs, whatever TEST_MODE says.
    if (const auto& url = serverOverride()) return *url;
    const ClientConfig& config = ClientConfig::get();
    return TEST_MODE ? config.development_url : config.production_url;
}

// A stored code is returned as it is, even one other than "fr" or "en"; getLanguage() treats such
// a code as English.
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
    // Six entries here, and room for the Content-Type that makeRequest may add.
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
        // Without the cast a byte above 0x7F could be negative, and c >> 4 would then index
        // outside hex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High half first, then low: a space (0x20) gives "%20", and the two UTF-8 bytes of
            // "é" give "%C3%A9".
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
    // A body passed for a GET is dropped here.
    if (method != engine::HttpMethod::Get) {
        // A body-carrying request always sends JSON, "{}" at least.
        request.body = body.empty() ? std::string("{}") : std::move(body);
        request.headers.emplace_back("Content-Type", "application/json");
    }
    return request;
}

engine::Routine NetworkManager::SendRequest(engine::HttpRequest request, Callback callback) {
    // Read before std::move hands the request over on the next line.
    const bool logStatus = request.method == engine::HttpMethod::Put || request.method == engine::HttpMethod::Delete;
    std::shared_ptr<engine::WebRequest> web = engine::Http::send(std::move(request));
    co_await web;
    // Runs for failed requests too, so the callback has to check failed() before it relies on the
    // body.
    if (callback) callback(*web);
    if (logStatus) engine::Log::info("Status Code: {}", web->status());
}

engine::Routine NetworkManager::GetRequest(std::string path, Callback callback) {
    // Built when the routine starts, so the headers carry what is stored at that moment.
    co_await SendRequest(makeRequest(engine::HttpMethod::Get, path), std::move(callback));
}

// path and body are taken by value, so the routine owns them and can start after the caller's own
// strings are gone.
engine::Routine NetworkManager::PostRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Post, path, std::move(body)), std::move(callback));
}

engine::Routine NetworkManager::PutRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Put, path, std::move(body)), std::move(callback));
}

engine::Routine NetworkManager::DeleteRequest(std::string path, std::string body, Callback callback) {
    co_await SendRequest(makeRequest(engine::HttpMethod::Delete, path, std::move(body)), std::move(callback));
}

namespace {

// Pictures by URL: a list of a hundred duels shows a score of distinct avatars. One request goes
// out per URL at a time, and every image showing a picture shares its one decoded sprite (and so
// its rasters); an entry lives as long as something shows its picture. Main thread only.
struct CachedPicture {
    std::weak_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::WebRequest> reply;  // the finished request that brought it
    std::weak_ptr<engine::WebRequest> fetching;
};

std::unordered_map<std::string, CachedPicture>& pictures() {
    static std::unordered_map<std::string, CachedPicture> cache;
    return cache;
}

void forgetUnshownPictures() {
    std::erase_if(pictures(), [](const auto& entry) {
        return entry.second.sprite.expired() && entry.second.fetching.expired();
    });
}

}  // namespace

// What the cache has for a URL: the picture shown somewhere, or another asker's request to wait
// for, or neither.
struct PictureLookup {
    engine::SpritePtr picture;
    std::shared_ptr<engine::WebRequest> reply;
    std::weak_ptr<engine::WebRequest> fetching;
};

static PictureLookup lookUpPicture(const std::string& url) {
    PictureLookup found;
    auto it = pictures().find(url);
    if (it == pictures().end()) return found;
    found.picture = it->second.sprite.lock();
    if (found.picture) found.reply = it->second.reply;
    else found.fetching = it->second.fetching;
    return found;
}

engine::Routine NetworkManager::ImageRequest(std::string url, ImageCallback callback) {
    for (PictureLookup found = lookUpPicture(url);; found = lookUpPicture(url)) {
        if (found.picture) {
            if (callback) callback(*found.reply, found.picture);
            co_return;
        }
        if (found.fetching.expired()) break;
        // Another image asked for it first: wait for that reply rather than its request (a
        // waiter that stops aborts what it waits on, and that one is not ours). Then looked up
        // again: the picture, another asker's request (that one failed or stopped and someone
        // asked again), or nothing, and then we ask ourselves.
        std::function<bool()> landed = [fetching = found.fetching] {
            const auto r = fetching.lock();
            return !r || r->isDone();
        };
        co_await engine::waitUntil(std::move(landed));
        // The asker stores the picture when it next runs, which may be after us.
        co_await engine::nextFrame();
        if (const PictureLookup now = lookUpPicture(url);
            !now.picture && !now.fetching.owner_before(found.fetching) && !found.fetching.owner_before(now.fetching))
            break;  // still that request, done: it came to nothing
    }
    forgetUnshownPictures();
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    request.url = url;
    request.image = true;
    std::shared_ptr<engine::WebRequest> web = engine::Http::send(std::move(request));
    pictures()[url].fetching = web;
    co_await web;
    engine::SpritePtr picture;
    if (!web->failed()) picture = engine::Sprite::fromBytes(web->body(), web->url());
    if (picture) pictures()[url] = {picture, web, {}};
    else pictures().erase(url);
    if (callback) callback(*web, picture);
}

}  // namespace orvanel
