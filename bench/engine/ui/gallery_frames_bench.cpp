// Frames of the widget gallery at 1080 x 1920 on the software renderer (what headless runs and
// screenshots use), beside the floor of that renderer measured in the same run:
//   idle              nothing changes: the frame is recorded, found to be the one drawn, and not drawn
//   one change        the timer ring's fill moves every frame (the question timer's animation)
//   whole redraw      the picture is declared lost every frame, so all of it is drawn
//   no drawing        the same frame loop with drawing off (the engine's update and layout)
//   floor             SDL's software renderer drawing one full-screen blended quad (SDL_RenderGeometry)
// Rounds interleave the cases; p50 and p99 of each frame's time.
//   bench_engine_gallery_frames [--rounds N] [--frames N]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RegisterTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/render/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Gallery {
    std::unique_ptr<engine::App> app;
    engine::Image* ring = nullptr;
    explicit Gallery(bool draw) {
        engine::registerUiTypes();
        engine::UiOptions ui;
        ui.drawEveryFrame = draw;
        engine::UiSystem::setDefaults(ui);
        engine::AppConfig config;
        config.clock = std::make_shared<engine::SimulatedClock>();
        app = std::make_unique<engine::App>(config);
        engine::Scene& s = engine::SceneManager::createScene("Gallery");
        engine::Node& root = s.addRoot(engine::Layout::build("gallery/WidgetGallery"));
        if (engine::Node* n = root.findDescendant("TimerRingFill")) ring = n->getComponent<engine::Image>();
        if (!ring) {
            std::fprintf(stderr, "gallery: no TimerRingFill image\n");
            std::exit(1);
        }
        for (int i = 0; i < 10; ++i) app->frame();
    }
    ~Gallery() {
        app.reset();
        engine::UiSystem::shutdown();
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

struct Case {
    std::string name;
    std::function<void()> frame;
    std::vector<double> us;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10, frames = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    }
    // The floor: its own software renderer and surface, like the engine's offscreen target.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* floorRenderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(floorRenderer, SDL_BLENDMODE_BLEND);
    const SDL_Color tint{40, 90, 160, 128};
    const SDL_Vertex quad[4] = {
        {{0, 0}, tint, {0, 0}}, {{1080, 0}, tint, {1, 0}}, {{1080, 1920}, tint, {1, 1}}, {{0, 1920}, tint, {0, 1}}};
    const int quadIndices[6] = {0, 1, 2, 0, 2, 3};

    // One App at a time: the gallery that draws is rebuilt for the no-drawing case each round.
    std::vector<Case> cases;
    std::unique_ptr<Gallery> gallery;
    float fill = 0.f;
    cases.push_back({"idle", [&] { gallery->app->frame(); }});
    cases.push_back({"one change (timer ring fill)", [&] {
                         fill = fill >= 1.f ? 0.f : fill + 0.01f;
                         gallery->ring->setFillAmount(fill);
                         gallery->app->frame();
                     }});
    cases.push_back({"whole redraw", [&] {
                         engine::UiSystem::get().renderer()->invalidate();
                         gallery->app->frame();
                     }});
    cases.push_back({"floor: one full-screen blended quad",
                     [&] { SDL_RenderGeometry(floorRenderer, nullptr, quad, 4, quadIndices, 6); }});
    std::vector<double> noDrawing;
    std::vector<int> drawCalls(cases.size(), 0);

    for (int round = 0; round < rounds; ++round) {
        gallery = std::make_unique<Gallery>(true);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t which = (k + static_cast<std::size_t>(round)) % cases.size();
            Case& c = cases[which];
            c.frame();  // settles after the previous case
            engine::UiSystem::get().renderer()->resetStats();
            for (int i = 0; i < frames; ++i) {
                const auto t0 = Clock::now();
                c.frame();
                c.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
            drawCalls[which] = engine::UiSystem::get().renderer()->stats().drawCalls / frames;
        }
        gallery.reset();
        gallery = std::make_unique<Gallery>(false);
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            gallery->app->frame();
            noDrawing.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        gallery.reset();
    }

    const double floorP50 = percentile(cases.back().us, 0.5);
    std::printf("widget gallery, 1080 x 1920, software renderer; %d rounds of %d frames per case\n", rounds, frames);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        std::printf("  %-38s p50 %9.1f us  p99 %9.1f us  %5.2fx floor", c.name.c_str(), percentile(c.us, 0.5),
                    percentile(c.us, 0.99), percentile(c.us, 0.5) / floorP50);
        if (k + 1 < cases.size()) std::printf("  %d draw calls/frame", drawCalls[k]);
        std::printf("\n");
    }
    std::printf("  %-38s p50 %9.1f us  p99 %9.1f us\n", "no drawing (update and layout only)",
                percentile(noDrawing, 0.5), percentile(noDrawing, 0.99));
    SDL_DestroyRenderer(floorRenderer);
    SDL_FreeSurface(surface);
    return 0;
}
