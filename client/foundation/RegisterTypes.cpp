/*
 * Gives each of these component classes the name under which the component registry knows it.
 */
#include "client/foundation/RegisterTypes.h"

#include "client/foundation/BackgroundMusic.h"
#include "client/foundation/Initialization.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/ObjectPool.h"
#include "client/foundation/PooledObject.h"
#include "client/foundation/SoundFx.h"
#include "client/foundation/SoundManager.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerFoundationTypes() {
    using engine::ComponentRegistry;
    // The string is independent of the class name: renaming the class leaves layouts working,
    // while changing the string breaks the layouts that still use the old one. A new component
    // type here needs its own line.
    ComponentRegistry::add<BackgroundMusic>("BackgroundMusic");
    ComponentRegistry::add<NetworkManager>("NetworkManager");
    ComponentRegistry::add<SoundFx>("SoundFx");
    ComponentRegistry::add<Initialization>("Initialization");
    ComponentRegistry::add<PooledObject>("PooledObject");
    ComponentRegistry::add<SoundManager>("SoundManager");
    ComponentRegistry::add<ObjectPool>("ObjectPool");
}

}  // namespace orvanel
