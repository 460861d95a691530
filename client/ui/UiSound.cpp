#include "client/ui/UiSound.h"

#include <string>

// SoundManager.h names ObjectPool in its layout fields without including it.
#include "client/foundation/ObjectPool.h"
#include "client/foundation/SoundManager.h"
#include "engine/platform/Settings.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/media/Audio.h"

namespace orvanel {

void PlayUiSound(std::string_view name) {
    if (SoundManager::Instance) {
        SoundManager::Instance->PlaySound(std::string(name), false);
        return;
    }
    // No sound service in this process (a layout preview, a small test): play the clip straight
    // away under the same switch the service reads.
    if (engine::Settings::getInt("sound_enabled", 1) != 1) return;
    engine::UiSystem* ui = engine::UiSystem::current();
    if (!ui) return;
    engine::PlayOptions options;
    ui->audio().play(ui->audio().clip(name), options);
}

}  // namespace orvanel
