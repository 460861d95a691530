#include "client/main/OutsideServices.h"

#include "client/foundation/ClientConfig.h"
#include "client/foundation/NetworkManager.h"
#include "engine/platform/Log.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ServiceStandIns.h"

namespace orvanel {

void OutsideServices::onSingletonAwake() {
    if (!launch.serverUrl.empty()) NetworkManager::overrideServerUrl(launch.serverUrl);
    ClientConfig::useServer(NetworkManager::getUrl());  // the privacy page and other links live there too
    engine::ServiceStandIns::Options options;
    options.dataDir = launch.dataDir.empty() ? engine::ServiceConfig::dataDir() : std::filesystem::path(launch.dataDir);
    // The push channel and the identity provider live on the game server.
    options.serverUrl = NetworkManager::getUrl();
    options.caFile = launch.caFile;
    engine::ServiceStandIns::install(options);
    installed_ = true;
    engine::Log::info("services: stand-ins installed (data in {}, server {})", options.dataDir.string(),
                      options.serverUrl);
}

void OutsideServices::onSingletonDestroy() {
    if (!installed_) return;
    engine::ServiceStandIns::uninstall();
    installed_ = false;
}

}  // namespace orvanel
