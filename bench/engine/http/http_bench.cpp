// Sequential keep-alive requests through CurlTransport against a loopback plain-HTTP server,
// polled in a loop the way the frame loop polls. Prints total and per-request times, and the
// slowest request, which would show the ~40 ms stalls of Nagle's algorithm meeting delayed ACKs
// (BENCH_SERVER_NAGLE=1 leaves Nagle on in the server to show them). Usage: http_bench [COUNT]

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CurlTransport.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::HttpMethod;
using engine::HttpRequest;

struct Figures {
    double totalMs = 0;
    double maxMs = 0;
    double medianMs = 0;
    int slow = 0;  // requests over 30 ms
    int failed = 0;
};

Figures run(engine::CurlTransport& transport, const HttpRequest& request, int count) {
    std::vector<double> each;
    each.reserve(static_cast<std::size_t>(count));
    Figures f;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        auto r = std::make_shared<engine::WebRequest>(request);
        transport.start(r);
        while (!r->isDone()) transport.poll();
        if (r->failed()) ++f.failed;
        each.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    f.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::sort(each.begin(), each.end());
    f.maxMs = each.back();
    f.medianMs = each[each.size() / 2];
    f.slow = static_cast<int>(std::count_if(each.begin(), each.end(), [](double ms) { return ms > 30; }));
    return f;
}

void print(const char* name, int count, const Figures& f) {
    std::printf("%-5s %5d requests: total %8.1f ms, %7.3f ms/request (median %.3f, max %.3f), >30 ms: %d, failed: %d\n",
                name, count, f.totalMs, f.totalMs / count, f.medianMs, f.maxMs, f.slow, f.failed);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    httplib::Server server;
    server.set_keep_alive_max_count(static_cast<std::size_t>(count) * 4);
    // cpp-httplib leaves Nagle on by default; its header and body writes would then wait for the
    // client's delayed ACK (~40 ms a reply). The game server must set this too.
    server.set_tcp_nodelay(!std::getenv("BENCH_SERVER_NAGLE"));
    server.Post("/games/response", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(R"({"ok":true,"received":)" + std::to_string(req.body.size()) + "}", "application/json");
    });
    server.Get("/players/infos", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"identifier":"p-1","name":"Bench","level":3})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const engine::HttpHeaders headers = {{"access_token", "bench-token"},
                                         {"player_id", "p-1"},
                                         {"country_code", "fr"},
                                         {"language", "fr"},
                                         {"Content-Type", "application/json"}};
    std::string body = R"({"game_id":123456,"question_id":"q-000042","answer":2,"duration":7,"bonus":"none","pad":")";
    body.append(200 - body.size() - 2, 'x');
    body += "\"}";

    engine::CurlTransport transport;
    // One warm-up request opens the connection the runs then keep reusing.
    run(transport, HttpRequest{HttpMethod::Get, base + "/players/infos", headers}, 1);

    const Figures posts = run(transport, HttpRequest{HttpMethod::Post, base + "/games/response", headers, body}, count);
    const Figures gets = run(transport, HttpRequest{HttpMethod::Get, base + "/players/infos", headers}, count);

    std::printf("keep-alive over loopback, body %zu bytes, poll loop without sleeping\n", body.size());
    print("POST", count, posts);
    print("GET", count, gets);
    std::printf("connections opened: %ld\n", transport.connectionsOpened());

    server.stop();
    thread.join();
    return posts.failed + gets.failed == 0 ? 0 : 1;
}
