#pragma once

#include <memory>
#include <vector>

#include "engine/core/InputEvent.h"
#include "engine/core/Vec2.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {

class App;
class Component;
class Node;
class UiSystem;
struct Lifetime;

// Turns raw pointer, key and text events into widget events: raycasts to the topmost node that
// blocks raycasts, bubbles each event up the parents until a handler takes it, tracks hover,
// press, click (a release outside the pressed node does not click) and drags (a drag taken by
// another handler, a scroll view say, cancels the press). Holds the keyboard focus.
class EventSystem {
public:
    explicit EventSystem(UiSystem& ui);
    ~EventSystem();

    void handle(const InputEvent& event, float frameTime);

    // The topmost node under a canvas point that blocks raycasts (nullptr: none).
    Node* raycast(Vec2 canvasPoint);

    // Keyboard focus (an input field), or nullptr.
    Component* focused() const { return focused_.get(); }
    void setFocus(Component* focusable);
    void clearFocus() { setFocus(nullptr); }

    // Canvas units a press must move before it becomes a drag.
    float dragThreshold = 10.f;

private:
    // A component held across events; it may be destroyed in between.
    struct Ref {
        Component* component = nullptr;
        std::weak_ptr<const Lifetime> life;
        Component* get() const;
        void set(Component* c);
        void reset() { set(nullptr); }
    };
    struct Pointer {
        int id = 0;
        bool down = false;
        Vec2 position;
        Vec2 pressPosition;
        Ref hover;
        Ref press;
        Ref drag;
        bool dragging = false;
    };
    Pointer& pointer(int id);
    Component* bubble(Node* from, bool (PointerHandler::*fn)(PointerEvent&), PointerEvent& e);
    Component* findDragHandler(Node* from);
    Node* raycastNode(Node& node, Vec2 p);
    void pointerDown(Pointer& p, Vec2 screen, float dt);
    void pointerMove(Pointer& p, Vec2 screen, float dt);
    void pointerUp(Pointer& p, Vec2 screen, float dt);
    PointerEvent makeEvent(Pointer& p, Vec2 screen, Node* hit, float dt);

    UiSystem& ui_;
    std::vector<Pointer> pointers_;
    Ref focused_;
};

}  // namespace engine
