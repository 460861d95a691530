// The push channel: registration, the event stream, and a message to the opponent's devices
// on every change of a duel.
#include "server/core/Tokens.h"
#include "server/store/Sqlite.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>

namespace quizserver::test {
namespace {

// Reads the stream until `count` data messages arrived or the server closes it.
std::future<std::vector<json>> listen(int port, const std::string& token, size_t count) {
    // std::launch::async gives the reader its own thread, so the test can go on changing the duel
    // meanwhile. The returned future joins that thread when it is destroyed, so a test leaving
    // early still waits here for the stream to end.
    return std::async(std::launch::async, [port, token, count] {
        std::vector<json> got;
        std::string buffer;
        httplib::Client cli("127.0.0.1", port);
        // A stream silent for 20 seconds ends the request, and the future then resolves with
        // whatever was collected.
        cli.set_read_timeout(20);
        cli.Get("push/stream", {{"push_token", token}}, [&](const char* data, size_t len) {
            // Network chunks do not follow event boundaries: one may carry half an event or
            // several. The unfinished tail stays in the buffer for the next call.
            buffer.append(data, len);
            size_t end;
            while ((end = buffer.find("\n\n")) != std::string::npos) {
                const std::string event = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                // Blocks that do not start with "data: " are dropped and do not count towards
                // `count`; the 6 skipped characters are that prefix.
                if (event.rfind("data: ", 0) == 0) got.push_back(json::parse(event.substr(6)));
            }
            // Returning false makes httplib cancel the request, which closes the stream from the
            // client side. The list can exceed `count` if one chunk completes several events.
            return got.size() < count;
        });
        return got;
    });
}

// Runs the whole path over HTTP: b registers an app instance, attaches the returned token to the
// account and listens, then a chats, answers and pokes. Each of those three calls should produce
// one message on b's stream.
TEST(Push, DuelChangesReachTheOpponentsDevice) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string a = server.guestToken("push-a");
    const std::string b = server.guestToken("push-b");
    const std::string bId = server.call("GET", "players/infos", b).body["identifier"];
    const auto reg = server.call("POST", "push/register", "", R"({"app_instance_id":"device-b"})");
    ASSERT_EQ(reg.status, 200);
    const std::string pushToken = reg.body["token"];
    // The push token is sent as firebase_id. This call ties it to player b; registration alone
    // names no player.
    ASSERT_EQ(server
                  .call("PUT", "players/devices", b,
                        json{{"device_type", "Unknown"}, {"firebase_id", pushToken}, {"language", "fr"}}.dump())
                  .status,
              200);
    auto messages = listen(server.port, pushToken, 3);
    // listen() returns before its request has reached the server, so wait up to 2 seconds (100
    // times 20 ms) for the stream. Without this, early messages would be queued rather than
    // delivered live.
    for (int i = 0; i < 100 && server.world.s().push.openStreams() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const json duel = server
                          .call("POST", "games/create", a,
                                json{{"type", "MULTIPLAYER"}, {"multiplayer_request", {{"opponent_id", bId}}}}.dump())
                          .body;
    const int sid = duel["session_id"];
    const int game = duel["games"][0]["identifier"];
    server.call("POST", "/chat", a, json{{"game_session_id", sid}, {"text", "salut"}}.dump());
    const json q = server.call("GET", "games/" + std::to_string(sid) + "/question", a).body;
    // A wrong answer is picked on purpose: it ends a's turn, which is what sends "played" to b.
    server.call(
        "POST", "games/response", a,
        json{{"game_id", game}, {"question_id", q["question_id"]}, {"response", q["incorrect_answers"][0]}}.dump());
    const std::string aId = server.call("GET", "players/infos", a).body["identifier"];
    // b now has the turn; a pokes b an hour later.
    server.world.clock.advance(3600);
    EXPECT_EQ(server.call("GET", "games/" + std::to_string(sid) + "/player/" + bId + "/poke", a).status, 200);

    // 15 seconds is shorter than listen's 20-second read timeout, so a message that does not come
    // shows up here as a timeout.
    ASSERT_EQ(messages.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    const auto got = messages.get();
    ASSERT_EQ(got.size(), 3u);
    std::vector<std::string> kinds;
    for (const auto& m : got) {
        // m is const, and operator[] on a const json object must not be given a missing key, so
        // the keys are asserted before they are read.
        ASSERT_TRUE(m.contains("notification") && m.contains("data"));
        EXPECT_TRUE(m["notification"].is_object());
        // The session id travels as a string inside data, not as a number.
        EXPECT_EQ(m["data"]["session_id"], std::to_string(sid));
        kinds.push_back(m["data"]["type"]);
    }
    // The order is that of a's calls. As "wrote" comes first, creating the duel sent b no message
    // of its own.
    EXPECT_EQ(kinds, (std::vector<std::string>{"wrote", "played", "poked"}));
    EXPECT_NE(got[0]["notification"]["body"].get<std::string>().find("message"), std::string::npos);  // in French
    (void)aId;
}

TEST(Push, StreamsNeedAKnownTokenAndAreBounded) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    httplib::Client cli("127.0.0.1", server.port);
    auto r = cli.Get("push/stream", {{"push_token", "made-up"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(server.call("POST", "push/register", "", R"({"app_instance_id":""})").status, 400);
    std::vector<std::future<std::vector<json>>> open;
    // Each stream gets a registration of its own, because a single registration may hold only two.
    // No message is sent in this test, so the streams stay open until the server stops.
    for (int i = 0; i < 4; ++i) {
        const auto reg =
            server.call("POST", "push/register", "", json{{"app_instance_id", "d" + std::to_string(i)}}.dump());
        open.push_back(listen(server.port, reg.body["token"], 1));
    }
    for (int i = 0; i < 200 && server.world.s().push.openStreams() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // This must hold before the next request: with fewer than four streams open, the fifth would
    // be accepted instead of refused.
    ASSERT_EQ(server.world.s().push.openStreams(), 4u);
    const std::string token = server.call("POST", "push/register", "", R"({"app_instance_id":"d4"})").body["token"];
    // The token is a valid one, so the 503 comes from the number of open streams and not from the
    // 401 check above.
    r = cli.Get("push/stream", {{"push_token", token}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    // Ordinary requests still go through while the streams are open.
    EXPECT_EQ(server.call("GET", "/country_by_ip/").status, 200);
    server.stop();  // closes the streams
    for (auto& f : open) EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(Push, OneRegistrationHoldsTwoStreamsAtMost) {
    LiveServer server(HttpOptions{"", "", 8, 4, 64 * 1024});
    const std::string token = server.call("POST", "push/register", "", R"({"app_instance_id":"greedy"})").body["token"];
    auto first = listen(server.port, token, 1);
    // The first stream has to be open before the others start, or it would not be the oldest one.
    // The order of the second and third does not matter.
    for (int i = 0; i < 200 && server.world.s().push.openStreams() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto second = listen(server.port, token, 1);
    auto third = listen(server.port, token, 1);
    // The oldest stream makes way for the newest: a reconnecting app is never refused.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(server.world.s().push.openStreams(), 2u);
    const std::string other = server.call("POST", "push/register", "", R"({"app_instance_id":"other"})").body["token"];
    auto fourth = listen(server.port, other, 1);
    // Another registration has its own allowance of two, so its stream adds to the total instead
    // of closing one of the others.
    for (int i = 0; i < 200 && server.world.s().push.openStreams() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.world.s().push.openStreams(), 3u);
    // The remaining futures join their threads at the end of the scope. Stopping the server first
    // closes their streams, so that join does not wait for the read timeout.
    server.stop();
}

TEST(Push, DevicesAreBoundedPerPlayerAndWaitingMessagesExpire) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    const std::string bToken = w.s().push.registerInstance("device-b");
    w.s().players.updateDevice(b, {"Unknown", bToken, "en", "", ""}, "en");
    std::vector<std::string> tokens;
    for (int i = 0; i < 8; ++i) {
        tokens.push_back(w.s().push.registerInstance("device-a" + std::to_string(i)));
        // A second between the updates gives every device its own time, so it is clear which five
        // of the eight are the newest. The list starts with the latest.
        w.clock.advance(1);
        w.s().players.updateDevice(a, {"Unknown", tokens.back(), "en", "", ""}, "en");
    }
    const auto devices = w.store().devices(a);
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices.front().pushTokenHash, hashToken(tokens.back()));
    EXPECT_EQ(w.store().devices(b).size(), 1u);  // a's devices never push out b's

    // b's message waits a day for b's device, then is gone.
    const Id sid = w.s().games.createDuel(a, std::to_string(b), "en").session.id;
    // The wrong answer passes the turn to b, whose device has no open stream, so one message is
    // queued for it.
    w.answerWrong(a, sid);
    EXPECT_EQ(w.s().push.waitingDevices(), 1u);
    // The clock moves by exactly kWaitingFor, so a message of just that age already counts as
    // expired.
    w.clock.advance(PushHub::kWaitingFor);
    auto stream = w.s().push.open(bToken);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->next(std::chrono::milliseconds(10)));
    // The expired queue is removed, not merely skipped on delivery.
    EXPECT_EQ(w.s().push.waitingDevices(), 0u);
}

TEST(Push, RegistrationsKeepOnlyHashesAndTheStoreIsPrivate) {
    TempDir dir;
    const std::string path = (dir.path() / "quiz.sqlite").string();
    {
        // A registration as older servers stored it: the app-instance id in the clear.
        SqliteStore store(path);
        SqliteDatabase db(path);
        db.exec(
            "INSERT INTO push_registrations (app_instance_id, token_hash, created) VALUES ('guest-secret-1', 'h1', 0)");
        // Setting the version back to 7 makes the SqliteStore opened below treat the file as an
        // older one and upgrade it, which hashes the id inserted above.
        db.exec("PRAGMA user_version=7");
    }
    SqliteStore store(path);
    ManualClock clock{kStart};
    PushHub hub(store, clock, 4);
    const std::string token = hub.registerInstance("guest-secret-2");
    // The token is still recognised although the store holds only its hash: the lookup hashes what
    // it is given.
    EXPECT_TRUE(hub.knownToken(token));
    SqliteDatabase db(path);
    // The old row was created at 0, so it sorts before the one registered at kStart.
    auto rows = db.prepare("SELECT app_instance_id FROM push_registrations ORDER BY created, app_instance_id");
    std::vector<std::string> ids;
    while (rows.step()) ids.push_back(rows.text(0));
    EXPECT_EQ(ids, (std::vector<std::string>{hashToken("guest-secret-1"), hashToken("guest-secret-2")}));
    // In WAL mode SQLite keeps recent writes in the side files, so they need the same permissions
    // as the database. They vanish when the last connection closes, hence store and db must still
    // be open here.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const auto perms = std::filesystem::status(path + suffix).permissions();
        EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none)
            << suffix;
    }
}

TEST(Push, MessagesWaitForADeviceThatIsNotListening) {
    World w;
    const Id a = w.guest("a");
    const Id b = w.guest("b");
    const std::string token = w.s().push.registerInstance("device-b");
    w.s().players.updateDevice(b, {"Unknown", token, "en", "", ""}, "en");
    const Id sid = w.s().games.createDuel(a, std::to_string(b), "en").session.id;
    w.answerWrong(a, sid);
    auto stream = w.s().push.open(token);
    ASSERT_TRUE(stream);
    const auto m = stream->next(std::chrono::milliseconds(10));
    ASSERT_TRUE(m);
    EXPECT_EQ(json::parse(*m)["data"]["type"], "played");
    // Taking a message removes it from the queue, so the second call finds nothing and gives up
    // after 10 ms.
    EXPECT_FALSE(stream->next(std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace quizserver::test
