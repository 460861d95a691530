/*
 * Adds the list, its row and the two-player header to the component registry, each under its class
 * name, and keeps no state of its own.
 */
#include "client/screens/duel/RegisterTypes.h"

#include "client/screens/duel/AvatarPlayerVs.h"
#include "client/screens/duel/GameItem.h"
#include "client/screens/duel/GameList.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerDuelScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<GameList>("GameList");
    ComponentRegistry::add<GameItem>("GameItem");
    ComponentRegistry::add<AvatarPlayerVs>("AvatarPlayerVs");
}

}  // namespace orvanel
