/*
 * Declares an abstract store whose operations cover players, games, social links, progression and
 * proposals, and leaves a derived engine two hooks, acquire and release, plus a Dialect of SQL
 * phrases handed to the constructor. Code that needs a connection creates a Conn, which acquires
 * one when it is built and releases it when its scope ends, on a normal return and on an exception
 * alike. The only state kept here is the Dialect; connections and transactions belong to the
 * engine.
 */
#pragma once
// The store written once in SQL that SQLite and PostgreSQL both speak; an engine supplies
// connections, transactions, migrations and the few phrases that differ.
#include "server/store/Sql.h"
#include "server/store/Store.h"

namespace quizserver {

class SqlStore : public Store {
public:
    // PlayerStore, in SqlPlayerStore.cpp
    Id insertPlayer(const PlayerRow& row) override;
    void updatePlayer(const PlayerRow& row) override;
    // Both rows have the same type, so swapped arguments still compile: the new values come first
    // and the earlier ones second.
    void updatePlayer(const PlayerRow& row, const PlayerRow& before) override;
    std::optional<PlayerRow> findPlayer(Id id) override;
    int countPlayers() override;
    // An absent country is passed as nullopt, which the type keeps apart from an empty string.
    SelfCounts selfCounts(Id id, int exp, const std::optional<std::string>& country, const std::string& category,
                          Time since) override;
    void touchPlayer(Id id, Time when) override;
    std::vector<Id> activeHumans(Time since, Id except, int limit) override;
    std::vector<Id> botIds() override;
    void addToken(const std::string& tokenHash, Id playerId, const std::string& kind) override;
    std::optional<Id> playerForToken(const std::string& tokenHash) override;
    void insertIdentity(const IdentityRow& row, Time when) override;
    std::optional<IdentityRow> findIdentity(const std::string& tokenHash) override;
    void linkIdentity(const std::string& tokenHash, Id playerId) override;
    std::optional<IdentityRow> linkedIdentityNamed(const std::string& name) override;
    void grantAdministrator(Id playerId, Time when) override;
    bool isAdministrator(Id playerId) override;
    void upsertDevice(const DeviceRow& row) override;
    std::vector<DeviceRow> devices(Id playerId) override;
    void keepNewestDevices(Id playerId, int count) override;
    void putPushRegistration(const std::string& appInstanceHash, const std::string& tokenHash, Time when) override;
    bool pushTokenKnown(const std::string& tokenHash) override;

    // GameStore, in SqlGameStore.cpp
    Id insertSession(const SessionRow& row) override;
    void updateSession(const SessionRow& row) override;
    std::optional<SessionRow> findSession(Id id) override;
    Id insertGame(const GameRow& row) override;
    void updateGame(const GameRow& row) override;
    // Argument order as in the two-row updatePlayer: the new row first, then the earlier one.
    void updateGame(const GameRow& row, const GameRow& before) override;
    std::optional<GameRow> findGame(Id id) override;
    std::vector<GameRow> gamesOfSession(Id sessionId) override;
    SessionWithGames sessionWithGames(Id sessionId, std::optional<Id> player) override;
    int soloGamesSince(Id playerId, const std::string& category, Time since) override;
    std::vector<Id> duelsOf(Id playerId) override;
    std::vector<Id> duelsAwaitingBots(Time before) override;
    std::vector<Id> duelsIdleSince(Time before) override;
    Id insertAnswer(const AnswerRow& row) override;
    std::vector<AnswerRow> answersOfGame(Id gameId) override;
    std::vector<ReviewedAnswer> reviewedAnswersOfGame(Id gameId) override;
    Id questionNumber(const std::string& textId) override;
    void markSeen(Id playerId, const std::string& category, Id questionId) override;
    bool markSeenIfNew(Id playerId, const std::string& category, Id questionId) override;
    std::set<Id> seenIn(Id playerId, const std::string& category) override;
    void clearSeen(Id playerId, const std::string& category) override;
    void recordStat(Id questionId, bool right) override;
    Id insertMessage(const MessageRow& row) override;
    std::vector<MessageRow> messagesOf(Id sessionId) override;
    std::optional<MessageRow> findMessage(Id id) override;
    void markMessageSeen(Id id) override;
    void insertEvent(Id playerId, const std::string& kind, Time when) override;
    int countEvents(Id playerId, const std::string& kind) override;

    // SocialStore, in SqlSocialStore.cpp
    std::vector<Id> friendsOf(Id playerId) override;
    bool blockedEitherWay(Id a, Id b) override;
    bool addFollow(Id player, Id friendId, Time when) override;
    void removeFollow(Id player, Id friendId) override;
    int followedEver(Id player) override;
    void addBlock(Id player, Id blocked, Time when) override;
    void removeBlock(Id player, Id blocked) override;
    std::vector<Id> blockedBy(Id player) override;
    // The patterns arrive as finished LIKE patterns, so wildcards and the escaping of literal ones
    // are settled before the call.
    std::vector<Id> searchPlayers(const std::vector<std::string>& likePatterns, Id caller, int limit) override;

    // ProgressionStore, in SqlProgressionStore.cpp
    std::vector<BadgeRow> badges(Id playerId) override;
    std::vector<Id> topByExp(int limit) override;
    std::vector<PlayerQuestionCount> rightAnswersSince(Time since) override;
    std::vector<Id> bestInCategory(const std::string& category, int limit) override;
    std::vector<QuestionTally> answerTally(Id player) override;
    VersusTally versus(Id a, Id b) override;
    std::optional<Time> leagueWeek() override;
    void setLeagueWeek(Time start) override;
    Id insertLeague(Time when) override;
    bool leagueExists(Id league) override;
    std::vector<std::pair<Id, int>> leagueSizes() override;
    std::vector<Id> leagueMembers(Id league) override;
    std::optional<Id> leagueAnswerMark(Id player) override;
    void setLeagueAnswerMark(Id player, Id mark) override;
    Id lastAnswerId() override;
    // The int comes first in this pair, while leagueSizes puts the Id first. Number types convert
    // silently, so unpack each with care.
    std::pair<int, Id> answersAfter(Id player, Id mark, Time before) override;
    std::vector<DuelOutcome> uncountedDuels(Id player, Time before) override;
    void countDuel(Id player, Id sessionId) override;
    void countAllFinishedDuels(Id player) override;
    std::optional<LeagueState> leagueState(Id player, Time before, int pointsPerRight) override;
    int leaguePlace(Id player, Id league, int exp) override;
    void setLeagueStanding(Id player, Id league, int exp, int rank) override;
    void setLeaguePoints(Id player, int exp, int rank) override;
    void insertLeagueResult(const LeagueResultRow& row) override;
    void putBadge(Id player, const BadgeRow& row) override;
    BadgeFacts badgeFacts(Id player, const std::vector<std::string>& videoKinds) override;
    SettleReads settleReads(Id player, Time before, int pointsPerRight,
                            const std::vector<std::string>& videoKinds) override;
    void putAnswerTally(Id player, const AnswerTallyRow& row) override;
    void putAnswerTally(Id player, const AnswerTallyRow& row, const std::set<std::string>& changed) override;
    void insertSpin(Id player, const std::string& prize, Time when) override;
    int spinsSince(Id player, Time since) override;
    std::optional<DailyClaimRow> dailyClaim(Id player, long long day) override;
    void putDailyClaim(const DailyClaimRow& row) override;
    std::vector<long long> claimDays(Id player) override;
    void insertCredit(Id player, const std::string& kind, int quantity, Time when) override;
    int creditsSince(Id player, const std::string& kind, Time since) override;
    void setAvailableReward(Id player, bool available) override;

    // ProposalStore, in SqlProposalStore.cpp
    Id insertProposal(const ProposalRow& row) override;
    void updateProposal(const ProposalRow& row) override;
    std::optional<ProposalRow> findProposal(Id id) override;
    std::vector<ProposalRow> pendingProposals() override;
    int countPendingProposalsBy(Id creatorId) override;
    std::vector<ProposalRow> approvedProposals() override;

protected:
    // The few phrases the engines spell differently.
    struct Dialect {
        // These are bare pointers and copying a Dialect copies no text, so the strings must
        // outlive the store; string literals do. In SQLite a CROSS JOIN has this effect on the
        // planner, a meaning standard SQL does not give it.
        const char* forcedJoin;      // a join whose left side the planner must read first
        // Needed because a plain LIKE folds ASCII case by default in SQLite but respects case in
        // PostgreSQL.
        const char* caseFoldedLike;  // LIKE folding ASCII case
        // Holds one placeholder of its own, so a statement that includes this phrase must count it
        // when numbering its bound values.
        const char* nameIsNoCase;    // "name = ?", ASCII case folded
    };
    // Protected, so only an engine class can pass the phrases. The three fields share one type,
    // and a list written in the wrong order compiles without complaint.
    explicit SqlStore(Dialect dialect) : dialect_(dialect) {}

    // The connection a call runs on: the running transaction's, or one of the engine's.
    virtual SqlConnection& acquire() = 0;
    // Must not throw, because ~Conn calls it, possibly while another exception unwinds the stack,
    // and a second one would end the program. It is called for a running transaction's connection
    // as well, so an override has to tell that case from an engine connection that is done with.
    virtual void release(SqlConnection& connection) noexcept = 0;

    // Scope guard that pairs each acquire with one release. Two guards alive in nested scopes make
    // two acquires before the first release, and the inner one is released first. It holds
    // references only, so it must not outlive its store.
    class Conn {
    public:
        // If acquire throws, no Conn exists and its destructor does not run, so release is not
        // called for a connection that was never handed over.
        explicit Conn(SqlStore& store) : store_(store), c_(store.acquire()) {}
        ~Conn() { store_.release(c_); }
        // A copy would release the same connection twice. Deleting the copy operations also leaves
        // the class without a move.
        Conn(const Conn&) = delete;
        Conn& operator=(const Conn&) = delete;
        // The pointer is good only while the guard lives; after release the connection is the
        // engine's again, so do not keep it past the scope.
        SqlConnection* operator->() { return &c_; }
        SqlConnection& operator*() { return c_; }

    private:
        SqlStore& store_;
        SqlConnection& c_;
    };

    // Engines and SQL-building code read the phrases through this, since the field is private. The
    // reference stays valid as long as the store does.
    const Dialect& dialect() const { return dialect_; }

private:
    // Set by the constructor, and this class offers no way to change it, so SQL built from these
    // phrases comes out the same on each call.
    Dialect dialect_;
};

}  // namespace quizserver
