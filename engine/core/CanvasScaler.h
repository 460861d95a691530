#pragma once

#include "engine/core/Vec2.h"

namespace engine {

// Canvas units <-> screen pixels. Layouts are authored for a reference resolution (1080 x 1920,
// portrait); the canvas is scaled by
//     scale = exp(lerp(log(screenW / refW), log(screenH / refH), match))
// (match 0: fit the width, 1: fit the height), so the canvas measures screen / scale units.
// Canvas space: origin bottom-left, y up. Screen space: pixels, origin top-left, y down.
// The App owns one (App::canvas()); the input stage, the renderer and the test harness use it.
class CanvasScaler {
public:
    Vec2 referenceResolution() const { return reference_; }
    void setReferenceResolution(Vec2 r);
    float match() const { return match_; }
    void setMatch(float widthOrHeight);  // 0..1
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 pixels);

    float scaleFactor() const { return scale_; }
    Vec2 canvasSize() const { return {screen_.x / scale_, screen_.y / scale_}; }

    Vec2 screenToCanvas(Vec2 px) const { return {px.x / scale_, (screen_.y - px.y) / scale_}; }
    Vec2 canvasToScreen(Vec2 c) const { return {c.x * scale_, screen_.y - c.y * scale_}; }

    // The canvas size of the running App (what top-level nodes are placed in); 1080 x 1920 when
    // no App runs.
    static Vec2 currentCanvasSize() { return currentCanvas_; }

private:
    void recompute();
    Vec2 reference_{1080.f, 1920.f};
    float match_ = 0.5f;
    Vec2 screen_{1080.f, 1920.f};
    float scale_ = 1.f;
    bool isCurrent_ = false;
    friend class App;
    static inline Vec2 currentCanvas_{1080.f, 1920.f};
};

}  // namespace engine
