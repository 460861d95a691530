/*
 * Writes 1 for each sound switch that has no stored value, then at start stores a language code if
 * none is set and switches the string tables to that language.
 */
#include "client/foundation/Initialization.h"

#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/localization/Localization.h"
#include "engine/platform/Settings.h"

namespace orvanel {

void Initialization::onSingletonAwake() {
    if (!engine::Settings::hasKey(PrefKeys::sound_enabled)) engine::Settings::setInt(PrefKeys::sound_enabled, 1);
    if (!engine::Settings::hasKey(PrefKeys::music_enabled)) engine::Settings::setInt(PrefKeys::music_enabled, 1);
}

void Initialization::start() {
    // Must come before getLanguage(), which reads only the stored code: on a French system an
    // empty setting would otherwise give English.
    if (engine::Settings::getString(PrefKeys::language_code).empty())
        engine::Settings::setString(PrefKeys::language_code, NetworkManager::getLanguageCode());
    if (auto* tables = CGLocalization::Localization::Instance()) tables->ChangeLanguage(NetworkManager::getLanguage());
}

}  // namespace orvanel
