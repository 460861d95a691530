/*
 * Registers GameManager with the engine's component registry under the string "GameManager" when
 * registerGameTypes() is called.
 */
#include "client/game/RegisterTypes.h"

#include "client/game/GameManager.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerGameTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<GameManager>("GameManager");
}

}  // namespace orvanel
