/*
 * Runs the social sign-in, account-link and sign-out flows. A flow starts in beginSignIn, which
 * raises signingIn_ and the loading popup, goes through the SDK's login dialog, then the player
 * service, and ends in endSignIn before the next scene opens. Sign-in and linking share those two
 * helpers, so a new exit path must also reach endSignIn, or signingIn_ stays true and later taps
 * are refused. The flows differ in when the access token is stored: before the player call for a
 * sign-in, after its success for a link.
 */
#include "client/screens/login/FacebookScript.h"

#include <vector>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/AccessToken.h"
#include "client/foundation/NetworkManager.h"
#include "client/player/PlayerManager.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/OpenScene.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/services/SocialLogin.h"

namespace orvanel {

namespace {

// The list is built on the first call and shared afterwards, so sign-in and linking ask for the
// same permissions.
const std::vector<std::string>& readPermissions() {
    static const std::vector<std::string> permissions{"public_profile", "email", "user_friends"};
    return permissions;
}

}  // namespace

void FacebookScript::declare(engine::Fields<FacebookScript>& f) {
    f.inherit<BaseScreen>();
    f.handler("FacebookLogin", &FacebookScript::FacebookLogin);
    f.handler("ChangeLogin", &FacebookScript::ChangeLogin);
    f.handler("ChangeLoginForFriends", &FacebookScript::ChangeLoginForFriends);
    f.handler("FacebookLogout", &FacebookScript::FacebookLogout);
}

// Makes this the current instance and brings the SDK up. An SDK that is already initialised is
// just activated again and gets no second init. The second handler given to init stops game time
// (scale 0) while the SDK covers the game and then sets the scale to 1, whatever it was before.
void FacebookScript::awake() {
    BaseScreen::awake();
    Instance = this;
    engine::SocialLogin* sdk = engine::SocialLogin::instance();
    if (!sdk) {
        // A layout drawn on its own (previews, layout checks) runs without outside services.
        engine::Log::info("FacebookScript: no social login service");
        return;
    }
    if (sdk->isInitialized()) {
        sdk->activateApp();
        return;
    }
    // Neither handler touches this screen: the SDK may answer after it closed.
    sdk->init(
        [](bool initialized) {
            // The service is looked up again because the answer may come much later than the call.
            engine::SocialLogin* s = engine::SocialLogin::instance();
            if (initialized && s) s->activateApp();
            else engine::Log::error("Couldn't initialize");
        },
        [](bool covered) { engine::Time::setTimeScale(covered ? 0.f : 1.f); });
}

void FacebookScript::start() {
    engine::SocialLogin* sdk = engine::SocialLogin::instance();
    if (sdk && sdk->isInitialized()) sdk->setAutoLogAppEventsEnabled(!NetworkManager::TEST_MODE);
}

void FacebookScript::onDestroy() {
    // A newer screen may have taken over Instance before this one is destroyed; the comparison
    // keeps that newer pointer in place.
    if (Instance == this) Instance = nullptr;
}

void FacebookScript::closeLoadPopup() {
    // Close also works on an empty handle, and on a popup whose layout is still loading: that one
    // is cancelled before it is placed. So a flow that ends very quickly leaves no popup behind.
    loadPopup_.Close();
    loadPopup_ = {};
}

void FacebookScript::endSignIn() {
    closeLoadPopup();
    signingIn_ = false;
}

engine::SocialLogin* FacebookScript::beginSignIn(const char* flow) {
    engine::SocialLogin* sdk = engine::SocialLogin::instance();
    // Tested before signingIn_ is raised, so a refused start leaves the flag down and a later tap
    // can try again.
    if (!sdk || !PlayerManager::Instance) {
        engine::Log::info("{}: no social login or player service", flow);
        return nullptr;
    }
    // One flow at a time, until it ended with or without a player.
    if (signingIn_) return nullptr;
    signingIn_ = true;
    // Whatever popup the handle still refers to is closed before the handle is overwritten by the
    // new one.
    closeLoadPopup();
    loadPopup_ = OpenPopup<LoadPopup>("popup/LoadPopup");
    return sdk;
}

void FacebookScript::FacebookLogin() {
    engine::SocialLogin* sdk = beginSignIn("FacebookLogin");
    if (!sdk) return;
    // Handed as the last argument to both player calls below, so a failure in either one ends the
    // flow in the same way.
    auto ended = guarded(this, [this] { endSignIn(); });
    sdk->logInWithReadPermissions(
        readPermissions(), guarded(this, [this, ended](const engine::SocialLoginResult& result) {
            engine::SocialLogin* s = engine::SocialLogin::instance();
            if (!result.signedIn || !s) {
                engine::Log::info("User cancelled login");
                endSignIn();
                return;
            }
            const auto token = s->currentAccessToken();
            // PlayerManager::FacebookLogin is not passed the token, so it has to be stored before
            // that call. A missing token is stored as an empty string, which replaces any earlier
            // one and is caught by the next test.
            AccessToken::set(token ? token->token : std::string());
            // No token to sign in with: the flow ends here, and the loading popup with it.
            if (AccessToken::get().empty()) {
                endSignIn();
                return;
            }
            PlayerManager::Instance->FacebookLogin(guarded(this,
                                                           [this, ended](const Player&) {
                                                               // The callback is empty: the flow goes on without
                                                               // waiting for the device update. It does wait for
                                                               // UpdateCountry, whose success opens the next scene.
                                                               PlayerManager::Instance->UpdateDevice({});
                                                               FirebaseManager::LogLoginFacebook();
                                                               PlayerManager::Instance->UpdateCountry(
                                                                   guarded(this,
                                                                           [this](const Player&) {
                                                                               endSignIn();
                                                                               openScene("PlayerInfoScene");
                                                                           }),
                                                                   ended);
                                                           }),
                                                   ended);
        }));
}

void FacebookScript::ChangeLogin() { link("HomeScene"); }

void FacebookScript::ChangeLoginForFriends() { link("ChallengeScene"); }

// Links the social account to the player and then opens nextScene, the one thing in which the two
// public handlers differ. The name is captured by value because the callbacks run after this
// method has returned.
void FacebookScript::link(std::string nextScene) {
    engine::SocialLogin* sdk = beginSignIn("ChangeLogin");
    if (!sdk) return;
    sdk->logInWithReadPermissions(
        readPermissions(), guarded(this, [this, nextScene](const engine::SocialLoginResult& result) {
            engine::SocialLogin* s = engine::SocialLogin::instance();
            const auto token = s ? s->currentAccessToken() : std::nullopt;
            if (!result.signedIn || !token) {
                engine::Log::info("User cancelled login");
                endSignIn();
                return;
            }
            const std::string socialToken = token->token;
            // The new token travels as an argument and replaces the stored one on success, so a
            // cancelled or failed link leaves the previous token in use.
            PlayerManager::Instance->changeLoginType(guarded(this,
                                                             [this, nextScene, socialToken](const Player&) {
                                                                 AccessToken::set(socialToken);
                                                                 FirebaseManager::LogLoginFacebook();
                                                                 PlayerManager::Instance->UpdateDevice({});
                                                                 endSignIn();
                                                                 openScene(nextScene);
                                                             }),
                                                     socialToken, guarded(this, [this] { endSignIn(); }));
        }));
}

// Drops the SDK session, the stored token and the player record, then returns to the login scene.
// A missing social login or player service skips its own step and does not stop the rest.
void FacebookScript::FacebookLogout() {
    if (engine::SocialLogin* sdk = engine::SocialLogin::instance()) sdk->logOut();
    FirebaseManager::LogLogOut();
    AccessToken::clear();
    if (PlayerManager::Instance) PlayerManager::Instance->Player.reset();
    openScene("LoginScene");
}

}  // namespace orvanel
