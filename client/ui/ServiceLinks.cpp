/*
 * Forwards the screen framework's few requests to the player session and to analytics, so that the
 * callers need not include those services.
 */
#include "client/ui/ServiceLinks.h"

#include "client/foundation/Records.h"

#include "client/player/PlayerManager.h"
#include "client/analytics/FirebaseManager.h"

namespace orvanel::links {

// Null both when there is no player service and when it holds no player; callers must test the
// result.
const Player* SignedInPlayer() {
    if (PlayerManager::Instance && PlayerManager::Instance->Player) return &*PlayerManager::Instance->Player;
    return nullptr;
}

// Only raises a flag, so several requests before it is read count as one.
void RequestHomeReload() { PlayerManager::reloadHome = true; }

void Log(Analytics event) {
    switch (event) {
        case Analytics::PageMarketOpen: FirebaseManager::LogPageMarketOpen(); break;
        case Analytics::PageLeagueOpen: FirebaseManager::LogPageLeagueOpen(); break;
        case Analytics::PageSettingsOpen: FirebaseManager::LogPageSettingsOpen(); break;
        case Analytics::OpenProfil: FirebaseManager::OpenProfil(); break;
    }
}

}  // namespace orvanel::links
