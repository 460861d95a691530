#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/PushChannel.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;
using servicestest::drainUntil;
using servicestest::ServiceKnobs;

namespace {

// A push channel on loopback: "push/register" hands out tokens; "push/stream" writes what the
// test scripted for each connection (in awkward pieces), then ends it or holds it open.
class FakePushServer {
public:
    // The script for one connection. The pieces go out in order as separate writes, and holdOpen
    // keeps the connection up after the last one. With a status other than 200 an error body is
    // sent, and pieces and holdOpen are ignored.
    struct Stream {
        std::vector<std::string> pieces;
        bool holdOpen = false;
        int status = 200;
    };

    explicit FakePushServer(std::vector<Stream> streams) : streams_(std::move(streams)) {
        server_.Post("/push/register", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before use, so the first registration gets push-token-1 and the second
            // push-token-2. Tests rely on these numbers to tell a kept token from a new one.
            const int n = ++registers;
            {
                std::lock_guard lock(mutex_);
                registerBodies.push_back(req.body);
            }
            res.set_content("{\"token\":\"push-token-" + std::to_string(n) + "\"}", "application/json");
        });
        server_.Get("/push/stream", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted after use, so n is the zero-based index into streams_.
            const int n = streamsOpened++;
            {
                std::lock_guard lock(mutex_);
                streamTokens.push_back(req.get_header_value("push_token"));
            }
            // Connections beyond the script get an idle stream that is held open, so a channel
            // that reconnects once more settles there and does not loop.
            Stream s = n < static_cast<int>(streams_.size()) ? streams_[n] : Stream{{": idle\n\n"}, true};
            if (s.status != 200) {
                res.status = s.status;
                res.set_content("{\"error\":\"unknown push token\"}", "application/json");
                return;
            }
            res.set_chunked_content_provider("text/event-stream", [this, s](std::size_t, httplib::DataSink& sink) {
                for (const auto& p : s.pieces) {
                    sink.write(p.data(), p.size());
                    // The pause makes it likely that the client reads each piece on its own, which
                    // is what exposes it to lines cut in the middle.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                // A held stream ends once the client has gone or the destructor has set stopping_.
                // Without the second condition this handler could keep running and block the
                // shutdown.
                while (s.holdOpen && !stopping_ && sink.is_writable())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sink.done();
                return true;
            });
        });
        port = server_.bind_to_any_port("127.0.0.1");
        // The constructor returns only once the server is running, so a test can connect at once
        // and url() already holds the bound port.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakePushServer() {
        // Must come before stop(): handlers that hold a stream open watch this flag, and the join
        // below waits for the listening thread to finish.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    int port = 0;
    std::atomic<int> registers{0};
    std::atomic<int> streamsOpened{0};
    std::vector<std::string> registerBodies, streamTokens;  // under mutex_

    std::vector<std::string> tokens() {
        std::lock_guard lock(mutex_);
        return streamTokens;
    }

private:
    std::vector<Stream> streams_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::atomic<bool> stopping_{false};
};

// Short waits between attempts, 5 ms growing to at most 20 ms, so tests that force a reconnect
// finish quickly.
PushChannel::Options fastOptions(const FakePushServer& server) {
    PushChannel::Options o;
    o.serverUrl = server.url();
    o.backoffInitial = std::chrono::milliseconds(5);
    o.backoffMax = std::chrono::milliseconds(20);
    return o;
}

struct Seen {
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
    bool offMainThread = false;
};

// Call this on the thread that drains the queue, because its id is what the callbacks compare
// with. Seen is captured by reference and has no lock, so it must still exist whenever queued
// calls are drained.
void listen(PushChannel& channel, Seen& seen) {
    const auto main = std::this_thread::get_id();
    channel.tokenReceived.add([&seen, main](const std::string& t) {
        seen.tokens.push_back(t);
        if (std::this_thread::get_id() != main) seen.offMainThread = true;
    });
    channel.messageReceived.add([&seen, main](const PushMessage& m) {
        seen.messages.push_back(m);
        if (std::this_thread::get_id() != main) seen.offMainThread = true;
    });
}

TEST(PushChannel, TokenAndDataMessageReachTheMainThreadOnceEach) {
    ServiceKnobs knobs;
    // First stream: a data message cut mid-line and in CR LF, a ping, a notification without
    // data; then the server ends the stream and the channel reconnects to one held open.
    FakePushServer server({
        {{": connected\n\n", "da", "ta: {\"notification\": null, \"data\": {\"game\": \"41\", \"kind\":",
          " \"played\"}}\r\n", "\r\n", ": ping\n\n",
          "data: {\"notification\": {\"title\": \"Your turn\", \"body\": \"Play now\"}, \"data\": {}}\n\n"}},
        {{": connected\n\n"}, true},
    });
    PushChannel channel;
    Seen seen;
    listen(channel, seen);
    ASSERT_TRUE(channel.start("0123456789abcdef0123456789abcdef", fastOptions(server)));

    ASSERT_TRUE(drainUntil([&] { return seen.messages.size() >= 2 && server.streamsOpened >= 2; }));
    // Nothing more arrives late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MainThread::drain();

    EXPECT_FALSE(seen.offMainThread);
    ASSERT_EQ(seen.tokens.size(), 1u);
    EXPECT_EQ(seen.tokens[0], "push-token-1");
    EXPECT_EQ(channel.token(), "push-token-1");
    EXPECT_EQ(server.registers, 1) << "a reconnect keeps its token";

    ASSERT_EQ(seen.messages.size(), 2u);
    const PushMessage& data = seen.messages[0];
    EXPECT_FALSE(data.notification);
    ASSERT_EQ(data.data.size(), 2u);
    EXPECT_EQ(data.data[0], (std::pair<std::string, std::string>{"game", "41"}));
    EXPECT_EQ(data.data[1], (std::pair<std::string, std::string>{"kind", "played"}));
    const PushMessage& note = seen.messages[1];
    ASSERT_TRUE(note.notification);
    EXPECT_EQ(note.notification->title, "Your turn");
    EXPECT_EQ(note.notification->body, "Play now");
    EXPECT_FALSE(note.hasData());

    for (const auto& t : server.tokens()) EXPECT_EQ(t, "push-token-1");
    EXPECT_GE(channel.connections(), 2);

    channel.stop();  // with a stream held open: must not hang
    EXPECT_FALSE(channel.running());
}

TEST(PushChannel, RegistersAgainWhenTheServerForgotTheToken) {
    ServiceKnobs knobs;
    // The first stream request is answered with 401. The channel has to give up push-token-1 and
    // register again, which yields push-token-2 for the second, held stream.
    FakePushServer server({{{}, false, 401}, {{": connected\n\n"}, true}});
    PushChannel channel;
    Seen seen;
    listen(channel, seen);
    ASSERT_TRUE(channel.start("instance", fastOptions(server)));
    ASSERT_TRUE(drainUntil([&] { return seen.tokens.size() >= 2; }));
    EXPECT_EQ(seen.tokens[0], "push-token-1");
    EXPECT_EQ(seen.tokens[1], "push-token-2");
    EXPECT_EQ(channel.token(), "push-token-2");
}

TEST(PushChannel, KeepsRetryingWhileTheServerIsAway) {
    ServiceKnobs knobs;
    int port = 0;
    {
        // Built only to learn a port number. The server is destroyed at the end of the block, so
        // it no longer listens there when the channel starts.
        FakePushServer gone({});
        port = gone.port;
    }
    PushChannel channel;
    PushChannel::Options o;
    o.serverUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    o.backoffInitial = std::chrono::milliseconds(1);
    o.backoffMax = std::chrono::milliseconds(2);
    LogCapture log;
    ASSERT_TRUE(channel.start("instance", o));
    // A failed registration is logged with its path, and this is how the test knows that an
    // attempt was made. No token was ever handed out, so token() stays empty even after stop().
    ASSERT_TRUE(drainUntil([&] { return log.text().find("push/register") != std::string::npos; }));
    EXPECT_TRUE(channel.running());
    channel.stop();
    EXPECT_TRUE(channel.token().empty());
}

TEST(PushChannel, MessagesHandedOverAfterTheChannelIsGoneAreDropped) {
    ServiceKnobs knobs;
    FakePushServer server({{{"data: {\"notification\": null, \"data\": {\"a\": \"1\"}}\n\n"}, true}});
    int delivered = 0;
    {
        PushChannel channel;
        channel.messageReceived.add([&](const PushMessage&) { ++delivered; });
        ASSERT_TRUE(channel.start("instance", fastOptions(server)));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Watches pending() instead of using drainUntil, because draining would deliver the
        // message while the channel still exists. The limit keeps the loop from waiting forever.
        while (MainThread::pending() < 2 && std::chrono::steady_clock::now() < end)  // token and message
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(MainThread::pending(), 2u);
    }
    // The queued calls outlive the channel and run here. They must notice that it is gone and
    // leave the counter at zero.
    MainThread::drain();
    EXPECT_EQ(delivered, 0);
}

TEST(PushChannel, StartNeedsAServerAndAnInstance) {
    ServiceKnobs knobs;
    LogCapture log;
    PushChannel channel;
    // The refusals are tried one at a time: first no server URL, then an empty instance, then
    // valid arguments with push_enabled set to false.
    PushChannel::Options o;
    EXPECT_FALSE(channel.start("instance", o));
    o.serverUrl = "http://127.0.0.1:1/";
    EXPECT_FALSE(channel.start("", o));
    knobs.set("push_enabled", "false");
    EXPECT_FALSE(channel.start("instance", o));
    EXPECT_FALSE(channel.running());
}

TEST(PushChannel, MalformedMessagesAreSkipped) {
    LogCapture log;
    struct Case {
        const char* json;
        bool ok;
        std::size_t dataEntries;
        bool notification;
    };
    // Absent keys are accepted, so {} gives an empty message. A root that is no object, or a data
    // or notification value of the wrong type, rejects the whole message. Numbers and booleans
    // inside data are kept as entries.
    const Case cases[] = {
        {"{\"notification\": null, \"data\": {\"x\": \"1\"}}", true, 1, false},
        {"{\"notification\": {\"title\": \"t\"}}", true, 0, true},
        {"{\"data\": {\"n\": 5, \"b\": true}}", true, 2, false},
        {"{}", true, 0, false},
        {"not json", false, 0, false},
        {"[1, 2]", false, 0, false},
        {"{\"data\": \"text\"}", false, 0, false},
        {"{\"notification\": \"text\"}", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto m = PushChannel::parseMessage(c.json);
        ASSERT_EQ(m.has_value(), c.ok);
        // The assertion above has already matched has_value() with the expected result, so only
        // cases meant to be rejected leave here.
        if (!m) continue;
        EXPECT_EQ(m->data.size(), c.dataEntries);
        EXPECT_EQ(m->notification.has_value(), c.notification);
    }
    auto numbers = PushChannel::parseMessage("{\"data\": {\"n\": 5}}");
    EXPECT_EQ(numbers->data[0].second, "5");
}

TEST(PushChannel, SubscriptionAndPermissionEndAsTheKnobsSay) {
    struct Case {
        const char* knob;
        const char* value;
        TaskStatus status;
    };
    const Case cases[] = {
        {"push_subscribe_result", "completed", TaskStatus::Completed},
        {"push_subscribe_result", "faulted", TaskStatus::Faulted},
        {"push_subscribe_result", "canceled", TaskStatus::Cancelled},
        {"push_permission_result", "completed", TaskStatus::Completed},
        {"push_permission_result", "faulted", TaskStatus::Faulted},
        {"push_permission_result", "canceled", TaskStatus::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.knob) + "=" + c.value);
        // Built anew in each round, so a knob set for one case does not carry over to the next.
        ServiceKnobs knobs;
        knobs.set(c.knob, c.value);
        knobs.set("push_fault_code", "17");
        PushChannel channel;
        // The string_view compares the characters; comparing the two const char pointers would
        // compare addresses.
        auto task = std::string_view(c.knob) == "push_subscribe_result" ? channel.subscribe("TestTopic")
                                                                        : channel.requestPermission();
        // The outcome is not available inside the call. The task finishes only when the
        // main-thread queue is drained.
        EXPECT_FALSE(task->isDone());
        MainThread::drain();
        ASSERT_TRUE(task->isDone());
        EXPECT_EQ(task->status(), c.status);
        // A faulted task carries exactly one error, with the code from push_fault_code marked as a
        // service code. The other two outcomes carry none.
        if (c.status == TaskStatus::Faulted) {
            ASSERT_EQ(task->innerErrors().size(), 1u);
            EXPECT_TRUE(task->innerErrors()[0].serviceCode);
            EXPECT_EQ(task->innerErrors()[0].code, 17);
            EXPECT_FALSE(task->innerErrors()[0].message.empty());
        } else {
            EXPECT_TRUE(task->innerErrors().empty());
        }
    }
    ServiceKnobs knobs;
    PushChannel channel;
    // An empty topic faults although this test sets no result knob here.
    auto empty = channel.subscribe("");
    MainThread::drain();
    EXPECT_TRUE(empty->isFaulted());
}

}  // namespace
