#pragma once
// Plain rows the store keeps; the core turns them into wire records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

using Id = std::int64_t;
using Time = std::int64_t;  // seconds since the Unix epoch, UTC

struct PlayerRow {
    Id id = 0;
    std::string type = "guest";  // "guest", "facebook" or "bot"
    std::string name;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> email;
    std::string avatar;                  // file name under the avatar root; empty: none
    std::optional<std::string> country;  // lower-case code or "global"
    std::string socialName;              // name of the linked social identity (administrator roles)
    int coins = 0;
    int gems = 0;
    int lives = 5;
    Time livesAnchor = 0;  // start of the running refill period while lives < max
    int exp = 0;
    int games = 0;
    int win = 0;
    int loses = 0;
    bool removeAds = false;
    bool availableReward = false;
    int botLevel = 0;  // level used for bot accuracy; 0 for humans
    int leagueId = 0;
    int leagueRank = 0;
    int leagueExp = 0;
    int previousLeagueRank = 0;
    int countryBonus = 0;
    int countryBonusHebdo = 0;
    Time lastActive = 0;
    Time created = 0;

    bool isBot() const { return type == "bot"; }
};

struct IdentityRow {
    std::string tokenHash;
    std::string name;
    std::string email;
    std::optional<Id> playerId;
    std::string keyHash;  // set for identities the operator made: the hash of their sign-in key
};

// What the player's own record counts beside its row, read in one go.
struct SelfCounts {
    bool administrator = false;
    int ahead = 0;           // players before this one in the overall leaderboard
    int aheadInCountry = 0;  // the same among the player's country (0 without one)
    int soloGames = 0;       // solo games in the category asked for, created since the time asked for
};

struct BadgeRow {
    std::string badgeId;
    bool seen = false;
    bool available = false;
    int percent = 0;
};

struct SessionRow {
    Id id = 0;
    std::string type;      // "SOLO" or "MULTIPLAYER"
    std::string category;  // solo: the category; duel: empty (mixed)
    Time created = 0;
    Time lastMove = 0;
    bool finished = false;
    std::optional<Id> winner;
};

struct GameRow {
    Id id = 0;
    Id sessionId = 0;
    Id playerId = 0;
    std::string state;  // "YOUR_TURN", "WAITING_OPPONENT", "FINISH"
    int score = 0;
    int exp = 0;
    int coins = 0;
    int gems = 0;
    int wrong = 0;
    int answered = 0;
    int timeUsed = 0;
    int bonusUses = 0;
    bool removed = false;
    std::optional<Time> lastPoke;
    std::optional<Id> pendingQuestion;
    std::string pendingLang;
    Time pendingSince = 0;
    Time created = 0;
};

// A session with its games (and a player's row when asked for), read at once.
struct SessionWithGames {
    std::optional<SessionRow> session;
    std::vector<GameRow> games;  // by id
    std::optional<PlayerRow> player;
};

struct AnswerRow {
    Id id = 0;
    Id gameId = 0;
    Id questionId = 0;
    bool correct = false;
    int duration = 0;
    std::string response;
    std::string lang;
    Time created = 0;
};

struct MessageRow {
    Id id = 0;
    Id sessionId = 0;
    Id senderId = 0;
    Id receiverId = 0;
    std::string text;
    Time date = 0;
    bool seen = false;
};

struct DeviceRow {
    Id playerId = 0;
    std::string pushTokenHash;
    std::string deviceType;
    std::string language;
    std::string osVersion;
    std::string appVersion;
    Time updated = 0;
};

struct QuestionStat {
    int asked = 0;
    int right = 0;
};

}  // namespace quizserver
