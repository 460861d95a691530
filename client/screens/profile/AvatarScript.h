#pragma once

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
}

namespace orvanel {

// A player's picture, fetched from the player's picture URL each time it is filled (no cache);
// a tap opens that player's profile on top of the current screen.
class AvatarScript : public engine::Component {
public:
    engine::Image* AvatarImage = nullptr;  // keeps its template picture until one arrives
    Player player;                         // the player last loaded

    static constexpr const char* kProfileScene = "ProfilScene";

    static void declare(engine::Fields<AvatarScript>& f);

    void LoadImage(const Player& p);
    void Onclick();

    // The signed-in player's own picture follows the player service's current record, so that
    // a tap after a name change opens the up-to-date profile.
    void update(float dt) override;

private:
    engine::RoutineHandle fetch_;
};

}  // namespace orvanel
