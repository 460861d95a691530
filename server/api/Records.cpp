#include "server/api/Records.h"

#include "server/core/Catalog.h"
#include "server/core/Countries.h"
#include "server/core/Dates.h"

namespace quizserver::records {

namespace {
Json optText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }
Json optDate(const std::optional<Time>& t) { return t ? Json(isoDate(*t)) : Json(nullptr); }
} // namespace

Json player(const PlayerView& v) {
    const PlayerRow& p = v.row;
    Json badges = Json::array();
    for (const auto& b : v.badges)
        badges.push_back(Json{{"player_id", playerIdentifier(p.id)},
                              {"badge_id", b.badgeId},
                              {"seen", b.seen},
                              {"available", b.available},
                              {"percent", b.percent}});
    Json j;
    j["identifier"] = playerIdentifier(p.id);
    j["email"] = optText(p.email);
    j["name"] = p.name;
    j["picture"] = optText(v.pictureUrl);
    j["first_name"] = p.firstName;
    j["last_name"] = p.lastName;
    j["country_id"] = optText(p.country);
    j["country_name"] = optText(v.countryName);
    j["type"] = p.type == "guest" ? "guest" : "facebook";
    j["coins"] = p.coins;
    j["gems"] = p.gems;
    j["next_lives_date"] = isoDate(v.nextLivesDate);
    j["lives"] = p.lives;
    j["country_bonus"] = p.countryBonus;
    j["country_bonus_hebdo"] = p.countryBonusHebdo;
    j["next_level_percent"] = v.nextLevelPercent;
    j["next_level_score"] = v.nextLevelScore;
    j["exp"] = p.exp;
    j["level"] = v.level;
    j["rank"] = v.rank ? Json(std::to_string(*v.rank)) : Json();
    j["country_rank"] = v.countryRank ? Json(std::to_string(*v.countryRank)) : Json();
    j["last_active"] = isoDate(p.lastActive);
    j["created_date"] = isoDate(p.created);
    j["games"] = p.games;
    j["win"] = p.win;
    j["loses"] = p.loses;
    j["remove_ads"] = p.removeAds;
    j["availble_reward"] = p.availableReward;
    j["roles"] = v.roles;
    j["badges"] = std::move(badges);
    j["league_id"] = p.leagueId;
    j["league_rank"] = p.leagueRank;
    j["league_exp"] = p.leagueExp;
    j["previous_league_rank"] = p.previousLeagueRank;
    j["christmas_game_remaining"] = v.christmasRemaining;
    j["next_christmas_game_date"] = optDate(v.nextChristmasGame);
    return j;
}

Json game(const GameView& v) {
    const GameRow& g = v.game;
    Json reviews = Json::array();
    for (const auto& r : v.reviews)
        reviews.push_back(Json{{"correct", r.correct},
                               {"duration", r.duration},
                               {"percent", r.percent},
                               {"question", r.question},
                               {"question_id", r.questionId},
                               {"response", r.response},
                               {"reported", false}});
    Json j;
    j["identifier"] = g.id;
    j["creation_date"] = isoDate(g.created);
    j["game_state"] = g.state;
    j["exp"] = g.exp;
    j["player"] = player(v.player);
    j["target"] = v.target;
    j["country_bonus"] = 0;
    j["score"] = g.score;
    j["question_result_responses"] = std::move(reviews);
    j["coins"] = g.coins;
    j["poke"] = v.poke;
    j["gems"] = g.gems;
    return j;
}

Json message(const MessageRow& m) {
    Json j;
    j["text"] = m.text;
    j["sender_id"] = playerIdentifier(m.senderId);
    j["receiver_id"] = playerIdentifier(m.receiverId);
    j["date"] = isoDate(m.date);
    j["game_session_id"] = m.sessionId;
    j["message_id"] = m.id;
    j["seen"] = m.seen;
    return j;
}

Json session(const SessionView& v) {
    Json games = Json::array();
    for (const auto& g : v.games) games.push_back(game(g));
    Json messages = Json::array();
    for (const auto& m : v.messages) messages.push_back(message(m));
    Json j;
    j["session_id"] = v.session.id;
    j["deleted_date"] = optDate(v.deletedDate);
    j["games"] = std::move(games);
    j["messages"] = std::move(messages);
    j["chat_available"] = v.chatAvailable;
    return j;
}

Json question(const QuestionView& q) {
    Json j;
    j["question_id"] = q.number;
    j["answered"] = false;
    j["category"] = q.category;
    j["correct_answer"] = q.correct;
    j["difficulty"] = q.difficulty;
    j["incorrect_answers"] = Json::array({q.incorrect[0], q.incorrect[1], q.incorrect[2]});
    j["question"] = q.question;
    j["type"] = "multiple";
    j["points"] = 1;
    j["mandatory"] = false;
    j["country"] = nullptr;
    j["dislike"] = 0;
    j["like"] = 0;
    j["picture"] = optText(q.pictureUrl);
    return j;
}

Json country(const CountryEntry& c) {
    return Json{{"name", c.name}, {"country_code", c.code}, {"currency", c.currency.empty() ? Json(nullptr) : Json(c.currency)}};
}

Json language(const std::string& name, const std::string& code) { return Json{{"name", name}, {"code", code}}; }

Json category(const CategoryEntry& c) {
    return Json{{"id", c.id}, {"name", c.name}, {"end_daily_date", optDate(c.endDailyDate)}};
}

Json avatar(const std::string& id, const std::string& url) { return Json{{"id", id}, {"url", url}}; }

} // namespace quizserver::records
