#pragma once
// Rows of the social and progression rules: leagues, rewards, proposals and the tallies the
// badges and statistics are computed from.
#include "server/store/Rows.h"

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

} // namespace quizserver
