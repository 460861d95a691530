/*
 * Defines the data that passes between the client and the game server as plain aggregates without
 * behaviour. Wire.cpp lists the fields of these structs and fills or writes them through member
 * pointers, so a field's C++ type decides which JSON type it accepts. Records nest by value: a
 * GameSession owns its Games and Messages, and a Game may own a Player, so copying one copies the
 * whole tree. Default member values matter, because they are what remains when a key is absent or
 * null.
 */
#pragma once

// The records exchanged with the game server, also used as the client's in-memory model.
// Plain fields only; the JSON key of each field is its name, in this order (see Wire.h).
// A record is replaced whole when a newer copy arrives.

#include "client/foundation/Text.h"

#include <optional>
#include <vector>

namespace orvanel {

// Values of Game::game_state, from the point of view of that game's participant.
struct GameStates {
    // Compare these with Game::game_state through Text's operator==, which looks at the
    // characters. A game_state without value equals none of them.
    static constexpr const char* WAITING_OPPONENT = "WAITING_OPPONENT";
    static constexpr const char* YOUR_TURN = "YOUR_TURN";
    static constexpr const char* FINISH = "FINISH";
};

// ---- player and reference records (server to client) ----

struct Badge {
    Text player_id;
    Text badge_id;
    bool seen = false;
    bool available = false;
    // A whole number here, while CategoriesPerformanceResponse::percent is a Text; the two are not
    // read from the same JSON type.
    int percent = 0;
};

// Renaming a field also renames its JSON key, so the spelling of each name is part of the
// protocol.
struct Player {
    Text identifier;
    Text email;
    Text name;
    Text picture;
    Text first_name;
    Text last_name;
    Text country_id;
    Text country_name;
    Text type;
    int coins = 0;
    int gems = 0;
    // Dates stay as the text received; reading checks that the value is a JSON string, not that it
    // is a date.
    Text next_lives_date;
    int lives = 0;
    int country_bonus = 0;
    int country_bonus_hebdo = 0;
    int next_level_percent = 0;
    int next_level_score = 0;
    int exp = 0;
    int level = 0;
    Text rank;
    Text country_rank;
    Text last_active;
    Text created_date;
    int games = 0;
    int win = 0;
    int loses = 0;
    bool remove_ads = false;
    bool availble_reward = false;
    // An absent key, a null and an empty array all leave this list empty.
    std::vector<Text> roles;
    std::vector<Badge> badges;
    int league_id = 0;
    int league_rank = 0;
    int league_exp = 0;
    int previous_league_rank = 0;
    int christmas_game_remaining = 0;
    Text next_christmas_game_date;
};

// Unknown keys are ignored on reading, so an object that carries badge_id but no id still reads as
// a BadgeId, with id left without value.
struct BadgeId {
    Text id;
};

struct Avatar {
    Text id;
    Text url;
};

struct LeagueInfo {
    Text end_date;
    int id = 0;
};

struct VersusResponse {
    int game = 0;
    int win = 0;
    int lost = 0;
};

struct CategoriesPerformanceResponse {
    Text category_id;
    // Must arrive as a JSON string: "45" is read, while the number 45 makes the whole reply
    // unreadable.
    Text percent;
};

struct Country {
    Text name;
    Text country_code;
    Text currency;
};

struct Language {
    Text name;
    Text code;
};

struct Category {
    Text id;
    Text name;
    Text end_daily_date;
};

struct CountryLoginResponse {
    Text continent;
    // Camel case unlike Country::country_code; keys are matched exactly, so the two spellings are
    // not interchangeable.
    Text countryCode;
    Text city;
};

// ---- game records (server to client) ----

struct QuestionReview {
    bool correct = false;
    int duration = 0;
    int percent = 0;
    Text question;
    // Text here but an int in Question and GameResultRequest, so matching the two needs a
    // conversion.
    Text question_id;
    Text response;
    bool reported = false;
};

struct Message {
    Text text;
    Text sender_id;
    Text receiver_id;
    Text date;
    int game_session_id = 0;
    int message_id = 0;
    bool seen = false;
};

struct Game {
    int identifier = 0;
    Text creation_date;
    Text game_state;
    int exp = 0;
    // Empty when the key is absent or null, so test it before use. An empty object still gives a
    // Player, with default fields.
    std::optional<Player> player;
    int target = 0;
    int country_bonus = 0;
    int score = 0;
    std::vector<QuestionReview> question_result_responses;
    int coins = 0;
    bool poke = false;
    int gems = 0;
};

struct GameSession {
    int session_id = 0;
    // Use has() to tell a missing date from an empty one.
    Text deleted_date;
    std::vector<Game> games;
    std::vector<Message> messages;
    bool chat_available = false;
};

struct Question {
    int question_id = 0;
    bool answered = false;
    Text category;
    Text correct_answer;
    Text difficulty;
    std::vector<Text> incorrect_answers;
    Text question;
    Text type;
    int points = 0;
    bool mandatory = false;
    Text country;
    int dislike = 0;
    int like = 0;
    Text picture;
};

struct Proposition {
    int questionId = 0;
    Text category_id;
    Text correct_answer;
    std::vector<Text> approvers;
    std::vector<Text> incorrect_answers;
    // One text, not a list, unlike approvers just above.
    Text countries;
    Text creator;
    Text difficulty;
    Text name;
    Text language;
    Text picture;
};

// ---- request records (client to server) ----

struct GuestRequest {
    Text avatar_id;
    Text country_id;
    Text firebase_token;
    Text name;
    Text email;
};

struct ChangeLoginTypeRequest {
    Text facebook_token;
};

struct CountryUpdateRequest {
    Text country_code;
};

struct DeviceRequest {
    Text device_type;
    Text firebase_id;
    Text language;
    Text os_version;
    Text app_version;
};

struct PictureUpdateRequest {
    Text picture;
};

struct UpdatePlayerProfilRequest {
    Text player_name;
    Text url_image;
};

struct FollowRequest {
    Text friend_id;
};

struct BlockedPlayerRequest {
    Text player_id;
    Text blocked_player_id;
};

struct ItemUsedRequest {
    Text identifier;
    int quantity = 0;
};

struct PurchaseRequest {
    Text identifier;
    int quantity = 0;
};

struct SpinRequest {
    int price_id = 0;
    int number = 0;
};

struct MultiplayerRequest {
    Text opponent_id;
};

struct SoloRequest {
    Text category;
};

struct GameRequest {
    // Leaving this or solo_request unset does not drop its key: the request then carries that
    // record with empty text inside.
    std::optional<MultiplayerRequest> multiplayer_request;
    std::optional<SoloRequest> solo_request;
    Text type;
};

struct GameResultRequest {
    // Written as [] when empty, never left out.
    std::vector<int> price_bonus;
    bool correct = false;
    int duration = 0;
    int game_id = 0;
    int session_id = 0;
    int question_id = 0;
    Text response;
};

struct MessageRequest {
    int game_session_id = 0;
    Text date;
    Text sender_id;
    Text receiver_id;
    Text text;
};

struct Answer {
    Text name;
};

struct PropositionRequest {
    int questionId = 0;
    Text category_id;
    // An object with a name key on the way out, while Proposition::correct_answer comes in as a
    // plain string.
    std::optional<Answer> correct_answer;
    std::vector<Answer> incorrect_answers;
    Text countries;
    Text name;
    Text language;
    Text picture;
};

// ---- client-side records (never sent) ----

struct Bonus {
    Text identifier;
    int price = 0;
};

}  // namespace orvanel
