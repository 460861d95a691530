#pragma once

#include <string>

#include "engine/core/Vec2.h"

namespace engine {

// What happened this frame, for components that poll (the back key in update()). The App fills
// it from the frame's raw events before the input stage runs; it is cleared each frame.
class Input {
public:
    // The back key (Escape) went down this frame.
    static bool backPressed() { return backPressed_; }
    // A pointer went down / up this frame, and the last known pointer position (screen pixels).
    static bool pointerPressed() { return pointerPressed_; }
    static bool pointerReleased() { return pointerReleased_; }
    static bool pointerHeld() { return pointerHeld_; }
    static Vec2 pointerPosition() { return pointerPosition_; }

private:
    friend class App;
    friend struct Runtime;
    static inline bool backPressed_ = false;
    static inline bool pointerPressed_ = false;
    static inline bool pointerReleased_ = false;
    static inline bool pointerHeld_ = false;
    static inline Vec2 pointerPosition_;
};

}  // namespace engine
