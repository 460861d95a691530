/*
 * Each library keeps its own list of component types behind one function; calling those functions
 * here ties the lists into one registry. The engine comes first, then the client's shared
 * libraries, its data managers and its screens, and last the one component that has no library of
 * its own.
 */
#include "client/main/RegisterTypes.h"

#include "client/analytics/RegisterTypes.h"
#include "client/economy/RegisterTypes.h"
#include "client/foundation/RegisterTypes.h"
#include "client/game/RegisterTypes.h"
#include "client/main/OutsideServices.h"
#include "client/player/RegisterTypes.h"
#include "client/screens/duel/RegisterTypes.h"
#include "client/screens/economy/RegisterTypes.h"
#include "client/screens/game/RegisterTypes.h"
#include "client/screens/home/RegisterTypes.h"
#include "client/screens/login/RegisterTypes.h"
#include "client/screens/profile/RegisterTypes.h"
#include "client/ui/RegisterTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RegisterTypes.h"
#include "engine/services/RegisterTypes.h"
#include "engine/ui/RegisterTypes.h"

namespace orvanel {

void registerAllTypes() {
    engine::registerCoreTypes();
    engine::registerUiTypes();
    engine::registerServiceTypes();

    registerFoundationTypes();
    registerAnalyticsTypes();
    // Not a repeat of the engine call above: inside this namespace the unqualified name is the
    // client's own function.
    registerUiTypes();

    registerPlayerTypes();
    registerEconomyTypes();
    registerGameTypes();

    registerLoginScreenTypes();
    registerGameScreenTypes();
    registerProfileScreenTypes();
    registerDuelScreenTypes();
    registerHomeScreenTypes();
    registerEconomyScreenTypes();

    // Added directly, since it belongs to client/main itself.
    engine::ComponentRegistry::add<OutsideServices>("OutsideServices");
}

}  // namespace orvanel
