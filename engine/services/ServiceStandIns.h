#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Installs the stand-in of every outside service as its interface's instance (Analytics,
// Messaging, AdNetwork, ShareSheet, SocialLogin) and the crash handler, all keeping their files
// under `dataDir`. The push channel starts once the app-instance id is known. Call on the main
// thread after the settings and secret stores are open; uninstall() before they close.
class ServiceStandIns {
public:
    struct Options {
        std::filesystem::path dataDir;
        std::string serverUrl;  // the game server's base URL, ending in "/"
        std::string caFile;     // trusted CA file (empty: the system store)
    };
    static void install(const Options& options);
    static void uninstall();
};

}  // namespace engine
