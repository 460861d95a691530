/*
 * Ties component classes to the names layouts use for them; a string changed here no longer
 * matches the layouts that still carry the old name.
 */
#include "engine/services/RegisterTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/services/LocalShareSheet.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {

void registerServiceTypes() {
    ComponentRegistry::add<ShareDialog>("ShareDialog");
    ComponentRegistry::add<SocialConsentDialog>("SocialConsentDialog");
    ComponentRegistry::add<SocialIdentityRow>("SocialIdentityRow");
    ComponentRegistry::add<AdOverlay>("AdOverlay");
}

}  // namespace engine
