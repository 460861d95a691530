#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

// A value between min and max shown by a fill (its anchors follow the value) and an optional
// handle; dragging or pressing on it sets the value when interactable.
//
//   { "type": "Slider", "minValue": 0, "maxValue": 8, "value": 3, "fillRect": "#Fill",
//     "handleRect": "#Handle", "direction": "leftToRight" }
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Node* fillRect = nullptr;
    Node* handleRect = nullptr;
    Event<float> onValueChanged;

    static void declare(Fields<Slider>& f);

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    void setMinValue(float v);
    void setMaxValue(float v);

    void awake() override;
    bool onPointerDown(PointerEvent& e) override;
    bool wantsDrag() const override { return true; }
    bool onBeginDrag(PointerEvent& e) override;
    bool onDrag(PointerEvent& e) override;
    bool onEndDrag(PointerEvent&) override { return true; }

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void setFromPointer(const PointerEvent& e);
    float value_ = 0.f;
    friend struct SliderFields;
};

}  // namespace engine
