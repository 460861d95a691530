/*
 * Offers the choice between a solo game and a duel and counts each choice in the settings. The
 * solo choice is passed on to the parent when that is a HomeScreen, while the duel choice opens
 * its scene directly. Both then raise the counter that the home screen compares with its limit at
 * a later start.
 */
#include "client/screens/home/GamesChoicePopup.h"

#include "client/foundation/PrefKeys.h"
#include "client/player/DataProvider.h"
#include "client/screens/home/HomeScreen.h"
#include "client/ui/BaseScreen.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

void GamesChoicePopup::declare(engine::Fields<GamesChoicePopup>& f) {
    f.inherit<Popup>();
    f.component("CategoryImage", &GamesChoicePopup::CategoryImage);
    f.handler("CreateSoloGame", &GamesChoicePopup::CreateSoloGame);
    f.handler("CreateMultiplayerGame", &GamesChoicePopup::CreateMultiplayerGame);
    f.handler("closePopup", &GamesChoicePopup::closePopup);
}

void GamesChoicePopup::start() {
    Popup::start();
    UpdateDaily();
}

// With no daily category the popup keeps the category and picture it has; a category without a
// sprite changes only the record.
void GamesChoicePopup::UpdateDaily() {
    const Category* daily = DataProvider::daily();
    if (!daily) return;
    category = *daily;
    const std::string sprite = "categories/" + category.id.str();
    if (CategoryImage && !category.id.empty() && engine::Resources::exists(sprite, engine::ResourceKind::Sprite))
        CategoryImage->setSprite(engine::SpriteRef{sprite});
}

void GamesChoicePopup::CreateSoloGame() {
    if (auto* home = dynamic_cast<HomeScreen*>(getParent())) home->CreateSoloGame();
    SetIncrementatValuesPopup();
}

void GamesChoicePopup::CreateMultiplayerGame() {
    openScene("ChallengeScene");
    SetIncrementatValuesPopup();
}

// A counter not stored yet reads as 0, so the first choice writes 1.
void GamesChoicePopup::SetIncrementatValuesPopup() {
    engine::Settings::setInt(PrefKeys::home_count, engine::Settings::getInt(PrefKeys::home_count, 0) + 1);
}

void GamesChoicePopup::closePopup() {
    // Fetched before Close, so that nothing is read from the popup afterwards.
    BaseScreen* parent = getParent();
    Close();
    if (parent) parent->AfterClose();
}

}  // namespace orvanel
