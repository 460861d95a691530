#include "client/screens/home/RegisterTypes.h"

#include "client/screens/home/HomeTabBars.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

void registerHomeScreenTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<TabGroup>("TabGroup");
    ComponentRegistry::add<TabButon>("TabButon");
    ComponentRegistry::add<TopNavBarTabGroup>("TopNavBarTabGroup");
    ComponentRegistry::add<TopNavBarTabButon>("TopNavBarTabButon");
}

}  // namespace orvanel
