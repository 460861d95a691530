#pragma once

#include <memory>
#include <string>

#include "client/localization/LocalizationAsset.h"

namespace CGLocalization {

// Which asset the string tables use and how the chosen language is remembered; loaded once from
// the resource FILE_PATH:
//   { "kind": "localizationSettings", "localizationAsset": "CGLocalization/LocalizationAsset",
//     "loadSystemLanguage": true, "testLanguage": "", "rememberCurrentLanguageName": true }
class LocalizationSettings {
public:
    static constexpr const char* Version = "1.2";
    static constexpr const char* FILE_PATH = "CGLocalization/LocalizationSettings";

    std::shared_ptr<const LocalizationAsset> localizationAsset;  // none when the path does not load
    bool loadSystemLanguage = true;
    std::string testLanguage;
    bool rememberCurrentLanguageName = true;

    // The settings, loaded on the first call; none (and the next call tries again) when the
    // resource is missing or unreadable.
    static const LocalizationSettings* Instance();
    // Replaces the loaded settings (none: forget them, so the next Instance() loads the resource).
    static void Set(std::unique_ptr<LocalizationSettings> settings);
};

}  // namespace CGLocalization
