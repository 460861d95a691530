#pragma once
// Small helpers shared by the UI tests.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace engine::test {

inline std::vector<std::string> fontDirs() {
    return {std::string(QUIZ_ASSETS_DIR) + "/fonts", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"};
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
