/*
 * Turns server replies into the one open game session and gates the start of new games on the
 * player's lives. Session replies share one path: takeSession reads the reply into a local, and
 * only a readable one goes on to the callback. Except for a poke, it first replaces GameSession,
 * so callbacks that load a scene run when the new session is already in place. Calls that need a
 * session id take it from GameSession when they start, so a session must be open before them. Solo
 * games and duels both go through Create, or end in the popup when lives are missing.
 */
#include "client/game/GameManager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/Reply.h"
#include "client/foundation/Wire.h"
#include "client/player/PlayerManager.h"
#include "client/ui/Popup.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"

namespace orvanel {

using engine::Log;

namespace {

constexpr const char* kChristmas = "christmas";
constexpr const char* kOutOfLivesPopup = "popup/OutOfLivesPopup";

// Whether every game of a session reply carries its score (the wire reader takes a missing one for 0).
bool scoresEveryGame(const std::string& body) {
    // Exceptions are switched off, so bad JSON gives a discarded value that fails is_object below
    // instead of throwing.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    // A body without a games array has no score to check and passes. The test only adds to
    // takeSession, which has already refused unreadable replies.
    if (!json.is_object() || !json.contains("games") || !json["games"].is_array()) return true;
    // One game is enough to fail the reply: with {"score":3} and {} in the array, the second makes
    // it false. A null or text score fails too, while an empty array passes.
    for (const auto& game : json["games"])
        if (!game.is_object() || !game.contains("score") || !game["score"].is_number()) return false;
    return true;
}

}  // namespace

void GameManager::declare(engine::Fields<GameManager>& f) { f.inherit<BaseScreen>(); }

void GameManager::awake() {
    if (Instance && Instance != this) {
        // Set before the node goes, so that onDestroy leaves the listener and Instance of the
        // surviving manager alone. BaseScreen::awake is never reached for a duplicate.
        duplicate_ = true;
        node().destroy();
        return;
    }
    Instance = this;
    node().dontDestroyOnLoad();
    BaseScreen::awake();
    // The listener holds a bare this, so the id is kept for onDestroy to remove it; otherwise a
    // later scene unload would call into a destroyed object.
    unloadListener_ =
        engine::SceneManager::sceneUnloaded().add([this](const std::string& sceneName) { forgetPopupsOf(sceneName); });
}

void GameManager::onDestroy() {
    if (duplicate_) return;
    engine::SceneManager::sceneUnloaded().remove(unloadListener_);
    if (Instance == this) Instance = nullptr;
}

// Acts only when Canvas belongs to the scene that went. A null Canvas, the manager's own node or a
// canvas of another scene leaves the popup lists as they are.
void GameManager::forgetPopupsOf(const std::string& sceneName) {
    if (!Canvas || Canvas == &node() || !Canvas->scene() || Canvas->scene()->name() != sceneName) return;
    currentPopups.clear();
    currentPanels.clear();
    popup = nullptr;
    // The manager's own node outlives scene loads, so Canvas does not keep pointing into the
    // unloaded scene.
    Canvas = &node();
}

// Compares player identifiers and returns the first match; games without a player are skipped.
// With nobody signed in there is nothing to compare with, hence null.
const Game* GameManager::GetPlayerGame() const {
    const Player* me = PlayerManager::signedIn();
    if (!me) return nullptr;
    for (const Game& g : GameSession.games)
        if (g.player && g.player->identifier == me->identifier) return &g;
    return nullptr;
}

// Returns the first game whose player is someone else, so in a session with several opponents the
// order of games decides.
const Game* GameManager::GetOpponentPlayerGame() const {
    const Player* me = PlayerManager::signedIn();
    if (!me) return nullptr;
    for (const Game& g : GameSession.games)
        if (g.player && !(g.player->identifier == me->identifier)) return &g;
    return nullptr;
}

// Writes out only on success. Callers still pass a local rather than GameSession, so they can run
// further checks before replacing the open session.
bool GameManager::takeSession(const engine::WebRequest& r, std::string_view path, orvanel::GameSession& out) const {
    auto session = Reply::read<orvanel::GameSession>(path, r, Reply::FailureLine::Bare);
    if (!session) return false;
    out = std::move(*session);
    return true;
}

// Looks the player up in GameSession, so it must run after the new session is stored; called
// earlier, it would copy the player of the previous one. The whole Player record is overwritten,
// not just the balances.
void GameManager::adoptOwnPlayer() const {
    // Balances, lives and experience follow the server through every game reply.
    const Game* own = GetPlayerGame();
    if (own && own->player && PlayerManager::Instance) PlayerManager::Instance->Player = *own->player;
}

void GameManager::Create(orvanel::GameRequest gameRequest, SessionCallback callback) {
    startRoutine(NetworkManager::PostRequest("games/create", Wire::write(gameRequest),
                                             [this, callback = std::move(callback)](const engine::WebRequest& r) {
                                                 orvanel::GameSession session;
                                                 if (!takeSession(r, "games/create", session)) return;
                                                 Log::info("games/create: {}", Log::excerpt(r.body()));
                                                 // Store, adopt, then call back: the callback sees
                                                 // both the new session and the updated player.
                                                 GameSession = std::move(session);
                                                 adoptOwnPlayer();
                                                 if (callback) callback(GameSession);
                                             }));
}

void GameManager::AnswerQuestion(orvanel::GameResultRequest answer, SessionCallback callback) {
    // Overwrites whatever id the caller put in, and must come before Wire::write turns the answer
    // into text.
    answer.session_id = GameSession.session_id;
    startRoutine(NetworkManager::PostRequest(
        "games/response", Wire::write(answer), [this, callback = std::move(callback)](const engine::WebRequest& r) {
            orvanel::GameSession session;
            if (!takeSession(r, "games/response", session)) return;
            // Checked on the raw body because the parsed session can no longer tell a missing
            // score from a real 0. On failure the callback is not called either.
            if (!scoresEveryGame(r.body())) {
                // A score read as 0 would show a wrong result and end screen: kept as a failed post.
                Log::info("games/response: a game of the reply has no score; the session is kept: {}", r.body());
                return;
            }
            Log::info("Logging gameSession: {}", Log::excerpt(r.body()));
            GameSession = std::move(session);
            adoptOwnPlayer();
            if (callback) callback(GameSession);
        }));
}

void GameManager::GetQuestion(QuestionCallback callback) {
    // Built from the session open now: id 42 gives "games/42/question". A session replaced while
    // the request runs does not change it.
    const std::string path = "games/" + std::to_string(GameSession.session_id) + "/question";
    startRoutine(NetworkManager::GetRequest(
        path, Reply::to<Question>(
                  path,
                  [callback = std::move(callback)](Question question, const engine::WebRequest& r) {
                      Log::info("Logging question: {}", Log::excerpt(r.body()));
                      if (callback) callback(question);
                  },
                  {}, Reply::FailureLine::Bare)));
}

// Hands the list to the callback only; the open session is not touched.
void GameManager::GetGames(SessionsCallback callback) {
    startRoutine(NetworkManager::GetRequest(
        "games",
        Reply::to<std::vector<orvanel::GameSession>>(
            "games",
            [callback = std::move(callback)](std::vector<orvanel::GameSession> sessions, const engine::WebRequest& r) {
                Log::info("/games: {}", Log::excerpt(r.body()));
                if (callback) callback(sessions);
            },
            {}, Reply::FailureLine::Bare, Reply::ListForm::Wrapped)));
}

void GameManager::Poke(const Game& game, SessionCallback callback) {
    const std::string who = game.player ? game.player->identifier.str() : std::string();
    // The player id is escaped because it becomes a single segment in the middle of the path.
    const std::string path = "games/" + std::to_string(GameSession.session_id) + "/player/" +
                             NetworkManager::escapePathSegment(who) + "/poke";
    startRoutine(
        NetworkManager::GetRequest(path, [this, path, callback = std::move(callback)](const engine::WebRequest& r) {
            orvanel::GameSession session;
            if (!takeSession(r, path, session)) return;
            Log::info("Logging game session: {}", Log::excerpt(r.body()));
            // Passes the local session, which ends with this lambda; a callback that needs it
            // later must copy it.
            if (callback) callback(session);
        }));
}

// GameSession is not cleared, even when session_id is the open one; it stays until another reply
// replaces it.
void GameManager::DeleteGame(int session_id, DoneCallback callback) {
    startRoutine(NetworkManager::DeleteRequest("games/" + std::to_string(session_id), std::string(Wire::noRecord),
                                               Reply::done(
                                                   "games/" + std::to_string(session_id),
                                                   [callback = std::move(callback)] {
                                                       if (callback) callback();
                                                   },
                                                   {}, Reply::FailureLine::Bare)));
}

// Makes the fetched session the open one. The callback gets no argument and reads GameSession
// instead. Unlike Create and AnswerQuestion, this does not update the signed-in player.
void GameManager::GetGameSession(int session_id, DoneCallback callback) {
    const std::string path = "games/" + std::to_string(session_id);
    startRoutine(
        NetworkManager::GetRequest(path, [this, path, callback = std::move(callback)](const engine::WebRequest& r) {
            orvanel::GameSession session;
            if (!takeSession(r, path, session)) return;
            GameSession = std::move(session);
            if (callback) callback();
        }));
}

void GameManager::CreateMessage(MessageRequest message, SessionCallback callback) {
    // Set before the message is written out, replacing any id from the caller.
    message.game_session_id = GameSession.session_id;
    startRoutine(NetworkManager::PostRequest("/chat", Wire::write(message),
                                             [this, callback = std::move(callback)](const engine::WebRequest& r) {
                                                 orvanel::GameSession session;
                                                 if (!takeSession(r, "/chat", session)) return;
                                                 Log::info("Logging gameSession: {}", Log::excerpt(r.body()));
                                                 GameSession = std::move(session);
                                                 if (callback) callback(GameSession);
                                             }));
}

void GameManager::UpdateSeen(int messageId, SessionCallback callback) {
    // Session 42 and message 7 give "chat/gameSession/42/message/7/seen". The path says
    // everything, so the body is the empty record.
    const std::string path = "chat/gameSession/" + std::to_string(GameSession.session_id) + "/message/" +
                             std::to_string(messageId) + "/seen";
    startRoutine(NetworkManager::PostRequest(path, std::string(Wire::noRecord),
                                             [this, path, callback = std::move(callback)](const engine::WebRequest& r) {
                                                 orvanel::GameSession session;
                                                 if (!takeSession(r, path, session)) return;
                                                 Log::info("Logging gameSession: {}", Log::excerpt(r.body()));
                                                 GameSession = std::move(session);
                                                 if (callback) callback(GameSession);
                                             }));
}

bool GameManager::hasLives() const {
    // Nobody signed in: the server answers for itself.
    const Player* me = PlayerManager::signedIn();
    // Only a count of exactly 0 refuses a start.
    return !me || me->lives != 0;
}

void GameManager::openOutOfLives(engine::Node* canvas, const std::string& type, const std::string& opponent) {
    // Canvas and outOfLives are both set before the popup opens, so it finds them ready. Without a
    // canvas the manager's own node is used, but the context keeps the null as it was given.
    Canvas = canvas ? canvas : &node();
    outOfLives = OutOfLivesContext{canvas, type, type == "SOLO" ? std::string() : opponent};
    OpenPopup<Popup>(kOutOfLivesPopup);
}

void GameManager::CreateSoloGame(std::string category_id, engine::Node* canvas) {
    const bool christmas = category_id == kChristmas;
    // The Christmas category skips the life check, so it starts even at 0 lives.
    if (!christmas && !hasLives()) {
        openOutOfLives(canvas, "SOLO", {});
        return;
    }
    orvanel::GameRequest request;
    request.type = "SOLO";
    request.solo_request = SoloRequest{category_id};
    // Runs only once the server has created the game, so a failed request logs no event and loads
    // no scene. The flag is captured by value because this function has returned by then.
    Create(std::move(request), [christmas](const orvanel::GameSession&) {
        if (christmas) FirebaseManager::LogCreateChristmasGame();
        else FirebaseManager::LogCreateSoloGame();
        engine::SceneManager::load("GameScene");
    });
}

// The type argument never reaches the server: the request always says "MULTIPLAYER". It serves the
// analytics event, or is kept in outOfLives when the start is refused.
void GameManager::StartMultiPlayerGame(std::string opponent, std::string type, engine::Node* p_canvas) {
    if (!hasLives()) {
        openOutOfLives(p_canvas, type, opponent);
        return;
    }
    orvanel::GameRequest request;
    request.type = "MULTIPLAYER";
    request.multiplayer_request = MultiplayerRequest{opponent};
    Create(std::move(request), [this, type](const orvanel::GameSession&) {
        // Comes before the load, so an open "ProfilScene" is told to unload before the next scene
        // is requested.
        afterSucces(type);
        engine::SceneManager::load("StartChallengeScene");
    });
}

void GameManager::afterSucces(const std::string& type) {
    if (type == GameType::FRIENDS) {
        FirebaseManager::LogCreateGameFriends();
    } else if (type == GameType::PROFIL) {
        FirebaseManager::LogCreateGameWithProfil();
        // A duel of this type may be created when the scene is no longer loaded, so that is
        // checked first.
        if (engine::SceneManager::isLoaded("ProfilScene")) engine::SceneManager::unload("ProfilScene");
    } else if (type == GameType::ENDGAME) {
        FirebaseManager::LogCreateGameEndGame();
    } else if (type == GameType::RANDOM) {
        FirebaseManager::LogCreateGameRandom();
    }
}

// The prices are literals equal to the starting values of fiftyAnswerPrice and rightAnswerPrice;
// changing those statics does not change this list.
std::vector<Bonus> GameManager::GetBonus() { return {Bonus{"fifty", 100}, Bonus{"right_answer", 400}}; }

}  // namespace orvanel
