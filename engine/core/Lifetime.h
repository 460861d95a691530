#pragma once

namespace engine {

// The lifetime token behind guarded callbacks: alive until the component is destroyed (the
// destroy() call, not the end of the frame).
struct Lifetime {
    bool alive = true;
};

}  // namespace engine
