/*
 * Checks the name against the registered scenes first, so an unknown one returns before
 * SceneManager::load() is reached.
 */
#include "client/ui/OpenScene.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"

namespace orvanel {

void openScene(std::string_view name) {
    if (!engine::SceneManager::isRegistered(name)) {
        engine::Log::info("{} is not built yet", name);
        return;
    }
    engine::SceneManager::load(name);
}

}  // namespace orvanel
