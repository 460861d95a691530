/*
 * Runs the UI of one App: it owns the renderer, text engine, audio and event system and hooks them
 * into the frame as stages. Window events are posted to the App, its frame events go to the event
 * system, stale layouts are rebuilt, then the scene trees are drawn and presented.
 * Redraw::version() links these steps: layout and drawing remember the count they last worked from
 * and skip when it has not moved and nothing else asks for work. The current instance is made by
 * an App plugin and reached through current(), which is null before that and after shutdown().
 */
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/layout/LayoutRebuilder.h"
#include "engine/ui/media/Audio.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/TextEngine.h"

namespace engine {
namespace {

// A function-local static is built on first use, so static initialisers elsewhere can set options
// in whatever order they run.
UiOptions& defaultOptions() {
    static UiOptions o;
    return o;
}

std::unique_ptr<UiSystem>& currentUi() {
    static std::unique_ptr<UiSystem> ui;
    return ui;
}

// The order is the priority, because TextEngine::fontPath() takes the first directory that holds
// the file; QUIZ_FONTS therefore overrides the rest.
std::vector<std::string> defaultFontDirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("QUIZ_FONTS")) dirs.emplace_back(env);
    dirs.push_back(std::string(QUIZ_DEFAULT_ASSETS_DIR) + "/fonts");
    dirs.emplace_back("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF");
    dirs.emplace_back("/usr/share/fonts/truetype/roboto/hinted");
    return dirs;
}

std::vector<std::string> soundDirs() {
    std::vector<std::string> dirs;
    for (const auto& root : Resources::roots()) dirs.push_back((root / "sounds").string());
    return dirs;
}

// Registration happens as a side effect of initialising this constant. The old UI must be
// destroyed before the new one is built: its destructor clears the open-URL handler and stops text
// input, which would otherwise undo what the new constructor set up.
const bool pluginInstalled = App::addPlugin("engine_ui", [](App& app) {
    auto& slot = currentUi();
    slot.reset();  // the previous App's UI (that App is gone)
    slot = std::make_unique<UiSystem>(app, defaultOptions());
});

}  // namespace

// Each new UiSystem takes its options from here when it is constructed, so a later change does not
// reach one that already exists.
void UiSystem::setDefaults(UiOptions options) { defaultOptions() = std::move(options); }
const UiOptions& UiSystem::defaults() { return defaultOptions(); }

UiSystem* UiSystem::current() {
    (void)pluginInstalled;
    return currentUi().get();
}

void UiSystem::shutdown() { currentUi().reset(); }

// For callers that cannot go on without a UI: it aborts instead of returning null. Use current()
// where a missing UI is acceptable.
UiSystem& UiSystem::get() {
    UiSystem* ui = current();
    if (!ui) {
        Log::error("UiSystem used without a running App");
        std::abort();
    }
    return *ui;
}

UiSystem::UiSystem(App& app, UiOptions options) : app_(&app), options_(std::move(options)) {
    if (options_.fontDirs.empty()) options_.fontDirs = defaultFontDirs();
    // Start-up tracing for the benchmarks: a pipe to tell when the first frame is shown and when
    // the app begins to quit (bench/startup).
    if (const char* fd = std::getenv("QUIZ_TRACE_FD")) {
        // Accepts only a complete number above the standard streams that names an open descriptor:
        // "7x" fails because parsing stops at the x, and F_GETFD fails for a closed one.
        char* end = nullptr;
        const long n = std::strtol(fd, &end, 10);
        if (end != fd && *end == '\0' && n > 2 && ::fcntl(static_cast<int>(n), F_GETFD) != -1)
            traceFd_ = static_cast<int>(n);
    }
    // Every frame drawn (headless too) and every skipped one checked: end-to-end runs prove with
    // it that no screen changes without marking it.
    if (const char* check = std::getenv("QUIZ_CHECK_FRAMES"); check && *check && std::string_view(check) != "0") {
        options_.drawEveryFrame = true;
        options_.checkUnchanged = true;
        reportFrames_ = true;
    }
    const Vec2 screen = app.screenSize();
    const int w = std::max(1, static_cast<int>(screen.x));
    const int h = std::max(1, static_cast<int>(screen.y));
    if (options_.window) {
        // The window may come out at another size than requested, so the App takes over the
        // renderer's size in pixels.
        renderer_ = Renderer::createWindow(options_.title, w, h);
        if (!renderer_) Log::warning("no window; drawing offscreen instead");
        else app.setScreenSize({static_cast<float>(renderer_->width()), static_cast<float>(renderer_->height())});
        // SDL starts with text input on; it belongs to focused fields only (the keyboard on phones).
        if (renderer_) SDL_StopTextInput();
    }
    if (!renderer_) {
        // Later code asks options_.window whether SDL's window features apply, so it has to be
        // false once drawing falls back to offscreen.
        options_.window = false;
        renderer_ = Renderer::createOffscreen(w, h);
    }
    text_ = std::make_unique<TextEngine>(options_.fontDirs);
    audio_ = std::make_unique<Audio>(options_.sound ? Audio::Mode::Device : Audio::Mode::Silent, soundDirs(),
                                     options_.soundPlayers);
    events_ = std::make_unique<EventSystem>(*this);
    if (options_.window)
        stageIds_.push_back(app.addStage(FrameStage::BeginFrame, "ui.window", [this](App&) { pumpWindowEvents(); }));
    // The stage callbacks capture this, so none of them may run after this object is destroyed.
    stageIds_.push_back(app.addStage(FrameStage::Input, "ui.input", [this](App&) { inputStage(); }));
    stageIds_.push_back(app.addStage(FrameStage::Layout, "ui.layout", [this](App&) { layoutStage(); }));
    stageIds_.push_back(app.addStage(FrameStage::Render, "ui.render", [this](App&) { renderStage(); }));
    // The lambda is mutable so that `first` keeps its value between frames. Tracing comes after
    // endFrame(), so the first-frame mark is not written before that frame has been presented.
    stageIds_.push_back(app.addStage(FrameStage::EndFrame, "ui.present", [this, first = true](App&) mutable {
        if (renderer_) renderer_->endFrame();
        if (traceFd_ >= 0) trace();
        // The first frame is shown: libraries held back while the program started may load now.
        if (first) SharedLibrary::releaseLoads();
        first = false;
    }));
    if (options_.window) Device::setOpenUrlHandler([](std::string_view url) { Device::systemOpenUrl(url); });
}

UiSystem::~UiSystem() {
    // Repeated here for a run that ends before its first EndFrame stage, so held-back loads are
    // released either way.
    SharedLibrary::releaseLoads();
    if (reportFrames_)
        Log::info("frames: {} drawn, {} unchanged (skipped), {} changed without a mark",
                  stats_.recordedFrames - stats_.unchangedFrames, stats_.unchangedFrames, stats_.unmarkedChanges);
    if (textInput_) SDL_StopTextInput();
    if (options_.window) Device::setOpenUrlHandler({});
    // The renderer goes last because cached text runs can hold textures made with it.
    events_.reset();
    sprites_.clear();
    audio_.reset();
    text_.reset();
    renderer_.reset();
}

void UiSystem::loadSliceManifests() {
    // Set before reading, so a missing or malformed file is not tried again for each sprite.
    slicesLoaded_ = true;
    // "ui/slices.json": { "ui/card": [left, top, right, bottom], ... } (sprite pixels).
    if (!Resources::exists("ui/slices.json", ResourceKind::Text)) return;
    auto text = Resources::loadText("ui/slices.json");
    if (!text) return;
    // With exceptions turned off, malformed JSON yields a discarded value, which the is_object()
    // test below turns away.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Log::warning("ui/slices.json is not an object of sprite borders");
        return;
    }
    for (auto& [path, v] : json.items()) {
        if (path == "kind") continue;  // marks the file as data, not a layout
        // One bad entry is skipped with a warning and the remaining ones still load.
        if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](auto& n) { return n.is_number(); })) {
            Log::warning("ui/slices.json: {} needs [left, top, right, bottom]", path);
            continue;
        }
        slices_[path] = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    }
}

// Loads a sprite on first use and shares it afterwards. A failed load is cached as null, so its
// error is logged once, the file is not tried again, and callers must expect a null result.
SpritePtr UiSystem::sprite(std::string_view path) {
    auto it = sprites_.find(std::string(path));
    if (it != sprites_.end()) return it->second;
    // The borders must be in place before the first sprite is built, since they are looked up only
    // at load time. A border the sprite already has wins over the manifest's.
    if (!slicesLoaded_) loadSliceManifests();
    SpritePtr s;
    if (auto file = Resources::resolveFile(path, ResourceKind::Sprite)) {
        s = Sprite::fromFile(file->string(), std::string(path));
        if (!s) Log::error("sprite {}: cannot decode {}", path, file->string());
        else if (auto b = slices_.find(std::string(path)); b != slices_.end() && s->border().empty())
            s->setBorder(b->second);
    } else {
        Log::error("sprite {} not found", path);
    }
    sprites_.emplace(std::string(path), s);
    return s;
}

float UiSystem::pixelScale() const { return app_->canvas().scaleFactor(); }

// Canvas y points up and pixel y points down, hence the negative scale and the shift by the screen
// height. At scale 2 on a screen 1000 high, canvas (10, 20) becomes pixel (20, 960).
Affine2 UiSystem::canvasToPixels() const {
    const float s = pixelScale();
    return {s, 0.f, 0.f, -s, 0.f, app_->screenSize().y};
}

// The list holds plain pointers, so a controller has to be removed before it is destroyed. Adding
// one twice keeps a single entry.
void UiSystem::addLayoutController(LayoutController* c) {
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) controllers_.push_back(c);
    layoutDirty_ = true;
}

void UiSystem::removeLayoutController(LayoutController* c) {
    std::erase(controllers_, c);
    layoutDirty_ = true;
}

// The node is ignored: one mark makes the next layoutNow() consider each enabled controller,
// whether or not it reports a need.
void UiSystem::markLayoutDirty(Node&) { layoutDirty_ = true; }

void UiSystem::layoutNow() {
    // What a controller's rebuild depends on (sizes, which children take part) moves the change
    // count: when it has not moved since the last pass began, no controller needs a rebuild. A
    // pass that changed something runs once more, for controllers that depend on each other.
    const std::uint64_t version = Redraw::version();
    if (!layoutDirty_ && version == laidOutVersion_) return;
    laidOutVersion_ = version;
    dirtyRoots_.clear();
    // The flag is copied and cleared before any rebuild, so a mark made during the pass survives
    // for the next call.
    const bool all = layoutDirty_;
    layoutDirty_ = false;
    for (LayoutController* c : controllers_) {
        if (!c->isActiveAndEnabled()) continue;
        if (!all && !c->needsRebuild()) continue;
        Node& root = LayoutRebuilder::layoutRoot(c->node());
        // One rebuild per root; a root inside another root's subtree is covered by it.
        bool covered = false;
        for (LayoutController* r : dirtyRoots_)
            if (&r->node() == &root || root.isChildOf(r->node())) covered = true;
        if (covered) continue;
        // Covers the opposite order: when an outer root turns up after one inside it, the inner
        // entry is dropped and the outer rebuild takes care of it.
        std::erase_if(dirtyRoots_, [&](LayoutController* r) { return r->node().isChildOf(root); });
        // Remember the root through any controller on it (or this one when the root has none).
        LayoutController* onRoot = root.getComponent<LayoutController>();
        dirtyRoots_.push_back(onRoot ? onRoot : c);
    }
    for (LayoutController* r : dirtyRoots_) {
        // The root is looked up again because the stored controller may sit below it, when the
        // root has no controller of its own.
        Node& root = LayoutRebuilder::layoutRoot(r->node());
        LayoutRebuilder::forceRebuildLayoutImmediate(root);
    }
}

void UiSystem::layoutStage() { layoutNow(); }

// Returns scenes in drawing order, with the persistent scene last and so on top. The vector is a
// reused member, valid until the next call refills it.
const std::vector<Scene*>& UiSystem::scenesInOrder() {
    scenes_.clear();
    for (std::size_t i = 0, n = SceneManager::loadedSceneCount(); i < n; ++i)
        scenes_.push_back(SceneManager::loadedScene(i));
    scenes_.push_back(&SceneManager::persistentScene());
    return scenes_;
}

// Draws a node's own graphics before its children, so children appear above their parent. Alpha
// multiplies down the tree, 0.5 inside 0.5 giving 0.25, and a subtree that reaches zero is skipped
// whole.
void UiSystem::drawTree(Node& node, float parentAlpha) {
    if (!node.activeInHierarchy() && !node.isSceneNode()) return;
    const float alpha = parentAlpha * node.alpha();
    if (alpha <= 0.f) return;
    bool clipped = false;
    if (!node.isSceneNode()) {
        DrawContext ctx{*renderer_, *this, canvasToPixels() * node.rect().worldMatrix(), alpha, pixelScale(), mesh_};
        // Graphics wholly outside the clip (rows scrolled out of a list) are not drawn.
        const Rect local = node.rect().rect();
        // All four corners are transformed because a rotated box has its extremes at different
        // corners; the loop below reduces them to an axis-aligned bound.
        const Vec2 corners[4] = {ctx.toPixels.apply({local.x, local.y}), ctx.toPixels.apply({local.xMax(), local.y}),
                                 ctx.toPixels.apply({local.x, local.yMax()}),
                                 ctx.toPixels.apply({local.xMax(), local.yMax()})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Vec2& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const PixelRect clip = renderer_->currentClip();
        // Only this node's graphics are skipped when outside. The children are still visited,
        // since they may reach beyond their parent's rectangle.
        const bool outside = x1 < clip.x || y1 < clip.y || x0 > clip.x + clip.w || y0 > clip.y + clip.h;
        for (std::size_t i = 0; i < node.componentCount(); ++i) {
            Component& c = node.component(i);
            if (!c.enabled() || c.isDestroyed()) continue;
            if (auto* g = dynamic_cast<Graphic*>(&c)) {
                if (outside) continue;
                g->draw(ctx);
                ++stats_.drawnGraphics;
            } else if (!clipped && dynamic_cast<RectMask*>(&c)) {
                // The clip takes effect from this component on: graphics later on the node and its
                // children are cut, those before the mask are not. Only the first mask pushes, to
                // match the single popClip() at the end.
                const Rect w = node.rect().worldRect();
                const Vec2 a = app_->canvas().canvasToScreen({w.x, w.yMax()});
                const Vec2 b = app_->canvas().canvasToScreen({w.xMax(), w.y});
                // Rounding outwards keeps partly covered edge pixels: edges at 10.3 and 20.2
                // become 10 and 21, a width of 11.
                const int x0 = static_cast<int>(std::floor(a.x)), y0 = static_cast<int>(std::floor(a.y));
                const int x1 = static_cast<int>(std::ceil(b.x)), y1 = static_cast<int>(std::ceil(b.y));
                renderer_->pushClip({x0, y0, x1 - x0, y1 - y0});
                clipped = true;
            }
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) drawTree(node.child(i), alpha);
    if (clipped) renderer_->popClip();
}

void UiSystem::recordFrame() {
    renderer_->beginFrame(options_.clearColor);
    stats_.drawnGraphics = 0;
    ++stats_.recordedFrames;
    const std::vector<Scene*>& scenes = scenesInOrder();
    // A scene opening over the whole screen on an opaque background (a full-screen page over the
    // one it came from) hides the scenes below it: they are not drawn, nor their pictures and
    // texts rasterised for a frame that cannot show them.
    std::size_t first = 0;
    // Searches from the topmost scene down to index 1; scene 0 has nothing below it to hide. With
    // three scenes it tests 2, then 1.
    for (std::size_t i = scenes.size(); i-- > 1;) {
        if (hidesScenesBelow(*scenes[i])) {
            first = i;
            break;
        }
    }
    for (std::size_t i = first; i < scenes.size(); ++i) drawTree(scenes[i]->root(), 1.f);
}

// Looks only at images on direct children of the scene root that are active and at full alpha. A
// cover nested deeper goes unnoticed, which costs extra drawing but does not change the picture.
bool UiSystem::hidesScenesBelow(Scene& scene) {
    Node& root = scene.root();
    const float rootAlpha = root.alpha();
    const PixelRect screen{0, 0, renderer_->width(), renderer_->height()};
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        Node& node = root.child(i);
        if (!node.activeInHierarchy()) continue;
        const float alpha = rootAlpha * node.alpha();
        if (alpha < 1.f) continue;
        DrawContext ctx{*renderer_, *this, canvasToPixels() * node.rect().worldMatrix(), alpha, pixelScale(), mesh_};
        for (std::size_t k = 0; k < node.componentCount(); ++k) {
            Component& c = node.component(k);
            if (!c.enabled() || c.isDestroyed()) continue;
            if (auto* image = dynamic_cast<Image*>(&c); image && image->coversOpaquely(ctx, screen)) return true;
        }
    }
    return false;
}

// Records the frame at once, without the checks renderStage() makes, and answers any pending
// capture request.
void UiSystem::drawNow() {
    if (!renderer_) return;
    const Vec2 screen = app_->screenSize();
    renderer_->resizeOffscreen(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // Read first: a change made while drawing (a sprite decoded on first use) draws once more.
    drawnVersion_ = Redraw::version();
    recordFrame();
    drawRequested_ = false;
    drewThisFrame_ = true;
}

// Records a frame that was about to be skipped and compares it with the last one. A difference
// means something drawn was altered without moving the redraw count.
void UiSystem::checkUnchangedFrame() {
    recordFrame();
    if (renderer_->recordedSameAsLast()) return;
    // Drawn at the end of the frame like any changed one; the picture stays right.
    ++stats_.unmarkedChanges;
    Log::error("a frame changed without Redraw::mark(): a setter of something drawn does not mark it");
}

void UiSystem::trace() {
    auto mark = [&](char c) { return ::write(traceFd_, &c, 1) == 1; };
    // The flag takes the result of the write, so a failed first-frame mark is tried again at the
    // end of the next frame.
    if (!tracedFirstFrame_ && drewThisFrame_) tracedFirstFrame_ = mark('F');
    // Closing the descriptor and setting it to -1 stops the EndFrame stage from calling this
    // again, so the quit mark is sent at most once.
    if (app_->quitRequested()) {
        mark('Q');
        ::close(traceFd_);
        traceFd_ = -1;
    }
}

void UiSystem::renderStage() {
    // A requested capture comes first, so it is drawn even offscreen, where frames are otherwise
    // drawn only with drawEveryFrame.
    if (drawRequested_) {
        drawNow();  // a capture: the renderer finds an unchanged frame and draws nothing
        return;
    }
    if (!renderer_ || !(options_.window || options_.drawEveryFrame)) return;
    // The version alone is not enough: a window can lose its picture while no widget changes,
    // which pumpWindowEvents() reports through invalidate().
    if (Redraw::version() == drawnVersion_ && renderer_->holdsLastFrame()) {
        ++stats_.unchangedFrames;
        if (options_.checkUnchanged) checkUnchangedFrame();
        return;
    }
    drawNow();
}

// The request flag makes the next render stage draw even if nothing changed. Without a renderer,
// `done` is not called.
void UiSystem::captureAtEndOfFrame(std::string path, std::function<void(bool)> done) {
    drawRequested_ = true;
    if (renderer_) renderer_->captureAtEndOfFrame(std::move(path), std::move(done));
}

// Runs layout itself because it does not wait for the frame's stages; pending changes would
// otherwise be missing from the picture.
bool UiSystem::captureNow(const std::string& path) {
    layoutNow();
    drawNow();
    return renderer_ && renderer_->savePng(path);
}

// The wanted state is tracked without a window too, but SDL is called only when there is one.
void UiSystem::setTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (!options_.window) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

// Falls back to the internal copy when there is no window or the system clipboard has no text.
std::string UiSystem::clipboardText() const {
    if (!options_.window || !SDL_HasClipboardText()) return clipboard_;
    char* t = SDL_GetClipboardText();
    // Copied before SDL_free(), since SDL hands over a buffer that the caller must release.
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
}

void UiSystem::setClipboardText(const std::string& text) {
    clipboard_ = text;
    if (options_.window) SDL_SetClipboardText(text.c_str());
}

void UiSystem::inputStage() {
    audio_->update(Time::unscaledTime());
    const float dt = Time::unscaledDeltaTime();
    for (const InputEvent& e : app_->frameEvents()) {
        // The device learns the new screen size before the event system handles the same event.
        if (e.type == InputEvent::Type::Resize)
            Device::setScreenSize({static_cast<int>(e.size.x), static_cast<int>(e.size.y)});
        events_->handle(e, dt);
    }
    // Checked after the whole batch, so focus passing from one field to another within a frame
    // does not close the keyboard in between.
    if (textInput_ && !events_->focused()) setTextInput(false);
}

// Translates SDL events into the App's own and posts them; inputStage() later sees them through
// frameEvents(). Nothing reaches the widgets directly from here.
void UiSystem::pumpWindowEvents() {
    if (!renderer_ || renderer_->kind() != Renderer::Kind::Window) return;
    SDL_Event ev;
    int winW = 0, winH = 0;
    renderer_->windowSize(winW, winH);
    // SDL reports the mouse in window units while the UI works in renderer pixels. A window 1000
    // wide with 2000 pixels gives a factor of 2, so x 150 becomes 300. A zero window size falls
    // back to 1.
    const float sx = winW > 0 ? static_cast<float>(renderer_->width()) / winW : 1.f;
    const float sy = winH > 0 ? static_cast<float>(renderer_->height()) / winH : 1.f;
    // Returns -1 for keys the UI does not use, which the caller drops. The letters count only with
    // Ctrl or the GUI key held; as plain typing they arrive through SDL_TEXTINPUT instead.
    auto key = [&](SDL_Keycode k, Uint16 mod) -> int {
        const bool ctrl = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
        switch (k) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: return static_cast<int>(Key::Back);
            case SDLK_BACKSPACE: return static_cast<int>(Key::Backspace);
            case SDLK_DELETE: return static_cast<int>(Key::Delete);
            case SDLK_RETURN:
            case SDLK_KP_ENTER: return static_cast<int>(Key::Enter);
            case SDLK_TAB: return static_cast<int>(Key::Tab);
            case SDLK_LEFT: return static_cast<int>(Key::Left);
            case SDLK_RIGHT: return static_cast<int>(Key::Right);
            case SDLK_HOME: return static_cast<int>(Key::Home);
            case SDLK_END: return static_cast<int>(Key::End);
            case SDLK_a: return ctrl ? static_cast<int>(Key::SelectAll) : -1;
            case SDLK_c: return ctrl ? static_cast<int>(Key::Copy) : -1;
            case SDLK_v: return ctrl ? static_cast<int>(Key::Paste) : -1;
            default: return -1;
        }
    };
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: app_->postEvent(InputEvent::quit()); break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    app_->postEvent(InputEvent::pointerDown({ev.button.x * sx, ev.button.y * sy}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    app_->postEvent(InputEvent::pointerUp({ev.button.x * sx, ev.button.y * sy}));
                break;
            case SDL_MOUSEMOTION: app_->postEvent(InputEvent::pointerMove({ev.motion.x * sx, ev.motion.y * sy})); break;
            case SDL_TEXTINPUT: app_->postEvent(InputEvent::textInput(ev.text.text)); break;
            case SDL_KEYDOWN: {
                const int k = key(ev.key.keysym.sym, ev.key.keysym.mod);
                if (k >= 0) app_->postEvent(InputEvent::keyDown(static_cast<Key>(k)));
                break;
            }
            case SDL_RENDER_TARGETS_RESET:
            // A reset can lose what the renderer had drawn, so the next frame must not be skipped
            // as unchanged.
            case SDL_RENDER_DEVICE_RESET: renderer_->invalidate(); break;
            case SDL_WINDOWEVENT:
                // The window's picture is gone or stale: the next frame draws everything.
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    ev.window.event == SDL_WINDOWEVENT_RESTORED)
                    renderer_->invalidate();
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Sends the renderer's pixel size, not the window units carried by the SDL
                    // event, to match the scaled pointer positions.
                    app_->postEvent(InputEvent::resize(
                        {static_cast<float>(renderer_->width()), static_cast<float>(renderer_->height())}));
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    app_->postEvent(InputEvent::focus(true));
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    app_->postEvent(InputEvent::focus(false));
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: app_->postEvent(InputEvent::pause(true)); break;
            case SDL_APP_DIDENTERFOREGROUND: app_->postEvent(InputEvent::pause(false)); break;
            default: break;
        }
    }
}

}  // namespace engine
