#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Rect.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {

// A scroll view: `content` moves inside `viewport` (default: this node) when dragged, keeps
// moving with inertia after release, and springs back when pulled past an end (elastic) or
// stops at the ends (clamped). The viewport clips what is drawn of the content.
//
//   { "type": "ScrollRect", "content": "#Content", "viewport": "#Viewport",
//     "horizontal": false, "vertical": true, "movementType": "elastic" }
//
// Normalised position: 0 at the left / bottom end, 1 at the right / top end (clamped to 0..1
// when set; a vertical position of -1 lands at the bottom end).
class ScrollRect : public Component, public PointerHandler {
public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    Node* content = nullptr;
    Node* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    Movement movementType = Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Event<Vec2> onValueChanged;
    // The drag phases the view took, after it moved its content: for the pagers and pull-to-refresh
    // that sit on a scroll view. Layouts bind them like any event ("onBeginDrag": "Home.onDragMethod").
    Event<const PointerEvent&> onBeginDragEvent;
    Event<const PointerEvent&> onDragEvent;
    Event<const PointerEvent&> onEndDragEvent;

    static void declare(Fields<ScrollRect>& f);

    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    // Content bounds and viewport rectangle in the viewport's local space.
    Rect contentBounds() const;
    Rect viewRect() const;

    void start() override;
    void lateUpdate(float dt) override;

    bool wantsDrag() const override { return true; }
    bool onBeginDrag(PointerEvent& e) override;
    bool onDrag(PointerEvent& e) override;
    bool onEndDrag(PointerEvent& e) override;
    bool onPointerDown(PointerEvent&) override;

private:
    Vec2 calculateOffset(Vec2 delta) const;
    void setContentPosition(Vec2 p);
    Vec2 contentPosition() const;
    Node& viewNode() const;
    static float rubberDelta(float overStretching, float viewSize);

    Vec2 velocity_;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 prevPosition_;
    bool dragging_ = false;
    bool havePrev_ = false;
};

}  // namespace engine
