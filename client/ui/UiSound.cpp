#include "client/ui/UiSound.h"

#include <string>

#if __has_include("client/foundation/SoundManager.h")
#include "client/foundation/SoundManager.h"
#define QUIZ_UI_HAVE_SOUND_MANAGER 1
#endif
#include "engine/platform/Settings.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/media/Audio.h"

namespace orvanel {

void PlayUiSound(std::string_view name) {
#ifdef QUIZ_UI_HAVE_SOUND_MANAGER
    if (SoundManager::Instance) {
        SoundManager::Instance->PlaySound(std::string(name), false);
        return;
    }
#endif
    // No sound service in this process (a layout preview, a test without services): play the
    // clip straight away under the same switch the service reads.
    if (engine::Settings::getInt("sound_enabled", 1) != 1) return;
    engine::UiSystem* ui = engine::UiSystem::current();
    if (!ui) return;
    engine::PlayOptions options;
    ui->audio().play(ui->audio().clip(name), options);
}

}  // namespace orvanel
