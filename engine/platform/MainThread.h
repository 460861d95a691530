#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Background threads (push channel, ad events) hand work to the main thread here; the frame loop
// drains the queue once per frame. post() is safe from any thread.
class MainThread {
public:
    static void post(std::function<void()> task);
    // Runs the tasks posted so far, in order, on the calling (main) thread. Tasks posted while
    // draining run at the next drain. Returns how many ran.
    static std::size_t drain();
    static std::size_t pending();
    static void clear();  // drops queued tasks (tests)
};

}  // namespace engine
