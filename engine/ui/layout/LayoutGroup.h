#pragma once

#include <cstdint>

#include "engine/core/Vec2.h"
#include "engine/ui/layout/LayoutController.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

// Inner margins of a layout group.
struct Padding {
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Base of the layout groups: padding ("padding": 24 or [left, right, top, bottom]) and where the
// children sit when they do not fill the group ("childAlignment", the nine TextAnchor names).
class LayoutGroup : public LayoutController, public LayoutSource {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::TopLeft;

    template <typename T>
    static void declareBase(Fields<T>& f) {
        f.custom("padding", [](T& self, const FieldValue& v, FieldContext& ctx) {
            if (v.isNumber()) {
                const float p = static_cast<float>(v.asNumber());
                self.padding = {p, p, p, p};
                return true;
            }
            std::vector<float> list;
            if (!readValue(v, ctx, list) || list.size() != 4)
                return ctx.typeError("a number or [left, right, top, bottom]", v);
            self.padding = {list[0], list[1], list[2], list[3]};
            return true;
        });
        f.choice("childAlignment", &T::childAlignment,
                 {{"top-left", TextAnchor::TopLeft},
                  {"top", TextAnchor::Top},
                  {"top-right", TextAnchor::TopRight},
                  {"left", TextAnchor::Left},
                  {"center", TextAnchor::Center},
                  {"right", TextAnchor::Right},
                  {"bottom-left", TextAnchor::BottomLeft},
                  {"bottom", TextAnchor::Bottom},
                  {"bottom-right", TextAnchor::BottomRight}});
    }

    bool needsRebuild() const override;
    bool drivesChildren() const override { return true; }
    void layoutSizes(LayoutSizes& s) override;
    int layoutPriority() const override { return 0; }

protected:
    // Fraction (0, 0.5, 1) of free space before the children along an axis.
    float alignmentFraction(int axis) const;
    // Offset of content of `size` along `axis` inside the padded box.
    float startOffset(int axis, float requiredSize) const;
    void setTotals(int axis, float min, float preferred, float flexible);
    void remember() const;

    float totalMin_[2] = {0.f, 0.f};
    float totalPreferred_[2] = {0.f, 0.f};
    float totalFlexible_[2] = {0.f, 0.f};

private:
    std::uint64_t signature() const;
    mutable Vec2 builtSize_{-1.f, -1.f};
    mutable std::uint64_t builtSignature_ = 0;
};

// Children one after the other along an axis (horizontal or vertical groups share this).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.f;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    template <typename T>
    static void declareLine(Fields<T>& f) {
        declareBase(f);
        f.value("spacing", &T::spacing);
        f.value("childControlWidth", &T::childControlWidth);
        f.value("childControlHeight", &T::childControlHeight);
        f.value("childForceExpandWidth", &T::childForceExpandWidth);
        f.value("childForceExpandHeight", &T::childForceExpandHeight);
        f.value("reverseArrangement", &T::reverseArrangement);
    }

    void calculate(int axis) override;
    void apply(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

}  // namespace engine
