#pragma once
// The default store: one SQLite database in WAL mode. Calls are serialised on one connection;
// a transaction holds the connection for its whole run.
#include "server/store/Store.h"

#include <memory>
#include <mutex>

namespace quizserver {

class SqliteDatabase;

class SqliteStore : public Store {
public:
    enum class Sync { Normal, Full };
    explicit SqliteStore(const std::string& path, Sync sync = Sync::Normal);
    ~SqliteStore() override;

    int schemaVersion();

    void transaction(const std::function<void()>& fn) override;
    std::string durability() override;

    Id insertPlayer(const PlayerRow& row) override;
    void updatePlayer(const PlayerRow& row) override;
    std::optional<PlayerRow> findPlayer(Id id) override;
    int countPlayers() override;
    void touchPlayer(Id id, Time when) override;
    std::vector<Id> activeHumans(Time since, Id except, int limit) override;
    std::vector<Id> botIds() override;

    void addToken(const std::string& tokenHash, Id playerId, const std::string& kind) override;
    std::optional<Id> playerForToken(const std::string& tokenHash) override;

    void insertIdentity(const IdentityRow& row, Time when) override;
    std::optional<IdentityRow> findIdentity(const std::string& tokenHash) override;
    void linkIdentity(const std::string& tokenHash, Id playerId) override;

    std::vector<BadgeRow> badges(Id playerId) override;
    std::vector<Id> friendsOf(Id playerId) override;
    bool blockedEitherWay(Id a, Id b) override;

    void upsertDevice(const DeviceRow& row) override;
    std::vector<DeviceRow> devices(Id playerId) override;
    void putPushRegistration(const std::string& appInstanceId, const std::string& tokenHash, Time when) override;
    bool pushTokenKnown(const std::string& tokenHash) override;

    Id insertSession(const SessionRow& row) override;
    void updateSession(const SessionRow& row) override;
    std::optional<SessionRow> findSession(Id id) override;
    Id insertGame(const GameRow& row) override;
    void updateGame(const GameRow& row) override;
    std::optional<GameRow> findGame(Id id) override;
    std::vector<GameRow> gamesOfSession(Id sessionId) override;
    std::vector<Id> duelsOf(Id playerId) override;
    std::vector<Id> duelsAwaitingBots(Time before) override;
    std::vector<Id> duelsIdleSince(Time before) override;

    Id insertAnswer(const AnswerRow& row) override;
    std::vector<AnswerRow> answersOfGame(Id gameId) override;

    Id questionNumber(const std::string& textId) override;
    void markSeen(Id playerId, const std::string& category, Id questionId) override;
    std::set<Id> seenIn(Id playerId, const std::string& category) override;
    void clearSeen(Id playerId, const std::string& category) override;
    void recordStat(Id questionId, bool right) override;
    QuestionStat stat(Id questionId) override;

    Id insertMessage(const MessageRow& row) override;
    std::vector<MessageRow> messagesOf(Id sessionId) override;
    std::optional<MessageRow> findMessage(Id id) override;
    void markMessageSeen(Id id) override;

    void insertEvent(Id playerId, const std::string& kind, Time when) override;
    int countEvents(Id playerId, const std::string& kind) override;

protected:
    // For store extensions in further files: run with the connection held.
    SqliteDatabase& db() { return *db_; }
    std::recursive_mutex& mutex() { return mutex_; }

private:
    void migrate();

    std::unique_ptr<SqliteDatabase> db_;
    std::recursive_mutex mutex_;
    int depth_ = 0;
};

} // namespace quizserver
