// The real quiz-server, run as its own process pinned to a few cores (taskset), under load from
// this process on the other cores:
//   - "players/infos" and the answer cycle ("games/{0}/question" then "games/response") with
//     64 keep-alive clients, over HTTP and HTTPS (and the answer cycle again with SQLite's
//     synchronous=FULL); "country_by_ip", which touches no store, for the core's own cost;
//   - a bare raw-socket server pinned to the same cores, answering the captured bytes of a
//     "players/infos" reply, under the same load: the ceiling the server is compared with;
//   - many keep-alive connections and push streams at once (10,000 each by default), over
//     HTTP and HTTPS: a round of requests over every connection, one message pushed to every
//     stream, and the server's memory (RSS) with all of them open;
//   - the server's memory before and after large bodies (1,000 of 85 KB, 448 proposals with
//     a 1.4 MB picture, from 8 clients at once): what a request takes must be given back.
//   quiz_server_bench [--clients N] [--requests N] [--cycles N] [--connections N]
//                     [--server-cpus LIST] [--load-cpus LIST] [--threads N] [--server PATH]
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/core.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

extern char** environ;

using json = nlohmann::json;
using Steady = std::chrono::steady_clock;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

struct Settings {
    int clients = 64;
    int requests = 400;       // players/infos per client
    int cycles = 60;          // answer cycles per client
    int connections = 10000;  // keep-alive connections, and as many push streams
    int threads = -1;         // the server's worker threads; -1: its default
    std::string serverCpus = "0,1";
    std::string loadCpus;  // default: every other core
    std::string server = QUIZ_SERVER_BINARY;
    std::string database;  // PostgreSQL: measure one and two server processes on it
    bool sqlite = true;    // --stores: the SQLite rounds too
    std::string spreadCpus;  // PostgreSQL: also two processes, the second on these cores
    bool onlyInfos = false;  // players/infos, its references and country_by_ip only
    bool answersOnly = false;  // only the answer cycle, HTTP, synchronous=NORMAL
};

// Merged result of one run. The latencies arrive grouped by thread, in the order the threads
// finish, and seconds is the wall time of the whole run, not the sum of the latencies.
struct Figures {
    std::vector<double> latenciesMs;
    double seconds = 0;
    int failures = 0;
};

double msSince(Steady::time_point t) { return std::chrono::duration<double, std::milli>(Steady::now() - t).count(); }

// --- the processes under test ---

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

class Process {
public:
    Process(const std::vector<std::string>& args, int port) : port_(port) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + args[0]);
        for (int i = 0; i < 600; ++i) {  // up to a minute: the server loads its questions first
            const int fd = connectTo(port);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) throw std::runtime_error(args[0] + " ended at start");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw std::runtime_error(args[0] + " does not listen");
    }
    ~Process() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Resident and peak resident memory, in MiB.
    std::pair<double, double> memory() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        double rss = 0, hwm = 0;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
            if (line.rfind("VmHWM:", 0) == 0) hwm = std::stod(line.substr(6)) / 1024;
        }
        return {rss, hwm};
    }

private:
    pid_t pid_ = 0;
    int port_;
};

// CPU seconds (user + system) a process has used, its threads included; 0 when it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::stringstream fields(text.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; fields >> f && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of a process and of its children now alive (PostgreSQL's postmaster and its
// backends, which live as long as the servers' connections).
double familyCpuSeconds(pid_t parent) {
    double total = cpuSeconds(parent);
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream in(e.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::stringstream fields(text.substr(close + 2));
        std::string state;
        long long ppid = 0;
        if (fields >> state >> ppid && ppid == parent) total += cpuSeconds(static_cast<pid_t>(std::stoll(name)));
    }
    return total;
}

// --- the bare reference server ---

// Answers every request on every connection with the same bytes; one epoll loop per core it
// may run on. As little as a server can do per request.
int serveBare(int port, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4096) != 0) return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    const int loops = std::max(1, CPU_COUNT(&set));
    std::vector<std::thread> threads;
    for (int t = 0; t < loops; ++t) {
        threads.emplace_back([&] {
            const int ep = epoll_create1(0);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLEXCLUSIVE;
            ev.data.fd = listener;
            epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
            std::unordered_map<int, std::string> pending;
            epoll_event events[256];
            char buf[16384];
            for (;;) {
                const int n = epoll_wait(ep, events, 256, -1);
                for (int i = 0; i < n; ++i) {
                    const int fd = events[i].data.fd;
                    if (fd == listener) {
                        for (int c; (c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                            epoll_event cev{};
                            cev.events = EPOLLIN;
                            cev.data.fd = c;
                            epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                        }
                        continue;
                    }
                    const auto got = ::recv(fd, buf, sizeof buf, 0);
                    if (got <= 0) {
                        pending.erase(fd);
                        ::close(fd);
                        continue;
                    }
                    auto& p = pending[fd];
                    p.append(buf, static_cast<size_t>(got));
                    for (size_t end; (end = p.find("\r\n\r\n")) != std::string::npos;) {
                        p.erase(0, end + 4);
                        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                    }
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    return 0;
}

// The same bytes from a plain Boost.Beast server, written the way one usually is: an event loop
// per core it may run on (an io_context each, the accepted sockets dealt out in turn), every
// request parsed by Beast with a fresh parser, a time-out set before each read, keep-alive. The
// reference for what a server on this HTTP library can do; the raw-socket one above does not
// even parse HTTP.
class BeastSession : public std::enable_shared_from_this<BeastSession> {
public:
    BeastSession(tcp::socket socket, const std::string& reply) : stream_(std::move(socket)), reply_(reply) {}
    void read() {
        request_ = {};
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->close();
            const bool keepAlive = self->request_.keep_alive();
            net::async_write(self->stream_, net::buffer(self->reply_), [self, keepAlive](beast::error_code e, size_t) {
                if (e || !keepAlive) return self->close();
                self->read();
            });
        });
    }

private:
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    const std::string& reply_;
};

int serveBeast(int port, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    signal(SIGPIPE, SIG_IGN);
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    const int loops = std::max(1, CPU_COUNT(&set));
    std::vector<std::unique_ptr<net::io_context>> contexts;
    for (int i = 0; i < loops; ++i) contexts.push_back(std::make_unique<net::io_context>(1));
    tcp::acceptor acceptor(*contexts[0], {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    size_t next = 0;
    std::function<void()> accept = [&] {
        acceptor.async_accept(*contexts[next++ % contexts.size()], [&](beast::error_code ec, tcp::socket socket) {
            if (!ec) {
                socket.set_option(tcp::no_delay(true), ec);
                std::make_shared<BeastSession>(std::move(socket), reply)->read();
            }
            accept();
        });
    };
    accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < loops; ++i) threads.emplace_back([&, i] {
        auto keep = net::make_work_guard(*contexts[static_cast<size_t>(i)]);
        contexts[static_cast<size_t>(i)]->run();
    });
    contexts[0]->run();
    for (auto& t : threads) t.join();
    return 0;
}

// --- load ---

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

httplib::Headers headers(const std::string& token) {
    return {{"language", "en"},   {"access_token", token},  {"player_id", ""},
            {"country_code", ""}, {"app_version", "bench"}, {"device_type", "Unknown"}};
}

// Runs `perClient` in `clients` threads at once; each returns its latencies.
Figures run(int clients, const std::function<void(int, std::vector<double>&, int&)>& perClient) {
    Figures f;
    std::mutex m;
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            std::vector<double> lat;
            int failures = 0;
            ++ready;
            while (!go) std::this_thread::yield();
            perClient(i, lat, failures);
            std::lock_guard<std::mutex> lock(m);
            f.latenciesMs.insert(f.latenciesMs.end(), lat.begin(), lat.end());
            f.failures += failures;
        });
    }
    while (ready < clients) std::this_thread::yield();
    const auto start = Steady::now();
    go = true;
    for (auto& t : threads) t.join();
    f.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    return f;
}

double print(const std::string& what, const std::string& transport, int clients, Figures f, const char* unit) {
    std::sort(f.latenciesMs.begin(), f.latenciesMs.end());
    auto pct = [&](double p) {
        if (f.latenciesMs.empty()) return 0.0;
        return f.latenciesMs[std::min(f.latenciesMs.size() - 1, static_cast<size_t>(p * f.latenciesMs.size()))];
    };
    const double rate = static_cast<double>(f.latenciesMs.size()) / f.seconds;
    fmt::print("{:<36} {:<5} clients={} count={} {}/s={:.0f} p50={:.2f}ms p99={:.2f}ms failures={}\n", what, transport,
               clients, f.latenciesMs.size(), unit, rate, pct(0.50), pct(0.99), f.failures);
    std::fflush(stdout);
    return rate;
}

// Client i calls the server on ports[i % ports.size()] (several processes on one database).
Figures getLoad(const Settings& s, const std::vector<int>& ports, const std::string& ca,
                const std::vector<std::string>& tokens, const std::string& path = "/players/infos") {
    return run(s.clients, [&](int i, std::vector<double>& lat, int& failures) {
        auto c = makeClient(ports[static_cast<size_t>(i) % ports.size()], ca);
        const auto h = headers(tokens[static_cast<size_t>(i) % tokens.size()]);
        lat.reserve(static_cast<size_t>(s.requests));
        if (!c->Get(path, h)) ++failures;  // connects (and shakes hands) outside the timing
        for (int k = 0; k < s.requests; ++k) {
            const auto t = Steady::now();
            auto r = c->Get(path, h);
            lat.push_back(msSince(t));
            if (!r || r->status != 200) ++failures;
        }
    });
}

std::vector<std::string> signIn(int port, const std::string& ca, const std::string& prefix, int count) {
    std::vector<std::string> tokens;
    auto c = makeClient(port, ca);
    for (int i = 0; i < count; ++i) {
        const std::string token = prefix + std::to_string(i);
        auto r = c->Post("/guest/login", json{{"firebase_token", token}}.dump(), "application/json");
        if (!r || r->status != 200) throw std::runtime_error("sign-in failed");
        tokens.push_back(token);
    }
    return tokens;
}

Figures answerLoad(const Settings& s, const std::vector<int>& ports, const std::string& ca,
                   const std::vector<std::string>& tokens) {
    return run(s.clients, [&](int i, std::vector<double>& lat, int& failures) {
        auto c = makeClient(ports[static_cast<size_t>(i) % ports.size()], ca);
        const auto h = headers(tokens[static_cast<size_t>(i)]);
        int sid = 0, game = 0, left = 0;
        // Solo games are played in the category of the day.
        const auto daily = c->Get("/categories/daily", h);
        if (!daily || daily->status != 200) {
            ++failures;
            return;
        }
        const std::string create =
            json{{"type", "SOLO"}, {"solo_request", {{"category", json::parse(daily->body)["id"]}}}}.dump();
        for (int k = 0; k < s.cycles; ++k) {
            if (left == 0) {  // a new solo game every ten answers, outside the timing
                auto r = c->Post("/games/create", h, create, "application/json");
                if (!r || r->status != 200) {
                    ++failures;
                    fmt::print(stderr, "create failed: {} {}\n", r ? r->status : 0,
                               r ? r->body : httplib::to_string(r.error()));
                    return;
                }
                const json j = json::parse(r->body);
                sid = j["session_id"];
                game = j["games"][0]["identifier"];
                left = 10;
            }
            const auto t = Steady::now();
            auto q = c->Get(fmt::format("/games/{}/question", sid), h);
            if (!q || q->status != 200) {
                ++failures;
                continue;
            }
            const json question = json::parse(q->body);
            const json answer = {{"price_bonus", json::array()},
                                 {"correct", true},
                                 {"duration", 2},
                                 {"game_id", game},
                                 {"session_id", sid},
                                 {"question_id", question["question_id"]},
                                 {"response", question["correct_answer"]}};
            auto r = c->Post("/games/response", h, answer.dump(), "application/json");
            lat.push_back(msSince(t));
            if (!r || r->status != 200) ++failures;
            --left;
        }
    });
}

// The bytes of one whole reply (status line, header and body) to `request`.
std::string rawReply(int port, const std::string& request) {
    const int fd = connectTo(port);
    if (fd < 0) throw std::runtime_error("cannot connect");
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[16384];
    for (;;) {
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        const auto end = got.find("\r\n\r\n");
        const auto at = got.find("Content-Length: ");
        if (end != std::string::npos && at != std::string::npos &&
            got.size() >= end + 4 + std::stoul(got.substr(at + 16)))
            break;
    }
    ::close(fd);
    return got;
}

// --- many connections at once ---

// One connection of the many: a socket, over TLS when given a context, and what it received.
struct Conn {
    int fd = -1;
    SSL* ssl = nullptr;
    std::string buffer;

    bool open(int port, SSL_CTX* tls) {
        fd = connectTo(port);
        if (fd < 0 || !tls) return fd >= 0;
        ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        SSL_set_tlsext_host_name(ssl, "localhost");
        SSL_set1_host(ssl, "localhost");
        return SSL_connect(ssl) == 1;
    }
    void close() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
        ssl = nullptr;
        fd = -1;
    }
    bool send(const std::string& bytes) {
        if (fd < 0) return false;
        if (ssl) return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool more() {
        if (fd < 0) return false;
        char chunk[8192];
        const long n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
    bool readUntil(const std::string& needle) {
        while (buffer.find(needle) == std::string::npos)
            if (!more()) return false;
        return true;
    }
    bool readReply() {
        if (!readUntil("\r\n\r\n")) return false;
        const auto end = buffer.find("\r\n\r\n") + 4;
        const auto at = buffer.find("Content-Length: ");
        const size_t length = at < end ? std::stoul(buffer.substr(at + 16)) : 0;
        while (buffer.size() < end + length)
            if (!more()) return false;
        const bool ok = buffer.compare(0, 12, "HTTP/1.1 200") == 0;
        buffer.erase(0, end + length);
        return ok;
    }
};

// Opens every connection (several threads: TLS handshakes are slow) and sends `first` on each
// (one for all, or one each).
void openAll(std::vector<Conn>& conns, int port, SSL_CTX* tls, const std::vector<std::string>& first) {
    std::vector<std::thread> threads;
    const size_t parts = 8;
    for (size_t p = 0; p < parts; ++p)
        threads.emplace_back([&, p] {
            for (size_t i = p; i < conns.size(); i += parts)
                if (conns[i].open(port, tls)) conns[i].send(first[first.size() == 1 ? 0 : i]);
        });
    for (auto& t : threads) t.join();
}

void manyConnections(const Settings& s, const Process& server, const std::string& ca) {
    const int port = server.port();
    const size_t n = static_cast<size_t>(s.connections);
    const std::string transport = ca.empty() ? "HTTP" : "HTTPS";
    SSL_CTX* tls = nullptr;
    if (!ca.empty()) {
        tls = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(tls, ca.c_str(), nullptr);
        SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, nullptr);
    }
    const auto [rss0, hwm0] = server.memory();
    // Two players in a duel: the first stream listens on the second one's device, and a chat
    // message from the first reaches it; every other stream is a device of its own (a
    // registration holds two streams at most).
    auto c = makeClient(port, ca);
    const std::string a = "many-a", b = "many-b";
    for (const auto& t : {a, b}) c->Post("/guest/login", json{{"firebase_token", t}}.dump(), "application/json");
    const std::string bId = json::parse(c->Get("/players/infos", headers(b))->body)["identifier"];
    const std::string pushToken = json::parse(
        c->Post("/push/register", R"({"app_instance_id":"bench-device"})", "application/json")->body)["token"];
    c->Put("/players/devices", headers(b),
           json{{"device_type", "Unknown"}, {"firebase_id", pushToken}, {"language", "en"}}.dump(), "application/json");
    const int sid =
        json::parse(c->Post("/games/create", headers(a),
                            json{{"type", "MULTIPLAYER"}, {"multiplayer_request", {{"opponent_id", bId}}}}.dump(),
                            "application/json")
                        ->body)["session_id"];

    // The streams are held by a child process: a process may open 20,000 files here, and the
    // server holds a socket for every connection and every stream, so each load process
    // holding one side lets the server alone set the cap.
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        auto report = [&](double a, double b) {
            const double both[2] = {a, b};
            (void)!::write(fromChild[1], both, sizeof both);
        };
        auto awaitParent = [&] {
            char go = 0;
            return ::read(toChild[0], &go, 1) == 1;
        };
        std::vector<std::string> requests{"GET /push/stream HTTP/1.1\r\nHost: x\r\npush_token: " + pushToken + "\r\n\r\n"};
        auto registrar = makeClient(port, ca);
        for (size_t i = 1; i < n; ++i) {
            const auto r = registrar->Post(
                "/push/register", json{{"app_instance_id", "bench-device-" + std::to_string(i)}}.dump(), "application/json");
            const std::string token = r && r->status == 200 ? json::parse(r->body).value("token", "") : "";
            requests.push_back("GET /push/stream HTTP/1.1\r\nHost: x\r\npush_token: " + token + "\r\n\r\n");
        }
        registrar.reset();
        std::vector<Conn> streams(n);
        auto t = Steady::now();
        openAll(streams, port, tls, requests);
        size_t open = 0;
        for (auto& k : streams) open += k.readUntil(": connected");
        report(static_cast<double>(open), msSince(t));
        if (awaitParent()) {  // the push is on its way
            t = Steady::now();
            const bool delivered = streams[0].readUntil("\"type\":\"wrote\"");
            report(delivered ? 1 : 0, msSince(t));
        }
        awaitParent();  // the server's memory is read
        // Still open: the server has not closed it (no end of stream waiting to be read).
        size_t still = 0;
        for (auto& k : streams) {
            pollfd p{k.fd, POLLRDHUP, 0};
            still += k.fd >= 0 && ::poll(&p, 1, 0) == 0;
        }
        report(static_cast<double>(still), 0);
        for (auto& k : streams) k.close();
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    auto heard = [&] {
        double both[2] = {0, 0};
        if (::read(fromChild[0], both, sizeof both) != static_cast<ssize_t>(sizeof both))
            throw std::runtime_error("the stream holder ended");
        return std::pair{static_cast<size_t>(both[0]), both[1]};
    };
    auto tell = [&] { (void)!::write(toChild[1], "g", 1); };

    std::vector<Conn> conns(n);
    const std::string request =
        "GET /players/infos HTTP/1.1\r\nHost: x\r\nlanguage: en\r\naccess_token: " + a + "\r\n\r\n";
    auto t = Steady::now();
    openAll(conns, port, tls, {request});
    size_t answered = 0;
    for (auto& k : conns) answered += k.readReply();
    fmt::print("{:<36} {:<5} connections={} answered={} in {:.0f}ms (connect and first round)\n",
               "keep-alive connections", transport, n, answered, msSince(t));

    const auto [open, openMs] = heard();
    fmt::print("{:<36} {:<5} streams={} open={} in {:.0f}ms (another process)\n", "push streams", transport, n, open,
               openMs);

    // A second round on every keep-alive connection, every stream open.
    t = Steady::now();
    answered = 0;
    for (auto& k : conns) k.send(request);
    for (auto& k : conns) answered += k.readReply();
    const double round = msSince(t);
    fmt::print("{:<36} {:<5} connections={} answered={} in {:.0f}ms ({:.0f} req/s), streams open\n", "keep-alive round",
               transport, n, answered, round, static_cast<double>(answered) / round * 1000);

    tell();
    c->Post("/chat", headers(a), json{{"game_session_id", sid}, {"text", "hello all"}}.dump(), "application/json");
    const auto [delivered, deliveredMs] = heard();
    fmt::print("{:<36} {:<5} delivered={} in {:.0f}ms, every stream open\n", "a push to one stream", transport,
               delivered, deliveredMs);

    const auto [rss, hwm] = server.memory();
    fmt::print(
        "{:<36} {:<5} RSS {:.0f} MiB with {} connections and {} streams open (idle server {:.0f} MiB; peak {:.0f} "
        "MiB)\n",
        "server memory", transport, rss, n, n, rss0, hwm);
    std::fflush(stdout);
    tell();
    const auto [still, unused] = heard();
    fmt::print("{:<36} {:<5} streams={} still open at the end\n", "push streams", transport, still);
    (void)unused;
    for (auto& k : conns) k.close();
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    if (tls) SSL_CTX_free(tls);
    (void)hwm0;
}

void largeBodies(const Process& server, int port) {
    const auto [before, hwm0] = server.memory();
    auto c = makeClient(port, "");
    c->Post("/guest/login", json{{"firebase_token", "large"}}.dump(), "application/json");
    const auto h = headers("large");
    json junk = json::array();
    for (int i = 0; i < 3300; ++i) junk.push_back(json::array({1, 1, 1, 1, 1, 1, 1, 1}));
    const std::string flat = json{{"type", "SOLO"}, {"solo_request", {{"category", "x"}, {"junk", junk}}}}.dump();
    std::string jpeg = "\xff\xd8\xff";
    std::mt19937 rng(7);
    while (jpeg.size() < 1400 * 1024) jpeg.push_back(static_cast<char>(rng()));
    std::string encoded(4 * ((jpeg.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                    reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<int>(jpeg.size()));
    const std::string picture = "data:image/jpeg;base64," + encoded;
    const std::string proposal = json{
        {"questionId", 0},
        {"category_id", "history"},
        {"correct_answer", {{"name", "Paris"}}},
        {"incorrect_answers", json::array({{{"name", "Rome"}}, {{"name", "Oslo"}}, {{"name", "Lima"}}})},
        {"countries", "fr"},
        {"name", "Capitale ?"},
        {"language", "fr"},
        {"picture", picture}}.dump();
    auto send = [&](const std::string& path, const std::string& body, int each) {
        std::vector<std::thread> clients;
        for (int i = 0; i < 8; ++i)
            clients.emplace_back([&] {
                auto cli = makeClient(port, "");
                for (int k = 0; k < each; ++k) cli->Post(path, h, body, "application/json");
            });
        for (auto& t : clients) t.join();
    };
    send("/games/create", flat, 125);
    const auto [afterFlat, hwm1] = server.memory();
    send("/questions/create", proposal, 56);
    const auto [after, hwm] = server.memory();
    fmt::print(
        "{:<36} HTTP  RSS {:.0f} MiB idle, {:.0f} after 1,000 bodies of {} KB, {:.0f} after 448 of {:.1f} MB "
        "(peak {:.0f} MiB)\n",
        "server memory, large bodies", before, afterFlat, flat.size() / 1000, after, proposal.size() / 1e6, hwm);
}

std::vector<std::string> serverArgs(const Settings& s, const std::filesystem::path& dir, int port, bool tls,
                                    const std::string& name) {
    std::vector<std::string> args = {"taskset",       "-c",
                                     s.serverCpus,    s.server,
                                     "--data-dir",    (dir / name).string(),
                                     "--listen",      "127.0.0.1:" + std::to_string(port),
                                     "--assets",      QUIZ_ASSETS_DIR,
                                     "--max-streams", std::to_string(s.connections + 100)};
    if (s.threads >= 0) args.insert(args.end(), {"--threads", std::to_string(s.threads)});
    // An older build (--server) may not know every option.
    std::string help;
    if (FILE* p = popen(("'" + s.server + "' --help").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) help.append(buf, n);
        pclose(p);
    }
    if (help.find("--max-per-address") != std::string::npos) args.insert(args.end(), {"--max-per-address", "0"});
    // Opening thousands of TLS connections takes longer than a keep-alive connection waits.
    if (help.find("--idle-timeout") != std::string::npos) args.insert(args.end(), {"--idle-timeout", "600"});
    if (tls) {
        args.insert(args.end(), {"--tls-cert", (dir / "certs" / "server.pem").string(), "--tls-key",
                                 (dir / "certs" / "server.key").string()});
    } else {
        args.push_back("--plain-http");
    }
    return args;
}

void pinTo(const std::string& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(cpus);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        const int from = std::stoi(part.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
        for (int c = from; c <= to; ++c) CPU_SET(c, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

// The bare servers on the same cores, under the same load, right after the real one: the Beast
// one (the reference the server is read against) and the raw-socket one (the ceiling).
void bareReference(const Settings& s, const std::filesystem::path& dir, const std::string& captured, double infosRate) {
    const auto file = dir / "infos-reply";
    std::ofstream(file, std::ios::binary) << captured;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> tokens(static_cast<size_t>(s.clients), "bare");
    for (const auto& [option, label] : {std::pair{"--serve-beast", "bare Beast server, same bytes"},
                                        std::pair{"--serve-bare", "bare raw-socket server, same bytes"}}) {
        const int port = freePort();
        Process bare({"taskset", "-c", s.serverCpus, self, option, std::to_string(port), file.string()}, port);
        const double rate = print(label, "HTTP", s.clients, getLoad(s, {port}, "", tokens), "req");
        fmt::print("players/infos over HTTP at {:.2f}x the {}\n", infosRate / rate,
                   option == std::string("--serve-beast") ? "bare Beast server" : "raw-socket server");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--serve-bare") return serveBare(std::atoi(argv[2]), argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--serve-beast") return serveBeast(std::atoi(argv[2]), argv[3]);
    Settings s;
    auto usage = [&](std::FILE* to) {
        fmt::print(
            to,
            "usage: quiz_server_bench [options]\n"
            "  --clients N      concurrent keep-alive clients (default {})\n"
            "  --requests N     players/infos requests per client (default {})\n"
            "  --cycles N       answer cycles per client (default {})\n"
            "  --connections N  keep-alive connections, and as many push streams, at once (default {}; 0: none)\n"
            "  --threads N      the server's worker threads (default: the server's own)\n"
            "  --server-cpus L  cores the servers run on (default {})\n"
            "  --load-cpus L    cores the load runs on (default: every other one)\n"
            "  --server PATH    another quiz-server build to measure\n"
            "  --database URL   also measure the PostgreSQL store there, with one and two server\n"
            "                   processes on the same cores (tools/with-postgres.sh gives one)\n"
            "  --stores L       sqlite,postgresql (default), or one of them\n"
            "  --spread-cpus L  PostgreSQL: also two processes, the second on these cores\n"
            "  --only infos     only players/infos (HTTP and HTTPS), the bare servers and country_by_ip\n"
            "  --only answers   only the answer cycle over HTTP (synchronous=NORMAL), to compare builds\n"
            "  (QUIZ_TEST_PG_PID, from tools/with-postgres.sh: PostgreSQL's CPU is shown too)\n",
            s.clients, s.requests, s.cycles, s.connections, s.serverCpus);
    };
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            usage(stderr);
            return 2;
        }
        const std::string v = argv[i + 1];
        if (a == "--server-cpus") s.serverCpus = v;
        else if (a == "--server") s.server = v;
        else if (a == "--load-cpus") s.loadCpus = v;
        else if (a == "--database") s.database = v;
        else if (a == "--stores") s.sqlite = v.find("sqlite") != std::string::npos;
        else if (a == "--spread-cpus") s.spreadCpus = v;
        else if (a == "--only" && v == "infos") s.onlyInfos = true;
        else if (a == "--only" && v == "answers") s.answersOnly = true;
        else if (a == "--clients") s.clients = std::max(1, std::atoi(v.c_str()));
        else if (a == "--requests") s.requests = std::max(1, std::atoi(v.c_str()));
        else if (a == "--cycles") s.cycles = std::max(1, std::atoi(v.c_str()));
        else if (a == "--connections") s.connections = std::max(0, std::atoi(v.c_str()));
        else if (a == "--threads") s.threads = std::max(0, std::atoi(v.c_str()));
        else {
            usage(stderr);
            return 2;
        }
    }
    if (s.loadCpus.empty()) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        s.loadCpus = cores > 3 ? "2-" + std::to_string(cores - 1) : "0-" + std::to_string(std::max(0, cores - 1));
    }
    pinTo(s.loadCpus);
    signal(SIGPIPE, SIG_IGN);
    // The server holds a socket per connection and per stream, this process one per connection
    // (a child of it the streams); the server raises its own soft limit to the hard limit it
    // inherits from here.
    {
        const rlim_t wanted = static_cast<rlim_t>(2 * s.connections + 4096);
        rlimit l{};
        getrlimit(RLIMIT_NOFILE, &l);
        rlimit more{std::max(wanted, l.rlim_cur), std::max(wanted, l.rlim_max)};
        if (setrlimit(RLIMIT_NOFILE, &more) != 0) {
            l.rlim_cur = l.rlim_max;
            setrlimit(RLIMIT_NOFILE, &l);
            // The server holds two sockets per player (a connection and a stream), each load
            // process one; a few files of the server's own besides.
            const int most = static_cast<int>((l.rlim_max - 64) / 2);
            if (s.connections > most) {
                fmt::print(
                    "connections capped at {} by the open-file hard limit of {}, which this process may not raise\n",
                    most, l.rlim_max);
                s.connections = most;
            }
        }
    }
    fmt::print("server on cores {}, load on cores {}, {} worker threads\n", s.serverCpus, s.loadCpus,
               s.threads >= 0 ? std::to_string(s.threads) : std::string("the server's default"));

    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("quiz-server-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string certs =
        std::string(QUIZ_TOOLS_DIR) + "/make-certs.sh '" + (dir / "certs").string() + "' >/dev/null";
    if (std::system(certs.c_str()) != 0) {
        fmt::print(stderr, "cannot make certificates\n");
        return 1;
    }
    const std::string ca = (dir / "certs" / "ca.pem").string();
    int status = 0;
    try {
        std::string captured;
        double infosHttp = 0;
        // HTTP and HTTPS with SQLite's synchronous=NORMAL, then HTTP with FULL (a sync per commit).
        for (const auto& [tls, full] : {std::pair{false, false}, {true, false}, {false, true}}) {
            if (!s.sqlite) break;
            if (full && s.onlyInfos) continue;
            if (s.answersOnly && (tls || full)) continue;
            const std::string transport = tls ? "HTTPS" : "HTTP";
            const std::string store = full ? " sync=FULL" : "";
            const int port = freePort();
            auto args = serverArgs(s, dir, port, tls, transport + (full ? "-full" : ""));
            if (full) args.push_back("--sync-full");
            Process server(args, port);
            const auto tokens = signIn(port, tls ? ca : "", transport + "-", s.clients);
            if (!tls && !full) {
                captured = rawReply(port, "GET /players/infos HTTP/1.1\r\nHost: x\r\nlanguage: en\r\naccess_token: " +
                                              tokens[0] + "\r\n\r\n");
                const auto body = captured.size() - captured.find("\r\n\r\n") - 4;
                fmt::print("players/infos reply: {} bytes ({} of JSON), sent as it is (no compression)\n",
                           captured.size(), body);
            }
            if (!full && !s.answersOnly) {
                infosHttp =
                    print("players/infos", transport, s.clients, getLoad(s, {port}, tls ? ca : "", tokens), "req");
                if (!tls) bareReference(s, dir, captured, infosHttp);
                print("country_by_ip (no store, tiny reply)", transport, s.clients,
                      getLoad(s, {port}, tls ? ca : "", tokens, "/country_by_ip/"), "req");
            }
            if (s.onlyInfos) continue;
            if (!full) {
                print("answer cycle (question + response)", transport, s.clients,
                      answerLoad(s, {port}, tls ? ca : "", tokens), "cycles");
            } else {
                // Calls that need no store, while every answer waits on a synced commit: are
                // they held up behind the store?
                Settings few = s;
                few.clients = 8;
                few.requests = 100;
                Figures light;
                std::thread beside([&] { light = getLoad(few, {port}, "", tokens, "/country_by_ip/"); });
                print("answer cycle (question + response)" + store, transport, s.clients,
                      answerLoad(s, {port}, "", tokens), "cycles");
                beside.join();
                print("country_by_ip meanwhile", transport, few.clients, light, "req");
            }
            if (s.answersOnly) continue;
            if (!full && s.connections > 0) manyConnections(s, server, tls ? ca : "");
            if (!tls && !full) largeBodies(server, port);
        }
        // The PostgreSQL store, HTTP: one server process, then two on the same cores sharing
        // the database, the clients split between them (and, with --spread-cpus, two on
        // cores of their own). Each load's CPU use is shown per server process, for PostgreSQL
        // and for this process, in cores (CPU seconds over the load's wall time).
        const char* pgPid = std::getenv("QUIZ_TEST_PG_PID");
        std::vector<std::vector<std::string>> layouts = {{s.serverCpus}, {s.serverCpus, s.serverCpus}};
        if (!s.spreadCpus.empty()) layouts.push_back({s.serverCpus, s.spreadCpus});
        for (const auto& cpus : layouts) {
            if (s.database.empty()) break;
            std::vector<std::unique_ptr<Process>> servers;
            std::vector<int> ports;
            for (size_t k = 0; k < cpus.size(); ++k) {
                const int port = freePort();
                Settings on = s;
                on.serverCpus = cpus[k];
                auto args = serverArgs(on, dir, port, false, fmt::format("pg{}-{}-{}", cpus.size(), cpus.back(), k));
                args.insert(args.end(), {"--database", s.database});
                servers.push_back(std::make_unique<Process>(args, port));
                ports.push_back(port);
            }
            std::string label = fmt::format(" pg x{}", cpus.size());
            if (cpus.size() > 1 && cpus[0] != cpus[1]) label += " spread";
            const auto tokens = signIn(ports[0], "", fmt::format("PG{}-{}-", label, rd()), s.clients);
            auto measured = [&](const std::string& what, const char* unit, const std::function<Figures()>& load) {
                std::vector<double> before;
                for (const auto& p : servers) before.push_back(cpuSeconds(p->pid()));
                const double pgBefore = pgPid ? familyCpuSeconds(std::atoi(pgPid)) : 0;
                const double selfBefore = cpuSeconds(getpid());
                const Figures f = load();
                std::string cpu;
                for (size_t k = 0; k < servers.size(); ++k)
                    cpu += fmt::format("{}server {} (cores {}) {:.2f}", k ? ", " : "", k + 1, cpus[k],
                                       (cpuSeconds(servers[k]->pid()) - before[k]) / f.seconds);
                if (pgPid) cpu += fmt::format(", postgresql {:.2f}", (familyCpuSeconds(std::atoi(pgPid)) - pgBefore) / f.seconds);
                cpu += fmt::format(", load {:.2f}", (cpuSeconds(getpid()) - selfBefore) / f.seconds);
                print(what + label, "HTTP", s.clients, f, unit);
                fmt::print("  cores busy: {}\n", cpu);
                std::fflush(stdout);
            };
            measured("players/infos", "req", [&] { return getLoad(s, ports, "", tokens); });
            measured("answer cycle (question + response)", "cycles", [&] { return answerLoad(s, ports, "", tokens); });
        }
    } catch (const std::exception& e) {
        fmt::print(stderr, "bench: {}\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}
