#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/localization/ChangeLanguageEvent.h"
#include "client/localization/LocalizationAsset.h"
#include "client/localization/SystemLanguage.h"

namespace CGLocalization {

// The string tables of the current language: texts, and sounds, pictures and other objects, by
// key id or key name. Created on first use from LocalizationSettings; main thread only.
class Localization {
public:
    static constexpr const char* CURRENT_LANGUAGE_NAME_PREF_KEY = "CGLocalization.currentLanguageName";

    // The one instance, created on first use; none (with an error line) when the settings or their
    // asset are missing; the next call tries again.
    static Localization* Instance();
    // Drops the instance, so that the next Instance() builds a new one (tests, settings reload).
    static void Reset();

    // Starts in the language stored under `prefKey` (when not empty), else the device's language,
    // else the asset's default language. No notification.
    Localization(std::shared_ptr<const LocalizationAsset> asset, std::string prefKey);

    // Each changes the language with notification (see SetCurrentLanguageName).
    void ChangeLanguage(SystemLanguage systemLanguage);
    void ChangeLanguage(std::string_view languageName);
    const std::string& currentLanguageName() const { return m_currentLanguageName; }
    void currentLanguageName(std::string_view value) { SetCurrentLanguageName(value, true); }
    const std::string& currentLanguageLocale() const { return m_currentLanguageLocale; }
    // Selects the language the locale table names for `value`; nothing happens when it names none.
    void currentLanguageLocale(std::string_view value);
    const Language* currentLanguage() const { return m_currentLanguage; }
    const LocalizationAsset& asset() const { return *m_asset; }

    // Empty name: the default language. Otherwise the language of exactly that (trimmed) name, else
    // the first whose name starts with the part before "(" ("English (United Kingdom)" finds
    // "English"). Nothing found keeps the current language, or takes the default one when there is
    // none yet. The new name is stored under the name key; listeners run when `notify`.
    void SetCurrentLanguageName(std::string_view newName, bool notify);

    const Key* GetKey(int id) const;
    const Key* GetKey(std::string_view name) const;
    bool ContainsKey(int id) const { return GetKey(id) != nullptr; }
    bool ContainsKey(std::string_view name) const { return GetKey(name) != nullptr; }

    // The key's text; the empty text, with an error line, when the key is missing or not a String.
    const std::string& GetString(int id) const;
    const std::string& GetString(std::string_view name) const;
    // The key's object when the key has that type and the object that kind (any texture for
    // textures); none otherwise, with an error line when the key is missing or of another type.
    const AssetRef* GetAudio(int id) const;
    const AssetRef* GetAudio(std::string_view name) const;
    const AssetRef* GetTexture(int id) const;
    const AssetRef* GetTexture(std::string_view name) const;
    const AssetRef* GetSprite(int id) const;
    const AssetRef* GetSprite(std::string_view name) const;
    const AssetRef* GetPrefab(int id) const;
    const AssetRef* GetPrefab(std::string_view name) const;
    const AssetRef* GetObject(int id) const;
    const AssetRef* GetObject(std::string_view name) const;

    bool IsSupported(SystemLanguage systemLanguage) const;
    bool IsSupported(std::string_view name) const;
    bool IsSupportedLocale(std::string_view locale) const;

    // Called, in the order added, after each notified change of language.
    ChangeLanguageEvent onChangeLanguage;

private:
    static std::unique_ptr<Localization> s_instance;

    std::shared_ptr<const LocalizationAsset> m_asset;
    const Language* m_currentLanguage = nullptr;
    std::string m_currentLanguageName;
    std::string m_currentLanguageLocale;
    std::string m_currentLanguageName_PrefKey;
};

// The text of key `id` in the current language (GetString), for screens that may run without
// string tables: the empty text when there is no instance (Instance() logged why).
std::string text(int id);

}  // namespace CGLocalization
