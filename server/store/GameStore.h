#pragma once
// Sessions, games, answers, the questions each player has seen, chat and event posts.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quizserver {

// An answer with the statistics of its question, as a game's review shows it.
struct ReviewedAnswer {
    AnswerRow answer;
    QuestionStat stat;
};

class GameStore {
public:
    virtual ~GameStore() = default;

    // Sessions and games
    virtual Id insertSession(const SessionRow& row) = 0;
    virtual void updateSession(const SessionRow& row) = 0;
    virtual std::optional<SessionRow> findSession(Id id) = 0;
    virtual Id insertGame(const GameRow& row) = 0;
    virtual void updateGame(const GameRow& row) = 0;
    // Writes what changed since `before`, the row as this transaction read it.
    virtual void updateGame(const GameRow& row, const GameRow& before) = 0;
    virtual std::optional<GameRow> findGame(Id id) = 0;
    virtual std::vector<GameRow> gamesOfSession(Id sessionId) = 0;
    // findSession and gamesOfSession, and findPlayer(player) when given, at once: an engine may
    // send them together.
    virtual SessionWithGames sessionWithGames(Id sessionId, std::optional<Id> player) = 0;
    // Solo games of the player in that category started at or after `since`.
    virtual int soloGamesSince(Id playerId, const std::string& category, Time since) = 0;
    // Duel sessions the player has not removed, most recent move first.
    virtual std::vector<Id> duelsOf(Id playerId) = 0;
    // Unfinished duels whose turn is a bot's and whose last move is at or before `before`.
    virtual std::vector<Id> duelsAwaitingBots(Time before) = 0;
    // Unfinished duels whose last move is at or before `before`.
    virtual std::vector<Id> duelsIdleSince(Time before) = 0;

    virtual Id insertAnswer(const AnswerRow& row) = 0;
    virtual std::vector<AnswerRow> answersOfGame(Id gameId) = 0;
    // The game's answers in order, each with its question's statistics, in one read.
    virtual std::vector<ReviewedAnswer> reviewedAnswersOfGame(Id gameId) = 0;

    // Questions: stable numeric ids for the bank's text ids, what each player has seen, stats.
    virtual Id questionNumber(const std::string& textId) = 0;
    virtual void markSeen(Id playerId, const std::string& category, Id questionId) = 0;
    // Marks the question seen; false when it already was.
    virtual bool markSeenIfNew(Id playerId, const std::string& category, Id questionId) = 0;
    virtual std::set<Id> seenIn(Id playerId, const std::string& category) = 0;
    virtual void clearSeen(Id playerId, const std::string& category) = 0;
    virtual void recordStat(Id questionId, bool right) = 0;

    // Chat
    virtual Id insertMessage(const MessageRow& row) = 0;
    virtual std::vector<MessageRow> messagesOf(Id sessionId) = 0;
    virtual std::optional<MessageRow> findMessage(Id id) = 0;
    virtual void markMessageSeen(Id id) = 0;

    // Event posts
    virtual void insertEvent(Id playerId, const std::string& kind, Time when) = 0;
    virtual int countEvents(Id playerId, const std::string& kind) = 0;
};

}  // namespace quizserver
