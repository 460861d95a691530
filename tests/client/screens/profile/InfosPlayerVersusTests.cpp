// The header of another player's profile.
#include <gtest/gtest.h>

#include "client/player/CountryManager.h"
#include "client/profile/ProfilHelper.h"
#include "client/screens/profile/AvatarScript.h"
#include "client/screens/profile/InfosPlayerVersusScript.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel {
namespace {

// Wires an InfosPlayerVersusScript by hand to text and image nodes, gives it a player and lets one
// frame fill the header. The country's name comes from the CountryManager in the same scene, so
// that list has to be filled before the step.
TEST(InfosPlayerVersus, ShowsTheOtherPlayersNameLevelCountryAndLastVisit) {
    testing::ClientTestEnv env;
    engine::Scene& s = engine::SceneManager::createScene("ProfilScene");
    auto& countries = s.createRoot("CountryManager").addComponent<CountryManager>();
    Country ghana;
    ghana.country_code = "gh";
    ghana.name = "Ghana";
    // The entry's country_code "gh" equals the player's country_id; that match turns the code into
    // "Ghana", while the flag path "flags/gh" carries the code itself.
    countries.Countries = {ghana};
    engine::Node& header = s.createRoot("Header");
    auto& script = header.addComponent<InfosPlayerVersusScript>();
    auto text = [&](const char* name) { return &header.createChild(name).addComponent<engine::Text>(); };
    script.userName = text("userName");
    script.level = text("level");
    script.lastActive = text("lastActive");
    script.countryName = text("countryName");
    script.country = &header.createChild("country").addComponent<engine::Image>();
    // The player is set after the component is added but before the first step, which is when the
    // header reads it.
    script.Player.identifier = "p2";
    script.Player.name = "Kofi";
    script.Player.level = 12;
    script.Player.country_id = "gh";
    script.Player.last_active = "2026-12-31T10:00:00Z";
    env.app.step(1);
    EXPECT_EQ(script.userName->getText(), "Kofi");
    EXPECT_EQ(script.level->getText(), "Level 12");
    EXPECT_EQ(script.countryName->getText(), "Ghana");
    EXPECT_EQ(script.country->sprite().path, "flags/gh");
    // The expected text goes through the same helper as the header, so the test pins the words
    // around the elapsed time and not the time itself.
    EXPECT_EQ(script.lastActive->getText(),
              "Last seen: " + ProfilHelper::ConvertDateTimeToLastActiveTime("2026-12-31T10:00:00Z") + " ago");
    script.ShowAchievementsScene();
    env.app.step(1);  // the achievements screen is not in this build: nothing else happens
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "ProfilScene");
}

}  // namespace
}  // namespace orvanel
