// Draws one layout of the framework headless into a PNG, in a given language and screen size,
// over a screen with the game's ground, as a popup would be shown:
//   quiz_ui_render popup/ConfirmPopup out.png 1080x1920 French
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/localization/Localization.h"
#include "client/profile/ProfileComponents.h"
#include "client/ui/BaseScreen.h"
#include "client/ui/Popup.h"
#include "client/ui/UiComponents.h"
#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/Layout.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/widgets/Image.h"

namespace {
// Renders a single popup without a window: main reads the arguments, registers the component
// types, builds a stretched root with a background, opens the layout on it as a Popup and captures
// the screen after 90 frames. The exit code is 0 on success, 1 when the popup cannot be opened or
// the capture fails, and 2 for bad arguments.
struct PreviewScreen : orvanel::BaseScreen {
    void AfterClose() override {}
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LAYOUT OUT.png [WxH] [Language]\n", argv[0]);
        return 2;
    }
    int w = 1080, h = 1920;
    // Both numbers must be read: \"1080\" alone gives a count of 1 and ends with exit code 2.
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &w, &h) != 2) return 2;
    orvanel::RegisterUiComponents();
    orvanel::RegisterProfileComponents();
    engine::UiSystem::setDefaults({});
    engine::AppConfig config;
    config.screenSize = {static_cast<float>(w), static_cast<float>(h)};
    config.clock = std::make_shared<engine::SimulatedClock>();
    engine::Device::setScreenSize({w, h});
    int status = 0;
    {
        engine::App app(config);
        // The language is switched before the popup is created, so its texts are made in that
        // language.
        if (argc > 4)
            if (auto* loc = CGLocalization::Localization::Instance()) loc->ChangeLanguage(argv[4]);
        engine::Scene& scene = engine::SceneManager::createScene("Preview");
        engine::Node& root = scene.createRoot("Preview");
        root.rect().applyAnchorPreset("stretch");
        root.rect().setSizeDelta({0, 0});
        root.addComponent<engine::Image>().setSprite(engine::SpriteRef{"ui/background"});
        auto& screen = root.addComponent<PreviewScreen>();
        engine::Layout::load(argv[1]);
        auto handle = screen.OpenPopup<orvanel::Popup>(argv[1]);
        for (int i = 0; i < 90; ++i) app.frame();  // 1.5 s: fades and scale-ins done
        // Looked at after the frames have run, so a popup that needs some of them to open is not
        // taken for a failure.
        if (!handle.get()) {
            std::fprintf(stderr, "cannot open %s as a popup\n", argv[1]);
            status = 1;
        } else if (!engine::UiSystem::get().captureNow(argv[2])) {
            status = 1;
        }
    }
    // The block above has ended, so the App is already destroyed when the UI system shuts down.
    engine::UiSystem::shutdown();
    return status;
}
