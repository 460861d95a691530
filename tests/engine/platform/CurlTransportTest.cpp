/*
 * Drives the libcurl transport against real loopback servers and checks what the caller gets back
 * as well as what went over the wire. The fixture gives each test its own HTTPS server, which
 * records requests under a mutex because its handlers run on other threads, while certificates are
 * made once for the suite. A test starts a request, usually through the global Http entry point,
 * then polls the transport until the request is done, and only then reads the result and the
 * server's records. Where exact bytes matter, a one-shot raw socket server takes the place of the
 * HTTP library.
 */
#include "engine/platform/CurlTransport.h"
#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/engine/platform/TestPki.h"

namespace {

using engine::CurlTransport;
using engine::Http;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::WebRequest;

// One request as the server received it, copied so that a test can read it after the handler has
// returned.
struct Seen {
    std::string method, path, body;
    httplib::Headers headers;
    bool has(const char* name) const { return headers.count(name) > 0; }
    // A missing header yields "<absent>" rather than an empty string, so a header that arrived
    // empty cannot be mistaken for one that never came.
    std::string get(const char* name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "<absent>" : it->second;
    }
};

// An HTTPS server on an ephemeral loopback port, with a certificate from a throw-away CA.
class LoopbackHttps {
public:
    explicit LoopbackHttps(const enginetest::TestPki& pki) : server_(pki.serverCert.c_str(), pki.serverKey.c_str()) {
        // Raised so that the server does not end a kept-alive connection after a few requests,
        // which would spoil the count in the connection reuse test.
        server_.set_keep_alive_max_count(1000);
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's worker threads while the test thread reads these
                // records, so both sides take the mutex.
                std::lock_guard lock(mutex_);
                seen_.push_back({req.method, req.path, req.body, req.headers});
                // The client's port stands for its connection: two requests over one connection
                // insert the same port, and the set still holds one entry.
                ports_.insert(req.remote_port);
            }
            res.set_content(req.body.empty() ? "hello" : req.body, "text/plain");
        };
        server_.Get("/echo", record);
        server_.Post("/echo", record);
        server_.Put("/echo", record);
        server_.Delete("/echo", record);
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(R"({"error":"no such player"})", "application/json");
        });
        server_.Get("/image", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the bytes contain NULs; built from the bare literal, the
            // string would end after the first 8 bytes instead of holding all 16.
            res.set_content(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
        });
        // Holds the reply back until releaseSlow(), so a test can act while a transfer is known to
        // be under way. The wait gives up the mutex, which lets slowStarted() read the counter
        // meanwhile.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++slowStarted_;
            released_.wait(lock, [this] { return release_; });
            res.set_content("too late", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known and fixed by the time url()
        // can be called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Started in the constructor's body, when the members its handlers use already exist. The
        // constructor then waits until the server is running, so a test can connect at once.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The order matters: a handler still waiting in /slow would keep the server from winding down,
    // so it is released first; stop() then makes the listening call return, and only after that
    // can the join finish.
    ~LoopbackHttps() {
        releaseSlow();
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    // Same server under its host name, so the certificate has to be valid for both "localhost" and
    // 127.0.0.1.
    std::string localhostUrl(const std::string& path) const {
        return "https://localhost:" + std::to_string(port_) + path;
    }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t clientPorts() {
        std::lock_guard lock(mutex_);
        return ports_.size();
    }
    int slowStarted() {
        std::lock_guard lock(mutex_);
        return slowStarted_;
    }
    // The flag is never reset, so a /slow request that arrives after this call is answered without
    // waiting.
    void releaseSlow() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    int slowStarted_ = 0;
    std::vector<Seen> seen_;
    std::set<int> ports_;
};

// Polls like the frame loop until the request is done; the deadline only guards against a hang.
bool finish(engine::HttpTransport& t, const WebRequest& r) {
    // Uses the steady clock, so a change of the system time neither shortens nor stretches the 20
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.isDone() && std::chrono::steady_clock::now() < deadline) {
        t.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False means the deadline passed first; callers assert on it before they look at the result.
    return r.isDone();
}

// Shares one set of certificates across the suite but starts a fresh server for each test, so
// recorded requests and connection counts begin at zero.
class CurlTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new enginetest::TempDir;
        pki = new enginetest::TestPki(enginetest::makeTestPki(dir->path()));
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, since the certificates were made inside the
        // directory.
        delete pki;
        delete dir;
    }
    // Http keeps its transport in global state; clearing it stops one test's transport from
    // serving the next.
    void TearDown() override { Http::setTransport(nullptr); }

    // Makes a transport that accepts the test authority and installs it for Http::send(). The test
    // keeps the returned pointer, because it has to poll that same transport itself.
    std::shared_ptr<CurlTransport> trusting() {
        auto t = std::make_shared<CurlTransport>(CurlTransport::Options{pki->caCert.string()});
        Http::setTransport(t);
        return t;
    }

    static inline enginetest::TempDir* dir = nullptr;
    static inline enginetest::TestPki* pki = nullptr;
    // Dereferences pki while the fixture object is being built, which works because the test
    // framework runs SetUpTestSuite() before it constructs the first fixture.
    LoopbackHttps server{*pki};
};

TEST_F(CurlTransportTest, HttpsRoundTripWithTheTrustedAuthority) {
    auto t = trusting();
    auto r = Http::send(HttpRequest{
        HttpMethod::Post,
        server.url("/echo"),
        {{"access_token", ""}, {"player_id", "p-7"}, {"language", "fr"}, {"Content-Type", "application/json"}},
        R"({"name":"Zoé"})"});
    ASSERT_TRUE(finish(*t, *r));
    ASSERT_FALSE(r->failed()) << r->error();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->body(), R"({"name":"Zoé"})");
    // Asked for in lower case on purpose: header names do not depend on case, and the image test
    // finds the same header as "Content-Type".
    EXPECT_EQ(r->responseHeader("content-type"), "text/plain");

    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"name":"Zoé"})");
    // (The empty "access_token" is checked on the wire below: this server drops empty headers.)
    EXPECT_EQ(seen[0].get("player_id"), "p-7");
    EXPECT_EQ(seen[0].get("Content-Type"), "application/json");
    // libcurl can add "Expect: 100-continue" to an upload by itself and then wait for the server's
    // go-ahead; the transport must not let that header out.
    EXPECT_FALSE(seen[0].has("Expect"));
}

TEST_F(CurlTransportTest, MethodsAndBodiesReachTheServerAsDescribed) {
    auto t = trusting();
    struct Case {
        HttpMethod method;
        std::string body;
        const char* expectedMethod;
    };
    // PUT, DELETE and POST also appear with an empty body, where the method must still go out as
    // asked and not turn into another one.
    const Case cases[] = {{HttpMethod::Get, "", "GET"},       {HttpMethod::Put, R"({"a":1})", "PUT"},
                          {HttpMethod::Put, "", "PUT"},       {HttpMethod::Delete, "{}", "DELETE"},
                          {HttpMethod::Delete, "", "DELETE"}, {HttpMethod::Post, "", "POST"}};
    for (const auto& c : cases) {
        auto r = Http::send(HttpRequest{c.method, server.url("/echo"), {}, c.body});
        ASSERT_TRUE(finish(*t, *r));
        EXPECT_FALSE(r->failed()) << c.expectedMethod << ": " << r->error();
    }
    const auto seen = server.seen();
    // Has to be an assertion that stops the test, as the loop below uses one index for both lists.
    // The lists line up because each request finished before the next was sent.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, cases[i].expectedMethod);
        EXPECT_EQ(seen[i].body, cases[i].body) << cases[i].expectedMethod;
        // No header the caller did not ask for claims a type for the body.
        EXPECT_FALSE(seen[i].has("Content-Type")) << cases[i].expectedMethod;
    }
}

// A reply with an error status is an HTTP error and not a network error: the exchange worked, so
// the status, the body and the headers' first line stay available to the caller.
TEST_F(CurlTransportTest, HttpErrorKeepsStatusLineAndBody) {
    auto t = trusting();
    auto r = Http::send(HttpRequest{HttpMethod::Get, server.localhostUrl("/missing")});
    ASSERT_TRUE(finish(*t, *r));
    EXPECT_TRUE(r->httpError());
    EXPECT_FALSE(r->networkError());
    EXPECT_EQ(r->status(), 404);
    EXPECT_EQ(r->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(r->body(), R"({"error":"no such player"})");
}

TEST_F(CurlTransportTest, ImageBytesArriveUnchanged) {
    auto t = trusting();
    auto r = Http::send(HttpRequest{HttpMethod::Get, server.url("/image"), {}, {}, true});
    ASSERT_TRUE(finish(*t, *r));
    ASSERT_FALSE(r->failed()) << r->error();
    ASSERT_EQ(r->bytes().size(), 16u);
    EXPECT_EQ(r->bytes()[0], 0x89);
    // Index 8 is the first NUL, just after the 8 leading bytes. Had the reply been treated as a C
    // string anywhere on the way, it would have ended here.
    EXPECT_EQ(r->bytes()[8], 0x00);
    EXPECT_EQ(r->responseHeader("Content-Type"), "image/png");
}

TEST_F(CurlTransportTest, SequentialRequestsReuseOneConnection) {
    auto t = trusting();
    for (int i = 0; i < 6; ++i) {
        // Even turns send a GET and odd turns a POST with a body, so reuse is shown to survive a
        // change of method.
        auto r = Http::send(HttpRequest{i % 2 ? HttpMethod::Post : HttpMethod::Get,
                                        server.url("/echo"),
                                        {{"Content-Type", "application/json"}},
                                        i % 2 ? "{}" : ""});
        ASSERT_TRUE(finish(*t, *r));
        ASSERT_FALSE(r->failed()) << r->error();
    }
    // Counted on both sides: the transport reports one connection opened, and the server saw one
    // client port for the six requests.
    EXPECT_EQ(t->connectionsOpened(), 1);
    EXPECT_EQ(server.clientPorts(), 1u);
}

TEST_F(CurlTransportTest, UntrustedCertificateIsANetworkError) {
    // The system store does not know the throw-away authority: verification must refuse it.
    auto t = std::make_shared<CurlTransport>();
    auto r = std::make_shared<WebRequest>(HttpRequest{HttpMethod::Get, server.url("/echo")});
    // Started on the transport directly, so this test leaves the global one in Http unset.
    t->start(r);
    ASSERT_TRUE(finish(*t, *r));
    EXPECT_TRUE(r->networkError());
    EXPECT_FALSE(r->httpError());
    // Status 0 means no reply came at all. The handshake failed before the request was sent, which
    // is why the server recorded nothing.
    EXPECT_EQ(r->status(), 0);
    EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(CurlTransportTest, AbortDropsTheTransferAndFinishesTheRequest) {
    auto t = trusting();
    auto r = Http::send(HttpRequest{HttpMethod::Get, server.url("/slow")});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until the handler is really running, so the abort hits a request the server has
    // already received. The transport needs polling here too, or the transfer would not get that
    // far.
    while (server.slowStarted() == 0 && std::chrono::steady_clock::now() < deadline) {
        t->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.slowStarted(), 1);
    EXPECT_FALSE(r->isDone());
    r->abort();
    // Checked without another poll: abort() itself finishes the request and takes it out of the
    // transport's count.
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
    EXPECT_EQ(r->error(), "aborted");
    EXPECT_EQ(t->inFlight(), 0u);
    server.releaseSlow();
    // Gives the late reply a chance to come in; none of it may end up in the request that was
    // already finished.
    for (int i = 0; i < 50; ++i) t->poll();
    EXPECT_EQ(r->body(), "");

    // The transport carries on after an abort.
    auto next = Http::send(HttpRequest{HttpMethod::Get, server.url("/echo")});
    ASSERT_TRUE(finish(*t, *next));
    EXPECT_EQ(next->body(), "hello");
}

TEST_F(CurlTransportTest, RequestsThatCannotBeSentFailClearly) {
    auto t = trusting();
    // The line break in the value would turn one header into two on the wire. The request is
    // refused as it starts, so it is done before the first poll.
    auto injected = Http::send(HttpRequest{HttpMethod::Get, server.url("/echo"), {{"player_id", "1\r\nX-Evil: 1"}}});
    EXPECT_TRUE(injected->isDone());
    EXPECT_TRUE(injected->networkError());
    EXPECT_NE(injected->error().find("invalid header"), std::string::npos);

    // Nothing is expected to listen on port 1, so the connection is refused and the error has to
    // come from the connect step.
    auto refused = Http::send(HttpRequest{HttpMethod::Get, "http://127.0.0.1:1/"});
    ASSERT_TRUE(finish(*t, *refused));
    EXPECT_TRUE(refused->networkError());
    EXPECT_FALSE(refused->error().empty());

    // libcurl itself can read file URLs, so the transport has to limit the schemes; an empty body
    // shows that no local file was returned.
    auto otherScheme = Http::send(HttpRequest{HttpMethod::Get, "file:///etc/passwd"});
    ASSERT_TRUE(finish(*t, *otherScheme));
    EXPECT_TRUE(otherScheme->networkError());
    EXPECT_TRUE(otherScheme->body().empty());
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(CurlTransportTest, RequestsWaitForLibcurlInOrderAndCanBeAbortedMeanwhile) {
    engine::SharedLibrary::holdLoads();  // as while the game starts: libcurl has not loaded yet
    // By its own path, so that the load is this test's even after others loaded libcurl.
    CurlTransport::Options options{pki->caCert.string()};
    options.library = QUIZ_TEST_LIBCURL;
    auto t = std::make_shared<CurlTransport>(options);
    Http::setTransport(t);
    auto dropped = Http::send(HttpRequest{HttpMethod::Get, server.url("/echo")});
    auto kept = Http::send(HttpRequest{HttpMethod::Post, server.url("/echo"), {}, "body"});
    // Polling while loads are held must neither fail the requests nor complete them; they stay
    // queued and count as in flight.
    for (int i = 0; i < 20; ++i) t->poll();
    EXPECT_FALSE(kept->isDone());
    EXPECT_EQ(t->inFlight(), 2u);
    dropped->abort();
    EXPECT_EQ(t->inFlight(), 1u);
    engine::SharedLibrary::releaseLoads();
    ASSERT_TRUE(finish(*t, *kept));
    EXPECT_EQ(kept->status(), 200) << kept->error();
    EXPECT_EQ(dropped->error(), "aborted");
    // A single recorded request, the POST, shows that the one aborted while queued was never sent
    // once the library arrived.
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].method, "POST");
}

TEST_F(CurlTransportTest, WithoutLibcurlEveryRequestFailsClearly) {
    CurlTransport::Options options;
    options.library = "libquiz-no-such-curl.so.4";
    auto t = std::make_shared<CurlTransport>(options);
    Http::setTransport(t);
    // The first request is accepted and fails only while being polled, when the load has been
    // tried. Its error names the library that was looked for.
    auto first = Http::send(HttpRequest{HttpMethod::Get, server.url("/echo")});
    ASSERT_TRUE(finish(*t, *first));
    EXPECT_TRUE(first->networkError());
    EXPECT_NE(first->error().find("libcurl is not available"), std::string::npos) << first->error();
    EXPECT_NE(first->error().find("libquiz-no-such-curl.so.4"), std::string::npos) << first->error();
    // Once known missing, a request fails as it starts.
    auto next = Http::send(HttpRequest{HttpMethod::Post, server.url("/echo"), {}, "x"});
    EXPECT_TRUE(next->isDone());
    EXPECT_TRUE(next->networkError());
    EXPECT_EQ(t->inFlight(), 0u);
    EXPECT_TRUE(server.seen().empty());
}

// One plain-HTTP exchange on a raw socket, so the test sees the request bytes exactly as sent.
class RawExchange {
public:
    RawExchange() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves port 0, which asks the system for a free port; getsockname()
        // below reads back which one it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because serve() accepts on the listener at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~RawExchange() {
        ::shutdown(listener_, SHUT_RDWR);  // unblocks accept() if the client never came
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Joining the thread first means the exchange is over and received_ can be read without a
    // lock. It blocks until a client has come, and may be called again since the join is skipped
    // the second time.
    std::string request() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    // Stops listening and returns what arrived, perhaps nothing.
    std::string close() {
        ::shutdown(listener_, SHUT_RDWR);
        return request();
    }

private:
    void serve() {
        int c = ::accept(listener_, nullptr, nullptr);
        // The listener was shut down before a client came; received_ stays empty, which is how
        // close() reports that nobody connected.
        if (c < 0) return;
        char buf[4096];
        for (;;) {
            // Searched again over everything received so far, because the blank line that ends the
            // headers may be split between two reads.
            const auto head = received_.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::size_t length = 0;
                // Only a match before the end of the headers counts, not the same text inside a
                // body. The 16 skipped below is the length of "Content-Length: ", and the number
                // parsing stops at the line break.
                if (auto at = received_.find("Content-Length: "); at != std::string::npos && at < head)
                    length = std::stoul(received_.substr(at + 16));
                // The 4 is the blank line's own "\r\n\r\n". With the body "{}" the request is
                // complete 6 bytes after head.
                if (received_.size() >= head + 4 + length) break;
            }
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            received_.append(buf, static_cast<std::size_t>(n));
        }
        // The stated length matches "ok", so the client knows where the reply ends. MSG_NOSIGNAL
        // keeps a client that has already gone from killing the test process with a signal.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(c);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string received_;
};

TEST(CurlTransportWire, HeadersGoOutInTheOrderGivenAndEmptyOnesAreKept) {
    RawExchange server;
    // Default options are enough, as plain HTTP involves no certificate.
    CurlTransport t;
    auto r = std::make_shared<WebRequest>(HttpRequest{HttpMethod::Delete,
                                                      server.url("/players/friends/3"),
                                                      {{"access_token", ""},
                                                       {"player_id", "p-1"},
                                                       {"country_code", ""},
                                                       {"language", "en"},
                                                       {"Content-Type", "application/json"}},
                                                      "{}"});
    t.start(r);
    ASSERT_TRUE(finish(t, *r));
    ASSERT_FALSE(r->failed()) << r->error();
    const std::string wire = server.request();
    // A search from the back limited to position 0 can match only at the start, so this tests for
    // a prefix.
    EXPECT_EQ(wire.rfind("DELETE /players/friends/3 HTTP/1.1\r\n", 0), 0u) << wire;
    // Searched as one unbroken run, which proves the order and that nothing was slipped in
    // between. An empty header goes out as its name and a colon, without a trailing space.
    EXPECT_NE(wire.find("access_token:\r\nplayer_id: p-1\r\ncountry_code:\r\nlanguage: en\r\n"
                        "Content-Type: application/json\r\n"),
              std::string::npos)
        << wire;
    EXPECT_NE(wire.find("Content-Length: 2\r\n"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("Expect"), std::string::npos) << wire;
    // Compressing small JSON replies costs more than it saves; brotli costs several times a request.
    EXPECT_EQ(wire.find("Accept-Encoding"), std::string::npos) << wire;
    // The last 6 bytes are the blank line and the 2-byte body, so nothing follows the body.
    EXPECT_EQ(wire.substr(wire.size() - 6), "\r\n\r\n{}");
}

// A redirect would carry the access token to its target, plain HTTP included: it is reported as
// the reply it is, and the target never hears from the client.
TEST_F(CurlTransportTest, RedirectsAreReportedNotFollowed) {
    auto t = trusting();
    const struct {
        int status;
        bool toPlainHttp;
    } cases[] = {{302, true}, {301, true}, {307, false}, {308, true}};
    for (const auto& c : cases) {
        RawExchange target;
        httplib::SSLServer redirecting(pki->serverCert.c_str(), pki->serverKey.c_str());
        // Three cases point at the raw plain-HTTP listener and the 307 at the fixture's HTTPS
        // server, which the transport trusts, so following it would have worked and been recorded.
        const std::string location = c.toPlainHttp ? target.url("/players/infos") : server.url("/echo");
        redirecting.Get("/players/infos",
                        [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(location, c.status); });
        const int port = redirecting.bind_to_any_port("127.0.0.1");
        // The thread and the handler refer to this turn's locals, so the server is stopped and the
        // thread joined before the turn ends.
        std::thread thread([&] { redirecting.listen_after_bind(); });
        while (!redirecting.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        auto r = Http::send(HttpRequest{HttpMethod::Get,
                                        "https://127.0.0.1:" + std::to_string(port) + "/players/infos",
                                        {{"access_token", "secret-token"}, {"player_id", "p-1"}}});
        ASSERT_TRUE(finish(*t, *r)) << c.status;
        EXPECT_FALSE(r->networkError()) << c.status << ": " << r->error();
        EXPECT_EQ(r->status(), c.status);
        EXPECT_EQ(r->responseHeader("Location"), location) << c.status;
        // An empty result means no client ever connected to the target, not merely that the token
        // was left out.
        EXPECT_EQ(target.close(), "") << c.status;
        redirecting.stop();
        thread.join();
    }
    EXPECT_TRUE(server.seen().empty());
}

}  // namespace
