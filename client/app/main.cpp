// The game client: a portrait window (or a headless offscreen surface), the frame loop, and the
// command-line tools around it (step scripts, one-layout renders).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/foundation/PrefKeys.h"
#include "client/foundation/Rng.h"
#include "client/main/GameEntry.h"
#include "engine/core/App.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/CurlTransport.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/services/ServiceText.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/script/ScriptRunner.h"

namespace {

// Printed as it stands by --help. The defaults quoted here (./quiz-data, 540x960, 1080x1920, 1.5)
// are repeated by hand from Options and play(), so a changed default has to be changed in both
// places.
constexpr const char* kUsage = R"(quiz - the trivia quiz game

Usage: quiz [options]

  --data-dir DIR         settings, secrets, cache and logs (default: ./quiz-data)
  --server URL           base URL of the game server, ending in "/"
  --ca-file FILE         a certificate authority to trust for the server's TLS certificate
  --headless             no window: draw offscreen (screenshots still work)
  --fast-clock           simulated time, one frame per loop without waiting
  --window WxH           window (or headless surface) size in pixels (default 540x960 for a
                         window, 1080x1920 headless)
  --script FILE          run a step script, then exit: status 0 at its end, 3 when a step fails
  --start-scene NAME     start on another registered scene (WidgetGallery: the widget gallery)
  --render-layout PATH   draw one layout (a resource path such as gallery/WidgetGallery)
                         headless and exit; needs --out
  --out FILE.png         where --render-layout writes the picture
  --size WxH             canvas size in pixels for --render-layout (default 1080x1920)
  --settle SECONDS       game time --render-layout runs before the capture, so popups and
                         texts have come in (default 1.5)
  --language fr|en       play (or render) in French or English ("French", "English" too); kept
                         in the settings for later runs
  --store-rounds N       (tests) print the round the stores hold, then write N more rounds of a
                         counter to the settings and the secret store, printing each, and exit
  --seed N               seed of the game's random draws (the answers' order), so that a
                         scripted run taps the same answers in the same places each time
  --help                 this text

Exit status: 0 success, 1 failure, 2 bad command line, 3 a script step failed.
)";

// The command line after parsing. Each default stands for "not given", and main() checks which
// options go together once the whole line is read.
struct Options {
    std::string dataDir = "quiz-data";
    std::string server;
    std::string caFile;
    bool headless = false;
    bool fastClock = false;
    // Optional because the default size depends on --headless, which may come later on the command
    // line; play() chooses it.
    std::optional<std::pair<int, int>> window;
    std::string script;
    std::string startScene;
    std::string renderLayout;
    std::string out;
    std::pair<int, int> size{1080, 1920};
    double settle = 1.5;
    std::string language;  // "fr", "en" or empty: the stored or the device's
    // -1 means the option was not given. 0 is a real request: print what the stores hold and write
    // no rounds.
    int storeRounds = -1;
    // Optional rather than 0 for "none", since 0 is a seed a caller may ask for.
    std::optional<std::uint32_t> seed;
};

// Accepts the two codes and the two English names in any letter case, so "FRENCH" becomes "french"
// and then "fr". Anything else, such as "fr-FR" or an empty string, gives nullopt.
std::optional<std::string> parseLanguage(std::string_view s) {
    std::string lower(s);
    // Lowers ASCII letters by hand, so the result does not depend on the process locale and bytes
    // above 127 pass through unchanged.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "fr" || lower == "french") return "fr";
    if (lower == "en" || lower == "english") return "en";
    return std::nullopt;
}

// Needs Settings to be open, and runs before the App is built so that start-up code reads the new
// language. Without --language nothing is written, and the choice kept from an earlier run stays.
void applyLanguage(const Options& o) {
    if (!o.language.empty()) engine::Settings::setString(orvanel::PrefKeys::language_code, o.language);
}

// Splits at the first lowercase 'x': for "540x960" x is 3, the width is read from the three
// characters before it and the height from the three after it.
std::optional<std::pair<int, int>> parseSize(std::string_view s) {
    const auto x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    auto a = std::from_chars(s.data(), s.data() + x, w);
    auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
    // Both numbers must use up their whole part, so "540x960px", "x960" and "540x" are refused. A
    // number too large for int fails here as well, through ec.
    if (a.ec != std::errc() || a.ptr != s.data() + x || b.ec != std::errc() || b.ptr != s.data() + s.size())
        return std::nullopt;
    // Checked after parsing, so zero and negative sizes, which from_chars accepts for int, stop
    // here.
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return std::nullopt;
    return std::make_pair(w, h);
}

// Returns the exit status for a bad command line, so a caller can print the message and leave with
// a single return statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "quiz: %s\n(see quiz --help)\n", message.c_str());
    return 2;
}

// Every component type, the game's scenes and the engine's widget gallery; returns the first
// scene of a run.
std::string registerContent(engine::App& app, const orvanel::LaunchOptions& launch) {
    // Registered here rather than by the game, so --start-scene WidgetGallery works whatever scene
    // registerGame() names as the first. The check leaves alone a scene already registered under
    // that name.
    if (!engine::SceneManager::isRegistered("WidgetGallery"))
        engine::SceneManager::registerLayoutScene("WidgetGallery", "gallery/WidgetGallery");
    return orvanel::registerGame(app, launch);
}

// SIGTERM and SIGINT end a run as closing the window does: the handler only raises this flag,
// and the frame loop turns it into a quit event, so the quit hooks run and the settings are
// flushed and closed on the way out.
std::atomic<bool> gStopSignalled{false};

// Storing to the atomic flag is all that is done here: logging, allocating or posting an event is
// not allowed inside a signal handler.
extern "C" void onStopSignal(int) { gStopSignalled.store(true); }

// Only play() installs these handlers. The --render-layout and --store-rounds runs keep whatever
// handling the signals already had.
void quitOnStopSignals(engine::App& app) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    app.addStage(engine::FrameStage::BeginFrame, "stop-signals", [](engine::App& a) {
        // exchange() reads and clears the flag in one step, so one signal posts one quit event,
        // and several signals arriving before the same frame count as one.
        if (gStopSignalled.exchange(false)) a.postEvent(engine::InputEvent::quit());
    });
}

// Draws one layout to a picture without a window: opens the stores, builds an App on a simulated
// clock, adds the layout to an empty scene, runs enough frames for it to settle and captures the
// last one. Returns 1 when the layout cannot be loaded or the picture cannot be written.
int renderLayout(const Options& o, const orvanel::LaunchOptions& launch) {
    // Screens read settings when they start: a throw-away store unless --data-dir names one.
    std::error_code ec;
    // A folder equal to the default counts as not named. This flag also decides the clean-up at
    // the end, so a folder chosen by the caller is never deleted.
    const bool ownData = o.dataDir == Options{}.dataDir;
    // The process id in the name keeps renders running at the same time from sharing a store.
    const std::filesystem::path data =
        ownData ? std::filesystem::temp_directory_path() / ("quiz-render-" + std::to_string(::getpid()))
                : std::filesystem::path(o.dataDir);
    std::filesystem::create_directories(data, ec);
    engine::Settings::open(data);
    engine::SecretStore::open(data);
    applyLanguage(o);
    engine::UiSystem::setDefaults({});
    engine::AppConfig config;
    config.screenSize = {static_cast<float>(o.size.first), static_cast<float>(o.size.second)};
    config.clock = std::make_shared<engine::SimulatedClock>();
    // Set to the same size as the App's screen, and before the App exists, so that code asking the
    // device for its size during start-up gets the canvas size.
    engine::Device::setScreenSize({o.size.first, o.size.second});
    int status = 0;
    {
        engine::App app(config);
        // The returned first scene is ignored: only the registrations are needed, so that the
        // layout's component types can be built.
        registerContent(app, launch);
        engine::Scene& scene = engine::SceneManager::createScene("RenderLayout");
        // The game's start-up piece that picks the string tables from the settings, so texts
        // come in the language a run would show.
        if (auto startup = engine::Layout::fromText(
                "render/Startup", R"({"name": "Startup", "components": [{"type": "Initialization"}]})"))
            scene.addRoot(startup->build());
        // When previewLayout() handles the path itself there is nothing left to build, so a null
        // root is an error only when previewed is false.
        const bool previewed = orvanel::previewLayout(o.renderLayout, scene);
        auto root = previewed ? nullptr : engine::Layout::build(o.renderLayout);
        if (!previewed && !root) {
            std::fprintf(stderr, "quiz: cannot load the layout %s\n", o.renderLayout.c_str());
            status = 1;
        } else {
            if (root) {
                // A stand-in's dialog drawn on its own gets its texts as the stand-in sets them
                // when it opens one, in the language the game's start-up told the stand-ins.
                engine::ServiceText::localize(*root);
                scene.addRoot(std::move(root));
            }
            // Simulated time: start hooks and layout groups run, popups scale and fade in,
            // timed texts appear. At least a few frames whatever the settle time.
            const int frames = std::max(3, static_cast<int>(std::ceil(o.settle * 60.0)));
            for (int i = 0; i < frames; ++i) app.frame();
            if (!engine::UiSystem::get().captureNow(o.out)) {
                std::fprintf(stderr, "quiz: cannot write %s\n", o.out.c_str());
                status = 1;
            }
        }
    }
    // The App has already been destroyed at the end of the block above, so its components could
    // still reach the UI and the stores while they were torn down. The stores close before the
    // folder under them is removed.
    engine::UiSystem::shutdown();
    engine::SecretStore::close();
    engine::Settings::close();
    if (ownData) std::filesystem::remove_all(data, ec);
    return status;
}

// --store-rounds: the stores as the game uses them, for the kill -9 test. Each round writes the
// counter, then a long text, then a secret, each made from the round's number, and says so once
// all three calls have returned; a value cut short or mixed from two rounds shows after a kill.
std::string storeRoundValue(int round, std::size_t length) {
    std::string value = std::to_string(round) + ":";
    for (std::size_t i = 0; value.size() < length; ++i) value += static_cast<char>('a' + (round + i) % 26);
    return value;
}

// Prints what an earlier run left, then writes o.storeRounds more rounds, going on from the stored
// number.
int storeRounds(const Options& o) {
    if (!engine::Settings::open(o.dataDir) || !engine::SecretStore::open(o.dataDir)) {
        std::fprintf(stderr, "quiz: cannot open the stores in %s\n", o.dataDir.c_str());
        return 1;
    }
    // Read before anything is written, since the loop below creates the key.
    const bool fresh = !engine::Settings::hasKey("store_round");
    std::printf("stored round=%d\n", engine::Settings::getInt("store_round", -1));
    std::printf("stored first=%s\n", engine::Settings::getString("store_round_first", "none").c_str());
    std::printf("stored text=%s\n", engine::Settings::getString("store_round_text", "none").c_str());
    std::printf("stored secret=%s\n", engine::SecretStore::get("store_round_secret").value_or("none").c_str());
    // Flushed before the first write: stdout is buffered when it goes to a pipe or file, and a
    // process killed with SIGKILL loses what is still in the buffer.
    std::fflush(stdout);
    // Written on the first run only, so later runs can show that an old value outlives all the
    // rewriting of the other keys.
    if (fresh) engine::Settings::setString("store_round_first", "kept");
    int status = 0;
    // An empty store reads as -1, so the first round is 0. If the store holds 4 and N is 3, the
    // rounds written are 5, 6 and 7.
    for (int i = 0, round = engine::Settings::getInt("store_round", -1) + 1; i < o.storeRounds; ++i, ++round) {
        engine::Settings::setInt("store_round", round);
        engine::Settings::setString("store_round_text", storeRoundValue(round, 4096));
        if (!engine::SecretStore::set("store_round_secret", storeRoundValue(round, 300))) {
            status = 1;
            break;
        }
        std::printf("wrote %d\n", round);
        // Flushed every round, so a reader who has seen "wrote 5" knows that the calls of round 5
        // had returned before any kill.
        std::fflush(stdout);
    }
    engine::SecretStore::close();
    engine::Settings::close();
    return status;
}

// Runs the game itself, in a window or headless. Stores, language, seed and HTTP transport are set
// up before the App is built, because registering and starting the game may already use them. A
// store that cannot be opened is only logged, and the run goes on.
int play(const Options& o, const orvanel::LaunchOptions& launch) {
    // libcurl and SDL2_mixer load in the background once the first frame is shown, not while
    // the game starts (see SharedLibrary::holdLoads).
    engine::SharedLibrary::holdLoads();
    // The error code form does not throw. A folder that could not be created shows up as a failed
    // open just below.
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (!engine::Settings::open(o.dataDir)) engine::Log::warning("settings: cannot open {}", o.dataDir);
    if (!engine::SecretStore::open(o.dataDir)) engine::Log::warning("secrets: cannot open {}", o.dataDir);
    applyLanguage(o);
    if (o.seed) orvanel::Rng::seed(*o.seed);
    engine::CurlTransport::Options http;
    http.caFile = o.caFile;
    engine::Http::setTransport(std::make_shared<engine::CurlTransport>(http));

    std::optional<engine::Script> script;
    // Loaded before the App is created, so a script with a mistake ends the run with status 2 and
    // no window appears.
    if (!o.script.empty()) {
        std::string error;
        script = engine::Script::load(o.script, error);
        if (!script) return usageError("script " + o.script + ": " + error);
    }

    // --window applies to both modes. Without it a headless run draws at 1080x1920 and a window
    // opens at 540x960, the same 9:16 shape at half the size.
    const auto size = o.window ? *o.window : (o.headless ? std::make_pair(1080, 1920) : std::make_pair(540, 960));
    engine::UiOptions ui;
    ui.title = "Orvanel";
    ui.window = !o.headless;
    ui.sound = !o.headless;
    engine::UiSystem::setDefaults(ui);
    engine::AppConfig config;
    config.screenSize = {static_cast<float>(size.first), static_cast<float>(size.second)};
    // Each frame advances this clock by 1/60 second whatever the real time spent. Without
    // --fast-clock the config keeps its own default clock.
    if (o.fastClock) config.clock = std::make_shared<engine::SimulatedClock>(1.0 / 60.0);
    engine::Device::setScreenSize({size.first, size.second});

    int status = 0;
    {
        engine::App app(config);
        // After the App: the window layer may have put its own handlers in place.
        quitOnStopSignals(app);
        // Must run even when --start-scene replaces its result, since it is what registers the
        // scenes that the check below looks for.
        std::string first = registerContent(app, launch);
        if (!o.startScene.empty()) first = o.startScene;
        if (!engine::SceneManager::isRegistered(first)) {
            std::fprintf(stderr, "quiz: no scene named %s\n", first.c_str());
            status = 2;
        } else {
            engine::SceneManager::loadNow(first);
            // Declared inside the App's block, so the runner, which is given the App, is destroyed
            // before it.
            std::unique_ptr<engine::ScriptRunner> runner;
            if (script) {
                engine::ScriptRunner::Options ro;
                ro.report = [](const std::string& line) { std::fprintf(stderr, "quiz: %s\n", line.c_str()); };
                runner = std::make_unique<engine::ScriptRunner>(app, std::move(*script), ro);
            }
            status = app.run();
            // A finished script decides the exit status. If the run ends earlier, for example
            // because the window was closed, the status from app.run() stands.
            if (runner && runner->finished()) status = runner->status();
        }
    }
    // Same order as in renderLayout(): the App is gone first, then the UI, then the stores, so
    // hooks that run at shutdown can still save.
    engine::UiSystem::shutdown();
    engine::SecretStore::close();
    engine::Settings::close();
    return status;
}

}  // namespace

// Reads the options in one pass, checks the combinations, then hands over to one of three modes:
// storeRounds(), renderLayout() or play(). Every return value here is an exit status from the list
// in kUsage.
int main(int argc, char** argv) {
    // Everything the game writes (settings, secrets, the services' data, caches, logs,
    // screenshots) is the player's own.
    ::umask(077);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument as the option's value, whatever it looks like, and moves i past
        // it so the loop does not read it as an option. Returns false when the option is the last
        // argument, leaving out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fast-clock") {
            o.fastClock = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return usageError("--data-dir needs a folder");
        } else if (a == "--server") {
            if (!value(o.server)) return usageError("--server needs a URL");
            // LaunchOptions promises a base URL ending in "/", so a missing one is added. When
            // --server is not given the string stays empty, which stands for the built-in server.
            if (o.server.empty() || o.server.back() != '/') o.server += '/';
        } else if (a == "--ca-file") {
            if (!value(o.caFile)) return usageError("--ca-file needs a file");
        } else if (a == "--script") {
            if (!value(o.script)) return usageError("--script needs a file");
        } else if (a == "--start-scene") {
            if (!value(o.startScene)) return usageError("--start-scene needs a scene name");
        } else if (a == "--render-layout") {
            if (!value(o.renderLayout)) return usageError("--render-layout needs a layout path");
        } else if (a == "--out") {
            if (!value(o.out)) return usageError("--out needs a file");
        } else if (a == "--settle") {
            if (!value(v)) return usageError("--settle needs a number of seconds");
            const auto r = std::from_chars(v.data(), v.data() + v.size(), o.settle);
            // The range test is written as a negation so that "nan", which from_chars accepts, is
            // refused too: every comparison with it is false. "1.5s" fails because the parse stops
            // before the end.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(o.settle >= 0.0 && o.settle <= 60.0))
                return usageError("--settle: \"" + v + "\" is not a number of seconds (0..60)");
        } else if (a == "--seed") {
            if (!value(v)) return usageError("--seed needs a number");
            std::uint32_t n = 0;
            const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // Parsed as unsigned 32 bits, so "-1" does not parse and 4294967296 is out of range.
            // Both end here instead of wrapping to another seed.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size())
                return usageError("--seed: \"" + v + "\" is not a number");
            o.seed = n;
        } else if (a == "--language") {
            if (!value(v)) return usageError("--language needs fr or en");
            auto l = parseLanguage(v);
            if (!l) return usageError("--language: \"" + v + "\" is not fr, en, French or English");
            o.language = *l;
        } else if (a == "--store-rounds") {
            if (!value(v)) return usageError("--store-rounds needs a number");
            const auto r = std::from_chars(v.data(), v.data() + v.size(), o.storeRounds);
            // Negative numbers are refused because -1 already means that the option was not given.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.storeRounds < 0)
                return usageError("--store-rounds: \"" + v + "\" is not a number of rounds");
        } else if (a == "--window" || a == "--size") {
            if (!value(v)) return usageError(std::string(a) + " needs WxH");
            auto s = parseSize(v);
            if (!s) return usageError(std::string(a) + ": \"" + v + "\" is not WxH (16..8192)");
            if (a == "--window") o.window = s;
            else o.size = *s;
        } else {
            return usageError("unknown option " + std::string(a));
        }
    }
    // Options may come in any order, so the pairs are checked only after the loop. These checks
    // come before a store is opened or a folder created, so a refused command line leaves nothing
    // behind on disk.
    if (!o.renderLayout.empty() && o.out.empty()) return usageError("--render-layout needs --out FILE.png");
    if (o.renderLayout.empty() && !o.out.empty()) return usageError("--out goes with --render-layout");
    if (!o.renderLayout.empty() && !engine::Resources::isValidPath(o.renderLayout))
        return usageError("--render-layout: \"" + o.renderLayout + "\" is not a resource path");

    // Comes first among the modes: with --store-rounds given, no App is built, and the play and
    // render options have no effect.
    if (o.storeRounds >= 0) return storeRounds(o);

    orvanel::LaunchOptions launch;
    launch.dataDir = o.dataDir;
    launch.serverUrl = o.server;
    launch.caFile = o.caFile;
    // A layout render never has a window, so the game is told it runs headless even without
    // --headless.
    launch.headless = o.headless || !o.renderLayout.empty();
    launch.fastClock = o.fastClock;
    if (!o.renderLayout.empty()) return renderLayout(o, launch);
    return play(o, launch);
}
