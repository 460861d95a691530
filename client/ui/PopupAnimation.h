#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"

namespace orvanel {

// Scales a popup root in from nothing each time it becomes active; onClose() scales it out and
// destroys it.
class PopupAnimation : public engine::Component {
public:
    engine::Event<> onCompleteCallback;
    engine::Ease inType = engine::Ease::OutBack;
    engine::Ease outType = engine::Ease::InBack;
    float duration = 0.25f;
    float delay = 0.f;

    static void declare(engine::Fields<PopupAnimation>& f);

    void onEnable() override;
    void onDestroy() override { tween_.kill(); }
    void onComplete();
    void onClose();
    void DestroyMe();

private:
    engine::TweenHandle tween_;
};

}  // namespace orvanel
