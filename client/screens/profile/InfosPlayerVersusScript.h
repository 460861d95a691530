#pragma once

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// The header of another player's profile: name, level, when last seen, country and picture. The
// profile screen sets Player before the header starts.
class InfosPlayerVersusScript : public engine::Component {
public:
    orvanel::Player Player;
    engine::Text* userName = nullptr;
    engine::Text* level = nullptr;
    engine::Text* lastActive = nullptr;
    engine::Text* countryName = nullptr;
    engine::Node* avatar = nullptr;  // carries the AvatarScript
    engine::Image* country = nullptr;

    static void declare(engine::Fields<InfosPlayerVersusScript>& f);
    void start() override;
    void ShowAchievementsScene();
};

}  // namespace orvanel
