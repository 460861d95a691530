#pragma once
// Solo games and duels: creation, questions, judging answers, turns, pokes, expiry, and the
// session views both players see.
#include "server/core/PushHub.h"
#include "server/core/Views.h"

#include <string>
#include <utility>
#include <vector>

namespace quizserver {

class Store;
class Clock;
class Players;
class QuestionBank;
struct Config;

struct AnswerInput {
    Id gameId = 0;
    Id sessionId = 0;
    Id questionId = 0;
    std::string response;  // empty: the time ran out
    int duration = 0;      // whole seconds, as the client counted them
    std::vector<int> priceBonus;
};

namespace rules {
constexpr int kSoloQuestions = 10;
constexpr int kSoloMaxWrong = 3;
constexpr int kSoloSeconds = 100;
constexpr int kDuelTarget = 10;
constexpr Time kDuelLifetime = 48 * 3600;
constexpr Time kPokeInterval = 3600;
constexpr Time kRecentlyActive = 10 * 60;
constexpr int kFiftyPrice = 100;
constexpr int kRightAnswerPrice = 400;
constexpr int kCoinsPerRight = 10;
constexpr int kExpPerRight = 10;
constexpr int kDuelCoinsPerRight = 5;
constexpr int kDuelWinCoins = 50;
constexpr int kDuelWinExp = 50;
// After midnight the day's category changes; a game may still start in the one before for so long.
constexpr Time kDailyCategoryGrace = 3600;
}  // namespace rules

class Games {
public:
    Games(Store& store, const Clock& clock, const Config& config, Players& players, const QuestionBank& bank,
          PushHub& push);

    SessionView createSolo(Id player, const std::string& category, const std::string& lang);
    // opponent: a player identifier, or "RANDOM"
    SessionView createDuel(Id player, const std::string& opponent, const std::string& lang);
    QuestionView question(Id player, Id sessionId, const std::string& lang);
    SessionView answer(Id player, const AnswerInput& in, const std::string& lang);
    std::vector<SessionView> list(Id player, const std::string& lang);
    SessionView session(Id player, Id sessionId, const std::string& lang);
    void remove(Id player, Id sessionId);
    SessionView poke(Id player, Id sessionId, const std::string& pokedIdentifier, const std::string& lang);

    // Unfinished duels idle for 48 hours end: the player who had the turn loses. Returns how many.
    int expireIdleDuels();

    // For chat and the bots: the session with its games; 404 unknown, 403 when not a participant.
    std::pair<SessionRow, std::vector<GameRow>> requireParticipant(Id player, Id sessionId);
    SessionView view(Id viewer, Id sessionId, const std::string& lang);
    void notify(const std::vector<PushNote>& notes);

private:
    SessionView build(Id viewer, Id sessionId, const std::string& lang);  // view, inside its transaction
    Id pickOpponent(Id player);
    // Among the category's questions that have a text in `lang`.
    const struct BankQuestion* pickQuestion(Id player, const std::string& category, const std::string& lang);
    bool pokeAllowed(const SessionRow& s, const GameRow& g, Time now) const;
    void finishDuel(SessionRow& s, std::vector<GameRow>& games, Id winner, std::vector<PushNote>& notes);

    Store& store_;
    const Clock& clock_;
    const Config& config_;
    Players& players_;
    const QuestionBank& bank_;
    PushHub& push_;
};

}  // namespace quizserver
