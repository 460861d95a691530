#pragma once
// Rows of the social and progression rules: leagues, rewards, proposals and the tallies the
// badges and statistics are computed from.
#include "server/store/Rows.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

// One question's answers by one player.
struct QuestionTally {
    Id questionId = 0;
    int asked = 0;
    int right = 0;
};

// Right answers of one player to one question since some time.
struct PlayerQuestionCount {
    Id playerId = 0;
    Id questionId = 0;
    int right = 0;
};

// What the badges count from the player's answers, kept up to date answer by answer.
struct AnswerTallyRow {
    Id mark = 0;  // every answer of the player up to this id is counted
    int right = 0;
    int bestTurnRun = 0;                 // most right answers in one duel turn
    std::map<std::string, int> rightIn;  // by category
};

// One answer of a player, with what the tallies need to know about it.
struct PlayerAnswer {
    Id id = 0;
    Id gameId = 0;
    Id questionId = 0;
    bool correct = false;
    bool duel = false;
};

// A player's league columns, read together with what settling them needs.
struct LeagueState {
    Id league = 0;
    bool leagueExists = false;
    int exp = 0;
    int rank = 0;
    int previousRank = 0;
    int coins = 0;
    std::optional<Id> answerMark;  // none while the player has no mark
    // The player's answers above the mark dated before the cut-off: how many were right, and
    // the highest id among them (the mark when none).
    int rightAfterMark = 0;
    Id lastAfterMark = 0;
    bool uncountedDuels = false;  // a finished duel before the cut-off is not counted yet
    // The place in the league with the points of those right answers (as leaguePlace counts it);
    // the duels not counted yet are not in it.
    int placeAfterAnswers = 0;
};

struct VersusTally {
    int games = 0;  // finished duels between the two
    int won = 0;    // won by the first player
    int lost = 0;   // won by the second player
};

struct SoloTally {
    int finished = 0;
    int perfect = 0;    // ten right answers
    int christmas = 0;  // finished in the "christmas" category
};

// The player's counts behind most badges, read in one go.
struct BadgeCounters {
    SoloTally solo;
    int followed = 0;  // players ever followed
    int podiums = 0;   // weeks finished on a paid place
    int spins = 0;
    int messages = 0;  // chat messages sent
    int bonuses = 0;   // bonuses used in games
    int videos = 0;    // reward credits that stand for a watched video
    int approved = 0;  // proposals approved
};

// Everything the badges are computed from, read in one statement.
struct BadgeFacts {
    BadgeCounters counters;
    AnswerTallyRow tally;               // empty when none is kept yet
    std::vector<PlayerAnswer> fresh;    // the player's answers above the tally's mark, oldest first
    std::vector<bool> duelResults;      // each finished duel (true: won), oldest first
    std::vector<long long> claimDays;   // the days the daily reward was claimed, ascending
    std::vector<BadgeRow> badges;       // as `badges(player)` reads them
};

// What settling a player's record reads first: its league state and its badge facts.
struct SettleReads {
    std::optional<LeagueState> league;
    BadgeFacts badges;
};

// A finished duel not yet counted for the league.
struct DuelOutcome {
    Id sessionId = 0;
    bool won = false;
};

struct LeagueResultRow {
    Id playerId = 0;
    Time weekStart = 0;
    Id leagueId = 0;
    int rank = 0;
    int exp = 0;
    int reward = 0;
};

struct DailyClaimRow {
    Id playerId = 0;
    long long day = 0;  // UTC day number
    int credits = 0;    // 200-coin credits made within this claim
    Time claimed = 0;
};

struct ProposalRow {
    Id id = 0;
    Id creatorId = 0;
    std::string category;
    std::string correct;
    std::vector<std::string> wrong;  // three
    std::string countries;           // codes joined with ";"
    std::string name;                // the statement
    std::string language;            // "fr" or "en"
    std::string picture;             // file name under the proposals picture root; empty: none
    std::string status = "pending";  // "pending", "approved", "rejected"
    Time created = 0;
};

}  // namespace quizserver
