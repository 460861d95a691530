#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

// An on/off switch; `graphic` (the check mark) is shown while on.
//
//   { "type": "Toggle", "isOn": true, "graphic": "#Checkmark", "onValueChanged": "Settings.ToggleSound" }
class Toggle : public Selectable {
public:
    bool isOn = false;
    Node* graphic = nullptr;
    Event<bool> onValueChanged;

    static void declare(Fields<Toggle>& f) {
        declareSelectable(f);
        f.value("isOn", &Toggle::isOn);
        f.node("graphic", &Toggle::graphic);
        f.event("onValueChanged", &Toggle::onValueChanged);
    }

    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void awake() override;
    bool onPointerClick(PointerEvent&) override;

private:
    void refreshGraphic();
};

}  // namespace engine
