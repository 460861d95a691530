#pragma once

#include "client/foundation/Records.h"
#include "client/ui/Popup.h"
#include "engine/core/Component.h"
#include "engine/core/LayoutRef.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// "popup/CountryListPopup": the countries to choose from, one row each, in the list's order;
// opened by the home screen for a player without a country.
class CountriesListScript : public Popup {
public:
    engine::Node* Content = nullptr;
    engine::LayoutRef CountryItem;

    static void declare(engine::Fields<CountriesListScript>& f);
    void start() override;

private:
    engine::Routine fillRows();
};

// One country of the choice: its flag and name; a tap makes it the player's country.
class CountryItemScript : public engine::Component {
public:
    Country country;
    engine::Image* Image = nullptr;
    engine::Text* Text = nullptr;
    CountriesListScript* countriesList = nullptr;

    static void declare(engine::Fields<CountryItemScript>& f);
    void show();
    void OnCountryClick();
};

}  // namespace orvanel
