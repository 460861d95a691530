/*
 * Adds the four component types of the player services to the component registry, each under its
 * class name as the string, with no other work or state here.
 */
#include "client/player/RegisterTypes.h"

#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerPlayerTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<PlayerManager>("PlayerManager");
    ComponentRegistry::add<CategoryManager>("CategoryManager");
    ComponentRegistry::add<DataProvider>("DataProvider");
    ComponentRegistry::add<CountryManager>("CountryManager");
}

}  // namespace orvanel
