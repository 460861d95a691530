#pragma once

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"

namespace engine {
class Slider;
}

namespace orvanel {

struct Player;

// The loading screen "PlayerInfoScene": signs the stored player in again, loads the reference
// data, sends the device record and opens the home screen; without a player, the login screen.
class PlayerInfosLoadingScript : public BaseScreen {
public:
    engine::Slider* chronoSlider = nullptr;
    float accTime = 0.f;
    float time = 0.f;
    float timeRemaining = 0.f;
    bool countdownRunning = true;
    float duration = 8.f;

    static void declare(engine::Fields<PlayerInfosLoadingScript>& f);

    void start() override;
    void update(float dt) override;
    void AfterClose() override {}

private:
    engine::Routine loadingSequence();
    void afterDaily();
    void afterDevice(const orvanel::Player& player);
};

}  // namespace orvanel
