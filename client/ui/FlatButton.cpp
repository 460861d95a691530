#include "client/ui/FlatButton.h"

#include "client/ui/UiSound.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

bool PressableButton::interactable() const {
    return isActiveAndEnabled() && engine::CanvasGroup::groupsAllowInteraction(node());
}

bool PressableButton::onPointerEnter(engine::PointerEvent&) {
    if (!interactable()) return false;
    isMouseInside = true;
    return true;
}

bool PressableButton::onPointerExit(engine::PointerEvent&) {
    isMouseInside = false;
    return true;
}

bool PressableButton::onPointerDown(engine::PointerEvent&) {
    if (!interactable()) return false;
    // A touch screen has no hover: the press itself puts the pointer inside.
    isMouseInside = true;
    down_ = true;
    rest_ = rect().anchoredPosition();
    rect().setAnchoredPosition({rest_.x, rest_.y - PressedDisplacement});
    return true;
}

bool PressableButton::onPointerUp(engine::PointerEvent&) {
    if (!down_) return false;
    down_ = false;
    rise();
    if (isMouseInside && interactable()) {
        OnPressedEvent.invoke();
        afterPressed();
    }
    return true;
}

void PressableButton::onDisable() {
    // Put a held button back where it was, so it never stays sunk.
    if (down_) {
        down_ = false;
        rise();
    }
    isMouseInside = false;
}

void PressableButton::rise() {
    // Back up by the same amount; if a layout group placed the button meanwhile, its placement
    // stands (rising from there would leave the button too high).
    const engine::Vec2 sunk{rest_.x, rest_.y - PressedDisplacement};
    if (rect().anchoredPosition() == sunk) rect().setAnchoredPosition(rest_);
}

void ImageButton::declare(engine::Fields<ImageButton>& f) {
    f.value("PressedDisplacement", &ImageButton::PressedDisplacement);
    f.component("Text", &ImageButton::Text);
    f.component("Image", &ImageButton::Image);
    f.event("OnPressedEvent", &ImageButton::OnPressedEvent);
}

void FlatButton::declare(engine::Fields<FlatButton>& f) {
    f.value("PressedDisplacement", &FlatButton::PressedDisplacement);
    f.component("Text", &FlatButton::Text);
    f.value("playSound", &FlatButton::playSound);
    f.event("OnPressedEvent", &FlatButton::OnPressedEvent);
}

void FlatButton::afterPressed() {
    if (isMouseInside && playSound) PlayUiSound("Button");
}

}  // namespace orvanel
