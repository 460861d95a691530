// Frame cost of a busy screen: 2,000 active nodes, each with a component that updates every
// frame, a running routine and a ping-pong tween. Prints ns per frame and heap allocations per
// frame (global operator new is counted here), on simulated time so nothing waits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"

namespace {
// Runs the same simulated frame loop on an empty scene and on 2,000 busy nodes, so that the
// difference gives the cost one node adds. The replaced global operator new feeds this one
// counter, which measure reads around its timed loop and divides by the frame count. Each measure
// call builds and fills its own App, then runs ten untimed frames before the clock starts.
std::size_t g_allocations = 0;
}

// Out of line: inlined, GCC sees malloc() and free() paired with new and delete and warns of a
// mismatch.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

struct Busy : Component {
    float phase = 0.f;
    void update(float dt) override {
        phase += dt;
        node().rect().rotateZ(1.f);
    }
    // At steps of 1/60 s, the default run of 2,010 frames brings phase to about 33.5, so the alpha
    // set here stays 1.
    void lateUpdate(float) override { node().setAlpha(phase > 1000.f ? 0.5f : 1.f); }
    // Never returns: it alternates a one-frame wait with a wait of 0.05 s, about three frames, so
    // it keeps resuming for the whole run.
    Routine pulse() {
        for (;;) {
            co_await nextFrame();
            co_await waitSeconds(0.05f);
        }
    }
};

struct Result {
    double nsPerFrame;
    double allocationsPerFrame;
};

Result measure(int nodes, int frames) {
    AppConfig config;
    config.clock = std::make_shared<SimulatedClock>(1.0 / 60.0);
    App app(std::move(config));
    Node& root = SceneManager::createScene("Bench").createRoot("Root");
    for (int i = 0; i < nodes; ++i) {
        Node& n = root.createChild("N" + std::to_string(i));
        // A grid of 40 columns: node 85 lands in column 5, row 2, at (100, 40).
        n.rect().setAnchoredPosition({static_cast<float>(i % 40) * 20.f, static_cast<float>(i / 40) * 20.f});
        auto& b = n.addComponent<Busy>();
        b.startRoutine(b.pulse());
        Tween::scale(n, {1.2f, 1.2f}, 0.5f).setPingPong().setEase(Ease::InOutSine);
    }
    for (int i = 0; i < 10; ++i) app.frame();  // warm up: starts, list growth
    const std::size_t allocBefore = g_allocations;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) app.frame();
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t allocs = g_allocations - allocBefore;
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    return {ns / frames, static_cast<double>(allocs) / frames};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const Result empty = measure(0, frames);
    const Result busy = measure(2000, frames);
    std::printf("frame, empty scene:                      %10.0f ns/frame  %.2f allocations/frame\n", empty.nsPerFrame,
                empty.allocationsPerFrame);
    std::printf("frame, 2000 nodes + routines + tweens:   %10.0f ns/frame  %.2f allocations/frame\n", busy.nsPerFrame,
                busy.allocationsPerFrame);
    // Subtracting the empty frame removes the fixed cost: 502,000 busy and 2,000 empty give 250 ns
    // per node.
    std::printf("per node:                                %10.1f ns\n", (busy.nsPerFrame - empty.nsPerFrame) / 2000.0);
    return 0;
}
