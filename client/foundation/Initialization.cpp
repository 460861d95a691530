/*
 * Fills in missing settings at start-up and keeps the language of the service dialogs in step with
 * the string tables. The awake hook sets the switches and the dialog language and begins
 * listening; start() then stores the language code and switches the tables. Destruction removes
 * the listener.
 */
#include "client/foundation/Initialization.h"

#include <string_view>

#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/localization/Localization.h"
#include "engine/platform/Settings.h"
#include "engine/services/ServiceText.h"

namespace orvanel {

namespace {

void tellTheStandIns(bool french) {
    engine::ServiceText::setLanguage(french ? engine::ServiceText::Language::French
                                            : engine::ServiceText::Language::English);
}

}  // namespace

void Initialization::onSingletonAwake() {
    // Tests for the key, not its value, so a switch the player turned off (0) stays off.
    if (!engine::Settings::hasKey(PrefKeys::sound_enabled)) engine::Settings::setInt(PrefKeys::sound_enabled, 1);
    if (!engine::Settings::hasKey(PrefKeys::music_enabled)) engine::Settings::setInt(PrefKeys::music_enabled, 1);
    // At once, so that a dialog built before the first frame already speaks the app language.
    tellTheStandIns(NetworkManager::getLanguageCode() == "fr");
    if (auto* tables = CGLocalization::Localization::Instance())
        languageListener_ = tables->onChangeLanguage.AddListener([] {
            // Fetched again at each event, so the listener holds no pointer to the tables.
            if (auto* t = CGLocalization::Localization::Instance())
                tellTheStandIns(
                    std::string_view(t->currentLanguageName())
                        .starts_with(CGLocalization::systemLanguageName(CGLocalization::SystemLanguage::French)));
        });
}

void Initialization::onSingletonDestroy() {
    // 0 means no listener was added, as when the tables were absent at awake.
    if (languageListener_ == 0) return;
    if (auto* tables = CGLocalization::Localization::Instance())
        tables->onChangeLanguage.RemoveListener(languageListener_);
    languageListener_ = 0;
}

void Initialization::start() {
    // Must precede ChangeLanguage: getLanguage() reads only the stored code and takes an empty one
    // as English, so a French device would start in English.
    if (engine::Settings::getString(PrefKeys::language_code).empty())
        engine::Settings::setString(PrefKeys::language_code, NetworkManager::getLanguageCode());
    if (auto* tables = CGLocalization::Localization::Instance()) tables->ChangeLanguage(NetworkManager::getLanguage());
}

}  // namespace orvanel
