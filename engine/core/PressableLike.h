#pragma once

namespace engine {

// Implemented by components that react to a tap (buttons, toggles, fields). Scripts look for
// the first active pressable node showing a text.
class PressableLike {
public:
    virtual ~PressableLike() = default;
    virtual bool interactable() const { return true; }
};

}  // namespace engine
