/*
 * Runs the two screens from which a solo game starts. Both play their ripples on entry and hand
 * the chosen category to GameManager, together with a node for it to work under. The daily screen
 * takes its category from DataProvider and refreshes the remaining time about once a second; the
 * Christmas screen has a fixed category and needs neither.
 */
#include "client/screens/game/StartSoloGameController.h"

#include "client/game/GameManager.h"
#include "client/localization/Localization.h"
#include "client/player/CategoryManager.h"
#include "client/player/DataProvider.h"
#include "client/screens/game/ScreenAnimations.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// Each ripple node has its own state name, so the order of the arguments matters.
void playRipples(engine::Node* first, engine::Node* second) {
    playAnimation(first, "Ripple1");
    playAnimation(second, "Ripple2");
}

}  // namespace

void StartSoloGameController::declare(engine::Fields<StartSoloGameController>& f) {
    f.inherit<BaseScreen>();
    f.component("categoryText", &StartSoloGameController::categoryText);
    f.component("CategoryImage", &StartSoloGameController::CategoryImage);
    f.component("categoryRemainingTime", &StartSoloGameController::categoryRemainingTime);
    f.node("Ripple_1", &StartSoloGameController::Ripple_1);
    f.node("Ripple_2", &StartSoloGameController::Ripple_2);
    f.handler("PlaySoloGame", &StartSoloGameController::PlaySoloGame);
    f.handler("Close", &StartSoloGameController::Close);
}

void StartSoloGameController::start() {
    playRipples(Ripple_1, Ripple_2);
    const Category* category = DataProvider::daily();
    // The ripples already play at this point; only the category's picture and name are left as the
    // layout has them.
    if (!category) {
        engine::Log::info("StartSoloScene: no category of the day yet");
        return;
    }
    if (CategoryImage) {
        // The picture is found by the category's id, not its displayed name: the id geography
        // gives categories/geography.
        CategoryImage->setSprite(engine::SpriteRef{"categories/" + category->id.str()});
        CategoryImage->setColor(engine::Color::white());  // hidden until there is art to show
    }
    if (categoryText) categoryText->setText(category->name.str());
}

// Adds up frame times and refreshes once they reach a second. At 0.99, a frame of 0.02 gives 1.01:
// the text is refreshed and the count restarts from 0, dropping the extra 0.01. The first text
// therefore comes about a second after the screen opens.
void StartSoloGameController::update(float dt) {
    accTime += dt;
    if (accTime < 1.f) return;
    // Reset before the checks below, so a missing CategoryManager is looked for again a second
    // later, not on every frame.
    accTime = 0.f;
    if (!categoryRemainingTime || !CategoryManager::Instance) return;
    categoryRemainingTime->setText(CGLocalization::text(1335) + " " + CategoryManager::Instance->UpdateCountdown());
}

void StartSoloGameController::PlaySoloGame() {
    // Looked up again at the press, so a category that arrived after start() can still be played.
    const Category* category = DataProvider::daily();
    if (!category || !GameManager::Instance) {
        engine::Log::info("StartSoloScene: no category of the day to play");
        return;
    }
    // When no Canvas is bound, this controller's own node takes its place.
    GameManager::Instance->CreateSoloGame(category->id.str(), Canvas ? Canvas : &node());
}

void StartSoloGameController::Close() { openScene("HomeScene"); }

void StartChristmasGameController::declare(engine::Fields<StartChristmasGameController>& f) {
    f.inherit<BaseScreen>();
    f.node("Ripple_1", &StartChristmasGameController::Ripple_1);
    f.node("Ripple_2", &StartChristmasGameController::Ripple_2);
    f.handler("PlayChristmasGame", &StartChristmasGameController::PlayChristmasGame);
    f.handler("Close", &StartChristmasGameController::Close);
}

void StartChristmasGameController::start() { playRipples(Ripple_1, Ripple_2); }

void StartChristmasGameController::PlayChristmasGame() {
    // Needs no category of the day, so a missing GameManager is the only case in which the press
    // does nothing.
    if (GameManager::Instance) GameManager::Instance->CreateSoloGame("christmas", Canvas ? Canvas : &node());
}

void StartChristmasGameController::Close() { openScene("HomeScene"); }

}  // namespace orvanel
