#pragma once

namespace orvanel {

struct Player;

// The few calls the screen framework makes into the game's long-lived services (player session,
// analytics). Each is a no-op when its service is not running, so framework pieces
// work in layout previews and small tests.
namespace links {

// The signed-in player of the player service, or nullptr.
const Player* SignedInPlayer();
// Asks the home screen to rebuild itself on its next frame (the player service's reloadHome).
void RequestHomeReload();

enum class Analytics { PageMarketOpen, PageLeagueOpen, PageSettingsOpen, OpenProfil };
void Log(Analytics event);

}  // namespace links
}  // namespace orvanel
