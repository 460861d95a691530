#pragma once
// Rankings, weekly leagues, badges, the wheel, the daily reward and reward credits.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quizserver {

class ProgressionStore {
public:
    virtual ~ProgressionStore() = default;

    // Badges and blocks (filled by the social and progression rules)
    virtual std::vector<BadgeRow> badges(Id playerId) = 0;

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
    // The player's league columns, whether the league exists, the answer mark and what came
    // after it before `before`, and the place those answers at `pointsPerRight` each give, in
    // one read; none for an unknown player.
    virtual std::optional<LeagueState> leagueState(Id player, Time before, int pointsPerRight) = 0;
    // The place the player would hold in the league with `exp` points: 1 + the members ahead
    // in the league's order (points descending, then id).
    virtual int leaguePlace(Id player, Id league, int exp) = 0;
    // Writes only the league columns of the player.
    virtual void setLeagueStanding(Id player, Id league, int exp, int rank) = 0;
    // As setLeagueStanding for a player known to be in the league already; nobody reads its count.
    virtual void setLeaguePoints(Id player, int exp, int rank) = 0;
    virtual void insertLeagueResult(const LeagueResultRow& row) = 0;

    // Badge progress and what it is computed from
    virtual void putBadge(Id player, const BadgeRow& row) = 0;
    // `videoKinds`: the reward credit kinds that stand for a watched video.
    virtual BadgeFacts badgeFacts(Id player, const std::vector<std::string>& videoKinds) = 0;
    // leagueState and badgeFacts at once (neither depends on the other): an engine may send
    // the two together.
    virtual SettleReads settleReads(Id player, Time before, int pointsPerRight,
                                    const std::vector<std::string>& videoKinds) = 0;
    virtual void putAnswerTally(Id player, const AnswerTallyRow& row) = 0;
    // As putAnswerTally, writing only the named categories' counts (the others are unchanged).
    virtual void putAnswerTally(Id player, const AnswerTallyRow& row, const std::set<std::string>& changed) = 0;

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
};

}  // namespace quizserver
