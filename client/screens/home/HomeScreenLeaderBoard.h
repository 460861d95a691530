#pragma once

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Text;
}

namespace orvanel {

class AvatarScript;

// One place of the home screen's podium: the player's picture and short name.
class HomeScreenLeaderBoard : public engine::Component {
public:
    AvatarScript* avatar = nullptr;
    engine::Text* userName = nullptr;

    static void declare(engine::Fields<HomeScreenLeaderBoard>& f);
    void SetPlayerINfo(const Player& player);
};

}  // namespace orvanel
