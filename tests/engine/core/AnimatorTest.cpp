/*
 * Steps animation clips through fixed time slices and compares the pose, the playing flag and the
 * end event with values worked out by hand. The fixture points resource lookup at the test data,
 * runs the app at 0.125 s per frame and supplies a scene; a test then instantiates a layout, calls
 * play or relies on playOnEnable, and steps the app. The last test covers the failing side: broken
 * clip text, a missing clip resource and an unknown state, each matched by its message.
 */
#include <gtest/gtest.h>

#include "engine/core/Animator.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

struct AnimatorFixture : ::testing::Test {
    // The macro is a string literal, so the compiler joins it to the folder name that follows.
    void SetUp() override { Resources::setRoots({ENGINE_CORE_TEST_DATA "/resources"}); }
    void TearDown() override {
        Resources::resetRoots();
        Layout::clearCache();
        AnimationClip::clearCache();
    }
    // A step of 0.125 has an exact binary form, so sums such as 0.25 and 0.5 land on key times
    // without rounding. The app is declared before the scene because members are built in order
    // and the scene is created while the app exists.
    engine::testing::TestApp app{[] {
        engine::testing::TestAppOptions o;
        o.frameStep = 0.125;
        return o;
    }()};
    Scene& scene = SceneManager::createScene("S");
};

TEST_F(AnimatorFixture, PlaysAClipFromDataAndReportsTheEnd) {
    Node* popup = Layout::instantiate("layouts/Popup", scene.root());
    ASSERT_NE(popup, nullptr);
    Node& spinner = *popup->findChild("Spinner");
    auto& animator = *spinner.getComponent<Animator>();
    EXPECT_TRUE(animator.hasState("Spin"));
    EXPECT_FALSE(animator.hasState("Close"));
    std::vector<std::string> finished;
    animator.finished.add([&](const std::string& s) { finished.push_back(s); });
    ASSERT_TRUE(animator.play("Spin"));
    app.step(2);  // 0.25 of 0.5 s
    // Half of the clip has played, so the turn stands at half of its final 180 degrees.
    EXPECT_FLOAT_EQ(spinner.rect().rotationZ(), 90.f);
    // InQuad squares the progress: 0.5 * 0.5 = 0.25, taken off a starting alpha of 1.
    EXPECT_FLOAT_EQ(spinner.findChild("Dot")->alpha(), 1.f - 0.25f);  // InQuad at half way
    EXPECT_TRUE(animator.isPlaying());
    app.step(2);
    EXPECT_FLOAT_EQ(spinner.rect().rotationZ(), 180.f);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(finished, (std::vector<std::string>{"Spin"}));
    app.step(2);
    // Two frames past the end must not raise the event again.
    EXPECT_EQ(finished.size(), 1u);

    // A target destroyed while the clip plays is left alone; the rest goes on.
    ASSERT_TRUE(animator.play("Spin"));
    spinner.findChild("Dot")->destroy();
    app.step(2);
    EXPECT_EQ(spinner.findChild("Dot"), nullptr);
    // Reaching 90 again after 0.25 s shows that the second play began from time zero.
    EXPECT_FLOAT_EQ(spinner.rect().rotationZ(), 90.f);
}

TEST_F(AnimatorFixture, InlineStatesLoopAndPlayOnEnable) {
    auto layout =
        Layout::fromText("test/Ripple", R"({"name":"Ripple","components":[{"type":"Animator","playOnEnable":"Ripple1",
        "states":{"Ripple1":{"loop":true,"tracks":[{"property":"scale","keys":[[0,[1,1]],[0.5,[2,2]]]}]}}}]})");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->check().empty());
    Node& n = layout->instantiate(scene.root());
    app.step(1);
    // At 0.125 s of 0.5 s a quarter of the way from 1 to 2 is done, hence 1.25.
    EXPECT_FLOAT_EQ(n.rect().localScale().x, 1.25f);
    app.step(4);  // 0.625 s: looped to 0.125
    EXPECT_FLOAT_EQ(n.rect().localScale().x, 1.25f);
    EXPECT_TRUE(n.getComponent<Animator>()->isPlaying());
    EXPECT_EQ(n.getComponent<Animator>()->currentState(), "Ripple1");
}

TEST_F(AnimatorFixture, BadClipsAndUnknownStatesAreReported) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"tracks":[{"property":"colour","keys":[[0,1]]}]})", "\"property\" must be"},
        {R"({"tracks":[{"property":"alpha","keys":[[0,[1,1]]]}]})", "each key is [time, number]"},
        {R"({"tracks":[{"property":"scale","keys":[[0,1]]}]})", "each key is [time, [x, y]]"},
        {R"({"tracks":[{"property":"alpha","keys":[[1,0],[0.5,1]]}]})", "key times must not decrease"},
        {R"({"tracks":[{"property":"alpha","ease":"wobble","keys":[[0,1]]}]})", "unknown ease"},
        {R"({"tracks":[]," speed":2})", "unknown key"},
        {R"({"name":"X"})", "\"tracks\" must be a list"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(AnimationClip::parse(c.json, "anim/Bad", &errors), nullptr) << c.json;
        ASSERT_FALSE(errors.empty()) << c.json;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(errors[0].rfind("anim/Bad: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
    auto layout =
        Layout::fromText("test/BadAnim", R"({"name":"R","components":[{"type":"Animator","clips":["anim/Nope"]}]})");
    const auto problems = layout->check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Animator.clips: no resource \"anim/Nope\""), std::string::npos) << problems[0];

    LogCapture log;
    auto& a = scene.createRoot("A").addComponent<Animator>();
    // A bare Animator has no states, so play returns false and logs the name it was asked for.
    EXPECT_FALSE(a.play("Close"));
    EXPECT_TRUE(log.contains("no state \"Close\""));
}

}  // namespace
