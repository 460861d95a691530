#pragma once

#include <string>

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class SocialLogin;
}

namespace orvanel {

// Sign-in, account linking and sign-out through the social login, on the screens that offer
// them. The loading popup it opens over the screen closes when the flow ends or is cancelled.
class FacebookScript : public BaseScreen {
public:
    static inline FacebookScript* Instance = nullptr;  // the most recently created

    static void declare(engine::Fields<FacebookScript>& f);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void AfterClose() override {}

    void FacebookLogin();
    void ChangeLogin();
    void ChangeLoginForFriends();
    void FacebookLogout();
    void SetCanvas(engine::Node* canvas) { Canvas = canvas; }

private:
    void link(std::string nextScene);
    void closeLoadPopup();
    // Starts a social flow named `flow` in the log: the social login, with the loading popup up;
    // none without the social login or the player service (a line says so) or while a flow runs.
    engine::SocialLogin* beginSignIn(const char* flow);
    // The flow is over (player or not): the loading popup closes and the buttons work again.
    void endSignIn();
    PopupHandle loadPopup_;
    bool signingIn_ = false;  // a sign-in or an account link is on its way
};

}  // namespace orvanel
