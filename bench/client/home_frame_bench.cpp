// The home screen "HomeScene" on its real layout with 100 duels in the list, against the scripted
// transport, on simulated time:
//   BM_HomeFrame            drawing nothing (update, routines and layout): the screen as a new
//                           player first sees it (the carousel turns, the countdown ticks, the
//                           achievements button's badge pulses)
//   BM_HomeFrameDrawn       the same frames drawn (software, 1080 x 1920): the pulse redraws
//   BM_HomeRestingFrame     drawing nothing, once the player has seen the achievements (no pulse)
//   BM_HomeRestingFrameDrawn  the same frames drawn: most draw nothing, as nothing changed
//   BM_HomeScrollingFrame   drawing nothing while the duel list is dragged every frame
//   BM_BlendedQuadFloor     the reference for drawn frames: SDL's software renderer drawing one
//                           full-screen blended quad (SDL_RenderGeometry) at 1080 x 1920
// Each reports the frame time's p50 and p99 over the timed frames, heap allocations per frame and
// the share of frames drawn.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/game/GameManager.h"
#include "client/main/RegisterTypes.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "engine/core/InputEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/UiSystem.h"

namespace {
std::atomic<long> allocations{0};
}

// Out of line: inlined, GCC sees malloc() and free() paired with new and delete and warns of a
// mismatch.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using nlohmann::json;
constexpr const char* kServer = "https://bench.test/";

json duel(int id, const char* state) {
    const std::string name = "Opponent " + std::to_string(id);
    return {{"session_id", id},
            {"deleted_date", "2099-01-01T00:00:00Z"},
            {"chat_available", true},
            {"messages", {{{"sender_id", "o" + std::to_string(id)}, {"seen", false}}}},
            {"games",
             {{{"game_state", state}, {"score", id % 7}, {"player", {{"identifier", "me"}, {"name", "Me"}}}},
              {{"game_state", "WAITING_OPPONENT"},
               {"score", id % 5},
               {"player", {{"identifier", "o" + std::to_string(id)}, {"name", name}}}}}}};
}

struct Home {
    std::filesystem::path dir;
    std::unique_ptr<engine::testing::TestApp> app;

    explicit Home(int duels, bool draw = false, bool badgesSeen = false) {
        dir = std::filesystem::temp_directory_path() / ("quiz-home-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Settings::open(dir);
        engine::SecretStore::open(dir);
        if (badgesSeen) engine::Settings::setInt(orvanel::PrefKeys::badge_indicator_animation, 1);
        engine::UiOptions ui;
        ui.drawEveryFrame = draw;
        ui.checkUnchanged = false;  // the check records every skipped frame: not what a player runs
        engine::UiSystem::setDefaults(ui);
        orvanel::NetworkManager::overrideServerUrl(kServer);
        orvanel::registerAllTypes();
        app = std::make_unique<engine::testing::TestApp>();
        json list = json::array();
        const char* states[] = {"YOUR_TURN", "WAITING_OPPONENT", "FINISH"};
        for (int i = 0; i < duels; ++i) list.push_back(duel(i + 1, states[i % 3]));
        app->transport().reply("GET", std::string(kServer) + "games", 200, list.dump()).sticky = true;

        engine::Scene& boot = engine::SceneManager::createScene("Boot");
        engine::Node& services = boot.createRoot("Services");
        auto& players = services.createChild("PlayerManager").addComponent<orvanel::PlayerManager>();
        services.createChild("GameManager").addComponent<orvanel::GameManager>();
        auto& data = services.createChild("DataProvider").addComponent<orvanel::DataProvider>();
        services.createChild("CategoryManager").addComponent<orvanel::CategoryManager>();
        services.createChild("CountryManager").addComponent<orvanel::CountryManager>();
        orvanel::Player me;
        me.identifier = "me";
        me.name = "Ama";
        me.coins = 1234;
        me.lives = 5;
        me.country_id = "sn";
        players.Player = me;
        orvanel::Category daily;
        daily.id = "history";
        daily.name = "History";
        daily.end_daily_date = "2099-01-01T00:00:00Z";
        data.DailyCategory = daily;
        app->step(1);
        engine::SceneManager::registerLayoutScene("HomeScene", "scenes/HomeScene");
        engine::SceneManager::load("HomeScene");
        app->stepUntilIdle();
        app->advance(3.0);  // rows started, pictures asked for, the first layout done
    }
    ~Home() {
        app.reset();
        engine::UiSystem::shutdown();
        engine::UiSystem::setDefaults({});
        orvanel::NetworkManager::overrideServerUrl("");
        engine::SecretStore::close();
        engine::Settings::close();
        std::filesystem::remove_all(dir);
    }
};

void report(benchmark::State& state, std::vector<double>& micros, long frames, long allocs, long drawn = 0) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros.empty() ? 0.0 : micros[static_cast<std::size_t>(q * (micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / std::max(1L, frames);
    state.counters["drawn"] = static_cast<double>(drawn) / std::max(1L, frames);
}

void homeFrames(benchmark::State& state, bool draw, bool badgesSeen) {
    Home home(100, draw, badgesSeen);
    engine::UiSystem::Stats& ui = engine::UiSystem::get().stats();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    const long before = allocations.load();
    const int recorded = ui.recordedFrames;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        home.app->step(1);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
    }
    report(state, micros, frames, allocations.load() - before, ui.recordedFrames - recorded);
}

void BM_HomeFrame(benchmark::State& state) { homeFrames(state, false, false); }
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
void BM_HomeFrameDrawn(benchmark::State& state) { homeFrames(state, true, false); }
BENCHMARK(BM_HomeFrameDrawn)->Unit(benchmark::kMicrosecond)->Iterations(300);
void BM_HomeRestingFrame(benchmark::State& state) { homeFrames(state, false, true); }
BENCHMARK(BM_HomeRestingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
void BM_HomeRestingFrameDrawn(benchmark::State& state) { homeFrames(state, true, true); }
BENCHMARK(BM_HomeRestingFrameDrawn)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_HomeScrollingFrame(benchmark::State& state) {
    Home home(100);
    engine::testing::TestApp& app = *home.app;
    const engine::Vec2 start = app.screenPoint(app.find("scrollRect"));
    app.post(engine::InputEvent::pointerDown(start));
    app.step(1);
    std::vector<double> micros;
    const long before = allocations.load();
    long frames = 0;
    float dy = 0.f;
    for (auto _ : state) {
        // Up and down by 600 pixels, 12 pixels a frame: the list moves every frame.
        dy += (frames / 50) % 2 ? -12.f : 12.f;
        app.post(engine::InputEvent::pointerMove({start.x, start.y - 300.f + dy}));
        const auto t0 = std::chrono::steady_clock::now();
        app.step(1);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
    }
    report(state, micros, frames, allocations.load() - before);
}
BENCHMARK(BM_HomeScrollingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_BlendedQuadFloor(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_Color tint{40, 90, 160, 128};
    const SDL_Vertex quad[4] = {
        {{0, 0}, tint, {0, 0}}, {{1080, 0}, tint, {1, 0}}, {{1080, 1920}, tint, {1, 1}}, {{0, 1920}, tint, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SDL_RenderGeometry(renderer, nullptr, quad, 4, indices, 6);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, micros, static_cast<long>(micros.size()), 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_BlendedQuadFloor)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
