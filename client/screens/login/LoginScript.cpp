/*
 * Handles the guest sign-in and the first country guess. On start, a device without a stored
 * country asks the player service for one, and the reply is written to the settings. A tap runs
 * guestSignIn, which waits for the analytics app-instance id, uses it as the access token and
 * sends it with the stored country to GuestLogin. The lookup and the sign-in run independently and
 * meet only in the country_code setting.
 */
#include "client/screens/login/LoginScript.h"

#include <algorithm>
#include <cctype>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/AccessToken.h"
#include "client/foundation/ClientConfig.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Reply.h"
#include "client/player/PlayerManager.h"
#include "client/ui/OpenScene.h"
#include "engine/core/App.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/services/Analytics.h"
#include "engine/services/ServiceTask.h"

namespace orvanel {

void LoginScript::declare(engine::Fields<LoginScript>& f) {
    f.inherit<BaseScreen>();
    f.node("apple", &LoginScript::apple);
    f.handler("OpenChangeLoginPopup", &LoginScript::OpenChangeLoginPopup);
    f.handler("privacy", &LoginScript::privacy);
}

void LoginScript::awake() {
    BaseScreen::awake();
    if (apple) apple->setActive(false);
}

void LoginScript::start() {
    // Any stored value ends the matter, including the "global" that onCountryReply writes when the
    // reply names no country.
    if (!engine::Settings::getString(PrefKeys::country_code).empty()) return;
    if (!PlayerManager::Instance) {
        engine::Log::info("LoginScript: no player service; no country lookup");
        return;
    }
    // Started on this screen: the lookup dies with it.
    startRoutine(
        PlayerManager::Instance->GetCountryRequest([this](const engine::WebRequest& r) { onCountryReply(r); }));
}

void LoginScript::onCountryReply(const engine::WebRequest& r) {
    // Failed or unreadable is no answer: nothing is stored, so the next start asks again.
    auto reply = Reply::read<CountryLoginResponse>("country_by_ip", r);
    if (!reply) return;
    if (!reply->countryCode.empty()) {
        std::string code = reply->countryCode.str();
        // Codes are stored in lower case, so "FR" becomes "fr". The lambda takes unsigned char
        // because std::tolower is undefined for negative values other than EOF, which a plain char
        // can hold.
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        engine::Settings::setString(PrefKeys::country_code, code);
    } else {
        // A readable reply without a country is still an answer. Storing a non-empty value keeps
        // the next start from asking again.
        engine::Settings::setString(PrefKeys::country_code, "global");
        FirebaseManager::LogCountryError();
    }
}

void LoginScript::update(float) {
    // Back quits the app on Android; on other platforms the key press is ignored here.
    if (engine::Input::backPressed() && engine::Device::platform() == engine::PlatformKind::Android) {
        if (engine::App* app = engine::App::current()) app->requestQuit(0);
    }
}

void LoginScript::OpenChangeLoginPopup() { send(); }

void LoginScript::send() {
    // One sign-in at a time: a tap while the app-instance id or the guest sign-in is on its way
    // would send a second account request.
    if (signingIn_) return;
    startRoutine(guestSignIn());
}

engine::Routine LoginScript::guestSignIn() {
    engine::Analytics* analytics = engine::Analytics::instance();
    if (!analytics || !PlayerManager::Instance) {
        engine::Log::info("LoginScript: no analytics or player service; no guest sign-in");
        co_return;
    }
    // Raised before the first co_await, so send() turns away taps during the whole wait. Each way
    // out after this point has to lower it again.
    signingIn_ = true;
    auto task = analytics->requestAppInstanceId();
    co_await task->operation();
    // The order matters: result() is read only once the task is known to be neither canceled nor
    // faulted. An empty id counts as a failure too, since it would serve as the access token.
    if (task->isCanceled() || task->isFaulted() || task->result().empty()) {
        engine::Log::info("app instance id: {}", task->isCanceled() ? "canceled" : "failed");
        signingIn_ = false;
        co_return;
    }
    const std::string id = task->result();
    GuestRequest request;
    // May be empty if the country lookup has not answered yet; the sign-in does not wait for it.
    request.country_id = engine::Settings::getString(PrefKeys::country_code);
    request.firebase_token = id;
    // GuestLogin gets no token argument beside the request, so the token is in place before the
    // call.
    AccessToken::set(id);
    // The button comes back when the call ended: after an error reply the screen stays as it
    // is and may be tapped again.
    PlayerManager::Instance->GuestLogin(guarded(this,
                                                [this, id](const Player&) {
                                                    signingIn_ = false;
                                                    FirebaseManager::LogLoginAvatar();
                                                    AccessToken::set(id);
                                                    openScene("PlayerInfoScene");
                                                }),
                                        request, guarded(this, [this] { signingIn_ = false; }));
}

void LoginScript::privacy() {
    // An empty address means no page is configured, and the tap then just leaves a log line.
    const std::string& url = ClientConfig::get().privacy_policy_url;
    if (url.empty()) {
        engine::Log::info("privacy: no privacy-policy page configured");
        return;
    }
    engine::Device::openUrl(url);
}

}  // namespace orvanel
