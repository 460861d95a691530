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
    auto p = rect().anchoredPosition();
    rect().setAnchoredPosition({p.x, p.y - PressedDisplacement});
    return true;
}

bool PressableButton::onPointerUp(engine::PointerEvent&) {
    if (!down_) return false;
    down_ = false;
    auto p = rect().anchoredPosition();
    rect().setAnchoredPosition({p.x, p.y + PressedDisplacement});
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
        auto p = rect().anchoredPosition();
        rect().setAnchoredPosition({p.x, p.y + PressedDisplacement});
    }
    isMouseInside = false;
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
