/*
 * Compares JSON values with a table of record shapes and returns the first mismatch as text, or an
 * empty string when all fits. Each type is a short string code, and check walks value and code
 * together, calling itself for list elements and record fields. The path grows on the way down, so
 * a message can name a spot such as "Player.badges[2].percent". Records are closed: a missing key
 * and an undeclared one both count as problems. The two public functions only choose the starting
 * code and path.
 */
#include "tests/server/Contract.h"

#include <cctype>
#include <map>
#include <vector>

namespace quizserver::test {

namespace {

// Type codes: "text", "text?" (text or null), "int", "bool", "date", "date?", "[text]", "[int]",
// "Record" (nested record), "[Record]".
using Schema = std::vector<std::pair<std::string, std::string>>;

// Built on the first call and only read afterwards, so the returned reference stays good for the
// whole run. Keys are compared letter by letter with the JSON, so a spelling here is part of the
// contract. A field may name another record, as GameSession leads to Game and Game to Player; such
// names are looked up only when a value is checked against them.
const std::map<std::string, Schema>& schemas() {
    static const std::map<std::string, Schema> s = {
        {"Player",
         {{"identifier", "text"},
          {"email", "text?"},
          {"name", "text"},
          {"picture", "text?"},
          {"first_name", "text"},
          {"last_name", "text?"},
          {"country_id", "text?"},
          {"country_name", "text?"},
          {"type", "text"},
          {"coins", "int"},
          {"gems", "int"},
          {"next_lives_date", "date"},
          {"lives", "int"},
          {"country_bonus", "int"},
          {"country_bonus_hebdo", "int"},
          {"next_level_percent", "int"},
          {"next_level_score", "int"},
          {"exp", "int"},
          {"level", "int"},
          {"rank", "text?"},
          {"country_rank", "text?"},
          {"last_active", "date"},
          {"created_date", "date"},
          {"games", "int"},
          {"win", "int"},
          {"loses", "int"},
          {"remove_ads", "bool"},
          {"availble_reward", "bool"},
          {"roles", "[text]"},
          {"badges", "[Badge]"},
          {"league_id", "int"},
          {"league_rank", "int"},
          {"league_exp", "int"},
          {"previous_league_rank", "int"},
          {"christmas_game_remaining", "int"},
          {"next_christmas_game_date", "date?"}}},
        {"Badge",
         {{"player_id", "text"}, {"badge_id", "text"}, {"seen", "bool"}, {"available", "bool"}, {"percent", "int"}}},
        {"GameSession",
         {{"session_id", "int"},
          {"deleted_date", "date?"},
          {"games", "[Game]"},
          {"messages", "[Message]"},
          {"chat_available", "bool"}}},
        {"Game",
         {{"identifier", "int"},
          {"creation_date", "date"},
          {"game_state", "text"},
          {"exp", "int"},
          {"player", "Player"},
          {"target", "int"},
          {"country_bonus", "int"},
          {"score", "int"},
          {"question_result_responses", "[QuestionReview]"},
          {"coins", "int"},
          {"poke", "bool"},
          {"gems", "int"}}},
        {"QuestionReview",
         {{"correct", "bool"},
          {"duration", "int"},
          {"percent", "int"},
          {"question", "text"},
          {"question_id", "text"},
          {"response", "text"},
          {"reported", "bool"}}},
        {"Question",
         {{"question_id", "int"},
          {"answered", "bool"},
          {"category", "text"},
          {"correct_answer", "text"},
          {"difficulty", "text"},
          {"incorrect_answers", "[text]"},
          {"question", "text"},
          {"type", "text"},
          {"points", "int"},
          {"mandatory", "bool"},
          {"country", "text?"},
          {"dislike", "int"},
          {"like", "int"},
          {"picture", "text?"}}},
        {"Message",
         {{"text", "text"},
          {"sender_id", "text"},
          {"receiver_id", "text"},
          {"date", "date"},
          {"game_session_id", "int"},
          {"message_id", "int"},
          {"seen", "bool"}}},
        {"Country", {{"name", "text"}, {"country_code", "text"}, {"currency", "text?"}}},
        {"Language", {{"name", "text"}, {"code", "text"}}},
        {"Category", {{"id", "text"}, {"name", "text"}, {"end_daily_date", "date?"}}},
        {"Avatar", {{"id", "text"}, {"url", "text"}}},
        {"CountryLoginResponse", {{"continent", "text?"}, {"countryCode", "text?"}, {"city", "text?"}}},
        {"BadgeId", {{"id", "text"}}},
        {"LeagueInfo", {{"end_date", "date"}, {"id", "int"}}},
        {"VersusResponse", {{"game", "int"}, {"win", "int"}, {"lost", "int"}}},
        {"CategoriesPerformanceResponse", {{"category_id", "text"}, {"percent", "text"}}},
        {"Proposition",
         {{"questionId", "int"},
          {"category_id", "text"},
          {"correct_answer", "text"},
          {"approvers", "[text]"},
          {"incorrect_answers", "[text]"},
          {"countries", "text"},
          {"creator", "text"},
          {"difficulty", "text"},
          {"name", "text"},
          {"language", "text"},
          {"picture", "text"}}},
    };
    return s;
}

// "2026-12-23T05:30:00Z"
bool isDate(const nlohmann::json& v) {
    // Must come before the get, which throws when the value is not a string.
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    // A 'd' stands for one digit and every other character for itself. Only the form is compared:
    // fractional seconds or an offset such as "+00:00" fail, while a month of 99 passes.
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    // Equal lengths let the loop index both strings with the same i.
    if (s.size() != shape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
    return true;
}

// Both ends of the range are accepted, so 2147483647 passes and 2147483648 does not. A number
// written as 5.0 is parsed as floating point and is refused, whole or not.
bool isInt32(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    const auto i = v.get<long long>();
    return i >= -2147483648LL && i <= 2147483647LL;
}

std::string check(const nlohmann::json& v, const std::string& type, const std::string& path) {
    // The value is cut to 80 characters, so a large record in the wrong place does not flood the
    // message.
    auto bad = [&](const char* what) { return path + ": expected " + what + ", got " + v.dump().substr(0, 80); };
    if (type == "text") return v.is_string() ? "" : bad("text");
    if (type == "text?") return v.is_string() || v.is_null() ? "" : bad("text or null");
    if (type == "int") return isInt32(v) ? "" : bad("a 32-bit integer");
    if (type == "bool") return v.is_boolean() ? "" : bad("a boolean");
    if (type == "date") return isDate(v) ? "" : bad("an ISO 8601 UTC date");
    if (type == "date?") return v.is_null() || isDate(v) ? "" : bad("an ISO 8601 UTC date or null");
    if (type.front() == '[') {
        if (!v.is_array()) return bad("a list");
        // Drops the two brackets: "[Badge]" has 7 characters, so 5 are taken from index 1, giving
        // "Badge". An empty list passes whatever its inner type.
        const std::string inner = type.substr(1, type.size() - 2);
        for (size_t i = 0; i < v.size(); ++i)
            if (auto p = check(v[i], inner, path + "[" + std::to_string(i) + "]"); !p.empty()) return p;
        return "";
    }
    // Any code not handled above is taken as a record name. The lookup comes before the look at
    // the value, so a misspelt name in the table is reported as such and not as a bad value.
    const auto it = schemas().find(type);
    if (it == schemas().end()) return path + ": unknown record " + type;
    if (!v.is_object()) return bad("an object");
    for (const auto& [key, t] : it->second) {
        // A "?" in the code allows null but not absence: the key must be there even for optional
        // fields. Fields are tried in table order, which decides the problem reported first.
        if (!v.contains(key)) return path + ": missing key " + key;
        if (auto p = check(v.at(key), t, path + "." + key); !p.empty()) return p;
    }
    // The reverse pass: every declared key is known to be present and valid here, so only extras
    // remain to be found. An added "age" in a Player gives "Player: undeclared key age".
    for (const auto& [key, _] : v.items()) {
        bool declared = false;
        for (const auto& [k, t] : it->second) declared = declared || k == key;
        if (!declared) return path + ": undeclared key " + key;
    }
    return "";
}

}  // namespace

// The record name serves as both the type code and the start of the path.
std::string contractProblem(const nlohmann::json& value, const std::string& name) { return check(value, name, name); }
// Wraps the name into a list code and uses a plural as the path. For "Badge", a wrong flag in the
// third element is reported under "Badges[2].seen".
std::string listProblem(const nlohmann::json& value, const std::string& name) {
    return check(value, "[" + name + "]", name + "s");
}

}  // namespace quizserver::test
