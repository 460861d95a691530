#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/platform/MainThread.h"
#include "engine/services/ServiceConfig.h"

namespace servicestest {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quiz-services-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable string and not a
        // literal.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error code overload is used so that a failed removal does not throw out of the
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Knobs and the data directory of the stand-ins, put back after each test.
class ServiceKnobs {
public:
    ServiceKnobs() {
        engine::ServiceConfig::reset();
        engine::ServiceConfig::setDataDir(dir.path());
        engine::MainThread::clear();
    }
    ~ServiceKnobs() {
        engine::ServiceConfig::reset();
        // This body runs before the members are destroyed, so queued calls are dropped before dir
        // is deleted.
        engine::MainThread::clear();
    }
    void set(const std::string& key, const std::string& value) { engine::ServiceConfig::set(key, value); }
    TempDir dir;
};

// Drains the main-thread queue until pred() holds or the (real-time) limit passes.
inline bool drainUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        engine::MainThread::drain();
        // Tested after a drain and before the time limit, so a result that arrives in the last
        // round still counts.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace servicestest
