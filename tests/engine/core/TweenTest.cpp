/*
 * Checks easing curves as plain functions, then tweens that apply them to values and nodes over
 * time. The tween fixture steps a quarter of a second per frame, so a one-second tween is sampled
 * at 0.25, 0.5, 0.75 and 1. One table of curves serves both parts: the easing test compares it
 * with fixed numbers, and the tween test compares running tweens with the easing function. The
 * remaining tests cover ping-pong, delay, completion, time scale and what happens when a tween or
 * its node goes away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Easing.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

// Reference values worked out by hand from the curve definitions.
struct EaseCase {
    Ease curve;
    float t;
    float expected;
};
const EaseCase kEaseCases[] = {
    {Ease::Linear, 0.25f, 0.25f},         {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},       {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},       {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.75f, 0.96875f},  {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},     {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InSine, 0.5f, 0.2928932f},     {Ease::OutSine, 0.5f, 0.7071068f},
    {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},      {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InCirc, 0.5f, 0.1339746f},     {Ease::OutCirc, 0.5f, 0.8660254f},
    {Ease::InOutCirc, 0.25f, 0.0669873f}, {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},    {Ease::InOutBack, 0.5f, 0.5f},
    {Ease::InElastic, 0.5f, -0.015625f},  {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::InOutElastic, 0.5f, 0.5f},     {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.5f, 0.765625f},   {Ease::InOutBounce, 0.25f, 0.1171875f},
};

TEST(Easing, CurvesAtChosenTimes) {
    for (const EaseCase& c : kEaseCases) {
        EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-5f) << toString(c.curve) << " at " << c.t;
        // Whatever a curve does in between, it has to start at 0 and end at 1, or a tween would
        // jump at its ends.
        EXPECT_FLOAT_EQ(ease(c.curve, 0.f), 0.f) << toString(c.curve);
        EXPECT_NEAR(ease(c.curve, 1.f), 1.f, 1e-6f) << toString(c.curve);
    }
    // Without clamping, the formula 1 - (1 - t)^2 would give -3 at t = -1 and fall back to 0 at t
    // = 2.
    EXPECT_FLOAT_EQ(ease(Ease::OutQuad, -1.f), 0.f);  // clamped
    EXPECT_FLOAT_EQ(ease(Ease::OutQuad, 2.f), 1.f);
}

TEST(Easing, NamesFromData) {
    EXPECT_EQ(parseEase("OutBack"), Ease::OutBack);
    // Letter case, an "ease" prefix and dashes are ignored, so the common spellings lead to the
    // same curve.
    EXPECT_EQ(parseEase("easeOutBack"), Ease::OutBack);
    EXPECT_EQ(parseEase("out-back"), Ease::OutBack);
    EXPECT_EQ(parseEase("linear"), Ease::Linear);
    EXPECT_EQ(parseEase("inoutbounce"), Ease::InOutBounce);
    EXPECT_FALSE(parseEase("wobble"));
    EXPECT_FALSE(parseEase(""));
}

struct TweenFixture : ::testing::Test {
    // Four frames per simulated second: frames land on quarter seconds.
    engine::testing::TestApp app{[] {
        engine::testing::TestAppOptions o;
        // A quarter is exact in binary, so the frame times add up without rounding and many
        // results can be compared exactly.
        o.frameStep = 0.25;
        return o;
    }()};
    Node& node = SceneManager::createScene("S").createRoot("N");
};

TEST_F(TweenFixture, ValueTweensFollowTheirEaseFrameByFrame) {
    // Every curve at once, sampled at the quarter seconds through real tweens.
    std::vector<float> values(std::size(kEaseCases), -99.f);
    // The index is captured by value because the callbacks run long after the loop has moved on;
    // the vector keeps its size, so writing into it by reference is fine.
    for (std::size_t i = 0; i < std::size(kEaseCases); ++i)
        Tween::value(node, 0.f, 100.f, 1.f, [&values, i](float v) { values[i] = v; }).setEase(kEaseCases[i].curve);
    for (int frame = 1; frame <= 3; ++frame) {
        app.step(1);
        for (std::size_t i = 0; i < std::size(kEaseCases); ++i)
            EXPECT_NEAR(values[i], 100.f * ease(kEaseCases[i].curve, frame * 0.25f), 1e-3f)
                << toString(kEaseCases[i].curve) << " frame " << frame;
    }
    // The fourth frame lands exactly on the end: the target value is reported and the finished
    // tweens are gone in the same step.
    app.step(1);
    for (std::size_t i = 0; i < std::size(kEaseCases); ++i) EXPECT_NEAR(values[i], 100.f, 1e-4f);
    EXPECT_EQ(Tween::running(), 0);
}

TEST_F(TweenFixture, PingPongWithoutEndPlaysTheWayBackInReverse) {
    std::vector<float> linear, outQuad;
    bool completed = false;
    Tween::value(node, 0.f, 10.f, 1.f, [&](float v) { linear.push_back(v); }).setPingPong().setOnComplete([&] {
        completed = true;
    });
    Tween::value(node, 0.f, 10.f, 1.f, [&](float v) { outQuad.push_back(v); }).setEase(Ease::OutQuad).setPingPong();
    app.step(10);
    // The first value is 2.5, not 0: nothing is reported at the start. The turning points 10 and 0
    // each appear once.
    EXPECT_EQ(linear, (std::vector<float>{2.5f, 5.f, 7.5f, 10.f, 7.5f, 5.f, 2.5f, 0.f, 2.5f, 5.f}));
    // Out on the way there, reversed (the same curve backwards in time) on the way back.
    const std::vector<float> expectedQuad{4.375f, 7.5f, 9.375f, 10.f, 9.375f, 7.5f, 4.375f, 0.f, 4.375f, 7.5f};
    ASSERT_EQ(outQuad.size(), expectedQuad.size());
    for (std::size_t i = 0; i < outQuad.size(); ++i) EXPECT_NEAR(outQuad[i], expectedQuad[i], 1e-4f) << i;
    app.step(40);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tween::running(), 2);
}

TEST_F(TweenFixture, FinitePingPongEndsWhereItBeganAndCompletesOnce) {
    float last = -1.f;
    int completions = 0;
    // One ping-pong is there and back at half a second each way, four frames in all, so the third
    // frame must not complete it.
    Tween::value(node, 0.f, 10.f, 0.5f, [&](float v) { last = v; }).setPingPong(1).setOnComplete([&] {
        ++completions;
    });
    app.step(3);
    EXPECT_EQ(completions, 0);
    app.step(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(last, 0.f);
    // Further frames must not call the completion again.
    app.step(4);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, MoveLocalXWithDelayStartsFromWhereTheNodeIsWhenTheDelayEnds) {
    node.rect().setAnchoredPosition({40, 7});
    bool done = false;
    Tween::moveLocalX(node, -60.f, 1.f).setDelay(0.5f).setOnComplete([&] { done = true; });
    node.rect().setAnchoredPosition({0, 7});  // moved before the delay is over
    // Read after the second move, so this is the starting point the tween should pick up, not the
    // position at the time it was created.
    const float x0 = node.rect().localPosition().x;
    app.step(2);  // the delay
    EXPECT_FLOAT_EQ(node.rect().localPosition().x, x0);
    app.step(2);
    // Half of the one-second move is done. A start remembered from creation would put the midpoint
    // elsewhere.
    EXPECT_FLOAT_EQ(node.rect().localPosition().x, x0 + (-60.f - x0) * 0.5f);
    // The tween moves x alone; y keeps the value set by hand.
    EXPECT_FLOAT_EQ(node.rect().anchoredPosition().y, 7.f);
    EXPECT_FALSE(done);
    app.step(2);
    EXPECT_FLOAT_EQ(node.rect().localPosition().x, -60.f);
    EXPECT_TRUE(done);
}

TEST_F(TweenFixture, ScaleTweenAndKillWithTheNode) {
    node.rect().setLocalScale({0, 0});
    bool completed = false;
    Tween::scale(node, {1, 1}, 1.f).setEase(Ease::OutBack).setOnComplete([&] { completed = true; });
    app.step(2);
    // Going from 0 to 1, the scale equals the eased value itself, about 1.088 here: the overshoot
    // is passed on, not cut off at 1.
    EXPECT_NEAR(node.rect().localScale().x, ease(Ease::OutBack, 0.5f), 1e-5f);
    EXPECT_EQ(Tween::countOn(node), 1);
    node.destroy();
    // The tweens are dropped by destroy itself, before another frame runs, and being dropped does
    // not count as completing.
    EXPECT_EQ(Tween::countOn(node), 0);
    app.step(4);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tween::running(), 0);
}

TEST_F(TweenFixture, UnscaledTweensIgnoreTimeScale) {
    float scaled = 0.f, unscaled = 0.f;
    Tween::value(node, 0.f, 1.f, 1.f, [&](float v) { scaled = v; });
    Tween::value(node, 0.f, 1.f, 1.f, [&](float v) { unscaled = v; }).setUnscaled();
    // A time scale of 0 freezes the ordinary tween, while the unscaled one still advances by 2 *
    // 0.25.
    Time::setTimeScale(0.f);
    app.step(2);
    EXPECT_FLOAT_EQ(scaled, 0.f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenFixture, ACompletionCanStartTheNextTweenAndKilledHandlesGoQuiet) {
    std::vector<float> seen;
    TweenHandle first = Tween::value(node, 0.f, 1.f, 0.25f, [&](float v) { seen.push_back(v); });
    // The next tween is created while the first is finishing. It gets its first update a frame
    // later, so the list holds exactly one value from each.
    first.setOnComplete([&] { Tween::value(node, 10.f, 20.f, 0.25f, [&](float v) { seen.push_back(v); }); });
    app.step(2);
    EXPECT_EQ(seen, (std::vector<float>{1.f, 20.f}));
    EXPECT_FALSE(first.isAlive());
    first.setDelay(3.f).setEase(Ease::InQuad);  // harmless
    // A repeat count of -1 goes on without end, so it takes a kill to stop it.
    TweenHandle looping = Tween::rotateZ(node, 90.f, 1.f).setRepeat(-1);
    app.step(1);
    looping.kill();
    // Read after the kill; the next three frames must leave the angle as it is.
    const float r = node.rect().rotationZ();
    app.step(3);
    EXPECT_FLOAT_EQ(node.rect().rotationZ(), r);
}

}  // namespace
