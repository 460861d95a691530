/*
 * Captures the screen to a file and passes it with a text to the share sheet, as a routine spread
 * over several frames. Each step that cannot go on logs its reason and ends the routine, so
 * onShared runs only after a completed share.
 */
#include "client/screens/game/EndgameShare.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/UiSystem.h"

namespace orvanel::EndgameShare {

std::string picturePath() { return (engine::ServiceConfig::dataDir() / "cache" / "sharedImage.png").string(); }

// The parameters are taken by value because they must live in the routine across its waits;
// references could dangle by then.
engine::Routine shareScreenshot(std::string text, std::function<void()> onShared) {
    const std::string path = picturePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Removing the old picture keeps an earlier share from passing for this one. Errors from both
    // calls land in ec and are ignored, since an unusable folder shows up as a failed capture.
    std::filesystem::remove(path, ec);
    engine::UiSystem* ui = engine::UiSystem::current();
    if (!ui) {
        engine::Log::info("share: no screen to capture");
        co_return;
    }
    // The capture answers after the frame is drawn; `state` outlives this routine if it ends first.
    auto state = std::make_shared<int>(0);  // 0 waiting, 1 written, -1 failed
    ui->captureAtEndOfFrame(path, [state](bool ok) { *state = ok ? 1 : -1; });
    while (*state == 0) co_await engine::nextFrame();
    if (*state < 0) {
        engine::Log::info("share: the screenshot {} could not be written", path);
        co_return;
    }
    // Logged before the call below moves the text away.
    engine::Log::info("share: {}", text);
    engine::ShareSheet* sheet = engine::ShareSheet::instance();
    if (!sheet) {
        engine::Log::info("share: no share sheet");
        co_return;
    }
    sheet->share(std::move(text), path, [onShared = std::move(onShared)](bool shared) {
        if (shared && onShared) onShared();
    });
}

}  // namespace orvanel::EndgameShare
