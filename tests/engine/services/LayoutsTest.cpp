/*
 * Checks every layout under the services resource folder at three portrait screen sizes and
 * gathers all problems into one failure message. The layout count is compared first, so an empty
 * or misplaced folder cannot pass for one without problems.
 */
#include <gtest/gtest.h>

#include "engine/services/LocalShareSheet.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/testing/LayoutCheck.h"
#include "engine/testing/TestApp.h"

namespace {

// The stand-ins' dialogs bind every field and reference, and run at phone sizes.
TEST(ServiceLayouts, EveryDialogBindsAndRuns) {
    const std::string root = QUIZ_ASSETS_DIR "/resources/services";
    const auto layouts = engine::testing::listLayouts(root);
    EXPECT_EQ(layouts.size(), 4u) << engine::testing::joinLines(layouts);
    engine::testing::LayoutCheckOptions options;
    options.screenSizes = {{1080.f, 1920.f}, {720.f, 1600.f}, {1242.f, 2688.f}};
    const auto problems = engine::testing::checkAllLayouts(root, options);
    EXPECT_TRUE(problems.empty()) << engine::testing::joinLines(problems);
}

}  // namespace
