// The event-driven core: thousands of keep-alive connections and push streams at once, a
// stream whose client stops reading, and the answers to requests the core refuses itself.
#include "tests/server/Support.h"

#include "server/core/PushHub.h"
#include "server/core/Tokens.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

namespace quizserver::test {
namespace {

using namespace std::chrono_literals;

// A blocking loopback socket that speaks just enough HTTP/1.1 to check the core.
class Raw {
public:
    explicit Raw(int port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket failed");
        if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        timeval tv{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("connect failed");
    }
    ~Raw() {
        if (fd_ >= 0) ::close(fd_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    void send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const auto n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            done += static_cast<size_t>(n);
        }
    }

    // Reads until `needle` arrived after `from`; false when the peer closed or went quiet.
    bool readUntil(const std::string& needle, size_t from = 0) {
        while (buffer_.find(needle, from) == std::string::npos)
            if (!readSome()) return false;
        return true;
    }

    // One reply with a Content-Length: its status, or 0 when none came.
    int reply(std::string* body = nullptr) {
        if (!readUntil("\r\n\r\n")) return 0;
        const auto end = buffer_.find("\r\n\r\n") + 4;
        const int status = std::stoi(buffer_.substr(9, 3));
        size_t length = 0;
        if (const auto at = buffer_.find("Content-Length: "); at != std::string::npos && at < end)
            length = std::stoul(buffer_.substr(at + 16));
        while (buffer_.size() < end + length)
            if (!readSome()) return 0;
        if (body) *body = buffer_.substr(end, length);
        buffer_.erase(0, end + length);
        return status;
    }

    // True when the server closed the connection within `wait`.
    bool closedWithin(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&p, 1, 50) > 0) {
                char c[4096];
                const auto n = ::recv(fd_, c, sizeof c, 0);
                if (n <= 0) return true;
                buffer_.append(c, static_cast<size_t>(n));
            }
        }
        return false;
    }

    // Reads until `needle` has come `count` times in all (what was counted is dropped).
    bool readCount(const std::string& needle, size_t count) {
        for (;;) {
            for (size_t at; counted_ < count && (at = buffer_.find(needle)) != std::string::npos;) {
                buffer_.erase(0, at + needle.size());
                ++counted_;
            }
            if (counted_ >= count) return true;
            if (!readSome()) return false;
        }
    }

    const std::string& received() const { return buffer_; }
    std::string take() { return std::exchange(buffer_, {}); }

private:
    bool readSome() {
        char chunk[8192];
        const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
    size_t counted_ = 0;
};

std::string get(const std::string& path, const std::string& headers = "") {
    return "GET /" + path + " HTTP/1.1\r\nHost: x\r\nlanguage: en\r\n" + headers + "\r\n";
}

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds wait = 10s) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A player with one registered device, whose push token the streams use.
struct Device {
    Id player = 0;
    std::string pushToken;
};

Device device(LiveServer& server, const std::string& name) {
    const std::string token = server.guestToken(name);
    Device d;
    d.player = std::stoll(server.call("GET", "players/infos", token).body["identifier"].get<std::string>());
    d.pushToken = server.call("POST", "push/register", "", json{{"app_instance_id", name}}.dump()).body["token"];
    server.call("PUT", "players/devices", token,
                json{{"device_type", "Unknown"}, {"firebase_id", d.pushToken}, {"language", "en"}}.dump());
    return d;
}

TEST(Connections, ThousandsOfKeepAliveClientsAndPushStreamsAreServedAtOnce) {
    constexpr size_t kClients = 2000, kStreams = 2000;
    const size_t files = HttpServer::raiseOpenFileLimit(2 * (kClients + kStreams) + 512);
    ASSERT_GE(files, 2 * (kClients + kStreams) + 256) << "open-file limit too low for this test";
    HttpOptions o;
    o.ioThreads = 2;
    LiveServer server(o, fixtureConfig(), kStreams);
    const std::string token = server.guestToken("many");
    const Device d = device(server, "many-device");

    std::vector<std::unique_ptr<Raw>> clients, streams;
    for (size_t i = 0; i < kClients; ++i) clients.push_back(std::make_unique<Raw>(server.port));
    const std::string infos = get("players/infos", "access_token: " + token + "\r\n");
    for (auto& c : clients) c->send(infos);
    size_t answered = 0;
    for (auto& c : clients) answered += c->reply() == 200;
    EXPECT_EQ(answered, kClients);

    // A registration holds two streams at most, and the rules keep five devices per player:
    // here each stream has its own registration, all of them devices of one player (written
    // to the store directly), so that one message goes to every stream at once.
    for (size_t i = 0; i < kStreams; ++i) {
        const std::string pushToken = server.world.s().push.registerInstance("many-" + std::to_string(i));
        server.world.store().upsertDevice({d.player, hashToken(pushToken), "Unknown", "en", "", "", 0});
        streams.push_back(std::make_unique<Raw>(server.port));
        streams.back()->send(get("push/stream", "push_token: " + pushToken + "\r\n"));
    }
    size_t connected = 0;
    for (auto& s : streams) connected += s->readUntil(": connected");
    EXPECT_EQ(connected, kStreams);
    EXPECT_TRUE(eventually([&] { return server.world.s().push.openStreams() == kStreams; }));

    // With every stream open, the same keep-alive connections are answered again.
    for (auto& c : clients) c->send(infos);
    answered = 0;
    for (auto& c : clients) answered += c->reply() == 200;
    EXPECT_EQ(answered, kClients);

    server.world.s().push.send(PushNote{d.player, "poked", 7, "Zed"});
    size_t delivered = 0;
    for (auto& s : streams) delivered += s->readUntil("\"type\":\"poked\"");
    EXPECT_EQ(delivered, kStreams);

    // Streams whose clients hang up leave the hub.
    streams.clear();
    EXPECT_TRUE(eventually([&] { return server.world.s().push.openStreams() == 0; }));
    clients.clear();
    EXPECT_TRUE(eventually([&] { return server.http().openConnections() == 0; }));
}

TEST(Connections, AStreamWhoseClientStopsReadingIsDropped) {
    HttpOptions o;
    o.maxStreamBacklog = 64 * 1024;
    LiveServer server(o);
    const Device d = device(server, "sleepy");
    Raw reader(server.port);
    Raw sleeper(server.port, 4096);
    for (Raw* r : {&reader, &sleeper}) {
        r->send(get("push/stream", "push_token: " + d.pushToken + "\r\n"));
        ASSERT_TRUE(r->readUntil(": connected"));
    }
    ASSERT_TRUE(eventually([&] { return server.world.s().push.openStreams() == 2; }));
    // Far more than the socket buffers and the backlog hold together; the reader keeps up.
    const PushNote note{d.player, "wrote", 1, std::string(400, 'z')};
    size_t sent = 0;
    while (sent < 40000 && server.world.s().push.openStreams() == 2) {
        server.world.s().push.send(note);
        if (++sent % 50 == 0) {
            ASSERT_TRUE(reader.readCount("\"type\":\"wrote\"", sent)) << "the reader lost its stream";
        }
    }
    EXPECT_LT(sent, 40000u);
    EXPECT_TRUE(eventually([&] { return server.world.s().push.openStreams() == 1; }));
    EXPECT_TRUE(sleeper.closedWithin(5s));
    // The reading client's stream stays.
    server.world.s().push.send(PushNote{d.player, "poked", 2, "Zed"});
    EXPECT_TRUE(reader.readUntil("\"type\":\"poked\""));
}

TEST(Connections, RequestsTheCoreRefusesItself) {
    HttpOptions o;
    o.headerTimeout = 1s;
    o.maxConnectionsPerAddress = 50;
    LiveServer server(o);
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"header over its size limit", get("country_by_ip/", "x-big: " + std::string(20000, 'a') + "\r\n"), 400},
        {"too many header fields",
         [] {
             std::string h;
             for (int i = 0; i < 120; ++i) h += "x-f" + std::to_string(i) + ": v\r\n";
             return get("country_by_ip/", h);
         }(),
         400},
        {"target too long", get("country_by_ip/?" + std::string(9000, 'q')), 414},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400},
        {"chunked body over the route's limit",
         "POST /chat HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n11800\r\n" + std::string(0x11800, 'x') +
             "\r\n0\r\n\r\n",
         413},
        {"declared body over every limit", "POST /chat HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", 413},
    };
    for (const auto& c : cases) {
        Raw r(server.port);
        r.send(c.request);
        std::string body;
        EXPECT_EQ(r.reply(&body), c.status) << c.what;
        const json j = json::parse(body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j["error"].is_string()) << c.what << ": " << body;
        EXPECT_TRUE(r.closedWithin(3s)) << c.what;
    }

    // A client that asks before sending its body is told to go on.
    {
        Raw r(server.port);
        const std::string body = R"({"firebase_token":"continued"})";
        r.send(
            "POST /guest/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n");
        ASSERT_TRUE(r.readUntil("100 Continue\r\n\r\n"));
        r.send(body);
        ASSERT_TRUE(r.readUntil("HTTP/1.1 200"));
    }
    // Offered compression is not taken: small JSON replies go out as they are.
    {
        Raw r(server.port);
        r.send(get("country_by_ip/", "Accept-Encoding: br, gzip, deflate\r\n"));
        std::string body;
        EXPECT_EQ(r.reply(&body), 200);
        EXPECT_TRUE(json::parse(body, nullptr, false).is_object()) << body;
    }
    // HEAD is answered as GET, without the body.
    {
        Raw r(server.port);
        r.send("HEAD /country_by_ip/ HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(r.readUntil("\r\n\r\n"));
        const std::string head = r.take();
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
        EXPECT_NE(head.find("Content-Length: "), std::string::npos) << head;
        r.send(get("country_by_ip/"));
        EXPECT_EQ(r.reply(), 200);
        EXPECT_TRUE(r.received().empty());
    }
    // A header that trickles in too slowly ends the connection.
    {
        Raw r(server.port);
        r.send("GET /country_by_ip/ HTTP/1.1\r\n");
        EXPECT_TRUE(r.closedWithin(3s));
    }
    // One address gets so many connections at most; the others are closed at once.
    ASSERT_TRUE(eventually([&] { return server.http().openConnections() == 0; }));
    std::vector<std::unique_ptr<Raw>> many;
    for (int i = 0; i < 50; ++i) many.push_back(std::make_unique<Raw>(server.port));
    ASSERT_TRUE(eventually([&] { return server.http().openConnections() == 50; }));
    Raw refused(server.port);
    EXPECT_TRUE(refused.closedWithin(3s));
    many.front()->send(get("country_by_ip/"));
    EXPECT_EQ(many.front()->reply(), 200);
}

}  // namespace
}  // namespace quizserver::test
