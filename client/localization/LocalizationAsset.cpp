/*
 * Turns the key-by-key JSON resource into one key list per language, and finds languages in the
 * result by name, locale or default index. Load() fetches the text and hands it to FromJson(),
 * which checks the header, creates the empty languages and then lets readKeys() fill them. The
 * first fault stops the parse: its reason travels back through the error string, the half-built
 * asset is dropped, and Load() logs the reason.
 */
#include "client/localization/LocalizationAsset.h"

#include <nlohmann/json.hpp>

#include "client/localization/LocaleHelper.h"
#include "client/localization/ResourceText.h"
#include "engine/platform/Log.h"

namespace CGLocalization {

namespace {

// The JSON gives only a path, so the kind follows from the key's type. Textures become Texture2D
// here; RenderTexture is not produced by this loader.
AssetKind assetKindOf(KeyType type) {
    switch (type) {
        case KeyType::Audio: return AssetKind::AudioClip;
        case KeyType::Texture: return AssetKind::Texture2D;
        case KeyType::Sprite: return AssetKind::Sprite;
        case KeyType::Prefab: return AssetKind::Prefab;
        case KeyType::Object: return AssetKind::Other;
        case KeyType::String: break;
    }
    return AssetKind::None;
}

// Returns false so that readKeys() can report and leave in one statement; `error` may be null when
// the caller does not want the reason.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Spreads each JSON key over the languages. columns[l] belongs to asset.languages[l], so both
// lists must have the same length and order. With columns "en" and "fr", an entry with id 1160,
// "en": "Play" and "fr": "Jouer" adds a key 1160 holding "Play" to languages[0] and one holding
// "Jouer" to languages[1].
bool readKeys(const nlohmann::json& root, const std::vector<std::string>& columns, LocalizationAsset& asset,
              std::string* error) {
    const auto keys = root.find("keys");
    if (keys == root.end() || !keys->is_array()) return fail(error, "\"keys\" must be a list");
    for (std::size_t n = 0; n < keys->size(); ++n) {
        const nlohmann::json& entry = (*keys)[n];
        const std::string where = "key #" + std::to_string(n);
        if (!entry.is_object()) return fail(error, where + " is not an object");
        const auto id = entry.find("id");
        const auto name = entry.find("name");
        if (id == entry.end() || !id->is_number_integer()) return fail(error, where + ": \"id\" must be an integer");
        if (name == entry.end() || !name->is_string()) return fail(error, where + ": \"name\" must be a text");
        KeyType type = KeyType::String;
        if (const auto t = entry.find("type"); t != entry.end()) {
            // The is_string() test comes first because get<std::string>() throws on other JSON
            // types, and faults here are reported by return value.
            const auto parsed = t->is_string() ? keyTypeFromString(t->get<std::string>()) : std::nullopt;
            if (!parsed) return fail(error, where + ": unknown \"type\"");
            type = *parsed;
        }
        for (std::size_t l = 0; l < columns.size(); ++l) {
            const auto value = entry.find(columns[l]);
            if (value == entry.end()) continue;  // no translation: the lookup reports the key as missing
            // An empty text passes and still creates a key, unlike an absent column.
            if (!value->is_string()) return fail(error, where + ": \"" + columns[l] + "\" must be a text");
            Key key;
            key.name = name->get<std::string>();
            key.type = type;
            key.m_id = id->get<int>();
            if (type == KeyType::String) key.stringValue = value->get<std::string>();
            else key.objectValue = AssetRef{value->get<std::string>(), assetKindOf(type)};
            asset.languages[l].keys.push_back(std::move(key));
        }
    }
    return true;
}

}  // namespace

// The index comes from the file or from setDefaultLanguage() and may be out of range, including
// its -1 for "not found"; such values give none.
const Language* LocalizationAsset::defaultLanguage() const {
    if (defaultLanguageIndex < 0 || static_cast<std::size_t>(defaultLanguageIndex) >= languages.size()) return nullptr;
    return &languages[static_cast<std::size_t>(defaultLanguageIndex)];
}

// Starts from -1 so that a failed search leaves no default instead of the old one. Matching by
// name as well as by address lets the caller pass a copy of a language.
void LocalizationAsset::setDefaultLanguage(const Language& language) {
    defaultLanguageIndex = -1;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (&languages[i] == &language || languages[i].m_name == language.m_name) {
            defaultLanguageIndex = static_cast<int>(i);
            return;
        }
}

// Compares with the spelling of systemLanguageName(), so a simplified Chinese table is found only
// under "ChineseSimplified".
const Language* LocalizationAsset::GetLanguage(SystemLanguage systemLanguage) const {
    return GetLanguage(systemLanguageName(systemLanguage));
}

const Language* LocalizationAsset::GetLanguage(std::string_view name) const {
    for (const Language& language : languages)
        if (language.m_name == name) return &language;
    return nullptr;
}

// A locale absent from the locale table yields an empty name, which matches only a language whose
// own name is empty.
const Language* LocalizationAsset::GetLanguageByLocale(std::string_view locale) const {
    return GetLanguage(LocaleHelper::GetName(locale));
}

std::vector<std::string> LocalizationAsset::GetLanguageNames() const {
    std::vector<std::string> names;
    names.reserve(languages.size());
    for (const Language& language : languages) names.push_back(language.m_name);
    return names;
}

std::optional<LocalizationAsset> LocalizationAsset::FromJson(std::string_view text, std::string* error) {
    // The final false turns off parse exceptions; bad JSON comes back as a discarded value
    // instead.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        fail(error, "not a JSON object");
        return std::nullopt;
    }
    const auto kind = root.find("kind");
    if (kind == root.end() || !kind->is_string() || kind->get<std::string>() != "strings") {
        fail(error, "\"kind\" must be \"strings\"");
        return std::nullopt;
    }
    LocalizationAsset asset;
    // The index is optional and stays 0 when absent. Its range is not checked here;
    // defaultLanguage() does that on each call.
    const auto index = root.find("defaultLanguageIndex");
    if (index != root.end()) {
        if (!index->is_number_integer()) {
            fail(error, "\"defaultLanguageIndex\" must be an integer");
            return std::nullopt;
        }
        asset.defaultLanguageIndex = index->get<int>();
    }
    const auto languages = root.find("languages");
    if (languages == root.end() || !languages->is_array()) {
        fail(error, "\"languages\" must be a list");
        return std::nullopt;
    }
    std::vector<std::string> columns;
    for (const nlohmann::json& language : *languages) {
        // On a value that is not an object, find() returns end(), so both searches may run before
        // the is_object() test below.
        const auto name = language.find("name");
        const auto column = language.find("column");
        if (!language.is_object() || name == language.end() || !name->is_string() || column == language.end() ||
            !column->is_string()) {
            fail(error, "every language needs a \"name\" and a \"column\"");
            return std::nullopt;
        }
        // Language and column are appended together, which keeps the two lists parallel for
        // readKeys(). This must be finished before the keys are read, since they are stored by
        // language index.
        asset.languages.emplace_back(name->get<std::string>(), std::vector<Key>{});
        columns.push_back(column->get<std::string>());
    }
    if (!readKeys(root, columns, asset, error)) return std::nullopt;
    return asset;
}

std::optional<LocalizationAsset> LocalizationAsset::Load(std::string_view path) {
    const auto text = detail::loadResourceText(path);
    if (!text) {
        engine::Log::error("<b>CGLocalization</b>: The localization asset '{}' was not found.", path);
        return std::nullopt;
    }
    std::string error;
    auto asset = FromJson(*text, &error);
    if (!asset)
        engine::Log::error("<b>CGLocalization</b>: The localization asset '{}' cannot be read: {}", path, error);
    return asset;
}

}  // namespace CGLocalization
