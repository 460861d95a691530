/*
 * Runs NetworkManager's request routines inside a test app: a test scripts replies, starts
 * routines on an open screen, steps the frame loop until it is idle, then looks at what the
 * transport recorded and what the callbacks saw. Server URL, test mode, stored settings and device
 * values are shared by the whole process, so a ClientTestEnv or a bare DataFolder sets them up
 * afresh and puts them back. That does not cover ClientConfig, so tests that change it call
 * reload() again at their end. The closing tests check configuration, path escaping and language
 * rules without sending a request.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "client/foundation/AccessToken.h"
#include "client/foundation/ClientConfig.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using orvanel::NetworkManager;
using orvanel::testing::ClientTestEnv;
using orvanel::testing::testServer;

// Empty on purpose: it is there to own the routines, which stop when its screen is replaced.
struct Screen : engine::Component {};

// What a callback saw of its finished request.
struct Seen {
    // A count and not a flag, so that a second call for the same request shows up.
    int calls = 0;
    bool failed = false;
    bool networkError = false;
    long status = 0;
    std::string body;
    // The callback keeps a pointer to this object, so the Seen must stay where it is until the
    // routine has finished or been stopped. The results are copied out because the request is only
    // passed by reference.
    NetworkManager::Callback callback() {
        return [this](const engine::WebRequest& r) {
            ++calls;
            failed = r.failed();
            networkError = r.networkError();
            status = r.status();
            body = r.body();
        };
    }
};

// Keeps the order sent and any repeats, so comparing with sixHeaders checks position and count as
// well as presence.
std::vector<std::string> headerNames(const engine::HttpHeaders& headers) {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

const std::vector<std::string> sixHeaders = {"language",     "access_token", "player_id",
                                             "country_code", "app_version",  "device_type"};

// The base ends in a slash and the path is appended untouched, so "/categories" gives two slashes
// in a row. The server is asked for exactly that URL; tidying the join would change it.
TEST(NetworkManager, JoinsBaseUrlAndPathAsTheyAre) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    const std::pair<const char*, const char*> cases[] = {
        {"/categories", "https://game.test//categories"},
        {"categories/daily", "https://game.test/categories/daily"},
        {"/players/search/", "https://game.test//players/search/"},
        {"games/12/question", "https://game.test/games/12/question"},
    };
    for (const auto& [path, url] : cases) {
        // Scripted for the exact URL. A request that went elsewhere would leave its reply behind,
        // which the count of unused replies after the loop would show.
        env.transport.reply("GET", url, 200, "{}");
        screen.startRoutine(NetworkManager::GetRequest(path, {}));
        env.app.stepUntilIdle();
        EXPECT_EQ(env.request().url, url) << path;
    }
    EXPECT_EQ(env.transport.unusedReplies(), 0u);
}

// With nothing stored, the token, player and country headers are still sent, with empty values.
// The language falls back to the system's if that is "fr" or "en"; "de" and an empty system
// language both become "en".
TEST(NetworkManager, SixHeadersInOrderWithNothingStored) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    struct Case {
        const char* system;
        const char* language;
    };
    // One environment serves all rows because none of them writes a setting. No reply is scripted,
    // as the test looks only at what was sent.
    for (const Case c : {Case{"fr", "fr"}, Case{"de", "en"}, Case{"en", "en"}, Case{"", "en"}}) {
        engine::Device::setSystemLanguage(std::string(c.system));
        screen.startRoutine(NetworkManager::GetRequest("players/infos", {}));
        env.app.stepUntilIdle();
        const auto& sent = env.request();
        EXPECT_EQ(headerNames(sent.headers), sixHeaders) << c.system;
        EXPECT_EQ(sent.header("language"), c.language) << c.system;
        EXPECT_EQ(sent.header("access_token"), "");
        EXPECT_EQ(sent.header("player_id"), "");
        EXPECT_EQ(sent.header("country_code"), "");
        EXPECT_EQ(sent.header("app_version"), engine::Device::appVersion());
        EXPECT_EQ(sent.header("device_type"), "Unknown");
        EXPECT_TRUE(sent.body.empty());
    }
}

TEST(NetworkManager, HeadersCarryWhatIsStoredWhenTheRequestStarts) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    engine::Device::setPlatform(engine::PlatformKind::Android);
    // The routine is made before sign-in completes and started after: it must send the new token.
    auto routine = NetworkManager::GetRequest("players/infos", {});
    // Everything the headers read is stored between making the routine and starting it, so values
    // captured when it was made would come out empty here.
    ASSERT_TRUE(orvanel::AccessToken::set("tok-123"));
    engine::Settings::setString(orvanel::PrefKeys::player_id, "p-9");
    engine::Settings::setString(orvanel::PrefKeys::country_code, "sn");
    engine::Settings::setString(orvanel::PrefKeys::language_code, "en");
    // Chosen to differ from the stored code, so the language header shows which of the two was
    // used.
    engine::Device::setSystemLanguage(std::string("fr"));
    screen.startRoutine(std::move(routine));
    env.app.stepUntilIdle();
    const auto& sent = env.request();
    EXPECT_EQ(headerNames(sent.headers), sixHeaders);
    EXPECT_EQ(sent.header("access_token"), "tok-123");
    EXPECT_EQ(sent.header("player_id"), "p-9");
    EXPECT_EQ(sent.header("country_code"), "sn");
    EXPECT_EQ(sent.header("language"), "en");  // the stored choice beats the system
    EXPECT_EQ(sent.header("device_type"), "Android");
    // The token is a secret: not in the settings store.
    EXPECT_FALSE(engine::Settings::hasKey(orvanel::PrefKeys::access_token));
}

// The body goes out as given, except that an empty DELETE body becomes "{}", so the declared JSON
// type stays true. Content-Type comes seventh, after the common six.
TEST(NetworkManager, BodyRequestsSendJsonAfterTheSixHeaders) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    struct Case {
        const char* method;
        // The three methods share this signature, so one table can drive them all through a
        // function pointer.
        engine::Routine (*make)(std::string, std::string, NetworkManager::Callback);
        std::string body;
        std::string sent;
    };
    const Case cases[] = {
        {"POST", &NetworkManager::PostRequest, R"({"name":"a"})", R"({"name":"a"})"},
        {"PUT", &NetworkManager::PutRequest, R"({"country_code":"fr"})", R"({"country_code":"fr"})"},
        {"DELETE", &NetworkManager::DeleteRequest, "{}", "{}"},
        {"DELETE", &NetworkManager::DeleteRequest, "", "{}"},
    };
    for (const Case& c : cases) {
        screen.startRoutine(c.make("games/7", c.body, {}));
        env.app.stepUntilIdle();
        const auto& sent = env.request();
        EXPECT_EQ(engine::toString(sent.method), c.method);
        EXPECT_EQ(sent.body, c.sent) << c.method;
        auto names = headerNames(sent.headers);
        // Stops the test here if a header is missing, since the next lines reach for the first six
        // names and for index 6.
        ASSERT_EQ(names.size(), 7u) << c.method;
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), sixHeaders);
        EXPECT_EQ(sent.headers[6], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    }
}

// Two kinds of failure are told apart. A 404 counts as failed but not as a network error, and its
// status and body can still be read; a host that cannot be resolved is a network error. All three
// requests run at the same time, and each callback must get its own result.
TEST(NetworkManager, CallsBackOnceWithTheFinishedRequest) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    env.transport.reply("GET", "players/infos", 404, R"({"error":"no such player"})");
    env.transport.fail("GET", "games", "Could not resolve host");
    env.transport.reply("GET", "avatars", 200, "[]");

    Seen notFound, unreachable, ok;
    screen.startRoutine(NetworkManager::GetRequest("players/infos", notFound.callback()));
    screen.startRoutine(NetworkManager::GetRequest("games", unreachable.callback()));
    screen.startRoutine(NetworkManager::GetRequest("avatars", ok.callback()));
    env.app.stepUntilIdle();
    // Runs a few frames past idle, so that a late second callback would still be counted.
    env.app.step(3);

    EXPECT_EQ(notFound.calls, 1);
    EXPECT_TRUE(notFound.failed);
    EXPECT_FALSE(notFound.networkError);
    EXPECT_EQ(notFound.status, 404);
    EXPECT_EQ(notFound.body, R"({"error":"no such player"})");
    EXPECT_EQ(unreachable.calls, 1);
    EXPECT_TRUE(unreachable.networkError);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.body, "[]");
}

TEST(NetworkManager, PutAndDeleteLogTheirStatusAfterTheCallback) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    // Each request gets a different status, so a code found in the log tells which method wrote
    // it.
    env.transport.reply("PUT", "players/country", 403, "{}");
    env.transport.reply("DELETE", "games/3", 200, "{}");
    env.transport.reply("POST", "games/create", 500, "{}");
    engine::LogCapture log;
    std::vector<std::string> order;
    // Records how many log lines exist at the moment of the callback. If the status line were
    // written first, the entry would read "callback:1".
    screen.startRoutine(NetworkManager::PutRequest("players/country", "{}", [&](const engine::WebRequest&) {
        order.push_back("callback:" + std::to_string(log.lines().size()));
    }));
    env.app.stepUntilIdle();
    EXPECT_TRUE(log.contains("Status Code: 403"));
    EXPECT_EQ(order, std::vector<std::string>{"callback:0"});  // the line comes after the callback
    screen.startRoutine(NetworkManager::DeleteRequest("games/3", "{}", {}));
    screen.startRoutine(NetworkManager::PostRequest("games/create", "{}", {}));
    env.app.stepUntilIdle();
    EXPECT_TRUE(log.contains("Status Code: 200"));
    EXPECT_FALSE(log.contains("Status Code: 500"));  // POST writes no status line
}

TEST(NetworkManager, ImageRequestsGoOutUnchangedWithoutHeaders) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    // A token is stored so that the check for empty headers means something: these addresses are
    // outside the game server, and the token must not travel there.
    ASSERT_TRUE(orvanel::AccessToken::set("secret-token"));
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="4" height="2" fill="red"/></svg>)";
    // Three outcomes: a picture that decodes, an HTTP failure, and a 200 whose bytes are no
    // picture.
    env.transport.reply("GET", "https://pictures.test/static/avatars/a1.svg", 200, svg);
    env.transport.reply("GET", "https://pictures.test/static/missing.png", 404, "no");
    env.transport.reply("GET", "https://pictures.test/static/broken.png", 200, "not a picture");

    struct Pic {
        int calls = 0;
        bool failed = false;
        engine::SpritePtr sprite;
    };
    Pic good, missing, broken;
    // Makes a callback bound to one Pic by reference, so the Pic objects must live until the app
    // is idle.
    auto into = [](Pic& p) {
        return [&p](const engine::WebRequest& r, const engine::SpritePtr& s) {
            ++p.calls;
            p.failed = r.failed();
            p.sprite = s;
        };
    };
    screen.startRoutine(NetworkManager::ImageRequest("https://pictures.test/static/avatars/a1.svg", into(good)));
    screen.startRoutine(NetworkManager::ImageRequest("https://pictures.test/static/missing.png", into(missing)));
    screen.startRoutine(NetworkManager::ImageRequest("https://pictures.test/static/broken.png", into(broken)));
    env.app.stepUntilIdle();

    for (const auto& sent : env.transport.requests()) {
        EXPECT_TRUE(sent.headers.empty()) << sent.url;
        EXPECT_TRUE(sent.image);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(sent.url.rfind("https://pictures.test/static/", 0), 0u);
    }
    EXPECT_EQ(good.calls, 1);
    // An ASSERT, because the next line dereferences the sprite. The width of 4 comes from the SVG
    // itself and shows that it was really decoded.
    ASSERT_TRUE(good.sprite);
    EXPECT_FLOAT_EQ(good.sprite->width(), 4.f);
    EXPECT_EQ(missing.calls, 1);
    EXPECT_TRUE(missing.failed);
    EXPECT_FALSE(missing.sprite);
    EXPECT_EQ(broken.calls, 1);
    // The callback still comes once, but with a null sprite even though the server answered 200,
    // so callers have to test the sprite and not just the status.
    EXPECT_FALSE(broken.sprite);
}

// Images asking for one URL at once share one request and one decoded picture; a picture nothing
// shows any more is fetched again; the first asker closing does not fail the others.
TEST(NetworkManager, OnePictureRequestPerUrlAndOneSpriteShared) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>();
    const std::string url = "https://pictures.test/static/avatars/shared.svg";
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="4" height="2" fill="red"/></svg>)";
    // The delay keeps the first request open while the others ask for the same URL. Sticky lets
    // this one reply also serve the fetches later in the test.
    auto& reply = env.transport.reply("GET", url, 200, svg);
    reply.delayPolls = 3;
    reply.sticky = true;
    std::vector<engine::SpritePtr> got(3);
    // Takes the index by value, since the loop variable is gone by the time the callback runs, and
    // the vector by reference.
    auto keep = [&](std::size_t i) {
        return [&got, i](const engine::WebRequest&, const engine::SpritePtr& s) { got[i] = s; };
    };
    // Counts from the start of the test, adding each comparison as 0 or 1, so the expected totals
    // build up from phase to phase.
    auto sentFor = [&] {
        std::size_t n = 0;
        for (const auto& r : env.transport.requests()) n += r.url == url;
        return n;
    };
    // All are started before the next step, so they overlap.
    for (std::size_t i = 0; i < got.size(); ++i) screen.startRoutine(NetworkManager::ImageRequest(url, keep(i)));
    env.app.stepUntilIdle();
    env.app.step(2);  // the ones that waited take the picture on a later frame
    EXPECT_EQ(sentFor(), 1u);
    ASSERT_TRUE(got[0]);
    // Compares pointers: it must be the same sprite object, not a second decoded copy that looks
    // alike.
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);

    // Shown somewhere still: no request at all.
    engine::SpritePtr again;
    screen.startRoutine(NetworkManager::ImageRequest(
        url, [&](const engine::WebRequest& r, const engine::SpritePtr& s) {
            EXPECT_FALSE(r.failed());
            again = s;
        }));
    env.app.stepUntilIdle();
    EXPECT_EQ(sentFor(), 1u);
    EXPECT_EQ(again, got[0]);

    // Shown nowhere: asked again. The first asker stops while the others wait on it.
    got.assign(3, nullptr);
    // Together with clearing got, this drops the test's last references to the sprite. If one were
    // kept, the picture would count as still shown and no new request would go out.
    again.reset();
    engine::RoutineHandle first = screen.startRoutine(NetworkManager::ImageRequest(url, keep(0)));
    screen.startRoutine(NetworkManager::ImageRequest(url, keep(1)));
    screen.startRoutine(NetworkManager::ImageRequest(url, keep(2)));
    // One frame puts the first asker's request on its way, with the other two waiting on it,
    // before that asker is stopped.
    env.app.step(1);
    screen.stopRoutine(first);
    env.app.step(2);  // the waiters see the reply will not come and ask themselves
    env.app.stepUntilIdle();
    env.app.step(2);
    EXPECT_FALSE(got[0]);
    ASSERT_TRUE(got[1]);
    EXPECT_EQ(got[2], got[1]);
    // The total of 3 is one from the first phase, one for the stopped asker and one that the two
    // remaining share. A 4 would mean that each waiter had asked for itself.
    EXPECT_EQ(sentFor(), 3u) << "the stopped one's, then one for the two left";
}

TEST(NetworkManager, AClosedScreenIsNeverCalledBack) {
    ClientTestEnv env;
    auto& screen = env.app.openScreen<Screen>("HomeScene");
    // The delay keeps the reply outstanding while the screen is replaced.
    env.transport.reply("GET", "games", 200, "[]").delayPolls = 5;
    Seen seen;
    screen.startRoutine(NetworkManager::GetRequest("games", seen.callback()));
    env.app.step(1);
    // Without a request really under way, the zero calls checked at the end would prove nothing.
    ASSERT_EQ(env.transport.inFlight(), 1u);
    env.app.openScreen<Screen>("GameScene");  // replaces HomeScene
    env.app.stepUntilIdle();
    // More frames than the reply's delay of five polls, so a reply that was still coming would
    // have arrived by now.
    env.app.step(10);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(env.transport.inFlight(), 0u);  // aborted, not left hanging
}

// Without an override, TEST_MODE picks between the two URLs of the config. An override wins over
// both modes, and gets a final slash if it has none, since paths are appended directly.
TEST(NetworkManager, BaseUrlFollowsTestModeAndTheServerOverride) {
    ClientTestEnv env;
    const auto root = env.data.path() / "resources";
    std::filesystem::create_directories(root / "config");
    std::ofstream(root / "config" / "client.json") << R"({"kind": "config",
        "production_url": "https://prod.test/", "development_url": "https://dev.test/",
        "ad_app_key": "k", "privacy_policy_url": "p", "store_url": "s", "share_link": "l"})";
    // Points resource lookup at the file just written; the reload that follows makes the config
    // come from there and not from values read earlier.
    engine::Resources::setRoots({root});
    orvanel::ClientConfig::reload();
    // The environment sets an override when it is made, and while that stands neither config URL
    // would be returned.
    NetworkManager::overrideServerUrl("");

    EXPECT_EQ(NetworkManager::getUrl(), "https://prod.test/");
    NetworkManager::TEST_MODE = true;
    EXPECT_EQ(NetworkManager::getUrl(), "https://dev.test/");
    NetworkManager::overrideServerUrl("https://127.0.0.1:5000");  // --server, final slash added
    EXPECT_EQ(NetworkManager::getUrl(), "https://127.0.0.1:5000/");
    NetworkManager::TEST_MODE = false;
    EXPECT_EQ(NetworkManager::getUrl(), "https://127.0.0.1:5000/");

    // The roots go back first and the config is reloaded after, so later tests read the usual file
    // and not the one in this temporary folder.
    engine::Resources::resetRoots();
    orvanel::ClientConfig::reload();
}

TEST(NetworkManager, TestModeTurnsAdsOffWhenTheInstanceIsCreated) {
    ClientTestEnv env;
    // Has to be set before the instance is created, because that is when ads are switched off. The
    // environment's destructor restores both flags.
    NetworkManager::TEST_MODE = true;
    ASSERT_TRUE(NetworkManager::ADD_ACTIVATE);
    auto& first = env.app.openScreen<NetworkManager>("Services");
    env.app.step(1);
    EXPECT_EQ(NetworkManager::Instance, &first);
    EXPECT_FALSE(NetworkManager::ADD_ACTIVATE);

    // A screen that holds one too: the new one goes away, the first stays.
    auto& second = env.app.openScreen<NetworkManager>("OtherScreen");
    // Known at once, before a frame has run. After the step Instance must still be the first one,
    // although another screen has been opened since.
    EXPECT_TRUE(second.isDuplicate());
    env.app.step(1);
    EXPECT_EQ(NetworkManager::Instance, &first);
}

TEST(NetworkManager, ConfigFileGivesEverySetting) {
    orvanel::ClientConfig::reload();
    // Catches whatever get() reports, so the empty text at the end of this part means that the
    // file was read without a complaint.
    engine::LogCapture log;
    const auto config = orvanel::ClientConfig::get();
    EXPECT_EQ(config.production_url, "https://localhost:47443/");
    EXPECT_EQ(config.development_url, "https://localhost:47443/");
    EXPECT_FALSE(config.ad_app_key.empty());
    EXPECT_FALSE(config.privacy_policy_url.empty());
    EXPECT_FALSE(config.store_url.empty());
    EXPECT_FALSE(config.share_link.empty());
    EXPECT_EQ(log.text(), "");

    // Bad files keep the built-in values and say why.
    const auto broken = orvanel::ClientConfig::parse(R"({"kind": "config", "production_url": 5})");
    EXPECT_EQ(broken.production_url, "https://localhost:47443/");
    EXPECT_TRUE(log.contains("\"production_url\" is not a text"));
    EXPECT_TRUE(log.contains("no \"share_link\""));
    EXPECT_EQ(orvanel::ClientConfig::parse("[1,2").production_url, "https://localhost:47443/");
}

// Pages such as the privacy policy live on the game server the run talks to.
TEST(NetworkManager, ConfigLinksFollowTheServerInUse) {
    const struct {
        const char* base;
        const char* link;
        const char* joined;
    } cases[] = {
        {"https://game.test/", "static/privacy.html", "https://game.test/static/privacy.html"},
        {"https://127.0.0.1:5000", "/static/privacy.html", "https://127.0.0.1:5000/static/privacy.html"},
        {"https://game.test/", "https://elsewhere.test/store", "https://elsewhere.test/store"},
        {"https://game.test/", "", ""},
    };
    // Unlike request paths, links are joined with exactly one slash, whichever side brings it. A
    // full URL is kept as it is, and an empty link stays empty instead of turning into the bare
    // server address.
    for (const auto& c : cases) EXPECT_EQ(orvanel::ClientConfig::joinUrl(c.base, c.link), c.joined) << c.link;

    orvanel::ClientConfig::reload();
    EXPECT_EQ(orvanel::ClientConfig::get().privacy_policy_url, "https://localhost:47443/static/privacy.html")
        << "before start-up names a server: the config's own";
    orvanel::ClientConfig::useServer("http://127.0.0.1:47611/");
    EXPECT_EQ(orvanel::ClientConfig::get().privacy_policy_url, "http://127.0.0.1:47611/static/privacy.html");
    // A second server replaces the first; the link is not joined onto the earlier result.
    orvanel::ClientConfig::useServer("https://other.test:8443/");
    EXPECT_EQ(orvanel::ClientConfig::get().privacy_policy_url, "https://other.test:8443/static/privacy.html");
    // Drops the server named above, so a later test again gets links on the config's own server.
    orvanel::ClientConfig::reload();
}

// Dots are escaped although a URL may carry them plain, so "../games" cannot climb out of its
// place in the path. A percent sign becomes %25, which keeps text that looks like an escape from
// being read as one, and other letters go byte by byte in UTF-8: é is C3 A9.
TEST(NetworkManager, EscapesOutsideTextAsOnePathSegment) {
    const std::pair<const char*, const char*> cases[] = {
        {"Marie", "Marie"},     {"../games", "%2E%2E%2Fgames"},
        {"..", "%2E%2E"},       {"a b?c#d", "a%20b%3Fc%23d"},
        {"50%", "50%25"},       {"Zoé", "Zo%C3%A9"},
        {"x-y_z~1", "x-y_z~1"}, {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(NetworkManager::escapePathSegment(text), escaped) << text;
}

TEST(NetworkManager, DeviceTypeAndLanguageRules) {
    // Enough without an app, since nothing is sent; it opens the settings and resets the device
    // afterwards.
    orvanel::testing::DataFolder data;
    const std::pair<engine::PlatformKind, const char*> platforms[] = {
        {engine::PlatformKind::Android, "Android"},
        {engine::PlatformKind::IOS, "iOS"},
        {engine::PlatformKind::Unknown, "Unknown"},
    };
    for (const auto& [kind, name] : platforms) {
        engine::Device::setPlatform(kind);
        EXPECT_EQ(NetworkManager::getDeviceType(), name);
    }

    using CGLocalization::SystemLanguage;
    // Pairs the two lookups, which may disagree: with nothing stored and a French system the code
    // is "fr" while getLanguage gives English. An empty stored code acts like a missing one.
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* system;
        const char* code;
        SystemLanguage language;
    };
    const Case cases[] = {
        {nullptr, "fr", "fr", SystemLanguage::English},  // getLanguage reads only the stored code
        {nullptr, "de", "en", SystemLanguage::English}, {"", "fr", "fr", SystemLanguage::English},
        {"fr", "en", "fr", SystemLanguage::French},     {"en", "fr", "en", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        // Clears the code left by the row before; a row with nullptr would otherwise still see it.
        engine::Settings::deleteKey(orvanel::PrefKeys::language_code);
        if (c.stored) engine::Settings::setString(orvanel::PrefKeys::language_code, c.stored);
        engine::Device::setSystemLanguage(std::string(c.system));
        EXPECT_EQ(NetworkManager::getLanguageCode(), c.code) << (c.stored ? c.stored : "-") << "/" << c.system;
        EXPECT_EQ(NetworkManager::getLanguage(), c.language) << (c.stored ? c.stored : "-") << "/" << c.system;
    }
}

}  // namespace
