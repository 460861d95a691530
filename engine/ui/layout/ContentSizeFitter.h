#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/layout/LayoutController.h"

namespace engine {

// Sizes its own node to what its content asks for (the min or preferred size reported by the
// layout group, text or image on the same node).
//
//   { "type": "ContentSizeFitter", "verticalFit": "preferred" }
class ContentSizeFitter : public LayoutController {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    static void declare(Fields<ContentSizeFitter>& f) {
        const std::initializer_list<std::pair<const char*, Fit>> names = {
            {"unconstrained", Fit::Unconstrained}, {"min", Fit::MinSize}, {"preferred", Fit::PreferredSize}};
        f.choice("horizontalFit", &ContentSizeFitter::horizontalFit, names);
        f.choice("verticalFit", &ContentSizeFitter::verticalFit, names);
    }

    void apply(int axis) override;
    bool needsRebuild() const override;

private:
    mutable float lastSize_[2] = {-1.f, -1.f};
};

}  // namespace engine
