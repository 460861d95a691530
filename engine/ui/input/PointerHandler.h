#pragma once

#include <string>

#include "engine/core/Vec2.h"

namespace engine {

class Node;

// One pointer event as widgets see it. Positions are in canvas units (y up); `screen` in pixels.
struct PointerEvent {
    int pointerId = 0;
    Vec2 screen;
    Vec2 position;          // where the pointer is now
    Vec2 pressPosition;     // where it went down
    Vec2 delta;             // movement since the previous event of this pointer
    float deltaTime = 0.f;  // frame time (unscaled) of the event's frame
    Node* hit = nullptr;    // the topmost node under the pointer that blocks raycasts
    bool dragging = false;
};

// Implemented by components that take pointer events. Each returns whether it handled the
// event; an unhandled event goes on to the components of the parent node.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool onPointerEnter(PointerEvent&) { return false; }
    virtual bool onPointerExit(PointerEvent&) { return false; }
    virtual bool onPointerDown(PointerEvent&) { return false; }
    virtual bool onPointerUp(PointerEvent&) { return false; }
    virtual bool onPointerClick(PointerEvent&) { return false; }
    // A handler that returns true from wantsDrag() is offered the drag of a press under it.
    virtual bool wantsDrag() const { return false; }
    virtual bool onBeginDrag(PointerEvent&) { return false; }
    virtual bool onDrag(PointerEvent&) { return false; }
    virtual bool onEndDrag(PointerEvent&) { return false; }
};

// Implemented by components that can hold the keyboard focus (input fields).
class Focusable {
public:
    virtual ~Focusable() = default;
    virtual void onFocusGained() {}
    virtual void onFocusLost() {}
    virtual void onTextInput(const std::string& utf8) = 0;
    // Keys as engine::Key values (see InputEvent.h).
    virtual void onKey(int key) = 0;
};

}  // namespace engine
