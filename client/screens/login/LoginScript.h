#pragma once

#include <memory>
#include <string>

#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"

namespace engine {
class WebRequest;
}

namespace orvanel {

// The login screen "LoginScene": guest sign-in, the privacy page, and at start the country
// guess for a device that has none stored.
class LoginScript : public BaseScreen {
public:
    engine::Node* apple = nullptr;  // sign-in with Apple is not offered: hidden

    static void declare(engine::Fields<LoginScript>& f);

    void awake() override;
    void start() override;
    void update(float dt) override;
    void AfterClose() override {}

    void OpenChangeLoginPopup();
    void send();
    void privacy();

    // The country lookup's reply (any outcome) handled as at start.
    void onCountryReply(const engine::WebRequest& reply);

private:
    engine::Routine guestSignIn();
    bool signingIn_ = false;  // from the tap until the sign-in ended, with or without a player
};

}  // namespace orvanel
