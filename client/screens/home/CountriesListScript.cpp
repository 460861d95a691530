/*
 * Fills the country popup with one row per known country and handles the choice. The popup's start
 * launches a routine that builds each row, hands it its country and a pointer back to the popup,
 * then has it draw itself. A tap stores the country's code, asks the player manager to update and
 * closes the popup.
 */
#include "client/screens/home/CountriesListScript.h"

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/player/CountryManager.h"
#include "client/player/PlayerManager.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

void CountriesListScript::declare(engine::Fields<CountriesListScript>& f) {
    f.inherit<Popup>();
    f.node("Content", &CountriesListScript::Content);
    f.layout("CountryItem", &CountriesListScript::CountryItem);
}

void CountriesListScript::start() {
    Popup::start();
    FirebaseManager::LogCountySelection();
    startRoutine(fillRows());
}

// Nothing is awaited, so the rows are built in one go. A row that fails to build ends the list
// there and keeps the rows already added.
engine::Routine CountriesListScript::fillRows() {
    if (!Content || !CountryManager::Instance) co_return;
    for (const Country& country : CountryManager::Instance->getCountries()) {
        std::unique_ptr<engine::Node> row = CountryItem.build();
        if (!row) co_return;
        auto* item = row->getComponent<CountryItemScript>();
        if (!item) {
            engine::Log::error("{}: the row has no CountryItemScript", CountryItem.path);
            co_return;
        }
        item->country = country;
        item->countriesList = this;
        Content->addChild(std::move(row));
        item->show();
    }
}

void CountryItemScript::declare(engine::Fields<CountryItemScript>& f) {
    f.component("Image", &CountryItemScript::Image);
    f.component("Text", &CountryItemScript::Text);
    f.handler("OnCountryClick", &CountryItemScript::OnCountryClick);
}

void CountryItemScript::show() {
    if (Text) Text->setText(country.name.str());
    // A code "fr" gives "flags/fr"; without such a sprite, or with an empty code, the image is
    // hidden and the name stands alone.
    const std::string flag = "flags/" + country.country_code.str();
    if (!Image) return;
    const bool known = !country.country_code.empty() && engine::Resources::exists(flag, engine::ResourceKind::Sprite);
    if (known) Image->setSprite(engine::SpriteRef{flag});
    Image->setEnabled(known);
}

void CountryItemScript::OnCountryClick() {
    // Stored before the update call, which is given no country of its own.
    engine::Settings::setString(PrefKeys::country_code, country.country_code.str());
    if (PlayerManager::Instance) PlayerManager::Instance->UpdateCountry([](const Player&) {});
    // Closing comes last, since this row belongs to the popup being closed.
    if (countriesList) countriesList->Close();
}

}  // namespace orvanel
