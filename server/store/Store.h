#pragma once
// What the rules need from storage. SQLite implements it; a PostgreSQL store can follow
// (several server processes would then share one database).
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
    // Players ahead of one with `exp` and `id` in the overall leaderboard order (exp
    // descending, then id), among all players or those of `country`.
    virtual int playersAhead(Id id, int exp) = 0;
    virtual int playersAheadIn(const std::string& country, Id id, int exp) = 0;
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
    // An identity of this name (ASCII case folded) linked to an account, if any.
    virtual std::optional<IdentityRow> linkedIdentityNamed(const std::string& name) = 0;

    // Administrators, granted by the operator
    virtual void grantAdministrator(Id playerId, Time when) = 0;
    virtual bool isAdministrator(Id playerId) = 0;

    // Badges and blocks (filled by the social and progression rules)
    virtual std::vector<BadgeRow> badges(Id playerId) = 0;
    // Players this one follows, in the order they were followed.
    virtual std::vector<Id> friendsOf(Id playerId) = 0;
    // True when either player blocks the other.
    virtual bool blockedEitherWay(Id a, Id b) = 0;

    // Devices and the push channel
    virtual void upsertDevice(const DeviceRow& row) = 0;
    virtual std::vector<DeviceRow> devices(Id playerId) = 0;
    // Drops all but the `count` most recently updated devices of the player.
    virtual void keepNewestDevices(Id playerId, int count) = 0;
    // The app-instance id is a guest's bearer token: stored hashed, as the push token is.
    virtual void putPushRegistration(const std::string& appInstanceHash, const std::string& tokenHash, Time when) = 0;
    virtual bool pushTokenKnown(const std::string& tokenHash) = 0;

    // Sessions and games
    virtual Id insertSession(const SessionRow& row) = 0;
    virtual void updateSession(const SessionRow& row) = 0;
    virtual std::optional<SessionRow> findSession(Id id) = 0;
    virtual Id insertGame(const GameRow& row) = 0;
    virtual void updateGame(const GameRow& row) = 0;
    virtual std::optional<GameRow> findGame(Id id) = 0;
    virtual std::vector<GameRow> gamesOfSession(Id sessionId) = 0;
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

    // Grows with every row written through this store; lets a caller skip recomputing what
    // no write could have changed. A store shared by several processes returns a new value
    // on every call.
    virtual std::int64_t writeCount() = 0;

    // Follows and blocks
    // False when the follow already existed.
    virtual bool addFollow(Id player, Id friendId, Time when) = 0;
    virtual void removeFollow(Id player, Id friendId) = 0;
    // Distinct players this one ever followed (unfollowing does not take it back).
    virtual int followedEver(Id player) = 0;
    virtual void addBlock(Id player, Id blocked, Time when) = 0;
    virtual void removeBlock(Id player, Id blocked) = 0;
    // Players this one blocks, in the order they were blocked.
    virtual std::vector<Id> blockedBy(Id player) = 0;
    // Players whose name matches one of the LIKE patterns (escape character backslash), by name;
    // never `caller` nor a player who blocks `caller`.
    virtual std::vector<Id> searchPlayers(const std::vector<std::string>& likePatterns, Id caller, int limit) = 0;

    // Rankings and statistics
    virtual std::vector<Id> topByExp(int limit) = 0;
    // Right answers dated at or after `since`, per player and question.
    virtual std::vector<PlayerQuestionCount> rightAnswersSince(Time since) = 0;
    // Players with the most right answers in the category, from the badge tallies.
    virtual std::vector<Id> bestInCategory(const std::string& category, int limit) = 0;
    // The player's answers per question, every game.
    virtual std::vector<QuestionTally> answerTally(Id player) = 0;
    // Finished duels between a and b.
    virtual VersusTally versus(Id a, Id b) = 0;

    // Weekly leagues
    virtual std::optional<Time> leagueWeek() = 0;  // start of the running week
    virtual void setLeagueWeek(Time start) = 0;
    virtual Id insertLeague(Time when) = 0;
    virtual bool leagueExists(Id league) = 0;
    // Every league with its member count, by id.
    virtual std::vector<std::pair<Id, int>> leagueSizes() = 0;
    virtual std::vector<Id> leagueMembers(Id league) = 0;
    // Answers counted for the league so far: every answer of the player up to this id.
    virtual std::optional<Id> leagueAnswerMark(Id player) = 0;
    virtual void setLeagueAnswerMark(Id player, Id mark) = 0;
    virtual Id lastAnswerId() = 0;
    // The player's answers above `mark` dated before `before`: how many were right, and the
    // highest id among them (`mark` when none).
    virtual std::pair<int, Id> answersAfter(Id player, Id mark, Time before) = 0;
    // Finished duels of the player not yet counted for the league, last move before `before`.
    virtual std::vector<DuelOutcome> uncountedDuels(Id player, Time before) = 0;
    virtual void countDuel(Id player, Id sessionId) = 0;
    virtual void countAllFinishedDuels(Id player) = 0;
    // Writes only the league columns of the player.
    virtual void setLeagueStanding(Id player, Id league, int exp, int rank) = 0;
    virtual void insertLeagueResult(const LeagueResultRow& row) = 0;

    // Badge progress and what it is computed from
    virtual void putBadge(Id player, const BadgeRow& row) = 0;
    // `videoKinds`: the reward credit kinds that stand for a watched video.
    virtual BadgeCounters badgeCounters(Id player, const std::vector<std::string>& videoKinds) = 0;
    // Outcome of each finished duel of the player (true: won), oldest first.
    virtual std::vector<bool> duelResults(Id player) = 0;
    virtual AnswerTallyRow answerTallyOf(Id player) = 0;  // empty when none is kept yet
    virtual void putAnswerTally(Id player, const AnswerTallyRow& row) = 0;
    // The player's answers with an id above `mark`, oldest first.
    virtual std::vector<PlayerAnswer> answersOfPlayerAfter(Id player, Id mark) = 0;

    // Wheel, daily reward and reward credits
    virtual void insertSpin(Id player, const std::string& prize, Time when) = 0;
    virtual int spinsSince(Id player, Time since) = 0;
    virtual std::optional<DailyClaimRow> dailyClaim(Id player, long long day) = 0;
    virtual void putDailyClaim(const DailyClaimRow& row) = 0;
    virtual std::vector<long long> claimDays(Id player) = 0;  // ascending
    virtual void insertCredit(Id player, const std::string& kind, int quantity, Time when) = 0;
    virtual int creditsSince(Id player, const std::string& kind, Time since) = 0;
    // Writes only the daily reward flag of the player.
    virtual void setAvailableReward(Id player, bool available) = 0;

    // Proposed questions
    virtual Id insertProposal(const ProposalRow& row) = 0;
    virtual void updateProposal(const ProposalRow& row) = 0;
    virtual std::optional<ProposalRow> findProposal(Id id) = 0;
    virtual std::vector<ProposalRow> pendingProposals() = 0;
    virtual int countPendingProposalsBy(Id creatorId) = 0;
    virtual std::vector<ProposalRow> approvedProposals() = 0;  // by id
};

} // namespace quizserver
