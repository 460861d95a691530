#pragma once

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// "StartSoloScene": the category of the day with the time it has left, and the button that starts
// a solo game in it (or opens the out-of-lives popup over this screen).
class StartSoloGameController : public BaseScreen {
public:
    engine::Text* categoryText = nullptr;
    engine::Image* CategoryImage = nullptr;
    engine::Text* categoryRemainingTime = nullptr;
    float accTime = 0.f;  // since the last refresh of the remaining time
    engine::Node* Ripple_1 = nullptr;
    engine::Node* Ripple_2 = nullptr;

    static void declare(engine::Fields<StartSoloGameController>& f);

    void start() override;
    void update(float dt) override;
    void AfterClose() override {}  // not supported: no popup of this screen calls it

    void PlaySoloGame();
    void Close();
};

// The Christmas start screen ("StartChristmasScene"): a game of the seasonal category, which
// needs no life.
class StartChristmasGameController : public BaseScreen {
public:
    engine::Node* Ripple_1 = nullptr;
    engine::Node* Ripple_2 = nullptr;

    static void declare(engine::Fields<StartChristmasGameController>& f);

    void start() override;
    void AfterClose() override {}

    void PlayChristmasGame();
    void Close();
};

}  // namespace orvanel
