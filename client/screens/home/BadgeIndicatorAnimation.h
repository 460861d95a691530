#pragma once

#include "client/ui/anim/GameAnimations.h"

namespace engine {
class Image;
}

namespace orvanel {

// The indicator of a badge not yet seen, pulsing to `scale` and back without end; each
// there-and-back cycle ends in OnComplete.
class BadgeIndicatorAnimation : public GameAnimation {
public:
    float scale = 1.2f;
    engine::Image* badgeIndicator = nullptr;
    bool startAnim = false;

    static void declare(engine::Fields<BadgeIndicatorAnimation>& f);

    // Does nothing while startAnim is false.
    void OnEnableAnimation();

private:
    void cycle();
};

}  // namespace orvanel
