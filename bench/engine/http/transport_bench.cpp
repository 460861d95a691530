// One request through CurlTransport beside raw libcurl doing the same request (same headers, same
// body, one multi handle, a kept-alive connection of its own), in interleaved rounds, against an
// in-process cpp-httplib server and against a `quiz-server` process over plain HTTP on loopback.
// Also raw libcurl offering gzip and offering every encoding libcurl knows (brotli included), with
// the bytes each reply took on the wire, which is what the transport's Accept-Encoding is chosen by.
//   transport_bench [--rounds N] [--per-round N]
// Read the ratios: the machine is shared, so absolute times move with its load.

#include <curl/curl.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CurlTransport.h"

// Times one request sent four ways, through the transport and through three raw libcurl clients
// that differ only in the encodings they offer, and prints each way's median against the plain raw
// client's. main() hands a POST and a GET to compare(), first with a server on a thread of this
// process, then with a spawned server process. compare() builds new raw clients on each call,
// while the transport is passed in and shared by the two calls for one server. Each server must
// already be answering by then, since the warm-up's results are not checked.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using engine::HttpHeaders;
using engine::HttpMethod;
using engine::HttpRequest;

double usSince(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Takes a copy, so the caller's samples keep their order. With an even count it returns the upper
// of the two middle values: for 1000 samples, index 500 after sorting. No samples give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Plain libcurl: one easy handle on one multi handle, reused for every request, polled in the same
// busy loop as the transport. `encoding` null: no Accept-Encoding (what a caller's headers alone say).
class RawCurl {
public:
    explicit RawCurl(const char* encoding) : encoding_(encoding) {
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
    }
    // send() has already taken the easy handle off the multi handle, so the easy one can be freed
    // first, as libcurl asks.
    ~RawCurl() {
        curl_slist_free_all(list_);
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
    }
    // A copy would free the same handles and header list a second time.
    RawCurl(const RawCurl&) = delete;
    RawCurl& operator=(const RawCurl&) = delete;

    // Status of the reply; the body lands in body().
    long send(const HttpRequest& r) {
        body_.clear();
        // Clears the options of the previous request, so a GET after a POST carries no body, but
        // keeps the open connection. It also comes before the list is freed, so the handle no
        // longer points at it.
        curl_easy_reset(easy_);
        curl_slist_free_all(list_);
        list_ = nullptr;
        // libcurl drops a header written as "name:" with nothing after it; "name;" sends it with
        // an empty value. main()'s empty player_id therefore goes out as a header without a value.
        for (const auto& [name, value] : r.headers)
            list_ = curl_slist_append(list_, (value.empty() ? name + ";" : name + ": " + value).c_str());
        // An empty Expect removes the "100-continue" header libcurl may add to a POST by itself,
        // which would add a wait to the timing.
        list_ = curl_slist_append(list_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, list_);
        // Setting this also makes libcurl decode the reply, so body() is plain text whichever
        // encoding was used.
        if (encoding_) curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, encoding_);
        if (r.method == HttpMethod::Post) {
            // libcurl does not copy this body; it stays valid because send() returns only after
            // the transfer has ended. The explicit size lets the body hold zero bytes.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        }
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &RawCurl::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(multi_, easy_);
        // Starts at 1 so that the loop makes at least one call, which is what starts the transfer.
        int running = 1;
        while (running) curl_multi_perform(multi_, &running);
        int queued = 0;
        CURLcode result = CURLE_OK;
        while (CURLMsg* m = curl_multi_info_read(multi_, &queued))
            if (m->msg == CURLMSG_DONE) result = m->data.result;
        // The handle must come off before the next send() can add it again. The message read above
        // is no longer valid after this, which is why its result was copied out.
        curl_multi_remove_handle(multi_, easy_);
        // Stays 0 when the transfer itself failed. An HTTP error such as 404 is still a reply and
        // returns its own number.
        long status = 0;
        if (result == CURLE_OK) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t bodyBytes = 0;
        long headerBytes = 0;
        curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &bodyBytes);
        curl_easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &headerBytes);
        // The body is counted as received, before decoding, plus the headers. It is overwritten on
        // each send, so it describes the last reply only.
        wireBytes_ = static_cast<long>(bodyBytes) + headerBytes;
        long connects = 0;
        curl_easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &connects);
        // libcurl reports the new connections of the last transfer: 1 for the first, 0 when the
        // connection is reused. The sum stays at 1 if it was kept open.
        connects_ += connects;
        return status;
    }
    const std::string& body() const { return body_; }
    long wireBytes() const { return wireBytes_; }
    long connects() const { return connects_; }

private:
    // Static because libcurl calls a plain C function; `self` is the object given as WRITEDATA. It
    // may run several times per reply, so it appends, and returning any other count would abort
    // the transfer.
    static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* self) {
        static_cast<RawCurl*>(self)->body_.append(data, size * n);
        return size * n;
    }
    // Only the pointer is kept, so the text must outlive the object; the callers pass literals.
    const char* encoding_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    curl_slist* list_ = nullptr;
    std::string body_;
    long wireBytes_ = 0;
    long connects_ = 0;
};

struct Way {
    std::string name;
    std::function<long(const HttpRequest&)> send;  // status
    std::vector<double> us;
    long wireBytes = 0;
    int failed = 0;
};

// Interleaves the ways round by round (the order rotates each round) and prints medians.
void compare(const char* target, const HttpRequest& request, engine::CurlTransport& transport, int rounds,
             int perRound) {
    RawCurl raw(nullptr), gzip("gzip"), every("");
    std::vector<Way> ways;
    ways.push_back({"CurlTransport", [&](const HttpRequest& r) {
                        auto w = std::make_shared<engine::WebRequest>(r);
                        transport.start(w);
                        while (!w->isDone()) transport.poll();
                        // Gives the same meaning as RawCurl::send(): 0 when no reply came,
                        // otherwise the status, HTTP errors included.
                        return w->failed() && !w->httpError() ? 0L : w->status();
                    }});
    ways.push_back({"raw libcurl (reference)", [&](const HttpRequest& r) { return raw.send(r); }});
    ways.push_back({"raw libcurl, Accept-Encoding: gzip", [&](const HttpRequest& r) { return gzip.send(r); }});
    ways.push_back({"raw libcurl, every encoding (br)", [&](const HttpRequest& r) { return every.send(r); }});
    for (auto& w : ways) w.send(request);  // warm-up: each opens its connection
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < ways.size(); ++k) {
            // With four ways, round 0 runs 0, 1, 2, 3 and round 1 runs 1, 2, 3, 0, so no way
            // always gets the same place in a round.
            Way& w = ways[(k + static_cast<std::size_t>(round)) % ways.size()];
            for (int i = 0; i < perRound; ++i) {
                const auto t0 = Clock::now();
                const long status = w.send(request);
                w.us.push_back(usSince(t0));
                if (status != 200) ++w.failed;
            }
        }
    }
    // These indices follow the push_back order above. The transport's entry, index 0, keeps 0 and
    // so prints no wire size.
    ways[1].wireBytes = raw.wireBytes();
    ways[2].wireBytes = gzip.wireBytes();
    ways[3].wireBytes = every.wireBytes();
    const double reference = median(ways[1].us);
    std::printf("%s, %s %s (%d requests each)\n", target, request.method == HttpMethod::Post ? "POST" : "GET",
                request.url.c_str(), rounds * perRound);
    for (const auto& w : ways) {
        std::printf("  %-36s median %8.1f us  %5.2fx reference", w.name.c_str(), median(w.us),
                    median(w.us) / reference);
        if (w.wireBytes > 0) std::printf("  reply %ld bytes on the wire", w.wireBytes);
        if (w.failed) std::printf("  FAILED %d", w.failed);
        std::printf("\n");
    }
    // Three clients with one connection each, opened in the warm-up, make 3.
    if (raw.connects() + gzip.connects() + every.connects() != 3)
        std::printf("  (a raw client opened more than one connection)\n");
}

// Binds to port 0, so the system picks a free port, reads the number back and closes the socket
// for the server to bind it.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// `quiz-server` over plain HTTP on a loopback port, with its own throw-away store.
class ServerProcess {
public:
    ServerProcess() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("quiz-transport-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        port_ = freePort();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        const std::string data = dir_.string();
        std::vector<std::string> args = {QUIZ_SERVER_BIN, "--data-dir", data, "--listen", listen, "--plain-http"};
        std::vector<char*> argv;
        // These pointers lead into the strings of `args`, which must not change or go away before
        // the spawn. The list has to end with a null.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, (dir_ / "server.log").c_str(), O_WRONLY | O_CREAT, 0644);
        // Returns the error number itself rather than -1, hence the test against 0.
        const int rc = posix_spawn(&pid_, argv[0], &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
        // Up once it answers at all; bounded so that a server that cannot start ends the bench.
        RawCurl probe(nullptr);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        // Any HTTP status ends the wait, even an error; only 0, no reply, tries again.
        while (probe.send(HttpRequest{HttpMethod::Get, url("languages")}) == 0) {
            if (Clock::now() > deadline) {
                // A constructor that throws never runs its destructor, so the process and its
                // directory are cleared here.
                stop();
                throw std::runtime_error("quiz-server did not answer");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() { stop(); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

private:
    // Waits for the process to exit before deleting the directory it writes to. Resetting pid_
    // keeps a later call from signalling a process already reaped.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        // The error_code form does not throw on a file system error, which matters as the
        // destructor calls this.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 20, perRound = 50;
    // Reads name and value pairs; a last name without a value is ignored. A value that is not a
    // number becomes 0 and is raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--per-round") perRound = std::max(1, std::atoi(argv[i + 1]));
    }
    // Done before any thread starts, since libcurl's global set-up is not thread-safe in all
    // builds.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // The game's request headers, and a body the size of an answer.
    HttpHeaders headers = {{"access_token", "bench-token"},
                           {"player_id", ""},
                           {"country_code", ""},
                           {"language", "en"},
                           {"app_version", "bench"},
                           {"device_type", "Unknown"},
                           {"Content-Type", "application/json"}};

    {
        httplib::Server server;
        // High enough that the server does not close a connection partway through a run, which
        // would add reconnects to the timings.
        server.set_keep_alive_max_count(1000000);
        server.set_tcp_nodelay(true);
        // Replies the size of the game's records: a player record and an answer's result.
        std::string player = R"({"identifier":"p-1","name":"Bench","level":3,"exp":1200,"coins":450,"lives":5,)"
                             R"("avatar":"avatars/7","country":"fr","rank":"12","country_rank":"3","badges":[)";
        for (int i = 0; i < 12; ++i)
            player += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"seen":false})";
        player += "]}";
        server.Post("/games/response", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                R"({"ok":true,"correct":true,"score":120,"received":)" + std::to_string(req.body.size()) + "}",
                "application/json");
        });
        // Captures `player` by reference, so the string is finished before the server starts and
        // lives until its thread is joined.
        server.Get("/players/infos", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(player, "application/json");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        std::string body = R"({"price_bonus":[],"correct":true,"duration":7,"game_id":123456,"session_id":99,)"
                           R"("question_id":"q-000042","response":"Paris"})";
        engine::CurlTransport transport;
        compare("in-process cpp-httplib", HttpRequest{HttpMethod::Post, base + "/games/response", headers, body},
                transport, rounds, perRound);
        compare("in-process cpp-httplib", HttpRequest{HttpMethod::Get, base + "/players/infos", headers}, transport,
                rounds, perRound);
        std::printf("  transport connections opened: %ld\n\n", transport.connectionsOpened());
        // Makes listen_after_bind() return so that the join can finish; destroying a thread not
        // yet joined would end the program.
        server.stop();
        thread.join();
    }

    try {
        ServerProcess server;
        RawCurl signIn(nullptr);
        const std::string login = R"({"firebase_token":"transport-bench-guest"})";
        if (signIn.send(HttpRequest{HttpMethod::Post, server.url("guest/login"), headers, login}) != 200)
            throw std::runtime_error("guest sign-in failed: " + signIn.body());
        // Index 0 is access_token in the list above, so that entry must stay first. The requests
        // below then carry the string used to sign in.
        headers[0].second = "transport-bench-guest";
        engine::CurlTransport transport;
        compare("quiz-server", HttpRequest{HttpMethod::Post, server.url("guest/login"), headers, login}, transport,
                rounds, perRound);
        compare("quiz-server", HttpRequest{HttpMethod::Get, server.url("players/infos"), headers}, transport, rounds,
                perRound);
        std::printf("  transport connections opened: %ld\n", transport.connectionsOpened());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transport_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
