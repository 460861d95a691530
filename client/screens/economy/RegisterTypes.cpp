/*
 * Registers the three economy popup components under strings spelled like their classes; the
 * strings are separate literals, so renaming a class does not change its registered name.
 */
#include "client/screens/economy/RegisterTypes.h"

#include "client/screens/economy/OutOfLivesController.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerEconomyScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<OutOfLivesController>("OutOfLivesController");
    ComponentRegistry::add<NoCoinsPopupController>("NoCoinsPopupController");
    ComponentRegistry::add<NoGemsPopupController>("NoGemsPopupController");
}

}  // namespace orvanel
