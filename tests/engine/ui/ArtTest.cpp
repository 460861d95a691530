// The game's art as the rasteriser (SDL2_image's nanosvg) draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/ui/render/Renderer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// Checks vector art in two ways: one test draws a full-screen sprite and compares pixels with
// fixed colours, the other scans the SVG sources as text and needs no app. expectNear adds up the
// differences of the three channels, so being off by 2 in each passes, while 7 in one channel
// alone fails.
void expectNear(Pixel got, Pixel want, const char* where) {
    EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 6)
        << where << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
}

TEST(Art, TheGroundIsAGradientFromTopToBottom) {
    TestApp app;
    test::showLayout(R"({"name": "Ground", "rect": {"anchor": "stretch", "size": [0, 0]},
        "components": [{"type": "Image", "sprite": "ui/background"}]})");
    test::settle(app);
    UiSystem::get().drawNow();
    Renderer& r = *UiSystem::get().renderer();
    // Rows 2 and 1917 lie two pixels in from the edges of the 1920-pixel-high screen.
    expectNear(r.pixel(540, 2), {0x0B, 0x25, 0x45}, "top");
    expectNear(r.pixel(540, 960), {0x0F, 0x2B, 0x51}, "middle");
    expectNear(r.pixel(540, 1917), {0x13, 0x31, 0x5C}, "bottom");
}

// nanosvg reads a gradient's bare numbers in box units ("0.5") as pixels and flattens the
// gradient into its first stop: box fractions are written as percentages ("50%").
TEST(Art, GradientsGiveBoxFractionsAsPercentages) {
    const std::regex gradient(R"(<(linear|radial)Gradient\b[^>]*>)");
    // A closing quote must follow the digits directly, so "0.5" matches and "50%" does not.
    const std::regex bare(R"(\b(x1|y1|x2|y2|cx|cy|r|fx|fy)="-?[0-9.]+")");
    std::vector<std::string> bad;
    int checked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(QUIZ_ASSETS_DIR "/resources")) {
        if (e.path().extension() != ".svg") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string svg = text.str();
        // The iterator points into svg, so the text has to be a named string that outlives the
        // loop.
        for (std::sregex_iterator it(svg.begin(), svg.end(), gradient), end; it != end; ++it) {
            const std::string tag = it->str();
            ++checked;
            // Under userSpaceOnUse bare numbers are plain user units, so those gradients are
            // exempt.
            if (tag.find("userSpaceOnUse") == std::string::npos && std::regex_search(tag, bare))
                bad.push_back(e.path().filename().string() + ": " + tag);
        }
    }
    // Without this, a scan that found no gradients would leave bad empty and pass.
    EXPECT_GT(checked, 0) << "no gradient found: did the assets move?";
    std::string lines;
    for (const auto& b : bad) lines += b + "\n";
    EXPECT_TRUE(bad.empty()) << lines;
}

}  // namespace
}  // namespace engine
