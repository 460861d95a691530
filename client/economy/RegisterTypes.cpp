/*
 * Adds the two ad components to the engine's component registry, each under a text name that
 * matches its class name.
 */
#include "client/economy/RegisterTypes.h"

#include "client/economy/AdsServiceController.h"
#include "client/economy/IronSourceService.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerEconomyTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<AdsServiceController>("AdsServiceController");
    ComponentRegistry::add<IronSourceService>("IronSourceService");
}

}  // namespace orvanel
