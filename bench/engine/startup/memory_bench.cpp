// Peak memory of the game client on its heaviest screens, against a real `quiz-server` over HTTPS
// on loopback, beside the bare SDL2 program (bare_sdl2) measured in the same rounds. Each client
// run is a fresh `quiz --headless --fast-clock` process (software renderer, 1080 x 1920) driven by
// a step script; its peak is the process's maximum resident set (getrusage of the child).
//   home, 100 duels     the home screen of a guest with 103 duels (the seeded world's three and
//                       100 that other guests opened through the server's API), the list dragged
//                       twice, one screenshot
//   solo game           a whole solo game: intro, ten questions (a fifty and a right-answer bonus
//                       on the first), the end screen, the details of each answer, the share sheet
//                       (which captures the screen), one screenshot of the details
//   memory_bench [--runs N]      (default 3; median and range)
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Starts one server, prepares a guest with many duels, then runs three kinds of child process in
// turn and prints the median peak of each. Every child goes through run(), which waits for it and
// hands back exit status and peak together, while Server keeps the one long-lived process alive
// for the length of main's try block. Scripts, logs, certificates, the server's store and the
// clients' data share one temporary folder, which is deleted only after a run without failures.
// Order matters: the home guest has to sign in before its id can be read from the store, and that
// id is needed to open the duels.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a child that did not exit by itself, such as one ended by a signal;
// main counts anything but 0 as a failed run.
struct Outcome {
    int status = -1;
    double peakMb = 0;
};

// Runs a program to its end with extra environment variables, its output in `log`.
Outcome run(std::vector<std::string> args, const std::vector<std::string>& extraEnv, const fs::path& log) {
    // The strings are all gathered before any pointer to them is taken below: growing the vector
    // later could move them and leave envp dangling.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so descriptor 1 is the log by the time it is
    // copied to 2. Both then share one file offset and do not overwrite each other. O_TRUNC means
    // a later run with the same log path replaces the earlier output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the text comes from rc and not from errno.
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    int status = 0;
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest peak among all children reaped so far, which would mix the cases.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // On Linux ru_maxrss is in kilobytes, so 204800 becomes 200.0 MB.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Binds to port 0 on loopback, which makes the kernel pick an unused port, and reads the choice
// back with getsockname. The socket is closed before returning so that the server can bind the
// same number.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    // The port in the address is in network byte order and has to be swapped before it is printed
    // into a URL.
    return ntohs(addr.sin_port);
}

// One HTTPS call to the server with the game's headers; returns the status (0: no reply).
long call(const std::string& url, const std::string& caFile, const std::string& token, const std::string& body,
          std::string& reply) {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("access_token: " + token).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Setting the post fields turns the request into a POST, even with an empty body. libcurl
    // keeps only the pointer, so body has to outlive curl_easy_perform, as it does here.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    // curl_easy_setopt is variadic, so the leading + is needed to turn the lambda into a plain
    // function pointer. Returning any count other than s * n would make libcurl abort the
    // transfer.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(d, s * n);
            return s * n;
        });
    reply.clear();
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    long status = 0;
    // An HTTP error such as 404 still counts as a completed transfer and returns its own code;
    // only a failed transfer leaves the 0.
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return status;
}

// Owns the quiz-server process: the constructor returns only once the server answers, and the
// destructor stops and reaps it.
class Server {
public:
    explicit Server(const fs::path& dir) : dir_(dir), port_(freePort()) {
        // The certificates have to exist before the server starts, since its arguments name files
        // in this tls folder, and caFile() later points the clients to the CA there.
        if (run({MAKE_CERTS_SCRIPT, (dir / "tls").string()}, {}, dir / "certs.log").status != 0)
            throw std::runtime_error("cannot make certificates");
        // The same port goes into this URL and into --listen below, so clients, benchmark and
        // server agree on it.
        url_ = "https://localhost:" + std::to_string(port_) + "/";
        std::vector<std::string> args = {QUIZ_SERVER_BIN,
                                         "--data-dir",
                                         (dir / "server").string(),
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "--tls-cert",
                                         (dir / "tls/server.pem").string(),
                                         "--tls-key",
                                         (dir / "tls/server.key").string(),
                                         "--public-url",
                                         url_,
                                         "--default-country",
                                         "fr",
                                         "--seed",
                                         "--bot-delay",
                                         "600",
                                         "--min-answer-seconds",
                                         "0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir / "server.log").c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start quiz-server");
        std::string reply;
        // Tries up to 400 times with 25 ms between tries, so at least 10 seconds pass before
        // giving up. Any HTTP status ends the wait, because only 0 means that nobody replied.
        for (int i = 0; i < 400; ++i) {
            if (call(url_ + "languages", caFile(), "", "", reply) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        throw std::runtime_error("quiz-server did not answer");
    }
    // Waiting after the signal makes sure the server has ended before main goes on to delete the
    // folder that holds its store and log.
    ~Server() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& url() const { return url_; }
    std::string caFile() const { return (dir_ / "tls/ca.pem").string(); }
    fs::path store() const { return dir_ / "server/quiz.sqlite"; }

private:
    fs::path dir_;
    int port_;
    pid_t pid_ = -1;
    std::string url_;
};

// The id of the first guest the server knows (the client's).
std::string firstGuest(const fs::path& store) {
    sqlite3* db = nullptr;
    std::string id;
    // Opened read-only because the server is running on this same database.
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM players WHERE type = 'guest' ORDER BY id LIMIT 1", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text from sqlite3_column_text dies with the statement, which is why it was copied
        // into id first. Finalizing a null statement does nothing, so a failed prepare may come
        // through here too.
        sqlite3_finalize(st);
    }
    // SQLite can hand out a handle even when opening fails, so the close is outside the if.
    sqlite3_close(db);
    // Empty on any failure or when no row matches; main treats that as an error.
    return id;
}

// Sorts its own copy. With an even count it takes the upper of the two middle values: for 4 peaks,
// index 2, the third smallest. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Only successful runs add to peaks, so peaks.size() plus failed equals the number of rounds.
struct Case {
    std::string name;
    std::vector<double> peaks;
    int failed = 0;
};

// Run once on the home guest's empty data folder, to create the guest whose id main then looks up.
constexpr const char* kSignIn = R"(wait-for OpenChangeLoginPopup 600
tap OpenChangeLoginPopup
wait-for userCoins 600
expect-scene HomeScene
quit
)";

// Has no sign-in tap, because it runs on the data folder that kSignIn has already used.
constexpr const char* kHome = R"(wait-for userCoins 600
expect-scene HomeScene
wait 3
drag scrollRect 0 1500 0.4
wait 1
drag scrollRect 0 1500 0.4
wait 1
screenshot @OUT@/home.png
quit
)";

// The taps of the end-to-end solo game (with --seed 7 the answers land where they expect).
constexpr const char* kSolo = R"(wait-for OpenChangeLoginPopup 600
wait 5
tap OpenChangeLoginPopup
wait-for userCoins 600
wait 2
tap CreateGame
wait-for CreateSoloGame 600
wait 0.5
tap CreateSoloGame
wait-for PlaySoloGame 600
wait 1.5
tap PlaySoloGame
wait-for Answer0 600
wait 1
tap FiftyAnswerButton
wait 0.5
tap RightAnswerButton
wait 0.3
wait-for Answer0 600
wait 1
tap Answer2
wait-for Answer0 600
wait 1
tap Answer0
wait-for Answer0 600
wait 1
tap Answer2
wait-for Answer0 600
wait 1
tap Answer0
wait-for Answer0 600
wait 1
tap Answer0
wait-for Answer0 600
wait 1
tap Answer2
wait-for Answer0 600
wait 1
tap Answer3
wait-for Answer0 600
wait 1
tap Answer2
wait-for Answer0 600
wait 1
tap Answer0
wait-for AdClose 600
tap AdClose
wait-for ReplayGame 600
expect-scene EndgameSoloScene
wait 1.5
tap OnDetailsPressed
wait-for ResultItem 600
wait 1
screenshot @OUT@/details.png
tap Close
wait 1
tap share
wait-for ShareConfirm 600
wait 0.5
tap ShareConfirm
wait 1
quit
)";

// Fills in the output folder, turning "@OUT@/home.png" into a path inside it. The search restarts
// from the beginning after each replacement, so out itself must not contain the mark. The
// temporary stream closes at the end of its statement, so the script is fully on disk before a
// client reads it.
void writeScript(const fs::path& path, std::string text, const fs::path& out) {
    for (std::size_t at; (at = text.find("@OUT@")) != std::string::npos;) text.replace(at, 5, out.string());
    std::ofstream(path) << text;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    // Arguments are read in pairs and unknown names are skipped. A count of 0 or one that is not a
    // number ends up as 1.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("quiz-memory-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    // Comes before the Server, whose constructor already makes HTTPS calls.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    try {
        // Lives inside the try, so it is stopped before the catch block runs and before the folder
        // is removed at the end.
        Server server(dir);
        const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                              "QUIZ_ADS_REWARD_STOCK=0", "QUIZ_ADS_LOAD_DELAY_MS=0",
                                              "QUIZ_ADS_INTERSTITIAL_SECONDS=0"};
        // The log is placed beside the data folder, not in it, so deleting a solo run's data
        // leaves its log in place.
        auto quiz = [&](const fs::path& data, const fs::path& script, std::vector<std::string> more) {
            std::vector<std::string> args = {QUIZ_CLIENT_BIN, "--headless",  "--fast-clock", "--window",   "1080x1920",
                                             "--data-dir",    data.string(), "--server",     server.url(), "--ca-file",
                                             server.caFile(), "--script",    script.string()};
            args.insert(args.end(), more.begin(), more.end());
            return run(args, env, data.string() + ".log");
        };

        // The home screen's guest signs in once, then other guests open 100 duels with it.
        const fs::path home = dir / "home";
        writeScript(dir / "signin.script", kSignIn, dir);
        if (quiz(home, dir / "signin.script", {}).status != 0) throw std::runtime_error("sign-in run failed");
        // Read before the loop below logs in other guests, so none of them can be picked.
        const std::string guest = firstGuest(server.store());
        if (guest.empty()) throw std::runtime_error("no guest in the server's store");
        for (int i = 0; i < 100; ++i) {
            // A different token for each i gives 100 separate guests, each opening one duel
            // against the home guest.
            const std::string token = "memory-bench-" + std::to_string(i);
            std::string reply;
            if (call(server.url() + "guest/login", server.caFile(), token, R"({"firebase_token":")" + token + R"("})",
                     reply) != 200 ||
                call(server.url() + "games/create", server.caFile(), token,
                     R"({"type":"MULTIPLAYER","multiplayer_request":{"opponent_id":")" + guest + R"("}})",
                     reply) != 200)
                throw std::runtime_error("cannot open duel " + std::to_string(i) + ": " + reply);
        }
        writeScript(dir / "home.script", kHome, dir);
        writeScript(dir / "solo.script", kSolo, dir);

        // The order is fixed by the code below, which picks the command by index: 0 bare, 1 home,
        // 2 solo.
        std::vector<Case> cases = {{"bare SDL2 program (reference)"}, {"home, 103 duels"}, {"solo game"}};
        for (int round = 0; round < runs; ++round) {
            for (std::size_t k = 0; k < cases.size(); ++k) {
                // Each round starts one case later, so slow changes in the machine's state do not
                // always fall on the same case. Round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0.
                const std::size_t which = (k + static_cast<std::size_t>(round)) % cases.size();
                Outcome o;
                if (which == 0) {
                    o = run({BARE_SDL2_BIN, "1080", "1920"}, {"SDL_VIDEODRIVER=dummy"}, dir / "bare.log");
                } else if (which == 1) {
                    o = quiz(home, dir / "home.script", {});
                } else {
                    // A new folder each round, since the solo script begins with the sign-in and
                    // needs a client that has not done it yet.
                    const fs::path data = dir / ("solo-" + std::to_string(round));
                    o = quiz(data, dir / "solo.script", {"--seed", "7"});
                    std::error_code ec;
                    fs::remove_all(data, ec);
                }
                if (o.status != 0) ++cases[which].failed;
                else cases[which].peaks.push_back(o.peakMb);
            }
        }
        const double reference = median(cases[0].peaks);
        std::printf("%d runs each, interleaved; peak resident memory, median [range]\n", runs);
        for (const Case& c : cases) {
            // With no successful run both iterators equal end(), so the printing below checks for
            // an empty list before reading them.
            const auto [lo, hi] = std::minmax_element(c.peaks.begin(), c.peaks.end());
            const double m = median(c.peaks);
            std::printf("  %-30s %6.1f MB [%5.1f - %5.1f]  %4.2fx the bare program", c.name.c_str(), m,
                        c.peaks.empty() ? 0 : *lo, c.peaks.empty() ? 0 : *hi, reference > 0 ? m / reference : 0);
            if (c.failed) std::printf("  FAILED %d (logs in %s)", c.failed, dir.c_str());
            std::printf("\n");
            // A failed run makes the exit code 1 and also keeps the folder, so the logs named
            // above can still be read.
            if (c.failed) status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "memory_bench: %s (files in %s)\n", e.what(), dir.c_str());
        return 1;
    }
    curl_global_cleanup();
    if (status == 0) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return status;
}
