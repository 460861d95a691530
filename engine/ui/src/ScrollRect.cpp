/*
 * Moves a content node inside a viewport by dragging, with optional inertia and an elastic,
 * clamped or unlimited range. The drag handlers place the content by the pointer's distance from
 * where the drag began; lateUpdate() derives a velocity from that movement and, after the release,
 * uses it to glide or spring back. calculateOffset() holds the rule for the limits: it gives the
 * correction that brings the content back over the view. It compares contentBounds() with
 * viewRect(), both in the viewport's local space, and the normalized position is worked out from
 * the same two.
 */
#include "engine/ui/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/widgets/RectMask.h"

namespace engine {
namespace {

// One step of a critically damped spring; velocity carries over between calls. The factor e
// approximates exp(-omega * dt), which keeps long frames stable. From rest, 100 units from the
// target, with smoothTime 0.1 and dt 0.02: x = 0.4, e = 0.67, and the step covers about 6.2 units.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = (current - change) + (change + temp) * e;
    // True when the step went past the target in its direction of travel; it then stops on the
    // target with no speed left.
    if ((originalTo - current > 0.f) == (out > originalTo)) {
        out = originalTo;
        velocity = dt > 0.f ? (out - originalTo) / dt : 0.f;
    }
    return out;
}

float& axisOf(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float axisOf(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void ScrollRect::declare(Fields<ScrollRect>& f) {
    f.node("content", &ScrollRect::content);
    f.node("viewport", &ScrollRect::viewport);
    f.value("horizontal", &ScrollRect::horizontal);
    f.value("vertical", &ScrollRect::vertical);
    f.choice(
        "movementType", &ScrollRect::movementType,
        {{"unrestricted", Movement::Unrestricted}, {"elastic", Movement::Elastic}, {"clamped", Movement::Clamped}});
    f.value("elasticity", &ScrollRect::elasticity);
    f.value("inertia", &ScrollRect::inertia);
    f.value("decelerationRate", &ScrollRect::decelerationRate);
    f.event("onValueChanged", &ScrollRect::onValueChanged);
    f.event("onBeginDrag", &ScrollRect::onBeginDragEvent);
    f.event("onDrag", &ScrollRect::onDragEvent);
    f.event("onEndDrag", &ScrollRect::onEndDragEvent);
}

// Without a viewport the node itself serves as the view.
Node& ScrollRect::viewNode() const { return viewport ? *viewport : node(); }

void ScrollRect::start() {
    // The viewport clips the content (added here rather than in awake, while no hook walks the node).
    Node& v = viewNode();
    if (!v.getComponent<RectMask>()) v.addComponent<RectMask>();
    if (content) prevPosition_ = content->rect().anchoredPosition();
}

Rect ScrollRect::viewRect() const { return viewNode().rect().rect(); }

// The corners go through world space because the two nodes may differ in position and scale.
// Taking the minimum and maximum over all four gives an upright box even for turned content.
Rect ScrollRect::contentBounds() const {
    if (!content) return {};
    const RectTransform& v = viewNode().rect();
    const auto corners = content->rect().worldCorners();
    Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 mx{-mn.x, -mn.y};
    for (const Vec2& w : corners) {
        const Vec2 p = v.worldToLocal(w);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, grown around its pivot.
    const Rect view = viewRect();
    const Vec2 pivot = content->rect().pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float size = axisOf(mx, axis) - axisOf(mn, axis);
        const float viewSize = axis == 0 ? view.width : view.height;
        if (size < viewSize) {
            // Content 60 high in a view of 100 with pivot y 1: the excess of 40 all goes below, so
            // the top edge stays put and short content is held at the top.
            const float excess = viewSize - size;
            axisOf(mn, axis) -= excess * axisOf(pivot, axis);
            axisOf(mx, axis) += excess * (1.f - axisOf(pivot, axis));
        }
    }
    return Rect::fromMinMax(mn, mx);
}

// Returns what must be added, after a move by delta, to close a gap at an edge. View 0 to 100,
// content 0 to 300, delta 20: the left edge would stand at 20, so the offset is -20.
// contentBounds() is never smaller than the view, so an axis has a gap on one side at most.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == Movement::Unrestricted || !content) return offset;
    const Rect b = contentBounds();
    const Rect view = viewRect();
    Vec2 mn = b.min(), mx = b.max();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = view.xMax() - mx.x;
        const float minOffset = view.x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = view.yMax() - mx.y;
        const float minOffset = view.y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

Vec2 ScrollRect::contentPosition() const { return content ? content->rect().anchoredPosition() : Vec2{}; }

// An axis that does not scroll keeps its coordinate whatever the caller asks for.
void ScrollRect::setContentPosition(Vec2 p) {
    if (!content) return;
    const Vec2 cur = content->rect().anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) content->rect().setAnchoredPosition(p);
}

// Turns an overshoot into a shorter pull that grows ever more slowly and stays below viewSize. In
// a view of 100, an overshoot of 50 gives about 21.6 and one of 200 about 52.4.
float ScrollRect::rubberDelta(float over, float viewSize) {
    if (viewSize <= 0.f) return 0.f;
    return (1.f - 1.f / (std::abs(over) * 0.55f / viewSize + 1.f)) * viewSize * (over < 0.f ? -1.f : 1.f);
}

bool ScrollRect::onPointerDown(PointerEvent&) { return false; }

bool ScrollRect::onBeginDrag(PointerEvent& e) {
    if (!content || !isActiveAndEnabled()) return false;
    // onDrag() measures from these start points instead of adding up steps, so the edge resistance
    // does not build up from event to event.
    pointerStart_ = viewNode().rect().worldToLocal(e.position);
    contentStart_ = contentPosition();
    velocity_ = {};
    dragging_ = true;
    onBeginDragEvent.invoke(e);
    return true;
}

bool ScrollRect::onDrag(PointerEvent& e) {
    if (!dragging_ || !content) return false;
    const Vec2 local = viewNode().rect().worldToLocal(e.position);
    Vec2 position = contentStart_ + (local - pointerStart_);
    // The bounds are measured where the content is now, so the wanted position is passed as a
    // difference. The offset first puts the content on the limit; elastic mode then gives back a
    // damped part of the overshoot.
    const Vec2 offset = calculateOffset(position - contentPosition());
    position += offset;
    if (movementType == Movement::Elastic) {
        const Rect view = viewRect();
        if (offset.x != 0.f) position.x -= rubberDelta(offset.x, view.width);
        if (offset.y != 0.f) position.y -= rubberDelta(offset.y, view.height);
    }
    setContentPosition(position);
    onDragEvent.invoke(e);
    return true;
}

// velocity_ is left as it is, for lateUpdate() to go on with as a glide.
bool ScrollRect::onEndDrag(PointerEvent& e) {
    const bool was = dragging_;
    dragging_ = false;
    if (was) onEndDragEvent.invoke(e);
    return true;
}

void ScrollRect::lateUpdate(float) {
    if (!content) return;
    // Unscaled time keeps lists gliding and springing back while the time scale is 0.
    const float dt = Time::unscaledDeltaTime();
    const Vec2 offset = calculateOffset({});
    if (!dragging_ && dt > 0.f && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = contentPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
                // Cleared, because leftover speed on a locked axis would keep this block running
                // every frame.
                axisOf(velocity_, axis) = 0.f;
                continue;
            }
            float& v = axisOf(velocity_, axis);
            // Past an edge the spring takes over with the speed of the glide, so a fling may run
            // over a little before it is pulled back.
            if (movementType == Movement::Elastic && axisOf(offset, axis) != 0.f) {
                float& p = axisOf(position, axis);
                p = smoothDamp(p, p + axisOf(offset, axis), v, elasticity, dt);
                if (std::abs(v) < 1.f) v = 0.f;
            } else if (inertia) {
                // The power of dt makes the decay independent of the frame rate: at a rate of
                // 0.135, 13.5% of the speed is left after one second at 30 or 60 frames.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1.f) v = 0.f;
                axisOf(position, axis) += v * dt;
            } else {
                v = 0.f;
            }
        }
        if (movementType == Movement::Clamped) position += calculateOffset(position - contentPosition());
        setContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0.f) {
        const Vec2 newVelocity = (contentPosition() - prevPosition_) / dt;
        // Blending smooths out jerky frames: at dt 0.02 the newest sample counts for one fifth.
        // The cap of 1 stops a long frame from overshooting it.
        velocity_ = Vec2::lerp(velocity_, newVelocity, std::min(1.f, dt * 10.f));
    }
    const Vec2 now = contentPosition();
    // The first pass only records the position. After that, listeners hear of a move once per
    // frame, whether a drag, a glide or a setter caused it.
    if (now != prevPosition_ || !havePrev_) {
        const bool first = !havePrev_;
        prevPosition_ = now;
        havePrev_ = true;
        if (!first) onValueChanged.invoke(normalizedPosition());
    }
}

// 0 means the left or bottom edges meet, 1 the right or top ones. Content 300 wide in a view of
// 100, shifted 50 to the left: 50 / 200 = 0.25. Content pulled past an edge gives values outside 0
// to 1.
Vec2 ScrollRect::normalizedPosition() {
    const Rect b = contentBounds();
    const Rect view = viewRect();
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float cMin = axis == 0 ? b.x : b.y;
        const float cSize = axis == 0 ? b.width : b.height;
        const float vMin = axis == 0 ? view.x : view.y;
        const float vSize = axis == 0 ? view.width : view.height;
        const float hidden = cSize - vSize;
        float t;
        if (hidden <= 0.001f) t = vMin > cMin + 0.001f ? 1.f : 0.f;
        else t = (vMin - cMin) / hidden;
        axisOf(out, axis) = t;
    }
    return out;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    setHorizontalNormalizedPosition(p.x);
    setVerticalNormalizedPosition(p.y);
}

// The inverse of normalizedPosition(): 0.25 with 200 hidden puts the content's left edge 50 left
// of the view's. It writes the position directly, so it also works while horizontal is off, and it
// stops any glide on this axis.
void ScrollRect::setHorizontalNormalizedPosition(float x) {
    if (!content) return;
    x = std::clamp(x, 0.f, 1.f);
    const Rect b = contentBounds();
    const Rect view = viewRect();
    const float hidden = b.width - view.width;
    const float wantMin = view.x - x * hidden;
    Vec2 pos = contentPosition();
    pos.x += wantMin - b.x;
    if (std::abs(pos.x - contentPosition().x) > 0.01f) content->rect().setAnchoredPosition(pos);
    velocity_.x = 0.f;
}

// Works as the horizontal one does; 0 shows the bottom of the content and 1 the top.
void ScrollRect::setVerticalNormalizedPosition(float y) {
    if (!content) return;
    y = std::clamp(y, 0.f, 1.f);
    const Rect b = contentBounds();
    const Rect view = viewRect();
    const float hidden = b.height - view.height;
    const float wantMin = view.y - y * hidden;
    Vec2 pos = contentPosition();
    pos.y += wantMin - b.y;
    if (std::abs(pos.y - contentPosition().y) > 0.01f) content->rect().setAnchoredPosition(pos);
    velocity_.y = 0.f;
}

}  // namespace engine
