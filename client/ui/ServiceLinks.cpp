#include "client/ui/ServiceLinks.h"

#include "client/foundation/Records.h"

#if __has_include("client/player/PlayerManager.h")
#include "client/player/PlayerManager.h"
#define QUIZ_UI_HAVE_PLAYER_MANAGER 1
#endif
#if __has_include("client/analytics/FirebaseManager.h")
#include "client/analytics/FirebaseManager.h"
#define QUIZ_UI_HAVE_FIREBASE_MANAGER 1
#endif

namespace orvanel::links {

const Player* SignedInPlayer() {
#ifdef QUIZ_UI_HAVE_PLAYER_MANAGER
    if (PlayerManager::Instance && PlayerManager::Instance->Player) return &*PlayerManager::Instance->Player;
#endif
    return nullptr;
}

void RequestHomeReload() {
#ifdef QUIZ_UI_HAVE_PLAYER_MANAGER
    PlayerManager::reloadHome = true;
#endif
}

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
