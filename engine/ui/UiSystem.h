#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Affine2.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/SpriteRef.h"
#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Sprite.h"

namespace engine {

class App;
class Node;
class Scene;
class Renderer;
class TextEngine;
class Audio;
class EventSystem;
class LayoutController;

struct UiOptions {
    // Open a window with a GPU renderer; otherwise draw into an offscreen surface (headless).
    bool window = false;
    std::string title = "Quiz";
    // Headless: draw every frame (true) or only frames that are captured or asked for (false,
    // the default: tests and fast headless runs skip drawing frames nobody sees).
    bool drawEveryFrame = false;
    // A frame in which nothing was marked changed (engine/core/Redraw.h) is skipped without being
    // recorded. With this on, it is recorded all the same and compared with the last one drawn:
    // a difference is a change some setter did not mark, logged as an error, counted in
    // Stats::unmarkedChanges and drawn. On in builds with assertions; the environment variable
    // QUIZ_CHECK_FRAMES=1 turns it and drawEveryFrame on.
#ifdef NDEBUG
    bool checkUnchanged = false;
#else
    bool checkUnchanged = true;
#endif
    // Open the sound device; otherwise plays are only recorded.
    bool sound = false;
    // Where fonts are looked up; empty: <assets>/fonts, then the system's Roboto.
    std::vector<std::string> fontDirs;
    // Ground colour behind everything.
    Color clearColor = Color::rgba8(0x0B, 0x25, 0x45);
    int soundPlayers = 16;
};

// The UI side of an App: renderer, fonts, sprites, sound, pointer and keyboard input for the
// widgets, the layout pass and the drawing of every loaded scene. One exists per App, made by
// the engine_ui App plugin with the options given to setDefaults() beforehand (the game's main
// opens a window; tests and headless runs draw offscreen).
class UiSystem {
public:
    static void setDefaults(UiOptions options);
    static const UiOptions& defaults();
    // The UI of the current App (made on demand when an App exists); nullptr without one.
    static UiSystem* current();
    static UiSystem& get();
    // Closes the window, sound and fonts of the current UI (the app's main, before it returns).
    static void shutdown();

    UiSystem(App& app, UiOptions options);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    App& app() const { return *app_; }
    const UiOptions& options() const { return options_; }
    Renderer* renderer() const { return renderer_.get(); }
    TextEngine& text() const { return *text_; }
    Audio& audio() const { return *audio_; }
    EventSystem& events() const { return *events_; }

    // Sprites by resource path ("flags/fr"), decoded once; nullptr (logged) when missing.
    SpritePtr sprite(std::string_view path);
    SpritePtr sprite(const SpriteRef& ref) { return ref.empty() ? nullptr : sprite(ref.path); }

    // Output pixels per canvas unit, and canvas space -> output pixels (y flipped).
    float pixelScale() const;
    Affine2 canvasToPixels() const;

    // The back signal: Escape on desktop, the back key on Android.
    Event<>& backPressed() { return backPressed_; }

    // Layout: controllers register while enabled; markLayoutDirty() makes the next layout pass
    // rebuild around `node` (text or size changes of a layout child).
    void addLayoutController(LayoutController* c);
    void removeLayoutController(LayoutController* c);
    void markLayoutDirty(Node& node);
    // Runs the layout pass now (the Layout stage does this each frame).
    void layoutNow();

    // Draws every loaded scene now into the renderer (the Render stage does this when needed).
    void drawNow();
    // Draws the end of this frame and writes it as a 24-bit RGB PNG.
    void captureAtEndOfFrame(std::string path, std::function<void(bool ok)> done = {});
    // Draws the current state and saves it at once (between frames).
    bool captureNow(const std::string& path);

    // Keyboard text input on (an input field has focus) or off.
    void setTextInput(bool on);
    bool textInputOn() const { return textInput_; }
    std::string clipboardText() const;
    void setClipboardText(const std::string& text);

    // The loaded scenes in draw order, the persistent scene last (kept without per-frame copies).
    const std::vector<Scene*>& scenesInOrder();

    struct Stats {
        int layoutRebuilds = 0;
        int drawnGraphics = 0;
        int recordedFrames = 0;   // frames recorded (drawn unless the same as the last)
        int unchangedFrames = 0;  // frames skipped: nothing marked changed
        int unmarkedChanges = 0;  // with checkUnchanged: skipped frames that did differ
    };
    Stats& stats() { return stats_; }

private:
    void inputStage();
    void layoutStage();
    void renderStage();
    void pumpWindowEvents();
    void drawTree(Node& node, float parentAlpha);
    void recordFrame();
    bool hidesScenesBelow(Scene& scene);
    void checkUnchangedFrame();
    void loadSliceManifests();
    void trace();

    App* app_;
    UiOptions options_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextEngine> text_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<EventSystem> events_;
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_map<std::string, SpriteBorder> slices_;
    bool slicesLoaded_ = false;
    std::vector<LayoutController*> controllers_;
    std::vector<LayoutController*> dirtyRoots_;
    std::vector<Scene*> scenes_;
    Mesh mesh_;
    bool scenesDirty_ = true;
    bool layoutDirty_ = true;
    bool drawRequested_ = false;
    std::uint64_t drawnVersion_ = 0;     // Redraw::version() when the last frame was recorded
    std::uint64_t laidOutVersion_ = 0;   // and when the last layout pass began
    bool drewThisFrame_ = false;
    bool tracedFirstFrame_ = false;
    bool reportFrames_ = false;
    int traceFd_ = -1;
    bool textInput_ = false;
    std::string clipboard_;
    std::vector<int> stageIds_;
    Event<> backPressed_;
    Stats stats_;
};

}  // namespace engine
