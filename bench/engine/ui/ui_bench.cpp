// A screen with 300 text rows in a scroll view, at 1080 x 1920 with the software renderer:
//   BM_Frame          one whole frame (input, layout pass, drawing) with nothing changing
//   BM_ScrollingFrame the same while the list moves every frame
//   BM_LayoutRebuild  one full layout rebuild of the list (300 rows, their texts measured)
// "allocs/frame" counts heap allocations per frame in the steady state (rows already seen once).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RegisterTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/render/Renderer.h"

namespace {
// Replaces the global allocation functions with counting ones, builds a long list from generated
// JSON and times frames and layout rebuilds on it. Each benchmark creates its own Screen, which
// brings up the engine and runs a few frames before any timing starts. The two frame benchmarks
// read this shared counter before and after their loop and report the difference per frame. It is
// atomic because allocations may come from more than one thread.
std::atomic<long> allocations{0};
}

// Counting replacements of the global allocation functions (malloc-backed on purpose).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++allocations;
    // malloc(0) may return null without having failed, so a request for zero bytes asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form is replaced too, so that both kinds of delete release with free what came from
// malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Returns the layout as JSON text: a fixed frame of Screen, List, View and Content, with one
// object per row inside Content. Screen's constructor finds nodes by these names, so they have to
// change together.
std::string listLayout(int rows) {
    std::string json = R"({"name": "Screen", "rect": {"anchor": "stretch", "size": [0, 0]},
      "components": [{"type": "Image", "sprite": "ui/background"}],
      "children": [{"name": "List", "rect": {"anchor": "stretch", "size": [-96, -96]},
        "components": [{"type": "Image", "sprite": "ui/card", "imageType": "sliced"},
                       {"type": "ScrollRect", "content": "#Content", "viewport": "#View", "horizontal": false}],
        "children": [{"name": "View", "rect": {"anchor": "stretch", "size": [-32, -32]}, "components": [{"type": "RectMask"}],
          "children": [{"name": "Content", "rect": {"anchor": "top-stretch", "pivot": [0.5, 1], "size": [0, 0]},
            "components": [{"type": "VerticalLayoutGroup", "spacing": 8, "childForceExpandHeight": false},
                           {"type": "ContentSizeFitter", "verticalFit": "preferred"}],
            "children": [)";
    for (int i = 0; i < rows; ++i) {
        if (i) json += ",";
        // The numbers make the texts differ from row to row. Row 2 has rank 3, the name "Player
        // 5831" (2 * 7919 = 15838, less 10007) and the score "274 pts".
        json += R"({"name": "Row)" + std::to_string(i) + R"(", "components": [
            {"type": "Image", "sprite": "ui/card_raised", "imageType": "sliced"},
            {"type": "HorizontalLayoutGroup", "padding": [24, 24, 12, 12], "spacing": 24, "childForceExpandWidth": false}],
          "children": [
            {"name": "Rank", "components": [{"type": "Text", "text": ")" +
                std::to_string(i + 1) +
                R"(", "font": "Bold", "fontSize": 40, "color": "#FFC400", "wrap": false},
                {"type": "LayoutElement", "preferredWidth": 96}]},
            {"name": "Name", "components": [{"type": "Text", "text": "Player )" +
                std::to_string(i * 7919 % 10007) +
                R"( from somewhere far away", "fontSize": 40, "wrap": false, "overflow": "ellipsis"},
                {"type": "LayoutElement", "flexibleWidth": 1}]},
            {"name": "Score", "components": [{"type": "Text", "text": ")" +
                std::to_string(i * 137) +
                R"( pts", "font": "Bold", "fontSize": 40, "alignment": "right", "wrap": false},
                {"type": "LayoutElement", "preferredWidth": 220}]}]})";
    }
    // Closes the children list and the object of Content, View, List and Screen, in that order.
    json += "]}]}]}]}";
    return json;
}

// Holds a running engine with the list on screen. content and scroll point into the scene and are
// not owned here.
struct Screen {
    std::unique_ptr<engine::App> app;
    engine::Node* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    Screen() {
        engine::registerUiTypes();
        engine::UiOptions ui;
        ui.drawEveryFrame = true;
        // The defaults are set before the App is created, so that they are in place when it
        // starts.
        engine::UiSystem::setDefaults(ui);
        engine::AppConfig config;
        config.clock = std::make_shared<engine::SimulatedClock>();
        app = std::make_unique<engine::App>(config);
        auto layout = engine::Layout::fromText("bench/List", listLayout(300));
        engine::Scene& s = engine::SceneManager::createScene("Bench");
        engine::Node& root = s.addRoot(layout->build());
        content = root.find("List/View/Content");
        scroll = root.findChild("List")->getComponent<engine::ScrollRect>();
        // Gets the work of the first frames out of the way before a benchmark starts to count.
        for (int i = 0; i < 5; ++i) app->frame();
    }
    ~Screen() {
        // The App goes first and the UI system after it, the reverse of how they are used; the
        // next benchmark then starts afresh.
        app.reset();
        engine::UiSystem::shutdown();
    }
};

void BM_Frame(benchmark::State& state) {
    Screen s;
    // Taken after the Screen is built, so its setup is not counted.
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        s.app->frame();
        ++frames;
    }
    // 1200 allocations over 400 frames would show as 3. The lower limit of 1 avoids a division by
    // zero if the loop never ran.
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / std::max(1L, frames);
    state.counters["rebuilds"] = engine::UiSystem::get().stats().layoutRebuilds;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_ScrollingFrame(benchmark::State& state) {
    Screen s;
    // Every row drawn once first: its lines are laid out and its glyphs rendered on first sight.
    for (float t = 0.f; t <= 1.f; t += 0.01f) {
        // Moves from 1 down to about 0 in steps of 0.01, drawing a frame at each stop.
        s.scroll->setVerticalNormalizedPosition(1.f - t);
        s.app->frame();
    }
    // Read only after the warm-up pass, which keeps first-sight allocations out of the result.
    long before = allocations.load();
    long frames = 0;
    float t = 0.f;
    for (auto _ : state) {
        // A pass over the list takes about 334 frames, then t jumps back to 0 and the list to its
        // starting position.
        t += 0.003f;
        if (t > 1.f) t = 0.f;
        s.scroll->setVerticalNormalizedPosition(1.f - t);
        s.app->frame();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / std::max(1L, frames);
}
BENCHMARK(BM_ScrollingFrame)->Unit(benchmark::kMillisecond);

void BM_LayoutRebuild(benchmark::State& state) {
    Screen s;
    // Looked up once outside the loop, so that only the rebuild itself is timed.
    engine::Node& root = engine::LayoutRebuilder::layoutRoot(*s.content);
    for (auto _ : state) engine::LayoutRebuilder::forceRebuildLayoutImmediate(root);
    // Has to match the row count that Screen passes to listLayout.
    state.counters["rows"] = 300;
}
BENCHMARK(BM_LayoutRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
