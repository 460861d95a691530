// The game's scenes. Every screen scene is built from two roots: the services layout, whose
// long-lived services move to the persistent scene the first time (later copies destroy
// themselves), and the screen's own layout. So whichever screen a run starts on brings the
// services with it, and registering stays free of side effects.
#include "client/app/GameEntry.h"

#include <string>
#include <utility>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/economy/IronSourceService.h"
#include "client/foundation/BackgroundMusic.h"
#include "client/foundation/Initialization.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/ObjectPool.h"
#include "client/foundation/SoundManager.h"
#include "client/game/GameManager.h"
#include "client/main/OutsideServices.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/FacebookScript.h"
#include "client/player/LoginScript.h"
#include "client/player/PlayerInfosLoadingScript.h"
#include "client/player/PlayerManager.h"
#include "client/ui/FlatButton.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/PopupAnimation.h"
#include "client/ui/SafeArea.h"
#include "client/ui/TableText.h"
#include "client/ui/VisualEffects.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Widgets.h"

namespace orvanel {

namespace {

constexpr const char* kServicesLayout = "main/Services";

struct ScreenScene {
    const char* name;
    const char* layout;
};

// Every screen this build has. The loading screen opens the home screen once it exists.
constexpr ScreenScene kScreens[] = {
    {"PlayerInfoScene", "scenes/PlayerInfoScene"},
    {"LoginScene", "scenes/LoginScene"},
};

}  // namespace

std::string registerGame(engine::App&, const LaunchOptions& options) {
    OutsideServices::launch = options;
    for (const ScreenScene& screen : kScreens) {
        engine::SceneManager::registerScene(screen.name, [layout = std::string(screen.layout)](engine::Scene& scene) {
            if (auto services = engine::Layout::build(kServicesLayout)) scene.addRoot(std::move(services));
            if (auto root = engine::Layout::build(layout)) scene.addRoot(std::move(root));
        });
    }
    return "PlayerInfoScene";
}

}  // namespace orvanel
