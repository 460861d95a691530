#include "client/ui/ServiceLinks.h"

#include "client/foundation/Records.h"

#include "client/player/PlayerManager.h"
#if __has_include("client/analytics/FirebaseManager.h")
#include "client/analytics/FirebaseManager.h"
#define QUIZ_UI_HAVE_FIREBASE_MANAGER 1
#endif

namespace orvanel::links {

const Player* SignedInPlayer() {
    if (PlayerManager::Instance && PlayerManager::Instance->Player) return &*PlayerManager::Instance->Player;
    return nullptr;
}

void RequestHomeReload() { PlayerManager::reloadHome = true; }

void Log(Analytics event) {
#ifdef QUIZ_UI_HAVE_FIREBASE_MANAGER
    FirebaseManager* fm = FirebaseManager::Instance;
    if (!fm) return;
    switch (event) {
        case Analytics::PageMarketOpen: fm->LogPageMarketOpen(); break;
        case Analytics::PageLeagueOpen: fm->LogPageLeagueOpen(); break;
        case Analytics::PageSettingsOpen: fm->LogPageSettingsOpen(); break;
        case Analytics::OpenProfil: fm->OpenProfil(); break;
    }
#else
    (void)event;
#endif
}

}  // namespace orvanel::links
