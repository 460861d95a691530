#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/localization/Language.h"
#include "client/localization/SystemLanguage.h"

namespace CGLocalization {

// Every language's table. Read-only once loaded.
//
// On disk (a JSON resource, "kind": "strings") the tables are kept by key, one column per
// language, so that a translation is never out of sight of the original:
//   { "kind": "strings", "defaultLanguageIndex": 0,
//     "languages": [ { "name": "English", "column": "en" }, { "name": "French", "column": "fr" } ],
//     "keys": [ { "id": 1160, "name": "playButon", "en": "Play", "fr": "Jouer" },
//               { "id": 1500, "name": "intro", "type": "Audio", "en": "sounds/intro_en", "fr": "sounds/intro_fr" } ] }
// "type" defaults to "String"; for the other types a column holds the resource path.
class LocalizationAsset {
public:
    int defaultLanguageIndex = 0;
    std::vector<Language> languages;

    // languages[defaultLanguageIndex], or none when the index is outside the list.
    const Language* defaultLanguage() const;
    // Stores the index of the language of that name (-1 when it is not in the list).
    void setDefaultLanguage(const Language& language);

    // The first language whose name equals the name exactly, or none.
    const Language* GetLanguage(SystemLanguage systemLanguage) const;
    const Language* GetLanguage(std::string_view name) const;
    const Language* GetLanguageByLocale(std::string_view locale) const;
    std::vector<std::string> GetLanguageNames() const;

    // Parses the resource format above. On failure returns none and says why in `error`.
    static std::optional<LocalizationAsset> FromJson(std::string_view text, std::string* error = nullptr);
    // Loads and parses the resource at `path`; logs and returns none when it is missing or bad.
    static std::optional<LocalizationAsset> Load(std::string_view path);
};

}  // namespace CGLocalization
