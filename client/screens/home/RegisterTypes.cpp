/*
 * Enters the home screen's component types into engine::ComponentRegistry, pairing each C++ type
 * with a string key. The function holds no state of its own and needs nothing set up on this side
 * before the call.
 */
#include "client/screens/home/RegisterTypes.h"

#include "client/screens/home/BadgeIndicatorAnimation.h"
#include "client/screens/home/CountriesListScript.h"
#include "client/screens/home/GamesChoicePopup.h"
#include "client/screens/home/HomeScreen.h"
#include "client/screens/home/HomeScreenLeaderBoard.h"
#include "client/screens/home/HomeTabBars.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/CanvasGroup.h"

namespace orvanel {

void registerHomeScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<TabGroup>("TabGroup");
    // The string is the key, separate from the C++ name. This spelling is part of it: a layout
    // that says "TabButon" stops resolving if the string alone is changed.
    ComponentRegistry::add<TabButon>("TabButon");
    ComponentRegistry::add<TopNavBarTabGroup>("TopNavBarTabGroup");
    ComponentRegistry::add<TopNavBarTabButon>("TopNavBarTabButon");
    ComponentRegistry::add<HomeScreen>("HomeScreen");
    ComponentRegistry::add<HomeScreenLeaderBoard>("HomeScreenLeaderBoard");
    ComponentRegistry::add<BadgeIndicatorAnimation>("BadgeIndicatorAnimation");
    ComponentRegistry::add<GamesChoicePopup>("GamesChoicePopup");
    ComponentRegistry::add<CountriesListScript>("CountriesListScript");
    ComponentRegistry::add<CountryItemScript>("CountryItemScript");
}

}  // namespace orvanel
