/*
 * Turns pointer, text and key input into calls on components. Each pointer event is converted to
 * canvas coordinates, raycast to the frontmost node and offered to handlers from that node
 * upwards. A Pointer record for each id carries the hover, press and drag targets from down
 * through move to up. These targets and the focused component are held as Ref, which reads as null
 * once the component's lifetime has ended, so they must be fetched through get() after handlers
 * have run.
 */
#include "engine/ui/input/EventSystem.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Graphic.h"
#include "engine/ui/widgets/RectMask.h"

namespace engine {

Component* EventSystem::Ref::get() const {
    if (!component) return nullptr;
    // The raw pointer is handed out only while the lifetime object exists and is marked alive;
    // otherwise a destroyed component would be called on the next event.
    auto l = life.lock();
    return l && l->alive ? component : nullptr;
}

void EventSystem::Ref::set(Component* c) {
    component = c;
    life = c ? c->lifetime() : std::weak_ptr<const Lifetime>();
}

// Growing the storage moves the records, and pointer() returns references into it. With room for
// four, those references hold until a fifth id arrives.
EventSystem::EventSystem(UiSystem& ui) : ui_(ui) { pointers_.reserve(4); }
EventSystem::~EventSystem() = default;

EventSystem::Pointer& EventSystem::pointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

// Returns the topmost hit in this subtree. An enabled group that does not block raycasts, or a
// mask that does not contain the point, rules out the node and all its descendants.
Node* EventSystem::raycastNode(Node& node, Vec2 p) {
    if (!node.activeInHierarchy() || node.isDestroyed()) return nullptr;
    bool hasGraphic = false;
    for (std::size_t i = 0; i < node.componentCount(); ++i) {
        Component& c = node.component(i);
        if (!c.enabled() || c.isDestroyed()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(&c); g && !g->blocksRaycasts) return nullptr;
        if (dynamic_cast<RectMask*>(&c) && !node.rect().containsWorldPoint(p)) return nullptr;
        if (auto* gr = dynamic_cast<Graphic*>(&c); gr && gr->raycastTarget) hasGraphic = true;
    }
    // Children are tried before the node itself and from last to first, so the hit follows drawing
    // order with later siblings on top.
    for (std::size_t i = node.childCount(); i-- > 0;)
        if (Node* hit = raycastNode(node.child(i), p)) return hit;
    if (hasGraphic && !node.isSceneNode() && node.rect().containsWorldPoint(p)) return &node;
    return nullptr;
}

Node* EventSystem::raycast(Vec2 canvasPoint) {
    // Scenes are searched from last to first, so a later scene takes the pointer before the ones
    // under it.
    const auto& scenes = ui_.scenesInOrder();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        Node& root = (*it)->root();
        for (std::size_t i = root.childCount(); i-- > 0;)
            if (Node* hit = raycastNode(root.child(i), canvasPoint)) return hit;
    }
    return nullptr;
}

// Offers the event to each active handler from the hit node to the root and stops at the first
// that returns true. That component is returned, and pointerDown() keeps it as the press target.
Component* EventSystem::bubble(Node* from, bool (PointerHandler::*fn)(PointerEvent&), PointerEvent& e) {
    for (Node* n = from; n; n = n->parent()) {
        for (std::size_t i = 0; i < n->componentCount(); ++i) {
            Component& c = n->component(i);
            if (!c.isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(&c); h && (h->*fn)(e)) return &c;
        }
    }
    return nullptr;
}

// Asks who wants drags without sending an event. The answer can differ from the press target: a
// button inside a scroll view takes the press while the scroll view is the drag candidate.
Component* EventSystem::findDragHandler(Node* from) {
    for (Node* n = from; n; n = n->parent())
        for (std::size_t i = 0; i < n->componentCount(); ++i) {
            Component& c = n->component(i);
            if (!c.isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(&c); h && h->wantsDrag()) return &c;
        }
    return nullptr;
}

PointerEvent EventSystem::makeEvent(Pointer& p, Vec2 screen, Node* hit, float dt) {
    PointerEvent e;
    e.pointerId = p.id;
    e.screen = screen;
    e.position = ui_.app().canvas().screenToCanvas(screen);
    e.pressPosition = p.pressPosition;
    // Measured from the last stored position, so pointerMove() may update p.position only after
    // this call. pointerDown() stores it before, which makes the delta of a press zero.
    e.delta = e.position - p.position;
    e.deltaTime = dt;
    e.hit = hit;
    e.dragging = p.dragging;
    return e;
}

namespace {
PointerHandler* handlerOf(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// The nearest pointer handler from the hit node up: the one that gets enter / exit.
Component* hoverTarget(Node* hit) {
    for (Node* n = hit; n; n = n->parent())
        for (std::size_t i = 0; i < n->componentCount(); ++i) {
            Component& c = n->component(i);
            if (c.isActiveAndEnabled() && dynamic_cast<PointerHandler*>(&c)) return &c;
        }
    return nullptr;
}
}  // namespace

void EventSystem::pointerDown(Pointer& p, Vec2 screen, float dt) {
    const Vec2 pos = ui_.app().canvas().screenToCanvas(screen);
    p.position = pos;
    p.pressPosition = pos;
    p.down = true;
    p.dragging = false;
    Node* hit = raycast(pos);
    PointerEvent e = makeEvent(p, screen, hit, dt);
    Component* hover = hoverTarget(hit);
    // Repeated from pointerMove() because a finger can land on a control with no move before it.
    // The old target hears of the exit before the new one hears of the enter.
    if (hover != p.hover.get()) {
        if (auto* old = handlerOf(p.hover.get())) old->onPointerExit(e);
        if (auto* now = handlerOf(hover)) now->onPointerEnter(e);
        p.hover.set(hover);
    }
    Component* pressed = bubble(hit, &PointerHandler::onPointerDown, e);
    p.press.set(pressed);
    p.drag.set(findDragHandler(hit));
    // A press anywhere but on the focused field takes its focus away.
    if (Component* f = focused_.get(); f && f != pressed) clearFocus();
}

void EventSystem::pointerMove(Pointer& p, Vec2 screen, float dt) {
    const Vec2 pos = ui_.app().canvas().screenToCanvas(screen);
    Node* hit = raycast(pos);
    PointerEvent e = makeEvent(p, screen, hit, dt);
    Component* hover = hoverTarget(hit);
    if (hover != p.hover.get()) {
        if (auto* old = handlerOf(p.hover.get())) old->onPointerExit(e);
        if (auto* now = handlerOf(hover)) now->onPointerEnter(e);
        p.hover.set(hover);
    }
    if (p.down) {
        if (!p.dragging) {
            // The distance runs from the press point and not from the last position, so many small
            // moves add up to a drag, while a slight tremble still ends as a click.
            if (Component* d = p.drag.get(); d && Vec2::distance(pos, p.pressPosition) >= dragThreshold) {
                if (handlerOf(d)->onBeginDrag(e)) {
                    p.dragging = true;
                    e.dragging = true;
                    // The drag belongs to another handler (a scroll view under a button): the press
                    // is over, and there will be no click.
                    if (Component* pr = p.press.get(); pr && pr != d) {
                        handlerOf(pr)->onPointerUp(e);
                        p.press.reset();
                    }
                } else {
                    // The handler refused, so it is not asked again during this press; the press
                    // itself stays and can still become a click.
                    p.drag.reset();
                }
            }
        }
        // Not an else branch: the move that starts the drag also delivers its first onDrag, so the
        // distance covered so far is not lost.
        if (p.dragging) {
            if (Component* d = p.drag.get()) handlerOf(d)->onDrag(e);
        }
    }
    p.position = pos;
}

void EventSystem::pointerUp(Pointer& p, Vec2 screen, float dt) {
    const Vec2 pos = ui_.app().canvas().screenToCanvas(screen);
    // A release at a new place is first played as a move, so that hover and drag are current
    // before the end is reported.
    if (pos != p.position) pointerMove(p, screen, dt);
    Node* hit = raycast(pos);
    PointerEvent e = makeEvent(p, screen, hit, dt);
    // Empty when a drag went to another handler, since pointerMove() already sent that control its
    // release; then there is no click either.
    if (Component* pr = p.press.get()) {
        handlerOf(pr)->onPointerUp(e);
        // A click only when released over the pressed node (or something inside it).
        Node& pressNode = pr->node();
        if (Component* still = p.press.get(); still && hit && (hit == &pressNode || hit->isChildOf(pressNode)))
            handlerOf(still)->onPointerClick(e);
    }
    if (p.dragging)
        if (Component* d = p.drag.get()) handlerOf(d)->onEndDrag(e);
    p.down = false;
    p.dragging = false;
    p.press.reset();
    p.drag.reset();
    p.position = pos;
}

void EventSystem::handle(const InputEvent& event, float frameTime) {
    switch (event.type) {
        case InputEvent::Type::PointerDown: pointerDown(pointer(event.pointerId), event.position, frameTime); break;
        case InputEvent::Type::PointerMove: pointerMove(pointer(event.pointerId), event.position, frameTime); break;
        case InputEvent::Type::PointerUp: {
            Pointer& p = pointer(event.pointerId);
            // A release without a known press is ignored, so it cannot produce a click or the end
            // of a drag.
            if (p.down) pointerUp(p, event.position, frameTime);
            break;
        }
        case InputEvent::Type::Text:
            if (auto* f = dynamic_cast<Focusable*>(focused_.get())) f->onTextInput(event.text);
            break;
        case InputEvent::Type::KeyDown:
            // Back goes to backPressed even while a field has the focus; other keys reach only the
            // focused component.
            if (event.key == Key::Back) {
                ui_.backPressed().invoke();
            } else if (auto* f = dynamic_cast<Focusable*>(focused_.get())) {
                f->onKey(static_cast<int>(event.key));
            }
            break;
        default: break;
    }
}

void EventSystem::setFocus(Component* focusable) {
    Component* old = focused_.get();
    if (old == focusable) return;
    // Stored before the callbacks, so a handler that looks at the focus, or moves it again, starts
    // from the new state. An old component that has died reads as null and gets no onFocusLost().
    focused_.set(focusable);
    if (auto* f = dynamic_cast<Focusable*>(old)) f->onFocusLost();
    if (auto* f = dynamic_cast<Focusable*>(focusable)) f->onFocusGained();
}

}  // namespace engine
