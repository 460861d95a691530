#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"

namespace engine::testing {

struct LayoutCheckOptions {
    // Besides binding, attach each layout under a fresh scene at these screen sizes and run two
    // frames (awake, start, update, layout, render run). Empty: bind only, no hook runs.
    std::vector<Vec2> screenSizes;
};

// Loads every layout under `root` (recursively, *.json that Layout::looksLikeLayout accepts) and
// returns every problem, each line starting with the layout's resource path. A test executable
// that links all the component libraries (so that every type is registered) calls it:
//
//     TEST(Layouts, EveryLayoutBinds) {
//         auto problems = engine::testing::checkAllLayouts(QUIZ_ASSETS_DIR "/resources");
//         EXPECT_TRUE(problems.empty()) << engine::testing::joinLines(problems);
//     }
std::vector<std::string> checkAllLayouts(const std::filesystem::path& root, const LayoutCheckOptions& options = {});
// The theme's own problems (Theme::problems), and every style applied to a throw-away
// component of each type it names: unknown types, fields and bad values. checkAllLayouts
// runs it when `root` holds the theme.
std::vector<std::string> checkTheme();
// The resource paths ("popup/LoadPopup") of the layouts checkAllLayouts would check.
std::vector<std::string> listLayouts(const std::filesystem::path& root);
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace engine::testing
