// Selectable, Button, Toggle, Slider, CanvasGroup, Canvas.
#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Canvas.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Toggle.h"

namespace engine {

// --- Selectable ---

bool Selectable::interactable() const { return interactableFlag && CanvasGroup::groupsAllowInteraction(node()); }

// Writes the control's own flag only; interactable() also asks the groups above, so the control
// can still show as disabled after on = true.
void Selectable::setInteractable(bool on) {
    interactableFlag = on;
    refreshTint();
}

void Selectable::awake() {
    // A graphic assigned beforehand is kept; otherwise one on the same node is looked up, and the
    // control goes untinted if there is none.
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::onEnable() { refreshTint(); }

// Clearing the flags first lets refreshTint() put the resting sprite back. White must come last,
// because refreshTint() has just set the normal or disabled colour.
void Selectable::onDisable() {
    pressed_ = false;
    hovered_ = false;
    refreshTint();
    if (targetGraphic) targetGraphic->setTint(Color::white());
}

void Selectable::lateUpdate(float) {
    // Alpha groups above can switch interaction off without telling us.
    if (interactable() != shownInteractable_) refreshTint();
}

void Selectable::refreshTint() {
    // Recorded before the early return below, so that lateUpdate() sees no difference next frame
    // even when there is no graphic to tint.
    shownInteractable_ = interactable();
    if (!targetGraphic) return;
    if (!shownInteractable_) targetGraphic->setTint(disabledColor);
    else if (pressed_) targetGraphic->setTint(pressedColor);
    else targetGraphic->setTint(normalColor);
    auto* image = pressedSprite.empty() ? nullptr : dynamic_cast<Image*>(targetGraphic);
    if (!image) return;
    const bool showPressed = pressed_ && shownInteractable_;
    // Acts only on the change into the pressed look. A second refresh while held would otherwise
    // save the pressed sprite as the resting one, and the original picture would be lost.
    if (showPressed && !showsPressedSprite_) {
        restingSprite_ = image->sprite();
        image->setSprite(pressedSprite);
    } else if (!showPressed && showsPressedSprite_ && image->sprite() == pressedSprite) {
        image->setSprite(restingSprite_);  // unless code gave the image another picture meanwhile
    }
    showsPressedSprite_ = showPressed;
}

bool Selectable::onPointerEnter(PointerEvent&) {
    hovered_ = true;
    return true;
}

bool Selectable::onPointerExit(PointerEvent&) {
    hovered_ = false;
    return true;
}

bool Selectable::onPointerDown(PointerEvent&) {
    if (interactable()) {
        pressed_ = true;
        refreshTint();
    }
    return true;  // a disabled control still takes the press, so nothing behind it acts
}

// Clears the press without asking interactable(), so a control disabled while held does not stay
// pressed.
bool Selectable::onPointerUp(PointerEvent&) {
    pressed_ = false;
    refreshTint();
    return true;
}

// --- Button ---

bool Button::onPointerClick(PointerEvent&) {
    press();
    return true;
}

void Button::press() {
    // The checks sit here rather than in the click handler, so a press from code obeys them too.
    if (isActiveAndEnabled() && interactable()) onClick.invoke();
}

// --- Toggle ---

void Toggle::awake() {
    Selectable::awake();
    refreshGraphic();
}

void Toggle::refreshGraphic() {
    if (graphic) graphic->setActive(isOn);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn = on;
    refreshGraphic();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn) return;
    // State and graphic are updated before listeners run, so they see the new isOn; a listener
    // that sets the same value again returns at the check above and starts no loop.
    setIsOnWithoutNotify(on);
    onValueChanged.invoke(isOn);
}

bool Toggle::onPointerClick(PointerEvent&) {
    if (isActiveAndEnabled() && interactable()) setIsOn(!isOn);
    return true;
}

// --- Slider ---

void Slider::declare(Fields<Slider>& f) {
    declareSelectable(f);
    f.value("minValue", &Slider::minValue);
    f.value("maxValue", &Slider::maxValue);
    f.value("wholeNumbers", &Slider::wholeNumbers);
    // Stored raw, without clamping or notifying, since the limits may not have been read yet;
    // awake() clamps it once all fields are in.
    f.custom("value", [](Slider& s, const FieldValue& v, FieldContext& ctx) { return readValue(v, ctx, s.value_); });
    f.choice("direction", &Slider::direction,
             {{"leftToRight", Direction::LeftToRight},
              {"rightToLeft", Direction::RightToLeft},
              {"bottomToTop", Direction::BottomToTop},
              {"topToBottom", Direction::TopToBottom}});
    f.node("fillRect", &Slider::fillRect);
    f.node("handleRect", &Slider::handleRect);
    f.event("onValueChanged", &Slider::onValueChanged);
}

void Slider::awake() {
    Selectable::awake();
    value_ = clampValue(value_);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // The limits may be given in either order: minValue 10 and maxValue 0 still clamp to 0..10,
    // where std::clamp needs lo <= hi.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    if (v == value_) {
        // An unchanged value can still need a redraw: after a limit moves, the same value lies at
        // another fraction of the range.
        updateVisuals();
        return;
    }
    value_ = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works, as both differences change sign:
    // from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0.f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::setMinValue(float v) {
    // Passing the current value through set() clamps it to the new range: value 2 with the minimum
    // raised to 5 becomes 5 and notifies. A value still in range only has its visuals moved.
    minValue = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    maxValue = v;
    set(value_, true);
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (fillRect) {
        // The fill is sized by anchors, as fractions of its parent. With t = 0.25 it spans 0 to
        // 0.25 along the axis, or 0.75 to 1 when reversed; across the axis it spans the whole
        // parent.
        Vec2 mn{0.f, 0.f}, mx{1.f, 1.f};
        if (vertical) {
            if (reversed) mn.y = 1.f - t;
            else mx.y = t;
        } else {
            if (reversed) mn.x = 1.f - t;
            else mx.x = t;
        }
        fillRect->rect().setAnchors(mn, mx);
    }
    if (handleRect) {
        RectTransform& h = handleRect->rect();
        // Starts from the present anchors so that only those along the slider's axis change; both
        // get the same value, which pins the handle to one point.
        Vec2 mn = h.anchorMin(), mx = h.anchorMax();
        const float at = reversed ? 1.f - t : t;
        if (vertical) mn.y = mx.y = at;
        else mn.x = mx.x = at;
        h.setAnchors(mn, mx);
    }
}

void Slider::setFromPointer(const PointerEvent& e) {
    // The fill's parent is the track when there is one; else the slider itself.
    Node* track = fillRect && fillRect->parent() ? fillRect->parent() : &node();
    const Vec2 local = track->rect().worldToLocal(e.position);
    const Rect r = track->rect().rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // Subtracting the rect's origin makes the fraction independent of where local zero lies: x =
    // -100, width 200 and a local x of 50 give 0.75, or 0.25 once reversed. A track without size
    // skips the division.
    float t = vertical ? (r.height > 0.f ? (local.y - r.y) / r.height : 0.f)
                       : (r.width > 0.f ? (local.x - r.x) / r.width : 0.f);
    if (reversed) t = 1.f - t;
    setNormalizedValue(t);
}

bool Slider::onPointerDown(PointerEvent& e) {
    // The base call sets the pressed look; the value then jumps to the pointer at once, without
    // waiting for a drag.
    Selectable::onPointerDown(e);
    if (interactable()) setFromPointer(e);
    return true;
}

bool Slider::onBeginDrag(PointerEvent& e) {
    // A disabled slider declines the drag here, while onDrag() still returns true if the slider is
    // disabled midway and merely stops following the pointer.
    if (!interactable()) return false;
    setFromPointer(e);
    return true;
}

bool Slider::onDrag(PointerEvent& e) {
    if (interactable()) setFromPointer(e);
    return true;
}

// --- CanvasGroup ---

void CanvasGroup::declare(Fields<CanvasGroup>& f) {
    f.custom("alpha",
             [](CanvasGroup& g, const FieldValue& v, FieldContext& ctx) { return readValue(v, ctx, g.initialAlpha_); });
    f.value("interactable", &CanvasGroup::interactable);
    f.value("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f.value("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::awake() {
    // A negative initial alpha means none was given, and the node keeps the alpha it has.
    if (initialAlpha_ >= 0.f) setAlpha(initialAlpha_);
}

float CanvasGroup::alpha() const { return node().alpha(); }

// The node holds the only copy of the alpha, so alpha() also reflects changes made directly on the
// node.
void CanvasGroup::setAlpha(float a) { node().setAlpha(std::clamp(a, 0.f, 1.f)); }

// Walks from the node itself up to the root; one enabled group that forbids interaction is enough
// to refuse. Disabled groups are passed over, including their ignoreParentGroups.
bool CanvasGroup::groupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->parent()) {
        if (auto* g = n->getComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            // Tested after the group's own flag, so a group that ignores its parents can still
            // refuse for itself. Groups above it no longer count.
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

// The same walk as groupsAllowInteraction(), but for blocksRaycasts, so a group can turn off
// either one alone.
bool CanvasGroup::groupsBlockRaycasts(const Node& node) {
    for (const Node* n = &node; n; n = n->parent()) {
        if (auto* g = n->getComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

// --- Canvas ---

void Canvas::awake() {
    // A negative match leaves the App's canvas setting alone. The value goes to the current App's
    // canvas, so of several components that set it, the last to awake wins.
    if (match >= 0.f)
        if (App* app = App::current()) app->canvas().setMatch(std::clamp(match, 0.f, 1.f));
}

}  // namespace engine
