/*
 * Exercises a transport that answers HTTP requests from scripted replies instead of a network. A
 * test queues replies by method and route, sends through Http, then calls Http::poll() to let the
 * replies arrive. Requests are recorded whether or not a reply exists, so tests can inspect what
 * was sent as well as what came back. Http's transport is shared by the process, so the fixture
 * installs a fresh one for each test and takes it out again afterwards.
 */
#include "engine/platform/ScriptedTransport.h"

#include <gtest/gtest.h>

#include "engine/platform/Http.h"

namespace {

using engine::Http;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::ScriptedTransport;

class ScriptedTransportTest : public ::testing::Test {
protected:
    void SetUp() override { Http::setTransport(transport); }
    void TearDown() override { Http::setTransport(nullptr); }

    static std::shared_ptr<engine::WebRequest> send(HttpMethod method, std::string url, std::string body = {},
                                                    engine::HttpHeaders headers = {}) {
        return Http::send(HttpRequest{method, std::move(url), std::move(headers), std::move(body)});
    }

    // The test keeps its own reference next to the one Http holds, so it can script replies and
    // read the records while requests run.
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

TEST_F(ScriptedTransportTest, RecordsTheRequestShapeExactly) {
    transport->reply("DELETE", "players/friends/9", 200, "{}");
    const engine::HttpHeaders headers = {{"access_token", ""},
                                         {"player_id", "p-1"},
                                         {"country_code", "fr"},
                                         {"language", "fr"},
                                         {"Content-Type", "application/json"}};
    auto r = send(HttpMethod::Delete, "https://api.example.test/v1/players/friends/9", "{}", headers);
    ASSERT_EQ(transport->requests().size(), 1u);
    const auto& rec = transport->requests()[0];
    EXPECT_EQ(rec.method, HttpMethod::Delete);
    EXPECT_EQ(rec.url, "https://api.example.test/v1/players/friends/9");
    // Comparing the whole list also proves that access_token, whose value is empty, is kept as a
    // header and not dropped.
    EXPECT_EQ(rec.headers, headers);  // same names, values and order
    EXPECT_EQ(rec.body, "{}");
    // Lookup ignores case: the header was sent as Content-Type.
    EXPECT_EQ(rec.header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(rec.header("access_token"), "");
    EXPECT_FALSE(rec.image);
}

TEST_F(ScriptedTransportTest, RepliesArriveOnALaterPollNeverInsideSend) {
    transport->reply("GET", "players/infos", 200, R"({"name":"A"})");
    auto r = send(HttpMethod::Get, "https://h/api/players/infos");
    // The reply is already scripted, yet the request stays in flight until the poll. Callers can
    // therefore rely on having the request in hand before it completes.
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(transport->inFlight(), 1u);
    Http::poll();
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->failed());
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->body(), R"({"name":"A"})");
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(transport->inFlight(), 0u);
}

TEST_F(ScriptedTransportTest, MatchesByMethodAndPathSegmentSuffix) {
    struct Case {
        const char* routeMethod;
        const char* route;
        HttpMethod method;
        const char* url;
        bool matches;
    };
    // A route matches when it equals the URL or is its tail starting at a path segment. That is
    // why "otherplayers/infos" fails although its last characters agree, and why a query string or
    // a further segment after the route also fails. The method must agree too, but its letter case
    // does not matter.
    const Case cases[] = {
        {"GET", "players/infos", HttpMethod::Get, "https://h/api/players/infos", true},
        {"get", "players/infos", HttpMethod::Get, "https://h/api/players/infos", true},
        {"GET", "players/infos", HttpMethod::Get, "players/infos", true},
        {"GET", "/app_open", HttpMethod::Get, "https://h//app_open", true},
        {"GET", "https://h/x", HttpMethod::Get, "https://h/x", true},
        {"GET", "players/infos", HttpMethod::Post, "https://h/api/players/infos", false},
        {"GET", "players/infos", HttpMethod::Get, "https://h/api/otherplayers/infos", false},
        {"GET", "players/infos", HttpMethod::Get, "https://h/api/players/infos?x=1", false},
        {"GET", "players/infos", HttpMethod::Get, "https://h/api/players/infos/2", false},
    };
    for (const auto& c : cases) {
        // Each case gets its own transport, driven directly and not through Http, so an unused
        // reply cannot answer a later case.
        ScriptedTransport t;
        t.reply(c.routeMethod, c.route, 200, "ok");
        auto r = std::make_shared<engine::WebRequest>(HttpRequest{c.method, c.url, {}, {}});
        t.start(r);
        t.poll();
        // An unmatched request ends in a network error, so the lack of one stands for a match.
        EXPECT_EQ(!r->networkError(), c.matches) << c.route << " vs " << c.url << ": " << r->error();
    }
}

TEST_F(ScriptedTransportTest, RepliesForARouteAreUsedInOrderThenTheRequestFails) {
    transport->reply("POST", "games/create", 200, "first");
    transport->reply("POST", "games/create", 404, R"({"error":"no lives"})");
    auto a = send(HttpMethod::Post, "https://h/games/create", "{}");
    auto b = send(HttpMethod::Post, "https://h/games/create", "{}");
    auto c = send(HttpMethod::Post, "https://h/games/create", "{}");
    // One poll completes all three requests. Replies are handed out in sending order: a takes the
    // 200, b the 404, and c finds none left.
    Http::poll();

    EXPECT_EQ(a->body(), "first");
    EXPECT_FALSE(a->failed());

    // A 404 is an answer from the server, so it carries a status and a body and counts as an HTTP
    // error only. The two error kinds exclude each other here.
    EXPECT_TRUE(b->httpError());
    EXPECT_FALSE(b->networkError());
    EXPECT_EQ(b->status(), 404);
    EXPECT_EQ(b->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(b->body(), R"({"error":"no lives"})");

    EXPECT_TRUE(c->networkError());
    EXPECT_FALSE(c->httpError());
    EXPECT_EQ(c->error(), "no scripted reply");
    EXPECT_EQ(transport->requests().size(), 3u);  // the unanswered one is recorded too
    EXPECT_EQ(transport->unusedReplies(), 0u);
}

TEST_F(ScriptedTransportTest, NetworkFailuresDelaysAndStickyReplies) {
    transport->fail("GET", "players/infos", "Could not resolve host: h");
    // The explicit length keeps the zero byte at index 4; built from a plain C string, the body
    // would end after four bytes. A delay of 2 means that two polls pass with the request pending
    // and the third completes it.
    transport->reply("GET", "static/a.png", 200, std::string("\x89PNG\0\x01", 6)).delayPolls = 2;
    // A sticky reply is not used up, so it answers both l1 and l2. An ordinary one would leave l2
    // without a reply.
    transport->reply("GET", "leagues", 200, "[]").sticky = true;

    auto failed = send(HttpMethod::Get, "https://h/players/infos");
    auto image = Http::send(HttpRequest{HttpMethod::Get, "https://h/static/a.png", {}, {}, true});
    auto l1 = send(HttpMethod::Get, "https://h/leagues");
    auto l2 = send(HttpMethod::Get, "https://h/leagues");

    Http::poll();
    EXPECT_TRUE(failed->networkError());
    EXPECT_EQ(failed->status(), 0);
    EXPECT_EQ(failed->error(), "Could not resolve host: h");
    EXPECT_TRUE(l1->isDone() && l2->isDone());
    EXPECT_EQ(l2->body(), "[]");
    EXPECT_FALSE(image->isDone());
    Http::poll();
    EXPECT_FALSE(image->isDone());
    Http::poll();
    ASSERT_TRUE(image->isDone());
    EXPECT_TRUE(image->isImage());
    ASSERT_EQ(image->bytes().size(), 6u);
    EXPECT_EQ(image->bytes()[0], 0x89);
    EXPECT_EQ(image->bytes()[4], 0x00);
    // Records keep sending order, and the image request was sent second.
    EXPECT_TRUE(transport->requests()[1].image);
}

TEST_F(ScriptedTransportTest, AbortFinishesAtOnceAndTheScriptedReplyNeverLands) {
    // The delay keeps the request in flight past the first poll, so that abort() has something to
    // interrupt.
    transport->reply("GET", "players/infos", 200, "late").delayPolls = 1;
    auto r = send(HttpMethod::Get, "https://h/players/infos");
    Http::poll();
    r->abort();
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
    EXPECT_EQ(r->error(), "aborted");
    EXPECT_EQ(transport->inFlight(), 0u);
    // This poll is the one on which the delayed reply would have arrived; the body must stay
    // empty.
    Http::poll();
    EXPECT_EQ(r->body(), "");
    r->abort();  // a second abort changes nothing
    EXPECT_EQ(r->error(), "aborted");
}

TEST_F(ScriptedTransportTest, AbortWhileOnlyTheTransportHoldsTheRequest) {
    transport->reply("GET", "x", 200, "").delayPolls = 5;
    std::weak_ptr<engine::WebRequest> weak;
    {
        auto r = send(HttpMethod::Get, "https://h/x");
        weak = r;
    }
    ASSERT_FALSE(weak.expired());
    // Aborting makes the transport drop its reference while abort() is still running. The
    // temporary from lock() keeps the request alive until the statement ends, after which nobody
    // owns it and the weak pointer expires.
    weak.lock()->abort();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScriptedTransportTest, ReleasedTransportFailsWhatItStillCarries) {
    transport->reply("GET", "x", 200, "").delayPolls = 5;
    auto r = send(HttpMethod::Get, "https://h/x");
    // Http and the fixture each hold the transport, so both references must go before it is
    // destroyed. Its destruction has to finish r, or a caller would wait forever for a reply.
    Http::setTransport(nullptr);
    transport.reset();
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->networkError());
}

}  // namespace
