/*
 * Enters the login scripts into the component registry under string keys equal to their class
 * names; a key must stay in step with the layouts that use it.
 */
#include "client/screens/login/RegisterTypes.h"

#include "client/screens/login/FacebookScript.h"
#include "client/screens/login/LoginScript.h"
#include "client/screens/login/PlayerInfosLoadingScript.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerLoginScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<FacebookScript>("FacebookScript");
    ComponentRegistry::add<PlayerInfosLoadingScript>("PlayerInfosLoadingScript");
    ComponentRegistry::add<LoginScript>("LoginScript");
}

}  // namespace orvanel
