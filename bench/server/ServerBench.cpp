// Requests per second and latency of the server on loopback, with 64 concurrent keep-alive
// clients: "players/infos", and a full answer cycle ("games/{0}/question" then
// "games/response"), over HTTP and HTTPS, beside the SQLite durability setting.
//   quiz_server_bench [--clients N] [--requests N] [--cycles N]
#include "server/api/HttpServer.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/Clock.h"
#include "server/core/Services.h"
#include "server/store/SqliteStore.h"

#include <fmt/core.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace quizserver;
using json = nlohmann::json;
using Steady = std::chrono::steady_clock;

namespace {

// Starts a real server inside the process for each pairing of HTTP or HTTPS with normal or full
// SQLite sync, and loads it from client threads. main prepares a temporary directory with
// certificates, and scenario builds one Bench on it, signs in one guest per client, then passes
// two workloads through run and print. Sign-in has to come first, because each client thread picks
// its token by its own index. Failures inside the workloads are counted and reported, while a
// failed sign-in throws to main and ends the benchmark.
struct Settings {
    int clients = 64;
    int requests = 200;  // players/infos per client
    int cycles = 40;     // answer cycles per client
};

// Merged result of one run. The latencies arrive grouped by thread, in the order the threads
// finish, and seconds is the wall time of the whole run, not the sum of the latencies.
struct Figures {
    std::vector<double> latenciesMs;
    double seconds = 0;
    int failures = 0;
};

// An empty ca selects plain HTTP; otherwise the client speaks TLS and checks the server against
// that CA file. Both come back as the base type, so the workloads need not know which they use.
std::unique_ptr<httplib::ClientImpl> makeClient(int port, const std::string& ca) {
    std::unique_ptr<httplib::ClientImpl> c;
    if (ca.empty()) {
        c = std::make_unique<httplib::ClientImpl>("127.0.0.1", port);
    } else {
        // The name given here is what verification compares with the certificate, hence the host
        // name instead of the numeric address.
        auto ssl = std::make_unique<httplib::SSLClient>("localhost", port);
        ssl->set_ca_cert_path(ca.c_str());
        ssl->enable_server_certificate_verification(true);
        c = std::move(ssl);
    }
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);  // as libcurl does
    // A reply that stalls for 30 s becomes a failed request instead of holding its thread, and so
    // the join in run, for good.
    c->set_read_timeout(30);
    return c;
}

class Bench {
public:
    // syncFull picks both the durability and the database file. The HTTP and HTTPS scenarios with
    // the same setting therefore open the same path in dir. Empty cert and key go with plain HTTP.
    Bench(const std::filesystem::path& dir, bool syncFull, const std::string& cert, const std::string& key)
        : store_((dir / (syncFull ? "full.sqlite" : "normal.sqlite")).string(),
                 syncFull ? SqliteStore::Sync::Full : SqliteStore::Sync::Normal) {
        Config config;
        const std::string assets = QUIZ_ASSETS_DIR;
        config.publicUrl = "https://localhost/";
        config.questionsDir = assets + "/server/questions";
        config.avatarsDir = assets + "/server/avatars";
        config.flagsDir = assets + "/resources/flags";
        services_ = std::make_unique<Services>(config, store_, clock_, 8);
        router_ = std::make_unique<Router>(services_->players);
        addAllRoutes(*router_, *services_);
        HttpOptions http;
        http.tlsCert = cert;
        http.tlsKey = key;
        // Above the default of 64 clients, but fixed: with --clients over 96, clients outnumber
        // the request threads.
        http.requestThreads = 96;
        http.maxPushStreams = 8;
        server_ = std::make_unique<HttpServer>(*router_, http);
        // Port 0 lets the system choose a free port. Binding before the thread starts means port_
        // is known when the constructor returns.
        port_ = server_->bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~Bench() {
        services_->push.shutdown();
        // The thread stays in run() until the server stops, so stop precedes join. The join must
        // happen before the members go, since destroying a joinable std::thread terminates the
        // process.
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string durability() { return store_.durability(); }
    size_t questions() const { return services_->bank.size(); }

private:
    // Declared in order of dependence: store and clock serve the services, these serve the router,
    // and the router serves the server. Destruction runs in reverse, so the store goes after
    // everything built on it.
    SqliteStore store_;
    SystemClock clock_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
    std::thread thread_;
};

httplib::Headers headers(const std::string& token) {
    return {{"language", "en"}, {"access_token", token}, {"player_id", ""}, {"country_code", ""},
            {"app_version", "bench"}, {"device_type", "Unknown"}};
}

// Runs `perClient` in `clients` threads at once; each returns its latencies.
Figures run(int clients, const std::function<void(int, std::vector<double>&, int&)>& perClient) {
    Figures f;
    std::mutex m;
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    const auto start = std::make_shared<Steady::time_point>();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            std::vector<double> lat;
            int failures = 0;
            ++ready;
            while (!go) std::this_thread::yield();
            perClient(i, lat, failures);
            // Taken once per client, after its last request, so no timed request waits for it.
            std::lock_guard<std::mutex> lock(m);
            f.latenciesMs.insert(f.latenciesMs.end(), lat.begin(), lat.end());
            f.failures += failures;
        });
    }
    while (ready < clients) std::this_thread::yield();
    *start = Steady::now();
    // Opened only after the start time is stored, so no request can begin before the time base.
    go = true;
    for (auto& t : threads) t.join();
    f.seconds = std::chrono::duration<double>(Steady::now() - *start).count();
    return f;
}

// The figures are taken by value because they are sorted here. A percentile is the value at index
// p * size: with 12,800 latencies, p50 reads index 6400. The cap at the last index covers p = 1,
// and an empty list gives 0.
void print(const std::string& what, const std::string& transport, const std::string& durability, int clients,
           Figures f, int perCycle) {
    std::sort(f.latenciesMs.begin(), f.latenciesMs.end());
    auto pct = [&](double p) {
        if (f.latenciesMs.empty()) return 0.0;
        return f.latenciesMs[std::min(f.latenciesMs.size() - 1, static_cast<size_t>(p * f.latenciesMs.size()))];
    };
    const double n = static_cast<double>(f.latenciesMs.size());
    // perCycle only chooses the label, "req" for 1 and "cycles" otherwise; the rate is latencies
    // per second in both cases.
    fmt::print("{:<34} {:<5} {:<40} clients={} count={} {}/s={:.0f} p50={:.2f}ms p99={:.2f}ms failures={}\n", what,
               transport, durability, clients, f.latenciesMs.size(), perCycle == 1 ? "req" : "cycles", n / f.seconds,
               pct(0.50), pct(0.99), f.failures);
}

double msSince(Steady::time_point t) { return std::chrono::duration<double, std::milli>(Steady::now() - t).count(); }

void scenario(const Settings& s, const std::filesystem::path& dir, bool tls, bool syncFull) {
    // Empty paths carry the choice of plain HTTP to both sides, to HttpOptions through Bench and
    // to makeClient.
    const std::string cert = tls ? (dir / "certs" / "server.pem").string() : "";
    const std::string key = tls ? (dir / "certs" / "server.key").string() : "";
    const std::string ca = tls ? (dir / "certs" / "ca.pem").string() : "";
    Bench bench(dir, syncFull, cert, key);
    const std::string transport = tls ? "HTTPS" : "HTTP";
    // Gives names such as "HTTPS-full-12", which keep the guests of two scenarios apart when both
    // use the same database path.
    const std::string prefix = fmt::format("{}-{}-", transport, syncFull ? "full" : "normal");

    std::vector<std::string> tokens;
    {
        auto c = makeClient(bench.port(), ca);
        for (int i = 0; i < s.clients; ++i) {
            const std::string token = prefix + std::to_string(i);
            // The string sent as firebase_token is kept and later sent as the access_token header,
            // so no token is read from the reply.
            auto r = c->Post("guest/login", json{{"firebase_token", token}}.dump(), "application/json");
            if (!r || r->status != 200) throw std::runtime_error("sign-in failed");
            tokens.push_back(token);
        }
    }

    print("players/infos", transport, bench.durability(), s.clients,
          run(s.clients, [&](int i, std::vector<double>& lat, int& failures) {
              // One client per thread means one connection per thread. It opens with the first
              // request, so connecting, and the TLS handshake, fall into that client's first
              // latency: 64 of 12,800 by default.
              auto c = makeClient(bench.port(), ca);
              const auto h = headers(tokens[static_cast<size_t>(i)]);
              for (int k = 0; k < s.requests; ++k) {
                  const auto t = Steady::now();
                  auto r = c->Get("players/infos", h);
                  // Recorded before the status is checked, so failed requests count in the
                  // percentiles too.
                  lat.push_back(msSince(t));
                  if (!r || r->status != 200) ++failures;
              }
          }),
          1);

    print("answer cycle (question + response)", transport, bench.durability(), s.clients,
          run(s.clients, [&](int i, std::vector<double>& lat, int& failures) {
              auto c = makeClient(bench.port(), ca);
              const auto h = headers(tokens[static_cast<size_t>(i)]);
              // Kept across cycles; left = 0 makes the first cycle create a game. The default 40
              // cycles need four games when nothing fails.
              int sid = 0, game = 0, left = 0;
              for (int k = 0; k < s.cycles; ++k) {
                  if (left == 0) {  // a new solo game every ten answers, outside the timing
                      auto r = c->Post("games/create", h, R"({"type":"SOLO","solo_request":{"category":"geography"}})",
                                       "application/json");
                      if (!r || r->status != 200) {
                          ++failures;
                          fmt::print(stderr, "create failed: {} {}\n", r ? r->status : 0, r ? r->body : httplib::to_string(r.error()));
                          // Without a game there is nothing to answer, so this client stops; the
                          // latencies it already has are still merged by run.
                          return;
                      }
                      const json j = json::parse(r->body);
                      sid = j["session_id"];
                      game = j["games"][0]["identifier"];
                      left = 10;
                  }
                  const auto t = Steady::now();
                  auto q = c->Get(fmt::format("games/{}/question", sid), h);
                  if (!q || q->status != 200) {
                      ++failures;
                      fmt::print(stderr, "question failed: {} {}\n", q ? q->status : 0, q ? q->body : httplib::to_string(q.error()));
                      // Skips both the latency and the countdown, so a failed question adds no
                      // sample and the next cycle asks the same session again.
                      continue;
                  }
                  const json question = json::parse(q->body);
                  // Echoes the correct answer that came with the question, so the cycle always
                  // submits a right answer.
                  const json answer = {{"price_bonus", json::array()}, {"correct", true}, {"duration", 2},
                                       {"game_id", game}, {"session_id", sid}, {"question_id", question["question_id"]},
                                       {"response", question["correct_answer"]}};
                  auto r = c->Post("games/response", h, answer.dump(), "application/json");
                  // The sample spans both requests and the JSON work between them.
                  lat.push_back(msSince(t));
                  if (!r || r->status != 200) {
                      ++failures;
                      // Printed only if this is the client's first failure of any kind; later ones
                      // are just counted, which keeps stderr short.
                      if (failures == 1) fmt::print(stderr, "answer failed: {} {}\n", r ? r->status : 0, r ? r->body : httplib::to_string(r.error()));
                  }
                  --left;
              }
          }),
          2);
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    auto usage = [&](std::FILE* to) {
        fmt::print(to,
                   "usage: quiz_server_bench [--clients N] [--requests N] [--cycles N]\n"
                   "  --clients N   concurrent keep-alive clients (default {})\n"
                   "  --requests N  players/infos requests per client (default {})\n"
                   "  --cycles N    answer cycles per client (default {})\n",
                   s.clients, s.requests, s.cycles);
    };
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        // Options come in pairs, so a name without a value is refused like an unknown name, with
        // exit code 2.
        if (i + 1 >= argc || (a != "--clients" && a != "--requests" && a != "--cycles")) {
            usage(stderr);
            return 2;
        }
        // atoi yields 0 for text that is no number, and the floor turns that into 1: "--clients
        // abc" runs one client.
        const int v = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--clients") s.clients = v;
        else if (a == "--requests") s.requests = v;
        else s.cycles = v;
    }
    std::random_device rd;
    // The random suffix keeps runs at the same time from sharing databases and certificates.
    const auto dir = std::filesystem::temp_directory_path() / ("quiz-server-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    // The quotes keep a temporary path with spaces as one shell argument. The certificates are
    // made once and serve both HTTPS scenarios.
    const std::string certs = std::string(QUIZ_TOOLS_DIR) + "/make-certs.sh '" + (dir / "certs").string() + "' >/dev/null";
    if (std::system(certs.c_str()) != 0) {
        fmt::print(stderr, "cannot make certificates\n");
        return 1;
    }
    try {
        for (const bool tls : {false, true})
            for (const bool full : {false, true}) scenario(s, dir, tls, full);
    } catch (const std::exception& e) {
        fmt::print(stderr, "bench: {}\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    // Each Bench ended with its scenario, so the servers are stopped and the stores destroyed
    // before their files are deleted.
    std::filesystem::remove_all(dir);
    return 0;
}
