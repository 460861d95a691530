#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/PressableLike.h"
#include "engine/core/Vec2.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// Shared press behaviour of the two game buttons: pointer down moves the button down by
// PressedDisplacement, pointer up moves it back and fires OnPressedEvent only when the pointer
// is still inside, so a press released outside does nothing. A disabled component, or one under
// an alpha group that forbids interaction, takes no pointer events.
class PressableButton : public engine::Component, public engine::PointerHandler, public engine::PressableLike {
public:
    float PressedDisplacement = 5.f;
    engine::Text* Text = nullptr;  // the label
    engine::Event<> OnPressedEvent;
    bool isMouseInside = false;

    bool interactable() const override;

    bool onPointerEnter(engine::PointerEvent&) override;
    bool onPointerExit(engine::PointerEvent&) override;
    bool onPointerDown(engine::PointerEvent&) override;
    bool onPointerUp(engine::PointerEvent&) override;
    void onDisable() override;

protected:
    // After OnPressedEvent fired.
    virtual void afterPressed() {}

private:
    void rise();
    bool down_ = false;
    engine::Vec2 rest_;
};

class ImageButton : public PressableButton {
public:
    engine::Image* Image = nullptr;

    ImageButton() { PressedDisplacement = 5.f; }
    static void declare(engine::Fields<ImageButton>& f);
};

class FlatButton : public PressableButton {
public:
    bool playSound = true;

    FlatButton() { PressedDisplacement = 20.f; }
    static void declare(engine::Fields<FlatButton>& f);

protected:
    void afterPressed() override;
};

}  // namespace orvanel
