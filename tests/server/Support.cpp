#include "tests/server/Support.h"

#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Progression.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"
#include "server/store/Store.h"

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include <unistd.h>

namespace quizserver::test {

std::string fixtures() { return std::string(QUIZ_SERVER_TEST_DIR) + "/fixtures"; }

TempDir::TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("quiz-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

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
    if (database.empty()) {
        static std::atomic<int> worlds{0};
        const std::string schema = "w" + std::to_string(::getpid()) + "_" + std::to_string(++worlds);
        PgStore::execute(server, "CREATE SCHEMA " + schema);
        database = std::string(server) + " options='-csearch_path=" + schema + "'";
    }
    return std::make_unique<PgStore>(database, 8);
}

void World::open() {
    store_ = openTestStore(storeDir_, database_);
    services_ = std::make_unique<Services>(config_, *store_, clock, pushStreams_, [this] { return roll; });
}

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

Id World::bot(int level, const std::string& name) {
    PlayerRow p;
    p.type = "bot";
    p.name = p.firstName = name;
    p.exp = progression::levelStart(level);
    p.botLevel = level;
    p.created = p.lastActive = p.livesAnchor = clock.now();
    return store_->insertPlayer(p);
}

void World::setCoins(Id player, int coins) {
    auto p = *store_->findPlayer(player);
    p.coins = coins;
    store_->updatePlayer(p);
}

void World::setLives(Id player, int lives) {
    auto p = *store_->findPlayer(player);
    p.lives = lives;
    p.livesAnchor = clock.now();
    store_->updatePlayer(p);
}

void World::block(Id player, Id blocked) {
    // Blocking itself belongs to the social rules; duels and chat only read the table.
    store_->addBlock(player, blocked, clock.now());
}

const GameView& World::gameOf(const SessionView& v, Id player) {
    for (const auto& g : v.games)
        if (g.game.playerId == player) return g;
    throw std::runtime_error("no game for that player");
}

SessionView World::answerWith(Id player, Id sessionId, const std::string& response, int duration,
                              std::vector<int> prices) {
    const QuestionView q = services_->games.question(player, sessionId, "en");
    const SessionView before = services_->games.session(player, sessionId, "en");
    AnswerInput in;
    in.gameId = gameOf(before, player).game.id;
    in.sessionId = sessionId;
    in.questionId = q.number;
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

LiveServer::LiveServer(HttpOptions o, Config config, size_t pushStreams)
    : world(std::move(config), pushStreams), options(std::move(o)) {
    start();
}

LiveServer::~LiveServer() { stop(); }

void LiveServer::start() {
    if (router_) world.restart();
    router_ = std::make_unique<Router>(world.s().players);
    addAllRoutes(*router_, world.s());
    http_ = std::make_unique<HttpServer>(*router_, options);
    port = http_->bind("127.0.0.1", 0);
    if (port <= 0) throw std::runtime_error("cannot bind");
    thread_ = std::thread([this] { http_->run(); });
}

void LiveServer::stop() {
    if (!http_) return;
    world.s().push.shutdown();
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

Response LiveServer::call(const std::string& method, const std::string& path, const std::string& token,
                          const std::string& body, const std::string& lang) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(10);
    httplib::Headers h{{"language", lang},   {"access_token", token},  {"player_id", ""},
                       {"country_code", ""}, {"app_version", "0.1.0"}, {"device_type", "Unknown"}};
    httplib::Result r = [&] {
        if (method == "GET") return cli.Get(path, h);
        if (method == "POST") return cli.Post(path, h, body, "application/json");
        if (method == "PUT") return cli.Put(path, h, body, "application/json");
        return cli.Delete(path, h, body, "application/json");
    }();
    Response out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
    out.contentType = r->get_header_value("Content-Type");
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
    world.s().players.grantAdmin(std::stoll(login.body["identifier"].get<std::string>()));
    return token;
}

}  // namespace quizserver::test
