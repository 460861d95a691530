#pragma once

#include "client/foundation/Records.h"
#include "client/ui/Popup.h"

namespace engine {
class Image;
}

namespace orvanel {

// "popup/GamesChoicePopup": the home screen's Play button asks for a solo game in the category
// of the day or a duel. Each choice counts towards the rate-us prompt ("home_count").
class GamesChoicePopup : public Popup {
public:
    engine::Image* CategoryImage = nullptr;
    Category category;

    static void declare(engine::Fields<GamesChoicePopup>& f);

    void UpdateDaily();
    void CreateSoloGame();
    void CreateMultiplayerGame();
    void SetIncrementatValuesPopup();
    void closePopup();

    void start() override;
};

}  // namespace orvanel
