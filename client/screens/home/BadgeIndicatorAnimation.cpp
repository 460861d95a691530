#include "client/screens/home/BadgeIndicatorAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/Tween.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

void BadgeIndicatorAnimation::declare(engine::Fields<BadgeIndicatorAnimation>& f) {
    declareCommon(f);
    f.value("scale", &BadgeIndicatorAnimation::scale);
    f.component("badgeIndicator", &BadgeIndicatorAnimation::badgeIndicator);
    f.value("startAnim", &BadgeIndicatorAnimation::startAnim);
    f.handler("OnEnableAnimation", &BadgeIndicatorAnimation::OnEnableAnimation);
}

void BadgeIndicatorAnimation::OnEnableAnimation() {
    if (!startAnim) return;
    cycle();
}

void BadgeIndicatorAnimation::cycle() {
    engine::Node& target = badgeIndicator ? badgeIndicator->node() : node();
    // One there-and-back cycle at a time, so that each one ends in OnComplete; the next starts
    // right after, for ever.
    play(engine::Tween::scale(target, {scale, scale}, duration))
        .setDelay(delay)
        .setEase(inType)
        .setPingPong(1)
        .setOnComplete([this] {
            OnComplete();
            if (!isDestroyed()) cycle();
        });
}

}  // namespace orvanel
