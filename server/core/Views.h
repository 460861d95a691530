#pragma once
// What the rules hand to the routes; the routes write them as wire records.
#include "server/store/Rows.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

struct PlayerView {
    PlayerRow row;  // lives already settled
    bool self = false;
    std::optional<std::string> pictureUrl;
    std::optional<std::string> countryName;
    std::vector<std::string> roles;
    std::vector<BadgeRow> badges;
    int level = 1;
    int nextLevelPercent = 0;
    int nextLevelScore = 0;
    Time nextLivesDate = 0;
    // Places in the overall and the country leaderboards, from 1; the player's own record only.
    std::optional<int> rank;
    std::optional<int> countryRank;
    // Christmas games left today, and when more come (when none are left); own record only.
    int christmasRemaining = 0;
    std::optional<Time> nextChristmasGame;
};

struct ReviewView {
    bool correct = false;
    int duration = 0;
    int percent = 0;
    std::string question;
    std::string questionId;
    std::string response;
};

struct GameView {
    GameRow game;
    PlayerView player;
    bool poke = false;
    int target = 10;
    std::vector<ReviewView> reviews;
};

struct SessionView {
    SessionRow session;
    std::optional<Time> deletedDate;
    std::vector<GameView> games;
    std::vector<MessageRow> messages;
    bool chatAvailable = false;
};

struct QuestionView {
    Id number = 0;
    std::string category;
    std::string question;
    std::string correct;
    std::array<std::string, 3> incorrect;
    std::string difficulty;
    std::optional<std::string> pictureUrl;
};

inline std::string playerIdentifier(Id id) { return std::to_string(id); }

}  // namespace quizserver
