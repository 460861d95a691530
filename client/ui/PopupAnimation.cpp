/*
 * Drives a popup's scale with one tween handle shared by opening and closing. onEnable() grows the
 * node from 0 to 1 and reports through onCompleteCallback; onClose() shrinks it and ends in
 * DestroyMe(), which destroys the whole node.
 */
#include "client/ui/PopupAnimation.h"

#include "engine/core/Node.h"

namespace orvanel {

void PopupAnimation::declare(engine::Fields<PopupAnimation>& f) {
    f.event("onCompleteCallback", &PopupAnimation::onCompleteCallback);
    f.value("inType", &PopupAnimation::inType);
    f.value("outType", &PopupAnimation::outType);
    f.value("duration", &PopupAnimation::duration);
    f.value("delay", &PopupAnimation::delay);
    f.handler("onClose", &PopupAnimation::onClose);
    f.handler("DestroyMe", &PopupAnimation::DestroyMe);
}

void PopupAnimation::onEnable() {
    // Enabling again restarts from zero, so an earlier tween must not go on changing the scale.
    tween_.kill();
    rect().setLocalScale({0.f, 0.f});
    tween_ = engine::Tween::scale(node(), {1.f, 1.f}, duration).setDelay(delay).setEase(inType).setOnComplete([this] {
        onComplete();
    });
}

void PopupAnimation::onComplete() {
    if (onCompleteCallback.hasListeners()) onCompleteCallback.invoke();
}

void PopupAnimation::onClose() {
    // Closing during the opening drops that tween, which would otherwise work against this one.
    tween_.kill();
    tween_ = engine::Tween::scale(node(), {0.f, 0.f}, duration).setEase(outType).setOnComplete([this] { DestroyMe(); });
}

void PopupAnimation::DestroyMe() { node().destroy(); }

}  // namespace orvanel
