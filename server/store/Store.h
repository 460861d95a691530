#pragma once
// What the rules need from storage. SQLite implements it; a PostgreSQL store can follow
// (several server processes would then share one database).
#include "server/store/Rows.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quizserver {

class Store {
public:
    virtual ~Store() = default;

    // Runs fn atomically; an exception rolls everything back and propagates.
    virtual void transaction(const std::function<void()>& fn) = 0;
    // Human-readable durability setting, printed by the benchmark.
    virtual std::string durability() = 0;

    // Players
    virtual Id insertPlayer(const PlayerRow& row) = 0;
    virtual void updatePlayer(const PlayerRow& row) = 0;
    virtual std::optional<PlayerRow> findPlayer(Id id) = 0;
    virtual int countPlayers() = 0;
    virtual void touchPlayer(Id id, Time when) = 0;
    // Humans active since `since`, excluding `except`.
    virtual std::vector<Id> activeHumans(Time since, Id except, int limit) = 0;
    virtual std::vector<Id> botIds() = 0;

    // Access tokens (hashed)
    virtual void addToken(const std::string& tokenHash, Id playerId, const std::string& kind) = 0;
    virtual std::optional<Id> playerForToken(const std::string& tokenHash) = 0;

    // Identities of the social-login stand-in (tokens hashed)
    virtual void insertIdentity(const IdentityRow& row, Time when) = 0;
    virtual std::optional<IdentityRow> findIdentity(const std::string& tokenHash) = 0;
    virtual void linkIdentity(const std::string& tokenHash, Id playerId) = 0;

    // Badges and blocks (filled by the social and progression rules)
    virtual std::vector<BadgeRow> badges(Id playerId) = 0;
    // Players this one follows, in the order they were followed.
    virtual std::vector<Id> friendsOf(Id playerId) = 0;
    // True when either player blocks the other.
    virtual bool blockedEitherWay(Id a, Id b) = 0;

    // Devices and the push channel
    virtual void upsertDevice(const DeviceRow& row) = 0;
    virtual std::vector<DeviceRow> devices(Id playerId) = 0;
    virtual void putPushRegistration(const std::string& appInstanceId, const std::string& tokenHash, Time when) = 0;
    virtual bool pushTokenKnown(const std::string& tokenHash) = 0;

    // Sessions and games
    virtual Id insertSession(const SessionRow& row) = 0;
    virtual void updateSession(const SessionRow& row) = 0;
    virtual std::optional<SessionRow> findSession(Id id) = 0;
    virtual Id insertGame(const GameRow& row) = 0;
    virtual void updateGame(const GameRow& row) = 0;
    virtual std::optional<GameRow> findGame(Id id) = 0;
    virtual std::vector<GameRow> gamesOfSession(Id sessionId) = 0;
    // Duel sessions the player has not removed, most recent move first.
    virtual std::vector<Id> duelsOf(Id playerId) = 0;
    // Unfinished duels whose turn is a bot's and whose last move is at or before `before`.
    virtual std::vector<Id> duelsAwaitingBots(Time before) = 0;
    // Unfinished duels whose last move is at or before `before`.
    virtual std::vector<Id> duelsIdleSince(Time before) = 0;

    virtual Id insertAnswer(const AnswerRow& row) = 0;
    virtual std::vector<AnswerRow> answersOfGame(Id gameId) = 0;

    // Questions: stable numeric ids for the bank's text ids, what each player has seen, stats.
    virtual Id questionNumber(const std::string& textId) = 0;
    virtual void markSeen(Id playerId, const std::string& category, Id questionId) = 0;
    virtual std::set<Id> seenIn(Id playerId, const std::string& category) = 0;
    virtual void clearSeen(Id playerId, const std::string& category) = 0;
    virtual void recordStat(Id questionId, bool right) = 0;
    virtual QuestionStat stat(Id questionId) = 0;

    // Chat
    virtual Id insertMessage(const MessageRow& row) = 0;
    virtual std::vector<MessageRow> messagesOf(Id sessionId) = 0;
    virtual std::optional<MessageRow> findMessage(Id id) = 0;
    virtual void markMessageSeen(Id id) = 0;

    // Event posts
    virtual void insertEvent(Id playerId, const std::string& kind, Time when) = 0;
    virtual int countEvents(Id playerId, const std::string& kind) = 0;
};

} // namespace quizserver
