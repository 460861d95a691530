/*
 * Drives the login and loading screens and checks what they leave behind: requests sent, stored
 * preferences, analytics events and the scene that is open. The tests go from the country guess
 * through guest and social sign-in, linking and sign-out to the loading sequence. Most store a
 * country code first, which keeps the country lookup out of the way. Slow replies are made with
 * delayed polls and waits by stepping simulated frames, so a test can act while a call is still
 * running.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/foundation/AccessToken.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Wire.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "tests/client/screens/login/LoginFlowSupport.h"

namespace {

using namespace orvanel;
using orvanel::testing::LoginFlowFixture;
using orvanel::testing::playerJson;

// The double slash is part of the address the client asks for. The same text scripts the reply and
// looks up the requests.
constexpr const char* countryUrl = "https://game.test//country_by_ip/";

// ---- the country guess on the login screen ----

struct CountryCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    long status;
    const char* body;
    const char* stored;  // "country_code" afterwards
    bool errorEvent;
};

// The shared fixture derives from the plain test base, so the parameter support is mixed in here.
class CountryGuess : public LoginFlowFixture, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CountryGuess, FirstStartAsksOnceAndStoresTheAnswer) {
    const CountryCase& c = GetParam();
    env.transport.reply("GET", countryUrl, c.status, c.body);
    open("LoginScene");
    env.app.stepUntilIdle();
    EXPECT_EQ(env.transport.requestsTo(countryUrl).size(), 1u);
    EXPECT_EQ(env.transport.requestsTo(countryUrl).front()->headers.size(), 0u) << "the lookup identifies nobody";
    // The code is stored in lower case: the reply "SN" ends up as "sn".
    EXPECT_EQ(engine::Settings::getString(PrefKeys::country_code), c.stored);
    EXPECT_EQ(logged("country_error_load"), c.errorEvent);
    // Thirty more frames, to catch a lookup that is repeated on every frame or after a failure.
    env.app.step(30);
    EXPECT_EQ(env.transport.requestsTo(countryUrl).size(), 1u) << "asked once";
}

// A reply that can be read but has no usable code stores "global" and logs country_error_load. An
// HTTP error or a body that is not JSON does not reach that fallback and logs no such event.
INSTANTIATE_TEST_SUITE_P(Replies, CountryGuess,
                         ::testing::Values(CountryCase{"Code", 200, R"({"countryCode":"SN","continent":"AF"})", "sn",
                                                       false},
                                           CountryCase{"EmptyCode", 200, R"({"countryCode":""})", "global", true},
                                           CountryCase{"NoCode", 200, R"({"city":"Dakar"})", "global", true},
                                           CountryCase{"HttpError", 500, R"({"error":"down"})", "", false},
                                           CountryCase{"Unreadable", 200, "not json", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the first start: a stored code is neither looked up again nor overwritten.
TEST_F(LoginFlowFixture, StoredCountrySkipsTheLookup) {
    engine::Settings::setString(PrefKeys::country_code, "ci");
    open("LoginScene");
    env.app.stepUntilIdle();
    EXPECT_TRUE(env.transport.requestsTo(countryUrl).empty());
    EXPECT_EQ(engine::Settings::getString(PrefKeys::country_code), "ci");
}

TEST_F(LoginFlowFixture, AppleSignInIsNotOffered) {
    engine::Settings::setString(PrefKeys::country_code, "ci");
    open("LoginScene");
    EXPECT_FALSE(env.app.exists("AppleLogin"));
    // The guest button shows that the layout really loaded, so the missing Apple button is not
    // just the sign of an empty screen.
    EXPECT_TRUE(env.app.isVisible(env.app.find("OpenChangeLoginPopup")));
}

// ---- guest sign-in ----

TEST_F(LoginFlowFixture, GuestSignInUsesTheInstanceIdAndOpensTheLoadingScreen) {
    engine::Settings::setString(PrefKeys::country_code, "sn");
    env.transport.reply("POST", "guest/login", 200, playerJson("p-1", "sn"));
    open("LoginScene");
    env.app.tap("OpenChangeLoginPopup");
    ASSERT_TRUE(until([&] { return scene() == "PlayerInfoScene"; }));
    const auto sent = env.transport.requestsTo("guest/login");
    ASSERT_EQ(sent.size(), 1u);
    // The body is parsed back into the request type, so the checks do not depend on key order or
    // spacing.
    auto request = Wire::read<GuestRequest>(sent.front()->body);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->country_id, "sn");
    EXPECT_EQ(request->firebase_token, "test-instance");
    EXPECT_TRUE(request->name.empty());
    EXPECT_TRUE(request->avatar_id.empty());
    // The sign-in request itself already carries the instance id as its token. Storing the token
    // only after the reply would break this check while the next one still passed.
    EXPECT_EQ(sent.front()->header("access_token"), "test-instance") << "stored before the request";
    EXPECT_EQ(AccessToken::get(), "test-instance");
    EXPECT_TRUE(logged("login"));
    EXPECT_TRUE(logged("login_guest"));
}

TEST_F(LoginFlowFixture, RejectedGuestSignInStaysOnTheLoginScreen) {
    engine::Settings::setString(PrefKeys::country_code, "sn");
    env.transport.reply("POST", "guest/login", 403, R"({"error":"banned"})");
    open("LoginScene");
    env.app.tap("OpenChangeLoginPopup");
    env.app.stepUntilIdle();
    // A few frames beyond idle, so a scene change wrongly started by the refusal would have time
    // to show.
    env.app.step(5);
    EXPECT_EQ(scene(), "LoginScene");
    EXPECT_FALSE(logged("login_guest"));
    // Still usable: a second tap tries again.
    env.transport.reply("POST", "guest/login", 200, playerJson("p-1", "sn"));
    // The same path now answers 200. The tap gets through only if the refusal released the button.
    env.app.tap("OpenChangeLoginPopup");
    EXPECT_TRUE(until([&] { return scene() == "PlayerInfoScene"; }));
}

// A slow first sign-in that ends without a player (refused, or a reply that is no player): taps
// while it is on its way send nothing more; once it ended the button works again.
TEST_F(LoginFlowFixture, OneGuestSignInAtATimeUntilTheCallEnded) {
    struct Case {
        const char* what;
        long status;
        const char* body;
    };
    // Both rounds share one fixture. The first ends on the loading screen, so every round opens
    // the login screen anew.
    for (const Case& c : {Case{"refused", 503, R"({"error":"busy"})"}, Case{"unreadable", 200, "not a player"}}) {
        SCOPED_TRACE(c.what);
        engine::Settings::setString(PrefKeys::country_code, "sn");
        // Requests from the round before would otherwise count towards this one.
        env.transport.clearRequests();
        // The delay of 60 polls keeps the call running while the next two taps arrive. With an
        // immediate reply they would come after the end and count as allowed retries.
        env.transport.add("POST", "guest/login", {.status = c.status, .body = c.body, .delayPolls = 60});
        open("LoginScene");
        env.app.tap("OpenChangeLoginPopup");
        ASSERT_TRUE(until([&] { return env.transport.requestsTo("guest/login").size() == 1; }));
        env.app.tap("OpenChangeLoginPopup");
        // Lets the second tap be handled before the third, so they are two separate attempts.
        env.app.step(2);
        env.app.tap("OpenChangeLoginPopup");
        env.app.stepUntilIdle();
        // Counted after everything has settled, so a sign-in that was held back and sent later
        // would be noticed as well.
        EXPECT_EQ(env.transport.requestsTo("guest/login").size(), 1u) << "a second sign-in went out";
        EXPECT_EQ(scene(), "LoginScene");
        env.transport.reply("POST", "guest/login", 200, playerJson("p-1", "sn"));
        env.app.tap("OpenChangeLoginPopup");
        ASSERT_TRUE(until([&] { return scene() == "PlayerInfoScene"; }));
        // The failed call and the retry make two. The three taps made around the first call added
        // just one.
        EXPECT_EQ(env.transport.requestsTo("guest/login").size(), 2u);
    }
}

// ---- social sign-in, linking and sign-out ----

TEST_F(LoginFlowFixture, CancelledSocialSignInClosesTheLoadingPopup) {
    engine::Settings::setString(PrefKeys::country_code, "sn");
    open("LoginScene");
    env.app.tap("FacebookLogin");
    // The popup is up before the SDK has answered, so the answer is given while the player is
    // waiting.
    ASSERT_TRUE(until([&] { return env.app.exists("LoadPopup"); }));
    EXPECT_EQ(social->asked, (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    social->nextSession.reset();
    social->answer();
    EXPECT_TRUE(until([&] { return !env.app.exists("LoadPopup"); }));
    // Without a session there is no token to send, so the server must not be asked.
    EXPECT_TRUE(env.transport.requestsTo("facebook/login").empty());
    // The popup has to leave the script's own list as well as the scene, or a later popup would
    // find a stale entry there.
    EXPECT_EQ(FacebookScript::Instance->currentPopups.size(), 0u);
    // The screen takes taps again once the dimming panel has faded.
    env.app.advance(0.5);
    env.transport.reply("POST", "guest/login", 200, playerJson("p-1", "sn"));
    env.app.tap("OpenChangeLoginPopup");
    EXPECT_TRUE(until([&] { return scene() == "PlayerInfoScene"; }));
}

TEST_F(LoginFlowFixture, SocialSignInStoresTheTokenThenUpdatesDeviceAndCountry) {
    engine::Settings::setString(PrefKeys::country_code, "sn");
    // Three calls are scripted: the sign-in, then the device and the country update. The loading
    // screen is expected after them.
    env.transport.reply("GET", "facebook/login", 200, playerJson("p-2", "sn"));
    env.transport.reply("PUT", "players/devices", 200, playerJson("p-2", "sn"));
    env.transport.reply("PUT", "players/country", 200, playerJson("p-2", "sn"));
    open("LoginScene");
    env.app.tap("FacebookLogin");
    ASSERT_TRUE(until([&] { return env.app.exists("LoadPopup"); }));
    social->nextSession = engine::SocialAccessToken{"fb-token", "Ada", "ada@example.test", {}};
    social->answer();
    // Waiting for the scene first means the sequence has ended before its requests are counted.
    ASSERT_TRUE(until([&] { return scene() == "PlayerInfoScene"; }));
    EXPECT_EQ(AccessToken::get(), "fb-token");
    ASSERT_EQ(env.transport.requestsTo("facebook/login").size(), 1u);
    // The new token is stored before the server is called, so the sign-in request already carries
    // it.
    EXPECT_EQ(env.transport.requestsTo("facebook/login").front()->header("access_token"), "fb-token");
    EXPECT_EQ(env.transport.requestsTo("players/devices").size(), 1u);
    EXPECT_EQ(env.transport.requestsTo("players/country").size(), 1u);
    EXPECT_TRUE(logged("login_facebook"));
}

TEST_F(LoginFlowFixture, AccountLinkingReplacesTheGuestTokenAndOpensTheNextScreen) {
    engine::Settings::setString(PrefKeys::country_code, "sn");
    // The token of the guest who is being linked. It must be gone at the end, replaced by the
    // social one.
    AccessToken::set("guest-id");
    // Created before the flow starts, so the check that the token is not logged covers all of it.
    engine::LogCapture log;
    env.transport.reply("PUT", "players/change_login", 200, playerJson("p-1", "sn"));
    env.transport.reply("PUT", "players/devices", 200, playerJson("p-1", "sn"));
    open("LoginScene");
    FacebookScript::Instance->ChangeLogin();
    ASSERT_TRUE(until([&] { return env.app.exists("LoadPopup"); }));
    social->nextSession = engine::SocialAccessToken{"fb-link", "Ada", "", {}};
    social->answer();
    ASSERT_TRUE(until([&] { return !env.app.exists("LoadPopup"); }));
    // The popup may close before the remaining calls have finished, so the rest is run to its end
    // before checking.
    env.app.stepUntilIdle();
    EXPECT_EQ(AccessToken::get(), "fb-link");
    const auto sent = env.transport.requestsTo("players/change_login");
    ASSERT_EQ(sent.size(), 1u);
    // The new token travels in the body of the link request.
    EXPECT_NE(sent.front()->body.find("fb-link"), std::string::npos);
    EXPECT_TRUE(logged("login_facebook"));
    // This line is how the attempt to open the next screen shows up here.
    EXPECT_TRUE(log.contains("HomeScene is not built yet"));
    EXPECT_FALSE(log.contains("fb-link")) << "tokens stay out of the log";
}

// The social sign-in and the account link, each with a refused server call: while the flow is
// on its way a second start asks the SDK nothing; once the call ended without a player the
// loading popup closes and the flow can start again.
TEST_F(LoginFlowFixture, OneSocialSignInOrLinkAtATimeUntilTheCallEnded) {
    struct Case {
        const char* what;
        const char* method;
        const char* path;
        // A member pointer, so the same steps run against both entry points.
        void (FacebookScript::*start)();
    };
    const Case cases[] = {
        {"sign-in", "GET", "facebook/login", &FacebookScript::FacebookLogin},
        {"link", "PUT", "players/change_login", &FacebookScript::ChangeLogin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Settings::setString(PrefKeys::country_code, "sn");
        env.transport.clearRequests();
        // The delay of 30 polls leaves time for another start while the server call is running,
        // and the 503 then ends the flow without a player.
        env.transport.add(c.method, c.path, {.status = 503, .body = R"({"error":"busy"})", .delayPolls = 30});
        open("LoginScene");
        // The counter keeps growing across both rounds, so the checks compare with its value at
        // the start of this one.
        const int before = social->logIns;
        (FacebookScript::Instance->*c.start)();
        (FacebookScript::Instance->*c.start)();
        ASSERT_TRUE(until([&] { return env.app.exists("LoadPopup"); }));
        // Both starts were made without a frame between them, so the guard has to be set within
        // the first call and not when the popup appears.
        EXPECT_EQ(social->logIns, before + 1);
        social->nextSession = engine::SocialAccessToken{"fb-token", "Ada", "", {}};
        social->answer();
        // The SDK has answered and the server has not. The next start falls into this second half
        // of the flow, which must be guarded too.
        ASSERT_TRUE(until([&] { return env.transport.requestsTo(c.path).size() == 1; }));
        (FacebookScript::Instance->*c.start)();
        EXPECT_EQ(social->logIns, before + 1) << "a second flow started while the call was on its way";
        EXPECT_TRUE(until([&] { return !env.app.exists("LoadPopup"); })) << "the loading popup stays after the refusal";
        EXPECT_EQ(scene(), "LoginScene");
        (FacebookScript::Instance->*c.start)();
        // One more than before: the refusal released the guard, so this start reaches the SDK.
        EXPECT_EQ(social->logIns, before + 2) << "the flow cannot start again";
        // Ends the restarted flow with a cancel, so no waiting callback or popup is carried into
        // the next round.
        social->nextSession.reset();
        social->answer();
        EXPECT_TRUE(until([&] { return !env.app.exists("LoadPopup"); }));
    }
}

// Sign-out drops the token and the player in memory but keeps the stored id and country. The
// loading screen then has its refresh refused and goes back to the login screen.
TEST_F(LoginFlowFixture, SignOutThenLoadingLeadsToTheLoginScreen) {
    AccessToken::set("fb-token");
    engine::Settings::setString(PrefKeys::player_id, "p-2");
    engine::Settings::setString(PrefKeys::country_code, "sn");
    // Puts a signed-in player in place directly, as no sign-in runs in this test.
    PlayerManager::Instance->Player = Wire::read<Player>(playerJson("p-2", "sn"));
    open("LoginScene");
    FacebookScript::Instance->FacebookLogout();
    env.app.step(2);
    EXPECT_EQ(social->logOuts, 1);
    EXPECT_TRUE(AccessToken::get().empty());
    EXPECT_FALSE(PlayerManager::Instance->Player.has_value());
    EXPECT_EQ(engine::Settings::getString(PrefKeys::player_id), "p-2") << "kept";
    EXPECT_EQ(engine::Settings::getString(PrefKeys::country_code), "sn") << "kept";
    EXPECT_TRUE(logged("logout_facebook"));

    // Set after the sign-out and before the scene opens, so it answers the loading screen's own
    // refresh.
    env.transport.reply("GET", "players/infos", 401, R"({"error":"unknown token"})");
    open("PlayerInfoScene");
    ASSERT_TRUE(until([&] { return scene() == "LoginScene"; }));
    const auto refresh = env.transport.requestsTo("players/infos");
    // The refresh is sent even after a sign-out; it is the 401 that leads to the login screen.
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh.front()->header("access_token"), "");
}

// ---- the loading sequence ----

struct LoadingFixture : LoginFlowFixture {
    // Scripts a good reply for the loading steps up to the device update. The refresh answers with
    // player p-1 from "sn", while the device update answers with the caller's player, so a test
    // can tell which of the two was stored.
    void replyThroughDevice(const std::string& devicePlayer) {
        env.transport.reply("GET", "players/infos", 200, playerJson("p-1", "sn"));
        env.transport.reply("GET", "categories/daily", 200, orvanel::testing::dailyJson);
        env.transport.reply("GET", "countries", 200, "[]");
        env.transport.reply("GET", "languages/", 200, "[]");
        env.transport.reply("GET", "categories", 200, "[]");
        env.transport.reply("PUT", "players/devices", 200, devicePlayer);
        env.transport.reply("POST", "https://game.test//app_open", 200, "{}");
    }
};

TEST_F(LoadingFixture, WaitsThreeSecondsThenSignsInAndStoresThePlayer) {
    AccessToken::set("tok");
    // Differs from the refresh reply in id, country and ads, so finding p-9, "ci" and 1 afterwards
    // proves the device reply was the one kept.
    replyThroughDevice(playerJson("p-9", "ci", true));
    engine::LogCapture log;
    open("PlayerInfoScene");
    // Just short of the 3 seconds, with room for the two frames that opening the scene has already
    // used.
    env.app.advance(2.9);
    EXPECT_TRUE(env.transport.requestsTo("players/infos").empty()) << "not before 3 s";
    ASSERT_TRUE(until([&] { return !env.transport.requestsTo("players/devices").empty(); }));
    env.app.stepUntilIdle();
    EXPECT_EQ(engine::Settings::getString(PrefKeys::player_id), "p-9");
    EXPECT_EQ(engine::Settings::getString(PrefKeys::country_code), "ci");
    // remove_ads ends up in two places, the stored preference and the static value the fixture had
    // set to 0. Both must follow the reply.
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::remove_add_enabled), 1);
    EXPECT_EQ(AdsServiceController::removeAddEnabled, 1);
    EXPECT_TRUE(logged("app_open"));
    const auto posts = env.transport.requestsTo("https://game.test//app_open");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts.front()->body, "{}");
    EXPECT_EQ(env.transport.requestsTo("categories/daily").size(), 1u);
    EXPECT_FALSE(env.transport.requestsTo("countries").empty());
    EXPECT_FALSE(env.transport.requestsTo("languages/").empty());
    // No home screen in this build: one line, and the loading screen stays.
    EXPECT_TRUE(log.contains("HomeScene is not built yet"));
    // Checked after everything has settled, so the screen did not move on later.
    EXPECT_EQ(scene(), "PlayerInfoScene");
}

TEST_F(LoadingFixture, PlayerWithoutCountryReachesTheLoginScreen) {
    AccessToken::set("tok");
    // Starts at 1, so the 0 at the end shows that a reply without remove_ads overwrites the old
    // value and does not leave it alone.
    engine::Settings::setInt(PrefKeys::remove_add_enabled, 1);
    replyThroughDevice(playerJson("p-9", nullptr));
    // No country is stored, so the login screen this leads to may run its lookup, which needs a
    // reply.
    env.transport.reply("GET", countryUrl, 200, R"({"countryCode":"ML"})");
    open("PlayerInfoScene");
    ASSERT_TRUE(until([&] { return scene() == "LoginScene"; }));
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::remove_add_enabled), 0);
}

// The daily category comes before the device update, so its failure must keep that update from
// being sent. The screen neither moves on nor returns to the login screen.
TEST_F(LoadingFixture, FailedDailyCategoryStopsTheSequence) {
    AccessToken::set("tok");
    env.transport.reply("GET", "players/infos", 200, playerJson("p-1", "sn"));
    env.transport.reply("GET", "categories/daily", 500, "{}");
    open("PlayerInfoScene");
    // Four seconds is past the 3 second wait, so the sequence has started and the missing device
    // request is due to the failure.
    env.app.advance(4.0);
    env.app.stepUntilIdle();
    EXPECT_TRUE(env.transport.requestsTo("players/devices").empty());
    EXPECT_EQ(scene(), "PlayerInfoScene");
}

TEST_F(LoadingFixture, BarFillsInEightSecondsThenStaysFull) {
    AccessToken::set("tok");
    env.transport.reply("GET", "players/infos", 200, playerJson("p-1", "sn"));
    // The failed category keeps the loading screen open, so the bar can be watched for the full
    // time.
    env.transport.reply("GET", "categories/daily", 500, "{}");
    open("PlayerInfoScene");
    auto* bar = env.app.find("chronoSlider").getComponent<engine::Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->maxValue, 8.f);
    env.app.advance(4.0);
    // The bar counts seconds: 4 s give 4 of 8. The tolerance of 0.1 allows for the frames run
    // while opening the scene.
    EXPECT_NEAR(bar->value(), 4.f, 0.1f);
    // Brings the total to 10 s, beyond the 8 s range, so the value has to stop at its maximum.
    env.app.advance(6.0);
    EXPECT_FLOAT_EQ(bar->value(), 8.f);
}

}  // namespace
