#pragma once
// The wire records the client reads, every declared key present (null when without value).
#include "server/core/Views.h"

#include <nlohmann/json.hpp>

namespace quizserver {

struct CountryEntry;
struct CategoryEntry;
struct AvatarEntry;
class Players;

namespace records {

using Json = nlohmann::ordered_json;

Json player(const PlayerView& p);
Json game(const GameView& g);
Json session(const SessionView& s);
Json message(const MessageRow& m);
Json question(const QuestionView& q);
Json country(const CountryEntry& c);
Json language(const std::string& name, const std::string& code);
Json category(const CategoryEntry& c);
Json avatar(const std::string& id, const std::string& url);

// The same records as player(...).dump() and session(...).dump(), written without the tree.
std::string playerText(const PlayerView& p);
std::string sessionText(const SessionView& s);
std::string sessionsText(const std::vector<SessionView>& list);  // a JSON array of them

}  // namespace records
}  // namespace quizserver
