/*
 * Answers questions about the device from one shared state that the setters fill, falling back to
 * the real system where an override is unset. The platform then comes from the preprocessor, and
 * the language from SDL's preferred locales, then from environment variables. These lookups are
 * not cached, so each call repeats them. The quit flag is an atomic kept outside that state.
 */
#include "engine/platform/Device.h"

#include <sys/utsname.h>

#include <atomic>
#include <cctype>
#include <cstdlib>

#include <SDL.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/platform/Log.h"

#ifndef QUIZ_APP_VERSION
#define QUIZ_APP_VERSION "0.0.0"
#endif

namespace engine {

namespace {

// An empty optional means no override, which keeps "not set" apart from a set value such as an
// empty language.
struct DeviceState {
    std::optional<PlatformKind> platform;
    std::optional<std::string> language;
    Device::Size screen{1080, 1920};
    std::optional<Device::Rect> safeArea;
    int keyboard = 0;
    Device::UrlHandler urlHandler;
};

// Built on the first call, so it is ready even when used during static initialisation.
DeviceState& state() {
    static DeviceState s;
    return s;
}

std::atomic<bool> quitFlag{false};

PlatformKind realPlatform() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return PlatformKind::IOS;
#else
    // Desktop builds end here, macOS included, since TARGET_OS_IPHONE is 0 there.
    return PlatformKind::Unknown;
#endif
}

// "fr_FR.UTF-8", "fr-FR", "fr" -> "fr"; "C" and "POSIX" name no language.
std::string languageOf(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The length test is what drops "C" (one letter) and "POSIX" (five).
    if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") return {};
    return code;
}

std::string languageFromEnvironment() {
    // LANGUAGE is a colon-separated list, and entries without a language are skipped: "C:fr_FR:en"
    // gives "fr".
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            auto end = rest.find(':');
            if (auto code = languageOf(rest.substr(0, end)); !code.empty()) return code;
            // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would remove nothing.
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first non-empty variable decides, even if it names no language: LC_ALL=C with
        // LANG=fr_FR gives an empty result.
        if (const char* value = std::getenv(name); value && *value) return languageOf(value);
    }
    return {};
}

std::string realLanguage() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string code;
        // SDL ends the array with an entry whose language is null; code is an own copy, so it
        // outlives the free below.
        for (SDL_Locale* l = locales; l->language && code.empty(); ++l) code = languageOf(l->language);
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    return languageFromEnvironment();
}

}  // namespace

PlatformKind Device::platform() { return state().platform.value_or(realPlatform()); }

std::string_view Device::platformName() {
    switch (platform()) {
        case PlatformKind::Android: return "Android";
        case PlatformKind::IOS: return "iOS";
        case PlatformKind::Unknown: break;
    }
    return "Unknown";
}

void Device::setPlatform(std::optional<PlatformKind> kind) { state().platform = kind; }

std::string Device::systemLanguage() {
    auto& s = state();
    if (s.language) return *s.language;
    return realLanguage();
}

void Device::setSystemLanguage(std::optional<std::string> code) { state().language = std::move(code); }

std::string Device::operatingSystem() {
    utsname u{};
    if (::uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string Device::appVersion() { return QUIZ_APP_VERSION; }

Device::Size Device::screenSize() { return state().screen; }

void Device::setScreenSize(Size size) { state().screen = size; }

Device::Rect Device::safeArea() {
    auto& s = state();
    // Worked out on each call, so without an override it follows later screen size changes.
    return s.safeArea.value_or(Rect{0, 0, s.screen.width, s.screen.height});
}

void Device::setSafeArea(std::optional<Rect> area) { state().safeArea = area; }

// Asks platform(), so an override set by setPlatform counts; the stored height is kept meanwhile.
int Device::keyboardHeight() { return platform() == PlatformKind::Android ? state().keyboard : 0; }

void Device::setKeyboardHeight(int pixels) { state().keyboard = pixels < 0 ? 0 : pixels; }

void Device::openUrl(std::string_view url) {
    auto& s = state();
    if (s.urlHandler) s.urlHandler(url);
    else Log::info("open URL: {}", url);
}

void Device::setOpenUrlHandler(UrlHandler handler) { state().urlHandler = std::move(handler); }

bool Device::systemOpenUrl(std::string_view url) {
    // SDL needs a null-terminated string, which a string_view does not promise.
    const std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::warning("cannot open URL {}: {}", text, SDL_GetError());
        return false;
    }
    return true;
}

void Device::requestQuit() { quitFlag = true; }
bool Device::quitRequested() { return quitFlag; }
void Device::clearQuitRequest() { quitFlag = false; }

void Device::resetForTests() {
    // This drops the URL handler too, so openUrl logs again.
    state() = DeviceState{};
    quitFlag = false;
}

}  // namespace engine
