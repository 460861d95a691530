#pragma once
// The game's entry point (client/main/GameEntry.cpp), called by the `quiz` executable before its
// first frame.

#include <string>

namespace engine {
class App;
class Scene;
}  // namespace engine

namespace orvanel {

struct LaunchOptions {
    std::string dataDir;    // settings, secrets, cache, logs (already opened by main)
    std::string serverUrl;  // base URL of the game server, ending in "/"; empty: the built-in one
    std::string caFile;     // trusted certificate authority (already given to the HTTP transport)
    bool headless = false;
    bool fastClock = false;
};

// Registers every component type (registerAllTypes) and the game's scenes (no other side effect:
// `--render-layout` calls it too) and returns the name of the first scene to load.
std::string registerGame(engine::App& app, const LaunchOptions& options);

// For `--render-layout`: a layout that only shows something with the game's data around it (a
// question view) is added to `scene` with sample data in the app's language; returns false, and
// adds nothing, for any other layout.
bool previewLayout(const std::string& path, engine::Scene& scene);

}  // namespace orvanel
