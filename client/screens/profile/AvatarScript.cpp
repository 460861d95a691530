/*
 * Shows a player's picture and opens that player's profile on a tap. LoadImage copies the record
 * and starts at most one fetch, tracked in fetch_; Onclick hands the copied record to ProfilHelper
 * before it loads the profile scene.
 */
#include "client/screens/profile/AvatarScript.h"

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/NetworkManager.h"
#include "client/player/PlayerManager.h"
#include "client/profile/ProfilHelper.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

void AvatarScript::declare(engine::Fields<AvatarScript>& f) {
    f.component("AvatarImage", &AvatarScript::AvatarImage);
    f.handler("Onclick", &AvatarScript::Onclick);
}

void AvatarScript::LoadImage(const Player& p) {
    player = p;
    // Only the last picture asked for may land, whatever order the replies come in.
    if (fetch_) stopRoutine(fetch_);
    fetch_ = {};
    // Without a picture address the sprite shown so far stays, but the record is already replaced,
    // so a tap opens the new player.
    if (!p.picture.has() || p.picture.empty()) return;
    fetch_ = startRoutine(NetworkManager::ImageRequest(
        p.picture.str(), [this, url = p.picture.str()](const engine::WebRequest& r, const engine::SpritePtr& picture) {
            // The fetch has answered; clearing the handle keeps a later LoadImage from stopping a
            // routine that is already done.
            fetch_ = {};
            if (!picture) {
                engine::Log::error("avatar picture {}: {} {}", url, r.status(), r.error());
                return;
            }
            if (AvatarImage) AvatarImage->setSprite(picture);
        }));
}

void AvatarScript::update(float) {
    const Player* me = PlayerManager::signedIn();
    // The test for an empty identifier keeps a card that was not filled yet from matching a
    // signed-in record whose identifier is also empty.
    if (me && !player.identifier.empty() && player.identifier == me->identifier) player = *me;
}

void AvatarScript::Onclick() {
    ProfilHelper::openedProfil = player;
    if (!engine::SceneManager::isRegistered(kProfileScene)) {
        engine::Log::error("AvatarScript: screen \"{}\" is not registered; the profile of {} cannot open",
                           kProfileScene, player.identifier.str());
        return;
    }
    engine::SceneManager::load(kProfileScene, engine::LoadMode::Additive);
    FirebaseManager::OpenProfil();
}

}  // namespace orvanel
