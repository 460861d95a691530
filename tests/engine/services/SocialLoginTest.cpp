#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/platform/CurlTransport.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/platform/SecretStore.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/PushChannel.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/widgets/Image.h"
#include "tests/engine/services/ServicesTestSupport.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

using namespace engine;
using servicestest::ServiceKnobs;

namespace {

const std::vector<std::string> kPermissions = {"public_profile", "email", "user_friends"};

struct SocialFixture : ::testing::Test {
    ServiceKnobs knobs;
    engine::testing::TestApp app;
    std::vector<bool> covers;
    std::vector<SocialLoginResult> results;

    SocialFixture() {
        SecretStore::open(knobs.dir.path());
        ServiceConfig::setServerUrl("https://quiz.test/");
    }
    // Closes the store before the members are destroyed, and so before knobs deletes the directory
    // it lives in.
    ~SocialFixture() override { SecretStore::close(); }

    void start(LocalSocialLogin& social) {
        std::optional<bool> initialized;
        social.init([&](bool ok) { initialized = ok; }, [this](bool covered) { covers.push_back(covered); });
        app.step(1);
        // The answer is expected within the one frame stepped above. An ASSERT in a helper leaves
        // only the helper, so the calling test goes on after a failure here.
        ASSERT_EQ(initialized, std::optional<bool>(true));
    }
    // Returns with the dialog open, not with a result. The test then has to press a button, and
    // only the outcome of that reaches results.
    void signIn(LocalSocialLogin& social) {
        social.logInWithReadPermissions(kPermissions, [this](const SocialLoginResult& r) { results.push_back(r); });
        app.step(1);
    }
};

TEST_F(SocialFixture, ConsentWithANewIdentityGetsATokenFromTheServer) {
    auto& server = app.transport();
    server.reply("POST", "https://quiz.test/social/token", 200, R"({"access_token":"tok-123"})");
    LocalSocialLogin social;
    start(social);
    EXPECT_FALSE(social.isLoggedIn());
    signIn(social);
    ASSERT_TRUE(social.dialogOpen());
    EXPECT_EQ(covers, std::vector<bool>{true}) << "the dialog covers the app";
    EXPECT_EQ(app.readText("SocialConsentPermissions"),
              "Orvanel would like your public profile, email address and friends list.");
    EXPECT_FALSE(app.exists("SocialIdentity")) << "no identity used before";

    app.typeText(app.find("SocialConsentName"), "  Ada Lovelace ");
    app.typeText(app.find("SocialConsentEmail"), "ada@example.org");
    app.tap("SocialConsentContinue");
    app.stepUntilIdle();
    app.step(1);

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& sent = server.requests()[0];
    EXPECT_EQ(sent.method, HttpMethod::Post);
    EXPECT_EQ(nlohmann::json::parse(sent.body),
              (nlohmann::json{{"name", "Ada Lovelace"}, {"email", "ada@example.org"}}));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].signedIn);
    EXPECT_EQ(covers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(social.dialogOpen());
    EXPECT_FALSE(app.exists("SocialConsentContinue"));
    auto token = social.currentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, "tok-123");
    EXPECT_EQ(token->userName, "Ada Lovelace");
    EXPECT_EQ(token->permissions, kPermissions);
    {
        LogCapture log;
        Log::info("token is {}", token->token);
        EXPECT_FALSE(log.contains("tok-123"));
    }

    // The next run finds the session and lists the identity.
    LocalSocialLogin again;
    ASSERT_TRUE(again.currentAccessToken());
    EXPECT_EQ(again.currentAccessToken()->token, "tok-123");
    ASSERT_EQ(again.identities().size(), 1u);
    EXPECT_EQ(again.identities()[0], (LocalSocialLogin::Identity{"Ada Lovelace", "ada@example.org"}));

    again.logOut();
    EXPECT_FALSE(again.isLoggedIn());
    EXPECT_FALSE(LocalSocialLogin().isLoggedIn()) << "signing out forgets the stored session";
}

TEST_F(SocialFixture, KnownIdentitiesAreListedAndCanBePicked) {
    auto& server = app.transport();
    // Sticky, because this one reply has to serve three requests: Grace and Alan below, and Grace
    // once more at the end.
    server.reply("POST", "social/token", 200, R"({"access_token":"tok-known-9b2e"})").sticky = true;
    {
        LocalSocialLogin first;
        start(first);
        // Grace signs in first and Alan second. The list puts the latest first, so it reads Alan,
        // Grace, and child(1) further down is Grace.
        for (const char* name : {"Grace", "Alan"}) {
            signIn(first);
            app.typeText(app.find("SocialConsentName"), name);
            app.typeText(app.find("SocialConsentEmail"), std::string(name) + "@example.org");
            app.tap("SocialConsentContinue");
            app.stepUntilIdle();
            app.step(1);
        }
    }
    covers.clear();
    results.clear();
    // Drops the two earlier sign-ins, so the count of one below stands for the last request alone.
    server.clearRequests();
    LocalSocialLogin social;
    start(social);
    signIn(social);
    EXPECT_EQ(app.readText("SocialConsentName"), "Alan") << "the last identity comes first";
    EXPECT_EQ(app.readText("SocialIdentityList/SocialIdentity/SocialIdentityName"), "Alan");
    Node& list = app.find("SocialIdentityList");
    ASSERT_EQ(list.childCount(), 2u);
    app.tap(list.child(1));
    EXPECT_EQ(app.readText("SocialConsentName"), "Grace");
    EXPECT_EQ(app.readText("SocialConsentEmail"), "Grace@example.org");
    app.tap("SocialConsentContinue");
    app.stepUntilIdle();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body).at("name"), "Grace");
    // Signing in again moved Grace from the second place to the front.
    EXPECT_EQ(social.identities()[0].name, "Grace");
}

TEST_F(SocialFixture, CancelAnswersCancelledAndUncoversTheApp) {
    auto& server = app.transport();
    LocalSocialLogin social;
    start(social);
    Time::setTimeScale(0.f);  // what the game does while covered: the dialog must still work
    signIn(social);
    app.tap("SocialConsentCancel");
    // Restored before the first assertion that can end the test; otherwise time would stay stopped
    // for the tests that follow.
    Time::setTimeScale(1.f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].signedIn);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_EQ(covers, (std::vector<bool>{true, false}));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(social.isLoggedIn());
    app.step(1);
    EXPECT_FALSE(app.exists("SocialConsent"));
}

TEST_F(SocialFixture, RefusedOrEmptyNamesKeepTheDialogForAnotherTry) {
    auto& server = app.transport();
    // The replies are used in the order they are queued, one for each request. The first press
    // sends nothing, so the 400 answers the second press and the 200 without an access_token the
    // third.
    server.reply("POST", "social/token", 400, R"({"error":"name must hold 1 to 24 printable characters"})");
    server.reply("POST", "social/token", 200, R"({"unexpected":true})");
    LocalSocialLogin social;
    start(social);
    signIn(social);

    app.tap("SocialConsentContinue");
    app.stepUntilIdle();
    EXPECT_TRUE(server.requests().empty()) << "no name, no request";
    EXPECT_EQ(app.readText("SocialConsentStatus"), "Enter the name to sign in with.");

    app.typeText(app.find("SocialConsentName"), "x");
    app.tap("SocialConsentContinue");
    app.stepUntilIdle();
    app.step(1);
    // The text after the colon is the server's own error message, taken from the reply body.
    EXPECT_EQ(app.readText("SocialConsentStatus"), "Could not sign in: name must hold 1 to 24 printable characters");

    app.tap("SocialConsentContinue");
    app.stepUntilIdle();
    app.step(1);
    EXPECT_EQ(app.readText("SocialConsentStatus"), "Could not sign in: unexpected reply");
    // A failed attempt is not an answer to the caller. The callback waits until the player
    // succeeds or cancels, and the app stays covered until then.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(social.dialogOpen());
    EXPECT_EQ(covers, std::vector<bool>{true});

    app.tap("SocialConsentCancel");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
}

TEST_F(SocialFixture, AMessageAboutTheNameGoesOnceThePlayerTypes) {
    LocalSocialLogin social;
    start(social);
    signIn(social);
    app.tap("SocialConsentContinue");
    ASSERT_TRUE(app.exists("SocialConsentStatus"));
    EXPECT_EQ(app.readText("SocialConsentStatus"), "Enter the name to sign in with.");
    app.typeText(app.find("SocialConsentName"), "A");
    EXPECT_FALSE(app.exists("SocialConsentStatus")) << "still shown: " << app.readText("SocialConsentStatus");
    app.tap("SocialConsentCancel");
}

// Held, a dialog button shows its pressed sprite (a shade darker, 8 units lower) and nothing is
// greyed; released, it is back as it was. A text field does not grey when pressed either.
TEST_F(SocialFixture, PressedLooksLastOnlyWhileHeld) {
    LocalSocialLogin social;
    start(social);
    signIn(social);
    auto image = [&](const char* node) { return app.find(node).getComponent<Image>(); };
    const struct {
        const char* node;
        const char* resting;
        const char* pressed;
    } cases[] = {
        {"SocialConsentContinue", "ui/button_primary", "ui/button_primary_pressed"},
        {"SocialConsentCancel", "ui/button_secondary", "ui/button_secondary_pressed"},
        {"SocialConsentName", "ui/input_field", "ui/input_field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const Vec2 at = app.screenPoint(app.find(c.node));
        app.post(InputEvent::pointerDown(at));
        app.step(1);
        EXPECT_EQ(image(c.node)->sprite().path, c.pressed);
        EXPECT_EQ(image(c.node)->tint(), Color::white());
        app.post(InputEvent::pointerUp({at.x + 2000.f, at.y}));  // released elsewhere: no click
        app.step(1);
        EXPECT_EQ(image(c.node)->sprite().path, c.resting);
        EXPECT_EQ(image(c.node)->tint(), Color::white());
    }
    EXPECT_TRUE(social.dialogOpen());
    EXPECT_TRUE(results.empty());
    app.tap("SocialConsentCancel");
}

// The header reads as one piece: the title starts the related-items gap (24) after the icon.
TEST_F(SocialFixture, TheTitleSitsBesideItsIcon) {
    LocalSocialLogin social;
    start(social);
    signIn(social);
    app.step(1);
    const Rect icon = app.find("SocialConsentIcon").rect().worldRect();
    const Rect title = app.find("SocialConsentTitle").rect().worldRect();
    EXPECT_FLOAT_EQ(title.x - (icon.x + icon.width), 24.f);
    EXPECT_NEAR(title.y + title.height / 2, icon.y + icon.height / 2, 1.5f) << "centred on the icon";
    app.tap("SocialConsentCancel");
}

TEST_F(SocialFixture, SignInNeedsInitialisation) {
    LocalSocialLogin social;
    signIn(social);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].signedIn);
    // Neither signed in nor cancelled, with an error text: this is how a caller tells a failure
    // from the player's own choice.
    EXPECT_FALSE(results[0].cancelled);
    EXPECT_FALSE(results[0].error.empty());
    EXPECT_FALSE(app.exists("SocialConsent"));

    knobs.set("social_init_result", "failed");
    std::optional<bool> initialized;
    social.init([&](bool ok) { initialized = ok; });
    app.step(1);
    EXPECT_EQ(initialized, std::optional<bool>(false));
    EXPECT_FALSE(social.isInitialized());
}

TEST_F(SocialFixture, ActivationsAndAutomaticEventsAreRecorded) {
    LocalSocialLogin social;
    start(social);
    // Recorded although automatic logging is still off, because the app asks for this event
    // itself. The cancelled sign-in is an automatic event, so only the second one reaches the
    // file.
    social.activateApp();
    signIn(social);
    app.tap("SocialConsentCancel");  // automatic logging off: not recorded
    social.setAutoLogAppEventsEnabled(true);
    EXPECT_TRUE(social.autoLogAppEventsEnabled());
    signIn(social);
    app.tap("SocialConsentCancel");
    std::vector<std::string> names;
    // The file holds one JSON object per line, so each line is parsed by itself.
    for (const auto& line : servicestest::readLines(social.folder() / "app_events.jsonl"))
        names.push_back(nlohmann::json::parse(line).at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"activate_app", "login_cancelled"}));
}

TEST(SocialLoginText, PermissionsInWords) {
    EXPECT_EQ(LocalSocialLogin::describePermissions({"public_profile"}), "public profile");
    // The last two items are joined by "and". With three, as in the consent test above, a comma
    // separates the first two.
    EXPECT_EQ(LocalSocialLogin::describePermissions({"email", "user_friends"}), "email address and friends list");
    EXPECT_EQ(LocalSocialLogin::describePermissions({}), "");
}

// The reference server on an ephemeral loopback port, plain HTTP, fresh data directory.
class QuizServer {
public:
    explicit QuizServer(const std::filesystem::path& dataDir) {
        binary_ = QUIZ_SERVER_BINARY;
        if (binary_.empty() || !std::filesystem::exists(binary_)) return;
        int err[2];
        if (pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        const std::string dir = dataDir.string();
        std::vector<std::string> args = {binary_, "--data-dir", dir, "--listen", "127.0.0.1:0", "--plain-http"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(err[1]);
        if (rc != 0) {
            close(err[0]);
            pid_ = 0;
            return;
        }
        // "quiz-server: listening on http://127.0.0.1:PORT/ ..."
        std::string seen;
        char buf[512];
        const std::string marker = "listening on http://127.0.0.1:";
        while (true) {
            const ssize_t n = read(err[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            const auto at = seen.find(marker);
            if (at != std::string::npos && seen.find('/', at + marker.size()) != std::string::npos) {
                port_ = std::stoi(seen.substr(at + marker.size()));
                break;
            }
        }
        log_ = seen;
        // Keep draining its standard error so it never blocks on a full pipe.
        drain_ = std::thread([fd = err[0]] {
            char b[512];
            while (read(fd, b, sizeof b) > 0) {}
            close(fd);
        });
    }
    ~QuizServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (drain_.joinable()) drain_.join();
    }
    bool available() const { return !binary_.empty() && std::filesystem::exists(binary_); }
    bool running() const { return port_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::string& startupLog() const { return log_; }

private:
    std::string binary_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::string log_;
    std::thread drain_;
};

// Frames on simulated time, but a real server answers in real time.
bool stepUntilReal(engine::testing::TestApp& app, const std::function<bool()>& pred) {
    // The limit is in real time, since stepping frames moves only the simulated clock and says
    // nothing about how long the server needs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        app.step(1);
        // Yields real time to the server between frames; without it the loop would spin at full
        // speed while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SocialLoginAgainstServer, TokenFromTheConsentIsAcceptedByFacebookLogin) {
    ServiceKnobs knobs;
    servicestest::TempDir serverDir;
    QuizServer server(serverDir.path());
    ASSERT_TRUE(server.available()) << "quiz-server did not start";
    ASSERT_TRUE(server.running()) << server.startupLog();

    engine::testing::TestApp app;
    Http::setTransport(std::make_shared<CurlTransport>());
    SecretStore::open(knobs.dir.path());
    ServiceConfig::setServerUrl(server.url());
    {
        LocalSocialLogin social;
        std::optional<SocialLoginResult> result;
        social.init({});
        app.step(1);
        social.logInWithReadPermissions(kPermissions, [&](const SocialLoginResult& r) { result = r; });
        app.step(1);
        app.typeText(app.find("SocialConsentName"), "Ada Lovelace");
        app.typeText(app.find("SocialConsentEmail"), "ada@example.org");
        app.tap("SocialConsentContinue");
        ASSERT_TRUE(stepUntilReal(app, [&] { return result.has_value(); })) << "no token reply";
        ASSERT_TRUE(result->signedIn) << app.readText("SocialConsentStatus");
        const auto token = social.currentAccessToken();
        ASSERT_TRUE(token);
        EXPECT_FALSE(token->token.empty());

        auto login =
            Http::send({HttpMethod::Get, server.url() + "facebook/login", {{"access_token", token->token}}, {}});
        ASSERT_TRUE(stepUntilReal(app, [&] { return login->isDone(); }));
        ASSERT_FALSE(login->failed()) << login->error() << " " << login->body();
        const auto player = nlohmann::json::parse(login->body(), nullptr, false);
        ASSERT_TRUE(player.is_object()) << login->body();
        EXPECT_EQ(player.value("name", ""), "Ada Lovelace");

        auto stranger =
            Http::send({HttpMethod::Get, server.url() + "facebook/login", {{"access_token", "made-up"}}, {}});
        ASSERT_TRUE(stepUntilReal(app, [&] { return stranger->isDone(); }));
        EXPECT_EQ(stranger->status(), 401);
    }

    // The server's push channel hands out a token and opens a stream for it.
    PushChannel channel;
    std::vector<std::string> tokens;
    channel.tokenReceived.add([&](const std::string& t) { tokens.push_back(t); });
    ASSERT_TRUE(channel.start("0123456789abcdef0123456789abcdef", PushChannel::configuredOptions()));
    ASSERT_TRUE(servicestest::drainUntil([&] { return !tokens.empty() && channel.connections() >= 1; }));
    channel.stop();
    EXPECT_FALSE(tokens[0].empty());

    SecretStore::close();
    Http::setTransport(nullptr);
}

}  // namespace
