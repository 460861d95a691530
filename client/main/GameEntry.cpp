// The game's scenes. Every screen scene is built from two roots: the services layout, whose
// long-lived services move to the persistent scene the first time (later copies destroy
// themselves), and the screen's own layout. So whichever screen a run starts on brings the
// services with it, and registering stays free of side effects.
#include "client/main/GameEntry.h"

#include <string>
#include <utility>

#include "client/foundation/NetworkManager.h"
#include "client/main/OutsideServices.h"
#include "client/main/RegisterTypes.h"
#include "client/screens/game/EndgamePreview.h"
#include "client/screens/game/QuestionPreview.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace orvanel {

namespace {

constexpr const char* kServicesLayout = "main/Services";

struct ScreenScene {
    const char* name;
    const char* layout;
};

// Every screen this build has.
constexpr ScreenScene kScreens[] = {
    {"PlayerInfoScene", "scenes/PlayerInfoScene"},
    {"LoginScene", "scenes/LoginScene"},
    {"HomeScene", "scenes/HomeScene"},
    {"StartSoloScene", "scenes/StartSoloScene"},
    {"StartChristmasScene", "scenes/StartChristmasScene"},
    {"GameScene", "scenes/GameScene"},
    {"EndgameSoloScene", "scenes/EndgameSoloScene"},
    {"EndgameChristmasScene", "scenes/EndgameChristmasScene"},
    {"EndgameScene", "scenes/EndgameScene"},
    {"GameResultScene", "scenes/GameResultScene"},
};

}  // namespace

std::string registerGame(engine::App&, const LaunchOptions& options) {
    registerAllTypes();
    OutsideServices::launch = options;
    for (const ScreenScene& screen : kScreens) {
        engine::SceneManager::registerScene(screen.name, [layout = std::string(screen.layout)](engine::Scene& scene) {
            if (auto services = engine::Layout::build(kServicesLayout)) scene.addRoot(std::move(services));
            if (auto root = engine::Layout::build(layout)) scene.addRoot(std::move(root));
        });
    }
    return "PlayerInfoScene";
}

bool previewLayout(const std::string& path, engine::Scene& scene) {
    const bool french = NetworkManager::getLanguageCode() == "fr";
    return EndgamePreview::show(path, scene, french) || QuestionPreview::show(path, scene, french);
}

}  // namespace orvanel
