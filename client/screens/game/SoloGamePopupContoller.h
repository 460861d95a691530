#pragma once

#include "client/ui/Popup.h"
#include "engine/core/ComponentRegistry.h"

namespace orvanel {

// The second-chance popup of a solo game ("popup/SoloGamePopup", "popup/ChristmasGamePopup"):
// watch a reward video to take the first wrong answer back, or decline. Either way the game
// screen hears of it through its AfterClose.
class SoloGamePopupContoller : public Popup {
public:
    static void declare(engine::Fields<SoloGamePopupContoller>& f);

    void start() override;
    void ShowReward();
    void OnCloseButtonPressed();
    // The reward video was watched to the end.
    void SetCallBackAdQuestion();

private:
    bool done_ = false;  // one outcome per popup
};

}  // namespace orvanel
