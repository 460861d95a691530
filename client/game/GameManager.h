#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/foundation/Records.h"
#include "client/game/GameType.h"
#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class WebRequest;
}

namespace orvanel {

// The client's access point to games: holds the open session, creates solo games and duels,
// fetches questions, posts answers and carries the chat and poke calls of a session. It is a
// screen so that it can open the out-of-lives popup over the canvas of the screen that asked.
//
// Long-lived: the first instance becomes Instance and survives every load; a later one destroys
// itself. Requests run on this object's routines; a screen hands in callbacks bound to its own
// lifetime (guarded). A failed or unreadable reply writes a debug line, changes nothing and
// never calls back.
class GameManager : public BaseScreen {
public:
    using SessionCallback = std::function<void(const orvanel::GameSession&)>;
    using QuestionCallback = std::function<void(const Question&)>;
    using SessionsCallback = std::function<void(const std::vector<orvanel::GameSession>&)>;
    using DoneCallback = std::function<void()>;

    static inline GameManager* Instance = nullptr;

    // The session currently open; replaced whole by every successful reply that carries one.
    orvanel::GameSession GameSession;
    // An answer a duel turn built but did not post (wrong answer or time over); the lost-turn
    // screen posts it or drops it.
    orvanel::GameResultRequest GameResultRequest;

    // What the out-of-lives popup resumes once lives were granted: the start that was refused
    // (type "SOLO" or a GameType text, the duel's opponent) over the screen that asked.
    struct OutOfLivesContext {
        engine::Node* canvas = nullptr;
        std::string type;
        std::string opponent;  // empty for a solo game
    };
    OutOfLivesContext outOfLives;

    // ---- the economy shared by every game screen, for the life of the process ----
    static inline bool showAd = false;         // a lost turn was already continued by a video
    static inline int retryCount = 1;          // number of the next paid retry of a lost turn
    static inline int gemsPrices = 2;          // a retry costs gemsPrices ^ retryCount gems
    static inline int rightAnswerCount = 1;    // multiplier of the right_answer price
    static inline int rightAnswerPrice = 400;  // coins
    static inline int fiftyAnswerCount = 1;    // multiplier of the fifty price
    static inline int fiftyAnswerPrice = 100;  // coins

    static void declare(engine::Fields<GameManager>& f);

    void AfterClose() override {}

    // The signed-in player's own game in the session, or null; the other player's game, or null
    // (always null in a solo session). Both point into GameSession: valid until it is replaced.
    const Game* GetPlayerGame() const;
    const Game* GetOpponentPlayerGame() const;

    // ---- server calls ----
    void Create(orvanel::GameRequest gameRequest, SessionCallback callback);
    // answer.session_id is set to the open session's.
    void AnswerQuestion(orvanel::GameResultRequest answer, SessionCallback callback);
    void GetQuestion(QuestionCallback callback);
    void GetGames(SessionsCallback callback);
    // Reminds game.player of their turn; the open session is not replaced.
    void Poke(const Game& game, SessionCallback callback);
    void DeleteGame(int session_id, DoneCallback callback);
    void GetGameSession(int session_id, DoneCallback callback);
    // message.game_session_id is set to the open session's.
    void CreateMessage(MessageRequest message, SessionCallback callback);
    void UpdateSeen(int messageId, SessionCallback callback);

    // ---- starting games ----
    // A solo game of that category, then "GameScene". Needs a life unless the category is
    // "christmas"; without one the out-of-lives popup opens over `canvas` instead.
    void CreateSoloGame(std::string category_id, engine::Node* canvas);
    // A duel against `opponent` (a player id, or "RANDOM"), then "StartChallengeScene". `type` is
    // a GameType text. Without a life the out-of-lives popup opens over `p_canvas` instead.
    void StartMultiPlayerGame(std::string opponent, std::string type, engine::Node* p_canvas);
    // The analytics event of a created duel, by GameType; "profil" also closes the profile
    // screen that was open on top. Any other text does nothing.
    void afterSucces(const std::string& type);

    // A fresh bonus list for one game screen: "fifty" at 100, then "right_answer" at 400.
    static std::vector<Bonus> GetBonus();

    void awake() override;
    void onDestroy() override;
    bool isDuplicate() const { return duplicate_; }

private:
    // Reads the session of a successful reply; logs and returns false otherwise.
    bool takeSession(const engine::WebRequest& r, std::string_view path, orvanel::GameSession& out) const;
    // The signed-in player becomes the player of their own game, when the session has it.
    void adoptOwnPlayer() const;
    void openOutOfLives(engine::Node* canvas, const std::string& type, const std::string& opponent);
    bool hasLives() const;
    // The popups opened over another screen's canvas go with that screen.
    void forgetPopupsOf(const std::string& sceneName);

    bool duplicate_ = false;
    unsigned unloadListener_ = 0;
};

}  // namespace orvanel
