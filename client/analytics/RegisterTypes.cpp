/*
 * Makes FirebaseManager known to the component registry by name, so code that looks components up
 * by type name can find it.
 */
#include "client/analytics/RegisterTypes.h"

#include "client/analytics/FirebaseManager.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerAnalyticsTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<FirebaseManager>("FirebaseManager");
}

}  // namespace orvanel
