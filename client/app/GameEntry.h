#pragma once
// The game's entry point, called by the `quiz` executable before its first frame.
//
// The game library that defines registerGame() announces it to the build with
//     set_property(GLOBAL PROPERTY QUIZ_GAME_ENTRY ON)
// in its CMakeLists.txt (client/app then links quiz_client and calls it). Without it the
// executable starts on the widget gallery.

#include <string>

namespace engine {
class App;
}

namespace orvanel {

struct LaunchOptions {
    std::string dataDir;    // settings, secrets, cache, logs (already opened by main)
    std::string serverUrl;  // base URL of the game server, ending in "/"; empty: the built-in one
    std::string caFile;     // trusted certificate authority (already given to the HTTP transport)
    bool headless = false;
    bool fastClock = false;
};

// Registers the game's scenes and components (no other side effect: `--render-layout` calls it
// too) and returns the name of the first scene to load.
std::string registerGame(engine::App& app, const LaunchOptions& options);

}  // namespace orvanel
