// The session service against the reference server on loopback (plain HTTP), through the
// engine's real HTTP client: proves the two agree on paths, headers and records.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "client/foundation/AccessToken.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Wire.h"
#include "client/player/PlayerManager.h"
#include "engine/platform/CurlTransport.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"
#include "engine/testing/TestApp.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using orvanel::PlayerManager;

// Binding with port 0 lets the system pick an unused port, and getsockname then reads which one it
// was. The socket is closed so that the server can bind the port itself.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it is used as a
    // number.
    return ntohs(addr.sin_port);
}

// Opens a connection just to see whether something is listening, and closes it again. It can be
// called repeatedly while the server starts.
bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A quiz-server of our own, stopped with the test.
class Server {
public:
    explicit Server(const std::filesystem::path& dir) : port_(freePort()) {
        const std::string data = (dir / "server").string();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        // The child replaces itself with the server. If that fails it leaves with _exit, which
        // skips the exit handlers copied from the test process. If fork itself fails, pid_ is -1
        // and up() reports false.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(QUIZ_SERVER_BIN, QUIZ_SERVER_BIN, "--data-dir", data.c_str(), "--listen", listen.c_str(),
                    "--plain-http", "--seed", "--default-country", "sn", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits until the port answers, for at most 20 seconds. The constructor does not report a
        // timeout, so the caller has to ask up().
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!accepts(port_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Server() {
        // The check matters because kill treats 0 and -1 as whole groups of processes. Waiting
        // after the signal reaps the child and keeps the data folder in place until the server is
        // gone.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A positive pid alone proves little, since the child may have exited already; the port has to
    // answer as well.
    bool up() const { return pid_ > 0 && accepts(port_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int port_;
    pid_t pid_ = -1;
};

// The member order counts. The server needs the folder's path, so the folder comes first;
// destruction runs backwards, so the app goes before the server and the folder goes last.
struct AgainstServer : ::testing::Test {
    orvanel::testing::DataFolder data;
    Server server{data.path()};
    engine::testing::TestApp app;
    PlayerManager* manager = nullptr;

    void SetUp() override {
        ASSERT_TRUE(server.up()) << "quiz-server did not start";
        // Transport and address are set before the screen opens, so that the manager uses them
        // from its first request on.
        engine::Http::setTransport(std::make_shared<engine::CurlTransport>(engine::CurlTransport::Options{}));
        orvanel::NetworkManager::overrideServerUrl(server.url());
        manager = &app.openScreen<PlayerManager>("Services");
        app.step(1);
    }
    // The transport is global and would otherwise stay in place for later tests.
    void TearDown() override { engine::Http::setTransport(nullptr); }

    // Real replies take real time: frames until `done`, at most 10 seconds.
    bool waitFor(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested once per frame and again after the loop, so it must not change
        // anything itself. That last test lets a reply from the final frame still count.
        while (!done() && std::chrono::steady_clock::now() < until) {
            app.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
};

TEST_F(AgainstServer, GuestSignsInRefreshesAndUsesTheLists) {
    engine::LogCapture log;
    // The process id makes the token specific to this run, and the last check searches the log for
    // this exact text.
    const std::string token = "install-" + std::to_string(::getpid());
    orvanel::GuestRequest guest;
    guest.firebase_token = token;
    guest.country_id = "sn";
    std::optional<orvanel::Player> signedIn;
    manager->GuestLogin([&](const orvanel::Player& p) { signedIn = p; }, guest);
    ASSERT_TRUE(waitFor([&] { return signedIn.has_value(); })) << log.text();
    EXPECT_FALSE(signedIn->identifier.empty());
    EXPECT_FALSE(PlayerManager::createConcatPlayerName(*signedIn).empty());

    // What the login screen stores after a guest sign-in.
    ASSERT_TRUE(orvanel::AccessToken::set(token));
    // Token and player id are in place before Refresh, which has to identify the player by what is
    // stored.
    engine::Settings::setString(orvanel::PrefKeys::player_id, signedIn->identifier.str());

    const orvanel::Player* refreshed = nullptr;
    bool refreshCalled = false;
    std::string refreshedId;
    // The id is copied inside the callback because the pointer may not outlive it; afterwards the
    // pointer is only compared with null.
    manager->Refresh([&](const orvanel::Player* p) {
        refreshCalled = true;
        refreshed = p;
        if (p) refreshedId = p->identifier.str();
    });
    ASSERT_TRUE(waitFor([&] { return refreshCalled; }));
    EXPECT_NE(refreshed, nullptr);
    EXPECT_EQ(refreshedId, signedIn->identifier.str());

    bool deviceDone = false;
    manager->UpdateDevice([&](const orvanel::Player&) { deviceDone = true; });
    manager->GetAwardsLeaderBoard();
    manager->LoadAllBadges();
    // The leaderboard and the badges have no callback, so their fields are watched until they are
    // filled.
    ASSERT_TRUE(waitFor([&] { return deviceDone && manager->playersLeaderBoard && manager->allBadgesList; }))
        << log.text();
    ASSERT_FALSE(manager->playersLeaderBoard->empty());  // the seeded world
    EXPECT_FALSE(manager->allBadgesList->empty());

    // A name typed with spaces and accents goes out escaped and comes back found.
    const std::string wanted = manager->playersLeaderBoard->front().name.str();
    // An optional, so that an empty result can be told from no answer at all.
    std::optional<std::vector<orvanel::Player>> found;
    manager->search(wanted, [&](const std::vector<orvanel::Player>& list) { found = list; });
    ASSERT_TRUE(waitFor([&] { return found.has_value(); })) << wanted << "\n" << log.text();
    bool listed = false;
    // One match is enough, as a search may return other players too.
    for (const auto& p : *found) listed |= p.name == wanted;
    EXPECT_TRUE(listed) << wanted;
    EXPECT_FALSE(log.contains(token)) << "the token must never reach a log line";
}

TEST_F(AgainstServer, CountryLookupAndARejectedTokenStillAnswer) {
    struct Probe : engine::Component {};
    auto& screen = app.openScreen<Probe>("LoginScene");
    std::optional<orvanel::CountryLoginResponse> country;
    screen.startRoutine(manager->GetCountryRequest([&](const engine::WebRequest& r) {
        // The routine also calls back on failure. In that case country stays empty and the wait
        // below runs out.
        if (!r.failed()) country = orvanel::Wire::read<orvanel::CountryLoginResponse>(r.body());
    }));
    ASSERT_TRUE(waitFor([&] { return country.has_value(); }));
    // This is the default country passed to the server at its start.
    EXPECT_EQ(country->countryCode.str(), "sn");

    ASSERT_TRUE(orvanel::AccessToken::set("nobody-knows-this"));
    bool called = false;
    // A non-null marker that is never read through. If the callback passes null, the value
    // changes, which a null start could not show.
    const orvanel::Player* seen = reinterpret_cast<const orvanel::Player*>(1);
    manager->Refresh([&](const orvanel::Player* p) {
        called = true;
        seen = p;
    });
    ASSERT_TRUE(waitFor([&] { return called; }));
    EXPECT_EQ(seen, nullptr);
    EXPECT_FALSE(manager->Player);
}

}  // namespace
