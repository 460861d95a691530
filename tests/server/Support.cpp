/*
 * Builds the surroundings a server test runs in, from the store up to a listening server. A World
 * opens a store, puts the services on top and drives them by direct calls, with a clock the test
 * moves by hand. A LiveServer wraps a World and puts HTTP in front of it, either on a thread of
 * the test process or in child processes that share the World's PostgreSQL schema. The lower layer
 * is opened before the upper one is made, and the upper one is taken down first, since it is built
 * on the other.
 */
#include "tests/server/Support.h"

#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Progression.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"
#include "server/store/Store.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quizserver::test {

std::string fixtures() { return std::string(QUIZ_SERVER_TEST_DIR) + "/fixtures"; }

TempDir::TempDir() {
    // Two random numbers in the name keep test programs running at the same time out of each
    // other's folders.
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("quiz-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error code overload reports a failed removal through ec instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// An exception of another type is not caught here: it reaches the test and fails it, instead of
// passing for a status.
int statusOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ApiError& e) {
        return e.status();
    }
    return 200;
}

Config fixtureConfig(const std::string& questionsDir) {
    Config c;
    c.publicUrl = "https://quiz.test/";
    c.defaultCountry = "fr";
    c.questionsDir = questionsDir.empty() ? fixtures() + "/questions" : questionsDir;
    c.avatarsDir = fixtures() + "/avatars";
    c.flagsDir = fixtures() + "/flags";
    c.pagesDir = std::string(QUIZ_ASSETS_DIR) + "/server/pages";  // the pages the game links to
    c.botDelaySeconds = 6;
    // The rules tests play any category, and answer at once, on the fixture's one day; the
    // rules against farming have tests of their own.
    c.soloInDailyCategory = false;
    c.minAnswerSeconds = 0;
    return c;
}

World::World(Config config, size_t pushStreams) : config_(std::move(config)), pushStreams_(pushStreams) { open(); }
// Copies the time, not the clock, so advancing one world afterwards leaves the other where it was.
// The store folder stays that of `other`, whose TempDir deletes it, so `other` must outlive this
// world. On PostgreSQL the copied connection string leads to the same schema.
World::World(World& other)
    : clock(other.clock.now()),
      config_(other.config_),
      pushStreams_(other.pushStreams_),
      storeDir_(other.storeDir_),
      database_(other.database_) {
    open();
}
World::~World() = default;

std::unique_ptr<Store> openTestStore(const std::filesystem::path& dir, std::string& database) {
    const char* server = std::getenv("QUIZ_TEST_DATABASE");
    if (!server || !*server) return std::make_unique<SqliteStore>((dir / "quiz.sqlite").string());
    // A connection string made earlier is kept, so a restart finds the schema with its data
    // instead of an empty new one.
    if (database.empty()) {
        static std::atomic<int> worlds{0};
        // The process id separates test programs on one database, the counter the worlds within a
        // program: process 4321 makes w4321_1, then w4321_2. The search path added to the
        // connection string makes unqualified table names resolve in that schema.
        const std::string schema = "w" + std::to_string(::getpid()) + "_" + std::to_string(++worlds);
        PgStore::execute(server, "CREATE SCHEMA " + schema);
        database = std::string(server) + " options='-csearch_path=" + schema + "'";
    }
    return std::make_unique<PgStore>(database, 8);
}

void World::open() {
    store_ = openTestStore(storeDir_, database_);
    // The lambda reads `roll` at each draw, so a test can change it after the world is open. It
    // holds `this`, so the world must stay at its address.
    services_ = std::make_unique<Services>(config_, *store_, clock, pushStreams_, [this] { return roll; });
}

// Services go before the store they were given, and the old store is closed before the same files
// are opened again. References taken earlier from s() or store() are dead after this; the clock
// and `roll` keep their values.
void World::restart() {
    services_.reset();
    store_.reset();
    open();
}

Id World::guest(const std::string& token) {
    GuestLogin in;
    in.token = token;
    return services_->players.guestLogin(in, "en").row.id;
}

// Written straight to the store, past any sign-in. The experience is set to the start of the level
// so that it agrees with botLevel.
Id World::bot(int level, const std::string& name) {
    PlayerRow p;
    p.type = "bot";
    p.name = p.firstName = name;
    p.exp = progression::levelStart(level);
    p.botLevel = level;
    p.created = p.lastActive = p.livesAnchor = clock.now();
    return store_->insertPlayer(p);
}

// Reads the whole row and writes it back, so the other columns keep their values. The player must
// exist, as the result of the lookup is dereferenced directly.
void World::setCoins(Id player, int coins) {
    auto p = *store_->findPlayer(player);
    p.coins = coins;
    store_->updatePlayer(p);
}

void World::setLives(Id player, int lives) {
    auto p = *store_->findPlayer(player);
    p.lives = lives;
    // The anchor moves along with the count, so time that passed before this call is not measured
    // from the old one.
    p.livesAnchor = clock.now();
    store_->updatePlayer(p);
}

void World::block(Id player, Id blocked) {
    // Blocking itself belongs to the social rules; duels and chat only read the table.
    store_->addBlock(player, blocked, clock.now());
}

// The reference points into `v`, so it lasts no longer than that view.
const GameView& World::gameOf(const SessionView& v, Id player) {
    for (const auto& g : v.games)
        if (g.game.playerId == player) return g;
    throw std::runtime_error("no game for that player");
}

SessionView World::answerWith(Id player, Id sessionId, const std::string& response, int duration,
                              std::vector<int> prices) {
    // The question is asked for first, since this may open a new one; the session read next then
    // shows the state in which the answer is given.
    const QuestionView q = services_->games.question(player, sessionId, "en");
    const SessionView before = services_->games.session(player, sessionId, "en");
    AnswerInput in;
    in.gameId = gameOf(before, player).game.id;
    in.sessionId = sessionId;
    in.questionId = q.number;
    // The two markers stand for texts known only once the question is drawn. The wrong one takes
    // the second incorrect answer, so the question needs at least two. Other text goes out
    // unchanged, including the empty response that timeOut sends.
    in.response = response == "<right>" ? q.correct : response == "<wrong>" ? q.incorrect[1] : response;
    in.duration = duration;
    in.priceBonus = std::move(prices);
    return services_->games.answer(player, in, "en");
}

SessionView World::answerRight(Id player, Id sessionId, std::vector<int> prices) {
    return answerWith(player, sessionId, "<right>", 3, std::move(prices));
}
SessionView World::answerWrong(Id player, Id sessionId) { return answerWith(player, sessionId, "<wrong>", 4, {}); }
SessionView World::timeOut(Id player, Id sessionId, int duration) {
    return answerWith(player, sessionId, "", duration, {});
}

namespace {
// A file that cannot be opened gives an empty string, which waitForPort treats as nothing
// announced yet.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

int serverProcessesWanted() {
    const char* wanted = std::getenv("QUIZ_TEST_PROCESSES");
    if (!wanted || !*wanted) return 0;
    // Text that is not a number becomes 0, which means the server runs in the test process.
    const int n = std::atoi(wanted);
    const char* database = std::getenv("QUIZ_TEST_DATABASE");
    if (n > 0 && (!database || !*database))
        throw std::runtime_error("QUIZ_TEST_PROCESSES needs PostgreSQL (tools/with-postgres.sh): an SQLite store "
                                 "belongs to one process");
    return n;
}

ServerProcess::ServerProcess(const World& world, const HttpOptions& options, size_t pushStreams) {
    const Config& c = world.config();
    const Config defaults;
    // What the command line cannot say is refused rather than silently left out.
    if (world.database().empty()) throw std::runtime_error("server processes share a PostgreSQL store");
    if (!options.tlsCert.empty() || c.christmasGamesPerDay != defaults.christmasGamesPerDay || c.welcomeDuels)
        throw std::runtime_error("a setting of this test cannot be given to a server process");
    // The assets folder as the server reads it, made of the world's folders.
    const auto assets = dir_.path() / "assets";
    std::filesystem::create_directories(assets / "server");
    std::filesystem::create_directories(assets / "resources");
    auto link = [&](const std::string& from, const std::filesystem::path& to) {
        // The target is made absolute because a relative one would be looked up from the folder
        // holding the link. An empty setting gets no link.
        if (!from.empty()) std::filesystem::create_directory_symlink(std::filesystem::absolute(from), assets / to);
    };
    link(c.questionsDir, "server/questions");
    link(c.avatarsDir, "server/avatars");
    link(c.pagesDir, "server/pages");
    link(c.picturesDir, "server/pictures");
    link(c.flagsDir, "resources/flags");
    const auto log = dir_.path() / "server.log";
    // Port 0 lets the system choose a free port, which waitForPort then reads from the log. The
    // frozen clock takes the world's time at this moment, so advancing the world later does not
    // reach the process.
    std::vector<std::string> args = {QUIZ_SERVER_BIN,
                                     "--data-dir",
                                     (dir_.path() / "data").string(),
                                     "--plain-http",
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--assets",
                                     assets.string(),
                                     "--database",
                                     world.database(),
                                     "--public-url",
                                     c.publicUrl,
                                     "--default-country",
                                     c.defaultCountry,
                                     "--bot-delay",
                                     std::to_string(c.botDelaySeconds),
                                     "--min-answer-seconds",
                                     std::to_string(c.minAnswerSeconds),
                                     "--threads",
                                     std::to_string(options.requestThreads),
                                     "--io-threads",
                                     std::to_string(options.ioThreads),
                                     "--max-streams",
                                     std::to_string(pushStreams),
                                     "--max-per-address",
                                     std::to_string(options.maxConnectionsPerAddress),
                                     "--idle-timeout",
                                     std::to_string(options.idleTimeout.count()),
                                     "--frozen-clock",
                                     std::to_string(world.clock.now())};
    if (!c.soloInDailyCategory) args.push_back("--any-category");
    // These pointers lead into the strings of `args`, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Descriptor 2, standard error, goes to the log that waitForPort searches and that failure
    // messages quote.
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // An error comes back as the return value, not through errno. The child gets the environment
    // of the test program.
    const int rc = posix_spawn(&pid_, QUIZ_SERVER_BIN, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) throw std::runtime_error("cannot start quiz-server");
}

int ServerProcess::waitForPort() {
    if (port_ > 0) return port_;
    // The port is in the line announcing the server.
    const auto log = dir_.path() / "server.log";
    const std::string announce = "listening on http://127.0.0.1:";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = fileText(log);
        if (const auto at = text.find(announce); at != std::string::npos) {
            // The slash after the port proves the number is complete. If the log so far ends in
            // ":418" of ":41873/", there is no slash yet and the loop reads again instead of
            // taking 418.
            const auto end = text.find('/', at + announce.size());
            if (end != std::string::npos) {
                port_ = std::stoi(text.substr(at + announce.size(), end - at - announce.size()));
                return port_;
            }
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process has been reaped, so its id may be given to another one; -1 keeps the
            // destructor from signalling or waiting for it.
            pid_ = -1;
            throw std::runtime_error("quiz-server stopped: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("quiz-server did not start: " + fileText(log));
}

void ServerProcess::terminate() {
    // The check matters because kill() takes 0 and -1 as whole groups of processes, the test
    // program among them. This does not wait; the destructor does.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    terminate();
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            // A killed process has not exited normally, so one that ignores the request for 10
            // seconds also fails the test below.
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A process that crashed or failed under the test fails the test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "quiz-server on port " << port_ << " ended badly (status " << status
                      << "): " << fileText(dir_.path() / "server.log");
}

LiveServer::LiveServer(HttpOptions o, Config config, size_t pushStreams, int processes)
    : world(std::move(config), pushStreams), options(std::move(o)), pushStreams_(pushStreams),
      processCount_(processes) {
    start();
}

LiveServer::~LiveServer() { stop(); }

int LiveServer::portForCall() {
    if (processes_.empty()) return port;
    // With three processes, successive calls go to 0, 1, 2 and then 0 again. The atomic counter
    // lets several threads call at once.
    return processes_[calls_.fetch_add(1) % processes_.size()]->port();
}

void LiveServer::start() {
    // The router survives stop(), so its presence tells a restart from the first start, where the
    // world has just been opened. It is rebuilt below because the restart replaced the services it
    // was made with.
    if (router_) world.restart();
    router_ = std::make_unique<Router>(world.s().players);
    addAllRoutes(*router_, world.s());
    if (processCount_ > 0) {
        // All processes are started before the first wait, so their start-up times overlap instead
        // of adding up.
        for (int i = 0; i < processCount_; ++i)
            processes_.push_back(std::make_unique<ServerProcess>(world, options, pushStreams_));
        for (auto& p : processes_) p->waitForPort();
        port = processes_.front()->port();
        return;
    }
    http_ = std::make_unique<HttpServer>(*router_, options);
    // Binding happens before the thread starts, so `port` is set when start() returns and a
    // failure is thrown to the caller.
    port = http_->bind("127.0.0.1", 0);
    if (port <= 0) throw std::runtime_error("cannot bind");
    thread_ = std::thread([this] { http_->run(); });
}

void LiveServer::stop() {
    // Each process is signalled before the first is destroyed, as each destructor waits for its
    // own to end. A second stop() finds no processes and no http_, and does nothing.
    for (auto& p : processes_) p->terminate();
    processes_.clear();
    if (!http_) return;
    world.s().push.shutdown();
    http_->stop();
    // run() works on the object in http_, so its thread must have ended before that is freed.
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

Response LiveServer::call(const std::string& method, const std::string& path, const std::string& token,
                          const std::string& body, const std::string& lang) {
    httplib::Client cli("127.0.0.1", portForCall());
    cli.set_read_timeout(10);
    httplib::Headers h{{"language", lang},   {"access_token", token},  {"player_id", ""},
                       {"country_code", ""}, {"app_version", "0.1.0"}, {"device_type", "Unknown"}};
    httplib::Result r = [&] {
        if (method == "GET") return cli.Get(path, h);
        if (method == "POST") return cli.Post(path, h, body, "application/json");
        if (method == "PUT") return cli.Put(path, h, body, "application/json");
        // A method other than the three above, in exactly that spelling, is sent as DELETE.
        return cli.Delete(path, h, body, "application/json");
    }();
    Response out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
    out.contentType = r->get_header_value("Content-Type");
    // Parsing with exceptions off marks bad input as discarded; it becomes null here, while the
    // text stays in `raw`.
    out.body = json::parse(r->body, nullptr, false);
    if (out.body.is_discarded()) out.body = nullptr;
    return out;
}

std::string LiveServer::guestToken(const std::string& token) {
    const json body = {{"avatar_id", ""}, {"country_id", "fr"}, {"firebase_token", token}, {"name", ""}, {"email", ""}};
    auto r = call("POST", "guest/login", token, body.dump());
    if (r.status != 200) throw std::runtime_error("guest login failed: " + r.raw);
    return token;
}

std::string LiveServer::adminToken(const std::string& name) {
    const auto social = call("POST", "social/token", "", json{{"name", name}}.dump());
    if (social.status != 200) throw std::runtime_error("social token refused: " + social.raw);
    const std::string token = social.body["access_token"];
    const auto login = call("GET", "facebook/login", token);
    if (login.status != 200) throw std::runtime_error("social login failed: " + login.raw);
    // The login supplies the account id, so it has to come first. The right is granted through the
    // world's own services, not over HTTP; server processes share the store it is written to.
    world.s().players.grantAdmin(std::stoll(login.body["identifier"].get<std::string>()));
    return token;
}

}  // namespace quizserver::test
