// Slow and hostile clients over real sockets: connections left idle, headers that trickle in,
// huge headers, bodies announced and never sent, all from one address while another player
// plays on. Short time-outs keep the test quick; the defaults are the same rules, slower.
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace quizserver::test {
namespace {

using namespace std::chrono_literals;

// A loopback connection from a chosen source address (all of 127/8 is loopback).
class Conn {
public:
    Conn(int port, const char* from) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, from, &src.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(port));
        dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&dst), sizeof dst) == 0;
    }
    ~Conn() { ::close(fd_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed the connection.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // True when the server closed the connection within `wait`; what it sent first is kept.
    bool closedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        pollfd p{fd_, POLLIN, 0};
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            const auto n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;
            received_.append(buf, static_cast<size_t>(n));
        }
        return false;
    }
    const std::string& received() const { return received_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

TEST(SlowClients, HostileConnectionsAreDroppedAfterTheirTimeOutWhileOthersPlay) {
    HttpOptions o;
    o.headerTimeout = 1s;
    o.bodyTimeout = 1s;
    o.idleTimeout = 2s;
    o.maxConnectionsPerAddress = 150;
    LiveServer server(o);
    const std::string player = server.guestToken("patient");
    const char* attacker = "127.0.0.2";

    std::vector<std::unique_ptr<Conn>> silent, trickling, huge, bodiless, idle;
    // A body announced and never sent.
    for (int i = 0; i < 20; ++i) {
        bodiless.push_back(std::make_unique<Conn>(server.port, attacker));
        bodiless.back()->send("POST /guest/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{");
    }
    // Headers a byte at a time, a line every few bytes: slowloris.
    const std::string slow =
        "GET /players/infos HTTP/1.1\r\nHost: x\r\nX-a: b\r\nX-c: d\r\nX-e: f\r\nX-g: h\r\nX-i: j\r\n";
    for (int i = 0; i < 30; ++i) trickling.push_back(std::make_unique<Conn>(server.port, attacker));
    std::atomic<bool> stop{false};
    std::atomic<int> trickledBytes{0};
    std::thread trickler([&] {
        for (size_t at = 0; !stop && at < slow.size(); ++at) {
            for (auto& c : trickling) c->send(slow.substr(at, 1));
            ++trickledBytes;
            std::this_thread::sleep_for(50ms);
        }
    });
    // Headers far over the limit.
    for (int i = 0; i < 10; ++i) {
        huge.push_back(std::make_unique<Conn>(server.port, attacker));
        huge.back()->send("GET /countries HTTP/1.1\r\nHost: x\r\nX-big: " + std::string(64 * 1024, 'a') + "\r\n\r\n");
    }
    // Connections opened and left idle, past the address's share.
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<Conn>(server.port, attacker));

    // Meanwhile another player plays as usual, on new and kept-alive connections.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(server.call("GET", "players/infos", player).status, 200) << i;
        EXPECT_EQ(server.call("GET", "categories/daily", player).status, 200) << i;
    }
    const json solo =
        server.call("POST", "games/create", player, R"({"type":"SOLO","solo_request":{"category":"christmas"}})").body;
    EXPECT_TRUE(solo.contains("session_id")) << solo.dump();
    // All that while the header trickle had not come to its end.
    EXPECT_LT(trickledBytes.load(), static_cast<int>(slow.size()));

    // The hostile ones are gone after their time-outs; answers to huge headers came first.
    int closed = 0;
    for (auto* group : {&bodiless, &trickling, &huge, &idle})
        for (auto& c : *group) closed += c->closedWithin(4s);
    EXPECT_EQ(closed, 20 + 30 + 10 + 200);
    for (auto& c : huge) EXPECT_EQ(c->received().rfind("HTTP/1.1 4", 0), 0u) << c->received().substr(0, 40);
    stop = true;
    trickler.join();
    EXPECT_TRUE([&] {
        for (int i = 0; i < 200 && server.http().openConnections() > 0; ++i) std::this_thread::sleep_for(20ms);
        return server.http().openConnections() == 0;
    }());
    EXPECT_EQ(server.call("GET", "players/infos", player).status, 200);
}

TEST(SlowClients, OneAddressCannotTakeEveryConnection) {
    HttpOptions o;
    o.idleTimeout = 5s;
    o.maxConnectionsPerAddress = 20;
    LiveServer server(o);
    const std::string player = server.guestToken("neighbour");
    std::vector<std::unique_ptr<Conn>> flood;
    for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<Conn>(server.port, "127.0.0.3"));
    int refused = 0;
    for (auto& c : flood) refused += c->closedWithin(100ms);
    EXPECT_EQ(refused, 40);
    EXPECT_EQ(server.call("GET", "players/infos", player).status, 200);
}

}  // namespace
}  // namespace quizserver::test
