/*
 * Reads the settings resource once, keeps the result in a single shared slot and loads the string
 * asset it names. Instance fills the slot through load when it is empty, and Set overwrites or
 * clears it. Pointers from Instance therefore last only until the next Set.
 */
#include "client/localization/LocalizationSettings.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "client/localization/ResourceText.h"
#include "engine/platform/Log.h"

namespace CGLocalization {

namespace {

// A function-local static is built on first use, so the slot exists even when another static's
// initialiser asks for it.
std::unique_ptr<LocalizationSettings>& loaded() {
    static std::unique_ptr<LocalizationSettings> settings;
    return settings;
}

// An absent field and one of the wrong type both give the fallback without a log line:
// "loadSystemLanguage": 0 reads as true. T is bool or std::string.
template <typename T>
T field(const nlohmann::json& root, const char* name, T fallback) {
    const auto it = root.find(name);
    if (it == root.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        return it->is_string() ? it->get<std::string>() : fallback;
    }
}

std::unique_ptr<LocalizationSettings> load() {
    const auto text = detail::loadResourceText(LocalizationSettings::FILE_PATH);
    if (!text) return nullptr;
    const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::error("<b>CGLocalization</b>: '{}' is not a JSON object.", LocalizationSettings::FILE_PATH);
        return nullptr;
    }
    auto settings = std::make_unique<LocalizationSettings>();
    settings->loadSystemLanguage = field(root, "loadSystemLanguage", true);
    settings->testLanguage = field(root, "testLanguage", std::string());
    settings->rememberCurrentLanguageName = field(root, "rememberCurrentLanguageName", true);
    const std::string assetPath = field(root, "localizationAsset", std::string());
    if (!assetPath.empty()) {
        // An asset that fails to load leaves the pointer empty, but the settings are still
        // returned and kept, so Instance does not try the asset again until Set clears the slot.
        if (auto asset = LocalizationAsset::Load(assetPath))
            settings->localizationAsset = std::make_shared<const LocalizationAsset>(std::move(*asset));
    }
    return settings;
}

}  // namespace

const LocalizationSettings* LocalizationSettings::Instance() {
    if (!loaded()) loaded() = load();
    return loaded().get();
}

void LocalizationSettings::Set(std::unique_ptr<LocalizationSettings> settings) { loaded() = std::move(settings); }

}  // namespace CGLocalization
