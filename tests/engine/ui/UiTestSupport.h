#pragma once
// Small helpers shared by the UI tests.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine::test {

inline std::vector<std::string> fontDirs() {
    return {std::string(QUIZ_ASSETS_DIR) + "/fonts", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"};
}

// A path in the temporary folder that no other test process uses: the normal and the sanitizer
// builds' suites (or two checkouts) may run at once on one machine.
// The process id goes before the extension, which the loaders read.
inline std::filesystem::path tempPath(const std::string& name) {
    const std::filesystem::path p(name);
    return std::filesystem::temp_directory_path() /
           (p.stem().string() + "-" + std::to_string(::getpid()) + p.extension().string());
}

// A 16-bit mono PCM WAV of silence.
inline void writeSilentWav(const std::string& path, double seconds, int rate = 22050) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    const std::vector<char> zeros(dataBytes, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

}  // namespace engine::test

#include <gtest/gtest.h>

#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/media/Audio.h"
#include "engine/ui/script/ScriptRunner.h"

namespace engine::test {

// A scene made of one layout given as JSON text; the root fills the canvas unless it says otherwise.
inline Node& showLayout(std::string_view json, std::string scene = "Test") {
    auto layout = Layout::fromText("test/" + scene, json);
    EXPECT_TRUE(layout) << "the test layout does not parse";
    Scene& s = SceneManager::createScene(scene);
    return s.addRoot(layout->build());
}

// A frame, then the layout pass, so positions are final.
inline void settle(testing::TestApp& app, int frames = 2) {
    app.step(frames);
    UiSystem::get().layoutNow();
}

}  // namespace engine::test
