#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

// A pressable area: a tap (press and release over it) fires onClick.
//
//   { "name": "PlaySoloGame", "components": [ { "type": "Image", "sprite": "ui/button" },
//     { "type": "Button", "onClick": "HomeController.PlaySoloGame" } ] }
//
// "OnPressedEvent" is the same event under the name game layouts use.
class Button : public Selectable {
public:
    Event<> onClick;

    static void declare(Fields<Button>& f) {
        declareSelectable(f);
        f.event("onClick", &Button::onClick);
        f.event("OnPressedEvent", &Button::onClick);
    }

    bool onPointerClick(PointerEvent&) override;
    // Fires onClick as a tap would (when interactable).
    void press();
};

}  // namespace engine
