/*
 * Fills the header of a player's profile once, in start(), from the Player record, and opens the
 * achievements scene on request. Later changes to Player do not reach the labels. Each widget is
 * optional: one the layout does not bind is skipped.
 */
#include "client/screens/profile/InfosPlayerVersusScript.h"

#include "client/localization/Localization.h"
#include "client/player/CountryManager.h"
#include "client/profile/ProfilHelper.h"
#include "client/screens/profile/AvatarScript.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

void InfosPlayerVersusScript::declare(engine::Fields<InfosPlayerVersusScript>& f) {
    f.component("userName", &InfosPlayerVersusScript::userName);
    f.component("level", &InfosPlayerVersusScript::level);
    f.component("lastActive", &InfosPlayerVersusScript::lastActive);
    f.component("countryName", &InfosPlayerVersusScript::countryName);
    f.node("avatar", &InfosPlayerVersusScript::avatar);
    f.component("country", &InfosPlayerVersusScript::country);
    f.handler("ShowAchievementsScene", &InfosPlayerVersusScript::ShowAchievementsScene);
}

void InfosPlayerVersusScript::start() {
    if (userName) userName->setText(Player.name.str());
    if (level) level->setText(CGLocalization::text(1232) + " " + std::to_string(Player.level));
    // The picture has its own script somewhere below this node; it receives a copy of the record
    // and fetches the image itself.
    if (avatar)
        if (auto* picture = avatar->getComponentInChildren<AvatarScript>(true)) picture->LoadImage(Player);
    // The country id is used unchanged as the sprite name, so "fr" gives "flags/fr".
    if (country) country->setSprite(engine::SpriteRef{"flags/" + Player.country_id.str()});
    if (countryName && CountryManager::Instance)
        countryName->setText(CountryManager::Instance->GetCountryNameById(Player.country_id.str()));
    // The first two texts are joined without a space between them, so any gap there has to come
    // from the localized strings.
    if (lastActive)
        lastActive->setText(CGLocalization::text(1252) + CGLocalization::text(1317) + " " +
                            ProfilHelper::ConvertDateTimeToLastActiveTime(Player.last_active.str()) + " " +
                            CGLocalization::text(1316));
}

// Loaded additively, so the profile stays loaded underneath.
void InfosPlayerVersusScript::ShowAchievementsScene() {
    engine::SceneManager::load("AchievementsScene", engine::LoadMode::Additive);
}

}  // namespace orvanel
