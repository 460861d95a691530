/*
 * Enters the avatar and profile header components into the component registry, each under a string
 * key equal to its class name.
 */
#include "client/screens/profile/RegisterTypes.h"

#include "client/screens/profile/AvatarScript.h"
#include "client/screens/profile/InfosPlayerVersusScript.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerProfileScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<AvatarScript>("AvatarScript");
    ComponentRegistry::add<InfosPlayerVersusScript>("InfosPlayerVersusScript");
}

}  // namespace orvanel
