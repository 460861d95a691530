/*
 * Fetches two independent lists, countries and languages, and looks up country names in the held
 * list without a request.
 */
#include "client/player/CountryManager.h"

#include "client/foundation/NetworkManager.h"
#include "client/foundation/Reply.h"

namespace orvanel {

void CountryManager::SetCountries() {
    startRoutine(NetworkManager::GetRequest("countries", [this](const engine::WebRequest& r) {
        // readList gives nothing for a reply it cannot use, so the old list survives; a good reply
        // replaces the list instead of adding to it.
        if (auto list = Reply::readList<Country>("countries", r, Reply::FailureLine::Bare, Reply::ListForm::Wrapped))
            Countries = std::move(*list);
    }));
}

void CountryManager::SetLanguages() {
    startRoutine(NetworkManager::GetRequest("languages/", [this](const engine::WebRequest& r) {
        if (auto list = Reply::readList<Language>("languages/", r, Reply::FailureLine::Bare, Reply::ListForm::Wrapped))
            Languages = std::move(*list);
    }));
}

std::string CountryManager::GetCountryNameById(std::string_view code) const {
    for (const Country& c : Countries)
        if (c.country_code == code) return c.name.str();
    return {};
}

}  // namespace orvanel
