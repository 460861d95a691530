/*
 * Serves texts and resource references from one selected language of the loaded asset. Instance()
 * builds the shared object from the settings, and the constructor picks the starting language.
 * Language changes all end in SetCurrentLanguageName(), which updates the language pointer, its
 * name and its locale together, stores the name and then tells the listeners. The typed getters
 * share keyOfType() and objectOfType(), so that the error lines and the type checks are the same
 * for ids and names.
 */
#include "client/localization/Localization.h"

#include "client/localization/LocaleHelper.h"
#include "client/localization/LocalizationSettings.h"
#include "client/localization/ResourceText.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

#include <type_traits>

namespace CGLocalization {

std::unique_ptr<Localization> Localization::s_instance;

namespace {

// GetString() returns a reference, so its fallback must outlive the call; a temporary would
// dangle.
const std::string kEmpty;

template <typename Id>
void logMissing(Id id) {
    if constexpr (std::is_same_v<Id, int>) engine::Log::error("<b>CGLocalization</b>: Key with id '{}' not found.", id);
    else engine::Log::error("<b>CGLocalization</b>: Key '{}' not found.", id);
}

void logWrongType(const Key& key, KeyType wanted) {
    engine::Log::error("<b>CGLocalization</b>: The '{}' key is not a key of type {}. It is a {} key. ", key.name,
                       toString(wanted), toString(key.type));
}

// Tells whether a stored object suits a getter's type. Object takes every kind but None, while
// String has no object and falls through to false.
bool kindFits(KeyType type, AssetKind kind) {
    switch (type) {
        case KeyType::Audio: return kind == AssetKind::AudioClip;
        case KeyType::Texture: return kind == AssetKind::Texture2D || kind == AssetKind::RenderTexture;
        case KeyType::Sprite: return kind == AssetKind::Sprite;
        case KeyType::Prefab: return kind == AssetKind::Prefab;
        case KeyType::Object: return kind != AssetKind::None;
        case KeyType::String: break;
    }
    return false;
}

}  // namespace

// Looks a key up for a getter of `wanted` type, writing the error line when it does not fit.
template <typename Id>
static const Key* keyOfType(const Localization& tables, Id id, KeyType wanted) {
    const Key* key = tables.GetKey(id);
    if (!key) {
        logMissing(id);
        return nullptr;
    }
    if (key->type != wanted) {
        logWrongType(*key, wanted);
        return nullptr;
    }
    return key;
}

template <typename Id>
static const AssetRef* objectOfType(const Localization& tables, Id id, KeyType wanted) {
    const Key* key = keyOfType(tables, id, wanted);
    // A key of the right type with an empty path or an unsuitable kind gives null without an error
    // line; only keyOfType() logs.
    if (!key || key->objectValue.path.empty() || !kindFits(wanted, key->objectValue.kind)) return nullptr;
    return &key->objectValue;
}

// Both failure paths leave s_instance empty, which is why the next call starts over and logs again
// if the cause remains.
Localization* Localization::Instance() {
    if (s_instance) return s_instance.get();
    const LocalizationSettings* settings = LocalizationSettings::Instance();
    if (!settings) {
        engine::Log::error("<b>CGLocalization</b>: No 'Localization Settings.asset' found in the Resources folder.");
        return nullptr;
    }
    if (!settings->localizationAsset) {
        engine::Log::error(
            "<b>CGLocalization</b>: No Localization Asset property assigned in the 'Localization Settings.asset'.");
        return nullptr;
    }
    // An empty preference key switches off both the reading and the storing of the language name.
    const std::string prefKey = settings->rememberCurrentLanguageName ? CURRENT_LANGUAGE_NAME_PREF_KEY : "";
    s_instance = std::make_unique<Localization>(settings->localizationAsset, prefKey);
    return s_instance.get();
}

// Destroys the listeners along with the object, and pointers obtained from Instance() dangle
// afterwards.
void Localization::Reset() { s_instance.reset(); }

// A null asset is replaced by an empty one, so that m_asset can be dereferenced everywhere without
// a check. The name chosen here is also stored when there is a preference key: with tables for
// English (the default) and French, a device set to Thai starts in English and "English" is saved.
Localization::Localization(std::shared_ptr<const LocalizationAsset> asset, std::string prefKey)
    : m_asset(asset ? std::move(asset) : std::make_shared<const LocalizationAsset>()),
      m_currentLanguageName_PrefKey(std::move(prefKey)) {
    std::string first;
    if (!m_currentLanguageName_PrefKey.empty()) first = engine::Settings::getString(m_currentLanguageName_PrefKey);
    if (first.empty()) first = std::string(systemLanguageName(deviceSystemLanguage()));
    SetCurrentLanguageName(first, false);
}

void Localization::ChangeLanguage(SystemLanguage systemLanguage) {
    SetCurrentLanguageName(systemLanguageName(systemLanguage), true);
}

void Localization::ChangeLanguage(std::string_view languageName) { SetCurrentLanguageName(languageName, true); }

// The empty-name check matters, because SetCurrentLanguageName() takes an empty name as a request
// for the default language.
void Localization::currentLanguageLocale(std::string_view value) {
    const std::string name = LocaleHelper::GetName(value);
    if (!name.empty()) SetCurrentLanguageName(name, true);
}

// Resolves the name to an entry of m_asset->languages, then commits it. Asking for the language
// already in use returns early, with nothing stored and no listener called.
void Localization::SetCurrentLanguageName(std::string_view newName, bool notify) {
    const Language* target = nullptr;
    if (newName.empty()) {
        target = m_asset->defaultLanguage();
        if (target && target->m_name == m_currentLanguageName) return;
    } else {
        const std::string_view wanted = detail::trim(newName);
        if (wanted == m_currentLanguageName) return;
        // Without a "(" find() gives npos and the whole name is kept. "French (Canada)" becomes
        // "French", and the trim drops the space before the bracket.
        const std::string_view shortName = detail::trim(wanted.substr(0, wanted.find('(')));
        const Language* byPrefix = nullptr;
        for (const Language& language : m_asset->languages) {
            if (language.m_name == wanted) {
                target = &language;
                break;
            }
            // Only the first prefix match is remembered, and the loop goes on because an exact
            // match further down still wins. "Chinese" can thus select "ChineseSimplified" when no
            // language is called just "Chinese".
            if (!byPrefix && language.m_name.starts_with(shortName)) byPrefix = &language;
        }
        if (!target) target = byPrefix;
    }
    if (!target) {
        // An unknown name leaves a running language alone; the default steps in only while none is
        // selected, as during construction.
        if (m_currentLanguage) return;
        target = m_asset->defaultLanguage();
        // An asset without a valid default language leaves the tables without a language: every
        // lookup then reports its key as missing.
        if (!target) return;
    }
    // The pointer refers into the asset's vector, which m_asset keeps alive and const. All three
    // fields are set before Invoke(), so listeners that read texts, name or locale get the new
    // language.
    m_currentLanguage = target;
    m_currentLanguageName = target->m_name;
    m_currentLanguageLocale = LocaleHelper::GetLocale(m_currentLanguageName);
    if (!m_currentLanguageName_PrefKey.empty())
        engine::Settings::setString(m_currentLanguageName_PrefKey, m_currentLanguageName);
    if (notify) onChangeLanguage.Invoke();
}

const Key* Localization::GetKey(int id) const { return m_currentLanguage ? m_currentLanguage->GetKey(id) : nullptr; }

const Key* Localization::GetKey(std::string_view name) const {
    return m_currentLanguage ? m_currentLanguage->GetKey(name) : nullptr;
}

// An id that is missing and one of another type both give the empty text; only the log tells them
// apart from a key whose text is empty.
const std::string& Localization::GetString(int id) const {
    const Key* key = keyOfType(*this, id, KeyType::String);
    return key ? key->stringValue : kEmpty;
}

const std::string& Localization::GetString(std::string_view name) const {
    const Key* key = keyOfType(*this, name, KeyType::String);
    return key ? key->stringValue : kEmpty;
}

// Returns a copy, so the result stays valid after a language change or Reset().
std::string text(int id) {
    const Localization* l = Localization::Instance();
    return l ? l->GetString(id) : std::string();
}

const AssetRef* Localization::GetAudio(int id) const { return objectOfType(*this, id, KeyType::Audio); }
const AssetRef* Localization::GetAudio(std::string_view name) const {
    return objectOfType(*this, name, KeyType::Audio);
}
const AssetRef* Localization::GetTexture(int id) const { return objectOfType(*this, id, KeyType::Texture); }
const AssetRef* Localization::GetTexture(std::string_view name) const {
    return objectOfType(*this, name, KeyType::Texture);
}
const AssetRef* Localization::GetSprite(int id) const { return objectOfType(*this, id, KeyType::Sprite); }
const AssetRef* Localization::GetSprite(std::string_view name) const {
    return objectOfType(*this, name, KeyType::Sprite);
}
const AssetRef* Localization::GetPrefab(int id) const { return objectOfType(*this, id, KeyType::Prefab); }
const AssetRef* Localization::GetPrefab(std::string_view name) const {
    return objectOfType(*this, name, KeyType::Prefab);
}
const AssetRef* Localization::GetObject(int id) const { return objectOfType(*this, id, KeyType::Object); }
const AssetRef* Localization::GetObject(std::string_view name) const {
    return objectOfType(*this, name, KeyType::Object);
}

// Support means an exact name match, which is stricter than the prefix search of
// SetCurrentLanguageName(): with only "French" in the asset, "French (Canada)" is not supported,
// yet changing to it selects French.
bool Localization::IsSupported(SystemLanguage systemLanguage) const {
    return m_asset->GetLanguage(systemLanguage) != nullptr;
}

bool Localization::IsSupported(std::string_view name) const { return m_asset->GetLanguage(name) != nullptr; }

bool Localization::IsSupportedLocale(std::string_view locale) const {
    return m_asset->GetLanguageByLocale(locale) != nullptr;
}

}  // namespace CGLocalization
