#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/Records.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// Countries and the languages the player can choose, named in the language of the requests.
// Both lists are empty until their first reply; a failed or unreadable reply keeps them.
class CountryManager : public engine::SingletonComponent<CountryManager> {
public:
    std::vector<Country> Countries;
    std::vector<Language> Languages;

    // GET "countries" / GET "languages/"; no callback, the lists are read when needed.
    void SetCountries();
    void SetLanguages();

    const std::vector<Country>& getCountries() const { return Countries; }
    const std::vector<Language>& getLanguages() const { return Languages; }

    // The name of the first country whose code is exactly `code` (case counts); "" when none.
    std::string GetCountryNameById(std::string_view code) const;
};

}  // namespace orvanel
