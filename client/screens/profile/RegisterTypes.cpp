#include "client/screens/profile/RegisterTypes.h"

#include "client/screens/profile/AvatarScript.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerProfileScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<AvatarScript>("AvatarScript");
}

}  // namespace orvanel
