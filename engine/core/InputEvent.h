#pragma once

#include <string>

#include "engine/core/Vec2.h"

namespace engine {

// Keys the game cares about. Back is the Android back key (Escape on desktop).
enum class Key {
    Back,
    Backspace,
    Delete,
    Enter,
    Tab,
    Left,
    Right,
    Home,
    End,
    SelectAll,  // Ctrl+A: selects the focused field's whole text; a following Text replaces it
    Copy,
    Paste,
};

// A raw event as the window (or the test harness) produces it. The App queues them and hands
// the frame's batch to the input stage (engine_ui turns pointer events into widget events).
// Screen coordinates are pixels, origin top-left, y down (CanvasScaler converts).
struct InputEvent {
    enum class Type {
        PointerDown,  // position, pointerId (0 = mouse / first finger)
        PointerMove,  // position, pointerId (also sent without a button held, for hover)
        PointerUp,    // position, pointerId
        Text,         // text: UTF-8 typed into the focused field
        KeyDown,      // key
        Quit,         // the window was closed / the system asks to quit
        Resize,       // size: the new window size in pixels
        Pause,        // flag: the app goes to the background (true) or comes back (false)
        Focus,        // flag: the app gains (true) or loses (false) focus
    };

    Type type = Type::PointerMove;
    Vec2 position;
    int pointerId = 0;
    Key key = Key::Back;
    std::string text;
    Vec2 size;
    bool flag = false;

    static InputEvent pointerDown(Vec2 p, int id = 0) { return make(Type::PointerDown, p, id); }
    static InputEvent pointerMove(Vec2 p, int id = 0) { return make(Type::PointerMove, p, id); }
    static InputEvent pointerUp(Vec2 p, int id = 0) { return make(Type::PointerUp, p, id); }
    static InputEvent textInput(std::string utf8) {
        InputEvent e;
        e.type = Type::Text;
        e.text = std::move(utf8);
        return e;
    }
    static InputEvent keyDown(Key k) {
        InputEvent e;
        e.type = Type::KeyDown;
        e.key = k;
        return e;
    }
    static InputEvent back() { return keyDown(Key::Back); }
    static InputEvent quit() {
        InputEvent e;
        e.type = Type::Quit;
        return e;
    }
    static InputEvent resize(Vec2 pixels) {
        InputEvent e;
        e.type = Type::Resize;
        e.size = pixels;
        return e;
    }
    static InputEvent pause(bool paused) {
        InputEvent e;
        e.type = Type::Pause;
        e.flag = paused;
        return e;
    }
    static InputEvent focus(bool focused) {
        InputEvent e;
        e.type = Type::Focus;
        e.flag = focused;
        return e;
    }

private:
    static InputEvent make(Type t, Vec2 p, int id) {
        InputEvent e;
        e.type = t;
        e.position = p;
        e.pointerId = id;
        return e;
    }
};

}  // namespace engine
