#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/PressableLike.h"
#include "engine/core/SpriteRef.h"
#include "engine/ui/input/PointerHandler.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

// Base of the controls: interactable flag, and a colour tint of the target graphic for the
// normal, pressed and disabled states (disabled: white at alpha 100 over the control). An image
// target can show another sprite while pressed instead (the game's buttons: their pressed sprite
// is a shade darker and sits 8 units lower).
//
//   "interactable": false, "targetGraphic": "#Background", "pressedColor": "#D9D9D9",
//   "pressedSprite": "ui/button_primary_pressed"
class Selectable : public Component, public PointerHandler, public PressableLike {
public:
    bool interactableFlag = true;
    Graphic* targetGraphic = nullptr;  // default: the first graphic on the node
    Color normalColor = Color::white();
    Color pressedColor = Color::rgba8(0xD9, 0xD9, 0xD9);
    Color disabledColor = Color::rgba8(0xFF, 0xFF, 0xFF, 100);
    SpriteRef pressedSprite;  // empty: the image keeps its sprite

    template <typename T>
    static void declareSelectable(Fields<T>& f) {
        f.value("interactable", &T::interactableFlag);
        f.template component<Graphic>("targetGraphic", &T::targetGraphic);
        f.value("normalColor", &T::normalColor);
        f.value("pressedColor", &T::pressedColor);
        f.value("disabledColor", &T::disabledColor);
        f.sprite("pressedSprite", &T::pressedSprite);
    }

    // The flag and every enclosing alpha group that allows interaction.
    bool interactable() const override;
    void setInteractable(bool on);
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate(float dt) override;

    bool onPointerEnter(PointerEvent&) override;
    bool onPointerExit(PointerEvent&) override;
    bool onPointerDown(PointerEvent&) override;
    bool onPointerUp(PointerEvent&) override;

protected:
    void refreshTint();

private:
    bool pressed_ = false;
    bool hovered_ = false;
    bool shownInteractable_ = true;
    bool showsPressedSprite_ = false;
    SpriteRef restingSprite_;
};

}  // namespace engine
