#pragma once

// A fresh device for the client's service tests: settings and secrets in a temporary data
// folder, an English desktop system, the frame loop on simulated time with a scripted
// transport, and the server at a fixed test URL.

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "client/foundation/ClientConfig.h"
#include "client/foundation/NetworkManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/testing/TestApp.h"

namespace orvanel::testing {

inline constexpr const char* testServer = "https://game.test/";

class DataFolder {
public:
    DataFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("quiz-client-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        engine::Settings::open(path_);
        engine::SecretStore::open(path_);
        engine::Device::resetForTests();
        engine::Device::setSystemLanguage(std::string("en"));
        engine::Device::setPlatform(engine::PlatformKind::Unknown);
        NetworkManager::TEST_MODE = false;
        NetworkManager::ADD_ACTIVATE = true;
        NetworkManager::overrideServerUrl(testServer);
    }
    ~DataFolder() {
        NetworkManager::overrideServerUrl("");
        NetworkManager::TEST_MODE = false;
        NetworkManager::ADD_ACTIVATE = true;
        engine::Device::resetForTests();
        engine::SecretStore::close();
        engine::Settings::close();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The data folder is made before the app and removed after it.
struct ClientTestEnv {
    DataFolder data;
    engine::testing::TestApp app;
    engine::ScriptedTransport& transport = app.transport();

    // The recorded request `index` back from the last (0: the last one).
    const engine::ScriptedTransport::Recorded& request(std::size_t fromLast = 0) const {
        const auto& all = transport.requests();
        return all.at(all.size() - 1 - fromLast);
    }
};

}  // namespace orvanel::testing
