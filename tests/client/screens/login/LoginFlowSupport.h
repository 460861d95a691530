/*
 * Gives login tests a running client whose outside world is scripted: HTTP replies come from
 * env.transport, and the social login keeps the caller's callback until the test calls answer().
 * The fixture installs that login, resets the static ad counters, creates the services and runs a
 * frame. A test then stores preferences and replies, opens a scene by name and steps frames until
 * a condition holds. The previous social login is put back when the fixture goes away.
 */
#pragma once

// The login and loading screens on a fresh device: the long-lived services made once in a boot
// scene (they move to the persistent scene), the game's two screen layouts, a recording
// analytics service and a social login that answers as the test says.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/economy/IronSourceService.h"
#include "client/foundation/NetworkManager.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/screens/login/FacebookScript.h"
#include "client/screens/login/LoginScript.h"
#include "client/screens/login/PlayerInfosLoadingScript.h"
#include "client/ui/FlatButton.h"
#include "client/ui/LoadPopup.h"
#include "client/ui/PopupAnimation.h"
#include "client/ui/SafeArea.h"
#include "client/ui/TableText.h"
#include "engine/core/SceneManager.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/Widgets.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel::testing {

// Signs in (or not) on the next frame, as the real SDK answers later than the call.
class ScriptedSocialLogin final : public engine::SocialLogin {
public:
    // Read when answer() runs, not when the sign-in starts, so a test may set it while the sign-in
    // is waiting.
    std::optional<engine::SocialAccessToken> nextSession;  // none: the player cancels
    int logIns = 0;
    int logOuts = 0;
    int activations = 0;

    // Answers at once, inside the call. The second callback is accepted but not used.
    void init(std::function<void(bool)> done, std::function<void(bool)> = {}) override {
        initialized_ = true;
        if (done) done(true);
    }
    bool isInitialized() const override { return initialized_; }
    void logInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const engine::SocialLoginResult&)> done) override {
        ++logIns;
        asked = std::move(permissions);
        // Holds one callback. A second sign-in before answer() replaces the first, whose caller
        // then never hears back, so tests compare logIns to notice an extra start.
        pending_ = std::move(done);
    }
    // Delivers the answer to the last sign-in.
    void answer() {
        if (!pending_) return;
        // The callback is moved out and the slot emptied before it runs, because it may start a
        // new sign-in. Emptying the slot afterwards would throw that new callback away.
        auto done = std::move(pending_);
        pending_ = nullptr;
        engine::SocialLoginResult result;
        // Stored before the callback runs, so isLoggedIn() and currentAccessToken() already agree
        // with the result inside it. A cancelled answer also ends any earlier session.
        session_ = nextSession;
        result.signedIn = session_.has_value();
        result.cancelled = !result.signedIn;
        done(result);
    }
    bool isLoggedIn() const override { return session_.has_value(); }
    std::optional<engine::SocialAccessToken> currentAccessToken() const override { return session_; }
    void logOut() override {
        ++logOuts;
        // nextSession is left as it is, so a later answer() can sign the same account in again.
        session_.reset();
    }
    void activateApp() override { ++activations; }
    void setAutoLogAppEventsEnabled(bool enabled) override { autoLog_ = enabled; }
    bool autoLogAppEventsEnabled() const override { return autoLog_; }

    // Permissions of the latest sign-in, in the order the caller gave them.
    std::vector<std::string> asked;

private:
    bool initialized_ = false;
    bool autoLog_ = false;
    std::optional<engine::SocialAccessToken> session_;
    std::function<void(const engine::SocialLoginResult&)> pending_;
};

// Builds a player reply. A null country leaves out the country_id key altogether, and remove_ads
// appears only when true, so tests can cover absent fields. The arguments go in unescaped and must
// not contain quotes.
inline std::string playerJson(const char* id, const char* country, bool removeAds = false) {
    std::string json = R"({"identifier":")" + std::string(id) + R"(","name":"Guest#12","first_name":"Guest")";
    if (country) json += R"(,"country_id":")" + std::string(country) + "\"";
    if (removeAds) json += R"(,"remove_ads":true)";
    return json + "}";
}

inline constexpr const char* dailyJson = R"({"id":"history","name":"History","end_daily_date":"2026-12-24T00:00:00Z"})";

struct LoginFlowFixture : ::testing::Test {
    // Declared first, so it is built before the other members and destroyed after them.
    ClientTestEnv env;
    engine::RecordingAnalytics::Installed analytics;
    std::shared_ptr<ScriptedSocialLogin> social = std::make_shared<ScriptedSocialLogin>();
    // The login that was installed before this fixture, kept for the destructor.
    std::shared_ptr<engine::SocialLogin> previousSocial;

    LoginFlowFixture() {
        previousSocial = engine::SocialLogin::setInstance(social);
        engine::SceneManager::registerLayoutScene("LoginScene", "scenes/LoginScene");
        engine::SceneManager::registerLayoutScene("PlayerInfoScene", "scenes/PlayerInfoScene");
        // Static values that survive from test to test. Without the reset, a test that turns ads
        // off would change the start of the next one.
        AdsServiceController::removeAddEnabled = 0;
        AdsServiceController::number_of_refresh = 0;
        engine::Scene& boot = engine::SceneManager::createScene("Boot");
        engine::Node& services = boot.createRoot("Services");
        services.createChild("PlayerManager").addComponent<PlayerManager>();
        services.createChild("DataProvider").addComponent<DataProvider>();
        services.createChild("CountryManager").addComponent<CountryManager>();
        services.createChild("CategoryManager").addComponent<CategoryManager>();
        services.createChild("FirebaseManager").addComponent<FirebaseManager>();
        services.createChild("AdsServiceController").addComponent<AdsServiceController>();
        // One frame with the services in place, so they have run before a test opens a screen.
        env.app.step(1);
    }
    ~LoginFlowFixture() override { engine::SocialLogin::setInstance(previousSocial); }

    // Loads the scene and runs two frames. Requests the screen sends at its start may go out here,
    // so their replies have to be set beforehand.
    void open(const char* scene) {
        engine::SceneManager::load(scene);
        env.app.step(2);
    }
    std::string scene() const { return engine::SceneManager::activeSceneName(); }
    bool logged(std::string_view name) const {
        for (const auto& n : analytics->names())
            if (n == name) return true;
        return false;
    }
    // Runs frames until `what` holds; the loading screen's 3 s wait is simulated time.
    bool until(const std::function<bool()>& what, int frames = 900) { return env.app.stepUntil(what, frames); }
};

}  // namespace orvanel::testing
